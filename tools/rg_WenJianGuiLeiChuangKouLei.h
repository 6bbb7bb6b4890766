#pragma once
// The file classification window: moves or copies files to new paths built
// from a path template with bracketed variables ("[父路径]/[批次]/[文件名]"),
// in numbered batches, optionally only simulating. The files come from the
// main window's list or from a walk of a folder chosen here.
//
// The run is on the GUI thread and processes messages once per file, so the
// window stays usable; the pressed run button shows the progress and stops
// the run when pressed again, and the other run button is disabled meanwhile.
// A run never replaces a file: a taken new path makes way for a free
// " (k)" name. The controls and the run: rg_WenJianGuiLeiChuangKouLei.cpp;
// the run itself: rg_WenJianGuiLeiChuangKouLei_Run.cpp; the new paths:
// ClassifyPath.h.

#include "base/Arrays.h"
#include "base/CWString.h"
#include "base/Event.h"
#include "base/ProgressReporter.h"
#include "base/ui/CWinForm.h"
#include "controls/FailureList.h"
#include "controls/MainWindowAccess.h"
#include "controls/rg_QiaolunAnNiu1.h"
#include "controls/rg_QiaolunXuanZhongKuang1.h"
#include "controls/rg_QiaolunZuGeKuang1.h"
#include "core/FreeNameTransfer.h"
#include "core/rg_QiaolunBianLiZiMuLuLei.h"
#include "core/rg_QiaolunWenBenShuZuLei.h"
#include "text/FastTextSearch.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class rg_WenJianGuiLeiChuangKouLei : public CWinForm {
    RG_OBJECT(rg_WenJianGuiLeiChuangKouLei, CWinForm, u"rg_tarsk_app::rg_WenJianGuiLeiChuangKouLei")

public:
    rg_WenJianGuiLeiChuangKouLei();
    ~rg_WenJianGuiLeiChuangKouLei() override;
    rg_WenJianGuiLeiChuangKouLei(const rg_WenJianGuiLeiChuangKouLei&) = delete;
    rg_WenJianGuiLeiChuangKouLei& operator=(const rg_WenJianGuiLeiChuangKouLei&) = delete;

    // The controls, the walker's settings, the counters, texts and lists of
    // the last run; never a window, the bindings or a run in progress.
    void CopyFrom(const rg_WenJianGuiLeiChuangKouLei& other);
    bool Equals(const CBaseObject* other) const override { return other == this; }
    void SaveToStream(ObjectStream& stream) const override;
    void LoadFromStream(ObjectStream& stream) override;

    // 949 x 231 designed pixels.
    int DesignedWidth() const override;
    int DesignedHeight() const override;
    // The controls keep their designed places: the designed size is also the least.
    int MinimumClientWidth() const override { return DesignedWidth(); }
    int MinimumClientHeight() const override { return DesignedHeight(); }
    void CreateControls() override;
    void BindEvents() override;

    // 0 loads section "文件归类" and applies the enabling rules; 1 saves it.
    void ReadWriteSettings(int mode);
    // Clicks of every button (and right clicks of the run buttons); always 0.
    int OnButton(CBaseObject* sender);
    // Clicks of the four check boxes, after the toggle; always 0.
    int OnCheckChanged(CBaseObject* sender);
    // ItemChosen of the combo boxes: only "搜索" acts; always 0.
    int OnSearchPicked(CBaseObject* sender);
    int OnButtonRightClicked(CBaseObject* sender);
    // The first dropped path: a folder, or a file's folder, goes to "归类文件夹".
    int OnDrop(const std::vector<CWString>& paths);
    int OnWindowCreated();
    int OnWindowDestroyed();
    // FilesListed of Walker, and the main list as one list; always 0.
    int ClassifyFiles(CBaseObject* sender, rg_QiaolunWenBenShuZuLei& paths, const CWString& folder);
    // FolderNotEntered of Walker: the folder's files are not classified, and
    // the summary says why; always 0.
    int OnFolderNotEntered(CBaseObject* sender, const CWString& folder, const FileResult& why);

    // True while a run is going.
    bool IsRunning() const noexcept { return m_running; }

    // Members in declaration order.
    rg_QiaolunZuGeKuang1 TemplateCombo;
    rg_QiaolunAnNiu1 SerialVarButton;
    rg_QiaolunZuGeKuang1 SearchCombo;
    rg_QiaolunZuGeKuang1 TotalLimitCombo;
    rg_QiaolunAnNiu1 BatchNamesButton;
    rg_QiaolunXuanZhongKuang1 UseBatchNamesCheck;
    rg_QiaolunXuanZhongKuang1 ShuffleCheck;
    rg_QiaolunAnNiu1 KeywordsButton;
    rg_QiaolunZuGeKuang1 BatchSizeCombo;
    rg_QiaolunAnNiu1 ChooseButton;
    rg_QiaolunZuGeKuang1 FolderCombo;
    rg_QiaolunZuGeKuang1 DepthCombo;
    rg_QiaolunXuanZhongKuang1 UseFolderCheck;
    rg_QiaolunAnNiu1 UnderscoreButton;
    rg_QiaolunAnNiu1 PickFolderButton;
    rg_QiaolunAnNiu1 SubSegmentVarButton;
    rg_QiaolunAnNiu1 DayVarButton;
    rg_QiaolunAnNiu1 MonthVarButton;
    rg_QiaolunAnNiu1 YearVarButton;
    rg_QiaolunAnNiu1 KeywordVarButton;
    rg_QiaolunAnNiu1 ParentNameVarButton;
    rg_QiaolunAnNiu1 ExtensionVarButton;
    rg_QiaolunAnNiu1 MainNameVarButton;
    rg_QiaolunAnNiu1 SegmentVarButton;
    rg_QiaolunAnNiu1 FileNameVarButton;
    rg_QiaolunAnNiu1 ParentPathVarButton;
    // Inserts the path separator "/".
    rg_QiaolunAnNiu1 BackslashButton;
    rg_QiaolunAnNiu1 BatchVarButton;
    rg_QiaolunAnNiu1 CopyRunButton;
    rg_QiaolunAnNiu1 MoveRunButton;
    rg_QiaolunXuanZhongKuang1 SimulateCheck;
    rg_QiaolunZuGeKuang1 FilterCombo;
    rg_QiaolunBianLiZiMuLuLei Walker;
    std::int32_t MoveMode = 0;
    std::int32_t ReadCount = 0;
    std::int32_t ClassifiedCount = 0;
    std::int32_t BatchNumber = 0;
    CWString RootFolder;
    CWString PathTemplate;
    rg_WenBenShuZuLei Keywords;
    rg_WenBenShuZuLei BatchNames;
    CWString Report;
    std::int32_t BatchSize = 0;
    rg_WenBenShuZuLei VariableNames;
    std::int32_t SimulateMode = 0;
    std::int32_t TotalLimit = 0;

private:
    // The title and run button captions, shown again when a run ends.
    static constexpr char16_t kTitle[] = u"文件归类 - 使用变量构建动态归类路径（新文件路径） - 可快速拖入文件夹";
    static constexpr char16_t kMoveCaption[] = u"开始移动归类";
    static constexpr char16_t kCopyCaption[] = u"开始复制归类";

    // The member controls and the walker in stream order, one list for saving
    // and loading.
    template <typename Form> static auto StreamedMembers(Form& form);

    // Run (rg_WenJianGuiLeiChuangKouLei_Run.cpp).
    void StartOrStopRun(rg_QiaolunAnNiu1& button);
    // The checks before anything changes; false when the run must not start.
    bool CheckRunSettings(rg_QiaolunAnNiu1& button);
    void RunFromList(rg_QiaolunAnNiu1& button);
    void RunFromFolder(rg_QiaolunAnNiu1& button);
    // `listed`: the identity the file's entry was listed as, when known.
    void ClassifyOne(const CWString& file, const FileIdentity* listed);
    // The keyword for `file`, its content read from `readFrom`.
    CWString KeywordFor(const CWString& file, const CWString& readFrom);
    void AppendReport(const CWString& file, const CWString& newPath);
    void AppendFailure(const CWString& file, const CWString& newPath, const CWString& reason);
    // A file of a list is taken: its count and name are shown at the reporter's rate.
    void ShowProgress(rg_QiaolunAnNiu1& button, int count, int done, const CWString& file);
    void DrawProgress(rg_QiaolunAnNiu1& button);
    void ShowSummary();
    void EndRun(rg_QiaolunAnNiu1& button);

    // The folder browser: the chosen folder, else `initial` (the fallback).
    CWString AskForFolder(const CWString& title, const CWString& initial);
    void EditListText(rg_QiaolunAnNiu1& button, const CWString& message);
    void InsertIntoTemplate(const rg_QiaolunAnNiu1& button);
    void ApplyKeywordButtonState();
    static void SetButtonEnabled(rg_QiaolunAnNiu1& button, bool enabled);

    bool m_running = false;
    // A folder run first collects every folder's files, then classifies them.
    bool m_collecting = false;
    // One folder's files as the walk read them, with the folder and the
    // identity of what the walk read there.
    struct CollectedFolder {
        std::unique_ptr<rg_QiaolunWenBenShuZuLei> Files;
        CWString Folder;
        FileIdentity Identity;
        bool HasIdentity = false;
        // Each file's entry as listed, by its index (zeros: none).
        std::vector<FileIdentity> Entries;
    };
    std::vector<CollectedFolder> m_collected;
    // The folder (and its identity, for a walk's list) of the files being
    // classified; an empty folder for the main list, whose rows each name
    // theirs.
    CWString m_listFolder;
    const FileIdentity* m_listIdentity = nullptr;
    // The entries of a walk's list, by index; null for the main list.
    const std::vector<FileIdentity>* m_listEntries = nullptr;
    // The source folder of the file in hand, held for the files after it
    // in the same folder; FolderChanged when it is not the one listed.
    FileResult HoldSourceFolder(const CWString& folder);
    // Lets go of the source and target folders held.
    void CloseHeldFolders();
    FolderHandle m_source;
    CWString m_sourceFolder;
    FileResult m_sourceHeld{FileStatus::NotFound, 0};
    bool m_sourceTried = false;
    // Failed files listed in the report (capped like the classified ones).
    int m_failuresReported = 0;
    // Every failed file, for the warning that ends a run with failures.
    FailureList m_failures;
    // The run's progress, drawn at a rate the eye follows, never once per
    // file; the last file taken, which the end of the run shows.
    ProgressReporter m_progress;
    int m_progressCount = 0;
    int m_progressDone = 0;
    CWString m_progressFile;
    rg_QiaolunAnNiu1* m_runButton = nullptr;
    // The target folder the last file went to, held for the files after it.
    HeldTargetFolder m_target;
    // What the run moved (source, new path and what the move knows of it),
    // told to the main window at its end.
    std::vector<MovedPath> m_moved;
    // The keyword index, made on first use (a quarter megabyte).
    std::unique_ptr<rg_QiaolunKuaiSuXinZhaoWenBenLei> m_keywordIndex;
    // False once the object is gone; frames that pump hold a copy.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    CEventReceiverHandle Receiver{this};
};
