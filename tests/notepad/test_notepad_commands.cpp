// The notepad's menus, commands and hot keys: the hot-key table and what the
// find boxes keep for themselves, closing ranges of tabs, line ends, the
// recent files of the main menu, new pages, inserted texts, counting, and
// printing to a PDF file.
#include "base/FileSystem.h"
#include "base/OleDate.h"
#include "base/ui/Dialogs.h"
#include "base/ui/Shell.h"
#include "base/ui/WinDefs.h"
#include "base/ui/detail/WindowBridge.h"
#include "base/ui/rg_CaiChanLei.h"
#include "notepad/NotepadCommandIds.h"
#include "notepad/NotepadHotKeys.h"
#include "notepad/NotepadTexts.h"
#include "tests/notepad/NotepadWindowFixture.h"
#include "tests/support/PrintTo.h"
#include "text/DateTimeFields.h"
#include "text/PathText.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QTest>
#include <QWidget>

#include <map>
#include <regex>
#include <set>
#include <vector>

namespace {

using namespace notepad_test;
using rg_ui::seams::ScriptMessageBoxAnswers;
using NotepadCommands = NotepadWindowTest;
// Short names for the modifier bit flags; they are OR-ed together, so a chord with Ctrl and Shift
// is passed as kCtrl | kShift.
constexpr int kCtrl = kModifierCtrl;
constexpr int kShift = kModifierShift;
constexpr int kAlt = kModifierAlt;

// Each row names a key and its modifier flags, then the command id, the taken flag and the Escape
// flag that LookUpNotepadHotKey must return for it; an id of 0 means no command is bound.
TEST(NotepadHotKeyTable, KeysCommandsAndWhatIsTaken) {
    struct Row {
        const char* name;
        int key;
        int modifiers;
        int id;
        // Whether the hot keys consume the chord; a row can be taken with id 0, as with Ctrl+Q, so
        // taking a key does not mean it runs anything.
        bool taken;
        // Set only for Esc with no modifier; Ctrl+Esc is taken but is not marked as Escape.
        bool escape;
    };
    // Function keys are written as VK_F1 plus an offset because the Win32 virtual-key codes for F1
    // to F24 run consecutively, so VK_F1 + 3 is F4. The rows show that adding Alt to Ctrl changes
    // the result: Ctrl+Alt+S is not taken, while Ctrl+Alt+F3 still runs find-next.
    const Row rows[] = {
        {"ctrl_f", 'F', kCtrl, kCmdFind, true, false},
        {"ctrl_g", 'G', kCtrl, kCmdToggleFindPanel, true, false},
        {"ctrl_h", 'H', kCtrl, kCmdReplace, true, false},
        {"ctrl_n", 'N', kCtrl, kCmdNewPage, true, false},
        {"ctrl_s", 'S', kCtrl, kCmdSave, true, false},
        {"ctrl_f4_closes", VK_F1 + 3, kCtrl, kCmdClose, true, false},
        {"ctrl_shift_s", 'S', kCtrl | kShift, kCmdSaveAs, true, false},
        {"ctrl_shift_n", 'N', kCtrl | kShift, kCmdNewTenPages, true, false},
        {"ctrl_other_taken", 'Q', kCtrl, 0, true, false},
        {"ctrl_c_taken_by_the_table", 'C', kCtrl, 0, true, false},
        {"ctrl_shift_other_taken", 'F', kCtrl | kShift, 0, true, false},
        {"ctrl_shift_f3_taken_unbound", VK_F1 + 2, kCtrl | kShift, 0, true, false},
        {"f2", VK_F1 + 1, 0, kCmdEvaluateSelection, true, false},
        {"f3", VK_F1 + 2, 0, kCmdFindNext, true, false},
        {"f4_alone_finds_backwards", VK_F1 + 3, 0, kCmdFindPrevious, true, false},
        {"shift_f4", VK_F1 + 3, kShift, kCmdFindPrevious, true, false},
        {"f5_with_shift", VK_F1 + 4, kShift, kCmdReload, true, false},
        {"f6_with_alt", VK_F1 + 5, kAlt, kCmdViewInBrowser, true, false},
        {"ctrl_alt_s_not_save", 'S', kCtrl | kAlt, 0, false, false},
        {"ctrl_alt_f3_finds", VK_F1 + 2, kCtrl | kAlt, kCmdFindNext, true, false},
        {"esc", VK_ESCAPE, 0, 0, true, true},
        {"ctrl_esc", VK_ESCAPE, kCtrl, 0, true, false},
        {"plain_letter", 'A', 0, 0, false, false},
        {"f1", VK_F1, 0, 0, false, false},
        {"f7", VK_F1 + 6, 0, 0, false, false},
        {"shift_letter", 'S', kShift, 0, false, false},
    };
    // SCOPED_TRACE adds the row's name to every failure inside the loop, so a wrong row can be
    // found in the output.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const NotepadHotKey hotKey = LookUpNotepadHotKey(row.key, row.modifiers);
        EXPECT_EQ(hotKey.CommandId, row.id);
        EXPECT_EQ(hotKey.Taken, row.taken);
        EXPECT_EQ(hotKey.Escape, row.escape);
    }
    // What a text box keeps for itself.
    EXPECT_TRUE(IsTextEditingKey('C', kCtrl));
    EXPECT_TRUE(IsTextEditingKey('V', kCtrl));
    EXPECT_TRUE(IsTextEditingKey('Z', kCtrl | kShift));
    EXPECT_TRUE(IsTextEditingKey(VK_INSERT, kShift));
    EXPECT_FALSE(IsTextEditingKey('S', kCtrl));
    // Adding Alt to Ctrl+C turns it into a chord the text box does not keep. F3 with no modifier
    // also goes to the hot keys rather than the box.
    EXPECT_FALSE(IsTextEditingKey('C', kCtrl | kAlt));
    EXPECT_FALSE(IsTextEditingKey(VK_F1 + 2, 0));
}

// F4 alone finds backwards and Ctrl+F4 closes; Esc is taken with and
// without the panel and hides it when shown.
TEST_F(NotepadCommands, DispatchRunsTheTable) {
    // The file holds "ab" twice, at offsets 0 and 3, so a backward search from the end stops on
    // the second one.
    const fs::path file = dir / "keys.txt";
    WriteBytes(file, "ab ab");
    Open(file);
    // second.txt is never written, so this opens a second tab that has no file on disk.
    window->OpenFiles({PathText(dir / "second.txt")}); // a page without a file
    ASSERT_EQ(window->DocumentCount(), 2);
    // Esc is reported as handled even though the find panel has not been created yet, and it must
    // not create the panel.
    EXPECT_EQ(window->DispatchHotKey(VK_ESCAPE, 0), 1);
    EXPECT_FALSE(window->FindPanel.HasWindow());

    // This goes back to the first tab, the one holding "ab ab", so that F4 searches that text.
    window->SelectPage(0, 1);
    window->FindPanel.FindTextBox.SetText(CWString::Const(u"ab"));
    ASSERT_EQ(window->DispatchHotKey('G', kCtrl), 1);
    // The search text is set again after Ctrl+G, once the panel is in place.
    window->FindPanel.FindTextBox.SetText(CWString::Const(u"ab"));
    rg_ui::seams::TakeRecordedMessageBoxes();
    // Boxes recorded so far are thrown away; a search that finds nothing could otherwise leave a
    // box behind.
    EXPECT_EQ(window->DispatchHotKey(VK_F1 + 3, 0), 1);
    EXPECT_EQ(window->DocumentCount(), 2) << "F4 alone never closes";
    // Searching backwards from the end of "ab ab" finds the match that starts at offset 3, not the
    // one at 0.
    EXPECT_EQ(window->CurrentEditor()->GetSelectionStart(), 3) << "searched backwards from the end";
    EXPECT_EQ(window->DispatchHotKey(VK_F1 + 3, kCtrl), 1);
    EXPECT_EQ(window->DocumentCount(), 1) << "Ctrl+F4 closes the current tab";

    // The panel shown by Ctrl+G is still visible after Ctrl+F4 closed a tab, so Esc has something
    // to hide.
    ASSERT_TRUE(window->FindPanel.IsVisible());
    EXPECT_EQ(window->DispatchHotKey(VK_ESCAPE, 0), 1);
    EXPECT_FALSE(window->FindPanel.IsVisible());
    // Ctrl+Q has no command, yet it returns 1 because the table takes it, while Q with no modifier
    // returns 0 and passes through.
    EXPECT_EQ(window->DispatchHotKey('Q', kCtrl), 1) << "unbound Ctrl keys are taken";
    EXPECT_EQ(window->DispatchHotKey('Q', 0), 0);
}

// The find boxes hand the other keys to the hot keys, which take every Ctrl
// chord: clipboard and editing keys must still reach the box.
TEST_F(NotepadCommands, ClipboardKeysInTheFindBoxesGoToTheBox) {
    // Find opens the panel; PumpMessages lets its windows be created before their boxes are used.
    window->OnMenuCommand(nullptr, 0, kCmdFind);
    PumpMessages();
    rg_edit_box& box = window->FindPanel.FindTextBox;
    // A return of 0 means the box handles the key itself; here that is Ctrl+V in the find box and
    // Ctrl+C in the replace box.
    EXPECT_EQ(window->FindPanel.OnTextBoxKeyDown(&box, 'V', kCtrl), 0);
    EXPECT_EQ(window->FindPanel.OnTextBoxKeyDown(&window->FindPanel.ReplaceTextBox, 'C', kCtrl), 0);
    // Ctrl+N returns 1 and really creates a page, which is why two documents are expected at the
    // end of the test.
    EXPECT_EQ(window->FindPanel.OnTextBoxKeyDown(&box, 'N', kCtrl), 1) << "the notepad's own keys still work";

    // The underlying Qt widget is needed so that QTest can send real key events, which go through
    // the same path as a user's keys.
    QWidget* widget = rg_ui::detail::ControlAccess::Widget(box);
    ASSERT_NE(widget, nullptr);
    box.SetText(CWString::Const(u"旧的内容"));
    box.SetFocus();
    // Ctrl+A selects all of the box's text and Ctrl+C copies it, so the clipboard must then hold
    // the whole of the old text.
    QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(widget, Qt::Key_C, Qt::ControlModifier);
    PumpMessages();
    EXPECT_EQ(rg_ui::GetClipboardText(), u"旧的内容");
    rg_ui::SetClipboardText(CWString::Const(u"粘贴的"));
    // Select all, then paste, replaces the old text, so the box ends up with exactly the clipboard
    // text.
    QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
    PumpMessages();
    EXPECT_EQ(box.GetText(), u"粘贴的");
    EXPECT_EQ(window->DocumentCount(), 2) << "Ctrl+N made one page";
}

// Close left, right and others stop at a Cancel, keep the tabs not reached,
// and select the tab that was current before.
TEST_F(NotepadCommands, CloseRangesStopAtCancelAndReselect) {
    // Each row runs one close command against the same five-tab setup and lists the tabs that
    // should remain open.
    struct Row {
        const char* name;
        int command;
        // These are indexes into the tabs vector, which holds the tabs in the order they were
        // opened, so they stay valid as tabs close.
        std::vector<int> openAfter; // the original numbers of the tabs left
    };
    // Five tabs 0..4, current 2, modified: 0, 3 and 4. The prompts come from
    // the last tab of the range backwards.
    const Row rows[] = {
        {"left", kCmdCloseLeft, {0, 2, 3, 4}},     // 1 closes unasked; 0: Cancel
        {"right", kCmdCloseRight, {0, 1, 2, 3}},   // 4: No, closed; 3: Cancel
        {"others", kCmdCloseOthers, {0, 1, 2, 3}}, // 4: No, closed; 3: Cancel
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // These No answers serve the prompts raised by CloseAllDocuments for tabs a previous row
        // left modified, so each row starts again from a clean window.
        ScriptMessageBoxAnswers({IDNO, IDNO, IDNO, IDNO, IDNO});
        window->CloseAllDocuments(0);
        std::vector<rg_JiShiBenWenDang*> tabs;
        for (int i = 0; i < 5; ++i) {
            const fs::path file = dir / ("tab" + std::to_string(i) + ".txt");
            WriteBytes(file, "t");
            tabs.push_back(&Open(file));
        }
        ASSERT_EQ(window->DocumentCount(), 5);
        // Typing into tabs 0, 3 and 4 marks them modified; only modified tabs raise a
        // Yes/No/Cancel prompt when closed.
        for (const int i : {0, 3, 4}) {
            window->SelectPage(i, 1);
            TypeAtEnd(*tabs[static_cast<std::size_t>(i)], "x");
        }
        // Tab 2 is made current; it lies outside every range, so it must never be closed.
        window->SelectPage(2, 1);
        rg_ui::seams::TakeRecordedMessageBoxes();
        // Close-left walks 1 and then 0: tab 1 is unmodified and closes without a prompt, and
        // Cancel on 0 stops the walk. Close-right and close-others start at 4: No closes it
        // unsaved, then Cancel on 3 stops the walk, so 1 survives in the others case.
        if (row.command == kCmdCloseLeft) {
            ScriptMessageBoxAnswers({IDCANCEL}); // tab 1 closes unasked, tab 0 cancels
        } else {
            ScriptMessageBoxAnswers({IDNO, IDCANCEL});
        }
        // PumpMessages below lets any work the command queued finish before the tabs are counted.
        window->OnMenuCommand(nullptr, 0, row.command);
        PumpMessages();
        // Each open tab is mapped back to its original index by comparing document pointers,
        // giving the list that openAfter is compared with.
        std::vector<int> left;
        for (int i = 0; i < window->DocumentCount(); ++i) {
            for (std::size_t k = 0; k < tabs.size(); ++k) {
                if (window->DocumentAt(i) == tabs[k]) {
                    left.push_back(static_cast<int>(k));
                }
            }
        }
        EXPECT_EQ(left, row.openAfter);
        EXPECT_EQ(window->CurrentDocument(), tabs[2]) << "the former current tab is selected again";
        // The tab strip's selection and the window's current index must agree after the close.
        EXPECT_EQ(window->Tabs.CurrentIndex, window->CurrentIndex);
        // The low four bits of each recorded box's type must be MB_YESNOCANCEL, so every prompt
        // offered Cancel.
        for (const auto& box : rg_ui::seams::TakeRecordedMessageBoxes()) {
            EXPECT_EQ(box.Type & 0xF, MB_YESNOCANCEL);
        }
    }
    // The first tab has nothing on its left.
    window->SelectPage(0, 1);
    const int before = window->DocumentCount();
    // With tab 0 current there is nothing on its left, so the command closes nothing and raises no
    // prompt.
    window->OnMenuCommand(nullptr, 0, kCmdCloseLeft);
    EXPECT_EQ(window->DocumentCount(), before);
}

// Converting the line ends rewrites the editor text, sets the document's LineBreak and the
// editor's EOL mode, and checks only the Unix menu item. The document counts as modified until it
// is saved.
TEST_F(NotepadCommands, LineEndCommandConvertsAndChecksOnlyItself) {
    const fs::path file = dir / "crlf.txt";
    WriteBytes(file, "a\r\nb\r\nc");
    rg_JiShiBenWenDang& document = Open(file);
    ASSERT_EQ(document.LineBreak, kLineBreakWindows);
    // PumpMessages lets the menu checks and the status bar catch up with the command before they
    // are read.
    window->OnMenuCommand(nullptr, 0, kCmdLineEndUnix);
    PumpMessages();
    EXPECT_EQ(document.Editor.GetText(), u"a\nb\nc");
    EXPECT_EQ(document.LineBreak, kLineBreakUnix);
    EXPECT_EQ(document.Editor.GetEolMode(), SC_EOL_LF);
    EXPECT_TRUE(window->Menus.IsChecked(kCmdLineEndUnix));
    EXPECT_FALSE(window->Menus.IsChecked(kCmdLineEndWin));
    EXPECT_FALSE(window->Menus.IsChecked(kCmdLineEndMac));
    // The conversion changed the text, so the document is modified even though the user typed
    // nothing.
    EXPECT_EQ(document.State, kDocumentModified);
    EXPECT_EQ(window->StatusBar.GetPartText(2), u"Unix(\\n)");

    // Saved, then again: nothing changes, not even the undo history.
    window->OnMenuCommand(nullptr, 0, kCmdSave);
    PumpMessages();
    // The bytes on disk now use LF only, and saving clears the modified state.
    EXPECT_EQ(ReadBytes(file), "a\nb\nc");
    EXPECT_EQ(document.State, kDocumentUnmodified);
    // Choosing the mode the document already has leaves it unmodified, because the text was not
    // touched.
    window->OnMenuCommand(nullptr, 0, kCmdLineEndUnix);
    PumpMessages();
    EXPECT_EQ(document.State, kDocumentUnmodified);
    EXPECT_EQ(document.Editor.GetText(), u"a\nb\nc");

    // Mac line ends turn each LF into a lone CR, and the next save writes those bytes to the file.
    window->OnMenuCommand(nullptr, 0, kCmdLineEndMac);
    EXPECT_EQ(document.Editor.GetText(), u"a\rb\rc");
    window->OnMenuCommand(nullptr, 0, kCmdSave);
    EXPECT_EQ(ReadBytes(file), "a\rb\rc");
}

TEST_F(NotepadCommands, RecentFilesMenuHoldsThirtyExistingDistinctFiles) {
    // The hook makes every popup return 0 at once, so showing a menu builds its items without
    // waiting for a choice.
    rg_CaiChanLei::SetTrackHookForTests([](rg_CaiChanLei&, int, int, int) { return 0; });
    window->RecentFiles.Clear(0);
    // With an empty list the first recent-file id opens nothing. The menu then shows one disabled
    // placeholder item.
    window->OnMenuCommand(nullptr, 0, kCmdFirstRecentFile); // nothing to open, nothing happens
    window->ShowTabMenu(&window->Tabs, -1);
    EXPECT_EQ(window->Menus.GetCaption(kCmdFirstRecentFile), u"无");
    EXPECT_TRUE(window->Menus.IsDisabled(kCmdFirstRecentFile));

    // Each pass appends a new file rN and then r0 again. Duplicates are kept once and the latest
    // append comes first, so r0 stays at the top. The list is capped at 30, which leaves r0
    // followed by r39 down to r11.
    for (int i = 0; i < 40; ++i) {
        const fs::path file = dir / ("r" + std::to_string(i) + ".txt");
        WriteBytes(file, "r");
        window->RecentFiles.Append(PathText(file));
        window->RecentFiles.Append(PathText(dir / "r0.txt")); // repeats count once
    }
    // gone.txt does not exist, so it is not shown even though it is the last one appended.
    window->RecentFiles.Append(PathText(dir / "gone.txt"));
    window->ShowTabMenu(&window->Tabs, -1);
    std::vector<std::pair<int, CWString>> shown;
    bool inRecent = false;
    // The items after the kCmdRecentMenu entry that sit at level 2 are the recent files; the first
    // item at another level ends the submenu.
    for (const MenuItemRecord& item : window->Menus.GetItems()) {
        if (item.CommandId == kCmdRecentMenu) {
            inRecent = true;
        } else if (inRecent && item.Level == 2) {
            shown.emplace_back(item.CommandId, item.Caption);
        } else if (inRecent) {
            break;
        }
    }
    // 1 entry for r0 plus the 29 entries r39 down to r11 make the 30 items expected.
    ASSERT_EQ(shown.size(), 30u);
    // The first item uses kCmdFirstRecentFile and later items take 60101 up to 60129 in order, so
    // shown[29] is r11.
    EXPECT_EQ(shown[0], std::pair(static_cast<int>(kCmdFirstRecentFile), PathText(dir / "r0.txt")));
    EXPECT_EQ(shown[1], std::pair(60101, PathText(dir / "r39.txt")));
    EXPECT_EQ(shown[29], std::pair(60129, PathText(dir / "r11.txt")));
    EXPECT_FALSE(window->Menus.IsDisabled(kCmdFirstRecentFile));

    // A rebuild drops the extra items first; a chosen item opens its file.
    window->RecentFiles.Clear(0);
    // r6 is appended last and so comes first, which puts r5 on id 60101.
    window->RecentFiles.Append(PathText(dir / "r5.txt"));
    window->RecentFiles.Append(PathText(dir / "r6.txt"));
    window->ShowTabMenu(&window->Tabs, -1);
    EXPECT_TRUE(window->Menus.HasItem(60101));
    EXPECT_FALSE(window->Menus.HasItem(60102));
    // Choosing 60101 opens r5. No id 60102 may be left over from the 30-item build, because a
    // rebuild removes the extra items before adding new ones.
    window->OnMenuCommand(nullptr, 0, 60101);
    EXPECT_EQ(window->CurrentDocument()->Path, PathText(dir / "r5.txt"));
    // Clearing the hook restores normal menus for any test that runs later.
    rg_CaiChanLei::SetTrackHookForTests({});
}

// A right click on a head opens the tab menu on that tab, one on the empty
// strip or the menu button the main menu.
TEST_F(NotepadCommands, MenusOpenFromTheStripAndTheMenuButton) {
    std::vector<int> opened;
    // The hook records which submenu each popup shows. For submenu 0 it returns the
    // character-count command, as if the user chose it; for any other submenu it returns 0,
    // meaning nothing was chosen.
    rg_CaiChanLei::SetTrackHookForTests([&opened](rg_CaiChanLei&, int submenu, int, int) {
        opened.push_back(submenu);
        return submenu == 0 ? static_cast<int>(kCmdCountCharacters) : 0;
    });
    window->OnMenuCommand(nullptr, 0, kCmdNewPage);
    window->SelectPage(0, 1);
    // A right click on head 1 first makes tab 1 current, then opens submenu 0 for it.
    window->ShowTabMenu(&window->Tabs, 1);
    EXPECT_EQ(window->CurrentIndex, 1) << "the tab clicked is the one the menu acts on";
    // Index -1 stands for the empty part of the strip, which opens submenu 1, the main menu.
    window->ShowTabMenu(&window->Tabs, -1);
    // Called with a sender other than the tab strip, ShowTabMenu records no popup.
    window->ShowTabMenu(&window->FindPanel, 0); // only the tab strip opens menus
    window->MenuButton.Clicked.Fire(&window->MenuButton);
    // Where a right press on the title bar reaches the window, it opens the main menu too.
    window->SendMessage(164, 2, 0);
    // The four entries come from the head, the empty strip, the menu button and the message, in
    // that order. The find panel adds nothing.
    EXPECT_EQ(opened, (std::vector<int>{0, 1, 1, 1}));
    rg_ui::seams::TakeRecordedMessageBoxes();
    // The choice made in the tab menu is posted, so the character count only runs, and shows its
    // one box, after the message pump.
    PumpMessages(); // the chosen item arrives as a menu command
    const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].Text.StartsWith(u"全文字数："));
    rg_CaiChanLei::SetTrackHookForTests({});

    // The button keeps the strip's right end.
    EXPECT_EQ(window->MenuButton.GetLeft() + window->MenuButton.GetWidth(), window->GetClientWidth());
    EXPECT_EQ(window->Tabs.GetWidth(), window->MenuButton.GetLeft());
}

// The first page has no file, so its caption becomes its name. Opening old.txt adds a second tab
// at index 1.
TEST_F(NotepadCommands, SaveAllAsWritesEveryTabIntoTheChosenFolder) {
    TypeAtEnd(*window->CurrentDocument(), "new page");
    const fs::path file = dir / "old.txt";
    WriteBytes(file, "old");
    Open(file);
    const fs::path target = dir / "target";
    fs::create_directories(target);
    // The scripted answer returns the target folder as the single chosen path.
    rg_ui::seams::ScriptFileDialogAnswers({{PathText(target)}});
    window->OnMenuCommand(nullptr, 0, kCmdSaveAllAs);
    // The unsaved page is saved under its caption with ".txt" added.
    EXPECT_EQ(ReadBytes(target / "新页1.txt"), "new page") << "a name without a dot gets \".txt\"";
    EXPECT_EQ(ReadBytes(target / "old.txt"), "old");
    // The opened document now points to the copy in the target folder, while its original file
    // keeps its old bytes.
    EXPECT_EQ(window->DocumentAt(1)->Path, PathText(target / "old.txt"));
    EXPECT_EQ(ReadBytes(file), "old");
    // A cancelled folder choice saves nothing.
    rg_ui::seams::ScriptFileDialogAnswers({{}});
    window->OnMenuCommand(nullptr, 0, kCmdSaveAllAs);
    EXPECT_EQ(window->DocumentAt(1)->Path, PathText(target / "old.txt"));
    // Into a folder that holds those names already: the folder's files stay,
    // the pages get the next free names.
    const fs::path other = dir / "other";
    fs::create_directories(other);
    WriteBytes(other / "old.txt", "theirs");
    WriteBytes(other / "新页1.txt", "theirs too");
    // The folder already holds both names, so each page is written under the name with " (1)"
    // added before the extension, and the existing files keep their contents.
    rg_ui::seams::ScriptFileDialogAnswers({{PathText(other)}});
    window->OnMenuCommand(nullptr, 0, kCmdSaveAllAs);
    EXPECT_EQ(ReadBytes(other / "old.txt"), "theirs");
    EXPECT_EQ(ReadBytes(other / "新页1.txt"), "theirs too");
    EXPECT_EQ(ReadBytes(other / "新页1 (1).txt"), "new page");
    EXPECT_EQ(ReadBytes(other / "old (1).txt"), "old");
    EXPECT_EQ(window->DocumentAt(1)->Path, PathText(other / "old (1).txt"));
}

// Someone sharing the chosen folder's parent swaps the folder for a link
// once the first page is written: the later pages are not written where the
// link leads, and the failure says why.
TEST_F(NotepadCommands, SaveAllAsWritesNothingWhereAChosenFolderSwappedForALinkLeads) {
    // Two pages are saved: the new page first, then old.txt at index 1.
    TypeAtEnd(*window->CurrentDocument(), "new page");
    const fs::path file = dir / "old.txt";
    WriteBytes(file, "old");
    Open(file);
    const fs::path chosen = dir / "team" / "out";
    const fs::path elsewhere = dir / "elsewhere";
    fs::create_directories(chosen);
    fs::create_directories(elsewhere);
    bool swapped = false;
    // The hook runs before each path is claimed. On the first path under the chosen folder it
    // renames that folder to out.old and creates a link named out in its place, pointing to
    // ../elsewhere, which resolves to dir/elsewhere.
    SetBeforeClaimForTests([&](const CWString& path) {
        if (!swapped && path.StartsWith(PathText(chosen).View())) {
            swapped = true;
            fs::rename(chosen, dir / "team" / "out.old");
            fs::create_directory_symlink("../elsewhere", chosen);
        }
    });
    rg_ui::seams::ScriptFileDialogAnswers({{PathText(chosen)}});
    rg_ui::seams::TakeRecordedMessageBoxes();
    // The hook is cleared straight after the command so later saves are not affected by it.
    window->OnMenuCommand(nullptr, 0, kCmdSaveAllAs);
    SetBeforeClaimForTests({});
    ASSERT_TRUE(swapped);
    // The first page is expected in out.old, the renamed real folder, and not behind the link.
    EXPECT_EQ(ReadBytes(dir / "team" / "out.old" / "新页1.txt"), "new page") << "written before the swap";
    // The link target must stay empty, so no later page was written through the link.
    EXPECT_TRUE(fs::is_empty(elsewhere));
    const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].Text.StartsWith(u"保存失败：")) << boxes[0].Text.ToUtf8();
    EXPECT_TRUE(boxes[0].Text.Contains(u"列表读入后这个文件夹有了变化")) << boxes[0].Text.ToUtf8();
    // One failure box appears, its text beginning with the save-failure prefix and naming the
    // folder change, and the page that was not saved keeps its old path.
    EXPECT_EQ(window->DocumentAt(1)->Path, PathText(file)) << "the failed page stays tied to its file";
}

// The two scripted answers are two chosen files for the first Open, then an empty list that acts
// as Cancel for the second.
TEST_F(NotepadCommands, OpenDialogOpensEveryChosenFile) {
    const fs::path a = dir / "a.txt";
    const fs::path b = dir / "b.log";
    WriteBytes(a, "a");
    WriteBytes(b, "b");
    rg_ui::seams::TakeRecordedFileDialogs();
    // Clearing the record first means only this test's two dialogs are counted below.
    rg_ui::seams::ScriptFileDialogAnswers({{PathText(a), PathText(b)}, {}});
    window->OnMenuCommand(nullptr, 0, kCmdOpen);
    ASSERT_EQ(window->DocumentCount(), 2);
    // When several files are opened, the first one chosen ends up as the current tab.
    EXPECT_EQ(window->CurrentDocument()->Path, PathText(a));
    window->OnMenuCommand(nullptr, 0, kCmdOpen); // cancelled
    EXPECT_EQ(window->DocumentCount(), 2);
    const auto dialogs = rg_ui::seams::TakeRecordedFileDialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_FALSE(dialogs[0].Save);
    EXPECT_EQ(dialogs[0].Title, u"打开文件，可选多个：");
    EXPECT_TRUE(dialogs[0].Filter.StartsWith(u"常见文件(*.htm;*.html;*.txt;*.ini;*.css;*.js)|"));
}

// The fixture starts with one page, so ten new pages make eleven. Their captions continue the
// numbering from 2 to 11.
TEST_F(NotepadCommands, TenNewPagesAreNumberedOnAndTheFirstIsSelected) {
    window->OnMenuCommand(nullptr, 0, kCmdNewTenPages);
    ASSERT_EQ(window->DocumentCount(), 11);
    for (int i = 1; i <= 10; ++i) {
        EXPECT_EQ(window->Tabs.GetHead(i)->GetCaption(), u"新页" + CWString::FromUtf8(std::to_string(i + 1)));
    }
    // The first of the new pages, at index 1, is selected, both in the window and on the tab
    // strip.
    EXPECT_EQ(window->CurrentIndex, 1);
    EXPECT_EQ(window->Tabs.CurrentIndex, 1);
    // Ctrl+N carries the numbering on to 12 and selects the new tab at index 11.
    EXPECT_EQ(window->DispatchHotKey('N', kCtrl), 1);
    EXPECT_EQ(window->Tabs.GetHead(11)->GetCaption(), u"新页12");
    EXPECT_EQ(window->CurrentIndex, 11);
}

// Each row replaces a full selection with the command's text. An empty selection still produces
// the image tag with an empty src, and the line-break tag drops the selected "x".
TEST_F(NotepadCommands, InsertedTextsAndTheCharacterCount) {
    rg_QiaolunHuoHuaBianJiKuang1& editor = *window->CurrentEditor();
    struct Row {
        int id;
        const char16_t* selected;
        const char16_t* expected;
    };
    const Row rows[] = {
        {kCmdInsertImageTag, u"a.png", u"<img src=\"a.png\"  alt=\"\"  title=\"\">"},
        {kCmdInsertImageTag, u"", u"<img src=\"\"  alt=\"\"  title=\"\">"},
        {kCmdInsertLinkTag, u"链接", u"<a href=\"\"  target=\"_blank\">链接</a>"},
        {kCmdInsertParagraphTag, u"段", u"<p>段</p>"},
        {kCmdInsertLineBreakTag, u"x", u"<br>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        editor.SetText(CWString(row.selected));
        // Selecting from 0 to the text length selects the whole text, which the inserted text then
        // replaces.
        editor.SetSelection(0, editor.GetTextLength());
        window->OnMenuCommand(nullptr, 0, row.id);
        EXPECT_EQ(editor.GetText(), CWString(row.expected)) << "the selection is replaced";
    }
    // Without a selection the text goes in at the caret, which stays before it.
    editor.SetText(CWString::Const(u"ab"));
    editor.SetSelection(1, 1);
    window->OnMenuCommand(nullptr, 0, kCmdInsertLineBreakTag);
    EXPECT_EQ(editor.GetText(), u"a<br>b");
    // The caret stays at 1, before the inserted "<br>", instead of moving past it.
    EXPECT_EQ(editor.GetCurrentPos(), 1);

    // The expected text is formatted just before and just after the command, so the check still
    // passes if the clock moves on to a new second during the command. The text is returned as
    // UTF-8 for the regex checks.
    const auto insertsNow = [&](int id, const char16_t* templateText) {
        editor.SetText(CWString());
        const CWString before = FormatDateTimeText(CWString(templateText), LocalNowOleDate());
        window->OnMenuCommand(nullptr, 0, id);
        const CWString after = FormatDateTimeText(CWString(templateText), LocalNowOleDate());
        const CWString text = editor.GetText();
        EXPECT_TRUE(text == before || text == after) << text.ToUtf8();
        return text.ToUtf8();
    };
    // Only the shape is checked, because the values depend on the clock: a four-digit year, then
    // month and day of any width.
    EXPECT_TRUE(std::regex_match(insertsNow(kCmdInsertDate, u"[年]/[月]/[日]"), std::regex(R"(\d{4}/\d+/\d+)")));
    EXPECT_TRUE(std::regex_match(insertsNow(kCmdInsertTime, u"[时]:[分]:[秒]"), std::regex(R"(\d+:\d+:\d+)")));
    insertsNow(kCmdInsertDateTime, u"[年]/[月]/[日] [时]:[分]:[秒]");

    // The count is of UTF-16 code units: "中" is one, "😀" two, "\r\n" two.
    editor.SetText(CWString::Const(u"中a😀\r\n"));
    rg_ui::seams::TakeRecordedMessageBoxes();
    // The count is shown in one OK box with a caption, and the text is the prefix followed by the
    // number.
    window->OnMenuCommand(nullptr, 0, kCmdCountCharacters);
    const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // 1 for 中, 1 for a, 2 for 😀 and 2 for \r\n make 6.
    EXPECT_EQ(boxes[0].Text, u"全文字数：6");
    EXPECT_EQ(boxes[0].Caption, u"信息:");
    EXPECT_EQ(boxes[0].Type, MB_OK);
}

TEST_F(NotepadCommands, CopyPathAndOpenFolder) {
    rg_ui::seams::TakeRecordedMessageBoxes();
    // A page with no file has no folder to open, so a box asks for it to be saved first.
    window->OnMenuCommand(nullptr, 0, kCmdOpenFolder);
    auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, u"请先保存文件再打开所在文件夹！");
    window->OnMenuCommand(nullptr, 0, kCmdCopyPath);
    // For a page with no file, the path copied is its caption.
    EXPECT_EQ(rg_ui::GetClipboardText(), u"新页1");

    const fs::path file = dir / "where.txt";
    WriteBytes(file, "w");
    Open(file);
    // Once the page has a file, opening its folder shows no box and copying the path puts the full
    // file path on the clipboard.
    window->OnMenuCommand(nullptr, 0, kCmdOpenFolder);
    EXPECT_TRUE(rg_ui::seams::TakeRecordedMessageBoxes().empty());
    window->OnMenuCommand(nullptr, 0, kCmdCopyPath);
    EXPECT_EQ(rg_ui::GetClipboardText(), PathText(file));
}

TEST_F(NotepadCommands, OptionsToggleAndAreStored) {
    const bool before = window->Menus.IsChecked(kCmdAskBeforeClosing);
    window->OnMenuCommand(nullptr, 0, kCmdAskBeforeClosing);
    EXPECT_NE(window->Menus.IsChecked(kCmdAskBeforeClosing), before);
    window->OnMenuCommand(nullptr, 0, kCmdAlwaysOnTop);
    // Each call of Always on Top flips the window's top-most state, so two calls bring it back.
    EXPECT_TRUE(window->IsTopMost());
    window->OnMenuCommand(nullptr, 0, kCmdAlwaysOnTop);
    EXPECT_FALSE(window->IsTopMost());
    const bool wrap = window->Menus.IsChecked(kCmdWrap);
    window->OnMenuCommand(nullptr, 0, kCmdWrap);
    // The wrap option switches the editor between no wrapping and wrapping by character, starting
    // from whatever the menu check showed.
    EXPECT_EQ(window->CurrentEditor()->SendEditor(SCI_GETWRAPMODE), wrap ? SC_WRAP_NONE : SC_WRAP_CHAR);
    window->OnMenuCommand(nullptr, 0, kCmdDefaultForTxt); // embedded: nothing
    EXPECT_FALSE(window->Menus.IsChecked(kCmdDefaultForTxt));
    EXPECT_TRUE(window->Menus.IsDisabled(kCmdDefaultForTxt));
}

// ---- Printing ---------------------------------------------------------------

// Every stream of the PDF by object number, inflated where it was compressed.
std::map<int, std::string> PdfStreams(const std::string& pdf) {
    // The result is keyed by object number. Only objects with a stream appear; a compressed stream
    // that fails to inflate is left out.
    std::map<int, std::string> streams;
    // Each "N 0 obj" header starts an object; the generation number must be 0 for a match.
    const std::regex object(R"((\d+) 0 obj)");
    for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), object); it != std::sregex_iterator(); ++it) {
        const std::size_t objectAt = static_cast<std::size_t>(it->position());
        const std::size_t objectEnd = pdf.find("endobj", objectAt);
        // The stream counts only if it begins before the object's endobj. Otherwise the search has
        // reached a later object.
        const std::size_t at = pdf.find("stream", objectAt);
        if (at == std::string::npos || at > objectEnd) {
            continue;
        }
        // Six is the length of the word "stream". The data starts after the end-of-line that
        // follows it, which is CRLF or a single byte.
        std::size_t begin = at + 6;
        begin += pdf.compare(begin, 2, "\r\n") == 0 ? 2 : 1;
        const std::size_t end = pdf.find("endstream", begin);
        const std::string raw = pdf.substr(begin, end - begin);
        const int number = std::stoi((*it)[1]);
        // Only the text between the object header and the stream keyword is searched for
        // /FlateDecode, so a filter named in another object has no effect here.
        if (pdf.substr(objectAt, at - objectAt).find("/FlateDecode") == std::string::npos) {
            streams[number] = raw;
            continue;
        }
        // The buffer is twenty times the compressed size plus 4096; for 100 compressed bytes that
        // is 6096. A stream that inflates to more than that fails to decompress and is skipped.
        std::string out(raw.size() * 20 + 4096, '\0');
        uLongf size = static_cast<uLongf>(out.size());
        // uncompress sets size to the number of bytes actually produced, and the buffer is cut to
        // that size.
        if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                       static_cast<uLong>(raw.size())) == Z_OK) {
            out.resize(size);
            streams[number] = out;
        }
    }
    return streams;
}

// The first four hex digits give a UTF-16 unit. A high surrogate followed by four more digits is
// joined with its low surrogate: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
char32_t UnicodeOfHex(const std::string& hex) {
    char32_t c = static_cast<char32_t>(std::stoul(hex.substr(0, 4), nullptr, 16));
    if (hex.size() >= 8 && c >= 0xD800 && c < 0xDC00) {
        c = 0x10000 + ((c - 0xD800) << 10) +
            (static_cast<char32_t>(std::stoul(hex.substr(4, 4), nullptr, 16)) - 0xDC00);
    }
    return c;
}

// A ToUnicode CMap: glyph -> character.
std::map<unsigned, char32_t> ReadToUnicode(const std::string& cmap) {
    // The map goes from glyph id to code point. Array ranges are read first, then single entries,
    // and a single entry overwrites a range entry for the same glyph.
    std::map<unsigned, char32_t> unicodeOf;
    // Only the array form of a range is matched: a start glyph, an end glyph, then a bracketed
    // list of targets.
    const std::regex range(R"(<([0-9a-fA-F]{4})>\s*<([0-9a-fA-F]{4})>\s*\[([^\]]*)\])");
    const std::regex hex(R"(<([0-9a-fA-F]+)>)");
    for (auto it = std::sregex_iterator(cmap.begin(), cmap.end(), range); it != std::sregex_iterator(); ++it) {
        unsigned glyph = static_cast<unsigned>(std::stoul((*it)[1], nullptr, 16));
        const std::string targets = (*it)[3];
        for (auto t = std::sregex_iterator(targets.begin(), targets.end(), hex); t != std::sregex_iterator(); ++t) {
            // The targets go to consecutive glyphs from the start; a list "[<0041> <0042>]"
            // starting at glyph 0005 maps 5 to A and 6 to B.
            unicodeOf[glyph++] = UnicodeOfHex((*t)[1]);
        }
    }
    // Single entries pair a four-digit glyph with a four- to eight-digit target, so a surrogate
    // pair fits.
    const std::regex single(R"(<([0-9a-fA-F]{4})>\s*<([0-9a-fA-F]{4,8})>)");
    // The search starts at the first "beginbfchar" and runs to the end of the map, so pairs before
    // it are not read as single entries.
    if (const std::size_t chars = cmap.find("beginbfchar"); chars != std::string::npos) {
        for (auto it = std::sregex_iterator(cmap.begin() + static_cast<std::ptrdiff_t>(chars), cmap.end(), single);
             it != std::sregex_iterator(); ++it) {
            unicodeOf[static_cast<unsigned>(std::stoul((*it)[1], nullptr, 16))] = UnicodeOfHex((*it)[2]);
        }
    }
    return unicodeOf;
}

// The text the PDF shows: the glyph strings of its pages read back through
// the ToUnicode map of the font each was shown in.
std::u16string PdfText(const std::string& pdf) {
    // The stream map is built once and serves both the ToUnicode lookups and the page contents.
    const std::map<int, std::string> streams = PdfStreams(pdf);
    std::map<std::string, std::map<unsigned, char32_t>> fonts; // resource name -> map
    // Each font reference "/F1 12 0 R" links a resource name to the number of its font object.
    const std::regex resource(R"(/(F\d+)\s+(\d+) 0 R)");
    for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), resource); it != std::sregex_iterator(); ++it) {
        // The header is searched with a newline in front, so "1 0 obj" cannot match inside "11 0
        // obj".
        const std::string header = "\n" + (*it)[2].str() + " 0 obj";
        const std::size_t fontAt = pdf.find(header);
        const std::size_t toUnicode = pdf.find("/ToUnicode ", fontAt);
        // A /ToUnicode entry after that object's endobj belongs to another object, so the font is
        // skipped.
        if (fontAt == std::string::npos || toUnicode == std::string::npos || toUnicode > pdf.find("endobj", fontAt)) {
            continue;
        }
        // Eleven is the length of "/ToUnicode ", so the number that follows it is the CMap's
        // object number.
        const auto cmap = streams.find(std::stoi(pdf.substr(toUnicode + 11)));
        if (cmap != streams.end()) {
            fonts[(*it)[1]] = ReadToUnicode(cmap->second);
        }
    }
    std::u16string text;
    // A token is either a font switch with Tf or a hex string shown with Tj. The font set by a Tf
    // applies to the Tj strings after it.
    const std::regex token(R"(/(F\d+)\s+[\d.]+\s+Tf|<([0-9a-fA-F]+)>\s*Tj)");
    // Streams are read in object-number order, and the font is reset at the start of each stream.
    for (const auto& [number, stream] : streams) {
        const std::map<unsigned, char32_t>* font = nullptr;
        for (auto it = std::sregex_iterator(stream.begin(), stream.end(), token); it != std::sregex_iterator(); ++it) {
            // A Tf naming a font that has no map clears the font, so the strings shown in it add
            // nothing.
            if ((*it)[1].matched) {
                const auto found = fonts.find((*it)[1]);
                font = found == fonts.end() ? nullptr : &found->second;
                continue;
            }
            const std::string glyphs = (*it)[2];
            // Each four hex digits are one glyph id; leftover digits shorter than four are
            // ignored.
            for (std::size_t i = 0; font && i + 4 <= glyphs.size(); i += 4) {
                const auto found = font->find(static_cast<unsigned>(std::stoul(glyphs.substr(i, 4), nullptr, 16)));
                // A glyph the map does not have is written as '?'.
                const char32_t c = found == font->end() ? U'?' : found->second;
                // Code points above the BMP are written as a UTF-16 surrogate pair: 0x1F600
                // becomes D83D DE00.
                if (c >= 0x10000) {
                    text += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
                    text += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
                } else {
                    text += static_cast<char16_t>(c);
                }
            }
        }
    }
    return text;
}

TEST_F(NotepadCommands, PrintsTheTextToAPdfFile) {
    rg_QiaolunHuoHuaBianJiKuang1& editor = *window->CurrentEditor();
    editor.SetText(CWString::Const(u"打印测试 PrintTest 123\r\n第三遍"));
    const fs::path pdf = dir / "printed.pdf";
    // The scripted print dialog answers with the PDF path as the output file, so the print run
    // writes that file.
    rg_ui::seams::ScriptPrintDialogAnswers({PathText(pdf)});
    window->OnMenuCommand(nullptr, 0, kCmdPrint);
    // Scripting is turned off straight after the command so later dialogs are not answered by it.
    rg_ui::seams::StopScriptingPrintDialogs();
    const std::string bytes = ReadBytes(pdf);
    // rfind from position 0 checks only whether the file starts with "%PDF".
    ASSERT_EQ(bytes.rfind("%PDF", 0), 0u);
    // The text is read back through the fonts' ToUnicode maps and not from the raw bytes, since
    // the strings are glyph ids.
    const std::u16string text = PdfText(bytes);
    EXPECT_NE(text.find(u"打印测试"), std::u16string::npos) << CWString(text).ToUtf8();
    EXPECT_NE(text.find(u"PrintTest"), std::u16string::npos);
    EXPECT_NE(text.find(u"第三遍"), std::u16string::npos);
    EXPECT_EQ(editor.SendEditor(2149), 0) << "the screen's colour mode is back";

    // A cancelled dialog prints nothing.
    fs::remove(pdf);
    // An empty path answers the dialog as Cancel, so no file may be created.
    rg_ui::seams::ScriptPrintDialogAnswers({CWString()});
    window->OnMenuCommand(nullptr, 0, kCmdPrint);
    rg_ui::seams::StopScriptingPrintDialogs();
    EXPECT_FALSE(fs::exists(pdf));
}

TEST(NotepadTexts, CalculationHelpHasItsFifteenLines) {
    const CWString text = CalculationHelpText();
    std::vector<std::u16string> lines;
    std::u16string_view rest = text.View();
    // The text is split at each CRLF; the part after the last CRLF is added after the loop, so
    // fifteen lines means fourteen separators.
    for (std::size_t end; (end = rest.find(u"\r\n")) != std::u16string_view::npos; rest = rest.substr(end + 2)) {
        lines.emplace_back(rest.substr(0, end));
    }
    lines.emplace_back(rest);
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[2], u"支持复杂的多联优先级表达式，支持的运算符号：加+ 减- 乘* 除/ 求余% 整除\\ 幂数^ 平方根&");
    EXPECT_TRUE(lines[1].empty());
    EXPECT_EQ(lines[14], u"内部自动限制运算表达式最多一万个字符，避免对超长文本进行表达式标准判定而影响反应体验。");
    EXPECT_NE(NotepadIntroductionText().Find(u"1+2/(5-6)*1.2=-1.4"), -1);
}

} // namespace
