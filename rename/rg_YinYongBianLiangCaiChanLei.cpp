/*
 * Builds the numbering rule's variable menu as menu definition text of version 2 from a fixed
 * table. The table holds one top-level entry, then level-1 items for each template variable, two
 * separators and the two word-group editors. Each item becomes the same sequence of
 * newline-separated fields.
 */
#include "rename/rg_YinYongBianLiangCaiChanLei.h"

#include <string_view>

namespace {

// Level 0 is the top menu and 1 its children; Caption is what the menu shows.
struct VariableMenuItem {
    int Level;
    std::u16string_view Caption;
    std::u16string_view Name;
    int Id; // 0 for a separator
};

// Ids are not in table order (61012 comes before 61030, and 61011 comes later), but all lie in
// kVariableMenuFirstId to kVariableMenuLastId. The editors use kEditRandomWordGroupId and
// kEditSequentialWordGroupId.
constexpr VariableMenuItem kVariableMenuItems[] = {
    {0, u"顶级菜单", u"顶级菜单", 61000},
    {1, u"[文件名]", u"文件名", 61001},
    {1, u"[文件夹名]", u"文件夹名", 61002},
    {1, u"[父文件夹名]", u"父文件夹名", 61003},
    {1, u"[根文件夹名]", u"根文件夹名", 61004},
    {1, u"[扩展名]", u"扩展名", 61005},
    {1, u"[md5]", u"md5", 61006},
    {1, u"[sha1]", u"sha1", 61007},
    {1, u"[sha256]", u"sha256", 61008},
    {1, u"[字数]", u"字数", 61009},
    {1, u"[非空字数]", u"非空字数", 61010},
    {1, u"[非HTML字数]", u"非HTML字数", 61012},
    {1, u"[行数]", u"行数", 61030},
    {1, u"[非空行数]", u"非空行数", 61031},
    {1, u"[非HTML行数]", u"非HTML行数", 61032},
    {1, u"[文件大小]", u"文件大小", 61011},
    {1, u"[文件大小描述]", u"文件大小描述", 61033},
    {1, u"", u"", 0},
    {1, u"[随机数字]", u"随机数字", 61013},
    {1, u"[随机数字,6]", u"随机数字6", 61024},
    {1, u"[随机字母]", u"随机字母", 61014},
    {1, u"[随机字母,7-9]", u"随机字母79", 61025},
    {1, u"[随机数母]", u"随机数母", 61015},
    {1, u"[随机汉字]", u"随机汉字", 61016},
    {1, u"[随机最常用汉字]", u"随机最常用汉字", 61017},
    {1, u"[随机次常用汉字]", u"随机次常用汉字", 61038},
    {1, u"[随机百家姓]", u"随机百家姓", 61018},
    {1, u"[随机文字]", u"随机文字", 61019},
    {1, u"[随机文字,3-5,大汉]", u"随机文字35大汉", 61020},
    {1, u"[随机文字,8,小数]", u"随机文字8小数", 61022},
    {1, u"[随机文字,1,姓]", u"随机文字1姓", 61034},
    {1, u"[随机文字,,十]", u"随机文字十", 61035},
    {1, u"[随机文字,,亿]", u"随机文字亿", 61036},
    {1, u"[随机文字,,最常次]", u"随机文字最常次", 61037},
    {1, u"", u"", 0},
    {1, u"[随机词组]", u"随机词组", 61026},
    {1, u"[顺序词组]", u"顺序词组", 61028},
    {1, u"输入随机词组..", u"输入随机词组", 61027},
    {1, u"输入顺序词组..", u"输入顺序词组", 61029},
};

} // namespace

CWString rg_YinYongBianLiangCaiChanLei::BuildVariableMenu() {
    // The text starts with the version; every item then begins with a newline, so the text never
    // ends with one.
    CWString text(u"2");
    for (const VariableMenuItem& item : kVariableMenuItems) {
        const bool separator = item.Id == 0;
        text += u"\n";
        text.AppendInt(item.Level);
        text += u"\n";
        text += item.Caption;
        text += u"\n";
        text += item.Name;
        text += u"\n";
        text.AppendInt(item.Id);
        // Tip and key empty, Ctrl and Shift off, the separator flag, no check
        // mark, enabled, no image.
        text += separator ? u"\n\n\n0\n0\n1\n0\n0\n-1" : u"\n\n\n0\n0\n0\n0\n0\n-1";
    }
    return text;
}
