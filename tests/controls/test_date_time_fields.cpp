// Date-time field editing of the combo box's inner edit box: the field at the
// caret, which field a key moves to, ranges, wrap-around and typed digits,
// as a key table over the pure steps; then the same keys through a real
// editable combo box.
#include "base/MessagePump.h"
#include "base/OleDate.h"
#include "base/ui/CWinForm.h"
#include "base/ui/WinDefs.h"
#include "base/ui/detail/WindowBridge.h"
#include "controls/detail/DateTimeFieldEdit.h"
#include "controls/rg_QiaolunZuGeKuang1.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <vector>

namespace {

using date_time_edit::ApplyStep;
using date_time_edit::EditField;

// EditField and FieldRange take this as the current year. It is the year field's maximum, so in
// the key table Up at 2025 wraps to 1990 and Down at 1990 gives 2025.
constexpr int kYear = 2025;
// The fields of this sample are: year 0-4, month 5-7, day 8-10, hour 11-13, minutes 14-16 and
// seconds 17-19, each as [start, end). The key table's expected selections are these pairs, and
// the whole text is 19 units long.
constexpr char16_t kSample[] = u"2024/05/31 12:30:45";

// Stands in for the edit box without a window: the text, the selection [start, end) it would show,
// and how many digits were typed into the current field so far.
struct Editor {
    CWString text;
    int start = 0;
    int end = 0;
    int digits = 0;
    // EditField reads the field at start, and ApplyStep then writes the step back into text and
    // the selection. DigitsTyped is carried into the next press, so a key sequence must run
    // through one Editor. Key -1 is the click form, which selects the field at the caret. Result
    // is what the edit box would answer for the key.
    int Press(int key) {
        const auto step = EditField(text, start, key, digits, kYear);
        ApplyStep(step, text, start, end);
        digits = step.DigitsTyped;
        return step.Result;
    }
    // After typed year digits this shows the field's running value, such as 0002 after one '2'.
    CWString Selected() const { return text.Mid(start, end - start); }
};

// Each row starts with the caret and selection collapsed at row.caret and no digits typed. It
// presses its keys in order, then checks text, selection and digit count, with row.name labelling
// a failing row.
TEST(DateTimeFields, KeyTable) {
    struct Row {
        const char* name;
        const char16_t* text;
        int caret;
        std::vector<int> keys;
        const char16_t* after;
        int selStart;
        int selEnd;
        int digits;
    };
    // Some traced rows: month 1 then 5 cannot make 15, so the 5 starts the field over as 05 with
    // one digit counted. Day 31 steps to 01 even in February. A field starting at an unlisted
    // place only reaches 0, so "31" becomes "00". Rows without a leading -1 send keys before any
    // click.
    const Row rows[] = {
        {"click selects the month", kSample, 6, {-1}, kSample, 5, 7, 0},
        {"click selects the hour", kSample, 12, {-1}, kSample, 11, 13, 0},
        {"click at the space selects the day", kSample, 10, {-1}, kSample, 8, 10, 0},
        {"click selects the seconds", kSample, 18, {-1}, kSample, 17, 19, 0},
        {"left from the month to the year", kSample, 6, {VK_LEFT}, kSample, 0, 4, 0},
        {"left from the minutes to the hour", kSample, 15, {VK_LEFT}, kSample, 11, 13, 0},
        {"right from the day to the hour", kSample, 9, {VK_RIGHT}, kSample, 11, 13, 0},
        {"left in the year does nothing", kSample, 2, {-1, VK_LEFT}, kSample, 0, 4, 0},
        {"right in the last field does nothing", kSample, 18, {-1, VK_RIGHT}, kSample, 17, 19, 0},
        {"up in the month", kSample, 6, {VK_UP}, u"2024/06/31 12:30:45", 5, 7, 0},
        {"up at month 12 wraps to 01", u"2024/12/31", 6, {VK_UP}, u"2024/01/31", 5, 7, 0},
        {"down at month 01 wraps to 12", u"2024/01/31", 6, {VK_DOWN}, u"2024/12/31", 5, 7, 0},
        {"up at the current year wraps to 1990", u"2025/01/01", 1, {VK_UP}, u"1990/01/01", 0, 4, 0},
        {"down at 1990 gives the current year", u"1990/01/01", 1, {VK_DOWN}, u"2025/01/01", 0, 4, 0},
        {"day 31 steps up to 01", u"2024/02/31", 9, {VK_UP}, u"2024/02/01", 8, 10, 0},
        {"seconds wrap at 59", u"2024/05/31 12:30:59", 18, {VK_UP}, u"2024/05/31 12:30:00", 17, 19, 0},
        {"hour down at 00 wraps to 23", u"2024/05/31 00:30:45", 12, {VK_DOWN}, u"2024/05/31 23:30:45", 11, 13, 0},
        {"year takes typed digits without a range", u"2024/05/31", 0, {-1, '2', '0', '2', '5'}, u"2025/05/31", 0, 4, 0},
        {"month 1 then 5 restarts at 05", kSample, 5, {-1, '1', '5'}, u"2024/05/31 12:30:45", 5, 7, 1},
        {"month 1 then 2 gives 12", kSample, 5, {-1, '1', '2'}, u"2024/12/31 12:30:45", 5, 7, 0},
        {"time text: minutes range 0-59", u"12:30", 4, {VK_UP}, u"12:31", 3, 5, 0},
        {"time text: hour wraps at 23", u"23:30", 0, {VK_UP}, u"00:30", 0, 2, 0},
        {"a field at an unlisted start steps only to 0", u"2024/5/31", 7, {VK_UP}, u"2024/5/00", 7, 9, 0},
        {"no separator: one year field", u"2024", 2, {VK_UP}, u"2025", 0, 4, 0},
        {"backspace changes nothing", kSample, 5, {-1, VK_BACK}, kSample, 5, 7, 0},
        {"delete and letters change nothing", kSample, 5, {-1, VK_DELETE, 'A'}, kSample, 5, 7, 0},
        {"dashes work like slashes", u"2024-05-31", 6, {VK_UP}, u"2024-06-31", 5, 7, 0},
        // A typed separator moves on as Right does, and ends the number typed.
        {"slash from the year to the month", kSample, 1, {-1, VK_OEM_2}, kSample, 5, 7, 0},
        {"keypad slash too", kSample, 1, {-1, VK_DIVIDE}, kSample, 5, 7, 0},
        {"minus from the month to the day", kSample, 6, {-1, VK_OEM_MINUS}, kSample, 8, 10, 0},
        {"keypad minus too", kSample, 6, {-1, VK_SUBTRACT}, kSample, 8, 10, 0},
        {"space from the day to the hour", kSample, 9, {-1, VK_SPACE}, kSample, 11, 13, 0},
        {"colon from the hour to the minutes", kSample, 12, {-1, VK_OEM_1}, kSample, 14, 16, 0},
        {"a separator in the last field stays", kSample, 18, {-1, VK_OEM_1}, kSample, 17, 19, 0},
        {"one digit then a separator", kSample, 5, {-1, '3', VK_OEM_2, '1'}, u"2024/03/01 12:30:45", 8, 10, 1},
        // Digits take the field's place, not the selection's.
        {"a digit with the caret inside the month", u"2024/05/31", 6, {'7'}, u"2024/07/31", 5, 7, 1},
    };
    for (const Row& row : rows) {
        // Start and end both at the caret, as a click would leave them before the edit box reacts.
        Editor e{row.text, row.caret, row.caret, 0};
        for (int key : row.keys) {
            e.Press(key);
        }
        EXPECT_EQ(e.text, CWString(row.after)) << row.name;
        EXPECT_EQ(e.start, row.selStart) << row.name;
        EXPECT_EQ(e.end, row.selEnd) << row.name;
        EXPECT_EQ(e.digits, row.digits) << row.name;
    }
}

// The answers of Press: the click form gives 0, while typed digits and Backspace give 1, which the
// test reads as the key being taken.
TEST(DateTimeFields, TypedYearDigitsAndResults) {
    Editor e{u"2024/05/31", 0, 0, 0};
    EXPECT_EQ(e.Press(-1), 0) << "the click form answers 0";
    std::vector<CWString> shown;
    for (int key : {'2', '0', '2', '5'}) {
        EXPECT_EQ(e.Press(key), 1) << "every key is taken";
        shown.push_back(e.Selected());
    }
    // Each digit shifts in from the right of the four-place year: 2 gives 0002, 0 gives 0020, 2
    // gives 0202 and 5 gives 2025. No range is checked along the way.
    EXPECT_EQ(shown, (std::vector<CWString>{u"0002", u"0020", u"0202", u"2025"}));
    // Backspace is answered as taken even though, per the key table, it leaves text and selection
    // as they were.
    EXPECT_EQ(e.Press(VK_BACK), 1);
    // The year's maximum is the year passed in, and the minutes field at 3 of time-only text tops
    // out at 59.
    EXPECT_EQ(date_time_edit::FieldRange(u"2024/05/31", 0, kYear).Maximum, kYear);
    EXPECT_EQ(date_time_edit::FieldRange(u"12:30", 3, kYear).Maximum, 59);
}

// Ctrl+A and then a whole date typed into the field, key by key through its
// window as a keyboard gives them: each separator moves to the next field,
// so the typed date stands, whichever field the caret was in.
TEST(DateTimeFields, ADateTypedOverTheWholeFieldStands) {
    struct Row {
        const char* name;
        const char* typed;
        const char16_t* after;
    };
    // Dashes and single digits come out as slashes and two-digit fields. A date typed alone keeps
    // the time of the text set before each row, 15:31:10.
    const Row rows[] = {
        {"slashes", "2024/03/01 00:00:00", u"2024/03/01 00:00:00"},
        {"dashes", "2024-03-01 00:00:00", u"2024/03/01 00:00:00"},
        {"single digits", "2024/3/1 0:0:0", u"2024/03/01 00:00:00"},
        {"a date alone", "2024/03/01", u"2024/03/01 15:31:10"},
        {"the last second of a year", "2023/12/31 23:59:59", u"2023/12/31 23:59:59"},
    };
    // A bare form of fixed designed size, only to parent the combo box.
    class Host : public CWinForm {
    public:
        int DesignedWidth() const override { return 300; }
        int DesignedHeight() const override { return 100; }
    } host;
    ASSERT_TRUE(host.CreateForm());
    host.Show();
    rg_QiaolunZuGeKuang1 combo;
    combo.Mode = rg_QiaolunZuGeKuang1::ModeEditable;
    combo.DateTimeEditing = 1;
    ASSERT_TRUE(combo.Create(&host, 10, 10, 250, 26));
    // Pumps messages for up to 5000 ms until the combo box reports being shown, since the edit box
    // must exist before keys reach it.
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return combo.Shown == 1; }, 5000));
    // Keys go to the edit box's Qt widget, so they pass through the window layer as keyboard input
    // would.
    QWidget* edit = rg_ui::detail::ControlAccess::Widget(combo.EditBox);
    ASSERT_NE(edit, nullptr);
    // Every key is a press followed by a release with the same key, modifiers and text.
    const auto press = [&](int key, Qt::KeyboardModifiers modifiers, const QString& text) {
        QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(edit, &down);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
        QCoreApplication::sendEvent(edit, &up);
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Text and selection are reset on each row, so no row depends on the one before.
        combo.EditBox.SetText(u"2012/12/21 15:31:10");
        combo.EditBox.SetSelection(8, 10); // the day, as a click left it
        press(Qt::Key_A, Qt::ControlModifier, QString());
        int start = 0, end = 0;
        combo.EditBox.GetSelection(start, end);
        // The selection 0 to 19 covers the whole of the 19-unit text.
        EXPECT_EQ(std::vector<int>({start, end}), std::vector<int>({0, 19})) << "Ctrl+A selects all";
        for (const char* c = row.typed; *c; ++c) {
            const QChar unit = QLatin1Char(*c);
            // The separators map to their own Qt keys, and digits map to Qt::Key_0 plus the digit.
            // Only these characters appear in the rows.
            const int key = *c == '/'   ? Qt::Key_Slash
                            : *c == '-' ? Qt::Key_Minus
                            : *c == ':' ? Qt::Key_Colon
                            : *c == ' ' ? Qt::Key_Space
                                        : Qt::Key_0 + (*c - '0');
            // A colon comes with Shift, as a keyboard gives it, and the event's text carries the
            // character itself.
            press(key, *c == ':' ? Qt::ShiftModifier : Qt::NoModifier, QString(unit));
        }
        EXPECT_EQ(combo.EditBox.GetText(), CWString(row.after));
    }
    // The combo box is destroyed before the form that parents it.
    combo.DestroyWnd();
    host.DestroyWnd();
}

class Panel : public CWinForm {
public:
    int DesignedWidth() const override { return 300; }
    int DesignedHeight() const override { return 100; }
};

// The same steps as window messages sent straight to the combo box's edit box rather than Qt key
// events.
TEST(DateTimeFields, ThroughTheComboBoxEditBox) {
    Panel panel;
    ASSERT_TRUE(panel.CreateForm());
    panel.Show();
    rg_QiaolunZuGeKuang1 combo;
    combo.Mode = rg_QiaolunZuGeKuang1::ModeEditable;
    combo.DateTimeEditing = 1;
    ASSERT_TRUE(combo.Create(&panel, 10, 10, 250, 26));
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return combo.Shown == 1; }, 5000));
    combo.EditBox.SetText(kSample);
    combo.EditBox.SetSelection(6, 6);
    // With the caret at 6, the button-up message acts as the click and selects the month, 5 to 7.
    combo.EditBox.SendMessage(WM_LBUTTONUP, 0, 0);
    int start = 0;
    int end = 0;
    combo.EditBox.GetSelection(start, end);
    EXPECT_EQ(std::vector<int>({start, end}), std::vector<int>({5, 7})) << "a click selects the month";
    // A nonzero answer means the edit box took Up rather than passing it on.
    EXPECT_NE(combo.EditBox.SendMessage(WM_KEYDOWN, VK_UP, 0), 0);
    EXPECT_EQ(combo.EditBox.GetText(), u"2024/06/31 12:30:45");
    // Right moves to the day, and then '0' and '9' fill it as 09.
    combo.EditBox.SendMessage(WM_KEYDOWN, VK_RIGHT, 0);
    combo.EditBox.SendMessage(WM_KEYDOWN, '0', 0);
    combo.EditBox.SendMessage(WM_KEYDOWN, '9', 0);
    EXPECT_EQ(combo.EditBox.GetText(), u"2024/06/09 12:30:45");
    // X is sent both as a key and as a character; the text must not change for either.
    combo.EditBox.SendMessage(WM_KEYDOWN, 'X', 0);
    combo.EditBox.SendMessage(WM_CHAR, 'X', 0);
    EXPECT_EQ(combo.EditBox.GetText(), u"2024/06/09 12:30:45") << "other keys and characters are swallowed";
    combo.DestroyWnd();
    panel.DestroyWnd();
}

} // namespace
