#pragma once
// Field-by-field editing of a date-time text such as "2024/05/31 12:30:45",
// as the combo box's inner edit box does it: which field lies at the caret,
// its range, and what a key does. Pure; the combo box carries the steps out
// with its edit box's selection messages.

#include "base/CWString.h"

namespace date_time_edit {

// The field at caret c: [Start, End) with the separator before it at Before
// (-1 when it is the first field).
struct Field {
    int Start = 0;
    int End = 0;
    int Before = -1;
    int Length() const noexcept { return End - Before - 1; }
};
Field FindField(const CWString& text, int caret);

struct Range {
    int Minimum = 0;
    int Maximum = 0;
    int Width = 2; // digits written: 4 for the year
    bool IsYear = false;
};
// By the field's start position; `currentYear` is the year of the local clock.
Range FieldRange(const CWString& text, int fieldStart, int currentYear);

// What one key does to the edit box, in this order: select, replace the
// selection, select the written digits.
struct Step {
    int Result = 1;
    bool Select = false;
    int SelectStart = 0;
    int SelectEnd = 0; // -1: to the end
    bool Replace = false;
    CWString Replacement;
    int ReplacedStart = 0;
    int ReplacedEnd = 0;
    int DigitsTyped = 0;
};
// key: a virtual-key code, or -1 to select the field at the caret. A typed
// separator ("/", "-", ":" or space) moves to the next field as Right does;
// digits replace the field at the selection's start.
Step EditField(const CWString& text, int selectionStart, int key, int digitsTyped, int currentYear);

// Applies a step to a text and its selection, as the edit box would.
void ApplyStep(const Step& step, CWString& text, int& selectionStart, int& selectionEnd);

} // namespace date_time_edit
