/*
 * Builds the directory tree's context-menu definition as newline-separated text from a fixed item
 * table. BuildDefinition writes a leading "2", then twelve lines per item, and DirectoryTreeMenu
 * keeps the result, so every MenuDefinition call returns a copy of the same text.
 */
#include "lists/rg_QiaolunMuLuShuKuangCaiChanLei.h"

namespace {

// One menu row: level 0 is the top pop-up and level 1 its entries. Separator rows have an empty
// caption and id 0. The key with the ctrl and shift flags gives the shortcut, so id 60008 takes C
// with both flags set.
struct Item {
    int level;
    const char16_t* caption;
    int id;
    const char16_t* key;
    bool ctrl;
    bool shift;
    bool separator;
    bool checked;
};

constexpr Item kItems[] = {
    {0, u"顶级菜单", 60000, u"", false, false, false, false},
    {1, u"读入", 60002, u"F5", false, false, false, false},
    {1, u"打开", 60003, u"F3", false, false, false, false},
    {1, u"", 0, u"", false, false, true, false},
    {1, u"重命名", 60005, u"F2", false, false, false, false},
    {1, u"删除", 60006, u"Del", false, false, false, false},
    {1, u"新建", 60014, u"", false, false, false, false},
    {1, u"", 0, u"", false, false, true, false},
    {1, u"复制名称", 60008, u"C", true, true, false, false},
    {1, u"复制路径", 60009, u"C", true, false, false, false},
    {1, u"跳转剪贴板路径", 60017, u"", false, false, false, false},
    {1, u"", 0, u"", false, false, true, false},
    {1, u"批量选中", 60011, u"", false, false, false, false},
    {1, u"刷新子目录", 60012, u"", false, false, false, false},
    {1, u"加入收藏夹", 60013, u"F7", false, false, false, false},
    {1, u"重建目录树", 60016, u"", false, false, false, false},
    {1, u"", 0, u"", false, false, true, false},
    {1, u"点击即读入", 60018, u"", false, false, false, true},
};

// Every field goes on its own line after a newline. An item with an empty tip and an empty key
// therefore leaves blank lines, as in "...\n60000\n\n\n0...".
CWString BuildDefinition() {
    CWString text(u"2");
    const auto line = [&text](std::u16string_view value) {
        text += u"\n";
        text += value;
    };
    const auto flag = [&line](bool value) { line(value ? u"1" : u"0"); };
    for (const Item& item : kItems) {
        CWString number;
        line(number.AppendInt(item.level).View());
        line(item.caption); // caption
        line(item.caption); // name equals the caption
        CWString id;
        line(id.AppendInt(item.id).View());
        line(u""); // tip
        line(item.key);
        flag(item.ctrl);
        flag(item.shift);
        flag(item.separator);
        flag(item.checked);
        line(u"0");  // disabled
        line(u"-1"); // image index
    }
    return text;
}

} // namespace

// Built on the first call only. Later calls return the same object, so the returned reference
// stays valid.
const CWString& DirectoryTreeMenu() {
    static const CWString text = BuildDefinition();
    return text;
}

CWString rg_QiaolunMuLuShuKuangCaiChanLei::MenuDefinition() const {
    return DirectoryTreeMenu();
}
