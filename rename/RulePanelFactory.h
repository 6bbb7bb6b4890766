#pragma once
// Makes the rule panel of a RenameFunction index (RenameRules.h). A rule
// whose panel class is not in the program yet has no panel: the page then
// falls back to the numbering panel, or to a panel that keeps every name.

#include "rename/rg_QiaolunJieMianDouXieLei.h"

#include <cstdint>
#include <memory>

// A new panel without a window; nullptr when the function has no panel class.
std::unique_ptr<rg_QiaolunJieMianDouXieLei> MakeRulePanel(std::int32_t function);

// The numbering panel's TemplateVariableMask, -1 when the panel is not the
// numbering rule (a live preview then keeps its limit).
std::int32_t NumberingTemplateMask(const rg_QiaolunJieMianDouXieLei& panel);
