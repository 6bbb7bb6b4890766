#pragma once
// The numbering rule's variable menu: every variable the name template can
// hold, and the two word-group editors. Copies share the native menu.

#include "base/ui/rg_CaiChanLei.h"

inline constexpr int kVariableMenuFirstId = 61000;
inline constexpr int kVariableMenuLastId = 61038;
inline constexpr int kEditRandomWordGroupId = 61027;
inline constexpr int kEditSequentialWordGroupId = 61029;

class rg_YinYongBianLiangCaiChanLei : public rg_CaiChanLei {
    RG_OBJECT(rg_YinYongBianLiangCaiChanLei, rg_CaiChanLei, u"rg_tarsk_app::rg_YinYongBianLiangCaiChanLei")

public:
    // The menu as a MenuDefinitionText of version 2.
    static CWString BuildVariableMenu();
    CWString MenuDefinition() const override { return BuildVariableMenu(); }
};
