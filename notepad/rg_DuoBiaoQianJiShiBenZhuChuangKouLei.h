#pragma once
// The multi-tab notepad window: a strip of tab heads along the top, the
// current document's editor below it and a status bar of seven parts along
// the bottom. Each tab is one rg_JiShiBenWenDang with its own editor window;
// only the current one is visible. There is no menu bar: the two pop-up menus
// (Menus) open from the tab strip, and their check marks hold the options.
//
// Loading and saving documents, the encoding, reload and save commands and
// the view in the browser are in rg_DuoBiaoQianJiShiBenZhuChuangKouLei_Files.cpp;
// the other commands in _Commands.cpp, the menus' opening in _Menus.cpp, and
// the link between processes and the ".txt" association in _Link.cpp.

#include "base/Arrays.h"
#include "base/CMemBlock.h"
#include "base/CWString.h"
#include "base/CodePage.h"
#include "base/Event.h"
#include "base/FileSystem.h"
#include "base/Tables.h"
#include "base/ui/CWinForm.h"
#include "base/ui/CWinStatusBar.h"
#include "base/ui/InstanceLink.h"
#include "controls/rg_QiaolunAnNiu1.h"
#include "controls/rg_QiaolunXuanZeGa6.h"
#include "core/rg_QiaolunWenBenShuZuLei.h"
#include "notepad/NotepadDocumentHost.h"
#include "notepad/rg_ChaZhaoTiHuanMianBanLei.h"
#include "notepad/rg_JiShiBenWenDang.h"
#include "notepad/rg_QiaolunReJianLei.h"
#include "notepad/rg_YouJiBiaoQianCaiChanLei.h"
#include "text/ExpressionEvaluator.h"

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class rg_DuoBiaoQianJiShiBenZhuChuangKouLei : public CWinForm, public NotepadDocumentHost {
    RG_OBJECT(rg_DuoBiaoQianJiShiBenZhuChuangKouLei, CWinForm, u"rg_tarsk_app::rg_DuoBiaoQianJiShiBenZhuChuangKouLei")

public:
    rg_DuoBiaoQianJiShiBenZhuChuangKouLei();
    ~rg_DuoBiaoQianJiShiBenZhuChuangKouLei() override;
    rg_DuoBiaoQianJiShiBenZhuChuangKouLei(const rg_DuoBiaoQianJiShiBenZhuChuangKouLei&) = delete;
    rg_DuoBiaoQianJiShiBenZhuChuangKouLei& operator=(const rg_DuoBiaoQianJiShiBenZhuChuangKouLei&) = delete;

    // A window object equals only itself.
    bool Equals(const CBaseObject* other) const override { return other == this; }

    // 1200 x 720 designed pixels.
    int DesignedWidth() const override;
    int DesignedHeight() const override;
    void CreateControls() override;
    void BindEvents() override;

    // A file that could not be opened, and why in words.
    struct OpenFailure {
        CWString Path;
        CWString Reason;
    };
    // Opens each path (folders skipped) in a tab, selects the first path's
    // tab and saves the settings. A file that cannot be read is said in a
    // box; with `failed` it is listed there instead (folders too), and the
    // caller says it: the page and the status bar still tell why.
    int OpenFiles(const std::vector<CWString>& paths, std::vector<OpenFailure>* failed = nullptr);
    // The tab for a path: the open one, the untouched current new page, or a
    // new one. Does not select it.
    int OpenPage(const CWString& path, int keepLayout, int firstOfBatch);
    // Makes a document current and loads it when needed (-1: CurrentIndex).
    void SelectPage(int index, int selectHead);
    // -1 cancelled (or the save the user asked for failed: the tab stays),
    // 0 the user chose not to save, 1 otherwise.
    int CloseDocument(int index, int keepSelection, int keepLayout, int cancelAll, int relayoutBeforePrompt);
    // 1 when a cancel stopped it (with stopOnCancel), else 0.
    int CloseAllDocuments(int stopOnCancel);
    rg_JiShiBenWenDang* RememberCurrent();
    void ReselectRemembered();
    rg_JiShiBenWenDang* CurrentDocument() const;
    rg_QiaolunHuoHuaBianJiKuang1* CurrentEditor() const;
    int DocumentCount() const { return Documents.GetCount(); }
    rg_JiShiBenWenDang* DocumentAt(int index) const { return Documents.GetAs<rg_JiShiBenWenDang>(index); }
    int TabIcon(const CWString& path) const;
    void PlaceEditor(rg_QiaolunHuoHuaBianJiKuang1& editor);
    void LayoutControls();
    // 0 load, 1 save (which also writes the settings file).
    void ReadWriteSettings(int mode);
    // A result other than 0 keeps the window open.
    int OnCloseQuery();
    // The commands of the menus and hot keys; always 0.
    int OnMenuCommand(rg_CaiChanLei* menu, int extra, int id);
    // Right click on a head (index) or on the empty strip (-1): the tab menu
    // or, with the recent files rebuilt, the main menu.
    void ShowTabMenu(CBaseObject* sender, int index);
    // The main menu at a screen point, the recent files rebuilt first.
    void ShowMainMenu(int x, int y);
    // Items 60000 and 60101.. of "最近文件" from RecentFiles.
    void RebuildRecentMenu();
    // Opens the main menu as it stands ("软件主页.." enabled only with an address).
    void TrackMainMenu(int x, int y);

    // The link between processes (_Link.cpp). Message 1991: 35 raises the
    // window lParam and opens the paths of the passed-text file, 1 only
    // raises it. Returns 0 (the message goes on).
    int OnInstanceMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
    // Writes the handle file (decimal, UTF-16LE); 0: no notepad runs.
    void WriteInstanceWindowHandle(int handle);
    // 1 when the passed-text file was read (and deleted), code 35; else 0.
    int TakePassedText(int code, int window, CWString& text);
    // 20073 when not embedded: the user's default for text files.
    void ApplyDefaultForTxt(bool on);
    // Captions of the menu items that name the system code page.
    void SetAnsiCaptions();

    // Loading and saving (Files.cpp). LoadDocument: 1, or 0 when a reload
    // finds no file. SaveDocument: 1 done or nothing to do, 0 the write
    // failed (or the text was never read), 2 the save dialog was cancelled.
    // Into a `folder` of a known `folderIdentity` a page is written only
    // while the folder's path still comes to that folder.
    int LoadDocument(rg_JiShiBenWenDang& document, const CWString& encoding, int reload, int silent);
    int SaveDocument(rg_JiShiBenWenDang& document, int saveAs, int keepLayout, const CWString& folder,
                     const FileIdentity* folderIdentity = nullptr);
    // The menu marks of the encoding and line-end items for a document.
    void MarkEncodingItems(const rg_JiShiBenWenDang& document);
    // 20022: every document saved into one chosen folder.
    void SaveAllAs();
    // Writes the current text to "浏览器查看.html" in the program folder and opens it.
    int ViewInBrowser();
    // True while the document's file could not be read: its empty editor
    // must never be saved over the file.
    bool IsUnreadable(const rg_JiShiBenWenDang& document) const { return m_unreadable.count(&document) != 0; }
    // Why the document's file could not be read; empty when it was.
    CWString UnreadableReason(const rg_JiShiBenWenDang& document) const;
    // How many places of the document's file could not be read in the
    // encoding it was read in (0 when all could): writing the text back
    // would change them, so the first save over the file asks.
    std::int64_t UndecodedCount(const rg_JiShiBenWenDang& document) const;

    // NotepadDocumentHost.
    CWinControl* GetEditorParent() override { return HasWindow() ? this : nullptr; }
    int GetHeadStripHeight() override;
    void SetTabTitle(const CWString& path, int state) override;
    void UpdateStatusBar(rg_JiShiBenWenDang& document, int timesOnly) override;
    int DispatchHotKey(int key, int modifiers) override;
    rg_QiaolunShuZhiBiaoDaShiYunSuanLei& GetEvaluator() override { return Evaluator; }
    bool IsMenuItemChecked(int commandId) override { return Menus.IsChecked(commandId); }

    // Fields.
    rg_ChaZhaoTiHuanMianBanLei FindPanel; // its window is made on first use
    rg_QiaolunShuZhiBiaoDaShiYunSuanLei Evaluator;
    rg_QiaolunXuanZeGa6 Tabs;
    CWinStatusBar StatusBar;
    std::int32_t CurrentIndex = -1;
    CObjectArray Documents; // rg_JiShiBenWenDang, owned, one per head
    rg_QiaolunWenBenShuZuLei PathsToOpen;
    std::int32_t IconHtml = 505;
    std::int32_t IconTxt = 506;
    std::int32_t IconIni = 507;
    std::int32_t IconOther = 508;
    std::int32_t Embedded = 0;
    rg_QiaolunWenBenShuZuLei RecentFiles; // oldest first; may repeat
    std::int32_t NoEditorFocus = 0;
    rg_ZhengShuDaoWenBenHaXiBiao RecentMenuPaths; // menu command id -> path of "最近文件"
    rg_YouJiBiaoQianCaiChanLei Menus;
    rg_JiShiBenWenDang* RememberedDocument = nullptr; // not owned
    rg_QiaolunReJianLei HotKeys;
    // Opens the main menu: the title bar, where the menu was designed to
    // open, belongs to the window manager.
    rg_QiaolunAnNiu1 MenuButton;

private:
    friend struct NotepadCommands;

    void OnCreated();
    void OnDestroyed();
    void OnTabChanged(int index);
    void OnHeadDoubleClicked(int index);
    void OnHeadHeightChanged();
    // 20036, 20071, 20072: the find panel made on first use, shown, hidden.
    void ShowFindPanel(rg_edit_box& focusBox);
    void ToggleFindPanel();
    bool EnsureFindPanel();
    bool IsFindPanelShown() const { return FindPanel.HasWindow() && FindPanel.IsVisible(); }
    // The panel must never act on the editor of a document that is gone.
    void ForgetEditorOf(const rg_JiShiBenWenDang* document);
    // The tab strip back to its state after construction (no heads), and no
    // documents: what a window created again starts from.
    void ResetTabs();
    void RelayoutTabs();
    void CaptionHead(int index, const CWString& caption, int keepLayout, int icon, double scale);
    void ApplyTabStripSettings();
    CWString SettingsSection() const;

    // The encoding, reload, save and browser commands (Files.cpp); false for other ids.
    bool RunFileCommand(int id);
    // 20014, 20015, 20016: closes the tabs of [first, last] but `keep`, from the last.
    void CloseRange(int first, int last, int keep);
    void StartLinkServer();
    // After a menu of the window closes: the focus the click on the strip
    // took goes back to the page, so keys reach the text again.
    void GiveFocusBackToPage();
    // The page says why its file could not be read (empty: it was read).
    void MarkUnreadable(rg_JiShiBenWenDang& document, const CWString& reason);

    // Why each page whose file could not be read was refused.
    std::unordered_map<const rg_JiShiBenWenDang*, CWString> m_unreadable;
    // Pages whose text came from another file than the one their name came
    // to around the read (a link pointed elsewhere for the read): a note
    // beneath the page says so until it is read again or saved.
    std::unordered_set<const rg_JiShiBenWenDang*> m_readElsewhere;
    void MarkReadElsewhere(rg_JiShiBenWenDang& document, bool elsewhere);
    // Set while a caller of OpenFiles says the failures itself.
    bool m_failuresToCaller = false;
    // Documents whose file had bytes the read could not decode: how many,
    // and the encoding they were read in.
    struct UndecodedRead {
        std::int64_t Count = 0;
        CWString Encoding;
    };
    std::unordered_map<const rg_JiShiBenWenDang*, UndecodedRead> m_undecoded;
    // Asks before a save writes over undecoded bytes of the page's own file;
    // false when the user says no. `agreed`: asked, and the user said yes.
    bool MayReplaceUndecoded(const rg_JiShiBenWenDang& document, const CWString& target, bool& agreed);
    // Before a save writes "?" for characters its encoding cannot hold: the
    // user keeps them in an encoding that holds them (`encoding`, `withMark`
    // and `bytes` then become it), saves anyway, or cancels.
    enum class LossAnswer { Lossless, Anyway, Cancel };
    LossAnswer AskBeforeLosingCharacters(const CWString& text, CWString& encoding, bool& withMark, CMemBlock& bytes,
                                         const EncodeLosses& losses);
    // What each page's name held when the page was read from it or last
    // saved to it: a save writes only while the name still holds that file.
    std::unordered_map<const rg_JiShiBenWenDang*, NamedFile> m_named;
    // The name a save is about to write no longer holds the file the page
    // came from (`chosen`: what it held when the user chose it in the save
    // dialog); asked with the page in front, saying what the name holds
    // now. True: write to that.
    bool MayWriteChangedName(int index, const CWString& target, const NamedFile& now, bool chosen);
    // Asks before a save replaces the page's file that another program has
    // changed since the page was read or last saved: the same file (`tied`)
    // with another size or time. True: write.
    bool MayReplaceChangedFile(int index, const CWString& target, const NamedFile& tied);
    InstanceLinkServer m_linkServer;
    // The window's own receiver; the last field, so it detaches first.
    CEventReceiverHandle Receiver{this};
};

// The status-bar parts as the platform status bar takes them.
extern const char16_t kNotepadStatusParts[];
// The widths of the six fixed parts for a bar `width` pixels wide (the last
// part takes the rest): the designed widths (`designed`, at the display
// scale) where they leave the last part at least two fifths of the bar,
// else all six narrowed alike, to no less than 55% of their designed width.
// The last part shows the times and the path, the longest texts of the bar.
std::vector<int> FitNotepadStatusParts(const std::vector<int>& designed, int width);
// Window message 1991 between notepad processes.
inline constexpr unsigned kInstanceLinkMessage = 1991;
