#pragma once
// The main window: the path bar and directory tree, the four filter groups
// with "开始读入", the file list with its buttons, the rename page below the
// list, the brand banner and the name-conflict prompt.
//
// The object holds the state; its work is split by concern:
//   rg_ZhuChuangKouLei.cpp           object, created event, closing, services
//   rg_ZhuChuangKouLei_Controls.cpp  CreateControls and the common bindings
//   rg_ZhuChuangKouLei_Layout.cpp    LayoutPanels (geometry in detail/)
//   rg_ZhuChuangKouLei_TabOrder.cpp  the order Tab goes through the controls
//   rg_ZhuChuangKouLei_Settings.cpp  the section "主界面"
//   rg_ZhuChuangKouLei_Reader*.cpp, _FileOps*.cpp, _Duplicates.cpp: features,
//   each binding its own events in its Bind...Events().

#include "base/Arrays.h"
#include "base/CWString.h"
#include "base/Event.h"
#include "base/FileSystem.h"
#include "base/Mutex.h"
#include "base/ProgressReporter.h"
#include "base/Sets.h"
#include "base/Tables.h"
#include "base/ui/CWinContainer.h"
#include "base/ui/CWinForm.h"
#include "base/ui/CWinLabel.h"
#include "base/ui/rg_ZuJianBuJuQi.h"
#include "controls/FailureList.h"
#include "controls/MainWindowAccess.h"
#include "controls/rg_QiaolunAnNiu1.h"
#include "controls/rg_QiaolunBiaoQian.h"
#include "controls/rg_QiaolunLuJingKuang.h"
#include "controls/rg_QiaolunXuanZeGa6.h"
#include "controls/rg_QiaolunXuanZhongKuang1.h"
#include "controls/rg_QiaolunXuanZhongKuangChanXuanLei1.h"
#include "controls/rg_QiaolunZuGeKuang1.h"
#include "core/rg_QiaolunBianLiZiMuLuLei.h"
#include "core/rg_QiaolunWenBenShuZuLei.h"
#include "core/rg_QiaolunXianChengChiLei.h"
#include "lists/rg_QiaolunChaoLieKuang1.h"
#include "lists/rg_QiaolunMuLuShuKuang1.h"
#include "lists/rg_QiaolunShuXingKuang.h"
#include "mainwindow/detail/DuplicateTables.h"
#include "mainwindow/detail/FileOperations.h"
#include "mainwindow/detail/ReaderRowTexts.h"
#include "mainwindow/detail/ReaderTextFilter.h"
#include "mainwindow/rg_QiaolunPinPaiHengFuLei1.h"
#include "text/DateTimeFields.h"
#include "text/DeelxRegex.h"
#include "tools/rg_WenJianGuiLeiChuangKouLei.h"
#include "tools/rg_WenJianTongJiChuangKouLei.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class rg_WenJianGaiMingJieMianLei;
class rg_DuoBiaoQianJiShiBenZhuChuangKouLei;

class rg_ZhuChuangKouLei : public CWinForm, public rg_MainWindowAccess {
    RG_OBJECT(rg_ZhuChuangKouLei, CWinForm, u"rg_tarsk_app::rg_ZhuChuangKouLei")

public:
    // The native label of the conflict prompt and the switch strips (the
    // strips draw a static edge).
    using NativeLabel = CWinLabel;

    rg_ZhuChuangKouLei();
    ~rg_ZhuChuangKouLei() override;
    rg_ZhuChuangKouLei(const rg_ZhuChuangKouLei&) = delete;
    rg_ZhuChuangKouLei& operator=(const rg_ZhuChuangKouLei&) = delete;

    // Member by member in declaration order; never windows, bindings, the
    // rename page or the notepad.
    void CopyFrom(const rg_ZhuChuangKouLei& other);
    bool Equals(const CBaseObject* other) const override;
    void SaveToStream(ObjectStream& stream) const override;
    void LoadFromStream(ObjectStream& stream) override;

    // 1280 x 720 designed pixels.
    int DesignedWidth() const override;
    int DesignedHeight() const override;
    // The smallest client area the fixed places of the layout hold in
    // (mainwindow_layout::kMinimumClientWidth x kMinimumClientHeight).
    int MinimumClientWidth() const override;
    int MinimumClientHeight() const override;
    // Binds the events first, then creates and places the child controls.
    void CreateControls() override;
    void BindEvents() override;

    // Defaults of the fields and the bindings of the members without a window.
    void InitDefaults();
    // The form's created event; 0.
    int OnCreated();
    // The form's closing query: 1 keeps the window open, 0 lets it close.
    int OnClosing();
    // Icons and the five columns of a file list grid.
    void SetupListColumns(rg_QiaolunChaoLieKuang1& grid, const CWString& firstTitle);
    // Fills the four switch groups with their check boxes.
    void BuildFilterSwitchGroups();
    // Places the parts that follow the window's size and panel switches; 0.
    int LayoutPanels();
    // Tab goes down the left column (path bar and tree, or the filter groups
    // and "开始读入"), along the bottom row, then through the list buttons,
    // the list and the rename page, and back to the banner.
    bool GetTabOrder(std::vector<CWinControl*>& controls) override;
    // 0 reads the section "主界面" into the controls, 1 writes it and the file.
    void ReadWriteSettings(int mode);
    // The notepad object, creating it and its window when needed.
    rg_DuoBiaoQianJiShiBenZhuChuangKouLei* GetNotepadWindow();

    // rg_MainWindowAccess
    CWinForm& MainForm() override { return *this; }
    void GetListFilePaths(rg_QiaolunWenBenShuZuLei& paths) override;
    CWinForm* GetNotepadForm() override;
    // Rows of moved files name them where they are now; the path box follows
    // a moved folder that holds what it shows.
    void PathsMoved(const std::vector<MovedPath>& moved) override;
    // Rows of the written file take its size and time (as a read shows
    // them), and a row that listed the file the write replaced is noted as
    // the file written: never a look at the name afterwards.
    void FileWritten(const CWString& path, const NamedFile& before, const NamedFile& written) override;
    // Through the identities of the folders the rows were listed from.
    FileResult OpenListedFolder(const CWString& folder, FolderHandle& handle) override {
        return ListedRowFolders.Open(folder, handle);
    }
    bool ListedEntry(const CWString& folder, std::u16string_view name, FileIdentity& identity) override {
        const FileIdentity* listed = ListedRowFolders.Entry(folder, name);
        if (listed != nullptr) {
            identity = *listed;
        }
        return listed != nullptr;
    }
    // The row's entry keeps the identity it was listed as under its new name.
    void EntryRenamed(const CWString& folder, const CWString& from, const CWString& to) override;
    // The path box (and the tree) go with a folder that moved from `from` to
    // `to` when the folder shown is that one or lies inside it.
    void FollowMovedFolder(const CWString& from, const CWString& to);

    // The caption of a banner tool slot: with a tick while its panel shows.
    void SetToolSlotCaption(int slot, bool panelShown);
    // Any caption of a tool slot (the gather run's progress and stop texts).
    void SetToolSlotText(int slot, const CWString& caption);
    // The captions the five tool slots show now.
    CWString ToolSlotCaptions[5];
    // How the last settings write went (the design leaves it silent).
    FileResult LastSettingsSave;

    // The ten list buttons in child-id order ("导出" .. "全选").
    rg_QiaolunAnNiu1* ListButton(int index);
    static constexpr int kListButtonCount = 10;

    // Members in declaration order.
    std::int32_t RenamePanelShown = 0;
    rg_QiaolunAnNiu1 PermanentDeleteButton;
    rg_QiaolunShuXingKuang SubfolderPopup;
    rg_QiaolunAnNiu1 PathReadButton;
    rg_QiaolunMuLuShuKuang1 DirectoryTree;
    rg_QiaolunLuJingKuang PathBox;
    rg_QiaolunZuGeKuang1 TypeCombo;
    CWinContainer ConflictPanel;
    rg_QiaolunAnNiu1 ConflictCloseButton;
    NativeLabel SourceLabel;
    rg_QiaolunXuanZhongKuang1 DontAskAgainCheck;
    NativeLabel TargetLabel;
    NativeLabel ConflictTitleLabel;
    rg_QiaolunAnNiu1 OverwriteButton;
    rg_QiaolunAnNiu1 AutoRenameButton;
    rg_QiaolunAnNiu1 SkipButton;
    rg_QiaolunXuanZeGa6 DuplicateFilterTab;
    rg_QiaolunXuanZhongKuang1 SampleDedupCheck;
    rg_QiaolunZuGeKuang1 CacheCombo;
    rg_QiaolunZuGeKuang1 DuplicateListingCombo;
    rg_QiaolunZuGeKuang1 SimilarityCombo;
    rg_QiaolunXuanZhongKuang1 DuplicateTextSwitch; // "文本内容"
    rg_QiaolunXuanZhongKuang1 DuplicateNameSwitch; // "文件名"
    rg_QiaolunXuanZhongKuang1 DuplicateSizeSwitch; // "大小"
    rg_QiaolunXuanZhongKuang1 DuplicateMd5Switch;  // "MD5"
    rg_QiaolunXuanZhongKuang1 DuplicateOffSwitch;  // "不"
    NativeLabel DuplicateSwitchStrip;
    rg_QiaolunXuanZeGa6 TimeFilterTab;
    rg_QiaolunZuGeKuang1 CompareCombo;
    rg_QiaolunZuGeKuang1 EndTimeCombo;
    rg_QiaolunZuGeKuang1 StartTimeCombo;
    rg_QiaolunXuanZhongKuang1 AccessTimeSwitch;   // "访问时间"
    rg_QiaolunXuanZhongKuang1 ModifiedTimeSwitch; // "修改时间"
    rg_QiaolunXuanZhongKuang1 CreatedTimeSwitch;  // "创建时间"
    rg_QiaolunXuanZhongKuang1 TimeOffSwitch;      // "不"
    NativeLabel TimeSwitchStrip;
    rg_QiaolunXuanZeGa6 LengthFilterTab;
    rg_QiaolunXuanZhongKuang1 StripBlanksCheck; // "去掉空白字符"
    rg_QiaolunXuanZhongKuang1 StripHtmlCheck;   // "去掉HTML标签"
    rg_QiaolunZuGeKuang1 LengthCombo;
    rg_QiaolunZuGeKuang1 UnitCombo;
    rg_QiaolunXuanZhongKuang1 NameLengthSwitch; // "文件名字数"
    rg_QiaolunXuanZhongKuang1 TextLengthSwitch; // "文本字数"
    rg_QiaolunXuanZhongKuang1 FileSizeSwitch;   // "文件大小"
    rg_QiaolunXuanZhongKuang1 LengthOffSwitch;  // "不"
    NativeLabel LengthSwitchStrip;
    rg_QiaolunXuanZeGa6 TextFilterTab;
    rg_QiaolunXuanZhongKuang1 NameAndTextSwitch; // "文件名和文本内容"
    rg_QiaolunXuanZhongKuang1 TextContentSwitch; // "文本内容"
    rg_QiaolunXuanZhongKuang1 FileNameSwitch;    // "文件名"
    rg_QiaolunZuGeKuang1 MatchModeCombo;
    rg_QiaolunAnNiu1 PasteButton;
    rg_QiaolunZuGeKuang1 KeywordsCombo;
    rg_QiaolunXuanZhongKuang1 TextOffSwitch; // "不"
    NativeLabel TextSwitchStrip;
    // The ten list buttons.
    rg_QiaolunAnNiu1 ExportButton;    // "导出"
    rg_QiaolunAnNiu1 CopyNamesButton; // "复制名称"
    rg_QiaolunAnNiu1 CopyPathsButton; // "复制路径"
    rg_QiaolunAnNiu1 ReadButton;      // "阅读"
    rg_QiaolunAnNiu1 LocateButton;    // "定位"
    rg_QiaolunAnNiu1 OpenButton;      // "打开"
    rg_QiaolunAnNiu1 CopyToButton;    // "复制到"
    rg_QiaolunAnNiu1 MoveToButton;    // "移动到"
    rg_QiaolunAnNiu1 DeleteButton;    // "删除"
    rg_QiaolunAnNiu1 SelectAllButton; // "全选"
    rg_QiaolunZuGeKuang1 PatternCombo;
    rg_QiaolunAnNiu1 StartReadButton;
    rg_QiaolunZuGeKuang1 WalkDepthCombo;
    rg_QiaolunChaoLieKuang1 FileList;
    rg_QiaolunBiaoQian FileListLabel;
    // CreateControls creates it (id 170) and the layout widens it.
    rg_QiaolunPinPaiHengFuLei1 Banner;
    rg_QiaolunXuanZhongKuang1 IgnoreCaseCheck; // "忽略大小写"
    rg_QiaolunXuanZhongKuangChanXuanLei1 TextSwitchGroup;
    rg_QiaolunXuanZhongKuangChanXuanLei1 LengthSwitchGroup;
    rg_QiaolunXuanZhongKuangChanXuanLei1 TimeSwitchGroup;
    rg_QiaolunXuanZhongKuangChanXuanLei1 DuplicateSwitchGroup;
    rg_WenJianGaiMingJieMianLei* RenamePage = nullptr;
    std::int32_t TextFilterKind = 0;
    std::int32_t LengthFilterKind = 0;
    std::int32_t TimeFilterKind = 0;
    std::int32_t DuplicateKind = 0;
    CWString DirectoryTreeDefaultPath;
    std::int32_t FirstColumnWidth = 0;
    // Six header icons, then the file and folder row icons of the file list.
    std::int32_t ListIconIds[8] = {530, 531, 532, 533, 534, 525, 508, 534};
    std::int32_t ConflictChoice = -1;
    std::int32_t KeepConflictChoice = 0;
    std::int32_t TransferStopRequested = 0;
    std::int32_t DeleteStopRequested = 0;
    std::int32_t ListActionStopRequested = 0;
    rg_DuoBiaoQianJiShiBenZhuChuangKouLei* NotepadWindow = nullptr;
    rg_QiaolunBianLiZiMuLuLei ReadingWalker; // its Stopped flag is ReadStopRequested
    rg_WenBenShuZuLei KeywordList;
    std::int32_t AllKeywords = 0;
    std::int32_t NoKeyword = 0;
    double LengthLow = 0;
    double LengthHigh = 0;
    rg_QiaolunRiJiShiJianLei TimeFrom;
    rg_QiaolunRiJiShiJianLei TimeTo;
    std::int32_t FilterPanelShown = 0;
    std::int32_t ReReadPending = 0;
    rg_ZhengShuHaXiJi MatchedCandidates;
    std::int32_t SampleCacheMode = 1;
    rg_QiaolunXianChengChiLei ComparisonPool;
    rg_HuChiSuoLei ResultLock;
    rg_HuChiSuoLei FeatureLock;
    rg_HuChiSuoLei ListLock;
    rg_ZhengShuDaoChangZhengShuHaXiBiao SampleOffsets;
    rg_ZhengShuDaoZhengShuHaXiBiao SampleLengths;
    rg_ZhengShuDaoZhengShuHaXiBiao SampleCounts;
    CWString SampleCacheFile; // path of the open sample cache; empty when closed
    CWString SampleCacheText;
    rg_HuChiSuoLei CacheLock;
    rg_QiaolunZhengZeBiaoDaShiDeelxLei FilterRegex;
    rg_WenBenDaoZhengShuHaXiBiao Md5Counts;
    rg_WenBenDaoWenBenHaXiBiao Md5FirstPath;
    rg_ChangZhengShuDaoZhengShuHaXiBiao SizeCounts;
    rg_ChangZhengShuDaoWenBenHaXiBiao SizeFirstPath;
    rg_WenBenShuZuLei DuplicateCandidates;
    rg_WenJianGuiLeiChuangKouLei ClassifyWindow;
    rg_WenJianTongJiChuangKouLei StatisticsWindow;
    std::int32_t GatherCopies = 0;
    rg_QiaolunBianLiZiMuLuLei GatherWalker;
    CWString GatherFolder;
    std::int32_t GatherState = 0;
    std::int32_t GatheredCount = 0;
    rg_WenBenShuZuLei PendingReadItems;
    // The tree's folders behind PendingReadItems, held as checked (or null).
    std::vector<std::unique_ptr<FolderHandle>> PendingReadFolders;
    CWString SubfolderBase;

    // ------------------------------------------------------------------------

    // --- Reading and filters (rg_ZhuChuangKouLei_Reader*.cpp) ---
    void BindReaderEvents();
    // ReaderSwitches.cpp: the filter switches and the path box's sub-folder list.
    int OnFilterSwitchChanged(CBaseObject* group, int index);
    int ShowSubfolderList(CBaseObject* sender, const CWString& path, int arrow);
    int OnSubfolderChosen(CBaseObject* sender, int node);
    int CloseSubfolderPopup(CBaseObject* sender);
    int GetPathBoxTip(CBaseObject* sender, const CWString& path, int arrow);
    // ReaderStart.cpp: a read from its start to its end, the quick read and drops.
    void StartReading(const rg_WenBenShuZuLei& items);
    // The time filter's bounds read into TimeFrom and TimeTo and checked; each
    // refusal said in a box. False when the read must not run.
    bool ReadTimeFilterBounds();
    void RequestQuickRead(int stopOnly);
    // The private message 1993; 0 (never consumed).
    int OnQuickReadMessage(unsigned message);
    int OnFilesDroppedOnList(CBaseObject* sender, const std::vector<CWString>& paths);
    void OnPathsDroppedOnReadButton(const std::vector<CWString>& paths);
    // Drops on "读入" and "开始读入"; other buttons ignore them.
    int OnButtonFilesDropped(CBaseObject* sender, const std::vector<CWString>& paths);
    // The clicks of "开始读入" and "读入"; 1 when the sender was one of them.
    // The list buttons' click handler hands these two buttons here.
    int OnReaderButtonClicked(CBaseObject* sender);
    // Reader.cpp: the small handlers of the path box and the directory tree.
    int OnPathChanged(CBaseObject* sender);
    int OnPathEditCommitting(CBaseObject* sender, const CWString& current, const CWString& edited);
    int OnFolderSelected(int kind, int sameNode);
    int OnFolderCheckChanged();
    // The file list's header sort, its guard that keeps editing to the name
    // column, and its selection change (the rename page's live preview).
    int OnListHeaderClicked(int column);
    int OnListEditStarting(int column);
    int OnListSelectionChanged();
    // ReaderFilters.cpp: the per-file filters and the rows of one folder.
    int OnFolderWalked(CBaseObject* sender, rg_QiaolunWenBenShuZuLei& entries, const CWString& folder);
    // One row as the file list shows it (the MD5 cell when that column is shown).
    void AddReaderRow(const reader_detail::DuplicateRowFacts& row, const CWString& md5);
    // The name column's title "文件名 (n)" with the list's row count.
    void ShowRowCount();
    // What a read shows of the folder it walks: the title hint naming it and,
    // for the kinds that collect candidates, their count on "开始读入". Paced
    // by ReadProgress.
    void ShowReadProgress(bool hint, bool count);
    // The rows of duplicate batches whose decisions are in; with `wait`, of
    // every pending batch (the end of a read).
    void AddDuplicateRows(bool wait);
    // ReaderTree.cpp: what reading asks of the directory tree, in one place.
    // The selected folder comes without the tree's trailing "/" (the root
    // stays "/"), as the path box and the reader write folders.
    // False when the tree has no node for the path (it lists no links and no
    // hidden folders).
    bool TreeGoToPath(const CWString& path);
    // TreeGoToPath, then a quick read when the tree reads on a click. A folder
    // the tree has no node for becomes FolderBesideTree. `checked`, when
    // given, is the folder the path box's check opened at `path`: the next read
    // reads that folder, and only while the path still comes to it.
    void TreeGoToPathAndRead(const CWString& path, std::unique_ptr<FolderHandle> checked = nullptr);
    CWString TreeSelectedPath();
    // The tree's selected folder, held as its parent listed it (closed for a
    // node that names no folder of its own); empty, and the user told why,
    // when its path no longer comes to that folder.
    CWString HoldTreeSelectedFolder(FolderHandle& held);
    // The folder the user named to read (FolderBesideTree, or the folder
    // the folder browser gave), opened by its path as OpenNamed opens it,
    // in `held`; with `checked`, only while it is still that folder. Empty,
    // and the user told why, when it cannot be read.
    CWString HoldNamedFolder(const CWString& path, const FolderHandle* checked, FolderHandle& held);
    // Why a named folder could not be opened: `refusedLink` is the other
    // user's link OpenNamed would not follow, if that was why.
    static CWString NamedFolderFailure(const FileResult& opened, const CWString& refusedLink);
    // Where a folder browser opens: `remembered` (the caller's last choice)
    // when there is one, else the folder the path box shows, else the tree's.
    CWString BrowseStartFolder(const CWString& remembered);
    int TreeIsClickToReadOn();
    void TreeGetCheckedFolders(rg_WenBenShuZuLei& folders);
    // Read state: the text filter with its compiled pattern, the MD5 and size
    // tables, the files a pattern's match limit failed, whether a read runs.
    reader_detail::ReaderTextFilter ReaderTextFilter;
    reader_detail::DuplicateTables ReaderDuplicates;
    std::deque<std::vector<reader_detail::DuplicateRowFacts>> PendingDuplicateRows;
    reader_detail::RowSizeTexts ReaderSizeTexts;
    // The identity of every folder the list's rows were listed from; the acts
    // on rows open their folders through it.
    fileops_detail::ListedFolders ListedRowFolders;
    std::int32_t PatternLimitHits = 0;
    // The folders the read could not enter, with why: shown when it ends.
    FailureList ReadFoldersNotEntered;
    std::int32_t ReadRunning = 0;
    CWString ReadingFolder;            // the folder the running read walks now
    ProgressReporter ReadProgress;     // paces the hint that names it
    std::int32_t ReadsStarted = 0;     // reads that got past their checks
    std::int32_t QuickReadPosted = 0;  // a 1993 is queued and not yet handled
    std::int32_t SubfolderFilling = 0; // the pop-up list is being refilled
    // The folder chosen in the path box that no tree node stands for (a link
    // to a folder, a hidden folder): quick reads read it as named until the
    // tree chooses again.
    CWString FolderBesideTree;
    // The folder the path box's check opened, from the check until the box
    // shows it; then, while the box shows that path (as FolderBesideTree or
    // as the tree's selected node), ChosenFolder: what its next read reads.
    // That read takes it and holds it only until it has walked the folder,
    // so no descriptor keeps a folder the user read busy (a stick to eject);
    // a later read of the box's path opens it afresh, as a new read does.
    std::unique_ptr<FolderHandle> CheckedTypedFolder;
    std::unique_ptr<FolderHandle> ChosenFolder;
    // The duplicate comparison of the kinds "文件名" and "文本内容", run after
    // the walk when candidates were collected; set by the comparison's owner.
    std::function<void()> RunDuplicateComparisonHook;
    // --- end of reading and filters ---

    // ------------------------------------------------------------------------

    // --- File operations (rg_ZhuChuangKouLei_FileOps*.cpp) ---
    void BindFileOperationEvents();
    // The list buttons, "彻底删除" and the conflict panel's buttons; flag 1
    // on "删除" deletes for good, on "阅读" keeps the focus in the list. 0.
    int OnListButton(CBaseObject* sender, int flag);
    // A right click on "删除" deletes for good; others nothing. 0.
    int OnListButtonRightClick(CBaseObject* sender);
    // "彻底删除" shows while the pointer is over "删除" or over itself.
    int OnDeleteButtonHover(CBaseObject* sender);
    int OnDeleteButtonLeave(CBaseObject* sender);
    // A press on the conflict panel's source or target label shows its file.
    int OnConflictLabelPressed(CBaseObject* sender);
    // The file list's rows: a double click opens, a right press shows the
    // file in the file manager, an in-place edit of the name renames the file
    // (0 renamed, 1 the cell keeps the old name).
    // The row's folder is still the one that was listed; otherwise the
    // act `op` on the row fails with its reason, said in the title and a box.
    bool RowFolderStillListed(int row, const CWString& op);
    int OpenListItem(CBaseObject* sender, int row);
    int LocateListItem(CBaseObject* sender, int row);
    int RenameByCellEdit(CBaseObject* sender, int row, const CWString& oldText, const CWString& newText);
    // The banner's tool buttons by index: 0 "文件统计", 1 "文件归类",
    // 2 "一键归父", 3 "改名面板", 4 "筛选面板". The banner calls it with the
    // pressed button's index (or OnToolButtonCaption with its caption); 0.
    int OnToolButton(CBaseObject* sender, int index);
    int OnToolButtonCaption(const CWString& caption);
    // The handler of the banner's ToolButtonClicked (slot index):
    // `Banner.ToolButtonClicked.Bind(&rg_ZhuChuangKouLei::OnToolButtonEvent, Receiver);`
    static int OnToolButtonEvent(CBaseObject* owner, CBaseObject* sender, std::intptr_t userWord, int index);
    // Hands a list of files found by GatherWalker to the gather step; 0.
    int GatherListedFiles(rg_QiaolunWenBenShuZuLei& files, const CWString& folder);
    // Tells a folder the gather could not walk in its summary, with the reason; 0.
    int GatherFolderNotEntered(const CWString& folder, const FileResult& why);

private:
    enum class TransferKind { Move, Copy };
    void RunDelete(rg_QiaolunAnNiu1& button, bool permanent);
    void RunTransfer(rg_QiaolunAnNiu1& button, TransferKind kind);
    void RunListAction(rg_QiaolunAnNiu1& button, int action, int flag);
    void SelectAllRows();
    // The conflict prompt; false when the run is to end.
    bool AskConflict(const CWString& source, const CWString& target, const CWString& newName);
    void RunGather();
    // The row's cells: name (column 0) and folder (the last column).
    CWString RowName(int row) const;
    CWString RowFolder(int row) const;
    // The folder column: a duplicate mode inserts a column, moving it from 4 to 5.
    int FolderColumn() const;
    // The selected rows for a run of `op`; none tells the user so.
    std::vector<std::int32_t> SelectedRowsFor(const CWString& op);
    // The running gather's state between the walker's lists; null when idle.
    struct GatherRun;
    GatherRun* ActiveGather = nullptr;
    // The title hint of the gather's last file.
    void ShowGatherProgress(const GatherRun& run);
    // Counts `folder` as a failure of the run, with the reason.
    void GatherFolderFailed(GatherRun& run, const CWString& folder, const FileResult& why);

public:
    // --- end of file operations ---

    // ------------------------------------------------------------------------

    // --- Duplicate comparison (rg_ZhuChuangKouLei_Duplicates.cpp) ---
    void BindDuplicateEvents();
    // The comparison of the kinds "文件名" and "文本内容" over
    // DuplicateCandidates; the read calls it after the walk with
    // ReadStopRequested cleared, and it returns when every task has ended.
    void RunDuplicateComparison();
    // ComparisonPool's task handler, on a worker thread.
    void OnCompareTask(std::intptr_t number1, std::intptr_t number2);
    // The 特征值 of a text (tags and blanks removed from it in place).
    static std::int64_t ComputeFeatureValue(CWString& text);
    // The open sample cache file of the mode "文件" (SampleCacheFile holds
    // its path); made by the first comparison.
    std::shared_ptr<class CRandomAccessFile> SampleCacheHandle;
    // --- end of duplicate comparison ---

    // ------------------------------------------------------------------------

protected:
    // Parts of CreateControls: the name-conflict prompt (ids 107-115) and the
    // four filter groups (ids 116-154).
    void CreateConflictPanel();
    void CreateFilterTabs();
    // The directory tree's current folder; the saved one when no node is current.
    CWString DirectoryTreeSelectedPath();

    // True once the destructor started: handlers and pumps stop.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // The event receiver: every member event bound to the main window goes
    // through it. Last, so it detaches before the members go.
    CEventReceiverHandle Receiver{this};
};
