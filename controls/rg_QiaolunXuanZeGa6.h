#pragma once
// The owner-drawn tab control: a strip of heads (owner-drawn buttons in
// check-box mode, the current one checked) with one-pixel lines under it and,
// optionally, a page area in which the current head's page window is shown
// while the other pages are hidden. Also serves as a heads-only mode switch
// and as a titled group frame. Owners set the properties and call Relayout.

#include "base/Arrays.h"
#include "base/CWString.h"
#include "base/Event.h"
#include "base/Tables.h"
#include "base/ui/Colour.h"
#include "base/ui/rg_ZuJianBuJuQi.h"
#include "base/ui/rg_label7.h"
#include "base/ui/rg_painter.h"
#include "controls/detail/TabStripLayout.h"
#include "controls/rg_QiaolunTuPianZu.h"

#include <array>
#include <cstdint>
#include <memory>

class rg_QiaolunAnNiu1;

class rg_QiaolunXuanZeGa6 : public rg_ZuJianBuJuQi {
    RG_OBJECT(rg_QiaolunXuanZeGa6, rg_ZuJianBuJuQi, u"rg_tarsk_app::rg_QiaolunXuanZeGa6")

public:
    static constexpr int kPageCount = 100;
    static constexpr int kStylePresetCount = 40;

    rg_QiaolunXuanZeGa6();
    ~rg_QiaolunXuanZeGa6() override;

    // Properties, state, children and heads (cloned, without windows) and
    // the page references (not owned); never the events.
    void CopyFrom(const rg_QiaolunXuanZeGa6& other);
    bool Equals(const CBaseObject* other) const override { return other == this; }
    // Page references mean nothing in another run: they travel as zeros.
    void SaveToStream(ObjectStream& stream) const override;
    void LoadFromStream(ObjectStream& stream) override;

    int DesignedWidth() const override;
    int DesignedHeight() const override;
    void CreateControls() override;
    void BindEvents() override;

    // With a window: rebuilds the heads and relayouts; without: keeps the
    // text for the window's creation.
    void SetTabsText(const CWString& titles);
    // One head per title of `titles` ("|" separated, "\r\n" read as "|"; the
    // caller's text is changed too). Without a window the heads get theirs
    // when the control's window is made.
    void BuildTabs(CWString& titles, int noRelayout);
    void AddTab(const CWString& title, int noRelayout = 0, int iconResource = 0, double scale = 1.0);
    void SetTab(int index, const CWString& title, int noRelayout = 0, int iconResource = 0, double scale = 1.0);
    void SetHeadHeight(int height);
    void EnablePageArea();
    void ShowPageBorder();
    void SetFontText(const CWString& fontText, int noRelayout = 0, int forcePictures = 0);
    CWString GetFontText() const { return FontText; }

    // Makes `sender` (a head; nullptr or a null object for none) current and
    // lays out heads, lines and the current page. With queryOnly, only the
    // head's index is returned. Returns CurrentIndex, or -1 when it lies past
    // the last head; 0 while there is nothing to lay out (no window, not yet
    // shown, AutoLayout off).
    int Relayout(const CBaseObject* sender = nullptr, int queryOnly = 0, int unused = 0);

    int GetHeadCount() const { return Heads.GetCount(); }
    rg_QiaolunAnNiu1* GetHead(int index) const;

    // Properties (owners set them and call Relayout; lengths in logical pixels).
    CWString TitlesText;
    std::int32_t CurrentIndex = 0;
    std::int32_t HeadHeight = 45;
    std::int32_t PageArea = 0;
    std::int32_t PageBorder = 0;
    std::int32_t AutoLayout = 1;
    std::int32_t WrapRows = 0;
    std::int32_t HeadFitCount = 0;
    std::int32_t LeftMargin = 5;
    std::int32_t HeadPadding = 5;
    std::int32_t CentreContent = 1;
    std::int32_t ExtraPadding = 0;
    CWString FontText;
    std::int32_t FontSize = 13;
    std::int32_t ExactMeasure = 0;
    std::int32_t HeadStyle = -1;
    rg_ZhengShuDaoZhengShuHaXiBiao HeadStyles;
    COLORREF PictureTransparentColour = 0xFFFFFF;
    std::int32_t HoverBrighten = 30;
    rg_QiaolunTuPianZu HeadPictures;
    std::int32_t IconWidth = 0;
    std::int32_t IconHeight = 0;
    std::int32_t OwnPictures = 0;
    std::int32_t FirstPictureFallback = 0;
    rg_WenBenShuZuLei TooltipTexts;
    std::int32_t SharedTooltip = 0;
    std::int32_t SwitchOnClick = 1;
    std::int32_t SwitchOnRightClick = 1;
    // Page window of head i (not owned); heads from index 100 on have none.
    std::array<CWinControl*, kPageCount> Pages{};

    // Run-time state.
    CObjectArray Heads; // rg_QiaolunAnNiu1, owned; tag (spare word) = index from TitlesText
    std::int32_t LineHeight = 0;
    std::int32_t CursorX = 0;
    std::int32_t CursorY = 0;
    std::int32_t LastRowTop = 0;
    std::int32_t LineTop = 0;
    std::int32_t LastLineTop = 0;
    CWinControl* CurrentPage = nullptr;
    rg_BianZhengShuShuZuLei AttachedPages; // the pages met by the last layout
    std::int32_t LayoutRunning = 0;
    std::int32_t SkipNextSize = 0;
    std::int32_t PendingIndex = -1;
    std::int32_t ShownOnce = 0;

    // Children.
    rg_label7 TopLine;
    rg_painter MeasureSurface;
    rg_label7 BottomLine;
    rg_label7 LeftLine;
    rg_label7 RightLine;

    // Events, fired as handler(owner, control, user word, arguments).
    EventSlot<int, int> HeadClicked; // index; with SwitchOnClick off, non-zero keeps the current head
    EventSlot<int, int> HeadSelected;
    EventSlot<int, int> HeadRightClicked; // -1: right press beside the heads
    EventSlot<int, int> HeadRightSelected;
    EventSlot<int, int> HeadDoubleClicked;                          // -1: double click beside the heads
    EventSlot<int, int> TabChanged;                                 // a hidden page was shown
    EventSlot<int> HeadHeightChanged;                               // the line under the strip moved
    EventSlot<int, int, CWinControl*, const CWString&> PageCreated; // index, page, caption
    // The control's own focus events: BottomLine, its only tab stop, gained
    // or lost the keyboard focus. (They hide the window's raw focus events.)
    EventSlot<int> FocusGained;
    EventSlot<int> FocusLost;

private:
    void ConfigureHead(rg_QiaolunAnNiu1& head, const CWString& title);
    int PlaceHead(rg_QiaolunAnNiu1& head, int index);
    // Gives the head its picture for the layout; true when it has one.
    bool AssignHeadPicture(rg_QiaolunAnNiu1& head, int index);
    tab_detail::StripParams StripParameters() const;
    void SetHeadIcon(rg_QiaolunAnNiu1& head, int iconResource, double scale);
    void CreateHeadWindow(rg_QiaolunAnNiu1& head);
    void DeleteAllHeads();
    void OnCreated();
    void OnShown();
    void OnSizeChanged(int width, int height);
    void OnLeftDoubleClick(int x, int y, int keys);
    void OnRightDown(int x, int y, int keys);
    static int OnHeadClicked(CBaseObject* owner, CBaseObject* sender, std::intptr_t userWord);
    static int OnHeadRightClicked(CBaseObject* owner, CBaseObject* sender, std::intptr_t userWord);
    static int OnHeadDoubleClicked(CBaseObject* owner, CBaseObject* sender, std::intptr_t userWord);
    static int OnLineFocus(CBaseObject* owner, CBaseObject* sender, std::intptr_t gained);
    void HandleHeadClick(rg_QiaolunAnNiu1* head, bool right);
    int ReportedIndex() const;
    int PageBorderWidth() const { return PageBorder ? 1 : 0; }
    // The focus mark on the current head while BottomLine has the focus by Tab.
    void ShowFocusMark();
    bool m_focusMarked = false;

    // Expires when the control goes: handlers it fires may destroy it.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    CEventReceiverHandle m_receiver{this};
};

namespace tab_detail {
// The nine head colours of a preset (text, fill, border for the normal, hot
// and pressed states) and the colour given to TopLine (-1: unchanged).
struct HeadColours {
    COLORREF Colours[9];
    COLORREF LineColour;
};
const HeadColours& HeadStylePreset(int preset);
} // namespace tab_detail
