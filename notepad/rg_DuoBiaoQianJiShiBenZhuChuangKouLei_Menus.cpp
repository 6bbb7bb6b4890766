// Opening the notepad's two pop-up menus, and the recent files of the main menu.
#include "notepad/rg_DuoBiaoQianJiShiBenZhuChuangKouLei.h"

#include "base/InputState.h"
#include "notepad/NotepadCommandIds.h"
#include "notepad/NotepadTexts.h"

namespace {

constexpr int kTabMenu = 0;
constexpr int kMainMenu = 1;
constexpr int kMaxRecentMenuFiles = 30;
constexpr int kFirstMoreRecentFile = 60101;
constexpr int kMenuOffset = 3;

} // namespace

void rg_DuoBiaoQianJiShiBenZhuChuangKouLei::RebuildRecentMenu() {
    for (int id = kFirstMoreRecentFile; id < kFirstMoreRecentFile + kMaxRecentMenuFiles - 1; ++id) {
        if (!Menus.DeleteItem(id)) {
            break;
        }
    }
    const std::vector<CWString> kept = RecentExistingFiles(RecentFiles, kMaxRecentMenuFiles);
    if (kept.empty()) {
        Menus.SetCaption(kCmdFirstRecentFile, CWString::Const(u"无"));
        Menus.SetDisabled(kCmdFirstRecentFile, true);
        return;
    }
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const int id = i == 0 ? static_cast<int>(kCmdFirstRecentFile) : kFirstMoreRecentFile + static_cast<int>(i) - 1;
        if (i == 0) {
            Menus.SetCaption(id, kept[i]);
            Menus.SetDisabled(id, false);
        } else {
            Menus.AppendItemBeside(kCmdFirstRecentFile, id, kept[i]);
        }
        RecentMenuPaths.Set(id, kept[i]);
    }
}

void rg_DuoBiaoQianJiShiBenZhuChuangKouLei::ShowMainMenu(int x, int y) {
    RebuildRecentMenu();
    TrackMainMenu(x, y);
}

void rg_DuoBiaoQianJiShiBenZhuChuangKouLei::TrackMainMenu(int x, int y) {
    // The settings may have changed since the menu was last open.
    Menus.SetDisabled(kCmdHomePage, NotepadHomePageAddress().IsEmpty());
    Menus.TrackPopup(kMainMenu, x, y, this);
    GiveFocusBackToPage();
}

void rg_DuoBiaoQianJiShiBenZhuChuangKouLei::GiveFocusBackToPage() {
    rg_QiaolunHuoHuaBianJiKuang1* editor = CurrentEditor();
    if (IsBeingDestroyed() || !editor || !editor->HasWindow()) {
        return;
    }
    // A chosen command runs after this and may put the focus elsewhere itself.
    // A button holds the focus in its drawing surface, which tells it so.
    bool onStrip = MenuButton.HasFocus != 0;
    for (int i = 0; !onStrip && i < Tabs.GetHeadCount(); ++i) {
        const rg_QiaolunAnNiu1* head = Tabs.GetHead(i);
        onStrip = head && head->HasFocus != 0;
    }
    if (onStrip) {
        editor->SetFocus();
    }
}

void rg_DuoBiaoQianJiShiBenZhuChuangKouLei::ShowTabMenu(CBaseObject* sender, int index) {
    if (sender != &Tabs) {
        return;
    }
    const rg_ui::CursorPosition cursor = rg_ui::GetCursorPosition();
    if (index == -1) {
        ShowMainMenu(cursor.x + kMenuOffset, cursor.y + kMenuOffset);
        return;
    }
    SelectPage(index, 0);
    Menus.TrackPopup(kTabMenu, cursor.x + kMenuOffset, cursor.y + kMenuOffset, this);
    GiveFocusBackToPage();
}
