#pragma once
// The rule panels the golden folders can name, by the settings section in
// their settings.ini. A new rule adds one row to golden_rules.cpp.

#include "rename/rg_QiaolunJieMianDouXieLei.h"

#include <memory>
#include <string_view>

// A fresh panel of the rule whose settings section is `title`, or nullptr.
std::unique_ptr<rg_QiaolunJieMianDouXieLei> MakeGoldenRulePanel(std::u16string_view title);
