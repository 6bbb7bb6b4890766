#pragma once
// The brand banner across the top of the main window: the five tool slots of
// the main window (placed from the right edge), the help, messenger, product
// page and news link groups at the left, a logo that slides between them and
// a line along the bottom edge. Two seconds after its window is made it
// fetches a news icon and a news text once, when the user set a news host.
//
// Split by concern:
//   rg_QiaolunPinPaiHengFuLei1.cpp       parts, bindings, placing, clicks
//   rg_QiaolunPinPaiHengFuLei1_News.cpp  the marquee and the news fetch
//   detail/BannerLayout.cpp              the arithmetic and the text rules

#include "base/CWString.h"
#include "base/Event.h"
#include "base/Thread.h"
#include "base/ui/CWinHyperLink.h"
#include "base/ui/CWinLabel.h"
#include "base/ui/rg_ZuJianBuJuQi.h"
#include "base/ui/rg_timer.h"
#include "controls/BannerSettings.h" // the banner's settings section and keys
#include "controls/rg_QiaolunAnNiu1.h"

#include <atomic>
#include <cstdint>
#include <memory>

class ChildStopper;
class rg_QiaolunWangYeFangWenLei;
namespace banner_detail {
struct NewsIconDrawing;
}

class rg_QiaolunPinPaiHengFuLei1 : public rg_ZuJianBuJuQi {
    RG_OBJECT(rg_QiaolunPinPaiHengFuLei1, rg_ZuJianBuJuQi, u"rg_tarsk_app::rg_QiaolunPinPaiHengFuLei1")

public:
    static constexpr int kToolCount = 5;

    rg_QiaolunPinPaiHengFuLei1();
    ~rg_QiaolunPinPaiHengFuLei1() override;

    // The fields in declaration order; never windows or bindings.
    void CopyFrom(const rg_QiaolunPinPaiHengFuLei1& other);
    bool Equals(const CBaseObject* other) const override { return other == this; }

    // 1086 x 91 designed pixels.
    int DesignedWidth() const override;
    int DesignedHeight() const override;
    // Binds the events, then creates the parts.
    void CreateControls() override;
    void BindEvents() override;

    // Loads the picture row of DisplayScale into the four picture buttons.
    void PickImagesForScale();
    // The product page address; "-1" hides the home link and its picture.
    void SetProductPageLink(const CWString& address);
    // Raises ToolButtonClicked and returns the handler's result.
    int RaiseToolButtonEvent(int index);

    // Handlers; each returns 0.
    int OnBannerCreated();
    int OnBannerResized();
    int OnClockTick(CBaseObject* sender);
    int OnButtonClick(CBaseObject* sender);
    int OnButtonRightClick(CBaseObject* sender);
    int OnLinkPress(CBaseObject* sender);
    int OnLinkRightPress();

    // True while the news fetch waits for the host.
    bool IsFetchingNews() const noexcept { return m_newsRequest != nullptr; }
    // True from the fetched icon's arrival until it is shown or dropped: it is
    // checked and drawn on a thread of its own, so the window never waits on it.
    bool IsDrawingNewsIcon() const noexcept { return m_drawingNewsIcon; }

    // Members, in declaration order.
    rg_QiaolunAnNiu1* LeftmostTool = nullptr;
    std::int32_t ToolWidth[kToolCount] = {96, 96, 96, 96, 96};
    CWinHyperLink ToolLinks[kToolCount];
    CWinHyperLink HomeLink;
    CWinHyperLink HelpLink;
    CWinHyperLink MessengerLink;
    rg_timer MarqueeClock;
    CWinLabel MarqueeStart;
    rg_QiaolunAnNiu1 LogoButton;
    rg_QiaolunAnNiu1 HomeButton;
    rg_QiaolunAnNiu1 MessengerButton;
    rg_QiaolunAnNiu1 HelpButton;
    CWinLabel BottomLine;
    CWinHyperLink NewsLink;
    rg_QiaolunAnNiu1 NewsButton;
    rg_timer NewsClock;
    std::int32_t NewsDelay = 2;
    EventSlot<int> LinkRightClicked;
    EventSlot<int, int> ToolButtonClicked; // slot index
    EventSlot<int> HelpClicked;            // a result other than 0 suppresses the about box
    EventSlot<int> BannerClicked;
    std::int32_t PictureIds[20] = {};
    CWString ProductPageAddress;
    EventSlot<int> BannerCreated;
    rg_QiaolunAnNiu1 ToolButtons[kToolCount];
    std::int32_t ToolShown[kToolCount] = {};

private:
    void CreateParts();
    void StylePictureButton(rg_QiaolunAnNiu1& button, const CWString& tooltip);
    void StyleLink(CWinHyperLink& link, const CWString& caption, const CWString& tooltip, COLORREF hover);
    void BindLink(CWinHyperLink& link);
    void BindButton(rg_QiaolunAnNiu1& button);
    void PlaceToolSlots();
    void ShowHelp();
    void MoveLogo();
    void FetchNews();
    void StartDrawingNewsIcon(const CMemBlock& icon);
    void StopDrawingNewsIcon();
    void ShowNewsIcon(const banner_detail::NewsIconDrawing& drawing);
    void OnBannerDestroyed();
    int ToolIndexOf(const CBaseObject* sender, bool links) const;

    // The news request under way (a local of FetchNews), so that destroying
    // the window can abort it.
    rg_QiaolunWangYeFangWenLei* m_newsRequest = nullptr;
    // Expires when the banner goes: the fetch pumps messages that may destroy it.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    bool m_drawingNewsIcon = false;
    // Kills the helper that draws the fetched icon, when the window or the
    // banner goes: nothing ever waits for a drawing.
    std::shared_ptr<ChildStopper> m_newsIconStopper;
    // Checks the fetched icon and waits for its helper; joined when the banner
    // goes, after m_alive expired and the helper was killed, so it ends at
    // once and its result is dropped.
    CThread m_newsIconWorker;
    CEventReceiverHandle m_receiver{this};
};

// The product page address the main window gives SetProductPageLink: the
// setting, or "-1" (home link and picture hidden) while it is empty.
CWString BannerProductPageAddress();

// Styles a tool slot's link: caption, link and visited colour 0xFF0090,
// white background, the banner font.
void SetHighlightedCaption(CWinHyperLink& link, const CWString& text);
// Styles a tool slot's button: icon size 52, the SVG icon resource as its
// picture, hover brightening 30, white fills and borders.
void StyleToolButton(rg_QiaolunAnNiu1& button, int resourceId);

namespace banner_detail {
// The program-wide marquee direction (true: rightwards), for tests.
bool& MarqueeRightwards() noexcept;
} // namespace banner_detail
