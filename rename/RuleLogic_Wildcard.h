#pragma once
// The wildcard rule's preparation: every "*" and "?" of the wildcard text a
// numbered group of a regular expression, the recompose text its
// replacement. Rows then go through ApplyRegexRule.

#include "base/CWString.h"
#include "rename/RuleLogic_Regex.h"

// Greedy stars, capturing groups, nothing anchored.
void PrepareWildcardRule(RegexRuleSettings& settings, const CWString& wildcardText, const CWString& recomposeText,
                         const CWString& countText);
