#pragma once
// rg_QiaolunYunHangShiJianLei: a stopwatch in milliseconds, running from its
// construction, read as a duration text. One thread per stopwatch.

#include "base/CBaseObject.h"
#include "base/CWString.h"

#include <cstdint>

class rg_QiaolunYunHangShiJianLei : public CBaseObject {
    RG_OBJECT(rg_QiaolunYunHangShiJianLei, CBaseObject, u"rg_tarsk_app::rg_QiaolunYunHangShiJianLei")

public:
    rg_QiaolunYunHangShiJianLei();
    rg_QiaolunYunHangShiJianLei(const rg_QiaolunYunHangShiJianLei& other) : CBaseObject() { CopyFrom(other); }
    rg_QiaolunYunHangShiJianLei& operator=(const rg_QiaolunYunHangShiJianLei& other) {
        CopyFrom(other);
        return *this;
    }
    ~rg_QiaolunYunHangShiJianLei() override = default;

    // The milliseconds since LastReading as a duration text ("12 毫秒",
    // "1.5 秒", ...), and a restart.
    CWString TakeElapsedText();

    void CopyFrom(const rg_QiaolunYunHangShiJianLei& other) {
        CBaseObject::CopyFrom(other);
        LastReading = other.LastReading;
    }

    // The 64-bit millisecond tick at the last start, so no reading ever
    // spans a wrap of a 32-bit tick.
    std::int64_t LastReading;
};

// Started when the program loads; the tree box restarts it.
extern rg_QiaolunYunHangShiJianLei ProgramStopwatch;
