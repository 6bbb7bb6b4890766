/*
 * Keeps the program-wide stopwatch, which starts when constructed at load, and turns each lap
 * since LastReading into duration text.
 */
#include "core/rg_QiaolunYunHangShiJianLei.h"

#include "base/Clock.h"
#include "text/NumberTexts.h"

rg_QiaolunYunHangShiJianLei ProgramStopwatch;

rg_QiaolunYunHangShiJianLei::rg_QiaolunYunHangShiJianLei() : LastReading(static_cast<std::int64_t>(TickCount64())) {}

CWString rg_QiaolunYunHangShiJianLei::TakeElapsedText() {
    const std::int64_t elapsed = static_cast<std::int64_t>(TickCount64()) - LastReading;
    // The restart point is a fresh tick read taken after the lap is measured.
    LastReading = static_cast<std::int64_t>(TickCount64());
    return FormatDuration(static_cast<double>(elapsed));
}
