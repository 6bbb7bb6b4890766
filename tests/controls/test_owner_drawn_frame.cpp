/*
 * Checks the helpers shared by owner-drawn controls, first as pure functions and then on live
 * windows. A table resolves a state's colour from four per-state colours, a default and an owner
 * colour, following the sentinels kColourAsNormal, kColourOfOwner and kColourButtonFace. Hover
 * polling stores a cursor anchor as it starts a timer, and later tests the cursor against the
 * client area through that anchor. Further tests cover binding a child's event to a control
 * member, creating children at designer coordinates scaled by DisplayScale, tooltip styling and
 * ApplyControlFont. The Frame fixture restores the cursor hook, DisplayScale and DpiFactor after
 * each test, because the tests change them for the whole process.
 */
#include "base/ui/DisplayScale.h"
#include "base/ui/detail/WindowBridge.h"
#include "base/ui/InputState.h"
#include "base/ui/NativeFont.h"
#include "base/ui/rg_ZuJianBuJuQi.h"
#include "base/ui/rg_painter.h"
#include "base/ui/rg_timer.h"
#include "controls/OwnerDrawnFrame.h"
#include "controls/TextMeasure.h"
#include "tests/support/PrintRows.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>

#include <vector>

namespace {

using rg_test_print::PrintTo;

// One row of the state table: the colours for normal and hot, the state asked for, the owner's
// colour and the expected result.
struct StateColourCase {
    const char* name;
    COLORREF normal, hot;
    int state;
    COLORREF owner;
    COLORREF expected;
};

// The default passed in is 0xECECEC, which two kColourAsNormal in a row end at. kColourOfOwner
// takes the owner colour, or kButtonFaceColour when the owner colour is 0xFFFFFFFF. State 7,
// beyond the four colours, counts as normal.
const StateColourCase kStateColours[] = {
    {"own_state", 0x111111, 0x222222, 1, 0xFFFFFFFF, 0x222222},
    {"as_normal", 0x111111, kColourAsNormal, 1, 0xFFFFFFFF, 0x111111},
    {"as_normal_twice_takes_default", kColourAsNormal, kColourAsNormal, 1, 0xFFFFFFFF, 0xECECEC},
    {"owner_colour", kColourOfOwner, 0x222222, 0, 0x00FF00, 0x00FF00},
    {"owner_colour_default_is_button_face", kColourOfOwner, 0x222222, 0, 0xFFFFFFFF, kButtonFaceColour},
    {"button_face", kColourButtonFace, 0x222222, 0, 0x00FF00, kButtonFaceColour},
    {"as_normal_then_owner", kColourOfOwner, kColourAsNormal, 1, 0x0000FF, 0x0000FF},
    {"state_out_of_range_counts_as_normal", 0x111111, 0x222222, 7, 0xFFFFFFFF, 0x111111},
};

class StateColour : public testing::TestWithParam<StateColourCase> {};

// States 2 and 3 always get fixed colours; only entries 0 and 1 vary by row.
TEST_P(StateColour, Resolves) {
    const StateColourCase& c = GetParam();
    const COLORREF colours[4] = {c.normal, c.hot, 0x333333, 0x444444};
    EXPECT_EQ(ResolveStateColour(colours, 4, c.state, 0xECECEC, c.owner), c.expected);
}
// Names each instantiated test after its row, so a failure shows which case broke.
INSTANTIATE_TEST_SUITE_P(Table, StateColour, testing::ValuesIn(kStateColours),
                         [](const testing::TestParamInfo<StateColourCase>& row) {
                             return std::string(row.param.name);
                         });

class Frame : public testing::Test {
protected:
    void TearDown() override {
        rg_ui::SetCursorPositionForTests({});
        DisplayScale = 1.0;
        DpiFactor = 0.0;
    }
    rg_ui::CursorPosition cursor;
};

// The first call starts the timer at a 50 ms interval and stores the cursor together with the
// client point (10, 20). A second call while the timer runs returns false and keeps the stored
// cursor at 500, although the cursor has moved.
TEST_F(Frame, HoverPollingTranslatesTheCursorByTheAnchor) {
    rg_ui::SetCursorPositionForTests([this] { return cursor; });
    rg_timer timer;
    HoverAnchor anchor;
    cursor = {500, 300};
    EXPECT_TRUE(StartHoverPolling(timer, anchor, 10, 20));
    EXPECT_TRUE(timer.IsRunning());
    EXPECT_EQ(timer.GetInterval(), 50);
    cursor = {900, 900};
    EXPECT_FALSE(StartHoverPolling(timer, anchor, 1, 1)) << "a running poll keeps its anchor";
    EXPECT_EQ(anchor.CursorX, 500);

    struct Probe {
        int x, y;
        bool inside;
    };
    // Client 100 x 50; the anchor maps screen (500, 300) to client (10, 20).
    for (const Probe& p : {Probe{490, 280, true}, Probe{590, 330, true}, Probe{591, 330, false}, Probe{489, 300, false},
                           Probe{500, 331, false}, Probe{500, 279, false}}) {
        // With client (10, 20) at screen (500, 300), the client origin sits at screen (490, 280).
        // x from 490 to 590 and y from 280 to 330 count as inside, so both edges of the 100 by 50
        // client are included, while 489, 591, 279 and 331 fall outside.
        cursor = {p.x, p.y};
        EXPECT_EQ(IsCursorInsideClient(anchor, 100, 50), p.inside) << p.x << "," << p.y;
    }
    timer.SetInterval(0);
}

// A control that hears one of its children through the frame's binding.
class Probe : public rg_ZuJianBuJuQi {
    RG_OBJECT(Probe, rg_ZuJianBuJuQi, u"rg_tarsk_app::Probe")
public:
    // BeginControlDestruction with the receiver stops events bound through m_receiver from
    // reaching the probe once it is gone.
    ~Probe() override { BeginControlDestruction(*this, m_receiver); }
    // Packs one move into one number: x 12, y 34 and keys 1 give 120000 + 340 + 1 = 120341.
    void OnMove(int x, int y, int keys) { heard.push_back(x * 10000 + y * 10 + keys); }
    // BindToMember routes the child's MouseMove to OnMove through the probe's receiver.
    void BindChild(rg_painter& child) { BindToMember<&Probe::OnMove>(child.MouseMove, m_receiver); }
    std::vector<int> heard;

private:
    CEventReceiverHandle m_receiver{this};
};

// OnMove returns nothing, yet Fire reports 0. After the probe's scope ends, firing again still
// returns 0 and reaches no handler.
TEST_F(Frame, BindToMemberCallsTheControlAndReturnsZero) {
    rg_painter child;
    int result = -1;
    {
        Probe probe;
        probe.BindChild(child);
        result = child.MouseMove.Fire(&child, 12, 34, 1);
        EXPECT_EQ(result, 0);
        ASSERT_EQ(probe.heard.size(), 1u);
        EXPECT_EQ(probe.heard[0], 120341);
    }
    EXPECT_EQ(child.MouseMove.Fire(&child, 1, 2, 3), 0) << "a destroyed control hears nothing";
}

// At DisplayScale 1.5 the designer rectangle (58, 13, 256, 134) becomes (87, 20, 384, 201); 13 x
// 1.5 = 19.5 rounds to 20. The drawing painter starts hidden, double-buffered and in the default
// font.
TEST_F(Frame, ChildrenAtDesignerCoordinatesAndTheDrawingPainter) {
    DisplayScale = 1.5;
    rg_ZuJianBuJuQi host;
    ASSERT_TRUE(host.Create(nullptr, 0, 0, 300, 200));
    rg_painter drawing;
    PrepareDrawingPainter(drawing);
    ASSERT_TRUE(CreateChildAtDesign(drawing, host, 58, 13, 256, 134, 101));
    EXPECT_EQ(drawing.GetLeft(), 87);
    EXPECT_EQ(drawing.GetTop(), 20);
    EXPECT_EQ(drawing.GetWidth(), 384);
    EXPECT_EQ(drawing.GetHeight(), 201);
    EXPECT_EQ(drawing.GetId(), 101);
    EXPECT_FALSE(drawing.IsVisible());
    EXPECT_TRUE(drawing.IsDoubleBuffered());
    EXPECT_EQ(drawing.GetFontText(), CWString(rg_ui::kDefaultFontText));

    StyleControlTooltip(host); // has a window: styled without complaint
    // CanPaintControl needs a window and a non-zero width and height; the windowless control fails
    // even at 1 by 1.
    EXPECT_FALSE(CanPaintControl(host, 0, 1));
    EXPECT_FALSE(CanPaintControl(host, 1, 0));
    EXPECT_TRUE(CanPaintControl(host, 1, 1));
    rg_ZuJianBuJuQi windowless;
    EXPECT_FALSE(CanPaintControl(windowless, 1, 1));
    host.DestroyWnd();
}

// The tip of a control, and of the children inside it, shows the control's
// look (green text, margins of 3 x DisplayScale); the tips of other windows
// keep Qt's own. No window gets a style sheet for it: one would turn every
// widget of the program over to Qt's style-sheet style.
TEST_F(Frame, TooltipsTakeTheControlsLookWithoutAStyleSheet) {
    using rg_ui::detail::ControlAccess;
    // At DisplayScale 1.5 the styled margin is 3 x 1.5 = 4.5, which shows as 5.
    DisplayScale = 1.5;
    rg_ZuJianBuJuQi host, other;
    ASSERT_TRUE(host.Create(nullptr, 0, 0, 300, 200));
    ASSERT_TRUE(other.Create(nullptr, 400, 0, 100, 100));
    rg_painter inside;
    ASSERT_TRUE(inside.Create(&host, 10, 10, 100, 50));
    StyleControlTooltip(host);
    host.SetTooltip(CWString(u"外框"));
    inside.SetTooltip(CWString(u"里面"));
    other.SetTooltip(CWString(u"别处"));
    host.Show(true);
    other.Show(true);

    struct Row {
        const char* name;
        CWinControl* control;
        const char16_t* text;
        bool styled;
    };
    // The host comes last a second time to check that its styled look returns after a plain tip
    // from another window.
    const Row rows[] = {
        {"the styled control", &host, u"外框", true},
        {"a child of it", &inside, u"里面", true},
        {"another window", &other, u"别处", false},
        {"the styled control again", &host, u"外框", true},
    };
    const QColor plainText = QToolTip::palette().color(QPalette::ToolTipText);
    for (const Row& row : rows) {
        QWidget* widget = ControlAccess::Widget(*row.control);
        ASSERT_NE(widget, nullptr) << row.name;
        // What Qt sends when the pointer rests over a window.
        QHelpEvent hover(QEvent::ToolTip, QPoint(5, 5), widget->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(widget, &hover);
        QLabel* tip = nullptr;
        // The code treats the visible top-level QLabel named "qtooltip_label" as the tip this
        // hover event raised.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == QLatin1String("qtooltip_label") && top->isVisible()) {
                tip = qobject_cast<QLabel*>(top);
            }
        }
        ASSERT_NE(tip, nullptr) << row.name;
        EXPECT_EQ(tip->text(), QString::fromUtf16(row.text)) << row.name;
        const QColor shown = tip->palette().color(QPalette::ToolTipText);
        EXPECT_EQ(shown, row.styled ? QColor(0, 0x80, 0) : plainText) << row.name;
        EXPECT_EQ(tip->contentsMargins().left(), row.styled ? 5 : 0) << row.name;
        EXPECT_EQ(tip->contentsMargins().bottom(), row.styled ? 5 : 0) << row.name;
        // The look comes from the tip's palette and margins, not from a style sheet on the hovered
        // widget.
        EXPECT_TRUE(widget->styleSheet().isEmpty()) << row.name;
    }
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    EXPECT_TRUE(ControlAccess::Widget(host)->styleSheet().isEmpty());
    QToolTip::hideText();
    host.DestroyWnd();
    other.DestroyWnd();
}

// The extent cache is reset first, so sizes measured by earlier tests cannot stand in for this
// font's. ApplyControlFont sets the font and returns the height of LineHeightSample in it, which
// is larger at 24 than at 8.
TEST_F(Frame, ApplyControlFontMeasuresTheLineHeightSample) {
    ResetTextExtentCacheForTests();
    rg_painter drawing;
    const CWString big(u"Noto Sans, 24, 0, 0, 0, 0, 0");
    const int height = ApplyControlFont(drawing, big);
    EXPECT_EQ(drawing.GetFontText(), big);
    EXPECT_EQ(height, drawing.MeasureText(CWString(LineHeightSample)).cy);
    EXPECT_GT(height, ApplyControlFont(drawing, CWString(u"Noto Sans, 8, 0, 0, 0, 0, 0")));
    // An empty text keeps the painter's font.
    ApplyControlFont(drawing, CWString());
    EXPECT_EQ(drawing.GetFontText(), CWString(u"Noto Sans, 8, 0, 0, 0, 0, 0"));
}

} // namespace
