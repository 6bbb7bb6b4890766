#pragma once
// rg_QiaolunMuLuShuKuang1: the directory tree. A layout container around one
// tree box, filled with "桌面", "我的文档", "我的电脑" (one node per drive),
// "系统夹" (nine special folders) and "收藏夹" (the favourites of the
// settings). Folders are listed when their node is first expanded; until
// then a folder with sub-folders has one placeholder child "+".
//
// Node kinds go by IconIndex (see the kNode* values); UserValue indexes
// DrivePaths, SpecialFolderPaths or FavouritePaths. Every folder path ends
// with "/". Filling, paths and finding: this file's .cpp; the context menu,
// keys, renaming, new folders and deleting: rg_QiaolunMuLuShuKuang1_Commands.cpp.
//
// What an owner calls: Create (the first show fills the tree), GoToPath,
// GetSelectedPath, GetCheckedFolders, IsClickToReadOn, TickMode and
// TreeBox.CheckBoxes; it binds SelectionChanged, CheckChanged, FilesDropped
// and RightClicked.

#include "base/Arrays.h"
#include "base/CWString.h"
#include "base/Event.h"
#include "base/FolderHandle.h"
#include "base/Tables.h"
#include "base/ui/rg_ZuJianBuJuQi.h"
#include "core/FolderListing.h"
#include "lists/rg_QiaolunMuLuShuKuangCaiChanLei.h"
#include "lists/rg_QiaolunShuXingKuang.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class rg_QiaolunMuLuShuKuang1 : public rg_ZuJianBuJuQi {
    RG_OBJECT(rg_QiaolunMuLuShuKuang1, rg_ZuJianBuJuQi, u"rg_tarsk_app::rg_QiaolunMuLuShuKuang1")

public:
    using NodeBounds = TreeNodeStore::NodeBounds;

    // IconIndex of each node kind.
    static constexpr int kNodePlaceholder = -1;
    static constexpr int kNodeFavourites = 2;
    static constexpr int kNodeSpecial = 3; // special folder, or favourite under "收藏夹"
    static constexpr int kNodeFolderCurrent = 4;
    static constexpr int kNodeFolder = 5;
    static constexpr int kNodeComputer = 6;
    static constexpr int kNodeDocuments = 7;
    static constexpr int kNodeSystemFolders = 8;
    static constexpr int kNodeSystemDrive = 9;
    static constexpr int kNodeDrive = 10;
    static constexpr int kNodeDesktop = 11;
    static constexpr bool IsFolderKind(int icon) { return icon == kNodeFolder || icon == kNodeFolderCurrent; }

    // Menu command ids.
    static constexpr int kCmdRead = 60002;
    static constexpr int kCmdOpen = 60003;
    static constexpr int kCmdRename = 60005;
    static constexpr int kCmdDelete = 60006;
    static constexpr int kCmdCopyName = 60008;
    static constexpr int kCmdCopyPath = 60009;
    static constexpr int kCmdTickChildren = 60011;
    static constexpr int kCmdRefresh = 60012;
    static constexpr int kCmdAddFavourite = 60013;
    static constexpr int kCmdNewFolder = 60014;
    static constexpr int kCmdRebuild = 60016;
    static constexpr int kCmdJumpToClipboard = 60017;
    static constexpr int kCmdClickToRead = 60018;

    rg_QiaolunMuLuShuKuang1();
    ~rg_QiaolunMuLuShuKuang1() override;
    bool Equals(const CBaseObject* other) const override { return other == this; }

    // 379 x 514 designed pixels.
    int DesignedWidth() const override;
    int DesignedHeight() const override;
    void CreateControls() override;
    void BindEvents() override;

    // ---- Filling, paths, finding ----
    // Rebuilds the whole tree; reloads the click-to-read option and the favourites.
    void FillSpecialFolders();
    // Replaces the node's children by the listing of its folder (nothing when
    // the folder no longer exists). A folder node lists the folder its
    // parent's listing showed at its name, opened from the parent's held
    // folder: when something else is there now, a link included, the node
    // keeps its children and the user is told why.
    void ExpandFolderNode(int node, NodeBounds& bounds = TreeNodeStore::NoBounds());
    // The node's folder (-1: the current node's), held. A folder node's is opened from its parent's
    // held folder (and so on up to its root), never through a link, and only
    // while it is the folder the parent's listing noted at its name:
    // FolderChanged otherwise. A root the user chose (drive, special folder,
    // favourite, desktop, documents) opens by its path as it stands.
    FileResult OpenNodeFolder(int node, FolderHandle& folder, NodeBounds& bounds = TreeNodeStore::NoBounds());
    // The node's path (-1: the current node); empty for an invalid node.
    CWString GetNodePath(int node, NodeBounds& bounds = TreeNodeStore::NoBounds());
    CWString GetSelectedPath() { return GetNodePath(-1); }
    // Makes the node of that folder current (listing folders on the way);
    // its index, or -1.
    int FindPath(const CWString& path);
    // FindPath; when that fails for an existing folder, rebuilds once and tries again.
    int GoToPath(const CWString& path);
    // The absolute paths of the ticked folder, drive, special-folder and
    // favourite nodes whose folders exist; returns their number. A folder
    // node whose path no longer comes to the folder its parent listed there
    // is left out, and the user is told why.
    // `held`, when given, receives each folder held as checked (by index of
    // `folders`), so a read walks what was checked rather than its path again.
    int GetCheckedFolders(rg_WenBenShuZuLei& folders, int unused = 0,
                          std::vector<std::unique_ptr<FolderHandle>>* held = nullptr);
    int IsClickToReadOn();

    // ---- Menu and commands (_Commands.cpp) ----
    void OnMenuCommand(int commandId);
    void UpdateMenuStates();
    void ShowContextMenu();
    int OnTreeKeyDown(int key, int modifiers);
    // 0 lets the label edit begin, 1 refuses it.
    int OnBeforeLabelEdit(int node);
    // 0: the node takes the new text; 1: it keeps its text.
    int RenameNode(int node, const CWString& oldText, const CWString& newText);
    // After a folder node took its new name: raises SelectionChanged (cause 0)
    // when the selected path went with it.
    void OnNodeRenamed(int node, const CWString& text);
    // Creates "新文件夹" + n below the current node and starts renaming it.
    void NewFolder();

    // ---- Folders the program made (_Subfolders.cpp) ----
    // Adds to every listed node of the folder the sub-folders it now has and
    // the tree lacks, in listing order; the current node stays where it is.
    // Nodes not listed yet list everything when they are expanded.
    void ShowNewSubfolders(const CWString& folder);

    // Members.
    rg_QiaolunShuXingKuang TreeBox; // 101
    CWString SettingsName;          // "目录树"; favourites in SettingsName + "_收藏夹"
    std::int32_t TickMode = 1;      // <= 0 never, 1 while at most one tick, >= 2 always
    std::int32_t IsFilled = 0;
    EventSlot<int, rg_WenBenShuZuLei&> FilesDropped;
    rg_BianZhengShuDaoWenBenXingHaXiBiao FavouritePaths; // favourite id -> path
    rg_WenBenShuZuLei SpecialFolderPaths;                // by special folder node's UserValue
    rg_WenBenShuZuLei DrivePaths;                        // by drive node's UserValue: mount point + "/"
    std::int32_t IsExpanding = 0;
    EventSlot<int, int, int, int> SelectionChanged; // cause, same node, click-to-read
    rg_QiaolunMuLuShuKuangCaiChanLei Menu;
    EventSlot<int> RightClicked;
    EventSlot<int, int> CheckChanged; // click-to-read

private:
    void OnSizeChanged(int width, int height);
    void OnShown();
    int OnTreeWindowMessage(unsigned message, std::uintptr_t wParam);
    void OnTreeSelectionChanged(int node, int cause, int sameNode);
    void OnExpandChanging(int node);
    void OnTreeCheckChanged(int node);
    void OnTreeFilesDropped(rg_WenBenShuZuLei& paths);

    CWString FavouritesSection() const { return SettingsName + u"_收藏夹"; }
    // Appends the "+" child at `level` when the folder has visible sub-folders.
    void AppendPlaceholder(const CWString& path, int level);
    bool IsPlaceholder(int node, NodeBounds& bounds = TreeNodeStore::NoBounds());
    bool IsFavourite(int node);
    // The first id, from the current time in seconds on, that no favourite uses.
    int NextFavouriteId();
    // The favourite below "收藏夹" that points at the folder; -1 when none does.
    int FindFavourite(int favourites, const CWString& path);
    // Shows the node (unfolding its parents) while the current node stays in sight.
    void RevealKeepingCurrent(int node);
    void DeleteNode(int node);
    // The node `node` was when an act began, found again after the act let
    // the windows answer (a node listed or removed meanwhile moves the
    // others): the folder node of `path` ("/" at the end), or the favourite
    // with the id `favourite`. -1 when it is gone.
    int FolderNodeNow(int node, const CWString& path);
    int FavouriteNodeNow(int node, int favourite);
    // Moves the folder to the trash; says so, with the reason, when the
    // trash refuses. A listed folder node goes from the folder that listed
    // it, and only while its name holds the folder listed there; a
    // favourite's folder goes by the path the user stored. A folder that
    // goes entry by entry (a FAT stick through FUSE) says in the main
    // window's title how far it is while the windows answer; 删除 or Esc
    // meanwhile stops it, what went comes back, and the box says so.
    bool TrashFolder(const CWString& path, bool listed);

    // ---- Folders as listed ----
    // Acts on a node (rename, trash, a new folder in it) land in the folder
    // the tree listed, never in one put at its path since by someone sharing
    // a parent folder. Each listing is read from the node's held folder and
    // notes its identity and that of each sub-folder it lists, keyed by path
    // ("/" at the end); with `addedOnly` sub-folders noted before keep their
    // first identity. False when the folder read could not be told, and
    // nothing below it was noted.
    bool NoteListedFolders(const CWString& path, const FolderHandle& folder,
                           const std::vector<ListedSubfolder>& subfolders, bool addedOnly = false);
    // The sub-folder `child` of the held folder, as its listing showed it
    // (and noted it), has a visible sub-folder of its own (its expand mark).
    static bool HeldSubfolderHasSubfolders(const FolderHandle& folder, const ListedSubfolder& child);
    // Opens the folder `path` for an act: only while the path still comes
    // to the folder listed there (FolderChanged otherwise). Without
    // `mustBeListed` a folder no listing showed (a drive, special folder or
    // favourite not expanded yet) opens as its path stands.
    FileResult OpenListedFolder(const CWString& path, FolderHandle& folder, bool mustBeListed) const;
    // A folder node renamed: its own and its listed descendants' entries
    // move to the new path.
    void ListedFolderRenamed(const CWString& from, const CWString& to);
    std::unordered_map<std::u16string, FileIdentity> m_listedFolders;

    // The base layer's notices of folders that gained sub-folders, gathered
    // from any thread and handled once per posted round on the window's.
    struct PendingSubfolders;
    void ListenForNewSubfolders();
    void OnNewSubfoldersPosted();
    // The nodes that show the folder ("/" at the end) with their children listed.
    std::vector<int> FindListedNodes(const CWString& folder);
    void AddMissingChildren(int node, const CWString& folder);
    std::shared_ptr<PendingSubfolders> m_pendingSubfolders;
    int m_subfolderListener = 0;

    // A folder on its way to the trash: the menu and keys only stop it.
    bool m_trashing = false;
    std::int32_t m_trashStop = 0;
    // False once the tree is gone: an act that let the windows answer ends.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    int m_iconsLoaded = 0;
    int m_replacing = 0; // a listing replaces children: the tree box's removal event is ours
    CEventReceiverHandle m_receiver{this};
};
