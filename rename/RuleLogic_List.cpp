#include "rename/RuleLogic_List.h"

#include "base/TextSplit.h"
#include "text/TextServices.h"

void PrepareListRule(ListRuleSettings& settings, const CWString& listText, const CWString& templateText) {
    // Cut at CR and at LF alike: with blank lines dropped this is the CR LF
    // split, and no stray line break can end up inside a name.
    SplitText(listText.View(), u"\r\n", settings.NameList, true, true);
    settings.NameTemplate = templateText;
}

std::int32_t ApplyListRule(const ListRuleSettings& settings, rg_WenJianGaiMingChuanCanLei& record) {
    const std::int32_t row = record.RowIndex;
    if (row < 0 || row >= settings.NameList.GetCount()) {
        record.NameStem.Empty();
        return 0;
    }
    const CWString& name = settings.NameList.GetAt(row);
    if (settings.NameTemplate.IsEmpty()) {
        record.NameStem = name;
    } else {
        record.NameStem = ReplaceText(settings.NameTemplate, CWString::Const(u"*"), name, 0, -1);
    }
    return 0;
}
