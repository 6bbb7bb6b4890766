// The rich-edit wrapper on a real (offscreen) window: its default font, the
// states of its right-click menu, where the menu opens and what its commands
// do, all through the window layer's menu-tracking seam.
#include "base/CMemBlock.h"
#include "base/InputState.h"
#include "base/MessagePump.h"
#include "base/ObjectStream.h"
#include "base/ui/CWinForm.h"
#include "base/ui/EditMessages.h"
#include "base/ui/Shell.h"
#include "base/ui/WinDefs.h"
#include "base/ui/rg_edit_box.h"
#include "controls/rg_QiaolunChaoJiBianJiKuang1.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Limit in milliseconds for each wait that pumps messages until a condition holds.
constexpr int kDeadlineMs = 5000;
// Command ids in menu order. States reads them in this order, so each letter in the rows' states
// strings maps to one item here.
const std::vector<int> kItemIds = {kEditMenuUndo,  kEditMenuCut,    kEditMenuCopy,
                                   kEditMenuPaste, kEditMenuDelete, kEditMenuSelectAll};

// One letter per item, in menu order: E enabled, - grey.
std::string States(rg_CaiChanLei& menu) {
    std::string s;
    for (int id : kItemIds) {
        s += menu.IsDisabled(id) ? '-' : 'E';
    }
    return s;
}

// What the track hook last saw: how many times it ran, and the submenu index and screen position
// the menu was opened at.
struct Track {
    int calls = 0;
    int submenu = -1;
    int x = 0;
    int y = 0;
};

class RichEditWrapperTest : public testing::Test {
protected:
    void SetUp() override {
        // The cursor is pinned at (200, 150), so the menu position can be checked.
        rg_ui::SetCursorPositionForTests([] { return rg_ui::CursorPosition{200, 150}; });
        // The hook stands in for menu tracking and records its arguments. It returns answer as the
        // item chosen, which stays 0 unless Choose sets it.
        rg_CaiChanLei::SetTrackHookForTests([this](rg_CaiChanLei&, int submenu, int x, int y) {
            ++track.calls;
            track.submenu = submenu;
            track.x = x;
            track.y = y;
            return answer;
        });
        ASSERT_TRUE(form.CreateForm());
        form.Show();
        form.Activate();
        ASSERT_TRUE(editor.Create(&form, 0, 0, 300, 200));
        editor.Show();
    }
    void TearDown() override {
        // Both hooks are cleared before the form goes, so no later test calls a lambda that
        // captured this fixture.
        rg_CaiChanLei::SetTrackHookForTests({});
        rg_ui::SetCursorPositionForTests({});
        form.DestroyWnd();
    }
    // The lParam position is not where the menu opens; that comes from the pinned cursor.
    void RightClick() { editor.SendMessage(WM_RBUTTONDOWN, 0, MakeLParam(10, 10)); }
    // Right-clicks with the menu answering `id` and waits for its command.
    void Choose(int id, const std::function<bool()>& done) {
        answer = id;
        RightClick();
        // done is polled while messages are pumped, for at most kDeadlineMs.
        EXPECT_TRUE(WaitWithMessagesUntil(done, kDeadlineMs));
    }

    CWinForm form;
    rg_QiaolunChaoJiBianJiKuang1 editor;
    Track track;
    int answer = 0;
};

TEST(RichEditWrapperMenu, DefinitionIsNineVersionOneRecords) {
    rg_ChaoJiBianJiKuangYouJianCaiChanLei menu;
    const CWString text = menu.MenuDefinition();
    EXPECT_FALSE(text.EndsWith(u"\n"));
    // lines starts at 1 and counts one per newline, so 100 lines means 99 newline characters and
    // no trailing one.
    int lines = 1;
    for (int i = 0; i < text.GetLength(); ++i) {
        lines += text.GetText()[i] == u'\n' ? 1 : 0;
    }
    EXPECT_EQ(lines, 100);

    std::vector<MenuItemRecord> items;
    ASSERT_TRUE(ParseMenuDefinition(text, items));
    ASSERT_EQ(items.size(), 9u);
    // One level-0 top item 9000, then eight level-1 entries. Two of them are separators with an
    // empty caption and id 0.
    const struct {
        int level;
        const char16_t* caption;
        int id;
        bool separator;
    } expected[] = {
        {0, u"顶级菜单", 9000, false},
        {1, u"撤销(&U)", 9001, false},
        {1, u"", 0, true},
        {1, u"剪切(&C)", 9002, false},
        {1, u"复制(&O)", 9003, false},
        {1, u"粘贴(&P)", 9004, false},
        {1, u"删除(&D)", 9005, false},
        {1, u"", 0, true},
        {1, u"全选(&A)", 9006, false},
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].Level, expected[i].level) << i;
        EXPECT_EQ(items[i].Caption, expected[i].caption) << i;
        EXPECT_EQ(items[i].CommandId, expected[i].id) << i;
        EXPECT_EQ(items[i].Separator, expected[i].separator) << i;
        EXPECT_FALSE(items[i].Disabled) << i;
    }
    EXPECT_EQ(menu.GetClassInfo().GetFullName(), u"rg_tarsk_app::rg_ChaoJiBianJiKuangYouJianCaiChanLei");
    EXPECT_TRUE(menu.IsKindOf<rg_CaiChanLei>());
}

TEST_F(RichEditWrapperTest, StartsWithTheDefaultFontAndNoNativeMenu) {
    EXPECT_EQ(editor.GetFontText(), u"微软雅黑, 11, 0, 0, 0, 0, 0");
    // The right-click menu is built on the first right click, not when the editor is created.
    EXPECT_FALSE(editor.RightClickMenu.HasMenu()) << "the menu is made on the first right click";
    EXPECT_EQ(editor.GetClassInfo().GetFullName(), u"rg_tarsk_app::rg_QiaolunChaoJiBianJiKuang1");
    EXPECT_TRUE(editor.IsKindOf<rg_ChaoJiBianJiKuang>());
}

TEST_F(RichEditWrapperTest, ItemStatesFollowTheEditorsState) {
    struct Row {
        const char* name;
        const char16_t* text;
        bool readOnly;
        int selStart;
        int selEnd;
        bool typed; // something to undo
        bool clipboard;
        const char* states; // undo cut copy paste delete all
    };
    const Row rows[] = {
        {"empty editor", u"", false, 0, 0, false, false, "-----E"},
        {"no selection", u"abc", false, 1, 1, false, false, "-----E"},
        {"selection", u"abc", false, 0, 2, false, false, "-EE-EE"},
        {"read-only selection", u"abc", true, 0, 2, false, false, "--E--E"},
        {"clipboard text", u"abc", false, 1, 1, false, true, "---E-E"},
        {"after typing", u"abc", false, 0, 0, true, false, "E----E"},
    };
    for (const Row& row : rows) {
        rg_ui::SetClipboardText(row.clipboard ? CWString(u"x") : CWString());
        // Read-only is cleared before the text and undo buffer are set and applied only
        // afterwards, so every row starts from the same text regardless of its flag. Typing z
        // after clearing the undo buffer leaves exactly one thing to undo.
        editor.SetReadOnly(false);
        editor.SetText(row.text);
        editor.EmptyUndoBuffer();
        if (row.typed) {
            editor.ReplaceSelection(u"z");
        }
        editor.SetReadOnly(row.readOnly);
        editor.SetSelection(row.selStart, row.selEnd);
        RightClick();
        // In the "selection" row, cut, copy and delete are enabled, but paste is grey because the
        // clipboard was emptied. Making that selection read-only leaves only copy and select all.
        EXPECT_EQ(States(editor.RightClickMenu), row.states) << row.name;
    }
    // Each row's right click reached the hook exactly once.
    EXPECT_EQ(track.calls, static_cast<int>(std::size(rows)));
    rg_ui::SetClipboardText(CWString());
}

TEST_F(RichEditWrapperTest, MenuOpensThreePixelsPastTheCursorAndTakesTheFocus) {
    rg_edit_box other;
    ASSERT_TRUE(other.Create(&form, 0, 210, 100, 24));
    // Focus is moved to another box first, so the last wait shows that opening the menu hands
    // focus to the editor.
    other.SetFocus();
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return other.HasFocus(); }, kDeadlineMs));
    RightClick();
    EXPECT_EQ(track.calls, 1);
    EXPECT_EQ(track.submenu, 0);
    // The menu opens 3 pixels right of and below the cursor: (200, 150) becomes (203, 153).
    EXPECT_EQ(track.x, 203);
    EXPECT_EQ(track.y, 153);
    EXPECT_TRUE(WaitWithMessagesUntil([&] { return editor.HasFocus(); }, kDeadlineMs));
}

TEST_F(RichEditWrapperTest, ChosenCommandsEditTheText) {
    editor.SetText(u"hello world");
    // The steps build on each other. Select all covers all 11 characters. Deleting 0 to 6 removes
    // "hello " and leaves "world". Undo restores the text.
    Choose(kEditMenuSelectAll, [&] {
        int s = 0, e = 0;
        editor.GetSelection(s, e);
        return s == 0 && e == 11;
    });

    rg_ui::SetClipboardText(u"kept");
    editor.SetSelection(0, 6);
    Choose(kEditMenuDelete, [&] { return editor.GetText() == u"world"; });
    EXPECT_EQ(rg_ui::GetClipboardText(), u"kept") << "delete leaves the clipboard alone";

    Choose(kEditMenuUndo, [&] { return editor.GetText() == u"hello world"; });

    editor.SetSelection(6, 11);
    // Copying 6 to 11 puts "world" on the clipboard. Cutting 0 to 5 leaves " world" (6
    // characters), so the caret at 6 is its end and the paste appends "hello".
    Choose(kEditMenuCopy, [&] { return rg_ui::GetClipboardText() == u"world"; });
    editor.SetSelection(0, 5);
    Choose(kEditMenuCut, [&] { return editor.GetText() == u" world"; });
    EXPECT_EQ(rg_ui::GetClipboardText(), u"hello");
    editor.SetSelection(6, 6);
    Choose(kEditMenuPaste, [&] { return editor.GetText() == u" worldhello"; });
    rg_ui::SetClipboardText(CWString());
}

TEST_F(RichEditWrapperTest, OnlyPlainMenuCommandsAreHandled) {
    editor.SetText(u"abc");
    editor.SetSelection(0, 3);
    // Notification code 1 in the high word: not a menu command.
    EXPECT_EQ(editor.SendMessage(WM_COMMAND, (1u << 16) | kEditMenuCut), 0);
    // 1234 is not one of the menu ids and changes nothing. The text still being "abc" shows that
    // neither this nor the notification above acted, while the plain delete id below clears the
    // whole selection.
    editor.SendMessage(WM_COMMAND, 1234);
    EXPECT_EQ(editor.GetText(), u"abc");
    editor.SendMessage(WM_COMMAND, kEditMenuDelete);
    EXPECT_EQ(editor.GetText(), u"");
}

TEST_F(RichEditWrapperTest, WithoutAWindowNothingHappensButStatesAreSet) {
    rg_QiaolunChaoJiBianJiKuang1 loose;
    // Without a window, the pop-up and the command both return 0 and the hook never runs. The menu
    // is still built and its states set for the empty editor, with only select all enabled.
    EXPECT_EQ(loose.PopupEditMenu(), 0);
    EXPECT_EQ(loose.OnMenuCommand(WM_COMMAND, kEditMenuSelectAll, 0), 0);
    EXPECT_EQ(track.calls, 0) << "no window, no pop-up";
    EXPECT_TRUE(loose.RightClickMenu.HasMenu());
    EXPECT_EQ(States(loose.RightClickMenu), "-----E");
}

TEST_F(RichEditWrapperTest, CopiesShareTheMenuAndKeepTheirOwnBindings) {
    editor.SavedText = u"saved";
    // The right click builds the menu before cloning, so there is a holder to share.
    RightClick();
    std::unique_ptr<rg_QiaolunChaoJiBianJiKuang1> clone(editor.Clone());
    EXPECT_EQ(clone->SavedText, u"saved");
    // Clone copies SavedText and shares the menu holder, yet is a distinct object.
    EXPECT_TRUE(clone->RightClickMenu.Equals(&editor.RightClickMenu)) << "the holder is shared";
    EXPECT_FALSE(clone->Equals(&editor));

    rg_QiaolunChaoJiBianJiKuang1 other;
    // AssignFrom returns 1 here. The assigned wrapper is created with no parent and still reaches
    // the hook.
    ASSERT_EQ(other.AssignFrom(&editor), 1);
    ASSERT_TRUE(other.Create(nullptr, 0, 0, 100, 80));
    other.SendMessage(WM_RBUTTONDOWN, 0, MakeLParam(1, 1));
    // The second call is this wrapper's; the first came from the editor's right click above, and
    // the clone opened nothing.
    EXPECT_EQ(track.calls, 2) << "an assigned wrapper still opens its menu";
    other.DestroyWnd();

    CMemBlock bytes;
    ObjectStream out = ObjectStream::Writer(bytes);
    editor.SaveToStream(out);
    rg_QiaolunChaoJiBianJiKuang1 loaded;
    // The reader runs over exactly the bytes the writer produced. IsGood after loading shows that
    // reading did not fail.
    ObjectStream in = ObjectStream::Reader(bytes.GetData(), static_cast<std::size_t>(bytes.GetSize()));
    loaded.LoadFromStream(in);
    EXPECT_TRUE(in.IsGood());
    EXPECT_EQ(loaded.SavedText, u"saved");
}

} // namespace
