// The tab control on real windows (offscreen): head rows at scale 1.0 and
// 1.5, wrapping, narrowing and tooltips, the current head, page windows
// shown and hidden with TabChanged, HeadHeightChanged, refused clicks, the
// group-frame use, the focus mark Tab brings to the current head, and a
// screenshot of a tab control with a path box.
#include "base/KnownFolders.h"
#include "base/MessagePump.h"
#include "base/ObjectStream.h"
#include "base/ShownName.h"
#include "base/ui/CWinForm.h"
#include "base/ui/DisplayScale.h"
#include "base/ui/InputState.h"
#include "base/ui/Shell.h"
#include "base/ui/WinDefs.h"
#include "base/ui/detail/WindowBridge.h"
#include "base/ui/rg_label7.h"
#include "controls/IconResources.h"
#include "controls/TextMeasure.h"
#include "controls/detail/TabStripLayout.h"
#include "controls/rg_QiaolunAnNiu1.h"
#include "controls/rg_QiaolunLuJingKuang.h"
#include "controls/rg_QiaolunXuanZeGa6.h"
#include "tests/support/ImageChecks.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Upper bound, in milliseconds, on how long Place waits for a control's first layout.
constexpr int kDeadlineMs = 5000;

using tab_detail::HeadPlacement;
using tab_detail::StripCursor;
using tab_detail::StripParams;

// ---- Pure placement ------------------------------------------------------------

TEST(TabStripLayout, PlacesHeadsInRowsAtEachScale) {
    // One case for the pure placement functions. The heads, with the given widths, are placed in
    // order, each compared against `expected`, and the cursor's final line top is compared against
    // `lineTop`.
    struct Row {
        const char* name;
        double scale;
        int clientWidth;
        int wrap;
        int fitCount;
        std::vector<int> widths; // head widths before the row
        std::vector<HeadPlacement> expected;
        int lineTop;
    };
    // Worked numbers: at 1.0 the first head sits at x = 5 and the next at 5 + 60 + 1 = 66. At 1.5
    // the inset is int(7.5) = 7 and the height int(37.5) = 37. In the wrap case, 86 + 80 would
    // pass 150, so head 1 starts a new row at top 27. Unwrapped, head 1 is clipped to 150 - 86 =
    // 64. With fit count 3, a head is capped at (400 - 5 - 4) / 4 = 97 and flagged Narrowed, while
    // the 90-wide head stays as it is.
    const Row rows[] = {
        {"one row at 1.0", 1.0, 400, 0, 0, {60, 80}, {{5, 1, 60, 25, false}, {66, 1, 80, 25, false}}, 25},
        {"one row at 1.5", 1.5, 400, 0, 0, {60, 80}, {{7, 1, 60, 37, false}, {68, 1, 80, 37, false}}, 37},
        {"wrap at 1.0",
         1.0,
         150,
         1,
         0,
         {80, 80, 40},
         {{5, 1, 80, 25, false}, {5, 27, 80, 25, false}, {86, 27, 40, 25, false}},
         51},
        {"wrap at 1.5", 1.5, 150, 1, 0, {80, 80}, {{7, 1, 80, 37, false}, {7, 40, 80, 37, false}}, 76},
        {"no wrap: clipped at the edge", 1.0, 150, 0, 0, {80, 80}, {{5, 1, 80, 25, false}, {86, 1, 64, 25, false}}, 25},
        {"the first head never wraps", 1.0, 100, 1, 0, {180}, {{5, 1, 95, 25, false}}, 25},
        {"narrowed to a quarter", 1.0, 400, 0, 3, {150, 90}, {{5, 1, 97, 25, true}, {103, 1, 90, 25, false}}, 25},
    };
    for (const Row& row : rows) {
        StripParams params;
        params.Scale = row.scale;
        params.ClientWidth = row.clientWidth;
        params.HeadHeight = 25;
        params.WrapRows = row.wrap;
        params.HeadFitCount = row.fitCount;
        // Each case starts a fresh cursor. PlaceNextHead advances it, so heads must be placed in
        // index order for the left and top values to hold.
        StripCursor cursor = tab_detail::StartStrip(params);
        for (std::size_t i = 0; i < row.widths.size(); ++i) {
            const HeadPlacement got = tab_detail::PlaceNextHead(cursor, params, static_cast<int>(i), row.widths[i]);
            const HeadPlacement& want = row.expected[i];
            EXPECT_EQ(got.Left, want.Left) << row.name << " head " << i;
            EXPECT_EQ(got.Top, want.Top) << row.name << " head " << i;
            EXPECT_EQ(got.Width, want.Width) << row.name << " head " << i;
            EXPECT_EQ(got.Height, want.Height) << row.name << " head " << i;
            EXPECT_EQ(got.Narrowed, want.Narrowed) << row.name << " head " << i;
        }
        EXPECT_EQ(tab_detail::LineTopOf(params, cursor), row.lineTop) << row.name;
    }
}

TEST(TabStripLayout, HeadWidthAddsPaddingAndPicture) {
    StripParams params;
    // An empty caption still yields a 10-pixel head. The scaled cases spell their expected widths
    // as sums of padding, caption and picture widths so each part can be checked.
    EXPECT_EQ(tab_detail::HeadWidth(params, 40, -1, 5), 55);
    EXPECT_EQ(tab_detail::HeadWidth(params, 0, -1, 5), 10) << "an empty caption gets 10";
    params.ExtraPadding = 3;
    EXPECT_EQ(tab_detail::HeadWidth(params, 40, 16, 5), 15 + 6 + 40 + 5 + 16);
    params.Scale = 1.5;
    EXPECT_EQ(tab_detail::HeadWidth(params, 40, 16, 5), 22 + 2 * 4 + 40 + 7 + 16);
    params.HeadHeight = 0;
    StripCursor cursor = tab_detail::StartStrip(params);
    params.ClientWidth = 300;
    // HeadHeight 0 is treated as 45, and at scale 1.5 int(45 * 1.5) = 67.
    EXPECT_EQ(tab_detail::PlaceNextHead(cursor, params, 0, 50).Height, 67) << "height 0 counts as 45";
}

// ---- The control ------------------------------------------------------------------

class Panel : public CWinForm {
public:
    int DesignedWidth() const override { return 640; }
    int DesignedHeight() const override { return 420; }
};

// Writes what it hears into a log; HeadClicked answers `answer`.
class Owner : public CBaseObject {
public:
    // log records each event as its name plus index. answer is what HeadClicked returns, which the
    // click test uses to refuse a switch.
    std::vector<std::string> log;
    int answer = 0;
    // Filled from inside PageCreated, to show which caption the head carries while its page is
    // being built.
    std::vector<CWString> createdCaptions; // the head captions while PageCreated runs
    rg_QiaolunXuanZeGa6* tab = nullptr;
    CEventReceiverHandle receiver{this};
};

// Valid only for receivers that are Owners. Listen binds every event to an Owner's receiver.
Owner& OwnerOf(CBaseObject* o) {
    return *static_cast<Owner*>(o);
}

void Listen(rg_QiaolunXuanZeGa6& tab, Owner& owner) {
    owner.tab = &tab;
    // The bound word carries a pointer to the event's name literal. `indexed` turns it back into
    // text, so one lambda can serve all six indexed events.
    const auto word = [](const char* what) { return reinterpret_cast<std::intptr_t>(what); };
    const auto indexed = [](CBaseObject* o, CBaseObject*, std::intptr_t w, int index) {
        OwnerOf(o).log.push_back(std::string(reinterpret_cast<const char*>(w)) + " " + std::to_string(index));
        // Only HeadClicked passes the owner's answer back to the control; every other event
        // returns 0.
        return std::string(reinterpret_cast<const char*>(w)) == "HeadClicked" ? OwnerOf(o).answer : 0;
    };
    tab.HeadClicked.Bind(indexed, owner.receiver, word("HeadClicked"));
    tab.HeadSelected.Bind(indexed, owner.receiver, word("HeadSelected"));
    tab.HeadRightClicked.Bind(indexed, owner.receiver, word("HeadRightClicked"));
    tab.HeadRightSelected.Bind(indexed, owner.receiver, word("HeadRightSelected"));
    tab.HeadDoubleClicked.Bind(indexed, owner.receiver, word("HeadDoubleClicked"));
    tab.TabChanged.Bind(indexed, owner.receiver, word("TabChanged"));
    tab.HeadHeightChanged.Bind(
        [](CBaseObject* o, CBaseObject*, std::intptr_t) {
            OwnerOf(o).log.push_back("HeadHeightChanged");
            return 0;
        },
        owner.receiver);
    tab.PageCreated.Bind(
        [](CBaseObject* o, CBaseObject*, std::intptr_t, int index, CWinControl*, const CWString& caption) {
            Owner& self = OwnerOf(o);
            self.log.push_back("PageCreated " + std::to_string(index) + " " + caption.ToUtf8());
            // Reads the head's caption through the control while PageCreated is running, not the
            // caption passed to the event.
            self.createdCaptions.push_back(self.tab->GetHead(index)->GetCaption());
            return 0;
        },
        owner.receiver);
}

class TabControlTest : public testing::Test {
protected:
    void SetUp() override {
        // Each test gets its own program folder, built-in icons registered, and input fakes. The
        // fake cursor sits at (2000, 2000), outside the 640 x 420 panel, and no key reads as
        // pressed unless a test replaces the fake.
        char pattern[] = "/tmp/rg_tabs_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        SetProgramFolderForTests(CWString::FromUtf8(folder));
        RegisterIconResources();
        rg_ui::SetCursorPositionForTests([] { return rg_ui::CursorPosition{2000, 2000}; });
        rg_ui::SetKeyStateForTests([](int) { return 0; });
    }
    void TearDown() override {
        // The panel and its children are destroyed before the scale globals are reset and the
        // folder is removed.
        panel.DestroyWnd();
        DisplayScale = 1.0;
        DpiFactor = 0.0;
        rg_ui::SetCursorPositionForTests({});
        rg_ui::SetKeyStateForTests({});
        SetProgramFolderForTests(CWString());
        std::filesystem::remove_all(folder);
    }

    // Creates the panel only after the scale is set and the text-extent cache is cleared, so that
    // no size measured at an earlier scale is reused. Tests that loop over scales destroy the
    // panel before calling this again.
    void UseScale(double scale) {
        DisplayScale = scale;
        DpiFactor = 0.0;
        ResetTextExtentCacheForTests();
        ASSERT_TRUE(panel.CreateForm());
        panel.Show();
    }

    // Creates the control in the panel and waits for its first layout.
    void Place(rg_QiaolunXuanZeGa6& tab, int left, int top, int width, int height) {
        ASSERT_TRUE(tab.Create(&panel, left, top, width, height));
        ASSERT_TRUE(WaitWithMessagesUntil([&] { return tab.ShownOnce == 1; }, kDeadlineMs));
    }

    // Sends press and release straight to the head's painter at (4,4) inside the head, without
    // going through the real pointer.
    static void Press(rg_QiaolunAnNiu1& head, unsigned down, unsigned up) {
        head.DisplayPainter.SendMessage(down, 0, MakeLParam(4, 4));
        head.DisplayPainter.SendMessage(up, 0, MakeLParam(4, 4));
    }

    // Each head's Checked flag in index order, for comparison with an expected pattern such as {0,
    // 1, 0}.
    std::vector<int> CheckedHeads(const rg_QiaolunXuanZeGa6& tab) {
        std::vector<int> checked;
        for (int i = 0; i < tab.GetHeadCount(); ++i) {
            checked.push_back(tab.GetHead(i)->Checked);
        }
        return checked;
    }

    std::string folder;
    Panel panel;
};

TEST_F(TabControlTest, TitlesBuildOneHeadEach) {
    struct Row {
        const char* name;
        const char16_t* titles;
        std::vector<std::string> captions;
        const char16_t* stored;
    };
    const Row rows[] = {
        {"three titles", u"甲|乙|丙", {"甲", "乙", "丙"}, u"甲|乙|丙"},
        {"line breaks read as bars", u"甲\r\n乙", {"甲", "乙"}, u"甲|乙"},
        {"two bars: an empty middle head", u"甲||丙", {"甲", "", "丙"}, u"甲||丙"},
        {"a trailing bar: a last empty head", u"甲|", {"甲", ""}, u"甲|"},
        {"empty: no heads", u"", {}, u""},
    };
    // Text given with SetTabsText before Create is kept and turned into heads when the window is
    // made, hence four heads before any row runs.
    UseScale(1.0);
    rg_QiaolunXuanZeGa6 tab;
    tab.SetTabsText(u"x|y|z|w");
    Place(tab, 10, 10, 400, 100);
    ASSERT_EQ(tab.GetHeadCount(), 4) << "kept text builds the heads at creation";
    for (const Row& row : rows) {
        CWString titles(row.titles);
        // Each row rebuilds the heads from scratch. The expected texts show that CRLF line breaks
        // become bars and that empty pieces still produce heads.
        tab.BuildTabs(titles, 0);
        std::vector<std::string> captions;
        for (int i = 0; i < tab.GetHeadCount(); ++i) {
            captions.push_back(tab.GetHead(i)->GetCaption().ToUtf8());
            EXPECT_EQ(tab.GetHead(i)->GetSpareWord(), i) << row.name << ": the tag is the index";
        }
        EXPECT_EQ(captions, row.captions) << row.name;
        EXPECT_EQ(tab.TitlesText, CWString(row.stored)) << row.name;
        // BuildTabs writes the stored form back into the caller's string, so the argument must be
        // a modifiable CWString.
        EXPECT_EQ(titles, CWString(row.stored)) << row.name << ": the caller's text is changed too";
    }
}

TEST_F(TabControlTest, HeadsOnlyLayoutAtEachScale) {
    struct Row {
        const char* name;
        double scale;
    };
    for (const Row& row : {Row{"scale 1.0", 1.0}, Row{"scale 1.5", 1.5}}) {
        UseScale(row.scale);
        const double f = GetDpiFactor();
        Owner owner;
        rg_QiaolunXuanZeGa6 tab;
        tab.HeadHeight = 25;
        tab.HeadStyle = 5;
        tab.SetTabsText(u"头尾标记|精确标签|正则匹配");
        tab.CurrentIndex = 1;
        Listen(tab, owner);
        Place(tab, 10, 10, 500, 300);

        // Widths estimated from the font size: no text is measured.
        int x = static_cast<int>(5 * f);
        for (int i = 0; i < 3; ++i) {
            const rg_QiaolunAnNiu1& head = *tab.GetHead(i);
            const int width = static_cast<int>(15 * f) + EstimateTextWidth(head.GetCaption(), 13, 0.6);
            EXPECT_EQ(head.GetLeft(), x) << row.name << " head " << i;
            EXPECT_EQ(head.GetTop(), static_cast<int>(f)) << row.name;
            EXPECT_EQ(head.GetWidth(), width) << row.name << " head " << i;
            EXPECT_EQ(head.GetHeight(), static_cast<int>(25 * f)) << row.name;
            x += static_cast<int>(f) + width;
        }
        EXPECT_EQ(CheckedHeads(tab), (std::vector<int>{0, 1, 0})) << row.name;
        // For example, at 1.0 this is 25 + 1 - 1 = 25, and at 1.5 it is 37 + 1 - 1 = 37.
        const int lineTop = static_cast<int>(25 * f) + static_cast<int>(f) - 1;
        EXPECT_EQ(tab.LineTop, lineTop) << row.name;
        EXPECT_EQ(tab.TopLine.GetTop(), lineTop) << row.name;
        EXPECT_EQ(tab.TopLine.GetBackColour(), 0xC8B4A0u) << row.name << ": preset 5's line colour";
        // Without a page area the control's height is set to end just below the line, one pixel
        // past LineTop.
        EXPECT_EQ(tab.GetHeight(), lineTop + 1) << row.name << ": heads only, the height follows the strip";
        EXPECT_EQ(tab.SkipNextSize, 0) << row.name << ": its own resize was swallowed";
        // The first layout changes the strip height once, so exactly one HeadHeightChanged is
        // expected.
        EXPECT_EQ(std::count(owner.log.begin(), owner.log.end(), "HeadHeightChanged"), 1) << row.name;
        EXPECT_EQ(tab.GetHead(0)->NormalFill, 0xF0E6DCu) << row.name;
        EXPECT_EQ(tab.GetHead(0)->PressedFill, 0xB48264u) << row.name;

        owner.log.clear();
        // With CurrentIndex 1 the test expects Relayout to return 1, and a layout that changes
        // nothing must raise no events.
        EXPECT_EQ(tab.Relayout(), 1);
        EXPECT_TRUE(owner.log.empty()) << row.name << ": the same layout raises nothing";
        // Both windows go before the next scale, because UseScale creates the panel again.
        tab.DestroyWnd();
        panel.DestroyWnd();
    }
}

TEST_F(TabControlTest, WrappedRowsMoveTheLineAndReportItOncePerChange) {
    UseScale(1.0);
    Owner owner;
    rg_QiaolunXuanZeGa6 tab;
    tab.HeadHeight = 26;
    tab.WrapRows = 1;
    tab.ExactMeasure = 1;
    Listen(tab, owner);
    Place(tab, 10, 10, 600, 200);
    for (const char16_t* title : {u"第一个文档.txt", u"第二个文档.txt", u"第三个文档.txt"}) {
        tab.AddTab(title, 0);
    }
    ASSERT_EQ(tab.GetHeadCount(), 3);
    EXPECT_EQ(tab.GetHead(2)->GetTop(), 1) << "all in one row";
    owner.log.clear();

    // The new width ends 20 pixels past head 1's right edge, which leaves no room for head 2, so
    // it must move to a second row.
    tab.Move(10, 10, tab.GetHead(1)->GetLeft() + tab.GetHead(1)->GetWidth() + 20, 200);
    PumpMessages();
    EXPECT_EQ(tab.GetHead(2)->GetLeft(), 5) << "wrapped to the start of a new row";
    // The second row starts at 1 + 26 + 1 = 28. The line then sits at 26 + 28 - 1 = 53, and the
    // control's height follows it to 54.
    EXPECT_EQ(tab.GetHead(2)->GetTop(), 1 + 27);
    EXPECT_EQ(tab.LastRowTop, 28);
    EXPECT_EQ(tab.LineTop, 26 + 28 - 1);
    EXPECT_EQ(tab.GetHeight(), tab.LineTop + 1);
    EXPECT_EQ(std::count(owner.log.begin(), owner.log.end(), "HeadHeightChanged"), 1);

    owner.log.clear();
    tab.Relayout();
    EXPECT_TRUE(owner.log.empty());
    // With AutoLayout 0, Relayout returns 0 and even a new CurrentIndex does not check head 2.
    tab.AutoLayout = 0;
    tab.CurrentIndex = 2;
    EXPECT_EQ(tab.Relayout(), 0) << "AutoLayout off: nothing is laid out";
    EXPECT_EQ(tab.GetHead(2)->Checked, 0);
}

TEST_F(TabControlTest, NarrowedHeadsAndTooltipTemplates) {
    UseScale(1.0);
    rg_QiaolunXuanZeGa6 tab;
    // HeadHeight 0 is replaced by 45 during layout. Fit count 3 caps the long title's head at (400
    // - 5 - 4) / 4 = 97.
    tab.HeadHeight = 0;
    tab.HeadFitCount = 3;
    // The first template holds the mark, which is filled with the 1-based head number. With
    // SharedTooltip, heads past the template list reuse the first template.
    tab.TooltipTexts.Add(u"第[序号]页");
    tab.TooltipTexts.Add(u"固定");
    tab.SharedTooltip = 1;
    tab.SetTabsText(u"这是一个相当长的标题文字|短|中等");
    Place(tab, 10, 10, 400, 100);
    EXPECT_EQ(tab.HeadHeight, 45) << "a height below 1 becomes 45";
    EXPECT_EQ(tab.GetHead(0)->GetWidth(), (400 - 5 - 4) / 4);
    // The narrowed head's tooltip carries its full title after the filled template, while the
    // unnarrowed third head gets the filled template alone.
    EXPECT_EQ(tab.GetHead(0)->GetTooltip(), CWString(u"第1页这是一个相当长的标题文字"));
    EXPECT_EQ(tab.GetHead(1)->GetTooltip(), CWString(u"固定")) << "a template without the mark is used as it is";
    EXPECT_EQ(tab.GetHead(2)->GetTooltip(), CWString(u"第3页")) << "beyond the templates: the shared first one";
}

TEST_F(TabControlTest, ClicksSwitchOrAreRefused) {
    UseScale(1.0);
    Owner owner;
    rg_QiaolunXuanZeGa6 tab;
    tab.HeadHeight = 25;
    tab.SetTabsText(u"一|二|三");
    Listen(tab, owner);
    Place(tab, 10, 10, 400, 100);
    EXPECT_EQ(owner.log, (std::vector<std::string>{"HeadHeightChanged"}));
    owner.log.clear();

    // With switching on click enabled, the head is selected before HeadClicked is raised.
    Press(*tab.GetHead(2), WM_LBUTTONDOWN, WM_LBUTTONUP);
    EXPECT_EQ(owner.log, (std::vector<std::string>{"HeadSelected 2", "HeadClicked 2"}));
    EXPECT_EQ(tab.CurrentIndex, 2);
    EXPECT_EQ(CheckedHeads(tab), (std::vector<int>{0, 0, 1}));

    owner.log.clear();
    // With SwitchOnClick 0, HeadClicked is raised first and its result decides. An answer of 1
    // refuses, the current head stays at 2, the clicked head's toggle is reset and no switch is
    // left pending.
    tab.SwitchOnClick = 0;
    owner.answer = 1;
    Press(*tab.GetHead(0), WM_LBUTTONDOWN, WM_LBUTTONUP);
    EXPECT_EQ(owner.log, (std::vector<std::string>{"HeadClicked 0"}));
    EXPECT_EQ(tab.CurrentIndex, 2) << "refused";
    EXPECT_EQ(CheckedHeads(tab), (std::vector<int>{0, 0, 1})) << "the clicked head's toggle is put back";
    EXPECT_EQ(tab.PendingIndex, -1);

    owner.log.clear();
    owner.answer = 0;
    // An answer of 0 lets the switch through, and HeadSelected follows HeadClicked.
    Press(*tab.GetHead(1), WM_LBUTTONDOWN, WM_LBUTTONUP);
    EXPECT_EQ(owner.log, (std::vector<std::string>{"HeadClicked 1", "HeadSelected 1"}));
    EXPECT_EQ(tab.CurrentIndex, 1);

    owner.log.clear();
    // A right click also makes the head current, with HeadRightSelected before HeadRightClicked.
    Press(*tab.GetHead(0), WM_RBUTTONDOWN, WM_RBUTTONUP);
    EXPECT_EQ(owner.log, (std::vector<std::string>{"HeadRightSelected 0", "HeadRightClicked 0"}));
    EXPECT_EQ(tab.CurrentIndex, 0);

    owner.log.clear();
    tab.GetHead(0)->DisplayPainter.SendMessage(WM_LBUTTONDBLCLK, 0, MakeLParam(4, 4));
    // A double click and a right press on the strip at (390, 10), past the last head, are reported
    // with index -1.
    tab.SendMessage(WM_LBUTTONDBLCLK, 0, MakeLParam(390, 10));
    tab.SendMessage(WM_RBUTTONDOWN, 0, MakeLParam(390, 10));
    EXPECT_EQ(owner.log,
              (std::vector<std::string>{"HeadDoubleClicked 0", "HeadDoubleClicked -1", "HeadRightClicked -1"}));

    // An index past the three heads checks none of them, and the test expects Relayout to return
    // -1.
    tab.CurrentIndex = 7;
    EXPECT_EQ(tab.Relayout(), -1) << "an index past the heads selects none";
    EXPECT_EQ(CheckedHeads(tab), (std::vector<int>{0, 0, 0}));
}

TEST_F(TabControlTest, PagesAreCreatedLazilyShownAndHidden) {
    UseScale(1.0);
    Owner owner;
    rg_QiaolunXuanZeGa6 tab;
    rg_label7 page0, page1;
    page0.SetText(u"第一页");
    page1.SetText(u"第二页");
    // Pages are slots the control fills in by index. Only the current index's page gets a window
    // at creation; the others are created when first switched to.
    tab.HeadHeight = 30;
    tab.PageArea = 1;
    tab.PageBorder = 1;
    tab.Pages[0] = &page0;
    tab.Pages[1] = &page1;
    tab.SetTabsText(u"一|二|三");
    Listen(tab, owner);
    Place(tab, 10, 10, 400, 300);

    EXPECT_EQ(owner.log, (std::vector<std::string>{"PageCreated 0 一", "HeadHeightChanged"}));
    // While PageCreated runs, the head shows the placeholder caption, and the title is put back
    // afterwards.
    EXPECT_EQ(owner.createdCaptions, (std::vector<CWString>{CWString(u"载入..")}));
    EXPECT_EQ(tab.GetHead(0)->GetCaption(), CWString(u"一")) << "the caption comes back";
    ASSERT_TRUE(page0.HasWindow());
    EXPECT_FALSE(page1.HasWindow()) << "created only when current";
    EXPECT_EQ(tab.CurrentPage, &page0);
    // The page fills the area under the strip inside the one-pixel border.
    EXPECT_EQ(page0.GetLeft(), 1);
    EXPECT_EQ(page0.GetTop(), 1 + 30);
    EXPECT_EQ(page0.GetWidth(), 400 - 2);
    EXPECT_EQ(page0.GetHeight(), 300 - 30 - 1 - 2);
    EXPECT_EQ(tab.BottomLine.GetTop(), 299);
    EXPECT_TRUE(tab.BottomLine.IsVisible());
    EXPECT_EQ(tab.LeftLine.GetTop(), tab.LineTop);
    EXPECT_EQ(tab.RightLine.GetLeft(), 399);
    EXPECT_FALSE(page1.IsVisible()) << "a page without a window is told to start hidden";

    owner.log.clear();
    Press(*tab.GetHead(1), WM_LBUTTONDOWN, WM_LBUTTONUP);
    ASSERT_TRUE(page1.HasWindow());
    EXPECT_TRUE(page1.IsVisible());
    EXPECT_FALSE(page0.IsVisible());
    // The first switch to page 1 creates its window before TabChanged, and both come before the
    // head events.
    EXPECT_EQ(owner.log,
              (std::vector<std::string>{"PageCreated 1 二", "TabChanged 1", "HeadSelected 1", "HeadClicked 1"}));

    owner.log.clear();
    Press(*tab.GetHead(0), WM_LBUTTONDOWN, WM_LBUTTONUP);
    EXPECT_TRUE(page0.IsVisible());
    EXPECT_FALSE(page1.IsVisible());
    EXPECT_EQ(owner.log, (std::vector<std::string>{"TabChanged 0", "HeadSelected 0", "HeadClicked 0"}));

    owner.log.clear();
    tab.Relayout();
    EXPECT_TRUE(owner.log.empty()) << "no switch, no TabChanged";

    // Head 2 has no page, so after the switch CurrentPage is null and both existing pages are
    // hidden.
    Press(*tab.GetHead(2), WM_LBUTTONDOWN, WM_LBUTTONUP);
    EXPECT_EQ(tab.CurrentPage, nullptr) << "a head without a page";
    EXPECT_FALSE(page0.IsVisible());
    EXPECT_FALSE(page1.IsVisible());
}

TEST_F(TabControlTest, GroupFrameDrawsItsBorderInThePresetColour) {
    UseScale(1.5);
    rg_QiaolunXuanZeGa6 frame;
    frame.HeadStyle = 6;
    frame.HeadHeight = 40;
    frame.PageArea = 1;
    frame.PageBorder = 1;
    frame.SetTabsText(u"重复筛选");
    Place(frame, 10, 10, 300, 200);
    // At 1.5 the strip is int(40 * 1.5) = 60 high, plus 1 for the top offset, minus 1, giving a
    // line top of 60. The left line then runs 200 - 60 = 140 pixels.
    const int lineTop = static_cast<int>(40 * 1.5) + 1 - 1;
    EXPECT_EQ(frame.LineTop, lineTop);
    EXPECT_EQ(frame.GetHeight(), 200) << "a page area keeps the height";
    for (const rg_label7* line : {&frame.TopLine, &frame.BottomLine, &frame.LeftLine, &frame.RightLine}) {
        EXPECT_EQ(line->GetBackColour(), 0xAABEA0u);
        EXPECT_TRUE(line->IsVisible());
    }
    EXPECT_EQ(frame.LeftLine.GetHeight(), 200 - lineTop);
    const rg_WeiTuDuiXiangLei image = rg_ui::GrabWindowImage(frame);
    // The grabbed image may hold more pixels than the control's 300 logical ones, so `at` scales
    // logical coordinates by the image's width over 300.
    const double ratio = static_cast<double>(image.GetWidth()) / 300;
    const auto at = [&](int x, int y) {
        return image.GetPixelColour(static_cast<int>(x * ratio), static_cast<int>(y * ratio));
    };
    EXPECT_EQ(at(0, 150), 0xAABEA0u) << "left border";
    EXPECT_EQ(at(299, 150), 0xAABEA0u) << "right border";
    EXPECT_EQ(at(150, 199), 0xAABEA0u) << "bottom border";
    EXPECT_EQ(at(250, lineTop), 0xAABEA0u) << "line under the strip";
    EXPECT_EQ(at(150, 150), 0xF0F0F0u) << "the button face inside";
}

// How many pixels of `control`'s window differ from `before`.
int ChangedPixels(const CWinControl& control, const rg_WeiTuDuiXiangLei& before) {
    const rg_WeiTuDuiXiangLei now = rg_ui::GrabWindowImage(control);
    int count = 0;
    for (int y = 0; y < std::min(now.GetHeight(), before.GetHeight()); ++y) {
        for (int x = 0; x < std::min(now.GetWidth(), before.GetWidth()); ++x) {
            count += now.GetPixelColour(x, y) != before.GetPixelColour(x, y) ? 1 : 0;
        }
    }
    return count;
}

// The group frame's one stop is the line under its page: Tab there marks the
// current head, the only place a user would look; focus the program gives
// marks nothing, and leaving takes the mark away.
TEST_F(TabControlTest, TabMarksTheCurrentHead) {
    int tabDown = 0;
    // tabDown is 1 only around each simulated key press. The control therefore sees the Tab key
    // held exactly when Tab moves the focus, and not when the program sets focus later.
    rg_ui::SetKeyStateForTests([&tabDown](int key) { return key == VK_TAB ? tabDown : 0; });
    UseScale(1.0);
    rg_QiaolunAnNiu1 before;
    before.SetCaption(u"前");
    ASSERT_TRUE(before.Create(&panel, 10, 10, 80, 30));
    rg_QiaolunXuanZeGa6 frame;
    frame.HeadStyle = 6;
    frame.HeadHeight = 40;
    frame.PageArea = 1;
    frame.PageBorder = 1;
    frame.CurrentIndex = 1;
    frame.SetTabsText(u"重复筛选|时间筛选|长度筛选");
    Place(frame, 10, 60, 420, 200);
    ASSERT_EQ(frame.GetHeadCount(), 3);
    // The panel's window is activated so keyboard focus can move between its children before the
    // button is focused.
    rg_ui::detail::ControlAccess::Widget(panel)->activateWindow();
    before.DisplayPainter.SetFocus();
    PumpMessages();
    // Pictures of every head with no mark, taken while the focus is still on the button, serve as
    // the reference for `changed`.
    std::vector<rg_WeiTuDuiXiangLei> unmarked;
    for (int i = 0; i < 3; ++i) {
        unmarked.push_back(rg_ui::GrabWindowImage(*frame.GetHead(i)));
    }
    const auto press = [&](bool backwards) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        tabDown = 1;
        QTest::keyClick(focus, backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
        tabDown = 0;
        PumpMessages();
    };
    const auto changed = [&] {
        std::vector<int> counts;
        for (int i = 0; i < 3; ++i) {
            counts.push_back(ChangedPixels(*frame.GetHead(i), unmarked[static_cast<std::size_t>(i)]));
        }
        return counts;
    };

    press(false);
    ASSERT_TRUE(frame.BottomLine.HasFocus()) << "the frame's stop after the button";
    std::vector<int> marked = changed();
    // More than 40 changed pixels on the current head, and none on the other two, means the mark
    // is drawn on the current head only.
    EXPECT_GT(marked[1], 40) << "the dotted mark on the current head";
    EXPECT_EQ(marked[0], 0);
    EXPECT_EQ(marked[2], 0);
    // The dots are drawn in the current head's text colour (preset 6: white).
    const rg_WeiTuDuiXiangLei image = rg_ui::GrabWindowImage(*frame.GetHead(1));
    EXPECT_GT(CountPixelsOfColour(image, 0xFFFFFF), CountPixelsOfColour(unmarked[1], 0xFFFFFF) + 20);
    // Written whenever this test runs, so the build must define RG_ARTIFACT_DIR.
    const std::filesystem::path dir = RG_ARTIFACT_DIR;
    std::filesystem::create_directories(dir);
    const std::vector<std::uint8_t> png = rg_ui::GrabWindowImage(panel).ToPng();
    std::ofstream(dir / "tab_focus_mark.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));

    // Shift+Tab moves focus back to the button, and every head must look as it did before.
    press(true);
    ASSERT_TRUE(before.DisplayPainter.HasFocus());
    EXPECT_EQ(changed(), (std::vector<int>{0, 0, 0})) << "the mark goes with the focus";

    // Focus given by code while tabDown is 0 must leave the heads unmarked.
    frame.BottomLine.SetFocus(); // by the program, not by Tab
    PumpMessages();
    ASSERT_TRUE(frame.BottomLine.HasFocus());
    EXPECT_EQ(changed(), (std::vector<int>{0, 0, 0}));
    before.DestroyWnd();
}

TEST_F(TabControlTest, ClonesAndStreamsKeepSettingsButNoEvents) {
    Owner owner;
    rg_QiaolunXuanZeGa6 tab;
    Listen(tab, owner);
    tab.HeadStyle = 7;
    tab.WrapRows = 1;
    tab.TooltipTexts.Add(u"第[序号]页");
    tab.HeadStyles.Set(3, 9);
    tab.SetTabsText(u"一|二");
    // The font text's second comma-separated field sets FontSize to 17.
    tab.SetFontText(u"微软雅黑, 17, 0, 0, 0, 0, 0", 1);
    EXPECT_EQ(tab.FontSize, 17);
    // The clone keeps settings, titles, styles, tooltips and font text, but no event bindings.
    // Equals does not count the clone as equal to its source.
    std::unique_ptr<rg_QiaolunXuanZeGa6> clone(tab.Clone());
    EXPECT_EQ(clone->HeadStyle, 7);
    EXPECT_EQ(clone->TitlesText, CWString(u"一|二"));
    EXPECT_EQ(clone->HeadStyles.Get(3), 9);
    EXPECT_EQ(clone->TooltipTexts.GetAt(0), CWString(u"第[序号]页"));
    EXPECT_EQ(clone->FontText, CWString(u"微软雅黑, 17, 0, 0, 0, 0, 0"));
    EXPECT_FALSE(clone->HeadClicked.IsBound());
    EXPECT_FALSE(tab.Equals(clone.get()));
    EXPECT_TRUE(tab.Equals(&tab));

    // A save and load through ObjectStream must carry the settings checked below, with both
    // streams still good.
    CMemBlock bytes;
    ObjectStream writer = ObjectStream::Writer(bytes);
    tab.SaveToStream(writer);
    ASSERT_TRUE(writer.IsGood());
    rg_QiaolunXuanZeGa6 loaded;
    ObjectStream reader = ObjectStream::Reader(bytes);
    loaded.LoadFromStream(reader);
    ASSERT_TRUE(reader.IsGood());
    EXPECT_EQ(loaded.WrapRows, 1);
    EXPECT_EQ(loaded.FontSize, 17);
    EXPECT_EQ(loaded.TitlesText, CWString(u"一|二"));
}

// A head that takes a file's name and the path box's cells draw the name
// with what it hides spelt out, on one line: pixel for pixel they look like
// the spelt-out text itself ("发票_\u202Efdp.exe" would draw as
// "发票_exe.pdf", a line break would split the head). The path keeps the name.
TEST_F(TabControlTest, NamesInHeadsAndPathCellsAreDrawnSpeltOut) {
    UseScale(1.0);
    rg_QiaolunXuanZeGa6 tab;
    tab.HeadHeight = 30;
    tab.HeadStyle = 5;
    tab.SetTabsText(u"文档");
    Place(tab, 10, 10, 620, 40);
    // Box 0 is given the raw name and box 1 its spelt-out form, so their pictures can be compared.
    rg_QiaolunLuJingKuang paths[2];
    for (int i = 0; i < 2; ++i) {
        paths[i].Separator = u"/";
        paths[i].NoAnnotations = 1;
        ASSERT_TRUE(paths[i].Create(&panel, 10, 60 + 40 * i, 620, 30));
    }
    paths[0].SetPath(u"/home/user");
    PumpMessages();
    // The folder-only path box drawn before any name is added, so a later cell for the name is
    // shown to add pixels.
    const rg_WeiTuDuiXiangLei folderOnly = rg_ui::GrabWindowImage(paths[0]);
    const CWString names[] = {CWString(u"发票_\u202Efdp.exe"), CWString(u"旧照片\n(空文件夹)"),
                              CWString(u"a\u2028b\u0085.txt")};
    for (const CWString& name : names) {
        SCOPED_TRACE(name.ToUtf8());
        const CWString shown = ShownName(name);
        ASSERT_NE(shown, name);
        CWString titles(u"文档");
        // Resets the tabs to the single head 文档 each round, so heads 1 and 2 are always this
        // round's raw and spelt-out names.
        tab.BuildTabs(titles, 0);
        tab.AddTab(name);
        tab.AddTab(shown);
        PumpMessages();
        ASSERT_EQ(tab.GetHeadCount(), 3);
        EXPECT_EQ(DifferingPixels(rg_ui::GrabWindowImage(*tab.GetHead(1)), rg_ui::GrabWindowImage(*tab.GetHead(2))), 0)
            << "an added head";
        // Swapping the titles with SetTab checks that renaming a head spells out its name the same
        // way as adding one.
        tab.SetTab(1, shown);
        tab.SetTab(2, name);
        PumpMessages();
        EXPECT_EQ(DifferingPixels(rg_ui::GrabWindowImage(*tab.GetHead(1)), rg_ui::GrabWindowImage(*tab.GetHead(2))), 0)
            << "a head given a new title";

        paths[0].SetPath(u"/home/user/" + name);
        paths[1].SetPath(u"/home/user/" + shown);
        PumpMessages();
        // The path and its last segment keep the raw name; only the drawing is spelt out.
        EXPECT_EQ(paths[0].GetPath(), u"/home/user/" + name);
        EXPECT_EQ(paths[0].Segments.GetAt(paths[0].Segments.GetCount() - 1), name) << "the cell keeps the name";
        const rg_WeiTuDuiXiangLei drawn = rg_ui::GrabWindowImage(paths[0]);
        // Inside the frame: the focus is on one box only.
        EXPECT_EQ(DifferingPixels(drawn, rg_ui::GrabWindowImage(paths[1]), 2), 0) << "the path box";
        EXPECT_GT(DifferingPixels(drawn, folderOnly), 100) << "the name's cell is drawn";
        // Only the first name, the one with the direction override, is saved as a screenshot.
        if (&name == &names[0]) {
            const std::filesystem::path dir = RG_ARTIFACT_DIR;
            std::filesystem::create_directories(dir);
            const std::vector<std::uint8_t> png = rg_ui::GrabWindowImage(panel).ToPng();
            std::ofstream(dir / "tab_path_bidi_name.png", std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        }
    }
}

// A head too narrow for a long file name (clipped to the strip) shows it
// cut in the middle with its extension: heads whose titles differ only there
// differ on screen at the end of the caption, not at its start. Runs of "…" or of
// spaces before the extension change nothing.
TEST_F(TabControlTest, ANarrowHeadKeepsTheExtensionOfItsTitle) {
    UseScale(1.0);
    rg_QiaolunXuanZeGa6 tabs[2];
    for (int i = 0; i < 2; ++i) {
        tabs[i].HeadHeight = 26;
        tabs[i].WrapRows = 1;
        tabs[i].ExactMeasure = 1;
        Place(tabs[i], 10, 10 + 40 * i, 300, 100);
    }
    for (const char16_t run : {u'…', u' '}) {
        SCOPED_TRACE(run == u' ' ? "spaces" : "dots");
        // 60 copies of the run make the title wider than the 300-pixel strip. The two controls
        // differ only in the extension after it.
        const CWString title = u"报告" + CWString::Repeat(run, 60);
        tabs[0].SetTabsText(title + u".exe");
        tabs[1].SetTabsText(title + u".txt");
        PumpMessages();
        const rg_QiaolunAnNiu1& head = *tabs[0].GetHead(0);
        ASSERT_EQ(head.GetLeft() + head.GetWidth(), 300) << "clipped to the strip";
        const rg_WeiTuDuiXiangLei drawn = rg_ui::GrabWindowImage(head);
        ASSERT_EQ(drawn.GetWidth(), head.GetWidth()) << "one image pixel per pixel";
        // DifferingColumns gives the first and last columns where the two heads' pictures differ,
        // with first < 0 when there are none.
        const auto [first, last] = DifferingColumns(drawn, rg_ui::GrabWindowImage(*tabs[1].GetHead(0)));
        ASSERT_GE(first, 0) << "the .exe and the .txt head look the same";
        // The caption is expected to end at the head's right margin. The last differing column
        // must fall within the width of ".exe" before that point, and the first beyond the width
        // of 报告.
        const int textRight = head.GetWidth() - head.Margin;
        EXPECT_GT(first, head.Margin + head.DrawingPainter.MeasureText(CWString(u"报告")).cx)
            << "the start is the same";
        EXPECT_GE(last, textRight - head.DrawingPainter.MeasureText(CWString(u".exe")).cx) << "the end differs";
        EXPECT_LE(last, textRight);
        EXPECT_EQ(head.GetCaption(), title + u".exe") << "the head keeps its whole title";
    }
}

TEST_F(TabControlTest, TabAndPathScreenshot) {
    UseScale(1.0);
    rg_QiaolunXuanZeGa6 tab;
    rg_label7 pages[3];
    const char16_t* texts[] = {u"第一页：重复筛选", u"第二页：时间筛选", u"第三页：长度筛选"};
    const COLORREF colours[] = {0xFFF7F0, 0xF0FFF0, 0xF0F7FF};
    for (int i = 0; i < 3; ++i) {
        pages[i].SetText(texts[i]);
        pages[i].SetBackColour(colours[i]);
        // Pages get distinct background colours so the screenshot shows which page is visible.
        // With CurrentIndex 1, only pages[1] should be visible.
        tab.Pages[static_cast<std::size_t>(i)] = &pages[i];
    }
    tab.HeadHeight = 30;
    tab.HeadStyle = 5;
    tab.PageArea = 1;
    tab.PageBorder = 1;
    tab.CurrentIndex = 1;
    tab.SetTabsText(u"重复筛选|时间筛选|长度筛选");
    Place(tab, 10, 10, 600, 220);

    rg_QiaolunLuJingKuang path;
    path.Separator = u"/";
    path.NoAnnotations = 1;
    // The path is set before the box has a window, then DrawSegments is called once it exists,
    // followed by a pump so the picture is up to date when grabbed.
    path.SetPath(u"/home/user/文档/a b");
    ASSERT_TRUE(path.Create(&panel, 10, 250, 600, 30));
    PumpMessages();
    path.DrawSegments();
    PumpMessages();

    const rg_WeiTuDuiXiangLei image = rg_ui::GrabWindowImage(panel);
    ASSERT_FALSE(image.IsEmpty());
    const std::filesystem::path dir = RG_ARTIFACT_DIR;
    std::filesystem::create_directories(dir);
    const std::vector<std::uint8_t> png = image.ToPng();
    std::ofstream(dir / "tab_path.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    EXPECT_TRUE(std::filesystem::exists(dir / "tab_path.png"));
    // At least 200 dark pixels in the panel's picture shows that the captions and segments were
    // painted.
    EXPECT_GT(CountDarkPixels(image), 200) << "tab captions and path segments are drawn";
    EXPECT_TRUE(pages[1].IsVisible());
    EXPECT_FALSE(pages[0].IsVisible());
    path.DestroyWnd();
}

} // namespace
