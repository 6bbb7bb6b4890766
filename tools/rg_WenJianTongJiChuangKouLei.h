#pragma once
// The file statistics window: counts, for every folder under a chosen
// folder, the matching files and the direct sub-folders at the folder's own
// level, sums them over each listed folder's descendants and lists every
// folder that reaches the two optional thresholds.
//
// The count runs on the GUI thread: the walker pumps messages once per
// folder, so the window stays usable and the start button doubles as the
// stop button while it runs. Closing the window only destroys the native
// window; the object keeps its controls, columns and rows for the next time.

#include "base/CWString.h"
#include "base/Event.h"
#include "base/Tables.h"
#include "base/ui/CWinForm.h"
#include "controls/rg_QiaolunAnNiu1.h"
#include "controls/rg_QiaolunZuGeKuang1.h"
#include "core/rg_QiaolunBianLiZiMuLuLei.h"
#include "lists/rg_QiaolunChaoLieKuang1.h"

#include <cstdint>
#include <memory>

class rg_WenJianTongJiChuangKouLei : public CWinForm {
    RG_OBJECT(rg_WenJianTongJiChuangKouLei, CWinForm, u"rg_tarsk_app::rg_WenJianTongJiChuangKouLei")

public:
    rg_WenJianTongJiChuangKouLei();
    ~rg_WenJianTongJiChuangKouLei() override;
    rg_WenJianTongJiChuangKouLei(const rg_WenJianTongJiChuangKouLei&) = delete;
    rg_WenJianTongJiChuangKouLei& operator=(const rg_WenJianTongJiChuangKouLei&) = delete;

    // The controls' settings, the walker's settings, the thresholds and the
    // root folder; never a window, the rows being counted or the bindings.
    void CopyFrom(const rg_WenJianTongJiChuangKouLei& other);
    bool Equals(const CBaseObject* other) const override { return other == this; }
    void SaveToStream(ObjectStream& stream) const override;
    void LoadFromStream(ObjectStream& stream) override;

    // 945 x 599 designed pixels.
    int DesignedWidth() const override;
    int DesignedHeight() const override;
    // The controls keep their designed places: the designed size is also the least.
    int MinimumClientWidth() const override { return DesignedWidth(); }
    int MinimumClientHeight() const override { return DesignedHeight(); }
    void CreateControls() override;
    void BindEvents() override;

    // The created event: the five columns once, then the settings.
    void SetupColumns();
    // 0 loads section "文件统计" into the combo boxes; 1 saves them and the file.
    void ReadWriteSettings(int mode);
    // The four buttons' clicks; always 0.
    int OnButton(CBaseObject* sender);
    // FolderWalked of Walker; always 0.
    int AddFolderRow(CBaseObject* sender, std::int32_t files, std::int32_t folders, const CWString& path);
    int OnHeaderClicked(int column);
    int OnRowDoubleClicked(int row, int column);
    int OnWindowDestroyed();

    // The text the copy buttons put on the clipboard: column 0 of every row
    // in the list's order, with the four counts when asked.
    CWString BuildCopyText(bool withCounts) const;
    // True while a count runs.
    bool IsCounting() const noexcept { return m_counting; }

    // Members in declaration order.
    rg_QiaolunAnNiu1 CopyFoldersButton;
    rg_QiaolunAnNiu1 CopyCountsButton;
    rg_QiaolunChaoLieKuang1 FolderList;
    rg_QiaolunZuGeKuang1 FolderLimitCombo;
    rg_QiaolunZuGeKuang1 FileLimitCombo;
    rg_QiaolunAnNiu1 StartButton;
    rg_QiaolunZuGeKuang1 FolderCombo;
    rg_QiaolunAnNiu1 ChooseButton;
    rg_QiaolunZuGeKuang1 FilterCombo;
    rg_QiaolunZuGeKuang1 DepthCombo;
    rg_QiaolunBianLiZiMuLuLei Walker;
    // Thresholds of the current or last count; 0 means none.
    std::int32_t FileLimit = 0;
    std::int32_t FolderLimit = 0;
    // Folder path -> its row in FolderList, only while a count runs.
    rg_WenBenDaoZhengShuHaXiBiao RowOfPath;
    // The chosen folder without its trailing "/", set at each start.
    CWString RootFolder;

private:
    void StartCount();
    void CopyRows(rg_QiaolunAnNiu1& button, bool withCounts);
    void ChooseFolder();
    // After a sort during a count the stored rows moved: index them again.
    void IndexRowsAgain();
    void SetFolderColumnTitle(const CWString& title);

    bool m_counting = false;
    // False once the object is gone; frames that pump hold a copy.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    CEventReceiverHandle Receiver{this};
};
