/*
 * Turns a rule's count text into a limit: the verb is cut out and the rest is read as an integer,
 * so "5字" with verb "字" gives 5.
 */
#include "rename/RuleTexts.h"

#include "base/NumberText.h"
#include "text/TextServices.h"

std::int32_t ReadRuleCount(const CWString& text, std::u16string_view verb) {
    const CWString digits = verb.empty() ? text : ReplaceText(text, CWString(verb), CWString(), 0, -1);
    const std::int32_t count = TextToInt(digits.View());
    return count < 1 ? -1 : count;
}
