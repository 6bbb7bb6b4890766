/*
 * Turns one key press on a date-time text into a Step. FindField finds the field at the caret from
 * separator positions, FieldRange gives the field's bounds and digit width from its start
 * position, and EditField chooses what the key does. ApplyStep then carries the step out on a text
 * and its selection. The caller passes DigitsTyped from one step into the next call, so that a
 * second digit extends the first instead of replacing it.
 */
#include "controls/detail/DateTimeFieldEdit.h"

#include "base/NumberText.h"
#include "base/ui/WinDefs.h"
#include "text/NumberTexts.h"

#include <cstdint>

namespace date_time_edit {
namespace {

// Separators by priority: the first kind present wins, not the nearest one.
constexpr char16_t kForward[] = {u'/', u'-', u' ', u':'};
// For "2024/05/31 12:30:45" with the caret at 12, the forward search finds ':' at 13 and the
// backward search finds ' ' at 10, so the field is [11, 13), "12".
constexpr char16_t kBackward[] = {u':', u' ', u'-', u'/'};

int FindForward(const CWString& text, int from, char16_t unit) {
    const std::u16string_view v = text.View();
    for (int i = from < 0 ? 0 : from; i < static_cast<int>(v.size()); ++i) {
        if (v[static_cast<std::size_t>(i)] == unit) {
            return i;
        }
    }
    return -1;
}

int FindBackward(const CWString& text, int from, char16_t unit) {
    const std::u16string_view v = text.View();
    // A start past the end begins at the last unit; a start of -1 searches nothing and returns -1.
    for (int i = from >= static_cast<int>(v.size()) ? static_cast<int>(v.size()) - 1 : from; i >= 0; --i) {
        if (v[static_cast<std::size_t>(i)] == unit) {
            return i;
        }
    }
    return -1;
}

bool Contains(const CWString& text, char16_t unit) {
    return FindForward(text, 0, unit) >= 0;
}

std::int64_t FieldNumber(const CWString& text, const Field& f) {
    // An empty field reads as 0.
    return f.Length() > 0 ? TextToInt64(text.View().substr(static_cast<std::size_t>(f.Start),
                                                           static_cast<std::size_t>(f.Length())))
                          : 0;
}

Step SelectField(const Field& f, int textLength) {
    Step s;
    s.Select = true;
    if (f.Length() < 0) {
        s.SelectStart = 0;
        s.SelectEnd = textLength;
    } else {
        s.SelectStart = f.Start;
        s.SelectEnd = f.End;
    }
    return s;
}

} // namespace

Field FindField(const CWString& text, int caret) {
    Field f;
    f.End = -1;
    for (char16_t unit : kForward) {
        f.End = FindForward(text, caret, unit);
        if (f.End >= 0) {
            break;
        }
    }
    if (f.End < 0) {
        f.End = text.GetLength();
    }
    f.Before = -1;
    for (char16_t unit : kBackward) {
        f.Before = FindBackward(text, f.End - 1, unit);
        if (f.Before >= 0) {
            break;
        }
    }
    f.Start = f.Before + 1;
    return f;
}

Range FieldRange(const CWString& text, int fieldStart, int currentYear) {
    Range r;
    // A text with ':' but no '/' or '-' is read as "hh:mm:ss", with fields at 0, 3 and 6; any
    // other position keeps the range 0 to 0.
    const bool timeOnly = !Contains(text, u'/') && !Contains(text, u'-') && Contains(text, u':');
    if (timeOnly) {
        if (fieldStart == 0) {
            r.Maximum = 23;
        } else if (fieldStart == 3 || fieldStart == 6) {
            r.Maximum = 59;
        }
        return r;
    }
    // Positions follow "yyyy/mm/dd hh:mm:ss". The day always allows 31, whatever the month.
    switch (fieldStart) {
    case 0:
        r = {1990, currentYear, 4, true};
        break;
    case 5:
        r = {1, 12, 2, false};
        break;
    case 8:
        r = {1, 31, 2, false};
        break;
    case 11:
        r.Maximum = 23;
        break;
    case 14:
    case 17:
        r.Maximum = 59;
        break;
    default:
        break;
    }
    return r;
}

Step EditField(const CWString& text, int selectionStart, int key, int digitsTyped, int currentYear) {
    const int length = text.GetLength();
    Field f = FindField(text, selectionStart);
    Step s;
    s.DigitsTyped = digitsTyped;
    switch (key) {
    case -1:
        s = SelectField(f, length);
        s.Result = 0;
        return s;
    case VK_LEFT:
        // Left on the first field returns a step that neither selects nor replaces.
        if (f.Before == -1) {
            return s;
        }
        // A search that starts at the separator finds it as the end, so the previous field gets
        // selected.
        s = SelectField(FindField(text, f.Before), length);
        return s;
    case VK_RIGHT:
    case VK_OEM_2: // "/", as a date-time field of the platform takes a typed separator
    case VK_DIVIDE:
    case VK_OEM_MINUS: // "-"
    case VK_SUBTRACT:
    case VK_OEM_1: // ":"
    case VK_SPACE:
        if (key != VK_RIGHT) {
            s.DigitsTyped = 0; // a separator ends the number typed
        }
        if (f.End == length) {
            return s;
        }
        // Searching from End + 1 steps over the separator into the next field.
        s = SelectField(FindField(text, f.End + 1), length);
        return s;
    case VK_UP:
    case VK_DOWN: {
        const Range r = FieldRange(text, f.Start, currentYear);
        // Values wrap around: 23 up in the hour field becomes 0, and month 1 down becomes 12.
        std::int64_t n = FieldNumber(text, f) + (key == VK_UP ? 1 : -1);
        if (n > r.Maximum) {
            n = r.Minimum;
        } else if (n < r.Minimum) {
            n = r.Maximum;
        }
        s = SelectField(f, length);
        s.Replace = true;
        s.Replacement = ZeroPadNumber(static_cast<std::int32_t>(n), r.Width);
        s.ReplacedStart = s.SelectStart;
        s.ReplacedEnd = s.SelectStart + s.Replacement.GetLength();
        s.DigitsTyped = 0;
        return s;
    }
    default:
        break;
    }
    // Digit virtual-key codes equal the characters '0' to '9'; any other key returns the step
    // unchanged.
    if (key < '0' || key > '9') {
        return s;
    }
    const Range r = FieldRange(text, f.Start, currentYear);
    std::int64_t n = key - '0';
    // In the month field, typing '1' writes "01" and then '2' writes 12 as "12". Typing '3' after
    // '1' gives 13, which is out of range, so "03" is written and counting restarts. Year digits
    // always build up: "0002", then "0020", and so on.
    if (digitsTyped > 0) {
        n += 10 * FieldNumber(text, f);
    }
    int width = r.Width;
    if (r.IsYear || (n >= r.Minimum && n <= r.Maximum)) {
        s.Replacement = ZeroPadNumber(static_cast<std::int32_t>(n), r.Width);
    } else {
        digitsTyped = 0;
        width = 2;
        s.Replacement = ZeroPadNumber(key - '0', 2);
    }
    // The digits take the field's place whatever is selected (all of the
    // text after Ctrl+A, or nothing after a click beside the field).
    s.Select = true;
    s.SelectStart = f.Start;
    s.SelectEnd = f.End;
    s.Replace = true;
    s.ReplacedStart = f.Start;
    s.ReplacedEnd = f.Start + width;
    s.DigitsTyped = digitsTyped + 1;
    // Once the field holds all its digits, the next digit starts a new number.
    if (s.DigitsTyped >= width) {
        s.DigitsTyped = 0;
    }
    return s;
}

void ApplyStep(const Step& step, CWString& text, int& selectionStart, int& selectionEnd) {
    const int length = text.GetLength();
    if (step.Select) {
        selectionStart = step.SelectStart;
        selectionEnd = step.SelectEnd < 0 ? length : step.SelectEnd;
    }
    if (step.Replace) {
        // The new text replaces the selection; the written digits are then selected, clipped to
        // the new length.
        text = text.Left(selectionStart) + step.Replacement + text.Mid(selectionEnd);
        selectionStart = step.ReplacedStart;
        selectionEnd = step.ReplacedEnd > text.GetLength() ? text.GetLength() : step.ReplacedEnd;
    }
}

} // namespace date_time_edit
