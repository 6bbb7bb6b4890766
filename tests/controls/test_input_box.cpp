// The input box: its texts (message lines, prompt lists), its layout at two
// display scales, and the dialog itself on real (offscreen) windows, driven
// from timers while Show's own message loop runs: confirming, cancelling,
// the close question, view mode, dropped files, a second Show taking over,
// and the prompt row with custom prompts in the settings store.
#include "base/Clock.h"
#include "base/InputState.h"
#include "base/KnownFolders.h"
#include "base/MessagePump.h"
#include "base/ui/Application.h"
#include "base/ui/CWinForm.h"
#include "base/ui/Dialogs.h"
#include "base/ui/Shell.h"
#include "base/ui/UiSeams.h"
#include "base/ui/WinDefs.h"
#include "base/ui/rg_painter.h"
#include "base/ui/rg_timer.h"
#include "controls/IconResources.h"
#include "controls/InputBoxTexts.h"
#include "controls/TextMeasure.h"
#include "controls/detail/InputBoxLayout.h"
#include "controls/rg_QiaolunShuRuKuangLei.h"
#include "core/SettingsKeys.h"
#include "core/rg_QiaolunPeiZhiLei.h"
#include "tests/support/ImageChecks.h"
#include "tests/support/ModalChecks.h"
#include "tests/support/PrintTo.h"
#include "tests/support/TimerDriver.h"
#include "web/HtmlTagRecords.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Milliseconds after which ShowDriven destroys a dialog its steps never closed, and after which
// the Esc and Enter test stops waiting.
constexpr int kDeadlineMs = 5000;

// ---- Texts --------------------------------------------------------------

TEST(InputBoxTexts, CountDisplayLinesWithoutAPainter) {
    // A position record whose width and height the painterless count reads. The check at the end
    // shows the count never writes to it.
    rg_QiaolunWeiZhiLei wide;
    wide.Width = 10;
    wide.Height = 20;
    struct Row {
        const char* name;
        const char16_t* text;
        int width;
        rg_QiaolunWeiZhiLei* record;
        int maxHeight;
        int height;
    };
    const Row rows[] = {
        {"empty text has no line", u"", 100, nullptr, 0, 0},
        {"one short line", u"abc", 100, nullptr, 0, 12},
        {"line, empty piece, the break itself", u"a\r\n", 100, nullptr, 0, 36},
        {"empty pieces count one line each", u"\r\n\r\nx", 100, nullptr, 0, 36},
        {"10 bytes x 6 px over 25 px wraps to 3", u"abcdefghij", 25, nullptr, 0, 36},
        {"exactly full stays one line", u"abcd", 24, nullptr, 0, 12},
        {"CJK counts its two bytes", u"巧纶", 24, nullptr, 0, 12},
        {"CJK one pixel short wraps", u"巧纶", 23, nullptr, 0, 24},
        {"record gives width and height", u"abcd", 20, &wide, 0, 40},
        {"maxHeight caps", u"a\r\nb\r\nc", 100, nullptr, 30, 30},
        {"maxHeight 0 does not cap", u"a\r\nb\r\nc", 100, nullptr, 0, 36},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(CountDisplayLines(row.text, row.width, row.record, nullptr, row.maxHeight), row.height) << row.name;
    }
    EXPECT_EQ(wide.Height, 20) << "without a painter the record is only read";
}

TEST(InputBoxTexts, CountDisplayLinesWithAPainterMeasuresAndFillsTheRecord) {
    rg_painter painter;
    painter.SetFontText(u"微软雅黑, 12, 0, 0, 0, 0, 0");
    // The expected line height and width come from the painter's own measurement, so the checks
    // hold whichever font the platform supplies.
    const int line = painter.MeasureText(u"巧").cy;
    const int width = painter.MeasureText(u"abc").cx;
    ASSERT_GT(line, 0);
    ASSERT_GT(width, 1);
    rg_QiaolunWeiZhiLei record;
    record.Top = 10;
    record.Width = 99;
    EXPECT_EQ(CountDisplayLines(u"abc\r\nabc", width, &record, &painter, 0), 2 * line);
    // At width - 1, "abc" no longer fits on one measured line and takes two.
    EXPECT_EQ(CountDisplayLines(u"abc", width - 1, &record, &painter, 0), 2 * line) << "one pixel short wraps";
    EXPECT_EQ(record.Height, line);
    EXPECT_EQ(record.Bottom, 10 + line - 1);
    EXPECT_EQ(record.Width, 99) << "only the height and the bottom change";
    // With UpdateEdges cleared, the count still measures but leaves Bottom at the 0 set here.
    record.UpdateEdges = 0;
    record.Bottom = 0;
    CountDisplayLines(u"abc", width, &record, &painter, 0);
    EXPECT_EQ(record.Bottom, 0);
}

TEST(InputBoxTexts, StripPromptPrefix) {
    struct Row {
        const char16_t* text;
        bool customOnly;
        const char16_t* expected;
    };
    // With customOnly set, a text whose only label is 【题】 keeps it, yet 【a】b【自定义】c loses its
    // leading 【a】. An unclosed 【 or a label that is not at the start leaves the text whole.
    const Row rows[] = {
        {u"【题】y", false, u"y"},
        {u"【题】y", true, u"【题】y"},
        {u"【自定义】abc", true, u"abc"},
        {u"【a】b【自定义】c", true, u"b【自定义】c"},
        {u"【open", false, u"【open"},
        {u"x【a】y", false, u"x【a】y"},
        {u"", false, u""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(StripPromptPrefix(row.text, row.customOnly), row.expected) << CWString(row.text).ToUtf8();
    }
}

TEST(InputBoxTexts, PromptEntriesAreTrimmedAndEmptyOnesDropped) {
    const CWString preset = kPresetPromptSeparator;
    // Entries are split at the separator line. Each entry is trimmed of blanks, tabs and
    // ideographic spaces, and entries left empty are dropped. Lines inside one entry stay joined
    // by CRLF.
    EXPECT_EQ(SplitPromptEntries(u"a\r\n" + preset + u"\r\nb", preset), (std::vector<CWString>{u"a", u"b"}));
    EXPECT_TRUE(SplitPromptEntries(u"  \r\n" + preset + u"\u3000\t" + preset, preset).empty());
    EXPECT_EQ(SplitPromptEntries(u"\u3000line 1\r\nline 2 " + preset, preset),
              (std::vector<CWString>{u"line 1\r\nline 2"}));
    EXPECT_TRUE(SplitPromptEntries(u"", preset).empty());
}

TEST(InputBoxTexts, EarlierCustomPromptsBecomeEntries) {
    // Two lines in the earlier form: «a» and «b\nc» (backslash and n).
    const CWString converted = ConvertEarlierCustomPrompts(u"a\r\nb\\nc");
    // Each earlier line becomes one entry, joined by the custom separator, and the two characters
    // backslash and n become a CRLF line break.
    EXPECT_EQ(converted, CWString(u"a") + kCustomPromptSeparator + u"b\r\nc");
    EXPECT_EQ(SplitPromptEntries(converted, kCustomPromptSeparator), (std::vector<CWString>{u"a", u"b\r\nc"}));
    EXPECT_EQ(CustomPromptDisplayText(u"abc"), u"【自定义】abc");
    // A text that already starts with a label of its own is not given 【自定义】.
    EXPECT_EQ(CustomPromptDisplayText(u"【题】y"), u"【题】y");
}

// ---- Layout ----------------------------------------------------------------

TEST(InputBoxLayout, PlacesTheBlocksAtBothScales) {
    using namespace input_box_detail;
    struct Row {
        const char* name;
        double scale;
        bool promptRow;
    };
    const Row rows[] = {{"1.0 without prompts", 1.0, false},
                        {"1.0 with prompts", 1.0, true},
                        {"1.5 without prompts", 1.5, false},
                        {"1.5 with prompts", 1.5, true}};
    for (const Row& row : rows) {
        // px rounds to the nearest pixel: 17 at scale 1.5 is 25.5, which becomes 26. The margin
        // instead truncates: 5 at 1.5 is 7.5, which becomes 7.
        const auto px = [&](int v) { return static_cast<int>(v * row.scale + 0.5); };
        LayoutInput in;
        in.ClientWidth = px(884);
        in.ClientHeight = px(610);
        in.Margin = static_cast<int>(5 * row.scale);
        in.MessageHeight = px(17);
        in.PromptRowVisible = row.promptRow;
        // The prompt row's rectangles start at distinct small positions, so the case without
        // prompts can show that a hidden row is left untouched.
        in.PromptCombo = {1, 2, px(114), px(30)};
        in.AddButton = {3, 4, px(70), px(30)};
        in.ModifyButton = {5, 6, px(70), px(30)};
        in.DeleteButton = {7, 8, px(70), px(30)};
        in.ToolPanel = {0, 0, px(581), px(45)};
        in.OkButton = {0, 0, px(96), px(45)};
        in.CloseButton = {0, 0, px(96), px(45)};
        const Layout out = ComputeLayout(in);
        const int m = in.Margin;
        SCOPED_TRACE(row.name);

        EXPECT_EQ(out.Message.Left, m);
        EXPECT_EQ(out.Message.Top, m);
        EXPECT_EQ(out.Message.Width, in.ClientWidth - 2 * m);
        EXPECT_EQ(out.Message.Height, in.MessageHeight + m);
        // upper is the bottom of the lowest block above the editor, which is the message or, when
        // shown, the prompt row.
        int upper = out.Message.Bottom();
        if (row.promptRow) {
            EXPECT_EQ(out.PromptCombo.Left, m);
            EXPECT_EQ(out.PromptCombo.Top, out.Message.Bottom() + m);
            EXPECT_EQ(out.PromptCombo.Height, px(30)) << "the combo keeps its height";
            EXPECT_EQ(out.AddButton.Left, out.PromptCombo.Right() + m + 2);
            EXPECT_EQ(out.ModifyButton.Left, out.AddButton.Right() - 1) << "one pixel of overlap";
            EXPECT_EQ(out.DeleteButton.Left, out.ModifyButton.Right() - 1);
            EXPECT_EQ(out.DeleteButton.Right(), out.Message.Right()) << "the row ends where the message area ends";
            EXPECT_EQ(out.AddButton.Top, out.PromptCombo.Top);
            EXPECT_EQ(out.DeleteButton.Width, px(70));
            upper = out.PromptCombo.Bottom();
        } else {
            EXPECT_EQ(out.PromptCombo.Left, 1) << "a hidden row is left where it was";
            EXPECT_EQ(out.AddButton.Top, 4);
        }
        EXPECT_EQ(out.Editor.Left, m);
        EXPECT_EQ(out.Editor.Top, upper + m);
        EXPECT_EQ(out.Editor.Width, out.Message.Width);
        EXPECT_EQ(out.ToolPanel.Top, out.Editor.Bottom() + m);
        EXPECT_EQ(out.ToolPanel.Bottom() + m, in.ClientHeight) << "the panel sits one margin above the bottom";
        EXPECT_EQ(out.ToolPanel.Left, m);
        EXPECT_EQ(out.CloseButton.Right() + m, in.ClientWidth);
        EXPECT_EQ(out.OkButton.Right() + 5, out.CloseButton.Left) << "5 pixels at every scale";
        // The close button is centred vertically in the tool panel. At scale 1.0 both are 45 high,
        // so the button's top equals the panel's top.
        EXPECT_EQ(out.CloseButton.Top, out.ToolPanel.Top + out.ToolPanel.Height / 2 - out.CloseButton.Height / 2);
        EXPECT_EQ(out.OkButton.Top, out.CloseButton.Top);
    }
}

// A 20-pixel-wide client with an expected message width of 10 leaves 5 pixels on each side. A
// 30-pixel height cannot hold the message, margins and tool panel, so the editor's height stops at
// 0.
TEST(InputBoxLayout, ATinyWindowGivesEmptySizesNotNegativeOnes) {
    input_box_detail::LayoutInput in;
    in.ClientWidth = 20;
    in.ClientHeight = 30;
    in.MessageHeight = 24;
    in.ToolPanel = {0, 0, 581, 45};
    const auto out = input_box_detail::ComputeLayout(in);
    EXPECT_EQ(out.Editor.Height, 0);
    EXPECT_EQ(out.Message.Width, 10);
}

// ---- The dialog --------------------------------------------------------------

using Driver = TimerDriver;

class InputBoxTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/rg_input_box_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        SetProgramFolderForTests(CWString::FromUtf8(folder));
        RegisterIconResources();
        // Ctrl reads as down only while the fixture's ctrl flag is set, which the dropped-files
        // test switches per row.
        rg_ui::SetKeyStateForTests([this](int key) { return key == VK_CONTROL && ctrl ? 1 : 0; });
        // Message boxes start with no scripted answers; a test that expects a question scripts its
        // own.
        rg_ui::seams::ScriptMessageBoxAnswers({});
        store.CurrentSection = u"其他";
        // The previous settings store is kept so TearDown can put it back. Meanwhile the dialog
        // reads and writes this fixture's store, in section 其他.
        previousStore = GetSettingsStoreObject();
        SetSettingsStoreObject(&store);
    }
    void TearDown() override {
        box.DestroyWnd();
        SetSettingsStoreObject(previousStore);
        // Message boxes still recorded are taken and dropped, so the next test starts with none.
        rg_ui::seams::TakeRecordedMessageBoxes();
        rg_ui::seams::StopScriptingMessageBoxes();
        rg_ui::SetKeyStateForTests({});
        SetProgramFolderForTests(CWString());
        std::filesystem::remove_all(folder);
    }

    // Shows the box while `step` runs on a timer; a step that never ends the
    // dialog is cut off after the deadline.
    int ShowDriven(const CWString& initial, const CWString& message, const CWString& title, CWString* result,
                   std::function<bool()> step, const CWString& preset = {}, const CWString& listName = {}) {
        const std::uint64_t start = TickCount64();
        // The driver calls this again until it returns true. The deadline is checked first, so a
        // stuck dialog is destroyed and Show returns. The step itself only runs once the box has a
        // window.
        driver.Run([this, step = std::move(step), start] {
            if (TickCount64() - start > kDeadlineMs) {
                timedOut = true;
                box.DestroyWnd();
                return true;
            }
            return box.HasWindow() && step();
        });
        // Show blocks in its own message loop until the dialog closes, and the driver's timer runs
        // the steps inside that loop.
        const int answer = box.Show(initial, message, title, result, preset, comboLabel, listName);
        // The timer's interval is set to 0 once Show has returned, so this step is not run during
        // a later Show.
        driver.timer.SetInterval(0);
        EXPECT_FALSE(timedOut) << "the dialog was not closed by the test's steps";
        return answer;
    }

    // Press sends only the button-down message, at point (5, 5) of the button's painter.
    // PressAndRelease adds the matching button-up.
    void Press(rg_QiaolunAnNiu1& button) { button.DisplayPainter.SendMessage(WM_LBUTTONDOWN, 0, MakeLParam(5, 5)); }
    void PressAndRelease(rg_QiaolunAnNiu1& button) {
        Press(button);
        button.DisplayPainter.SendMessage(WM_LBUTTONUP, 0, MakeLParam(5, 5));
    }

    std::string folder;
    rg_QiaolunShuRuKuangLei box;
    Driver driver;
    rg_QiaolunPeiZhiLei store;
    rg_QiaolunNeiCunPeiZhiJiLei* previousStore = nullptr;
    CWString comboLabel;
    bool ctrl = false;
    bool timedOut = false;
};

TEST_F(InputBoxTest, OkReturnsOneWithTheTextAndTheResultMayBeTheInitialText) {
    CWString text = u"第一行\r\n第二行";
    // The initial text and the result are the same string. The check after Show shows that OK
    // writes the editor's text back into it.
    const int answer = ShowDriven(text, u"请输入：", u"", &text, [&] {
        // An empty title gives the edit-mode caption 输入：.
        EXPECT_EQ(box.GetCaption(), u"输入：");
        EXPECT_EQ(box.CloseButton.GetCaption(), u"取消");
        EXPECT_TRUE(box.OkButton.IsShownOnScreen());
        EXPECT_TRUE(box.RestoreButton.IsShownOnScreen());
        EXPECT_FALSE(box.ImportContentButton.IsVisible());
        EXPECT_FALSE(box.ImportPathButton.IsVisible());
        EXPECT_FALSE(box.PromptCombo.IsVisible()) << "no preset list, no prompt row";
        EXPECT_FALSE(box.TextEditor.IsReadOnly());
        EXPECT_EQ(box.TextEditor.GetText(), u"第一行\r\n第二行");
        Press(box.OkButton);
        return true;
    });
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(text, u"第一行\r\n第二行");
    EXPECT_FALSE(box.HasWindow());

    CWString result = u"unchanged";
    EXPECT_EQ(ShowDriven(u"old", u"", u"标题", &result,
                         [&] {
                             EXPECT_EQ(box.GetCaption(), u"标题");
                             box.TextEditor.SetText(u"new text");
                             Press(box.OkButton);
                             return true;
                         }),
              1);
    EXPECT_EQ(result, u"new text");
}

// Closing through the close button after an edit asks nothing, and leaves the result untouched.
TEST_F(InputBoxTest, CancelAfterTypingReturnsZeroWithoutAsking) {
    CWString result = u"unchanged";
    const int answer = ShowDriven(u"abc", u"", u"", &result, [&] {
        box.TextEditor.SetText(u"typed");
        Press(box.CloseButton);
        return true;
    });
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(result, u"unchanged");
    EXPECT_TRUE(rg_ui::seams::TakeRecordedMessageBoxes().empty());
}

TEST_F(InputBoxTest, ClosingFromTheTitleBarAsksOnlyAfterAChange) {
    // The first question is answered Cancel and the second OK.
    rg_ui::seams::ScriptMessageBoxAnswers({IDCANCEL, IDOK});
    CWString result = u"unchanged";
    int step = 0;
    const int answer = ShowDriven(u"abc", u"", u"", &result, [&] {
        // The first round returns false, so the driver calls the step again for the second Close.
        if (step++ == 0) {
            box.TextEditor.SetText(u"typed");
            EXPECT_FALSE(box.Close()) << "Cancel keeps the window";
            EXPECT_TRUE(box.HasWindow());
            return false;
        }
        EXPECT_TRUE(box.Close()) << "OK lets it close";
        return true;
    });
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(result, u"unchanged");
    const auto asked = rg_ui::seams::TakeRecordedMessageBoxes();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].Text, u"内容已经修改，确认要放弃？");
    EXPECT_EQ(asked[0].Caption, u"信息:");
    // Only the low four bits of the type, the button set, are compared.
    EXPECT_EQ(asked[0].Type & 0xF, MB_OKCANCEL);

    // Unchanged text closes without a question.
    EXPECT_EQ(ShowDriven(u"abc", u"", u"", &result, [&] { return box.Close(); }), 0);
    EXPECT_TRUE(rg_ui::seams::TakeRecordedMessageBoxes().empty());
}

TEST_F(InputBoxTest, ViewModeIsReadOnlyGreyWithOnlyClose) {
    // With no result pointer the box only shows the text.
    const int answer = ShowDriven(u"shown text", u"说明", u"", nullptr, [&] {
        EXPECT_EQ(box.GetCaption(), u"信息：");
        EXPECT_TRUE(box.TextEditor.IsReadOnly());
        EXPECT_FALSE(box.OkButton.IsVisible());
        EXPECT_FALSE(box.ToolPanel.IsVisible());
        EXPECT_EQ(box.CloseButton.GetCaption(), u"关闭");
        EXPECT_EQ(box.TextEditor.SavedText, u"");
        box.TextEditor.SetText(u"changed by the program");
        // A change made by the program is not asked about in view mode.
        return box.Close(); // no question in view mode
    });
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(rg_ui::seams::TakeRecordedMessageBoxes().empty());
}

// A text only shown closes on Esc and on Enter, as a message box does,
// whichever of its controls has the focus; an edited text keeps Enter for
// its lines.
TEST_F(InputBoxTest, AShownTextClosesOnEscAndEnter) {
    // As the program's application does: windows see their children's keys first.
    rg_ui::InstallMessagePreTranslation();
    struct Case {
        const char* name;
        bool edit;
        Qt::Key key;
        bool closes;
    } const cases[] = {
        {"shown, Esc", false, Qt::Key_Escape, true},         {"shown, Enter", false, Qt::Key_Return, true},
        {"shown, keypad Enter", false, Qt::Key_Enter, true}, {"shown, a letter", false, Qt::Key_A, false},
        {"edited, Enter", true, Qt::Key_Return, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWString result;
        int ticks = 0;
        bool sent = false;
        const std::uint64_t start = TickCount64();
        // Each case waits until the window is visible and has a native handle, and sends the key
        // once. It then waits up to 20 more rounds. If the key closed the box, the step returns
        // false at once while ticks stays 0.
        driver.Run([&] {
            if (!box.HasWindow()) {
                return false;
            }
            QWidget* window = modal_checks::WindowOf(box);
            if (!sent) {
                if (!window || !window->isVisible() || !window->windowHandle()) {
                    return false;
                }
                sent = true;
                QTest::keyClick(window->windowHandle(), c.key);
                return false;
            }
            // A key that closes it has done so within a few rounds of messages.
            if (++ticks < 20 && TickCount64() - start < kDeadlineMs) {
                return false;
            }
            box.DestroyWnd();
            return true;
        });
        box.Show(u"第一行\r\n第二行", u"", u"疑点说明", c.edit ? &result : nullptr);
        driver.timer.SetInterval(0);
        EXPECT_TRUE(sent) << "the box never showed";
        // A ticks value of 0 means the box was gone before the first round after the key.
        EXPECT_EQ(ticks == 0, c.closes) << "rounds the box stayed after the key: " << ticks;
    }
}

TEST_F(InputBoxTest, ToolButtonsRestoreClearAndPasteTheWholeText) {
    CWString result;
    rg_ui::SetClipboardText(u"from the clipboard");
    ShowDriven(u"first", u"", u"", &result, [&] {
        Press(box.OkButton);
        return true;
    });
    std::vector<CWString> seen;
    // With "-1" as the initial text, the editor shows "first", the text kept from the last use,
    // while Restore brings back "-1". The caret at 2 with nothing selected still lets Paste
    // replace the whole text.
    const int answer = ShowDriven(u"-1", u"", u"", &result, [&] {
        seen.push_back(box.TextEditor.GetText()); // the text kept from the last use
        Press(box.ClearButton);
        seen.push_back(box.TextEditor.GetText());
        box.TextEditor.SetText(u"caret text");
        box.TextEditor.SetSelection(2, 2);
        Press(box.PasteButton);
        seen.push_back(box.TextEditor.GetText());
        Press(box.RestoreButton);
        seen.push_back(box.TextEditor.GetText());
        Press(box.OkButton);
        return true;
    });
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(seen, (std::vector<CWString>{u"first", u"", u"from the clipboard", u"-1"}));
    rg_ui::SetClipboardText(CWString());
}

TEST_F(InputBoxTest, OtherWindowsKeepWorkingWhileItWaits) {
    CWinForm other;
    ASSERT_TRUE(other.CreateForm());
    Driver ticker;
    int ticks = 0;
    // This ticker belongs to another window and counts its own rounds, ending at round 1000.
    ticker.Run([&] { return ++ticks == 1000; });
    CWString result;
    const int answer = ShowDriven(u"x", u"", u"", &result, [&] {
        // OK is pressed only after the other timer has ticked at least five times inside Show's
        // loop.
        if (ticks < 5) {
            return false;
        }
        Press(box.OkButton);
        return true;
    });
    EXPECT_EQ(answer, 1);
    EXPECT_GE(ticks, 5) << "another window's timer ticked inside Show";
    other.DestroyWnd();
}

TEST_F(InputBoxTest, ASecondShowTakesOverAndTheFirstReturnsZero) {
    CWString first = u"first unchanged";
    CWString second;
    int inner = -1;
    const int outer = ShowDriven(u"a", u"", u"", &first, [&] {
        Driver closer;
        closer.Run([&] {
            box.TextEditor.SetText(u"inner text");
            Press(box.OkButton);
            return true;
        });
        // A second Show on the same box, started from the first one's step. The closer's timer
        // sets the text and presses OK inside it.
        inner = box.Show(u"b", u"", u"", &second);
        return true;
    });
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(second, u"inner text");
    EXPECT_EQ(outer, 0) << "the first Show lost its window";
    EXPECT_EQ(first, u"first unchanged") << "and never receives the second one's text";
}

TEST_F(InputBoxTest, DroppedFilesReplaceTheText) {
    for (const char* name : {"a.txt", "b.tar.gz"}) {
        std::ofstream(folder + "/" + name) << "x";
    }
    const std::vector<CWString> paths = {CWString::FromUtf8(folder + "/a.txt"),
                                         CWString::FromUtf8(folder + "/b.tar.gz")};
    struct Row {
        const char* name;
        bool ctrl;
        CWString text;
    };
    // With Ctrl down, only the last extension is dropped, so b.tar.gz becomes b.tar.
    const Row rows[] = {
        {"full paths", false, paths[0] + u"\r\n" + paths[1]},
        {"Ctrl: names without extension", true, CWString(u"a\r\nb.tar")},
    };
    for (const Row& row : rows) {
        ctrl = row.ctrl;
        CWString result;
        ShowDriven(u"old", u"", u"", &result, [&] {
            // The word parameter carries a pointer to the vector of paths.
            box.TextEditor.SendMessage(WM_DROPFILES, reinterpret_cast<std::uintptr_t>(&paths));
            EXPECT_EQ(box.TextEditor.GetText(), row.text) << row.name;
            Press(box.CloseButton);
            return true;
        });
    }
}

TEST_F(InputBoxTest, LayoutFollowsTheMessage) {
    struct Row {
        const char* name;
        const char16_t* message;
        int lines;
    };
    // "a\r\n" counts three lines, as in CountDisplayLines: the line, an empty piece and the break
    // itself.
    const Row rows[] = {{"empty message", u"", 0}, {"one line", u"short", 1}, {"a and two breaks", u"a\r\n", 3}};
    for (const Row& row : rows) {
        CWString result;
        ShowDriven(u"", row.message, u"", &result, [&] {
            const int m = ScaleByDpi(5);
            const int line = box.MeasurePainter.MeasureText(u"巧").cy;
            // The message area is its lines times the measured line height, plus one margin.
            EXPECT_EQ(box.MessageEdit.GetHeight(), row.lines * line + m) << row.name;
            EXPECT_EQ(box.MessageEdit.GetTop(), m);
            EXPECT_EQ(box.TextEditor.GetTop(), box.MessageEdit.GetTop() + box.MessageEdit.GetHeight() + m);
            // The tool panel is exactly as wide as the right edge of the import path button.
            EXPECT_EQ(box.ToolPanel.GetWidth(), box.ImportPathButton.GetLeft() + box.ImportPathButton.GetWidth());
            EXPECT_EQ(box.ToolPanel.GetTop() + box.ToolPanel.GetHeight() + m, box.GetClientHeight());
            EXPECT_EQ(box.CloseButton.GetLeft() + box.CloseButton.GetWidth() + m, box.GetClientWidth());
            EXPECT_FALSE(box.MeasurePainter.IsVisible());
            Press(box.CloseButton);
            return true;
        });
    }
}

TEST_F(InputBoxTest, ProgramWideInstanceServesShowInputBox) {
    // Every call returns the same object, which the shared ShowInputBox uses.
    rg_QiaolunShuRuKuangLei& shared = GetProgramInputBox();
    EXPECT_EQ(&shared, &GetProgramInputBox());
    EXPECT_FALSE(shared.HasWindow()) << "no window before the first Show";
    Driver closer;
    closer.Run([&] {
        if (!shared.HasWindow()) {
            return false;
        }
        shared.OkButton.DisplayPainter.SendMessage(WM_LBUTTONDOWN, 0, MakeLParam(5, 5));
        return true;
    });
    CWString result;
    // The shared instance serves this call, and the closer presses its OK once its window exists.
    EXPECT_EQ(ShowInputBox(u"shared", u"", u"", &result, 0, 0, 0, 0, 0, 0, u"", u"", 0, u""), 1);
    EXPECT_EQ(result, u"shared");
}

// ---- Prompt lists -------------------------------------------------------------

std::vector<CWString> ItemTexts(const rg_QiaolunZuGeKuang1& combo) {
    std::vector<CWString> texts;
    for (int i = 0; i < combo.GetItemCount(); ++i) {
        texts.push_back(combo.GetItemText(i));
    }
    return texts;
}

std::vector<int> ItemIcons(const rg_QiaolunZuGeKuang1& combo) {
    std::vector<int> icons;
    for (int i = 0; i < combo.GetItemCount(); ++i) {
        icons.push_back(combo.GetItem(i)->IconIndex);
    }
    return icons;
}

// Two preset entries, p1 and p2, one on each side of the preset separator line.
const CWString kPresets = CWString(u"p1\r\n") + kPresetPromptSeparator + u"\r\np2";

class InputBoxPromptTest : public InputBoxTest {
protected:
    // Writes the custom prompts into a section, then sets CurrentSection back to 其他, the section
    // SetUp chose.
    void StoreCustom(const CWString& section, const CWString& value, bool converted) {
        store.CurrentSection = section;
        store.SetText(u"自定义", value, false);
        if (converted) {
            // With 已转换 set, the stored value is taken as already in the current form and is not
            // converted.
            store.SetBool(u"已转换", true);
        }
        store.CurrentSection = u"其他";
    }
    CWString Stored(const CWString& section, const char16_t* key) {
        // The "<missing>" default tells a missing key apart from an empty value.
        return store.GetValue(section, CWString(key), u"<missing>");
    }
    void Choose(int index) {
        box.PromptCombo.SelectIndex(index);
        // Selecting an index and then firing ItemChosen by hand stands for the user picking that
        // item.
        box.PromptCombo.ItemChosen.Fire(&box.PromptCombo);
    }
    // The notices shown since the last call.
    std::vector<CWString> Notices() {
        std::vector<CWString> texts;
        for (const auto& shown : rg_ui::seams::TakeRecordedMessageBoxes()) {
            EXPECT_EQ(shown.Caption, u"信息:");
            // The type must be exactly MB_ICONINFORMATION: an information icon with only an OK
            // button.
            EXPECT_EQ(shown.Type, MB_ICONINFORMATION);
            texts.push_back(shown.Text);
        }
        return texts;
    }
};

TEST_F(InputBoxPromptTest, CustomPromptsComeFirstAndChoosingDropsTheLabel) {
    StoreCustom(u"列表A", CWString(u"x") + kCustomPromptSeparator + u"【题】y", true);
    comboLabel = u"提示词";
    CWString result;
    ShowDriven(
        u"", u"", u"", &result,
        [&] {
            EXPECT_TRUE(box.PromptCombo.IsVisible());
            EXPECT_TRUE(box.AddButton.IsVisible());
            EXPECT_TRUE(box.ModifyButton.IsVisible());
            EXPECT_TRUE(box.DeleteButton.IsVisible());
            EXPECT_EQ(box.PromptCombo.ShowNumbers, 1);
            // Custom prompts come first with icon 1, then the separator "[-]" with icon -1, then
            // the presets with icon 0. Choosing 【题】y puts only y in the editor.
            EXPECT_EQ(ItemTexts(box.PromptCombo),
                      (std::vector<CWString>{u"【自定义】x", u"【题】y", u"[-]", u"p1", u"p2"}));
            EXPECT_EQ(ItemIcons(box.PromptCombo), (std::vector<int>{1, 1, -1, 0, 0}));
            EXPECT_EQ(box.PromptCombo.GetSelectedIndex(), -1);
            EXPECT_EQ(box.PromptCombo.GetLabel(), u"提示词");
            Choose(1);
            EXPECT_EQ(box.TextEditor.GetText(), u"y");
            Choose(0);
            EXPECT_EQ(box.TextEditor.GetText(), u"x");
            Choose(4);
            EXPECT_EQ(box.TextEditor.GetText(), u"p2");
            // The prompt row sits between the message and the editor.
            EXPECT_EQ(box.TextEditor.GetTop(), box.PromptCombo.GetTop() + box.PromptCombo.GetHeight() + ScaleByDpi(5));
            Press(box.OkButton);
            return true;
        },
        kPresets, u"列表A");
    EXPECT_EQ(result, u"p2");
    EXPECT_EQ(store.CurrentSection, u"列表A") << "the store's section stays on the list";
}

TEST_F(InputBoxPromptTest, EarlierFormatIsConvertedOnce) {
    // The earlier form is stored without the 已转换 flag, so this Show converts it.
    StoreCustom(u"旧列表", u"a\r\nb\\nc", false);
    CWString result;
    ShowDriven(
        u"", u"", u"", &result,
        [&] {
            EXPECT_EQ(ItemTexts(box.PromptCombo),
                      (std::vector<CWString>{u"【自定义】a", u"【自定义】b\r\nc", u"[-]", u"p1", u"p2"}));
            Press(box.CloseButton);
            return true;
        },
        kPresets, u"旧列表");
    // The flag is written as 真, and the value below is stored in the converted form.
    EXPECT_EQ(Stored(u"旧列表", u"已转换"), u"真");
    store.CurrentSection = u"旧列表";
    EXPECT_EQ(store.GetText(u"自定义"), CWString(u"a") + kCustomPromptSeparator + u"b\r\nc");
}

TEST_F(InputBoxPromptTest, AddModifyAndDeleteKeepTheStoreInStep) {
    store.CurrentSection = u"新列表";
    store.SetBool(u"已转换", true);
    CWString result;
    ShowDriven(
        u"", u"", u"", &result,
        [&] {
            // With no custom prompts there is no separator row either.
            EXPECT_EQ(ItemTexts(box.PromptCombo), (std::vector<CWString>{u"p1", u"p2"})) << "no custom prompts yet";

            box.TextEditor.SetText(u"");
            PressAndRelease(box.AddButton);
            EXPECT_EQ(Notices(), (std::vector<CWString>{u"指令为空，不能添加！"}));
            EXPECT_EQ(box.PromptCombo.GetItemCount(), 2);

            box.TextEditor.SetText(u"abc");
            PressAndRelease(box.AddButton);
            EXPECT_EQ(ItemTexts(box.PromptCombo), (std::vector<CWString>{u"【自定义】abc", u"[-]", u"p1", u"p2"}));
            // A new custom prompt goes to the front and is selected, and the editor keeps its
            // text.
            EXPECT_EQ(box.PromptCombo.GetSelectedIndex(), 0);
            EXPECT_EQ(box.TextEditor.GetText(), u"abc");
            EXPECT_EQ(Stored(u"新列表", u"自定义"), u"abc");

            box.TextEditor.SetText(u"【题】q");
            PressAndRelease(box.AddButton);
            EXPECT_EQ(ItemTexts(box.PromptCombo),
                      (std::vector<CWString>{u"【题】q", u"【自定义】abc", u"[-]", u"p1", u"p2"}));
            EXPECT_EQ(Stored(u"新列表", u"自定义"), CWString(u"【题】q") + kCustomPromptSeparator + u"abc")
                << "a label of its own is stored as it is";

            // Index 3 is p1, a preset, so Modify refuses it with a notice.
            box.PromptCombo.SelectIndex(3);
            PressAndRelease(box.ModifyButton);
            EXPECT_EQ(Notices(), (std::vector<CWString>{u"请先选择一个你自己的添加的指令才能修改！"}));

            box.PromptCombo.SelectIndex(0);
            box.TextEditor.SetText(u"");
            PressAndRelease(box.ModifyButton);
            EXPECT_EQ(Notices(), (std::vector<CWString>{u"指令为空，不能修改！"}));

            box.TextEditor.SetText(u"r");
            PressAndRelease(box.ModifyButton);
            EXPECT_EQ(box.PromptCombo.GetItemText(0), u"【题】r") << "the item keeps its label";
            box.PromptCombo.SelectIndex(1);
            box.TextEditor.SetText(u"def");
            PressAndRelease(box.ModifyButton);
            EXPECT_EQ(box.PromptCombo.GetItemText(1), u"【自定义】def");
            EXPECT_EQ(Stored(u"新列表", u"自定义"), CWString(u"【题】r") + kCustomPromptSeparator + u"def");

            // Index 2 is the separator row, which Delete refuses.
            box.PromptCombo.SelectIndex(2);
            PressAndRelease(box.DeleteButton);
            EXPECT_EQ(Notices(), (std::vector<CWString>{u"请先选择一个你自己的添加的指令才能删除！"}));
            box.PromptCombo.SelectIndex(0);
            PressAndRelease(box.DeleteButton);
            // After the first delete, the remaining custom prompt has moved up to index 0.
            box.PromptCombo.SelectIndex(0);
            PressAndRelease(box.DeleteButton);
            EXPECT_EQ(ItemTexts(box.PromptCombo), (std::vector<CWString>{u"p1", u"p2"}))
                << "the last custom prompt takes the separator row with it";
            EXPECT_EQ(Stored(u"新列表", u"自定义"), u"");
            EXPECT_TRUE(Notices().empty());
            Press(box.CloseButton);
            return true;
        },
        kPresets, u"新列表");
}

TEST_F(InputBoxPromptTest, WithoutAListNameNothingIsWritten) {
    CWString result;
    ShowDriven(u"", u"", u"", &result, [&] {
        Press(box.CloseButton);
        return true;
    });
    // A Show without a list name creates no section in the store.
    EXPECT_EQ(store.Sections.GetCount(), 0) << "no prompt list, no section";

    StoreCustom(u"列表A", u"keep", true);
    ShowDriven(
        u"", u"", u"", &result,
        [&] {
            Press(box.CloseButton);
            return true;
        },
        kPresets, u"列表A");
    // This Show names no list, so the prompt added in it is not written to 列表A.
    ShowDriven(
        u"", u"", u"", &result,
        [&] {
            EXPECT_EQ(ItemTexts(box.PromptCombo), (std::vector<CWString>{u"p1", u"p2"}));
            box.TextEditor.SetText(u"other");
            PressAndRelease(box.AddButton);
            EXPECT_EQ(box.PromptCombo.GetItemText(0), u"【自定义】other");
            Press(box.CloseButton);
            return true;
        },
        kPresets);
    EXPECT_EQ(Stored(u"列表A", u"自定义"), u"keep") << "a list named by an earlier Show keeps its prompts";
    // No section with an empty name was created for the unnamed list.
    EXPECT_EQ(store.FindSection(u""), nullptr);
}

TEST_F(InputBoxPromptTest, ScreenshotWithTextAndPromptList) {
    StoreCustom(u"截图", u"我的提示", true);
    comboLabel = u"提示词";
    CWString result;
    int waited = 0;
    ShowDriven(
        u"\r\n\r\n\r\n\r\n\r\n第一行文字\r\n第二行文字 with some Latin text\r\n第三行：列表打开时文字在下面",
        u"请输入要处理的内容，或从下面的列表中选择提示词：", u"", &result,
        [&] {
            // Let the buttons and the combo box paint, then open the prompt list.
            if (++waited == 5) {
                box.PromptCombo.ToggleList();
            }
            if (waited < 12) {
                return false;
            }
            EXPECT_EQ(box.PromptCombo.ListOpen, 1);
            const rg_WeiTuDuiXiangLei image = rg_ui::GrabWindowImage(box);
            EXPECT_GT(image.GetWidth(), 0);
            const std::vector<std::uint8_t> png = image.ToPng();
            std::filesystem::create_directories(RG_ARTIFACT_DIR);
            // The screenshot goes to input_box.png in the artifact folder, written in binary mode.
            std::ofstream(std::string(RG_ARTIFACT_DIR) + "/input_box.png", std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
            EXPECT_GT(CountDarkPixels(image), 300) << "the prompt, the text and the list are drawn";
            Press(box.CloseButton);
            return true;
        },
        CWString(u"【润色】请润色下面的文字") + kPresetPromptSeparator + u"【翻译】请翻译成英文", u"截图");
}

} // namespace
