#pragma once
// Texts of the notepad's commands: the tags "插入内容" puts in, the two
// explanations, the home page, and which recent files its menu and settings
// list.

#include "base/CWString.h"
#include "base/CodePage.h"

#include <string_view>
#include <vector>

class rg_QiaolunWenBenShuZuLei;

// The tags around the selected text s (empty when nothing is selected).
CWString ImageTagText(const CWString& s);
CWString LinkTagText(const CWString& s);
CWString ParagraphTagText(const CWString& s);
inline constexpr char16_t kLineBreakTagText[] = u"<br>";

// "什么是运算数值表达式？" and "疑点说明..".
CWString CalculationHelpText();
CWString NotepadIntroductionText();
// The product's home page ("软件主页.."): the banner's "软件主页地址" in the
// settings, trimmed, when it is a web address; empty otherwise (the item is
// then greyed).
CWString NotepadHomePageAddress();

// The text cut at every `separator`, items trimmed, empty items left out.
std::vector<CWString> SplitTrimmedItems(const CWString& text, std::u16string_view separator);

// A file (not a folder) is at the path.
bool NotepadFileExists(const CWString& path);

// The distinct entries of the recent list whose files exist, most recent
// first, at most `limit` of them.
std::vector<CWString> RecentExistingFiles(const rg_QiaolunWenBenShuZuLei& recent, int limit);

// The question before a save writes "?" for characters `encoding` cannot
// hold in `text`: how many, the first few (each with its code point), the
// line of the first, and what each answer does. `lossless` names the
// encoding offered in their place (with " BOM" when marked); empty when
// none is offered.
CWString LostCharactersQuestion(const CWString& text, const CWString& encoding, const EncodeLosses& losses,
                                const CWString& lossless);
