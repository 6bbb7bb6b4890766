// Date-time field editing of the inner edit box (DateTimeEditing): the steps
// come from detail/DateTimeFieldEdit and go to the edit box as selection
// changes and replacements, so every other key stays swallowed.
#include "base/OleDate.h"
#include "base/ui/EditMessages.h"
#include "controls/detail/DateTimeFieldEdit.h"
#include "controls/rg_QiaolunZuGeKuang1.h"

namespace {

int CurrentLocalYear() {
    DateTimeFields now;
    return OleDateToDateTimeFields(LocalNowOleDate(), now) ? now.year : 1990;
}

} // namespace

int rg_QiaolunZuGeKuang1::EditDateTimeField(int key) {
    int start = 0;
    int end = 0;
    EditBox.GetSelection(start, end);
    const date_time_edit::Step step =
        date_time_edit::EditField(EditBox.GetText(), start, key, DigitsTyped, CurrentLocalYear());
    if (step.Select) {
        EditBox.SetSelection(step.SelectStart, step.SelectEnd);
        EditBox.SendMessage(EM_SCROLLCARET);
    }
    if (step.Replace) {
        EditBox.ReplaceSelection(step.Replacement);
        EditBox.SetSelection(step.ReplacedStart, step.ReplacedEnd);
    }
    DigitsTyped = step.DigitsTyped;
    return step.Result;
}
