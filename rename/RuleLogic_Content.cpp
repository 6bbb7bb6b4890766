#include "rename/RuleLogic_Content.h"

#include "base/BoxedValues.h"
#include "base/NumberText.h"
#include "base/TextSplit.h"
#include "core/TextFiles.h"
#include "rename/RegexReplace.h"
#include "rename/RuleTexts.h"
#include "text/DeelxRegex.h"
#include "text/HtmlText.h"
#include "text/LineHelpers.h"
#include "text/TextServices.h"
#include "web/rg_QiaolunWangYeJieXiLei.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

using namespace rename_detail;

void PrepareContentRule(ContentRuleSettings& settings, std::int32_t mode, const ContentFieldTexts& texts) {
    switch (mode) {
    case ContentByMarks:
        settings.HeadMark = texts.HeadMark;
        settings.TailMark = texts.TailMark;
        break;
    case ContentByTag:
        settings.TagPaths = texts.TagPaths;
        break;
    case ContentByRegex: {
        settings.ContentPattern = texts.Pattern;
        settings.PatternOptions = (texts.PatternIgnoreCase ? RegexReplaceIgnoreCase : 0) |
                                  (texts.PatternMultiLine ? RegexReplaceMultiLine : 0);
        settings.MatchIndex = TextToInt(texts.MatchIndex.View());
        const bool whole = texts.GroupIndex.IsEmpty() || texts.GroupIndex == CWString(u"无");
        settings.GroupIndex = whole ? kContentWholeMatch : TextToInt(texts.GroupIndex.View());
        break;
    }
    case ContentByLine:
        settings.LineNumber = TextToInt(texts.LineNumber.View());
        break;
    case ContentByPosition:
        settings.ContentPosition = TextToInt(texts.Position.View());
        settings.ContentCount = ReadRuleCount(texts.Count, u"提取");
        break;
    default:
        break;
    }
}

// ---- Regular expressions ---------------------------------------------------------------

CWString CContentMatcher::Extract(const CWString& text, const ContentRuleSettings& settings) {
    m_status = RegexStatus::NoMatch;
    if (settings.ContentPattern.IsEmpty()) {
        return {};
    }
    // Lone surrogates (a broken UTF-16 file) take part in a match as
    // placeholders, the way the name rules treat them.
    const bool mapped = HasLoneSurrogate(text.View()) || HasLoneSurrogate(settings.ContentPattern.View());
    if (!m_rule.Use(settings.ContentPattern, settings.PatternOptions, mapped)) {
        m_status = m_rule.GetCompileStatus();
        return {};
    }
    const CWString mappedText = mapped ? MapLoneSurrogates(text.View()) : CWString();
    const std::u16string_view subject = mapped ? mappedText.View() : text.View();

    const int groups = m_rule.Engine().GetGroupCount() - 1;
    int group = -1;
    if (settings.GroupIndex == kContentWholeMatch) {
        group = 0;
    } else if (settings.GroupIndex >= 0 && settings.GroupIndex < groups) {
        group = settings.GroupIndex + 1;
    } else if (settings.GroupIndex < 0 && settings.GroupIndex >= -groups) {
        group = groups + settings.GroupIndex + 1;
    }

    // The taken piece of every match up to the wanted one; from the end all
    // of them are needed, but only their bounds are kept.
    std::vector<std::pair<int, int>> pieces;
    const bool fromStart = settings.MatchIndex >= 0;
    RegexStatus status = m_rule.Engine().Match(subject, 0);
    while (status == RegexStatus::Matched) {
        pieces.emplace_back(m_rule.Engine().GetGroupPosition(group), m_rule.Engine().GetGroupEnd(group));
        if (fromStart && static_cast<std::int64_t>(pieces.size()) > settings.MatchIndex) {
            break;
        }
        status = m_rule.Engine().NextMatch();
    }
    m_status = status == RegexStatus::NoMatch && !pieces.empty() ? RegexStatus::Matched : status;
    if (status != RegexStatus::Matched && status != RegexStatus::NoMatch) {
        return {};
    }
    const std::int64_t wanted =
        fromStart ? settings.MatchIndex : static_cast<std::int64_t>(pieces.size()) + settings.MatchIndex;
    if (group < 0 || wanted < 0 || wanted >= static_cast<std::int64_t>(pieces.size())) {
        return {};
    }
    const auto [begin, end] = pieces[static_cast<size_t>(wanted)];
    if (begin < 0) {
        return {};
    }
    const std::u16string_view piece = subject.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin));
    return mapped ? UnmapLoneSurrogates(piece) : CWString(piece);
}

// ---- Extraction --------------------------------------------------------------------------

namespace {

bool StripsTags(std::int32_t preprocessing) noexcept {
    return preprocessing == ContentStripTags || preprocessing == ContentStripTagsAndBlankLines;
}

void StripTagsAndDecode(CWString& text) {
    RemoveHtmlTags(text, {}, {}, {}, {});
    DecodeCharEscapes(text, CharEscapesHtml);
}

void TrimLinesAndDropBlank(CWString& text) {
    FilterTextLines(text, TrimEverywhere, {}, {}, {}, {});
}

void RemoveLineBreaks(CWString& text) {
    if (text.FindOneOf(u"\r\n") < 0) {
        return;
    }
    std::u16string joined;
    joined.reserve(static_cast<size_t>(text.GetLength()));
    for (const char16_t unit : text.View()) {
        if (unit != u'\r' && unit != u'\n') {
            joined.push_back(unit);
        }
    }
    text = CWString(joined);
}

// Tags, character references, blanks at line ends and line breaks go; the
// lines that are left are joined without a separator.
void CleanPiece(CWString& piece, std::int32_t mode, std::int32_t preprocessing) {
    const bool position = mode == ContentByPosition;
    if (!(position && StripsTags(preprocessing))) {
        StripTagsAndDecode(piece);
    }
    if (!(position && preprocessing == ContentStripTagsAndBlankLines)) {
        TrimLinesAndDropBlank(piece);
    }
    RemoveLineBreaks(piece);
}

CWString ExtractAtPosition(const CWString& fileText, const ContentRuleSettings& settings,
                           const ContentRowOptions& options, const CWString& oldStem) {
    CWString text = fileText;
    if (StripsTags(options.Preprocessing)) {
        StripTagsAndDecode(text);
    }
    if (options.Preprocessing == ContentStripTagsAndBlankLines) {
        TrimLinesAndDropBlank(text);
    }
    const std::int64_t length = text.GetLength();
    const bool fromStart = options.From == ContentFromStart;
    const std::int64_t start = fromStart ? settings.ContentPosition : length - settings.ContentPosition - 1;
    if (start < 0 || start >= length) {
        return oldStem;
    }
    const bool toRight =
        options.Direction == ContentDirectionRight || (options.Direction == ContentDirectionAuto && fromStart);
    const std::int64_t wanted = settings.ContentCount;
    if (toRight) {
        const std::int64_t count = wanted > 0 && start + wanted <= length ? wanted : length - start;
        return text.Mid(static_cast<int>(start), static_cast<int>(count));
    }
    const std::int64_t count = wanted > 0 && wanted <= start + 1 ? wanted : start + 1;
    return text.Mid(static_cast<int>(start + 1 - count), static_cast<int>(count));
}

} // namespace

ContentTagElements::ContentTagElements(const CWString& text, const CWString& paths, std::int32_t matchMode,
                                       bool matchAll) {
    CMStringArray items;
    SplitText(paths.View(), u"|", items, true, true);
    for (int i = 0; i < items.GetCount(); ++i) {
        auto parser = std::make_unique<rg_QiaolunWangYeJieXiLei>();
        parser->CollectElements(text, items.GetAt(i), matchMode, matchAll);
        m_paths.push_back(std::move(parser));
    }
}

ContentTagElements::~ContentTagElements() = default;

CWString ContentTagElements::At(std::int32_t index) const {
    CWString joined;
    for (const auto& parser : m_paths) {
        // A path without an element here still gives its (empty) line once
        // something was found, as the parser's extraction by index does.
        if (!joined.IsEmpty()) {
            joined += u"\r\n";
        }
        if (index >= 0 && index < parser->Elements.GetCount()) {
            joined += parser->GetElementText(index);
        }
    }
    return joined;
}

void RemoveRefusedNameUnits(CWString& stem) {
    if (stem.FindOneOf(std::u16string_view(u"/\0", 2)) < 0) {
        return;
    }
    std::u16string kept;
    kept.reserve(static_cast<size_t>(stem.GetLength()));
    for (const char16_t unit : stem.View()) {
        if (unit != u'/' && unit != u'\0') {
            kept.push_back(unit);
        }
    }
    stem = CWString(kept);
}

CWString ExtractContent(const CWString& fileText, const ContentRuleSettings& settings, const ContentRowOptions& options,
                        const CWString& oldStem, CContentMatcher& matcher) {
    const std::int32_t mode = options.Mode;
    CWString stem;
    if (!IsContentMode(mode)) {
        stem = oldStem;
        CleanPiece(stem, mode, options.Preprocessing);
        RemoveRefusedNameUnits(stem);
        return stem;
    }
    if (mode == ContentByLine) {
        CWString text = fileText;
        NormaliseLineBreaks(text, CWString(u"\r\n"));
        stem = GetTextLine(text, settings.LineNumber, options.SkipEmptyLines);
        RemoveRefusedNameUnits(stem);
        return stem;
    }

    rg_ZhengShuLei searchPosition(0);
    std::int32_t elementIndex = 0;
    std::optional<ContentTagElements> tagElements;
    bool giveUp = false;
    for (;;) {
        switch (mode) {
        case ContentByMarks:
            stem = ExtractBetween(fileText, settings.HeadMark, settings.TailMark, searchPosition, options.EndMarkFirst,
                                  options.MarksIgnoreCase);
            giveUp = searchPosition.Value < 0 || settings.HeadMark.IsEmpty() || settings.TailMark.IsEmpty();
            break;
        case ContentByTag: {
            // The elements are found once: searching anew for each index
            // re-parsed the whole file for every element whose text was empty.
            if (!tagElements) {
                tagElements.emplace(fileText, settings.TagPaths, options.ContainsMatch ? 1 : 0, options.MatchAll);
            }
            stem = tagElements->At(elementIndex);
            if (stem.IsEmpty()) {
                giveUp = true;
            } else {
                ++elementIndex;
            }
            break;
        }
        case ContentByRegex:
            stem = matcher.Extract(fileText, settings);
            break;
        default:
            stem = ExtractAtPosition(fileText, settings, options, oldStem);
            break;
        }
        CleanPiece(stem, mode, options.Preprocessing);
        RemoveRefusedNameUnits(stem);
        const bool retries = mode == ContentByMarks || mode == ContentByTag;
        if (!retries || !stem.IsEmpty() || giveUp) {
            return stem;
        }
    }
}

void CapContentLength(CWString& stem, const CWString& folderPath) {
    const int room = std::max(0, kContentPathRoom - folderPath.GetLength());
    if (stem.GetLength() <= room) {
        return;
    }
    int keep = room;
    // A cut between the two halves of a pair would leave a name no file
    // system takes: the high half goes too.
    if (keep > 0 && IsHighSurrogate(stem[keep - 1]) && IsLowSurrogate(stem[keep])) {
        --keep;
    }
    stem.Truncate(keep);
}

std::int32_t ApplyContentRule(const ContentRuleSettings& settings, const ContentRowOptions& options,
                              CContentMatcher& matcher, rg_WenJianGaiMingChuanCanLei& record) {
    CWString path = record.FolderPath;
    path += record.OriginalName;
    CWString encoding;
    const CWString fileText = ReadTextFile(path, encoding, nullptr, CWString());
    CWString stem = ExtractContent(fileText, settings, options, record.NameStem, matcher);
    CapContentLength(stem, record.FolderPath);
    record.NameStem = std::move(stem);
    return 0;
}
