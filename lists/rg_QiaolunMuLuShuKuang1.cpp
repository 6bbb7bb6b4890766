// The directory tree: children, bindings, filling, lazy listing, node paths,
// finding a path, ticks that follow the current node, and the ticked folders.
#include "lists/rg_QiaolunMuLuShuKuang1.h"

#include "base/FileSystem.h"
#include "base/KnownFolders.h"
#include "base/MountedVolumes.h"
#include "base/NumberText.h"
#include "base/ShownName.h"
#include "base/SpecialFolders.h"
#include "base/ui/Dialogs.h"
#include "base/ui/DisplayScale.h"
#include "base/ui/WinDefs.h"
#include "controls/OwnerDrawnFrame.h"
#include "controls/SvgIcons.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "core/FolderListing.h"
#include "core/SettingsKeys.h"
#include "core/rg_QiaolunWenBenShuZuLei.h"
#include "text/PathText.h"
#include "text/TextServices.h"

#include <algorithm>
#include <cstdint>
#include <ctime>

namespace {

using Tree = rg_QiaolunMuLuShuKuang1;

// Text of the dummy child that gives an unlisted folder its expand mark; IsPlaceholder needs both
// this text and the placeholder icon.
constexpr char16_t kPlaceholderText[] = u"+";

// One entry of the tree box's icon list: the resource number and the size in pixels it is rendered
// at.
struct IconSpec {
    int resource;
    int width;
    int height;
};
// Icon list of the tree box, by IconIndex.
constexpr IconSpec kIcons[] = {
    {551, 24, 24}, {552, 24, 24}, {553, 24, 22}, {554, 24, 24}, {555, 24, 24}, {550, 24, 24},
    {556, 24, 24}, {557, 24, 20}, {558, 24, 24}, {559, 22, 24}, {560, 22, 24}, {561, 24, 24},
};

// Display names of the special folders, indexed by the SpecialFolder value that FillSpecialFolders
// passes to GetSpecialFolderPath. The order must match that enumeration.
constexpr const char16_t* kSpecialFolderNames[kSpecialFolderCount] = {
    u"我的收藏夹",   u"系统字体",        u"开始菜单组",      u"程序菜单组",   u"启动菜单组",
    u"程序数据目录", u"Windows安装目录", u"Windows系统目录", u"临时文件目录",
};

// An empty path stays empty instead of going through AddTrailingBackslash, so an unknown folder
// has no path at all.
CWString WithTrailingSlash(const CWString& path) {
    return path.IsEmpty() ? path : AddTrailingBackslash(path);
}

// The path as the existence tests take it: without a trailing "/" unless it is the root.
CWString ForExistenceTest(const CWString& path) {
    // For example, "/home/a//" becomes "/home/a", and "/" stays "/".
    CWString p = path;
    while (p.GetLength() > 1 && p.Last() == u'/') {
        p.Truncate(p.GetLength() - 1);
    }
    return p;
}

// An absolute path that exists.
bool ExistingAbsolutePath(const CWString& path) {
    // Empty or relative text fails before the file system is asked.
    return !path.IsEmpty() && path[0] == u'/' && PathExists(ForExistenceTest(path));
}

// `folder` (ending with "/") is a leading part of `path` (ending with "/"):
// a prefix at a component boundary.
bool IsFolderPrefix(const CWString& folder, const CWString& path) {
    // Because both end in "/", "/home/a/" is a prefix of "/home/a/b/" but not of "/home/ab/". An
    // empty folder never matches.
    return !folder.IsEmpty() && path.StartsWith(folder.View());
}

} // namespace

// Subscribes to new-subfolder notices at construction; the destructor removes m_subfolderListener
// before the rest of the teardown.
rg_QiaolunMuLuShuKuang1::rg_QiaolunMuLuShuKuang1() : SettingsName(u"目录树") {
    ListenForNewSubfolders();
}

rg_QiaolunMuLuShuKuang1::~rg_QiaolunMuLuShuKuang1() {
    *m_alive = false; // a trash still running in a pump further up ends
    RemoveSubfoldersChangedListener(m_subfolderListener);
    m_pendingSubfolders.reset(); // a round already posted finds nothing
    BeginControlDestruction(*this, m_receiver);
}

int rg_QiaolunMuLuShuKuang1::DesignedWidth() const {
    return DesignedPixels(379);
}

int rg_QiaolunMuLuShuKuang1::DesignedHeight() const {
    return DesignedPixels(514);
}

void rg_QiaolunMuLuShuKuang1::CreateControls() {
    rg_ZuJianBuJuQi::CreateControls(); // binds the events first
    TreeBox.SlowClickEdit = 1;
    TreeBox.HotUnderline = 1;
    TreeBox.ShowLines = 1;
    TreeBox.FontSize = 12;
    TreeBox.SetFontFace(CWString(u"微软雅黑"));
    TreeBox.Store.SetShortHeaderMode(1);
    // Child id 101 at its designed rectangle; OnSizeChanged then stretches it over the whole
    // client area.
    CreateChildAtDesign(TreeBox, *this, 8, 0, 344, 496, 101);
    TreeBox.ModifyStyle(0, WS_TABSTOP);
    ModifyStyle(0, WS_TABSTOP);
    // The tree box's messages and the container's own messages both go to OnTreeWindowMessage, so
    // a menu command reaches OnMenuCommand whichever window receives it.
    TreeBox.AnyMessage.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t, unsigned message, std::uintptr_t wParam, std::intptr_t) {
            auto* tree = static_cast<Tree*>(owner);
            return tree->IsBeingDestroyed() ? 0 : tree->OnTreeWindowMessage(message, wParam);
        },
        m_receiver);
    // A container sized before the child existed would not fit it on any earlier SizeChanged, so
    // the fit is done once here.
    if (GetClientWidth() > 0 && GetClientHeight() > 0) {
        OnSizeChanged(GetClientWidth(), GetClientHeight());
    }
}

void rg_QiaolunMuLuShuKuang1::BindEvents() {
    BindToMember<&Tree::OnSizeChanged>(SizeChanged, m_receiver);
    BindToMember<&Tree::OnShown>(CWinContainer::Shown, m_receiver);
    AnyMessage.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t, unsigned message, std::uintptr_t wParam, std::intptr_t) {
            auto* tree = static_cast<Tree*>(owner);
            return tree->IsBeingDestroyed() ? 0 : tree->OnTreeWindowMessage(message, wParam);
        },
        m_receiver);
    AttachListener();
    BindToMember<&Tree::OnTreeFilesDropped>(TreeBox.FilesDropped, m_receiver);
    BindToMember<&Tree::OnTreeSelectionChanged>(TreeBox.SelectionChanged, m_receiver);
    BindToMember<&Tree::OnExpandChanging>(TreeBox.ExpandChanging, m_receiver);
    BindToMember<&Tree::OnTreeCheckChanged>(TreeBox.CheckChanged, m_receiver);
    // While the tree is being destroyed the handler answers 1 without looking at the node;
    // otherwise OnBeforeLabelEdit's answer is passed on.
    TreeBox.BeforeLabelEdit.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t, int node, const CWString&) {
            auto* tree = static_cast<Tree*>(owner);
            return tree->IsBeingDestroyed() ? 1 : tree->OnBeforeLabelEdit(node);
        },
        m_receiver);
    // A result of 0 from RenameNode means the folder was renamed. Only then does OnNodeRenamed
    // update the node and the selection, and the result goes back to the tree box either way.
    TreeBox.LabelEdited.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t, int node, const CWString& before, const CWString& after) {
            auto* tree = static_cast<Tree*>(owner);
            if (tree->IsBeingDestroyed()) {
                return 1;
            }
            const int result = tree->RenameNode(node, before, after);
            if (result == 0) {
                tree->OnNodeRenamed(node, after);
            }
            return result;
        },
        m_receiver);
    BindToMember<&Tree::ShowContextMenu>(TreeBox.RightClicked, m_receiver);
    BindToMember<&Tree::OnTreeKeyDown>(TreeBox.KeyDown, m_receiver);
}

void rg_QiaolunMuLuShuKuang1::OnNodeRenamed(int node, const CWString& text) {
    // The selected path changes when the renamed folder is the current node
    // or holds it: the owner hears of it as of a new selection, so what it
    // shows of the path (and acts on) follows the folder.
    TreeNodeStore& store = TreeBox.Store;
    // Walks from the current node up through its parents. n ends at node when node is the current
    // node or one of its ancestors, and at -1 otherwise.
    int n = TreeBox.GetCurrentNode();
    while (n >= 0 && n != node) {
        n = store.GetParentNode(n, TreeNodeStore::NoBounds(), TreeNodeStore::NoBounds());
    }
    // Nodes that are not folders, such as drives or favourites, are left alone even when they hold
    // the current node.
    if (n < 0 || !IsFolderKind(store.GetNodeIcon(node))) {
        return;
    }
    // The new name goes into the store first, so the path the owner reads on SelectionChanged
    // already uses it.
    store.SetNodeTextAndState(node, text.View(), TreeNodeStore::KeepCode, TreeNodeStore::KeepCode,
                              TreeNodeStore::NoBounds(), 1);
    // Cause 0 and sameNode 1: the selection did not move, only its path changed.
    SelectionChanged.Fire(this, 0, 1, IsClickToReadOn());
}

void rg_QiaolunMuLuShuKuang1::OnSizeChanged(int width, int height) {
    // Sizes are ignored before the tree box window exists or while the area is zero;
    // CreateControls repeats the fit once the child exists.
    if (TreeBox.HasWindow() && width > 0 && height > 0) {
        TreeBox.Move(0, 0, width, height);
    }
}

void rg_QiaolunMuLuShuKuang1::OnShown() {
    // The icons are rendered and added only on the first show, with repainting held off while the
    // list is built.
    if (m_iconsLoaded == 0) {
        m_iconsLoaded = 1;
        TreeBox.AutoRepaint = 0;
        for (const IconSpec& icon : kIcons) {
            CMemBlock picture;
            RenderIconResource(picture, icon.resource, icon.width, icon.height, 0);
            TreeBox.AddIcon(picture);
        }
        TreeBox.AutoRepaint = 1;
    }
    // An owner's GoToPath before the first show has filled the tree already;
    // its folder could not be scrolled to while nothing was painted.
    if (IsFilled == 0) {
        FillSpecialFolders();
    } else if (TreeBox.GetCurrentNode() >= 0) {
        TreeBox.PaintNodes(-1);
        TreeBox.Store.RevealNode(TreeBox.GetCurrentNode());
    } else {
        TreeBox.PaintNodes(-1);
    }
}

int rg_QiaolunMuLuShuKuang1::OnTreeWindowMessage(unsigned message, std::uintptr_t wParam) {
    // Menu commands only: child controls' notifications carry a code in the high word.
    if (message == WM_COMMAND && (wParam >> 16) == 0) {
        OnMenuCommand(static_cast<int>(wParam & 0xFFFF));
    }
    // The result is 0 for every message, commands included.
    return 0;
}

// ---- Filling ----

void rg_QiaolunMuLuShuKuang1::AppendPlaceholder(const CWString& path, int level) {
    // An empty path is no folder: it never gets an expand mark that could not go away.
    if (!path.IsEmpty() && HasSubfolders(path)) {
        // One placeholder one level below makes the folder expandable without listing it;
        // OnExpandChanging replaces it with the real children on the first expand.
        TreeBox.AppendNode(kPlaceholderText, kNodePlaceholder, 0, 0, level);
    }
}

void rg_QiaolunMuLuShuKuang1::FillSpecialFolders() {
    // Set before filling, so OnShown and GoToPath treat the tree as filled from here on.
    IsFilled = 1;
    TreeBox.AutoRepaint = 0;
    // Clearing drops every node, so DrivePaths, SpecialFolderPaths and FavouritePaths are rebuilt
    // below in step with the new nodes.
    TreeBox.Clear();

    TreeBox.AppendNode(u"桌面", kNodeDesktop, 0, 0, 0);
    AppendPlaceholder(GetDesktopFolder(), 1);
    TreeBox.AppendNode(u"我的文档", kNodeDocuments, 0, 0, 0);
    AppendPlaceholder(GetDocumentsFolder(), 1);

    TreeBox.AppendNode(u"我的电脑", kNodeComputer, 0, 2, 0);
    DrivePaths.RemoveAll();
    for (const DriveRoot& drive : ListDriveRoots()) {
        // The node's user value is the drive's index in DrivePaths, which GetNodePath and FindPath
        // read back. The node is appended before its path is added, so the current count is that
        // index.
        TreeBox.AppendNode(drive.Caption.View(), drive.IsSystem ? kNodeSystemDrive : kNodeDrive, DrivePaths.GetCount(),
                           0, 1);
        DrivePaths.Add(drive.Path);
        AppendPlaceholder(drive.Path, 2);
    }

    TreeBox.AppendNode(u"系统夹", kNodeSystemFolders, 0, 0, 0);
    SpecialFolderPaths.RemoveAll();
    for (int row = 0; row < kSpecialFolderCount; ++row) {
        // Special folder paths get a trailing slash unless they are empty; AppendPlaceholder skips
        // an empty one.
        const CWString path = WithTrailingSlash(GetSpecialFolderPath(static_cast<SpecialFolder>(row)));
        // The row is the user value and indexes both kSpecialFolderNames and SpecialFolderPaths.
        TreeBox.AppendNode(kSpecialFolderNames[row], kNodeSpecial, row, 0, 1);
        SpecialFolderPaths.Add(path);
        AppendPlaceholder(path, 2);
    }

    Menu.EnsureMenu();
    SettingsStore.CurrentSection = SettingsName;
    // The click-to-read tick is restored from the section named by SettingsName, with the menu's
    // current tick as the default.
    Menu.SetChecked(kCmdClickToRead, SettingsStore.GetBool(CWString(u"点击即读入"), IsClickToReadOn() != 0));

    TreeBox.AppendNode(u"收藏夹", kNodeFavourites, 0, 0, 0);
    const CWString section = FavouritesSection();
    rg_WenBenShuZuLei keys;
    // Collects the favourites' name keys. Each favourite is a pair of keys: id + "名称" for its name
    // and id + "路径" for its path.
    FindSettingKeys(keys, CWString(u"名称"), CWString(), section, CWString(), CWString());
    SettingsStore.CurrentSection = section;
    FavouritePaths.Clear();
    // An empty favourites section gets one entry pointing at the program folder, so the list never
    // starts empty.
    if (keys.GetCount() == 0) {
        const CWString id = IntToText(NextFavouriteId());
        SettingsStore.SetText(id + u"名称", CWString(u"本软件所在目录"), false);
        SettingsStore.SetText(id + u"路径", AddTrailingBackslash(GetProgramFolder()), false);
        keys.Add(id + u"名称");
    }
    for (int i = 0; i < keys.GetCount(); ++i) {
        const CWString key = keys.GetAt(i);
        // The id is the text before "名称"; for example, the key "42名称" gives id 42 and its path key
        // "42路径".
        const int nameAt = key.Find(u"名称");
        const int id = TextToInt(key.Left(nameAt < 0 ? 0 : nameAt).View());
        const CWString name = SettingsStore.GetText(key);
        const CWString path = SettingsStore.GetText(IntToText(id) + u"路径");
        // FavouritePaths maps the id to the path. The node's user value is that id, which
        // GetNodePath looks up when IsFavourite holds.
        FavouritePaths.Set(id, path);
        TreeBox.AppendNode(name.View(), kNodeSpecial, id, 0, 1);
        AppendPlaceholder(path, 2);
    }

    TreeBox.AutoRepaint = 1;
    TreeBox.PaintNodes(-1);
}

int rg_QiaolunMuLuShuKuang1::NextFavouriteId() {
    // Ids are creation times in seconds; a second favourite in the same second
    // takes the next free number instead of overwriting the first.
    const CWString saved = SettingsStore.CurrentSection;
    SettingsStore.CurrentSection = FavouritesSection();
    // For example, with ids 100 and 101 taken and the clock at 100, the loop stops at 102.
    auto id = static_cast<int>(std::time(nullptr));
    // A marker default means a key that exists with empty text still counts as taken.
    const CWString absent(u"\x1F");
    while (FavouritePaths.Contains(id) || SettingsStore.GetText(IntToText(id) + u"名称", absent) != absent ||
           SettingsStore.GetText(IntToText(id) + u"路径", absent) != absent) {
        ++id;
    }
    // The caller's section is restored, since FillSpecialFolders has chosen its own section before
    // calling this.
    SettingsStore.CurrentSection = saved;
    return id;
}

// ---- Listing ----

bool rg_QiaolunMuLuShuKuang1::IsPlaceholder(int node, NodeBounds& bounds) {
    // A node counts as a placeholder only when both the placeholder icon and the placeholder text
    // match.
    return TreeBox.Store.GetNodeIcon(node, bounds) == kNodePlaceholder &&
           TreeBox.Store.GetNodeText(node, bounds) == kPlaceholderText;
}

void rg_QiaolunMuLuShuKuang1::OnExpandChanging(int node) {
    // Lists only when the node's state is at most 1 and the next node is still the placeholder.
    // IsExpanding stops OnTreeSelectionChanged from telling the owner about selection changes
    // during the listing.
    if (TreeBox.Store.GetNodeState(node) <= 1 && IsPlaceholder(node + 1)) {
        IsExpanding = 1;
        ExpandFolderNode(node);
        IsExpanding = 0;
    }
}

void rg_QiaolunMuLuShuKuang1::ExpandFolderNode(int node, NodeBounds& bounds) {
    TreeNodeStore& store = TreeBox.Store;
    const CWString path = GetNodePath(node, bounds);
    // Nodes without an existing absolute folder path, such as the named groups or vanished
    // folders, stay as they are.
    if (!ExistingAbsolutePath(path) || !PathIsFolder(ForExistenceTest(path))) {
        return;
    }
    // Read from the folder held, never from whatever the path comes to now:
    // a sub-folder someone sharing its parent swapped for a link would list
    // the link's target under this node.
    FolderHandle folder;
    // NotFound ends quietly; any other failure is shown with the path and its reason, and nothing
    // is listed.
    if (const FileResult opened = OpenNodeFolder(node, folder, bounds); !opened.Ok()) {
        if (opened.status != FileStatus::NotFound) {
            rg_ui::ShowMessageBox(this,
                                  CWString(u"无法展开文件夹：") + ShownName(path) + u"\r\n" + FileFailureReason(opened),
                                  CWString(u"信息:"), MB_OK | MB_ICONWARNING);
        }
        return;
    }
    TreeBox.AutoRepaint = 0;
    // A folder that cannot be read lists nothing.
    std::vector<ListedSubfolder> subfolders;
    ListHeldSubfolders(folder, subfolders);
    // noted is false when the folder gave no identity. Then no child gets a placeholder and no
    // child is noted, so a later OpenNodeFolder on a child returns FolderChanged.
    const bool noted = NoteListedFolders(path, folder, subfolders);
    const int level = store.GetNodeLevel(node, bounds);
    CMemBlock block(static_cast<int>(subfolders.size()) * 48);
    int count = 0;
    for (const ListedSubfolder& child : subfolders) {
        // Each child is one record at level + 1, followed by a placeholder record at level + 2
        // when it has visible subfolders, so count counts records, not folders.
        store.BuildNodeRecord(block, child.name.View(), kNodeFolder, kNodeFolderCurrent, level + 1);
        ++count;
        if (noted && HeldSubfolderHasSubfolders(folder, child)) {
            store.BuildNodeRecord(block, kPlaceholderText, kNodePlaceholder, kNodePlaceholder, level + 2);
            ++count;
        }
    }

    // Where the current node goes once the children change.
    NodeBounds subtree;
    const int oldCount = store.GetSubtreeBounds(node, bounds, subtree, 0);
    // A negative count stops here with nothing replaced and repainting turned back on.
    if (oldCount < 0) {
        TreeBox.AutoRepaint = 1;
        return;
    }
    int current = TreeBox.GetCurrentNode();
    const bool after = current > node;
    if (after) {
        // A current node inside the old listing falls back to the listed folder.
        current = current <= node + oldCount ? node : current + count - oldCount;
        // If the moved index would lie past the new node count, the current node is cleared to -1.
        TreeBox.CurrentNode = current < store.GetNodeCount() + count - oldCount ? current : -1;
    }
    // m_replacing makes OnTreeSelectionChanged ignore the selection notices that the replacement
    // itself causes.
    m_replacing = 1;
    store.ReplaceSubtree(node, 2, block, count, bounds);
    m_replacing = 0;
    if (after) {
        // Only when the current node lay after node: its index changed, so the selection is
        // announced again with the stored cause, which is then reset.
        TreeBox.FireSelectionChanged(TreeBox.GetCurrentNode(), TreeBox.SelectCause, 0);
        TreeBox.SelectCause = 0;
    }
    TreeBox.AutoRepaint = 1;
    TreeBox.PaintNodes(-1);
}

// ---- Folders as listed ----

bool rg_QiaolunMuLuShuKuang1::NoteListedFolders(const CWString& path, const FolderHandle& folder,
                                                const std::vector<ListedSubfolder>& subfolders, bool addedOnly) {
    // Keys end with "/", so "/a/b" and "/a/b/" are one entry, and a child's key is the parent key
    // plus the name plus "/".
    const CWString key = AddTrailingBackslash(path);
    const FileIdentity read = folder.Identity();
    // Without an identity for the folder itself, nothing from this listing is trusted: its entry
    // is dropped and the result is false.
    if (read == FileIdentity{}) {
        m_listedFolders.erase(key.ToU16());
        return false;
    }
    std::u16string childKey = key.ToU16();
    const std::size_t keyLength = childKey.size();
    m_listedFolders[childKey] = read;
    for (const ListedSubfolder& child : subfolders) {
        childKey.resize(keyLength);
        childKey.append(child.name.View());
        childKey += u'/';
        // With addedOnly, a name already noted keeps its earlier identity, and only new names are
        // recorded.
        if (addedOnly && m_listedFolders.contains(childKey)) {
            continue;
        }
        // No identity: the name was gone by the time the listing looked at it.
        if (child.identity != FileIdentity{}) {
            m_listedFolders[childKey] = child.identity;
        } else {
            m_listedFolders.erase(childKey);
        }
    }
    return true;
}

bool rg_QiaolunMuLuShuKuang1::HeldSubfolderHasSubfolders(const FolderHandle& folder, const ListedSubfolder& child) {
    // Read from the folder held, through no link, only while it is the one
    // listed; no identity: the name was gone when the listing looked at it.
    return child.identity != FileIdentity{} && folder.EntryHasVisibleSubfolder(child.name.View(), child.identity);
}

FileResult rg_QiaolunMuLuShuKuang1::OpenNodeFolder(int node, FolderHandle& folder, NodeBounds& bounds) {
    // The handle is closed first, so any failure leaves the caller with no open folder.
    folder.Close();
    TreeNodeStore& store = TreeBox.Store;
    // -1 stands for the current node, as in GetNodePath.
    if (node == -1) {
        node = TreeBox.GetCurrentNode();
    }
    if (node < 0 || node >= store.GetNodeCount()) {
        return {FileStatus::NotFound, 0};
    }
    NodeBounds here;
    // The caller's bounds are copied into a local only when they are not the shared NoBounds
    // object, and the code below works on that copy.
    if (&bounds != &TreeNodeStore::NoBounds()) {
        here = bounds;
    }
    const CWString path = GetNodePath(node, here);
    if (path.IsEmpty() || path[0] != u'/') {
        return {FileStatus::NotFound, 0};
    }
    // Drives, desktop, documents and special or favourite nodes are the roots of the chain and
    // open by path.
    if (!IsFolderKind(store.GetNodeIcon(node, here))) {
        return folder.Open(path);
    }
    NodeBounds parentBounds;
    const int parent = store.GetParentNode(node, here, parentBounds);
    FolderHandle held;
    // The recursion climbs to the first ancestor that is not a folder, and then each level opens
    // its child inside the held parent. A failure on the way ends the chain with that result.
    if (const FileResult opened = OpenNodeFolder(parent, held, parentBounds); !opened.Ok()) {
        return opened;
    }
    // No noted identity: the parent's listing never showed it as a folder.
    const auto listed = m_listedFolders.find(AddTrailingBackslash(path).ToU16());
    if (listed == m_listedFolders.end()) {
        return {FileStatus::FolderChanged, 0};
    }
    const CWString name = store.GetNodeText(node, here);
    // Opens the name inside the held parent and passes the identity noted when it was listed.
    return folder.OpenEntry(held, name.View(), &listed->second);
}

FileResult rg_QiaolunMuLuShuKuang1::OpenListedFolder(const CWString& path, FolderHandle& folder,
                                                     bool mustBeListed) const {
    const CWString key = AddTrailingBackslash(path);
    const auto listed = m_listedFolders.find(key.ToU16());
    // A noted folder opens by its key and the identity noted for it; an unnoted one opens by path
    // only when mustBeListed is false.
    if (listed != m_listedFolders.end()) {
        return folder.OpenListed(key, listed->second);
    }
    // A folder node whose listing noted nothing was swapped while listed.
    return mustBeListed ? FileResult{FileStatus::FolderChanged, 0} : folder.Open(key);
}

void rg_QiaolunMuLuShuKuang1::ListedFolderRenamed(const CWString& from, const CWString& to) {
    // Every key under the old name moves to the new prefix, the folder's own key included. For
    // example, renaming "/a/b" to "/a/c" turns "/a/b/x/" into "/a/c/x/", while "/a/bb/" is left
    // alone.
    const std::u16string oldKey = AddTrailingBackslash(from).ToU16();
    const std::u16string newKey = AddTrailingBackslash(to).ToU16();
    std::vector<std::pair<std::u16string, FileIdentity>> moved;
    // The new keys are collected during the walk and inserted after it, so the walk only erases
    // entries, through the iterator that erase returns.
    for (auto entry = m_listedFolders.begin(); entry != m_listedFolders.end();) {
        if (entry->first.starts_with(oldKey)) {
            moved.emplace_back(newKey + entry->first.substr(oldKey.size()), entry->second);
            entry = m_listedFolders.erase(entry);
        } else {
            ++entry;
        }
    }
    for (auto& [key, identity] : moved) {
        m_listedFolders[std::move(key)] = identity;
    }
}

// ---- Paths ----

bool rg_QiaolunMuLuShuKuang1::IsFavourite(int node) {
    // A favourite is a special-kind node whose parent is the favourites group; special folders
    // share the icon but hang under the system folders group.
    if (TreeBox.Store.GetNodeIcon(node) != kNodeSpecial) {
        return false;
    }
    NodeBounds bounds;
    NodeBounds parentBounds;
    const int parent = TreeBox.Store.GetParentNode(node, bounds, parentBounds);
    return parent >= 0 && TreeBox.Store.GetNodeIcon(parent, parentBounds) == kNodeFavourites;
}

CWString rg_QiaolunMuLuShuKuang1::GetNodePath(int node, NodeBounds& bounds) {
    TreeNodeStore& store = TreeBox.Store;
    if (node == -1) {
        node = TreeBox.GetCurrentNode();
    }
    if (node < 0 || node >= store.GetNodeCount()) {
        return {};
    }
    const int icon = store.GetNodeIcon(node, bounds);
    // Group nodes return their display name, which does not start with "/", so callers never take
    // it for a real folder.
    switch (icon) {
    case kNodeFavourites:
        return CWString(u"收藏夹");
    case kNodeComputer:
        return CWString(u"我的电脑");
    case kNodeSystemFolders:
        return CWString(u"系统夹");
    case kNodeDesktop:
        return WithTrailingSlash(GetDesktopFolder());
    case kNodeDocuments:
        return WithTrailingSlash(GetDocumentsFolder());
    case kNodeSystemDrive:
    case kNodeDrive: {
        // The user value indexes DrivePaths, and an index out of range gives empty text.
        const int index = store.GetNodeUserValue(node, bounds);
        return index >= 0 && index < DrivePaths.GetCount() ? DrivePaths.GetAt(index) : CWString();
    }
    case kNodeSpecial: {
        const int value = store.GetNodeUserValue(node, bounds);
        if (IsFavourite(node)) {
            // Favourites look up their id in FavouritePaths; other special nodes index
            // SpecialFolderPaths by row.
            return FavouritePaths.Get(value, CWString());
        }
        return value >= 0 && value < SpecialFolderPaths.GetCount() ? SpecialFolderPaths.GetAt(value) : CWString();
    }
    case kNodeFolder:
    case kNodeFolderCurrent: {
        CWString tail;
        NodeBounds here;
        if (&bounds != &TreeNodeStore::NoBounds()) {
            here = bounds;
        }
        int n = node;
        // Collects folder names from the node up to the first ancestor that is not a folder,
        // building the tail back to front. For example, "b" below "a" below the desktop gives the
        // tail "a/b/".
        while (n >= 0 && IsFolderKind(store.GetNodeIcon(n, here))) {
            CWString part = store.GetNodeText(n, here);
            part += u'/';
            tail = part + tail;
            NodeBounds parentBounds;
            n = store.GetParentNode(n, here, parentBounds);
            here = parentBounds;
        }
        // The ancestor's path comes from the cases above; -1 from GetParentNode means there is no
        // such ancestor.
        const CWString head = n >= 0 ? GetNodePath(n, here) : CWString();
        // A folder hangs below a node with a real folder, or it has no path.
        if (head.IsEmpty() || head[0] != u'/') {
            return {};
        }
        // A favourite's stored path may lack its final "/".
        return AddTrailingBackslash(head) + tail;
    }
    default:
        return {};
    }
}

// ---- Finding ----

int rg_QiaolunMuLuShuKuang1::FindPath(const CWString& path) {
    TreeNodeStore& store = TreeBox.Store;
    CWString c = path;
    // Blanks at the two ends are trimmed, and blanks inside stay part of the names.
    TrimBlanks(c, TrimBothEnds);
    if (!ExistingAbsolutePath(c)) {
        return -1;
    }
    // A trailing "/" makes the last name end at a separator like every other name.
    c = AddTrailingBackslash(c);

    // Start node and the rest of the path below it. The desktop and documents
    // folders count only as a leading part: the same names deeper down (a
    // backup of a home folder) belong to the drive.
    int start = -1;
    CWString rest;
    const CWString desktop = WithTrailingSlash(GetDesktopFolder());
    const CWString documents = WithTrailingSlash(GetDocumentsFolder());
    // Example: with the desktop at "/home/u/Desktop/", the path "/home/u/Desktop/x/" starts at the
    // desktop node with rest "x/".
    if (IsFolderPrefix(desktop, c)) {
        start = store.FindNodeByLevelAndIcon(0, kNodeDesktop);
        rest = c.Mid(desktop.GetLength());
    } else if (IsFolderPrefix(documents, c)) {
        start = store.FindNodeByLevelAndIcon(0, kNodeDocuments);
        rest = c.Mid(documents.GetLength());
    } else {
        // The drive with the longest mount point that holds the path; "/" holds every path.
        int best = -1;
        for (int i = 0; i < DrivePaths.GetCount(); ++i) {
            const CWString& mount = DrivePaths.GetAt(i);
            // Example: with the mounts "/" and "/mnt/d/", the path "/mnt/d/x/" picks "/mnt/d/" and
            // leaves rest "x/".
            if (IsFolderPrefix(mount, c) && (best < 0 || mount.GetLength() > DrivePaths.GetAt(best).GetLength())) {
                best = i;
            }
        }
        if (best < 0) {
            return -1;
        }
        rg_ZhengShuShuZuLei drives;
        // The start node is the level-1 drive node whose user value is the chosen index.
        store.GetNodesAtLevel(1, drives, TreeNodeStore::NoBounds());
        for (int i = 0; i < drives.GetCount() && start < 0; ++i) {
            const int n = drives.GetAt(i);
            const int icon = store.GetNodeIcon(n);
            if ((icon == kNodeSystemDrive || icon == kNodeDrive) && store.GetNodeUserValue(n) == best) {
                start = n;
            }
        }
        rest = c.Mid(DrivePaths.GetAt(best).GetLength());
    }
    if (start < 0) {
        return -1;
    }

    int node = start;
    NodeBounds nodeBounds;
    // Fills nodeBounds for the start node; each step below carries bounds from parent to child.
    store.LocateNode(node, nodeBounds);
    int depth = store.GetNodeLevel(node, nodeBounds);
    int from = 0;
    while (from < rest.GetLength()) {
        int slash = rest.Find(u'/', from);
        if (slash < 0) {
            slash = rest.GetLength();
        }
        // Names are matched exactly, case and blanks included (Linux names).
        const std::u16string_view part = rest.View().substr(from, slash - from);
        from = slash + 1;
        // Empty parts, as from "//", are skipped without going a level deeper.
        if (part.empty()) {
            continue;
        }
        ++depth;
        NodeBounds childBounds = nodeBounds;
        // When no node follows this one, the path runs deeper than the tree goes.
        if (!store.LocateNode(node + 1, childBounds, node)) {
            return -1;
        }
        // An unlisted folder is listed on the way, and the child is located again because the
        // listing replaced the nodes below.
        if (IsPlaceholder(node + 1, childBounds)) {
            ExpandFolderNode(node, nodeBounds);
            childBounds = nodeBounds;
            if (!store.LocateNode(node + 1, childBounds, node)) {
                return -1;
            }
        }
        // The next node must be exactly one level below; otherwise node has no children.
        if (store.GetNodeLevel(node + 1, childBounds) != depth) {
            return -1;
        }
        int child = node + 1;
        // Siblings are searched by exact text, and the next-sibling walk ends at -1 when none
        // matches.
        while (child >= 0 && store.GetNodeText(child, childBounds).View() != part) {
            NodeBounds next;
            child = store.GetNextSibling(child, childBounds, next);
            childBounds = next;
        }
        if (child < 0) {
            return -1;
        }
        node = child;
        nodeBounds = childBounds;
    }
    // Makes the found node current and gives the tree focus when its canvas has a window.
    TreeBox.SetCurrentNode(node);
    if (TreeBox.Canvas.HasWindow()) {
        TreeBox.Canvas.SetFocus();
    }
    return node;
}

int rg_QiaolunMuLuShuKuang1::GoToPath(const CWString& path) {
    int node = FindPath(path);
    // On a miss for a path that exists, the tree is refilled once and searched again, which picks
    // up drives and favourites added since the last fill.
    if (node == -1) {
        CWString c = path;
        TrimBlanks(c, TrimBothEnds);
        if (ExistingAbsolutePath(c)) {
            FillSpecialFolders();
            node = FindPath(path);
        }
    }
    return node;
}

// ---- Ticks and events ----

void rg_QiaolunMuLuShuKuang1::OnTreeSelectionChanged(int node, int cause, int sameNode) {
    // Ignores no node, cause 3, and notices raised while ExpandFolderNode replaces children.
    if (node == -1 || cause == 3 || m_replacing != 0) {
        return;
    }
    TreeNodeStore& store = TreeBox.Store;
    // TickMode 1 ticks the new node and clears one other tick, but only while at most one node is
    // ticked. A higher mode sets the state of every other ticked node to 0 and that of the new
    // node to 1.
    if (TickMode > 0) {
        rg_ZhengShuShuZuLei ticked;
        TreeBox.GetCheckedNodes(ticked);
        if (TickMode == 1) {
            if (ticked.GetCount() == 1 && ticked.GetAt(0) != node) {
                store.SetNodeCheck(ticked.GetAt(0), 0, 0, TreeNodeStore::NoBounds(), 1);
            }
            if (ticked.GetCount() <= 1) {
                store.SetNodeCheck(node, 1, 0);
            }
        } else {
            for (int i = 0; i < ticked.GetCount(); ++i) {
                if (ticked.GetAt(i) != node) {
                    store.SetNodeTextAndState(ticked.GetAt(i), std::nullopt, TreeNodeStore::KeepCode, 0,
                                              TreeNodeStore::NoBounds(), 1);
                }
            }
            store.SetNodeTextAndState(node, std::nullopt, TreeNodeStore::KeepCode, 1);
        }
    }
    // During a listing started by an expand, the owner is not told.
    if (IsExpanding == 0) {
        SelectionChanged.Fire(this, cause, sameNode, IsClickToReadOn());
    }
}

void rg_QiaolunMuLuShuKuang1::OnTreeCheckChanged(int) {
    CheckChanged.Fire(this, IsClickToReadOn());
}

void rg_QiaolunMuLuShuKuang1::OnTreeFilesDropped(rg_WenBenShuZuLei& paths) {
    FilesDropped.Fire(this, paths);
}

int rg_QiaolunMuLuShuKuang1::GetCheckedFolders(rg_WenBenShuZuLei& folders, int,
                                               std::vector<std::unique_ptr<FolderHandle>>* held) {
    // Both outputs are cleared first. held, when given, gets one entry per added path, in the same
    // order.
    folders.RemoveAll();
    if (held) {
        held->clear();
    }
    rg_ZhengShuShuZuLei ticked;
    TreeBox.GetCheckedNodes(ticked);
    for (int i = 0; i < ticked.GetCount(); ++i) {
        const int node = ticked.GetAt(i);
        const int icon = TreeBox.Store.GetNodeIcon(node);
        // Only nodes that stand for a folder; "我的电脑", "系统夹" and "收藏夹"
        // are names, not folders, and the placeholder has no path.
        if (!(IsFolderKind(icon) || icon == kNodeSystemDrive || icon == kNodeDrive || icon == kNodeSpecial ||
              icon == kNodeDesktop || icon == kNodeDocuments)) {
            continue;
        }
        const CWString path = GetNodePath(node);
        if (!ExistingAbsolutePath(path) || !PathIsFolder(ForExistenceTest(path))) {
            continue;
        }
        // A listed folder is read only while its path still comes to the
        // folder its parent listed: not to a link's target swapped in since.
        auto folder = std::make_unique<FolderHandle>();
        // Only a folder that was swapped since its listing is reported and skipped. Other open
        // failures still add the path, with a null entry in held.
        const FileResult opened = OpenNodeFolder(node, *folder);
        if (opened.status == FileStatus::FolderChanged) {
            rg_ui::ShowMessageBox(this,
                                  CWString(u"无法读入文件夹：") + ShownName(path) + u"\r\n" + FileFailureReason(opened),
                                  CWString(u"信息:"), MB_OK | MB_ICONWARNING);
            continue;
        }
        folders.Add(path);
        if (held) {
            held->push_back(opened.Ok() ? std::move(folder) : nullptr);
        }
    }
    return folders.GetCount();
}

int rg_QiaolunMuLuShuKuang1::IsClickToReadOn() {
    // The menu is made first, so asking before FillSpecialFolders still reads a tick.
    Menu.EnsureMenu();
    return Menu.IsChecked(kCmdClickToRead) ? 1 : 0;
}
