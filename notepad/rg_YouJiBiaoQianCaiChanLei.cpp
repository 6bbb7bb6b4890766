/*
 * Builds the notepad's menu definition text, once, from a constant table of menu records. Small
 * constexpr helpers fill each record's defaults, and BuildDefinition writes the version line "2"
 * followed by twelve newline-separated lines per record. NotepadMenuDefinition keeps the result in
 * a function-local static, so the text is built on the first call only and every caller shares it.
 */
#include "notepad/rg_YouJiBiaoQianCaiChanLei.h"

#include <string>

namespace {

// A null Name makes the caption also serve as the name; an empty Key means no shortcut.
struct MenuRecord {
    int Level;
    const char16_t* Caption;
    const char16_t* Name; // nullptr: the caption
    int Id;
    const char16_t* Key;
    bool Ctrl;
    bool Shift;
    bool Separator;
    bool Checked;
    bool Disabled;
};

// Item and Checked leave Name null, and only Item can set Ctrl and Shift, so records needing both
// a distinct name and Ctrl are written as braced initializers in the table.
constexpr MenuRecord Item(int level, const char16_t* caption, int id, const char16_t* key = u"", bool ctrl = false,
                          bool shift = false) {
    return {level, caption, nullptr, id, key, ctrl, shift, false, false, false};
}
constexpr MenuRecord Named(int level, const char16_t* caption, const char16_t* name, int id,
                           const char16_t* key = u"") {
    return {level, caption, name, id, key, false, false, false, false, false};
}
constexpr MenuRecord Checked(int level, const char16_t* caption, int id) {
    return {level, caption, nullptr, id, u"", false, false, false, true, false};
}
// A separator has an empty caption and name and id 0; only its Separator flag marks it.
constexpr MenuRecord Separator(int level) {
    return {level, u"", u"", 0, u"", false, false, true, false, false};
}

// The records are written out in this order, and each Level becomes a single digit, so levels must
// stay within 0 to 9.
const MenuRecord kRecords[] = {
    Item(0, u"顶级菜单", 20023),
    Item(1, u"关闭", 20013, u"F4", true),
    Item(1, u"关闭左边", 20014),
    Item(1, u"关闭右边", 20015),
    Item(1, u"关闭其他", 20016),
    Item(1, u"关闭全部", 20017),
    Separator(1),
    Item(1, u"保存", 20018, u"S", true),
    Item(1, u"保存全部", 20019),
    Item(1, u"另存为", 20021, u"S", true, true),
    Item(1, u"另存为全部", 20022),
    Separator(1),
    Item(1, u"ANSI", 20001),
    Named(1, u"UTF-8", u"UTF8", 20002),
    Named(1, u"UTF-8 BOM", u"UTF8BOM", 20003),
    Named(1, u"UTF-16LE", u"UTF16LE", 20026),
    Named(1, u"UTF-16LE BOM", u"UTF16LEBOM", 20004),
    Named(1, u"UTF-16BE", u"UTF16BE", 20027),
    Named(1, u"UTF-16BE BOM", u"UTF16BEBOM", 20005),
    Separator(1),
    Item(1, u"重新读入", 20006),
    Named(2, u"重新读入", u"重新读入按原编码", 20025, u"F5"),
    Named(2, u"重新读入按 ANSI", u"重新读入按ANSI", 20007),
    Named(2, u"重新读入按 UTF-8", u"重新读入按UTF8", 20008),
    Named(2, u"重新读入按 UTF-16LE", u"重新读入按UTF16LE", 20010),
    Named(2, u"重新读入按 UTF-16BE", u"重新读入按UTF16BE", 20011),
    Item(1, u"换行符格式", 20067),
    Named(2, u"Win(\\r\\n)", u"Winrn", 20068),
    Named(2, u"Unix(\\n)", u"Unixn", 20069),
    Named(2, u"Mac(\\r)", u"Macr", 20070),
    Checked(1, u"自动换行", 20028),
    Separator(1),
    Item(1, u"复制路径", 60007),
    Item(1, u"打开文件夹", 20074),
    Item(1, u"浏览器查看", 60001, u"F6"),
    Item(1, u"统计字数", 60008),
    Item(0, u"顶级菜单2", 20029),
    Item(1, u"新建新页", 20032, u"N", true),
    Item(1, u"新建十个新页", 20031, u"N", true, true),
    Named(1, u"打开..", u"打开", 20058),
    Separator(1),
    {1, u"查找..", u"查找", 20036, u"F", true, false, false, false, false},
    {1, u"替换..", u"替换", 20071, u"H", true, false, false, false, false},
    {1, u"打开/关闭查找替换面板", u"打开关闭查找替换面板", 20072, u"G", true, false, false, false, false},
    Separator(1),
    Item(1, u"查找下一个", 20037, u"F3"),
    Item(1, u"查找上一个", 20038, u"F4"),
    Separator(1),
    Item(1, u"总在最前", 20034),
    Item(1, u"运算数值表达式", 20062),
    Item(2, u"运算选中文本", 20065, u"F2"),
    Separator(2),
    Checked(2, u"等号运算", 20060),
    Checked(2, u"回车运算", 20040),
    Item(2, u"行尾回车禁止换行", 20059),
    Checked(2, u"Ctrl键回车禁止运算", 20061),
    Separator(2),
    Named(2, u"什么是运算数值表达式？", u"什么是运算数值表达式", 20064),
    Checked(1, u"关闭时询问是否保存", 20030),
    Item(1, u"重复打开时自动保存", 20033),
    Separator(1),
    Item(1, u"插入内容", 20043),
    Item(2, u"日期", 20050),
    Item(2, u"时间", 20051),
    Item(2, u"日期时间", 20052),
    Item(2, u"图片代码", 20053),
    Item(2, u"超链接代码", 20054),
    Item(2, u"段落代码", 20055),
    Item(2, u"换行代码", 20056),
    Item(1, u"最近文件", 20049),
    {2, u"无", nullptr, 60000, u"", false, false, false, false, true},
    Item(1, u"更多", 20045),
    Named(2, u"打印..", u"打印", 20047),
    Separator(2),
    Item(2, u"默认打开TXT文件", 20073),
    Separator(2),
    Named(2, u"软件主页..", u"软件主页", 60003),
    Named(2, u"疑点说明..", u"疑点说明", 60004),
};
// Keeps the table at the 78 records the header announces; adding or removing a record means
// changing this count too.
static_assert(sizeof(kRecords) / sizeof(kRecords[0]) == 78);

CWString BuildDefinition() {
    // The version line; every record's lines follow it.
    std::u16string text = u"2\n";
    const auto line = [&text](std::u16string_view value) {
        text.append(value);
        text.push_back(u'\n');
    };
    const auto flag = [&line](bool value) { line(value ? u"1" : u"0"); };
    for (const MenuRecord& r : kRecords) {
        // For example, Item(1, u"关闭", 20013, u"F4", true) gives "1", "关闭", "关闭", "20013", "",
        // "F4", "1", "0", "0", "0", "0", "-1".
        line(std::u16string(1, static_cast<char16_t>(u'0' + r.Level)));
        line(r.Caption);
        line(r.Name ? r.Name : r.Caption);
        // std::to_string yields ASCII digits, which are widened one unit at a time into char16_t.
        const std::string id = std::to_string(r.Id);
        line(std::u16string(id.begin(), id.end()));
        // An empty line is always written between the id and the key.
        line(u"");
        line(r.Key);
        // The five flags are written as "1" or "0", in the order Ctrl, Shift, Separator, Checked,
        // Disabled.
        flag(r.Ctrl);
        flag(r.Shift);
        flag(r.Separator);
        flag(r.Checked);
        flag(r.Disabled);
        // "-1" closes each record, so every record is exactly twelve lines.
        line(u"-1");
    }
    // The text always holds at least the version line, so there is always a trailing newline to
    // drop.
    text.pop_back(); // lines are separated, not ended
    return CWString(text);
}

} // namespace

const CWString& NotepadMenuDefinition() {
    // Initialized on the first call only; later calls return the same object.
    static const CWString definition = BuildDefinition();
    return definition;
}
