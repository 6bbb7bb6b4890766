#include "rename/RuleLogic_Content.h"

#include "base/BoxedValues.h"
#include "base/LargeMemory.h"
#include "base/MessagePump.h"
#include "base/NumberText.h"
#include "core/FileHelpers.h"
#include "core/TextFiles.h"
#include "rename/ListedFileRead.h"
#include "rename/RegexReplace.h"
#include "rename/RuleTexts.h"
#include "text/DeelxRegex.h"
#include "text/HtmlText.h"
#include "text/LineHelpers.h"
#include "text/TextServices.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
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
    if (mapped) {
        RequireWorkingSet(WorkingSetBytes(static_cast<std::size_t>(text.GetLength()), 2 * sizeof(char16_t)));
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

// Cleaning a piece of a file's text (tags removed, references decoded, lines
// trimmed and joined) holds at once, besides the piece, its copy and what
// removing its tags holds; a later step never holds more. A piece may be the
// whole text: the room is asked for before the work.
constexpr std::size_t kCleaningBytesPerUnit = sizeof(char16_t) + kTagRemovalBytesPerUnit;

void RequireCleaningRoom(std::size_t units) {
    RequireWorkingSet(WorkingSetBytes(units, kCleaningBytesPerUnit));
}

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
    RequireCleaningRoom(static_cast<std::size_t>(piece.GetLength()));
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
    const auto units = static_cast<std::size_t>(fileText.GetLength());
    if (StripsTags(options.Preprocessing)) {
        RequireCleaningRoom(units);
    } else {
        RequireWorkingSet(WorkingSetBytes(units, sizeof(char16_t)));
    }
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

void RemoveRefusedNameUnits(CWString& stem) {
    const int first = stem.FindOneOf(std::u16string_view(u"/\0", 2));
    if (first < 0) {
        return;
    }
    // In place: a stem may be as long as the whole text.
    const int length = stem.GetLength();
    char16_t* units = stem.SetLength(length);
    int kept = first;
    for (int i = first; i < length; ++i) {
        if (units[i] != u'/' && units[i] != u'\0') {
            units[kept++] = units[i];
        }
    }
    stem.Truncate(kept);
}

CWString ExtractContent(const CWString& fileText, const ContentRuleSettings& settings, const ContentRowOptions& options,
                        const CWString& oldStem, CContentMatcher& matcher, const ContentStopCheck& stopped) {
    const std::int32_t mode = options.Mode;
    CWString stem;
    if (!IsContentMode(mode)) {
        stem = oldStem;
        CleanPiece(stem, mode, options.Preprocessing);
        RemoveRefusedNameUnits(stem);
        return stem;
    }
    if (mode == ContentByLine) {
        // Lone CR and LF end lines too; no line is looked at longer than the longest.
        RequireCleaningRoom(LongestLineUnits(fileText.View()));
        stem = GetTextLineAnyBreak(fileText.View(), settings.LineNumber, options.SkipEmptyLines);
        RemoveRefusedNameUnits(stem);
        return stem;
    }

    // A retry over many pieces lets the window work on, and a stop act.
    constexpr std::int32_t kStepsBetweenPumps = 256;
    std::int32_t steps = 0;
    const auto stopAfterPumping = [&](bool now) {
        if (!now && ++steps % kStepsBetweenPumps != 0) {
            return false;
        }
        PumpMessages();
        return stopped && stopped();
    };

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
                // The parsers process messages as they go and see a stop there.
                tagElements.emplace(fileText, settings.TagPaths, options.ContainsMatch ? 1 : 0, options.MatchAll,
                                    [&stopped] { return stopped && stopped(); });
                if (tagElements->Stopped() || stopAfterPumping(true)) {
                    return {};
                }
                if (tagElements->TooLarge()) {
                    throw std::bad_alloc();
                }
            }
            // Nested elements each hold most of the page: those that surely
            // clean to nothing are passed without cutting out their text.
            while (tagElements->CleansToNothing(elementIndex)) {
                ++elementIndex;
                if (stopAfterPumping(false)) {
                    return {};
                }
            }
            // The element is cut out, then cleaned through copies of it.
            if (!CWString::CanHold(static_cast<std::size_t>(tagElements->LengthAt(elementIndex)) *
                                   kContentCleaningUnitsPerUnit)) {
                throw std::bad_alloc();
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
        if (stopAfterPumping(mode == ContentByTag)) {
            return {};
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

namespace {

// Whether the stem taken from `start`, the beginning of a longer text, is
// the one the whole text gives. Marks are found, and pieces cleaned, where
// they lie; a line is whole once a line break follows it; a piece at a
// position from the start, without pre-processing, lies where it lies.
bool StartDecides(const CWString& start, const CWString& stem, const ContentRuleSettings& settings,
                  const ContentRowOptions& options) {
    switch (options.Mode) {
    case ContentByMarks:
        return !stem.IsEmpty() && !settings.HeadMark.IsEmpty() && !settings.TailMark.IsEmpty();
    case ContentByLine: {
        if (options.SkipEmptyLines) {
            return !stem.IsEmpty();
        }
        // `start` ends with its last line break: the lines it holds are whole.
        return settings.LineNumber <= CountLineBreaks(start.View());
    }
    case ContentByPosition: {
        const std::int64_t position = settings.ContentPosition;
        const std::int64_t count = settings.ContentCount;
        const bool toRight = options.Direction == ContentDirectionRight || options.Direction == ContentDirectionAuto;
        return position >= 0 && (toRight ? position + count <= start.GetLength() : position < start.GetLength());
    }
    default:
        return false;
    }
}

// The settings take from the text's start only, so a stretch may decide.
bool ReadsFromStart(const ContentRuleSettings& settings, const ContentRowOptions& options) {
    switch (options.Mode) {
    case ContentByMarks:
        return !settings.HeadMark.IsEmpty() && !settings.TailMark.IsEmpty();
    case ContentByLine:
        return settings.LineNumber > 0;
    case ContentByPosition:
        return options.From == ContentFromStart && !StripsTags(options.Preprocessing) && settings.ContentCount > 0;
    default:
        return false;
    }
}

// The part of a stretch whose lines are whole: up to its last line break.
void KeepWholeLines(CWString& text) {
    const int cut = std::max(text.ReverseFind(u'\n'), text.ReverseFind(u'\r'));
    // A CR at the very end may be the first half of CR LF.
    const int keep = cut >= 0 && text[cut] == u'\r' && cut == text.GetLength() - 1 ? cut : cut + 1;
    text.Truncate(std::max(0, keep));
}

} // namespace

std::int32_t ApplyContentRule(const ContentRuleSettings& settings, const ContentRowOptions& options,
                              CContentMatcher& matcher, rg_WenJianGaiMingChuanCanLei& record,
                              const ContentStopCheck& stopped, CWString* problem) {
    // Read through the folder and entry that were listed: a swapped one
    // fails the row rather than name it from another file's text.
    const ListedFileRead file(record.FolderPath, record.OriginalName);
    if (file.Swapped()) {
        record.NameStem.Empty();
        if (problem) {
            *problem = FileFailureReason(file.Result());
        }
        return kRowCannotBeNamed;
    }
    // A file gone since the list was read, or a folder that cannot be
    // opened, is an unreadable file: its text is empty, and the settings
    // work on that as on any other text.
    const bool readable = file.Result().Ok();
    const CWString& path = file.Path();
    CWString encoding;
    TextFileStatus status = TextFileStatus::Ok;
    std::optional<CWString> stem;
    try {
        if (readable && ReadsFromStart(settings, options)) {
            for (std::size_t stretch = kContentFirstStretch;; stretch *= kContentStretchGrowth) {
                bool complete = false;
                CWString start = ReadTextFileStart(path, stretch, encoding, complete, &status);
                if (status != TextFileStatus::Ok) {
                    break;
                }
                if (!complete && options.Mode == ContentByLine) {
                    KeepWholeLines(start);
                }
                CWString found = ExtractContent(start, settings, options, record.NameStem, matcher, stopped);
                if (complete || StartDecides(start, found, settings, options) || (stopped && stopped())) {
                    stem = std::move(found);
                    break;
                }
                if (stretch > SIZE_MAX / kContentStretchGrowth) {
                    break;
                }
            }
        }
        if (!stem && status != TextFileStatus::TooLarge) {
            const CWString fileText =
                readable ? ReadTextFile(path, encoding, nullptr, CWString(), &status) : CWString();
            if (status != TextFileStatus::TooLarge) {
                stem = ExtractContent(fileText, settings, options, record.NameStem, matcher, stopped);
            }
        }
    } catch (const std::bad_alloc&) {
        // The work the settings ask for on this text does not fit: what it
        // held is given back, and only this row fails.
        stem.reset();
    }
    if (!stem) {
        // The text it needs does not fit in memory: this row fails, the run goes on.
        record.NameStem.Empty();
        if (problem) {
            *problem = RowNaming::TooLarge().Reason();
        }
        return kRowCannotBeNamed;
    }
    CapContentLength(*stem, record.FolderPath);
    record.NameStem = std::move(*stem);
    return 0;
}
