/*
 * Turns the wildcard text into a regex pattern, then stores it with the recompose text and count
 * as regex rule settings.
 */
#include "rename/RuleLogic_Wildcard.h"

#include "text/DeelxRegex.h"

void PrepareWildcardRule(RegexRuleSettings& settings, const CWString& wildcardText, const CWString& recomposeText,
                         const CWString& countText) {
    PrepareRegexRule(settings, WildcardToPattern(wildcardText, true, true), recomposeText, countText);
}
