#pragma once
// A calendar date and clock time as six integer fields, each of which may be
// unset (-1): filled from an OLE date or read from a text against the
// built-in templates, compared field-wise and written into any template made
// of "[年]" "[月]" "[日]" "[时]" "[分]" "[秒]". No field is checked against
// calendar ranges: a text that reads as month 13 stores 13.

#include "base/Arrays.h"
#include "base/CBaseObject.h"
#include "base/CWString.h"

#include <array>
#include <cstdint>
#include <string_view>

// The built-in templates; Parse tries 0 and 2 to 12 in order.
inline constexpr std::array<std::u16string_view, 15> DateTimeTemplates = {
    u"[年][月][日][时][分][秒]",
    u"[年][月][日]_[时][分][秒]",
    u"[年]/[月]/[日] [时]:[分]:[秒]",
    u"[年]-[月]-[日] [时]:[分]:[秒]",
    u"[年]年[月]月[日]日[时]时[分]分[秒]秒",
    u"[年]/[月]/[日]/[时]/[分]/[秒]",
    u"[年]-[月]-[日]-[时]-[分]-[秒]",
    u"[年]/[月]/[日]",
    u"[年]-[月]-[日]",
    u"[年]年[月]月[日]日",
    u"[时]:[分]:[秒]",
    u"[时]-[分]-[秒]",
    u"[时]时[分]分[秒]秒",
    u"[年][月][日]",
    u"[时][分][秒]",
};

// Which fields ToSeconds and Compare take into account; any other value takes none.
enum DateTimeCompareMode : std::int32_t {
    CompareAll = 0,
    CompareDate = 1,
    CompareTime = 2,
    CompareYear = 3,
    CompareMonth = 4,
    CompareDay = 5,
    CompareHour = 6,
    CompareMinute = 7,
    CompareSecond = 8,
};

class rg_QiaolunRiJiShiJianLei : public CBaseObject {
    RG_OBJECT(rg_QiaolunRiJiShiJianLei, CBaseObject, u"rg_tarsk_app::rg_QiaolunRiJiShiJianLei")

public:
    // Dates after 9999-12-31 and before 0100-01-01 are moved to that bound;
    // a value that is not a number unsets every field.
    void FromOleDate(double date);
    // Reads a date, a time or both; an empty text means now. A text that fits
    // no template leaves the fields as they were.
    void Parse(const CWString& text);
    // A positive fill count appends that many "-1" entries to the list, a
    // negative one inserts them at its front (the list is changed). Only a
    // list of exactly six entries then sets the fields, each read like wcstol.
    void FromFieldTexts(rg_WenBenShuZuLei& list, std::int32_t fillCount);
    // An ordering key. The modes of whole dates (all, date) count seconds
    // since 1899-12-30 00:00 by the calendar, fields out of range rolling
    // over (an unset field, -1, is the day, month or year before); the other
    // modes scale their fields (a year 365 days, a month 30) and compare
    // within one field only.
    std::int64_t ToSeconds(std::int32_t mode) const;
    // -1 earlier, 1 later, 0 equal, by the keys of the same mode.
    std::int32_t Compare(const rg_QiaolunRiJiShiJianLei& other, std::int32_t mode) const;
    // The template with the six placeholders filled ("x" for an unset field,
    // two digits at least otherwise).
    CWString Format(const CWString& templateText) const;

    void CopyFrom(const rg_QiaolunRiJiShiJianLei& other);
    bool Equals(const CBaseObject* other) const override;
    void SaveToStream(ObjectStream& stream) const override;
    void LoadFromStream(ObjectStream& stream) override;

    std::int32_t Year = -1;
    std::int32_t Month = -1;
    std::int32_t Day = -1;
    std::int32_t Hour = -1;
    std::int32_t Minute = -1;
    std::int32_t Second = -1;
};

// The mask pattern of a template: "[年]" reads exactly four digits, the other
// fields one or two. Only template 0, whose fields touch, ends each part with
// "\1".
CWString TemplateToMaskPattern(const CWString& templateText);

// Whether the mask pattern covers the whole text, read token by token without
// backtracking: "\d" "\a" "\A" a digit, lower or upper ASCII letter; "\?" any
// unit; "\*" makes the token before it optional; "\1" ends the captured part;
// "\" + another unit is that unit inside a captured part; any other unit is a
// literal that ends the captured part. `parts` (unless omitted: nullptr or a
// null object) receives the captured parts; `wholeMatch`, when it holds "-1"
// on entry, receives the whole text on success.
bool MatchMaskPattern(const CWString& text, const CWString& pattern, CWString* wholeMatch = nullptr,
                      rg_WenBenShuZuLei* parts = nullptr);

// The date formatted with the template; a date below 1.0 means now.
CWString FormatDateTimeText(const CWString& templateText, double date);
