// Tab and Shift+Tab through the main window, pressed where the focus is:
// the walk follows the window's columns, visits only controls the user sees
// and can use (in the directory mode, the filter mode with and without a
// filter switched on, and with the rename page before and after its rule
// panel changed) and comes back round. The directory tree's editor gives
// the focus back to the tree when it ends.
#include "base/ui/InputState.h"
#include "base/ui/Shell.h"
#include "base/ui/WinDefs.h"
#include "base/ui/detail/WindowBridge.h"
#include "rename/rg_WenJianGaiMingJieMianLei.h"
#include "tests/mainwindow/ClickControl.h"
#include "tests/mainwindow/MainWindowTestSupport.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using mainwindow_test::MainWindowTest;
using rg_ui::detail::ControlAccess;
using Names = std::vector<std::string>;

std::string Utf8(const CWString& text) {
    return text.ToUtf8();
}

class TabOrderTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        OpenWindow();
        ControlAccess::Widget(*window)->activateWindow();
        PumpMessages();
    }

    // The main window's controls by the names a user reads on them.
    std::vector<std::pair<const CWinControl*, std::string>> NamedControls() const {
        rg_ZhuChuangKouLei& w = *window;
        std::vector<std::pair<const CWinControl*, std::string>> named = {
            {&w.Banner.LogoButton, "标志"}, {&w.Banner.HomeButton, "主页"}, {&w.Banner.MessengerButton, "联系"},
            {&w.Banner.HelpButton, "帮助"}, {&w.Banner.NewsButton, "消息"}, {&w.PathBox, "路径框"},
            {&w.DirectoryTree, "目录树"},   {&w.FileList, "文件列表"},
        };
        const char* tools[] = {"文件统计", "文件归类", "一键归父", "改名面板", "筛选面板"};
        for (int i = 0; i < rg_QiaolunPinPaiHengFuLei1::kToolCount; ++i) {
            named.emplace_back(&w.Banner.ToolButtons[i], tools[i]);
        }
        // A switch or setting inside a filter group is named with the group.
        for (const rg_QiaolunXuanZeGa6* tab :
             {&w.TextFilterTab, &w.LengthFilterTab, &w.TimeFilterTab, &w.DuplicateFilterTab}) {
            named.emplace_back(tab, Utf8(tab->GetHead(0)->GetCaption()));
        }
        return named;
    }

    // The name of the control that holds `focus`: a listed control, else
    // the nearest combo box (its label), button or check box (its caption),
    // prefixed by its filter group.
    std::string NameOf(const QWidget* focus) const {
        const auto named = NamedControls();
        std::string name;
        for (const CWinControl* c = ControlAccess::ControlAtOrAbove(focus); c; c = c->GetParentControl()) {
            const auto it = std::find_if(named.begin(), named.end(), [c](const auto& n) { return n.first == c; });
            if (it != named.end()) {
                if (!name.empty()) {
                    return it->second + "/" + name;
                }
                if (dynamic_cast<const rg_QiaolunXuanZeGa6*>(c) == nullptr) {
                    return it->second;
                }
                return it->second; // the group's own stop
            }
            if (name.empty()) {
                if (const auto* combo = dynamic_cast<const rg_QiaolunZuGeKuang1*>(c)) {
                    name = Utf8(combo->GetLabel());
                } else if (const auto* button = dynamic_cast<const rg_QiaolunAnNiu1*>(c)) {
                    name = Utf8(button->GetCaption());
                    if (name.empty()) {
                        name = "[" + Utf8(button->GetTooltip()) + "]";
                    }
                }
            }
            if (dynamic_cast<const CWinForm*>(c)) {
                break;
            }
        }
        return name.empty() ? "?" : name;
    }

    std::string FocusName() const {
        const QWidget* focus = QApplication::focusWidget();
        return focus ? NameOf(focus) : "(none)";
    }

    static void Click(CWinControl& control) {
        mainwindow_test::ClickCentre(control);
        PumpMessages();
    }

    // Presses Tab (or Shift+Tab) where the focus is until it comes back
    // (at most 200 times) and returns where it went, checking that each stop
    // can be seen. A control that takes two presses (an editable combo box's
    // face, then its edit box) is named once.
    Names Walk(bool backwards = false) {
        Names visited;
        QWidget* top = ControlAccess::Widget(*window);
        QWidget* start = QApplication::focusWidget();
        for (int i = 0; i < 200 && start; ++i) {
            QWidget* focus = QApplication::focusWidget();
            if (!focus) {
                ADD_FAILURE() << "no focus after " << visited.size() << " steps";
                break;
            }
            if (backwards) {
                QTest::keyClick(focus, Qt::Key_Backtab, Qt::ShiftModifier);
            } else {
                QTest::keyClick(focus, Qt::Key_Tab);
            }
            PumpMessages();
            QWidget* now = QApplication::focusWidget();
            const std::string name = now ? NameOf(now) : "(none)";
            if (visited.empty() || visited.back() != name) {
                visited.push_back(name);
            }
            if (!now || now == start) {
                break;
            }
            EXPECT_TRUE(now->isVisible() && now->isEnabled() && now->width() > 0 && now->height() > 0)
                << name << " is hidden, disabled or empty";
            EXPECT_TRUE(top->isAncestorOf(now)) << name;
        }
        return visited;
    }

    // Tab from `start` goes through `round` (which ends back at `start`),
    // and Shift+Tab walks it backwards.
    void ExpectRound(const std::string& start, const Names& round) {
        ASSERT_EQ(FocusName(), start);
        EXPECT_EQ(Text(Walk()), Text(round)) << "Tab from " << start;
        Names back(round.rbegin() + 1, round.rend());
        back.push_back(start);
        EXPECT_EQ(Text(Walk(true)), Text(back)) << "Shift+Tab from " << start;
    }

    // One line per stop, so a difference reads as text.
    static std::string Text(const Names& names) {
        std::string text = "\n";
        for (const std::string& name : names) {
            text += "  " + name + "\n";
        }
        return text;
    }

    // The banner, left to right: the help picture, the logo, the five tools
    // (slot 0 at the right end).
    Names BannerStops() const { return {"帮助", "标志", "筛选面板", "改名面板", "一键归父", "文件归类", "文件统计"}; }
    Names ListButtons() const {
        return {"全选", "删除", "移动到", "复制到", "打开", "定位", "阅读", "复制名称", "复制路径", "导出", "文件列表"};
    }

    static Names Join(std::initializer_list<Names> parts) {
        Names all;
        for (const Names& part : parts) {
            all.insert(all.end(), part.begin(), part.end());
        }
        return all;
    }
};

TEST_F(TabOrderTest, DirectoryModeGoesDownTheLeftColumnThenTheListSide) {
    ASSERT_EQ(window->FilterPanelShown, 0);
    Click(window->PatternCombo);
    // After "过滤器" nothing of the filter groups under the tree.
    ExpectRound("过滤器",
                Join({{"遍历"}, ListButtons(), BannerStops(), {"路径框", "读入", "目录树", "类型", "过滤器"}}));
}

TEST_F(TabOrderTest, FilterModeVisitsTheGroupsAndOnlyTheUsableSettings) {
    Click(window->Banner.ToolButtons[4]); // "筛选面板"
    ASSERT_EQ(window->FilterPanelShown, 1);
    Click(window->PatternCombo);
    // Every filter is off: the settings that depend on a switch are passed over.
    const Names groupsOff = {"文字筛选",
                             "文字筛选/不",
                             "文字筛选/文件名",
                             "文字筛选/文本内容",
                             "文字筛选/文件名和文本内容",
                             "文字筛选/[粘贴]",
                             "长度筛选",
                             "长度筛选/不",
                             "长度筛选/文件大小",
                             "长度筛选/文本字数",
                             "长度筛选/文件名字数",
                             "时间筛选",
                             "时间筛选/不",
                             "时间筛选/创建时间",
                             "时间筛选/修改时间",
                             "时间筛选/访问时间",
                             "时间筛选/比较",
                             "重复筛选",
                             "重复筛选/不",
                             "重复筛选/MD5",
                             "重复筛选/大小",
                             "重复筛选/文件名",
                             "重复筛选/文本内容",
                             "开始读入",
                             "类型",
                             "过滤器"};
    ExpectRound("过滤器", Join({{"遍历"}, ListButtons(), BannerStops(), groupsOff}));

    // "文件名" of the text filter makes its keywords and match mode usable.
    Click(window->FileNameSwitch);
    Click(window->PatternCombo);
    Names groupsOn = groupsOff;
    groupsOn.insert(groupsOn.begin() + 6, "文字筛选/匹配模式");
    groupsOn.insert(groupsOn.begin() + 5, "文字筛选/关键文字");
    ExpectRound("过滤器", Join({{"遍历"}, ListButtons(), BannerStops(), groupsOn}));
}

TEST_F(TabOrderTest, RenamePageFollowsTheListAndItsShownPanel) {
    Click(window->Banner.ToolButtons[3]); // "改名面板"
    ASSERT_EQ(window->RenamePanelShown, 1);
    ASSERT_NE(window->RenamePage, nullptr);
    rg_WenJianGaiMingJieMianLei& page = *window->RenamePage;
    Click(window->PatternCombo);
    // The panel's controls row by row, then the bar; "撤销" is drawn
    // disabled until a rename was made.
    const Names bar = {"改名功能", "预览", "改名", "≡", "扩展名"};
    const Names numbering = {"起始编号", "递进值",   "编号补零", "编号类型",
                             "编号间隔", "目录独立", "文件名",   "[弹出可引用的变量列表，点击插入]",
                             "编号位于"};
    ExpectRound(
        "过滤器",
        Join({{"遍历"}, ListButtons(), numbering, bar, BannerStops(), {"路径框", "读入", "目录树", "类型", "过滤器"}}));

    // Another rule: its panel's controls row by row, none of the numbering
    // panel's that lies under it.
    page.FunctionBox.SelectIndex(RenameReplace);
    page.SwitchFunction(&page.FunctionBox);
    PumpMessages();
    Click(window->PatternCombo);
    const Names replace = {"要替换文字", "次数", "模式", "替换成文字", "忽略大小写", "空项用首项"};
    ExpectRound(
        "过滤器",
        Join({{"遍历"}, ListButtons(), replace, bar, BannerStops(), {"路径框", "读入", "目录树", "类型", "过滤器"}}));
}

// Tab down while each press moves the focus, as a keyboard does: every
// stop that takes the focus shows it (its dotted mark) where it stands; a
// filter group's stop marks its head. The editable "过滤器" box shows its
// caret instead, which blinks.
TEST_F(TabOrderTest, EachStopShowsTheFocus) {
    int tabDown = 0;
    rg_ui::SetKeyStateForTests([&tabDown](int key) { return key == VK_TAB ? tabDown : 0; });
    struct Restore {
        ~Restore() { rg_ui::SetKeyStateForTests({}); }
    } restore;
    const std::vector<std::string> unmarked = {"过滤器"};
    QWidget* top = ControlAccess::Widget(*window);
    for (const bool filterMode : {false, true}) {
        SCOPED_TRACE(filterMode ? "filter mode" : "directory mode");
        if (filterMode) {
            Click(window->Banner.ToolButtons[4]); // "筛选面板"
        }
        Click(window->PatternCombo);
        QWidget* start = QApplication::focusWidget();
        ASSERT_NE(start, nullptr);
        std::vector<std::string> shown;
        for (int i = 0; i < 80; ++i) {
            const rg_WeiTuDuiXiangLei before = rg_ui::GrabWindowImage(*window);
            tabDown = 1;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            tabDown = 0;
            PumpMessages();
            QWidget* now = QApplication::focusWidget();
            ASSERT_NE(now, nullptr);
            if (now == start) {
                break;
            }
            const std::string name = NameOf(now);
            if (std::find(unmarked.begin(), unmarked.end(), name) != unmarked.end()) {
                continue;
            }
            // A group's stop is the line under its page; its head shows the mark.
            const QWidget* area = now->height() <= 1 ? now->parentWidget() : now;
            const QRect place(area->mapTo(top, QPoint(0, 0)), area->size());
            const rg_WeiTuDuiXiangLei after = rg_ui::GrabWindowImage(*window);
            const double ratio = static_cast<double>(after.GetWidth()) / top->width();
            int changed = 0;
            for (int y = static_cast<int>(place.top() * ratio);
                 y < std::min(after.GetHeight(), static_cast<int>((place.bottom() + 1) * ratio)); ++y) {
                for (int x = static_cast<int>(place.left() * ratio);
                     x < std::min(after.GetWidth(), static_cast<int>((place.right() + 1) * ratio)); ++x) {
                    changed += after.GetPixelColour(x, y) != before.GetPixelColour(x, y) ? 1 : 0;
                }
            }
            EXPECT_GT(changed, 0) << name << " took the focus and showed nothing";
            shown.push_back(name);
        }
        EXPECT_GT(shown.size(), 15u);
    }
}

} // namespace

// The directory tree's editor, ended by Escape (the name stays) or Enter
// (the folder is renamed), gives the focus back to the tree, not to the
// control after the editor in the window, so the tree's keys go on at once:
// F2 after either opens the editor again.
TEST_F(TabOrderTest, TheTreeTakesTheFocusBackWhenItsEditorEnds) {
    const mainwindow_test::fs::path data = base / "data";
    mainwindow_test::fs::create_directories(data / "A");
    rg_QiaolunShuXingKuang& box = window->DirectoryTree.TreeBox;
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return window->DirectoryTree.IsFilled == 1; }, 10000));
    ASSERT_GE(window->DirectoryTree.GoToPath(mainwindow_test::PathText(data / "A")), 0);
    // A key pressed where the focus is now.
    const auto press = [](Qt::Key key) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key);
        PumpMessages();
    };
    struct Ending {
        const char* name;
        Qt::Key key;
        const char* folder; // the name on disk after it
    } const endings[] = {{"Escape", Qt::Key_Escape, "A"}, {"Enter", Qt::Key_Return, "B"}};
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        box.Canvas.SetFocus();
        PumpMessages();
        ASSERT_EQ(FocusName(), "目录树");
        press(Qt::Key_F2);
        ASSERT_EQ(box.Editing, 1) << "F2 on the tree opens its editor";
        ASSERT_TRUE(box.LabelEditBox.HasFocus());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("B"));
        press(ending.key);
        EXPECT_EQ(box.Editing, 0);
        EXPECT_TRUE(mainwindow_test::fs::is_directory(data / ending.folder));
        EXPECT_EQ(FocusName(), "目录树") << "the focus went elsewhere";
        press(Qt::Key_F2);
        EXPECT_EQ(box.Editing, 1) << "F2 right after opens the editor again";
        box.CancelLabelEdit();
    }
}
