// The combo box on real windows (offscreen): opening below or above the
// face, rows, hover and choice with the mouse, the cancelling events, the
// wheel, closing by a press outside, the move into the top-level window, the
// editable mode, URL mode, colour mode, painted colours, scale 1.5 and a
// screenshot of a panel with an open list.
#include "base/KnownFolders.h"
#include "base/MessagePump.h"
#include "base/ui/CWinContainer.h"
#include "base/ui/CWinForm.h"
#include "base/ui/DisplayScale.h"
#include "base/ui/InputState.h"
#include "base/ui/Shell.h"
#include "base/ui/UiSeams.h"
#include "base/ui/WinDefs.h"
#include "base/ui/WindowGeometrySource.h"
#include "base/ui/detail/WindowBridge.h"
#include "controls/ComboItemList.h"
#include "controls/ComboLayout.h"
#include "controls/IconResources.h"
#include "controls/TextMeasure.h"
#include "controls/rg_QiaolunGunDongTiao1.h"
#include "controls/rg_QiaolunYanSeXuanZeChuangKouLei.h"
#include "controls/rg_QiaolunZuGeKuang1.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Upper bound in milliseconds for each WaitWithMessagesUntil; the waits pump messages, so showing,
// activation, focus, leave tracking and timer ticks that arrive asynchronously get the chance to
// happen.
constexpr int kDeadlineMs = 5000;

// Logs what it hears; the asking events answer from its fields.
class Owner : public CBaseObject {
public:
    // Names of the events in the order they were raised; tests clear it before an action and then
    // compare the whole sequence, so both order and repeats matter.
    std::vector<std::string> log;
    // Answers returned by the asking handlers. The tests expect TextClicked 1 to keep the list
    // closed and 2 to open it, a nonzero ListOpening to veto the opening, and ItemChoosing -1 to
    // cancel a choice.
    int textClicked = 0;
    int listOpening = 0;
    int itemChoosing = 0;
    // Passed to each Bind so that handlers receive this Owner as their first argument, which
    // OwnerOf casts back.
    CEventReceiverHandle receiver{this};
};

// Valid only for handlers bound through an Owner's receiver; any other object behind o would be
// cast to the wrong type.
Owner& OwnerOf(CBaseObject* o) {
    return *static_cast<Owner*>(o);
}

// The bind word carries the event's name as a pointer to a string literal, which lives for the
// whole run, so the shared handler can cast it back and log it.
std::intptr_t Word(const char* name) {
    return reinterpret_cast<std::intptr_t>(name);
}

// Events that only notify share one handler that logs the bound word and returns 0. The asking
// events log a fixed name and answer from the Owner's fields, and the row and index events append
// their number so that choices can be told apart.
void BindAll(rg_QiaolunZuGeKuang1& combo, Owner& owner) {
    const auto plain = [](CBaseObject* o, CBaseObject*, std::intptr_t word) {
        OwnerOf(o).log.emplace_back(reinterpret_cast<const char*>(word));
        return 0;
    };
    combo.ItemChosen.Bind(plain, owner.receiver, Word("ItemChosen"));
    combo.EditItemChosen.Bind(plain, owner.receiver, Word("EditItemChosen"));
    combo.ListClosed.Bind(plain, owner.receiver, Word("ListClosed"));
    combo.ColourChanged.Bind(plain, owner.receiver, Word("ColourChanged"));
    combo.DoubleClicked.Bind(plain, owner.receiver, Word("DoubleClicked"));
    combo.RightClicked.Bind(plain, owner.receiver, Word("RightClicked"));
    combo.MouseLeft.Bind(plain, owner.receiver, Word("MouseLeft"));
    combo.MouseEntered.Bind(plain, owner.receiver, Word("MouseEntered"));
    combo.TextChanged.Bind(plain, owner.receiver, Word("TextChanged"));
    combo.BindTextClickEvent(
        [](CBaseObject* o, CBaseObject*, std::intptr_t) {
            OwnerOf(o).log.emplace_back("TextClicked");
            return OwnerOf(o).textClicked;
        },
        owner.receiver);
    combo.ListOpening.Bind(
        [](CBaseObject* o, CBaseObject*, std::intptr_t) {
            OwnerOf(o).log.emplace_back("ListOpening");
            return OwnerOf(o).listOpening;
        },
        owner.receiver);
    combo.ItemChoosing.Bind(
        [](CBaseObject* o, CBaseObject*, std::intptr_t, int row) {
            OwnerOf(o).log.push_back("ItemChoosing " + std::to_string(row));
            return OwnerOf(o).itemChoosing;
        },
        owner.receiver);
    combo.SelectionChanged.Bind(
        [](CBaseObject* o, CBaseObject*, std::intptr_t, int index, const CWString&) {
            OwnerOf(o).log.push_back("SelectionChanged " + std::to_string(index));
            return 0;
        },
        owner.receiver);
}

// The top-level form, 420 by 360. Tests rely on these sizes: a list dropping from a face at top 10
// with height 24 has 360 - 24 - 10 = 326 pixels of room.
class Panel : public CWinForm {
public:
    int DesignedWidth() const override { return 420; }
    int DesignedHeight() const override { return 360; }
};

// A container inside the form, so a combo placed in it has a parent that is not the top-level
// window.
class ChildPanel : public CWinContainer {
public:
    int DesignedWidth() const override { return 300; }
    int DesignedHeight() const override { return 100; }
};

// Builds count items separated by CRLF, each the same prefix followed by its index, so item i's
// displayed text is predictable; a count of 0 gives empty text.
CWString NumberedItems(int count) {
    CWString text;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            text += u"\r\n";
        }
        text += u"项目";
        text.AppendInt(i);
    }
    return text;
}

// Packs a WM_MOUSEWHEEL wParam: the delta as a signed 16-bit value in the high word and the MK_
// key flags in the low word. For -120 the high word is 0xFF88, which reads back as -120 when taken
// as signed.
std::uintptr_t WheelWord(int delta, unsigned keys = 0) {
    return (static_cast<std::uintptr_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(delta))) << 16) | keys;
}

class ComboTest : public testing::Test {
protected:
    // Each test gets a fresh temporary program folder. The cursor and key-state seams read the
    // fixture's fields, so a test moves the pointer or holds a button just by assigning cursor,
    // leftButton or ctrl.
    void SetUp() override {
        char pattern[] = "/tmp/rg_combo_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        SetProgramFolderForTests(CWString::FromUtf8(folder));
        RegisterIconResources();
        // The enter/leave tracker reads window sizes through this source.
        rg_ui::InstallWindowGeometrySource();
        rg_ui::SetCursorPositionForTests([this] { return cursor; });
        rg_ui::SetKeyStateForTests([this](int key) {
            // Only the left button and Ctrl are answered from the fields; every other key reads as
            // up.
            return key == VK_LBUTTON ? leftButton : key == VK_CONTROL ? ctrl : 0;
        });
        // Requests to open files or addresses are recorded instead of carried out, so the URL test
        // can read them back with TakeRecordedOpenerCalls.
        rg_ui::seams::RecordOpenerCalls(true);
        ASSERT_TRUE(panel.CreateForm());
        panel.Show();
    }
    void TearDown() override {
        // GeometryFollowsTheScale changes the scale globals; resetting them here keeps later tests
        // at scale 1. The seams are cleared before the panel is destroyed, and the folder is
        // removed last.
        DisplayScale = 1.0;
        DpiFactor = 0.0;
        rg_ui::SetCursorPositionForTests({});
        rg_ui::SetKeyStateForTests({});
        rg_ui::seams::RecordOpenerCalls(false);
        panel.DestroyWnd();
        SetProgramFolderForTests(CWString());
        std::filesystem::remove_all(folder);
    }

    void Place(rg_QiaolunZuGeKuang1& combo, CWinControl& parent, int left, int top, int width, int height) {
        // Waits until the combo reports itself shown and checks that its closed height is the one
        // requested, since RowY and the list geometry count from ClosedHeight.
        ASSERT_TRUE(combo.Create(&parent, left, top, width, height));
        ASSERT_TRUE(WaitWithMessagesUntil([&] { return combo.Shown == 1; }, kDeadlineMs));
        ASSERT_EQ(combo.ClosedHeight, height);
    }
    void Place(rg_QiaolunZuGeKuang1& combo, int left, int top, int width, int height) {
        Place(combo, panel, left, top, width, height);
    }

    // Makes the panel the active window and gives `control` the keyboard focus.
    void FocusInPanel(CWinControl& control) {
        QWidget* window = rg_ui::detail::ControlAccess::Widget(panel);
        // Activation is awaited before SetFocus and the focus is awaited after it, each through
        // the message pump, so the keys sent afterwards reach the control.
        window->activateWindow();
        ASSERT_TRUE(WaitWithMessagesUntil([&] { return QApplication::activeWindow() == window; }, kDeadlineMs));
        control.SetFocus();
        ASSERT_TRUE(WaitWithMessagesUntil([&] { return control.HasFocus(); }, kDeadlineMs));
    }
    void SavePanelShot(const std::string& name) {
        // Grabs the whole form and writes it as a PNG under the artifact folder, creating the
        // folder first if needed.
        const rg_WeiTuDuiXiangLei image = rg_ui::GrabWindowImage(panel);
        const std::filesystem::path dir = RG_ARTIFACT_DIR;
        std::filesystem::create_directories(dir);
        const std::vector<std::uint8_t> png = image.ToPng();
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    static void Send(rg_QiaolunZuGeKuang1& combo, unsigned message, int x, int y) {
        // Goes straight to the face's painting window, synchronously, with the point packed into
        // lParam by MakeLParam.
        combo.FacePainter.SendMessage(message, 0, MakeLParam(x, y));
    }
    static void Click(rg_QiaolunZuGeKuang1& combo, int x, int y) {
        // The move comes first so that hover state and MouseEntered are in place before the press,
        // as when a real pointer reaches the control.
        Send(combo, WM_MOUSEMOVE, x, y);
        Send(combo, WM_LBUTTONDOWN, x, y);
        Send(combo, WM_LBUTTONUP, x, y);
    }
    // A y inside list row `row` (counted from the first row shown) of a list that drops down.
    static int RowY(const rg_QiaolunZuGeKuang1& combo, int row) {
        // Rows begin half a spacing below the list's top, which is ClosedHeight when dropping down
        // and 0 when dropping up. With spacing 5, ClosedHeight 24 and row height 20, row 2 is at
        // 24 + 2 + 40 + 10 = 76, the middle of that row.
        const int s = ScaleByDpi(combo.Spacing);
        const int top = combo.DropUp ? 0 : combo.ClosedHeight;
        return top + s / 2 + row * combo.GetRowHeight() + combo.GetRowHeight() / 2;
    }
    static int Wheel(rg_QiaolunZuGeKuang1& combo, int delta, unsigned keys = 0, std::intptr_t where = 0) {
        // Sent to the combo itself, not to the face. The tests check the result: 1 when the combo
        // took the wheel, 0 when it left it to the parent. where is the lParam, a screen point.
        return static_cast<int>(combo.SendMessage(WM_MOUSEWHEEL, WheelWord(delta, keys), where));
    }

    std::string folder;
    Panel panel;
    // Screen position reported by the cursor seam; the pointer starts at 50,50.
    rg_ui::CursorPosition cursor{50, 50};
    int leftButton = 0;
    int ctrl = 0;
};

TEST_F(ComboTest, OpensBelowWithEveryRowAndChoosesTheClickedRow) {
    Owner owner;
    rg_QiaolunZuGeKuang1 combo;
    BindAll(combo, owner);
    combo.SetItemsText(NumberedItems(5));
    Place(combo, 10, 10, 200, 24);
    const int s = ScaleByDpi(combo.Spacing);
    EXPECT_EQ(combo.GetRowHeight(), combo.LineHeight + s) << "no icons: the text line plus the spacing";

    // A click on the face's text part raises the enter from the move, the text click and the
    // opening question, in that order; both asking handlers answer 0, so the list opens.
    Click(combo, 20, 12);
    EXPECT_EQ(owner.log, (std::vector<std::string>{"MouseEntered", "TextClicked", "ListOpening"}));
    ASSERT_EQ(combo.ListOpen, 1);
    EXPECT_EQ(combo.DropUp, 0);
    // Five rows plus one spacing: half a spacing above the first row and half below the last.
    EXPECT_EQ(combo.ListHeight, 5 * combo.GetRowHeight() + s);
    EXPECT_EQ(combo.GetHeight(), 24 + combo.ListHeight);
    EXPECT_EQ(combo.GetTop(), 10) << "dropping down keeps the face in place";
    // Five rows fit, so either no bar exists or it is hidden.
    EXPECT_FALSE(ComboAccess::HasScrollBar(combo) && combo.GetScrollBar().IsVisible());

    owner.log.clear();
    // Hovering sets HoverRow before the press; the choice then raises ItemChoosing,
    // SelectionChanged and ItemChosen in that order.
    Send(combo, WM_MOUSEMOVE, 30, RowY(combo, 2));
    EXPECT_EQ(combo.HoverRow, 2);
    Send(combo, WM_LBUTTONDOWN, 30, RowY(combo, 2));
    Send(combo, WM_LBUTTONUP, 30, RowY(combo, 2));
    EXPECT_EQ(owner.log, (std::vector<std::string>{"ItemChoosing 2", "SelectionChanged 2", "ItemChosen"}));
    EXPECT_EQ(combo.ListOpen, 0);
    EXPECT_EQ(combo.GetSelectedIndex(), 2);
    EXPECT_EQ(combo.GetDisplayedText(), CWString(u"项目2"));
    EXPECT_EQ(combo.GetHeight(), 24) << "closed again";
}

// A press and release on a row with no pointer motion before them (a pen,
// a touch screen, an accessibility tool) choose that row: only the press and
// the release reach the face's window.
TEST_F(ComboTest, ClickWithoutMotionChoosesTheRow) {
    Owner owner;
    rg_QiaolunZuGeKuang1 combo;
    BindAll(combo, owner);
    combo.SetItemsText(NumberedItems(5));
    Place(combo, 10, 10, 200, 24);
    QWidget* face = rg_ui::detail::ControlAccess::Widget(combo.FacePainter);
    ASSERT_NE(face, nullptr);
    // Qt mouse events are built by hand and sent straight to the face widget with no move before
    // them; only the press reports the left button as held.
    const auto button = [&](QEvent::Type type, int x, int y) {
        const QPointF at(x, y);
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent event(type, at, face->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(face, &event);
    };
    // Rows 3 then 1: the second pass reopens the list after a finished choice and must pick a
    // different row from the first.
    for (const int row : {3, 1}) {
        SCOPED_TRACE(row);
        button(QEvent::MouseButtonPress, 20, 12);
        button(QEvent::MouseButtonRelease, 20, 12);
        ASSERT_EQ(combo.ListOpen, 1);
        owner.log.clear();
        button(QEvent::MouseButtonPress, 30, RowY(combo, row));
        button(QEvent::MouseButtonRelease, 30, RowY(combo, row));
        EXPECT_EQ(combo.ListOpen, 0);
        EXPECT_EQ(combo.GetSelectedIndex(), row);
        EXPECT_NE(std::find(owner.log.begin(), owner.log.end(), "ItemChosen"), owner.log.end());
    }
}

// The open list answers the keyboard, pressed through the window on the
// focused face: F4 or Alt+Down opens it at the current item, Up/Down/Home/End
// move the marked row past headings and separators, Enter chooses, Esc and F4
// close it unchosen.
TEST_F(ComboTest, KeysWorkTheOpenList) {
    Owner owner;
    rg_QiaolunZuGeKuang1 combo;
    BindAll(combo, owner);
    // Six rows: items at 0 and 1, a heading at 2 (its last field is 1), a separator at 3, then
    // items at 4 and 5. Index 1 is selected before the keys, so F4 opens with row 1 marked and
    // Down from there lands on 4.
    combo.SetItemsText(u"甲\r\n乙\r\n标题|0|0||1\r\n[-]\r\n丙\r\n丁");
    Place(combo, 10, 10, 200, 24);
    combo.SelectIndex(1);
    FocusInPanel(combo.FacePainter);
    struct Step {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int open;
        int marked;   // HoverRow while open
        int selected; // the control's selection
    };
    // Each step gives the key, whether the list is then open, the marked row (checked only while
    // open) and the selection, which stays 1 until Enter chooses marked row 0.
    const Step steps[] = {
        {"down_alone_leaves_it_closed", Qt::Key_Down, Qt::NoModifier, 0, -1, 1},
        {"f4_opens_at_the_current_item", Qt::Key_F4, Qt::NoModifier, 1, 1, 1},
        {"down_skips_heading_and_separator", Qt::Key_Down, Qt::NoModifier, 1, 4, 1},
        {"down", Qt::Key_Down, Qt::NoModifier, 1, 5, 1},
        {"down_at_the_end_stays", Qt::Key_Down, Qt::NoModifier, 1, 5, 1},
        {"home", Qt::Key_Home, Qt::NoModifier, 1, 0, 1},
        {"up_at_the_top_stays", Qt::Key_Up, Qt::NoModifier, 1, 0, 1},
        {"end", Qt::Key_End, Qt::NoModifier, 1, 5, 1},
        {"up_skips_back", Qt::Key_Up, Qt::NoModifier, 1, 4, 1},
        {"esc_closes_unchosen", Qt::Key_Escape, Qt::NoModifier, 0, -1, 1},
        {"alt_down_opens", Qt::Key_Down, Qt::AltModifier, 1, 1, 1},
        {"f4_closes_unchosen", Qt::Key_F4, Qt::NoModifier, 0, -1, 1},
        {"f4_opens_again", Qt::Key_F4, Qt::NoModifier, 1, 1, 1},
        {"up", Qt::Key_Up, Qt::NoModifier, 1, 0, 1},
        {"enter_chooses", Qt::Key_Return, Qt::NoModifier, 0, -1, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        QWidget* focus = QApplication::focusWidget();
        // Keys go to the focused widget, so the step stops if the focus ever left the face.
        ASSERT_EQ(focus, rg_ui::detail::ControlAccess::Widget(combo.FacePainter));
        QTest::keyClick(focus, step.key, step.modifiers);
        EXPECT_EQ(combo.ListOpen, step.open);
        if (step.open) {
            EXPECT_EQ(combo.HoverRow, step.marked);
        }
        EXPECT_EQ(combo.GetSelectedIndex(), step.selected);
        if (std::string(step.name) == "down_skips_heading_and_separator") {
            // The marked row's text is drawn red, as under the pointer.
            const int rowTop = RowY(combo, 4) - combo.GetRowHeight() / 2;
            // rowTop is row 4's middle less half a row height; counting pure red (0x0000FF as
            // COLORREF) over the first 100 columns of that band, more than 10 such pixels pass.
            int red = 0;
            for (int y = rowTop; y < rowTop + combo.GetRowHeight(); ++y) {
                for (int x = 0; x < 100; ++x) {
                    red += combo.SurfacePainter.GetPixel(x, y) == 0x0000FFu ? 1 : 0;
                }
            }
            EXPECT_GT(red, 10) << "the marked row is drawn as marked";
            SavePanelShot("combo_list_key_marked.png");
        }
    }
    // Enter's choice must appear somewhere in the whole run's log.
    EXPECT_NE(std::find(owner.log.begin(), owner.log.end(), "ItemChosen"), owner.log.end());
    EXPECT_TRUE(combo.FacePainter.HasFocus()) << "the focus stays on the face";
}

// In an editable box the open list takes Enter only once the keys marked a
// row in it: a typed text confirmed with Enter stays the box's own. The box
// sits in a child panel, so the list opens in the top-level window, and the
// box keeps the focus through that move.
TEST_F(ComboTest, EnterInTheEditBoxChoosesOnlyARowTheKeysMarked) {
    Owner owner;
    ChildPanel child;
    ASSERT_TRUE(child.Create(&panel, 20, 20, 300, 100));
    rg_QiaolunZuGeKuang1 combo;
    combo.Mode = rg_QiaolunZuGeKuang1::ModeEditable;
    combo.SetItemsText(u"txt\r\njpg\r\npng");
    BindAll(combo, owner);
    // Logs the key codes the edit box reports; 13 is the Enter key.
    combo.KeyDown.Bind(
        [](CBaseObject* o, CBaseObject*, std::intptr_t, int key, int) {
            OwnerOf(o).log.push_back("KeyDown " + std::to_string(key));
            return 0;
        },
        owner.receiver);
    // The combo sits in the child panel, so opening moves it into the form.
    Place(combo, child, 10, 10, 240, 24);
    FocusInPanel(combo.EditBox);
    QWidget* box = QApplication::focusWidget();
    ASSERT_EQ(box, rg_ui::detail::ControlAccess::Widget(combo.EditBox));

    // Opened by a click on the arrow, the text typed and Enter pressed.
    const combo_layout::FaceLayout face = combo.GetFaceLayout();
    // Four pixels right of the text part lies on the arrow.
    Click(combo, face.TextPartRight + 4, 12);
    ASSERT_EQ(combo.ListOpen, 1);
    ASSERT_EQ(combo.GetParentControl(), &panel);
    ASSERT_EQ(QApplication::focusWidget(), box);
    // Typed text and no marked row: Enter reaches only the box's KeyDown, nothing is selected and
    // the typed text stays.
    QTest::keyClicks(box, "gif");
    owner.log.clear();
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(owner.log, (std::vector<std::string>{"KeyDown 13"})) << "Enter is the box's";
    EXPECT_EQ(combo.GetSelectedIndex(), -1);
    EXPECT_EQ(combo.GetDisplayedText(), CWString(u"gif"));

    // Down marks a row: now Enter chooses it and the box does not see it.
    owner.log.clear();
    // With no selection, Down marks row 0.
    QTest::keyClick(box, Qt::Key_Down);
    ASSERT_EQ(combo.ListOpen, 1);
    EXPECT_EQ(combo.HoverRow, 0);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(combo.ListOpen, 0);
    EXPECT_EQ(combo.GetSelectedIndex(), 0);
    EXPECT_EQ(combo.GetDisplayedText(), CWString(u"txt"));
    EXPECT_NE(std::find(owner.log.begin(), owner.log.end(), "EditItemChosen"), owner.log.end());
    EXPECT_EQ(std::find(owner.log.begin(), owner.log.end(), "KeyDown 13"), owner.log.end());

    // F4 opens it from the box, and Enter at once takes the current item.
    owner.log.clear();
    // F4 marks the current item, now 0. Escape closes without choosing, keeps index 0 and returns
    // the combo to the child panel, with the focus still in the box.
    QTest::keyClick(box, Qt::Key_F4);
    ASSERT_EQ(combo.ListOpen, 1);
    EXPECT_EQ(combo.HoverRow, 0);
    ASSERT_EQ(QApplication::focusWidget(), box);
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(combo.ListOpen, 0);
    EXPECT_EQ(combo.GetSelectedIndex(), 0);
    EXPECT_EQ(combo.GetParentControl(), &child);
    EXPECT_EQ(QApplication::focusWidget(), box);
    combo.DestroyWnd();
}

TEST_F(ComboTest, AskingEventsAndRowsThatCannotBeChosen) {
    struct Case {
        const char* Name;
        int TextClicked;
        int ListOpening;
        int ItemChoosing;
        int Row; // row clicked in the open list, -1 for none
        bool Opens;
        std::vector<std::string> Log; // after the opening click
        int Selected;
    };
    // Rows: items at 0 and 1, a heading at 2, a separator at 3, an item at 4; row 6 lies below
    // them all. Index 0 is selected beforehand, so Selected 0 means nothing changed, and an empty
    // Log means the click closed the list without raising anything.
    const std::vector<Case> cases = {
        {"TextClicked 1 keeps it closed", 1, 0, 0, -1, false, {}, 0},
        {"TextClicked 2 opens", 2, 0, 0, 1, true, {"ItemChoosing 1", "SelectionChanged 1", "ItemChosen"}, 1},
        {"ListOpening vetoes", 0, 5, 0, -1, false, {}, 0},
        {"ItemChoosing cancels the choice", 0, 0, -1, 1, true, {"ItemChoosing 1"}, 0},
        {"a heading closes without asking", 0, 0, 0, 2, true, {}, 0},
        {"a separator row closes without asking", 0, 0, 0, 3, true, {}, 0},
        {"below the last row", 0, 0, 0, 6, true, {}, 0},
    };
    for (const Case& c : cases) {
        // A fresh Owner and combo per case, so neither answers nor logs carry over; the combo's
        // window is destroyed at the end of each pass.
        SCOPED_TRACE(c.Name);
        Owner owner;
        owner.textClicked = c.TextClicked;
        owner.listOpening = c.ListOpening;
        owner.itemChoosing = c.ItemChoosing;
        rg_QiaolunZuGeKuang1 combo;
        combo.SetItemsText(u"甲\r\n乙\r\n标题|0|0||1\r\n[-]\r\n丙");
        combo.SelectIndex(0);
        BindAll(combo, owner);
        Place(combo, 10, 10, 200, 24);
        Click(combo, 20, 12);
        EXPECT_EQ(combo.ListOpen, c.Opens ? 1 : 0);
        if (c.Opens) {
            owner.log.clear();
            Click(combo, 30, RowY(combo, c.Row));
            EXPECT_EQ(owner.log, c.Log);
            EXPECT_EQ(combo.ListOpen, 0);
        }
        EXPECT_EQ(combo.GetSelectedIndex(), c.Selected);
        combo.DestroyWnd();
    }
}

TEST_F(ComboTest, EmptyControlOpensOnlyWhenAsked) {
    Owner owner;
    rg_QiaolunZuGeKuang1 combo;
    // Editable and with no items; the clipboard is given a known text for the paste step.
    combo.Mode = rg_QiaolunZuGeKuang1::ModeEditable;
    BindAll(combo, owner);
    Place(combo, 10, 10, 200, 24);
    ASSERT_TRUE(rg_ui::SetClipboardText(u"剪贴板"));
    // The inner edit box covers the text part; the face answers at the label's place.
    Click(combo, 0, 12);
    // By default a click on the empty control neither opens the list nor changes the text.
    EXPECT_EQ(combo.ListOpen, 0);
    EXPECT_TRUE(combo.GetDisplayedText().IsEmpty());
    // PasteWhenEmpty fills the empty control from the clipboard instead of opening the list.
    combo.PasteWhenEmpty = 1;
    Click(combo, 0, 12);
    EXPECT_EQ(combo.ListOpen, 0);
    EXPECT_EQ(combo.GetDisplayedText(), CWString(u"剪贴板"));
    // Still with no items, OpenWhenEmpty opens a list whose height is just one spacing, holding no
    // rows.
    combo.OpenWhenEmpty = 1;
    Click(combo, 0, 12);
    EXPECT_EQ(combo.ListOpen, 1);
    EXPECT_EQ(combo.ListHeight, ScaleByDpi(combo.Spacing));
    // A release on the arrow opens whatever the items.
    combo.ToggleList();
    combo.OpenWhenEmpty = 0;
    Click(combo, 195, 12);
    EXPECT_EQ(combo.ListOpen, 1);
}

TEST_F(ComboTest, DropsUpNearTheBottomWithItsFaceBelow) {
    rg_QiaolunZuGeKuang1 combo;
    combo.SetItemsText(NumberedItems(30));
    // A face at top 300 with height 24 in a 360-high form leaves 36 pixels below, too few for 30
    // rows, so the list goes above.
    Place(combo, 10, 300, 200, 24);
    Click(combo, 20, 12);
    ASSERT_EQ(combo.ListOpen, 1);
    EXPECT_EQ(combo.DropUp, 1);
    // The combo moves to top 0 and grows to 300 + 24 = 324, with the face at its bottom, y 300 to
    // 323.
    EXPECT_EQ(combo.ListHeight, 300) << "cut at the parent's top";
    EXPECT_EQ(combo.GetTop(), 0);
    EXPECT_EQ(combo.GetHeight(), 324);
    ASSERT_TRUE(ComboAccess::HasScrollBar(combo));
    rg_QiaolunGunDongTiao1& bar = combo.GetScrollBar();
    EXPECT_TRUE(bar.IsVisible());
    EXPECT_EQ(bar.GetTop(), 0);
    EXPECT_EQ(bar.GetHeight(), 300);
    // The bar stands beside the list only, at top 0 and height 300. Positions are 1-based
    // (TopIndex + 1, as the next test checks), so with V visible rows the largest is 30 - V + 1.
    EXPECT_EQ(bar.Maximum, 30 - combo.GetVisibleRows() + 1);

    // Arrow: only on the face's rows at the bottom.
    Send(combo, WM_MOUSEMOVE, 195, 12);
    EXPECT_EQ(combo.ArrowHot, 0);
    // At y 12 the pointer is over the list, so the row is (12 - half a spacing) / row height; with
    // spacing 5 and row height 20 that is (12 - 2) / 20 = 0.
    EXPECT_EQ(combo.HoverRow, (12 - ScaleByDpi(combo.Spacing) / 2) / combo.GetRowHeight());
    Send(combo, WM_MOUSEMOVE, 195, 312);
    EXPECT_EQ(combo.ArrowHot, 1);
    EXPECT_EQ(combo.HoverRow, -1);
    Send(combo, WM_MOUSEMOVE, 20, 312);
    EXPECT_EQ(combo.ArrowHot, 0);

    // Choosing the first row shown brings the face back where it was.
    Click(combo, 20, RowY(combo, 0));
    // With the list above, RowY counts rows from y 0. After the choice the face returns to top 300
    // and height 24 and the bar hides.
    EXPECT_EQ(combo.GetSelectedIndex(), 0);
    EXPECT_EQ(combo.GetTop(), 300);
    EXPECT_EQ(combo.GetHeight(), 24);
    EXPECT_FALSE(bar.IsVisible());
}

TEST_F(ComboTest, ScrollBarWheelAndOpeningAtTheCurrentItem) {
    Owner owner;
    rg_QiaolunZuGeKuang1 combo;
    BindAll(combo, owner);
    combo.SetItemsText(NumberedItems(40));
    Place(combo, 10, 10, 200, 24);
    // Index 30 of 40 is selected before opening, so the list opens scrolled to show it.
    combo.SelectIndex(30);
    Click(combo, 20, 12);
    ASSERT_EQ(combo.ListOpen, 1);
    EXPECT_EQ(combo.DropUp, 0);
    // 326 is the form's height less the combo's top and the face height.
    EXPECT_EQ(combo.ListHeight, 360 - 24 - 10) << "fills the room below";
    const int visible = combo.GetVisibleRows();
    ASSERT_LT(visible, 30);
    // With V visible rows, TopIndex 30 - V + 1 puts index 30 in the last row shown; V 15 gives
    // TopIndex 16 and rows 16 to 30.
    EXPECT_EQ(combo.TopIndex, 30 - visible + 1) << "the current item is the last row shown";
    rg_QiaolunGunDongTiao1& bar = combo.GetScrollBar();
    ASSERT_TRUE(bar.IsVisible());
    // The bar's position is TopIndex + 1; the bar sits one pixel in from the right edge, just
    // below the face.
    EXPECT_EQ(bar.Position, combo.TopIndex + 1);
    EXPECT_EQ(bar.GetLeft(), 200 - bar.GetWidth() - 1);
    EXPECT_EQ(bar.GetTop(), 24);

    const int top = combo.TopIndex;
    owner.log.clear();
    // Each message moves one row whatever its size or the held keys: negative moves down, positive
    // up, even 2 * WHEEL_DELTA, so TopIndex goes top + 1, top, top - 1, top - 2.
    EXPECT_EQ(Wheel(combo, -WHEEL_DELTA), 1);
    EXPECT_EQ(combo.TopIndex, top + 1) << "one row per notch towards the user";
    EXPECT_EQ(Wheel(combo, WHEEL_DELTA), 1);
    EXPECT_EQ(combo.TopIndex, top);
    EXPECT_EQ(Wheel(combo, WHEEL_DELTA, MK_CONTROL), 1);
    EXPECT_EQ(combo.TopIndex, top - 1) << "held keys do not turn the direction round";
    EXPECT_EQ(Wheel(combo, 2 * WHEEL_DELTA), 1);
    EXPECT_EQ(combo.TopIndex, top - 2) << "two notches in one message still go up";
    // Over the bar, the bar scrolls itself before the message climbs to the combo box.
    int bx = bar.GetWidth() / 2;
    int by = bar.GetHeight() / 2;
    bar.ClientToScreen(bx, by);
    // For a point over the bar the combo returns 0 and its TopIndex stays at top - 2; none of the
    // wheel messages logged a choice.
    EXPECT_EQ(Wheel(combo, WHEEL_DELTA, 0, MakeLParam(bx, by)), 0);
    EXPECT_EQ(combo.TopIndex, top - 2);
    EXPECT_TRUE(owner.log.empty()) << "scrolling chooses nothing";

    // Choosing a row counts from the first row shown.
    Click(combo, 20, RowY(combo, 1));
    // Row 1 shown, with TopIndex top - 2, is item top - 1.
    EXPECT_EQ(combo.GetSelectedIndex(), top - 1);

    // A list that shrank starts at its first row again.
    combo.SetItemsText(NumberedItems(3));
    // With ScrollOnOpen 0 and three items the list opens at row 0 and needs no bar.
    combo.ScrollOnOpen = 0;
    Click(combo, 20, 12);
    ASSERT_EQ(combo.ListOpen, 1);
    EXPECT_EQ(combo.TopIndex, 0);
    EXPECT_FALSE(bar.IsVisible());
    Click(combo, 20, RowY(combo, 0));
    EXPECT_EQ(combo.GetSelectedIndex(), 0);

    combo.SetItemsText(NumberedItems(40));
    // ScrollOnOpen 2 opens at the first row even with 40 items; the bar's position is then 1.
    combo.ScrollOnOpen = 2;
    Click(combo, 20, 12);
    EXPECT_EQ(combo.TopIndex, 0) << "ScrollOnOpen 2 starts at the top";
    EXPECT_EQ(bar.Position, 1);
}

// The wheel turned over the face, then the pointer went on, and a busy window
// saw the pointer leave before it read the wheel: the wheel still steps.
TEST_F(ComboTest, AWheelReadAfterThePointerLeftStillSteps) {
    rg_QiaolunZuGeKuang1 combo;
    combo.SetItemsText(NumberedItems(3));
    Place(combo, 10, 10, 200, 24);
    QWidget* face = rg_ui::detail::ControlAccess::Widget(combo.FacePainter);
    ASSERT_NE(face, nullptr);
    const QPointF at(20, 12);
    const QPoint madeAt = face->mapToGlobal(at.toPoint());
    // The cursor seam reports the point of the move, so the enter/leave tracker sees the pointer
    // inside once the move reaches the face.
    cursor = {madeAt.x(), madeAt.y()};
    QMouseEvent move(QEvent::MouseMove, at, face->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(face, &move);
    ASSERT_EQ(combo.Hovered, 1);
    // Moving the reported cursor 500 pixels right lets the tracker see the leave while messages
    // are pumped.
    cursor = {madeAt.x() + 500, madeAt.y()};
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return combo.Hovered == 0; }, kDeadlineMs)) << "the leave was not seen";
    // One notch up (angle delta WHEEL_DELTA), delivered after Hovered has dropped to 0.
    QWheelEvent wheel(at, face->mapToGlobal(at), QPoint(), QPoint(0, WHEEL_DELTA), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(face, &wheel);
    EXPECT_EQ(combo.GetSelectedIndex(), 2) << "up from nothing selects the last item";
}

TEST_F(ComboTest, WheelOverTheClosedControlWrapsAround) {
    Owner owner;
    rg_QiaolunZuGeKuang1 combo;
    BindAll(combo, owner);
    // Four rows: two items, a heading at 2 and a separator at 3; unlike the keys, the wheel is
    // expected to stop on both.
    combo.SetItemsText(u"一\r\n二\r\n标题|0|0||1\r\n[-]");
    Place(combo, 10, 10, 200, 24);
    // Before any hover the wheel is consumed but nothing is selected.
    EXPECT_EQ(Wheel(combo, WHEEL_DELTA), 1) << "consumed while the pointer is elsewhere";
    EXPECT_EQ(combo.GetSelectedIndex(), -1);

    Send(combo, WM_MOUSEMOVE, 20, 12);
    ASSERT_EQ(combo.Hovered, 1);
    owner.log.clear();
    struct Step {
        const char* Name;
        int Delta;
        unsigned Keys;
        int Selected;
    };
    // Up from -1 goes to the last row and down from the last wraps to the first; neither Ctrl nor
    // a held button changes the direction. Each step ends its log with ItemChosen.
    const std::vector<Step> steps = {
        {"up from nothing: the last", WHEEL_DELTA, 0, 3},
        {"down from the last: the first", -WHEEL_DELTA, 0, 0},
        {"down", -WHEEL_DELTA, 0, 1},
        {"down onto a heading", -WHEEL_DELTA, 0, 2},
        {"up with Ctrl held goes up", WHEEL_DELTA, MK_CONTROL, 1},
        {"up with a button held goes up", WHEEL_DELTA, MK_LBUTTON, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Name);
        EXPECT_EQ(Wheel(combo, step.Delta, step.Keys), 1);
        EXPECT_EQ(combo.GetSelectedIndex(), step.Selected);
        ASSERT_FALSE(owner.log.empty());
        EXPECT_EQ(owner.log.back(), "ItemChosen");
    }
    // With NoArrow set, or with no items, the closed combo returns 0 and leaves the wheel to the
    // parent.
    combo.NoArrow = 1;
    EXPECT_EQ(Wheel(combo, WHEEL_DELTA), 0) << "left to the parent";
    combo.NoArrow = 0;
    combo.SetItemsText(u"");
    EXPECT_EQ(Wheel(combo, WHEEL_DELTA), 0);
}

TEST_F(ComboTest, PressOutsideClosesTheListButNotOnItsScrollBar) {
    Owner owner;
    rg_QiaolunZuGeKuang1 combo;
    BindAll(combo, owner);
    combo.SetItemsText(NumberedItems(40));
    Place(combo, 10, 10, 200, 24);
    Click(combo, 20, 12);
    ASSERT_EQ(combo.ListOpen, 1);
    // The pointer leaves the control: the tracker notices, the list watches presses.
    cursor = {2000, 2000};
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return combo.Hovered == 0; }, kDeadlineMs));
    EXPECT_EQ(owner.log.back(), "MouseLeft");
    EXPECT_EQ(combo.ListOpen, 1);
    // While the list is open and the pointer is outside, the watch timer runs; each tick reads the
    // left button through the key-state seam.
    EXPECT_TRUE(combo.Timer.IsRunning());

    // A press that began on the scroll bar keeps the list open.
    rg_QiaolunGunDongTiao1& bar = combo.GetScrollBar();
    bar.ViewPainter.SendMessage(WM_LBUTTONDOWN, 0, MakeLParam(5, 60));
    EXPECT_EQ(combo.MouseDown, 1);
    leftButton = 1;
    // WM_TIMER sent directly with kWindowTimerId runs a tick at once: the tick with the button
    // held keeps the list open, and the tick after release clears MouseDown.
    combo.Timer.SendMessage(WM_TIMER, kWindowTimerId);
    EXPECT_EQ(combo.ListOpen, 1);
    leftButton = 0;
    combo.Timer.SendMessage(WM_TIMER, kWindowTimerId);
    EXPECT_EQ(combo.MouseDown, 0) << "the release is seen by the watch";

    // A press anywhere else closes it on the next tick of the real timer.
    leftButton = 1;
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return combo.ListOpen == 0; }, kDeadlineMs));
    EXPECT_FALSE(combo.Timer.IsRunning());
    // Closing restores the face height and stops the watch timer; the selection stays -1.
    EXPECT_EQ(combo.GetHeight(), 24);
    EXPECT_EQ(combo.GetSelectedIndex(), -1) << "nothing chosen";
}

TEST_F(ComboTest, InAChildPanelTheListOpensInTheTopLevelWindow) {
    Owner owner;
    ChildPanel child;
    // Child panel at 50,150 in the form and the combo at 10,20 inside it, so the combo's place in
    // the form is 60,170.
    ASSERT_TRUE(child.Create(&panel, 50, 150, 300, 100));
    rg_QiaolunZuGeKuang1 combo;
    BindAll(combo, owner);
    combo.SetItemsText(NumberedItems(4));
    Place(combo, child, 10, 20, 200, 24);
    // ParentWindow is the child panel's handle and TopWindow the form's.
    EXPECT_EQ(combo.ParentWindow, child.GetHandle());
    EXPECT_EQ(combo.TopWindow, panel.GetHandle());

    Click(combo, 20, 12);
    ASSERT_EQ(combo.ListOpen, 1);
    EXPECT_EQ(combo.GetParentControl(), &panel);
    // In the form the room below the face is 360 - 170 - 24 = 166 pixels.
    EXPECT_EQ(combo.DropUp, 0) << "the form has room below the child panel";
    EXPECT_EQ(combo.GetLeft(), 60);
    EXPECT_EQ(combo.GetTop(), 170);
    EXPECT_EQ(combo.GetHeight(), 24 + 4 * combo.GetRowHeight() + ScaleByDpi(combo.Spacing));
    // SavedRect keeps the place inside the child panel for the move back.
    EXPECT_EQ(combo.SavedRect.Left, 10);
    EXPECT_EQ(combo.SavedRect.Top, 20);

    owner.log.clear();
    Click(combo, 20, RowY(combo, 3));
    EXPECT_EQ(combo.GetSelectedIndex(), 3);
    EXPECT_EQ(combo.GetParentControl(), &child);
    EXPECT_EQ(combo.GetLeft(), 10);
    EXPECT_EQ(combo.GetTop(), 20);
    EXPECT_EQ(combo.GetHeight(), 24);
    // Choosing moves the combo back to 10,20 in the child panel; here ListClosed is raised between
    // SelectionChanged and ItemChosen.
    EXPECT_EQ(owner.log,
              (std::vector<std::string>{"ItemChoosing 3", "SelectionChanged 3", "ListClosed", "ItemChosen"}));
    combo.DestroyWnd();
}

// The move into the top-level window hands the focus back to the face; an
// owner that repaints the box when it gains the focus must not make the box
// move a second time (it would land off its place and miss the clicks).
TEST_F(ComboTest, AnOwnerRepaintingOnFocusLeavesTheOpenListInPlace) {
    Owner owner;
    ChildPanel child;
    ASSERT_TRUE(child.Create(&panel, 50, 150, 300, 100));
    rg_QiaolunZuGeKuang1 combo;
    BindAll(combo, owner);
    // An owner that calls Redraw each time the face gains the focus, which happens when the open
    // list moves into the form.
    combo.FocusGained.Bind(
        [](CBaseObject*, CBaseObject* sender, std::intptr_t) {
            static_cast<rg_QiaolunZuGeKuang1*>(sender)->Redraw();
            return 0;
        },
        owner.receiver);
    combo.SetItemsText(NumberedItems(4));
    Place(combo, child, 10, 20, 200, 24);
    FocusInPanel(combo.FacePainter);

    Click(combo, 20, 12);
    ASSERT_EQ(combo.ListOpen, 1);
    EXPECT_TRUE(combo.FacePainter.HasFocus());
    EXPECT_EQ(combo.GetParentControl(), &panel);
    // The same place as without the handler: 60,170 in the form, with the full list height.
    EXPECT_EQ(combo.GetLeft(), 60);
    EXPECT_EQ(combo.GetTop(), 170);
    EXPECT_EQ(combo.GetHeight(), 24 + 4 * combo.GetRowHeight() + ScaleByDpi(combo.Spacing));
    EXPECT_EQ(combo.SavedRect.Left, 10);
    EXPECT_EQ(combo.SavedRect.Top, 20);

    Click(combo, 20, RowY(combo, 2));
    EXPECT_EQ(combo.GetSelectedIndex(), 2);
    // The choice returns the combo to its saved place in the child panel, and the face keeps the
    // focus.
    EXPECT_EQ(combo.GetParentControl(), &child);
    EXPECT_EQ(combo.GetLeft(), 10);
    EXPECT_EQ(combo.GetTop(), 20);
    EXPECT_EQ(combo.GetHeight(), 24);
    EXPECT_TRUE(combo.FacePainter.HasFocus()) << "the keys still reach the face";
    combo.DestroyWnd();
}

TEST_F(ComboTest, EditableModeShowsTheEditBoxAndKeepsItsText) {
    Owner owner;
    rg_QiaolunZuGeKuang1 combo;
    combo.Mode = rg_QiaolunZuGeKuang1::ModeEditable;
    // With a label, the face's left part is the label width plus two spacings, and the edit box
    // sits at the layout's EditLeft with EditWidth.
    combo.SetLabel(u"扩展名");
    combo.SetItemsText(u"txt\r\njpg\r\npng");
    BindAll(combo, owner);
    Place(combo, 10, 10, 240, 24);
    const combo_layout::FaceLayout face = combo.GetFaceLayout();
    EXPECT_GT(combo.LabelWidth, 0);
    EXPECT_EQ(face.LeftPart, combo.LabelWidth + 2 * ScaleByDpi(combo.Spacing));
    EXPECT_TRUE(combo.EditBox.IsVisible());
    EXPECT_EQ(combo.EditBox.GetLeft(), face.EditLeft);
    EXPECT_EQ(combo.EditBox.GetWidth(), face.EditWidth);

    combo.SelectIndex(1);
    owner.log.clear();
    // Text set in the box replaces the displayed text although index 1 is selected, and raises
    // only TextChanged.
    combo.EditBox.SetText(u"自己写的");
    EXPECT_EQ(owner.log, (std::vector<std::string>{"TextChanged"}));
    EXPECT_EQ(combo.GetDisplayedText(), CWString(u"自己写的"));

    // Once the window exists, new items do not re-apply the requested index.
    combo.SelectIndex(7);
    combo.SetItemsText(NumberedItems(9));
    EXPECT_EQ(combo.GetSelectedIndex(), -1);

    // Opening first selects the item with the shown text; choosing raises EditItemChosen.
    combo.EditBox.SetText(u"项目4");
    owner.log.clear();
    combo.ToggleList();
    EXPECT_EQ(combo.GetSelectedIndex(), 4);
    Click(combo, 5, RowY(combo, 6));
    EXPECT_EQ(combo.GetDisplayedText(), CWString(u"项目6"));
    EXPECT_EQ(owner.log.back(), "EditItemChosen");
}

TEST_F(ComboTest, ItemIconsWidenTheFaceAndTheRows) {
    rg_QiaolunZuGeKuang1 combo;
    // The icon is set before the items and before the window; the third field of each item is -1
    // for the first and 1 for the second.
    combo.SetItemIcon(546, 1);
    combo.SetItemsText(u"无图|0|-1\r\n有图|0|1");
    combo.SelectIndex(1);
    Place(combo, 10, 10, 200, 26);
    const int s = ScaleByDpi(combo.Spacing);
    ASSERT_EQ(combo.ItemIcons.GetCount(), 2) << "recorded before the window, rendered at creation";
    EXPECT_EQ(combo.ItemIcons.MaxHeight, combo.LineHeight) << "rendered at the line height";
    // The face's left part is the widest icon plus two spacings; icons no taller than the line
    // leave the row height at the line plus the spacing.
    EXPECT_EQ(combo.GetFaceLayout().LeftPart, combo.ItemIcons.MaxWidth + 2 * s);
    EXPECT_EQ(combo.GetRowHeight(), combo.LineHeight + s);
    // An explicit size 10 pixels above the line height, applied by setting the icon again, makes
    // rows 10 pixels taller.
    combo.IconWidth = combo.IconHeight = combo.LineHeight + 10;
    combo.SetItemIcon(546, 0);
    EXPECT_EQ(combo.ItemIcons.MaxHeight, combo.LineHeight + 10) << "an explicit icon size";
    EXPECT_EQ(combo.GetRowHeight(), combo.LineHeight + 10 + s) << "the taller icon sets the row height";
}

TEST_F(ComboTest, DoubleClickClosesAndDisabledIgnoresTheMouse) {
    Owner owner;
    rg_QiaolunZuGeKuang1 combo;
    combo.SetItemsText(u"甲\r\n乙");
    BindAll(combo, owner);
    Place(combo, 10, 10, 200, 24);
    // Win32 order of a double click: down, up, double click, up.
    Click(combo, 20, 12);
    ASSERT_EQ(combo.ListOpen, 1);
    owner.log.clear();
    // After the opening click, the double-click message and its release close the list, log only
    // DoubleClicked and choose nothing.
    Send(combo, WM_LBUTTONDBLCLK, 20, 12);
    Send(combo, WM_LBUTTONUP, 20, 12);
    EXPECT_EQ(combo.ListOpen, 0);
    EXPECT_EQ(owner.log, (std::vector<std::string>{"DoubleClicked"}));
    EXPECT_EQ(combo.GetSelectedIndex(), -1) << "the pointer was on the face: nothing chosen";

    // Disabling also disables the edit box; clicks and a right-button release then raise nothing
    // and do not open the list, and enabling again restores the opening.
    combo.SetDisabled(true);
    EXPECT_FALSE(combo.IsEnabled());
    EXPECT_FALSE(combo.EditBox.IsEnabled());
    owner.log.clear();
    Click(combo, 20, 12);
    Send(combo, WM_RBUTTONUP, 20, 12);
    EXPECT_EQ(combo.ListOpen, 0);
    EXPECT_TRUE(owner.log.empty());
    combo.SetDisabled(false);
    Click(combo, 20, 12);
    EXPECT_EQ(combo.ListOpen, 1);
}

TEST_F(ComboTest, RightClickOpensTheAddressInUrlMode) {
    struct Case {
        const char* Name;
        int UrlMode;
        std::u16string Item;
        std::u16string Opened; // empty: nothing opened
    };
    const std::vector<Case> cases = {
        {"name and bare address", 1, u"首页 example.com", u"http://example.com"},
        {"www. in mode 2", 2, u"首页 example.com", u"http://www.example.com"},
        {"www. present", 2, u"首页 WWW.example.com", u"http://WWW.example.com"},
        {"scheme kept", 2, u" 站点  HTTPS://x.org ", u"HTTPS://x.org"},
        {"one word", 1, u"example.com", u"http://example.com"},
        {"three words", 1, u"a b c", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Owner owner;
        rg_QiaolunZuGeKuang1 combo;
        combo.UrlMode = c.UrlMode;
        combo.SetItemsText(CWString(c.Item));
        combo.SelectIndex(0);
        BindAll(combo, owner);
        Place(combo, 10, 10, 240, 24);
        // Empties out anything recorded during creation, so that the take after the right-click
        // can be compared with one expected address.
        rg_ui::seams::TakeRecordedOpenerCalls();
        Send(combo, WM_RBUTTONUP, 20, 12);
        const auto opened = rg_ui::seams::TakeRecordedOpenerCalls();
        if (c.Opened.empty()) {
            EXPECT_TRUE(opened.empty());
        } else {
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened[0].File, CWString(c.Opened));
        }
        // RightClicked is raised whether or not anything was opened.
        EXPECT_EQ(owner.log.back(), "RightClicked");
        combo.DestroyWnd();
    }
}

TEST_F(ComboTest, ColourModeChoosesColours) {
    Owner owner;
    rg_QiaolunZuGeKuang1 combo;
    combo.ColourMode = 1;
    // The second field of each item is its colour: 255, 65280 and 16711680 are 0x0000FF, 0x00FF00
    // and 0xFF0000, red, green and blue as COLORREF; -2 marks the custom item in row 0.
    combo.SetItemsText(u"自定义|-2\r\n红|255\r\n绿|65280\r\n蓝|16711680");
    BindAll(combo, owner);
    Place(combo, 10, 10, 200, 24);
    EXPECT_NE(combo.FacePainter.GetTooltip().Find(u"按住Ctrl键"), -1) << "the colour hint from creation";
    combo.SetColour(0x00FFFF);
    // ctrl is 0 in the key seam, so the list opens at row 0 although a colour is set.
    combo.ToggleList();
    EXPECT_EQ(combo.TopIndex, 0) << "without Ctrl the list starts at the top";
    Send(combo, WM_MOUSEMOVE, 20, 12);
    owner.log.clear();
    Click(combo, 20, RowY(combo, 3));
    // Choosing blue sets both the colour and CustomColour and raises ColourChanged after the
    // selection events.
    EXPECT_EQ(combo.GetColour(), 16711680u);
    EXPECT_EQ(combo.CustomColour, 16711680u);
    EXPECT_EQ(owner.log, (std::vector<std::string>{"ItemChoosing 3", "SelectionChanged 3", "ColourChanged"}));

    // The custom item without a chooser answer keeps the colour (and so the
    // item that carries it) and raises nothing. The chooser's loop runs
    // until a click elsewhere (lost activation) closes it.
    rg_timer closer;
    CEventReceiverHandle closerReceiver{&owner};
    // Every 10 ms the closer sends an inactive WM_ACTIVATE to the chooser if one is open, ending
    // its loop with no colour chosen; SetInterval(0) stops it once the click has returned.
    closer.Tick.Bind(
        [](CBaseObject*, CBaseObject*, std::intptr_t) {
            if (rg_QiaolunYanSeXuanZeChuangKouLei* chooser = ColourChooserAccess::OpenChooser()) {
                chooser->SendMessage(WM_ACTIVATE, 0, 0);
            }
            return 0;
        },
        closerReceiver);
    closer.SetInterval(10);
    combo.ToggleList();
    owner.log.clear();
    Click(combo, 20, RowY(combo, 0));
    closer.SetInterval(0);
    // Colour and selection are back at blue, row 3, although ItemChoosing and SelectionChanged
    // were raised for row 0; no ColourChanged follows.
    EXPECT_EQ(combo.GetColour(), 16711680u);
    EXPECT_EQ(combo.GetSelectedIndex(), 3);
    EXPECT_EQ(owner.log, (std::vector<std::string>{"ItemChoosing 0", "SelectionChanged 0"}));
}

TEST_F(ComboTest, HoveredRowsShowLongTextsAsTooltip) {
    rg_QiaolunZuGeKuang1 combo;
    // 400 characters are too wide for the 200-pixel face; the tooltip shows the first 300 of them.
    const CWString longText = CWString::Repeat(u'长', 400);
    combo.SetItemsText(CWString(u"短\r\n") + longText + u"\r\n标题|0|0||1");
    Place(combo, 10, 10, 200, 24);
    combo.SetTooltip(u"提示");
    combo.ToggleList();
    // On a long row the combo's own tooltip moves to SavedTooltip; rows that fit and headings show
    // none; back on the face the saved tooltip returns and SavedTooltip is cleared.
    Send(combo, WM_MOUSEMOVE, 20, RowY(combo, 1));
    EXPECT_EQ(combo.FacePainter.GetTooltip(), longText.Left(300));
    EXPECT_EQ(combo.SavedTooltip, CWString(u"提示"));
    Send(combo, WM_MOUSEMOVE, 20, RowY(combo, 0));
    EXPECT_TRUE(combo.FacePainter.GetTooltip().IsEmpty()) << "a text that fits needs none";
    Send(combo, WM_MOUSEMOVE, 20, RowY(combo, 2));
    EXPECT_TRUE(combo.FacePainter.GetTooltip().IsEmpty()) << "nor does a heading";
    Send(combo, WM_MOUSEMOVE, 20, 12);
    EXPECT_EQ(combo.FacePainter.GetTooltip(), CWString(u"提示"));
    EXPECT_TRUE(combo.SavedTooltip.IsEmpty());
}

TEST_F(ComboTest, PaintedFaceListAndArrow) {
    rg_QiaolunZuGeKuang1 combo;
    combo.SetItemsText(u"一\r\n[-]\r\n二");
    Place(combo, 10, 10, 200, 24);
    const combo_layout::FaceLayout face = combo.GetFaceLayout();
    // ax, ay is the centre of the arrow square; each pixel is compared with the exact colour the
    // painter uses.
    const int ax = face.ArrowLeft + face.ArrowSide / 2;
    const int ay = face.ArrowTop + face.ArrowSide / 2;
    EXPECT_EQ(combo.SurfacePainter.GetPixel(ax, ay), 0xFFF2FAu) << "idle arrow";
    EXPECT_EQ(combo.SurfacePainter.GetPixel(100, 1), 0xECECECu) << "face fill";
    EXPECT_EQ(combo.SurfacePainter.GetPixel(100, 0), 0xAD9EB1u) << "face border";
    combo.ToggleList();
    EXPECT_EQ(combo.SurfacePainter.GetPixel(ax, ay), 0x1981F4u) << "open arrow";
    EXPECT_EQ(combo.SurfacePainter.GetPixel(100, combo.GetHeight() - 1), 0xC0C0C0u) << "list border";
    // A point inside row 1, the separator: the list starts at 24, rows begin half a spacing lower,
    // and this point is one spacing plus one and a half rows below 24. Two pixels lower the list
    // fill shows.
    const int lineY = 24 + ScaleByDpi(combo.Spacing) + combo.GetRowHeight() + combo.GetRowHeight() / 2;
    EXPECT_EQ(combo.SurfacePainter.GetPixel(100, lineY), 0xC0C0C0u) << "separator row";
    EXPECT_EQ(combo.SurfacePainter.GetPixel(100, lineY + 2), 0xFFFFFFu) << "list fill";
}

TEST_F(ComboTest, GeometryFollowsTheScale) {
    struct Case {
        double Scale;
        int Spacing;
    };
    // Spacing 5 at scale 1; at 1.5 it is expected as 7, so 7.5 comes out as 7. DpiFactor is reset
    // before each case.
    for (const Case& c : {Case{1.0, 5}, Case{1.5, 7}}) {
        SCOPED_TRACE(c.Scale);
        DisplayScale = c.Scale;
        DpiFactor = 0.0;
        rg_QiaolunZuGeKuang1 combo;
        combo.SetItemsText(NumberedItems(4));
        Place(combo, 10, 10, 200, 30);
        EXPECT_EQ(ScaleByDpi(combo.Spacing), c.Spacing);
        EXPECT_EQ(combo.GetRowHeight(), combo.LineHeight + c.Spacing);
        combo.ToggleList();
        EXPECT_EQ(combo.ListHeight, 4 * combo.GetRowHeight() + c.Spacing);
        EXPECT_EQ(combo.GetVisibleRows(), 4);
        // The face is 30 high here, so rows begin at 30 plus half a spacing; the pixel just above
        // that belongs to no row.
        Send(combo, WM_MOUSEMOVE, 20, 30 + c.Spacing / 2);
        EXPECT_EQ(combo.HoverRow, 0) << "rows start half a spacing below the face";
        Send(combo, WM_MOUSEMOVE, 20, 30 + c.Spacing / 2 + 3 * combo.GetRowHeight());
        EXPECT_EQ(combo.HoverRow, 3);
        Send(combo, WM_MOUSEMOVE, 20, 30 + c.Spacing / 2 - 1);
        EXPECT_EQ(combo.HoverRow, -1);
        rg_QiaolunGunDongTiao1& bar = combo.GetScrollBar();
        // The bar's width is 19 scaled, checked although four rows need no scrolling.
        EXPECT_EQ(bar.GetWidth(), ScaleByDpi(19));
        combo.DestroyWnd();
    }
}

TEST_F(ComboTest, RunningNumbers) {
    // With padding, the number gets as many digits as the total has, so 3 of 12 gives "03."; 0
    // gives empty text.
    EXPECT_EQ(combo_items::RunningNumberText(3, 12, true), CWString(u"03."));
    EXPECT_EQ(combo_items::RunningNumberText(3, 12, false), CWString(u"3."));
    EXPECT_EQ(combo_items::RunningNumberText(12, 12, true), CWString(u"12."));
    EXPECT_EQ(combo_items::RunningNumberText(0, 12, true), CWString());
    rg_QiaolunZuGeKuang1 combo;
    combo.ShowNumbers = 1;
    CWString items = NumberedItems(12);
    items += u"\r\n[-]";
    combo.SetItemsText(items);
    Place(combo, 10, 10, 200, 24);
    combo.ToggleList();
    // The trailing separator row is left out, so 12 of the 13 rows count.
    EXPECT_EQ(combo.NonSeparatorCount, 12) << "separator rows are not counted";
}

TEST_F(ComboTest, PanelScreenshotWithAnOpenList) {
    // Three combos stacked 36 pixels apart: one labelled, one editable, and one with numbers and
    // BracketColour 0x808080 that is opened with row 4 hovered before the form is grabbed.
    rg_QiaolunZuGeKuang1 plain, editable, open;
    plain.SetItemsText(u"按文件名\r\n按扩展名\r\n按修改时间");
    plain.SelectIndex(0);
    plain.SetLabel(u"排序：");
    editable.Mode = rg_QiaolunZuGeKuang1::ModeEditable;
    editable.SetItemsText(u"*.jpg\r\n*.png");
    editable.SelectIndex(1);
    open.ShowNumbers = 1;
    open.BracketColour = 0x808080;
    open.SetItemsText(u"常用\r\n[-]\r\n替换文字 (全部)\r\n插入序号\r\n删除字符\r\n分组|0|0||1\r\n大小写转换\r\n扩展名");
    open.SelectIndex(3);
    Place(plain, 10, 10, 250, 26);
    Place(editable, 10, 46, 250, 26);
    Place(open, 10, 82, 250, 26);
    open.ToggleList();
    Send(open, WM_MOUSEMOVE, 30, RowY(open, 4));
    ASSERT_EQ(open.HoverRow, 4);

    const rg_WeiTuDuiXiangLei image = rg_ui::GrabWindowImage(panel);
    ASSERT_FALSE(image.IsEmpty());
    const std::filesystem::path dir = RG_ARTIFACT_DIR;
    std::filesystem::create_directories(dir);
    const std::vector<std::uint8_t> png = image.ToPng();
    std::ofstream(dir / "combo_box.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // Only the file's existence is checked; the picture itself is for inspection.
    EXPECT_TRUE(std::filesystem::exists(dir / "combo_box.png"));
}

} // namespace
