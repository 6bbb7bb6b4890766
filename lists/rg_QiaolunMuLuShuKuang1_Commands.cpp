// The directory tree's context menu and its commands: menu states, the
// pop-up, keys, renaming in place, deleting to the trash, new folders,
// copying, the clipboard jump, ticking sub-folders and favourites.
#include "lists/rg_QiaolunMuLuShuKuang1.h"

#include "base/FileSystem.h"
#include "base/InputState.h"
#include "base/KnownFolders.h"
#include "base/NumberText.h"
#include "base/ui/CWinForm.h"
#include "base/ui/Dialogs.h"
#include "base/ui/Shell.h"
#include "base/ui/WinDefs.h"
#include "controls/FolderMoveProgress.h"
#include "controls/MainWindowAccess.h"
#include "controls/UiUtilities.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "core/FileHelpers.h"
#include "core/FolderListing.h"
#include "core/SettingsKeys.h"
#include "text/PathText.h"

#include <memory>
#include <optional>
#include <utility>

namespace {

using Tree = rg_QiaolunMuLuShuKuang1;

constexpr int kKeyEscape = 27;
constexpr int kKeyDelete = 46;
constexpr int kKeyC = 67;
constexpr int kKeyF3 = 114;
constexpr int kKeyF5 = 116;
constexpr int kKeyF7 = 118;
constexpr int kCtrlFlag = 0x2000;
constexpr int kShiftFlag = 0x8000;

const CWString& Caption() {
    static const CWString caption(u"信息:");
    return caption;
}

} // namespace

// ---- Menu states, pop-up and keys ----

void rg_QiaolunMuLuShuKuang1::UpdateMenuStates() {
    if (!Menu.EnsureMenu()) {
        return;
    }
    const int node = TreeBox.GetCurrentNode();
    const int icon = node < 0 ? -1 : TreeBox.Store.GetNodeIcon(node);
    const bool favourite = icon == kNodeSpecial && IsFavourite(node);
    const bool pseudo = icon == kNodeComputer || icon == kNodeSystemFolders || icon == kNodeFavourites;
    const auto set = [this](int id, bool enabled) {
        if (Menu.IsDisabled(id) == enabled) {
            Menu.SetDisabled(id, !enabled);
        }
    };
    for (int id : {kCmdOpen, kCmdNewFolder, kCmdCopyPath, kCmdRefresh}) {
        set(id, !pseudo);
    }
    set(kCmdDelete, IsFolderKind(icon) || favourite);
    // Drive labels are not renamed here: that needs root or a disk service.
    set(kCmdRename, IsFolderKind(icon) || favourite);
    set(kCmdAddFavourite, IsFolderKind(icon));
}

void rg_QiaolunMuLuShuKuang1::ShowContextMenu() {
    UpdateMenuStates();
    if (HasWindow() && Menu.EnsureMenu()) {
        const rg_ui::CursorPosition cursor = rg_ui::GetCursorPosition();
        // The chosen command comes back posted as WM_COMMAND (OnTreeWindowMessage).
        Menu.TrackPopup(0, cursor.x + 3, cursor.y + 3, this);
    }
    RightClicked.Fire(this);
}

int rg_QiaolunMuLuShuKuang1::OnTreeKeyDown(int key, int modifiers) {
    // A folder on its way to the trash: Del again or Esc stops it, and no
    // other key acts meanwhile.
    if (m_trashing) {
        if (key == kKeyDelete || key == kKeyEscape) {
            m_trashStop = 1;
        }
        return 0;
    }
    // A key acts on the node the user sees selected: a current node scrolled
    // out of sight or folded away (adding a favourite reveals the favourite)
    // is not what Del should reach.
    if (!TreeBox.IsNodeDrawn(TreeBox.GetCurrentNode())) {
        return 0;
    }
    UpdateMenuStates();
    int command = 0;
    if (key == kKeyDelete) {
        command = kCmdDelete;
    } else if (key == kKeyC && (modifiers & kCtrlFlag) != 0) {
        command = (modifiers & kShiftFlag) != 0 ? kCmdCopyName : kCmdCopyPath;
    } else if (key == kKeyF3) {
        command = kCmdOpen;
    } else if (key == kKeyF5) {
        command = kCmdRead;
    } else if (key == kKeyF7) {
        command = kCmdAddFavourite;
    }
    if (command != 0 && !Menu.IsDisabled(command)) {
        OnMenuCommand(command);
    }
    return 0;
}

void rg_QiaolunMuLuShuKuang1::OnMenuCommand(int commandId) {
    // A folder on its way to the trash: 删除 again stops it, and no other
    // command acts meanwhile.
    if (m_trashing) {
        if (commandId == kCmdDelete) {
            m_trashStop = 1;
        }
        return;
    }
    const int node = TreeBox.GetCurrentNode();
    switch (commandId) {
    case kCmdRead:
        SelectionChanged.Fire(this, 1, 0, 1);
        break;
    case kCmdOpen: {
        const CWString path = GetSelectedPath();
        if (!path.IsEmpty()) {
            OpenAddress(path, CWString());
        }
        break;
    }
    case kCmdRename:
        if (node >= 0) {
            TreeBox.StartLabelEdit(node, -1);
        }
        break;
    case kCmdDelete:
        if (node < 0) {
            break;
        }
        // The question and the trash let the windows answer: the node is
        // found again by what it shows before it goes.
        if (IsFolderKind(TreeBox.Store.GetNodeIcon(node))) {
            const CWString path = GetSelectedPath();
            const std::shared_ptr<bool> alive = m_alive;
            if (rg_ui::ShowMessageBox(this, CWString(u"确定要删除到回收站吗？") + ShownName(path), Caption(),
                                      MB_OKCANCEL | MB_ICONWARNING) == IDOK &&
                TrashFolder(path, true) && *alive) {
                if (const int now = FolderNodeNow(node, path); now >= 0) {
                    DeleteNode(now);
                }
            }
        } else if (IsFavourite(node)) {
            const CWString path = GetNodePath(node);
            const int favourite = TreeBox.Store.GetNodeUserValue(node);
            const CWString text = CWString(u"确定要删除收藏项吗？") + ShownName(TreeBox.GetNodeText(node)) +
                                  u"\r\n(如果需要连同收藏指向的文件夹一起删除，请按下Ctrl键再点击确定按钮)";
            const std::shared_ptr<bool> alive = m_alive;
            if (rg_ui::ShowMessageBox(this, text, Caption(), MB_OKCANCEL | MB_ICONWARNING) != IDOK || !*alive) {
                break;
            }
            if (rg_ui::IsKeyDown(VK_CONTROL) != 0) {
                TrashFolder(path, false);
                if (!*alive) {
                    return;
                }
            }
            const CWString id = IntToText(favourite);
            DeleteSetting(FavouritesSection(), id + u"名称");
            DeleteSetting(FavouritesSection(), id + u"路径");
            if (const int now = FavouriteNodeNow(node, favourite); now >= 0) {
                DeleteNode(now);
            }
        }
        break;
    case kCmdCopyName:
        if (node >= 0) {
            rg_ui::SetClipboardText(TreeBox.GetNodeText(node));
        }
        break;
    case kCmdCopyPath: {
        const CWString path = GetSelectedPath();
        if (!path.IsEmpty()) {
            rg_ui::SetClipboardText(path);
        }
        break;
    }
    case kCmdTickChildren: {
        if (node < 0) {
            break;
        }
        rg_ZhengShuShuZuLei children;
        TreeBox.GetNodesAtLevel(-1, children, TreeNodeStore::NoBounds(), node);
        if (children.GetCount() == 0) {
            break;
        }
        const int check = rg_ui::IsKeyDown(VK_CONTROL) != 0 ? 0 : 1;
        for (int i = 0; i < children.GetCount(); ++i) {
            TreeBox.Store.SetNodeTextAndState(children.GetAt(i), std::nullopt, TreeNodeStore::KeepCode, check,
                                              TreeNodeStore::NoBounds(), 1);
        }
        TreeBox.PaintNodes(-1);
        break;
    }
    case kCmdRefresh:
        if (node >= 0) {
            ExpandFolderNode(node);
        }
        break;
    case kCmdAddFavourite: {
        const int favourites = TreeBox.Store.FindNodeByLevelAndIcon(0, kNodeFavourites);
        const CWString path = GetSelectedPath();
        if (favourites < 0 || node < 0 || path.IsEmpty()) {
            break;
        }
        // A folder already among the favourites is shown, not added twice.
        const int existing = FindFavourite(favourites, path);
        if (existing >= 0) {
            RevealKeepingCurrent(existing);
            break;
        }
        const int id = NextFavouriteId();
        const CWString name = TreeBox.GetNodeText(node);
        SettingsStore.CurrentSection = FavouritesSection();
        SettingsStore.SetText(IntToText(id) + u"名称", name, false);
        SettingsStore.SetText(IntToText(id) + u"路径", path, false);
        FavouritePaths.Set(id, path);
        const int added = TreeBox.InsertNode(favourites, name.View(), kNodeSpecial, -1, id, 1);
        if (added >= 0 && HasSubfolders(path)) {
            TreeBox.InsertNode(added, u"+", kNodePlaceholder, -1, 0, 1);
        }
        if (added >= 0) {
            RevealKeepingCurrent(added);
        }
        break;
    }
    case kCmdNewFolder:
        NewFolder();
        break;
    case kCmdRebuild: {
        const CWString path = GetSelectedPath();
        FillSpecialFolders();
        GoToPath(path);
        break;
    }
    case kCmdJumpToClipboard: {
        const CWString text = rg_ui::GetClipboardText();
        CWString path = text;
        while (path.GetLength() > 1 && path.Last() == u'/') {
            path.Truncate(path.GetLength() - 1);
        }
        if (!path.IsEmpty() && path[0] == u'/' && PathExists(path)) {
            GoToPath(IsFolder(path) ? path : GetParentPath(path));
        } else {
            rg_ui::ShowMessageBox(this, CWString(u"剪贴板中的路径不存在：") + ShownName(text), Caption(), MB_OK);
        }
        break;
    }
    case kCmdClickToRead: {
        const bool on = IsClickToReadOn() == 0;
        Menu.SetChecked(kCmdClickToRead, on);
        SettingsStore.CurrentSection = SettingsName;
        SettingsStore.SetBool(CWString(u"点击即读入"), on);
        break;
    }
    default:
        break;
    }
}

int rg_QiaolunMuLuShuKuang1::FindFavourite(int favourites, const CWString& path) {
    const CWString wanted = AddTrailingBackslash(path);
    rg_ZhengShuShuZuLei children;
    TreeBox.GetNodesAtLevel(-1, children, TreeNodeStore::NoBounds(), favourites);
    for (int i = 0; i < children.GetCount(); ++i) {
        const CWString known = GetNodePath(children.GetAt(i));
        if (!known.IsEmpty() && AddTrailingBackslash(known) == wanted) {
            return children.GetAt(i);
        }
    }
    return -1;
}

void rg_QiaolunMuLuShuKuang1::RevealKeepingCurrent(int node) {
    TreeBox.RevealNode(node);
    // The keys act on the node drawn selected: when showing the favourite
    // scrolled it away, the view comes back to it.
    const int current = TreeBox.GetCurrentNode();
    if (current >= 0 && !TreeBox.IsNodeDrawn(current)) {
        TreeBox.RevealNode(current);
    }
    TreeBox.PaintNodes(-1);
}

// ---- Renaming ----

int rg_QiaolunMuLuShuKuang1::OnBeforeLabelEdit(int node) {
    if (m_trashing) {
        return 1;
    }
    const int icon = TreeBox.Store.GetNodeIcon(node);
    return IsFolderKind(icon) || (icon == kNodeSpecial && IsFavourite(node)) ? 0 : 1;
}

int rg_QiaolunMuLuShuKuang1::RenameNode(int node, const CWString& oldText, const CWString& newText) {
    if (newText.IsEmpty() || newText == oldText) {
        return 1;
    }
    const int icon = TreeBox.Store.GetNodeIcon(node);
    if (icon == kNodeSpecial && IsFavourite(node)) {
        // Only the shown name changes; the favourite still points at its folder.
        SettingsStore.CurrentSection = FavouritesSection();
        return SettingsStore.SetText(IntToText(TreeBox.Store.GetNodeUserValue(node)) + u"名称", newText, false) != 0
                   ? 0
                   : 1;
    }
    if (IsFolderKind(icon)) {
        const CWString path = RemoveTrailingBackslash(GetNodePath(node));
        if (path.IsEmpty() || path == u"/") {
            return 1;
        }
        // A name with "/" or NUL, "." or ".." would move the folder elsewhere;
        // one with a control character could be neither typed nor seen.
        FileResult renamed{FileStatus::InvalidName, 0};
        const CWString parent = AddTrailingBackslash(GetParentPath(path));
        if (IsValidNewName(newText.View())) {
            // The node's own folder as its parent listed it, as a delete takes it.
            const auto entry = m_listedFolders.find(AddTrailingBackslash(path).ToU16());
            FolderHandle folder;
            renamed = OpenListedFolder(parent, folder, true);
            if (renamed.Ok()) {
                renamed = entry == m_listedFolders.end()
                              ? FileResult{FileStatus::NameChanged, 0}
                              : folder.Rename(GetFileName(path).View(), newText.View(), nullptr, &entry->second);
            }
        }
        if (renamed.Ok()) {
            ListedFolderRenamed(path, parent + newText);
            return 0;
        }
        // The label goes back to the old name; the box says why.
        rg_ui::ShowMessageBox(this,
                              u"改名失败：" + ShownName(oldText) + u" → " + ShownName(newText) + u"\r\n" +
                                  FileFailureReason(renamed),
                              Caption(), MB_OK);
        return 1;
    }
    return 1;
}

// ---- New folder ----

void rg_QiaolunMuLuShuKuang1::NewFolder() {
    const CWString base = GetSelectedPath();
    if (base.IsEmpty() || base[0] != u'/' || !IsFolder(base)) {
        return;
    }
    // The name is claimed by making the folder, so the label edit that
    // follows never renames a folder someone else made meanwhile.
    CWString name;
    CWString candidate;
    FolderHandle folder;
    FileResult made = OpenListedFolder(base, folder, IsFolderKind(TreeBox.Store.GetNodeIcon(TreeBox.GetCurrentNode())));
    if (made.Ok()) {
        made = {FileStatus::AlreadyExists, 0};
    }
    FileIdentity identity;
    for (int n = 1; made.status == FileStatus::AlreadyExists; ++n) {
        name = CWString(u"新文件夹");
        name.AppendInt(n);
        candidate = base + name;
        made = folder.CreateFolder(name.View(), &identity);
    }
    if (!made.Ok()) {
        rg_ui::ShowMessageBox(this,
                              CWString(u"创建文件夹失败：") + ShownName(candidate.IsEmpty() ? base : candidate) +
                                  u"\r\n" + FileFailureReason(made),
                              Caption(), MB_OK);
        return;
    }
    const int node = TreeBox.GetCurrentNode();
    if (IsPlaceholder(node + 1)) {
        ExpandFolderNode(node);
        GoToPath(candidate);
    } else {
        const int added = TreeBox.InsertNode(node, name.View(), kNodeFolder, kNodeFolderCurrent, 0, 1);
        TreeBox.SetCurrentNode(added);
    }
    // The node is the folder the making gave, never what the name holds by
    // now (the listing of an expand just now included); one that cannot be
    // told is noted as nothing, so no act takes it.
    if (identity != FileIdentity{}) {
        m_listedFolders[AddTrailingBackslash(candidate).ToU16()] = identity;
    } else {
        m_listedFolders.erase(AddTrailingBackslash(candidate).ToU16());
    }
    TreeBox.StartLabelEdit(TreeBox.GetCurrentNode(), -1);
}

// ---- Deleting ----

void rg_QiaolunMuLuShuKuang1::DeleteNode(int node) {
    TreeNodeStore& store = TreeBox.Store;
    NodeBounds bounds;
    NodeBounds parentBounds;
    NodeBounds subtree;
    const int parent = store.GetParentNode(node, bounds, parentBounds);
    const int removed = store.GetSubtreeBounds(node, bounds, subtree, 1);
    // The current node must name the same node afterwards: the parent when it
    // goes with the subtree, else the same node further up.
    const int current = TreeBox.GetCurrentNode();
    if (removed > 0 && current >= node) {
        TreeBox.CurrentNode = current < node + removed ? parent : current - removed;
    }
    store.ReplaceSubtree(node, 0, CMemBlock(), 0, bounds);
    TreeBox.PaintNodes(-1);
}

int rg_QiaolunMuLuShuKuang1::FolderNodeNow(int node, const CWString& path) {
    const CWString wanted = AddTrailingBackslash(path);
    const auto shows = [&](int n) {
        return n >= 0 && n < TreeBox.GetNodeCount() && IsFolderKind(TreeBox.Store.GetNodeIcon(n)) &&
               AddTrailingBackslash(GetNodePath(n)) == wanted;
    };
    if (shows(node)) {
        return node;
    }
    for (int n = 0; n < TreeBox.GetNodeCount(); ++n) {
        if (shows(n)) {
            return n;
        }
    }
    return -1;
}

int rg_QiaolunMuLuShuKuang1::FavouriteNodeNow(int node, int favourite) {
    const auto shows = [&](int n) {
        return n >= 0 && n < TreeBox.GetNodeCount() && IsFavourite(n) && TreeBox.Store.GetNodeUserValue(n) == favourite;
    };
    if (shows(node)) {
        return node;
    }
    const int favourites = TreeBox.Store.FindNodeByLevelAndIcon(0, kNodeFavourites);
    if (favourites < 0) {
        return -1;
    }
    rg_ZhengShuShuZuLei children;
    TreeBox.GetNodesAtLevel(-1, children, TreeNodeStore::NoBounds(), favourites);
    for (int i = 0; i < children.GetCount(); ++i) {
        if (shows(children.GetAt(i))) {
            return children.GetAt(i);
        }
    }
    return -1;
}

bool rg_QiaolunMuLuShuKuang1::TrashFolder(const CWString& path, bool listed) {
    const CWString target = RemoveTrailingBackslash(path);
    if (target.IsEmpty() || target[0] != u'/' || target == u"/") {
        return false;
    }
    const CWString name = GetFileName(target);
    // Entry by entry (a FAT stick through FUSE, about a tenth of a second
    // each) the title says how far it is and the windows answer; 删除 or Esc
    // stops it, and what went comes back (the reason below says so).
    const std::shared_ptr<bool> alive = m_alive;
    bool stepped = false;
    // The title the last step showed: a run of the main window that ended
    // meanwhile leaves its outcome there, which the end of this one keeps.
    CWString shownTitle;
    const auto mainTitle = [] { return MainWindowPointer ? MainWindowPointer->MainForm().GetCaption() : CWString(); };
    m_trashStop = 0;
    m_trashing = true;
    // Never a permanent delete: when the trash refuses, the folder stays.
    FileResult trashed;
    {
        FolderMoveSteps::Step shown = EntryMoveSteps(alive, u"删除文件夹 " + name, u"：已移入回收站 ", name,
                                                     m_trashStop, u"，按 Esc 键停止", &shownTitle);
        const FolderMoveSteps steps([&stepped, shown = std::move(shown)](long long entries, bool goingBack) {
            stepped = true;
            return shown(entries, goingBack);
        });
        if (listed) {
            // The node's own folder as its parent listed it, or nothing: never
            // another entry put at its name since. Kept: listings meanwhile
            // may change the table.
            const auto entry = m_listedFolders.find(AddTrailingBackslash(target).ToU16());
            const std::optional<FileIdentity> listedEntry =
                entry == m_listedFolders.end() ? std::nullopt : std::optional<FileIdentity>(entry->second);
            FolderHandle folder;
            trashed = OpenListedFolder(AddTrailingBackslash(GetParentPath(target)), folder, true);
            if (trashed.Ok()) {
                trashed =
                    !listedEntry ? FileResult{FileStatus::NameChanged, 0} : folder.Trash(name.View(), &*listedEntry);
            }
        } else {
            trashed = MoveToTrash(target);
        }
    }
    if (!*alive) {
        return false;
    }
    m_trashing = false;
    if (stepped && mainTitle() == shownTitle) {
        SetTitleHint(CWString()); // the plain title again
    }
    if (trashed.Ok()) {
        return true;
    }
    rg_ui::ShowMessageBox(
        this, CWString(u"无法移到回收站，文件夹未删除：") + ShownName(path) + u"\r\n" + FileFailureReason(trashed),
        Caption(), MB_OK | MB_ICONWARNING);
    return false;
}
