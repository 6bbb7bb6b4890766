/*
 * Builds the notepad's fixed help and HTML tag texts, lists recent files that still exist, and
 * words the question shown before a save that would lose characters. That question draws on two
 * local helpers: one shows a character together with its code point, the other turns the first
 * loss's code-unit offset into a line number. Every function returns a new string or list; nothing
 * here keeps state.
 */
#include "notepad/NotepadTexts.h"

#include "base/FileSystem.h"
#include "controls/BannerSettings.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "core/FileHelpers.h"
#include "core/rg_QiaolunWenBenShuZuLei.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <unordered_set>

namespace {

// The character as the question names it: itself and its code point, so one
// that draws as nothing (a joiner, a combining mark) still shows.
CWString NamedCharacter(char32_t c) {
    CWString named;
    // Above U+FFFF the code point is written as a surrogate pair, e.g. U+1F600 gives 0xD83D then
    // 0xDE00.
    if (c >= 0x10000) {
        named += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
        named += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
        named += static_cast<char16_t>(c);
    }
    char hex[16];
    const auto end = std::to_chars(hex, hex + sizeof hex, static_cast<std::uint32_t>(c), 16).ptr;
    std::string code(hex, end);
    // to_chars writes lowercase hex; this raises a to f to upper case and leaves the digits, which
    // sort below 'a', alone.
    std::transform(code.begin(), code.end(), code.begin(),
                   [](char h) { return static_cast<char>(h >= 'a' ? h - 'a' + 'A' : h); });
    // Pads to at least four digits: 0x41 gives 0041, while 1F600 stays five digits.
    code.insert(0, code.size() < 4 ? 4 - code.size() : 0, '0');
    return named + CWString::Const(u"（U+") + CWString::FromUtf8(code) + CWString::Const(u"）");
}

// The line (from 1) of a code-unit offset: "\r\n", "\n" and "\r" each end one.
std::int64_t LineOfOffset(const CWString& text, std::int64_t offset) {
    const std::u16string_view units = text.View().substr(0, static_cast<std::size_t>(offset));
    std::int64_t line = 1;
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (units[i] == u'\n' || (units[i] == u'\r' && (i + 1 >= units.size() || units[i + 1] != u'\n'))) {
            ++line;
        }
    }
    return line;
}

} // namespace

CWString NotepadHomePageAddress() {
    // The banner's setting, read the banner's way: only a web address.
    return BannerAddressSetting(kProductPageAddressKey);
}

CWString ImageTagText(const CWString& s) {
    return CWString::Const(u"<img src=\"") + s + CWString::Const(u"\"  alt=\"\"  title=\"\">");
}

CWString LinkTagText(const CWString& s) {
    return CWString::Const(u"<a href=\"\"  target=\"_blank\">") + s + CWString::Const(u"</a>");
}

CWString ParagraphTagText(const CWString& s) {
    return CWString::Const(u"<p>") + s + CWString::Const(u"</p>");
}

CWString CalculationHelpText() {
    static const char16_t* const kLines[] = {
        u"当某一行输入回车键或等号（=）时，软件会自动对该行的数值表达式进行运算并在表达式尾部给出运算结果。",
        u"",
        u"支持复杂的多联优先级表达式，支持的运算符号：加+ 减- 乘* 除/ 求余% 整除\\ 幂数^ 平方根&",
        u"可以在任何位置加括号()提高运算优先级。其中乘的默认符号是*，你还可以使用×或字母x来代表*",
        u"",
        u"【回车键位置】",
        u"当按下回车键时：如果是在行头则不会运算；如果是在行中，运算后不会出现换行；如果是在行尾，运算后根据菜单设置["
        u"行尾回车禁止换行]决定是否出现换行。",
        u"",
        u"如果在按下回车键时不想触发运算，可以按住Ctrl键再回车，在菜单设置[Ctrl回车禁止运算]。",
        u"",
        u"【错误表达式】",
        u"如果输入的表达式不符合标准，则不会触发运算。比如表达式中有汉字、字母或其它非数字、非运算符号。这也能确保不会"
        u"对正常文字进行运算。",
        u"",
        u"【长度限制】",
        u"内部自动限制运算表达式最多一万个字符，避免对超长文本进行表达式标准判定而影响反应体验。",
    };
    std::u16string text;
    for (const char16_t* line : kLines) {
        // A break goes before every line except the first entry, so the empty entries become blank
        // lines and the text ends without a break.
        if (!text.empty() || line != kLines[0]) {
            text += u"\r\n";
        }
        text += line;
    }
    return CWString(text);
}

CWString NotepadIntroductionText() {
    return CWString::Const(
        u"这是一个多标签记事本，力求简单、反应快，打开文本的速度非常快。\r\n"
        u"\r\n"
        u"它有很强的编码识别能力；万一某个文件按错误的编码读入，可以在标签右键菜单的[重新读入]"
        u"中换一种编码重新读入。\r\n"
        u"\r\n"
        u"标签右键菜单里还有一些小工具，比如打开文件所在文件夹、复制路径、用浏览器查看当前文本。\r\n"
        u"\r\n"
        u"在一行里输入数值表达式后按回车键或等号（="
        u"），会自动运算并在表达式尾部给出结果；选中一段表达式后按F2也可以运算，"
        u"例如：1+2/(5-6)*1.2=-1.4\r\n"
        u"\r\n"
        u"查找替换功能做了加强：支持多行内容、正则表达式和全部替换，Ctrl+F查找，Ctrl+H替换，Ctrl+G打开或关闭面板。\r\n"
        u"\r\n"
        u"想把文本保存为另一种编码，先在标签右键菜单中切换编码，再保存或另存为即可。\r\n"
        u"\r\n"
        u"空白的标签栏上双击可以新建一页，双击标签则关闭它；右键空白标签栏或标签栏右端的菜单按钮打开主菜单。\r\n"
        u"\r\n"
        u"最近打开过的文件在主菜单的[最近文件]里。\r\n"
        u"\r\n"
        u"关闭时会询问是否保存已修改的文档，可以在主菜单里关掉这个询问。\r\n"
        u"\r\n"
        u"更多改进会在以后的版本中陆续加入。");
}

std::vector<CWString> SplitTrimmedItems(const CWString& text, std::u16string_view separator) {
    std::vector<CWString> items;
    std::u16string_view rest = text.View();
    while (true) {
        // When no separator is left, npos makes substr take the whole rest, and the loop returns
        // right after that last item.
        const std::size_t end = rest.find(separator);
        CWString item(rest.substr(0, end));
        item.Trim();
        if (!item.IsEmpty()) {
            items.push_back(item);
        }
        if (end == std::u16string_view::npos) {
            return items;
        }
        rest = rest.substr(end + separator.size());
    }
}

bool NotepadFileExists(const CWString& path) {
    // An empty path is refused before any file-system call.
    return !path.IsEmpty() && PathExists(path) && !IsFolder(path);
}

std::vector<CWString> RecentExistingFiles(const rg_QiaolunWenBenShuZuLei& recent, int limit) {
    std::vector<CWString> kept;
    std::unordered_set<std::u16string> seen;
    // Walks from the last item back, taking the end of the list as most recent; a limit of 0 or
    // less gives an empty list. A path is marked seen even when its file is gone, so an older copy
    // of a missing path is skipped too.
    for (int i = recent.GetCount() - 1; i >= 0 && static_cast<int>(kept.size()) < limit; --i) {
        const CWString path = recent.GetItem(i);
        if (seen.insert(std::u16string(path.View())).second && NotepadFileExists(path)) {
            kept.push_back(path);
        }
    }
    return kept;
}

CWString LostCharactersQuestion(const CWString& text, const CWString& encoding, const EncodeLosses& losses,
                                const CWString& lossless) {
    CWString question = CWString::Const(u"此页有 ");
    question.AppendInt(losses.count);
    question += u" 个字符无法按 ";
    question += encoding;
    question += u" 编码保存：\r\n";
    // Examples are joined with "、"; " 等" follows when the count exceeds the examples shown, e.g.
    // 12 losses with 5 examples.
    for (std::size_t i = 0; i < losses.examples.size(); ++i) {
        if (i > 0) {
            question += u"、";
        }
        question += NamedCharacter(losses.examples[i]);
    }
    if (static_cast<std::int64_t>(losses.examples.size()) < losses.count) {
        question += u" 等";
    }
    question += u"\r\n第一个在第 ";
    question.AppendInt(LineOfOffset(text, losses.firstAt));
    question += u" 行。\r\n\r\n";
    // The lossless answer appears only when a name is given; the other two answers are always
    // offered.
    if (!lossless.IsEmpty()) {
        question += CWString::Const(u"[改存为 ") + lossless + CWString::Const(u"]：整页按 ") + lossless +
                    CWString::Const(u" 保存，一个字符也不丢\r\n");
    }
    question += CWString::Const(u"[仍按 ") + encoding +
                CWString::Const(u" 保存]：这些字符在文件里都成了“?”，此页也随之改成“?”（可撤销）\r\n");
    question += u"[取消]：不保存，此页仍为已修改";
    return question;
}
