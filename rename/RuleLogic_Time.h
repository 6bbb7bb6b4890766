#pragma once
// The time rule's computation: a name template whose bracketed variables
// become parts of one moment (a file time or the computer's clock), as
// digits, zero-filled digits or Chinese numerals.

#include "base/CWString.h"
#include "base/OleDate.h"
#include "rename/ListedFileRead.h"
#include "rename/rg_WenJianGaiMingChuanCanLei.h"

#include <cstdint>
#include <functional>
#include <string_view>

// Indexes of the "时间来源" box.
enum TimeSource : std::int32_t {
    TimeOfCreation = 0,
    TimeOfLastWrite = 1,
    TimeOfLastAccess = 2,
    TimeOfComputer = 3,
};

inline constexpr std::u16string_view kTimeSourceItems = u"创建时间\r\n修改时间\r\n访问时间\r\n电脑时间";
inline constexpr std::u16string_view kTimeTemplateItems = u"[年]年[月]月[日]日 [时]时[分]分[秒]秒\r\n"
                                                          u"[年]年[月]月[日]日 [时]时[分]分[秒]秒 星期[星期]\r\n"
                                                          u"[年]-[月]-[日] [时]-[分]-[秒]\r\n"
                                                          u"[年][月][日]\r\n"
                                                          u"[时][分][秒]\r\n"
                                                          u"[年][月][日][时][分][秒]\r\n"
                                                          u"[年]-[月]-[日] [英文星期].\r\n"
                                                          u"今天([月]月[日]日)是[年]年的第[周]周，第[季]季度\r\n"
                                                          u"[月]月是[年]年的第[季]季度\r\n"
                                                          u"[文件名]";
inline constexpr std::u16string_view kFileNameVariable = u"[文件名]";

struct TimeRuleSettings {
    CWString TimeTemplate;
    bool HasFileName = false;
    std::int32_t Source = TimeOfLastWrite; // -1: nothing selected
    bool ChineseFormat = false;
    bool ZeroFill = false;
};

// The computer's local time as an OLE date; tests replace it (an empty
// function restores the real clock).
double ComputerTimeNow();
void SetComputerTimeForTests(std::function<double()> now);

// The moment a row's name is built from: the time by the source of the
// entry `name` of `folder` as the list shows it (a link's own, never what it
// names; see ListedEntryLook), or the computer's time for TimeOfComputer and
// any other value.
double TakeRowTime(std::int32_t source, const CWString& folder, const CWString& name, ListedEntryLook& entries);

// The "[周]" value: the Sundays after 1 January of the date's year up to and
// including the date.
std::int32_t SundaysSinceNewYear(const DateTimeFields& date);

// The template with its variables replaced by parts of `time`; "[文件名]"
// gives `fileName`. Names that are no variables stay as typed.
CWString BuildTimeText(const TimeRuleSettings& settings, double time, const CWString& fileName);

// Rewrites record.NameStem from the template for the row's entry, looked at
// through `entries` (the run's; null: a look for this row only). Returns 0.
std::int32_t ApplyTimeRule(const TimeRuleSettings& settings, rg_WenJianGaiMingChuanCanLei& record,
                           ListedEntryLook* entries = nullptr);
