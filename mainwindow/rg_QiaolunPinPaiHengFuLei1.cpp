/*
 * Builds and runs the brand banner along the top of the main window: picture buttons and links for
 * help, home page, messenger and news, a row of tool slots, a bottom line and two clocks. The
 * constructor, or else CreateControls, loads the pictures for the display scale. CreateControls
 * then binds the events before CreateParts makes the children. When the banner's window exists,
 * OnBannerCreated places the tool slots and starts the news clock. Clicks go through OnButtonClick
 * and OnLinkPress, which raise the banner's events for its owner or open an address.
 */
#include "mainwindow/rg_QiaolunPinPaiHengFuLei1.h"

#include "base/Http.h"
#include "base/MessagePump.h"
#include "base/ui/DisplayScale.h"
#include "base/ui/Shell.h"
#include "base/ui/WinDefs.h"
#include "controls/IconResources.h"
#include "controls/OwnerDrawnFrame.h"
#include "controls/SvgIcons.h"
#include "controls/UiUtilities.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "controls/rg_QiaolunShuRuKuangLei.h"
#include "core/ProgramTexts.h"
#include "mainwindow/detail/BannerLayout.h"
#include "web/rg_QiaolunWangYeFangWenLei.h"

namespace {

using Banner = rg_QiaolunPinPaiHengFuLei1;

constexpr const char16_t* kLinkFont = u"微软雅黑, 12, 0, 0, 0, 0, 0";
constexpr const char16_t* kHomeTip = u"进入软件主页可以查看最新版本";
constexpr const char16_t* kHelpTip = u"显示有关软件的使用说明";
constexpr const char16_t* kMessengerTip = u"使用QQ联系客服";
constexpr const char16_t* kNewsTip = u"最新推荐包括官方新出软件、升级记录等信息。";
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr int kNewsIconResource = 564;

// The banner picture at its row size, as the button's normal picture.
void LoadBannerPicture(rg_QiaolunAnNiu1& button, const banner_detail::BannerPicture& picture) {
    // The resource's SVG bytes are rendered to PNG at the row's size; for example, a 210 by 70
    // picture at scale 0.8 becomes 168 by 56.
    CMemBlock svg = IconResourceBytes(picture.Id);
    CMemBlock png;
    // The first row is drawn for scale 1; a layout lowered to fit a small
    // screen gets it smaller, or the logo runs under the tool buttons.
    const double shrink = DisplayScale < 1.0 ? DisplayScale : 1.0;
    RenderSvgIcon(png, 0, svg, static_cast<int>(picture.Width * shrink), static_cast<int>(picture.Height * shrink),
                  kIconFormatPng, 1, 0);
    button.NormalPicture = PictureFromBytes(png);
    button.HotPicture.Reset(); // derived again from the new picture on hover
}

} // namespace

rg_QiaolunPinPaiHengFuLei1::rg_QiaolunPinPaiHengFuLei1() {
    // The twenty picture ids run from 565 to 584, one per index.
    for (int i = 0; i < 20; ++i) {
        PictureIds[i] = 565 + i;
    }
    SetBackColour(kWhite);
    // Rendering needs the application; without it the pictures are picked
    // when the window is made.
    if (CanPumpMessages()) {
        PickImagesForScale();
    }
}

rg_QiaolunPinPaiHengFuLei1::~rg_QiaolunPinPaiHengFuLei1() {
    // The alive token and the being-destroyed mark go first. Then the receiver is detached, the
    // news request is asked to abort and both clocks are stopped, all before any child is
    // destroyed.
    m_alive.reset();
    MarkBeingDestroyed();
    m_receiver.Detach();
    if (m_newsRequest) {
        m_newsRequest->AbortRequested.store(true);
    }
    StopDrawingNewsIcon();
    MarqueeClock.SetInterval(0);
    NewsClock.SetInterval(0);
    // Every button member is destroyed before the banner's own window.
    for (rg_QiaolunAnNiu1* button : {&LogoButton, &HomeButton, &MessengerButton, &HelpButton, &NewsButton}) {
        DestroyButtonMember(*button);
    }
    for (rg_QiaolunAnNiu1& button : ToolButtons) {
        DestroyButtonMember(button);
    }
    DestroyWnd();
}

void rg_QiaolunPinPaiHengFuLei1::CopyFrom(const rg_QiaolunPinPaiHengFuLei1& other) {
    if (&other == this) {
        return;
    }
    rg_ZuJianBuJuQi::CopyFrom(other);
    LeftmostTool = nullptr; // points into the other banner's slots
    for (int i = 0; i < kToolCount; ++i) {
        ToolWidth[i] = other.ToolWidth[i];
        ToolLinks[i].CopyFrom(other.ToolLinks[i]);
        ToolButtons[i].CopyFrom(other.ToolButtons[i]);
        ToolShown[i] = other.ToolShown[i];
    }
    HomeLink.CopyFrom(other.HomeLink);
    HelpLink.CopyFrom(other.HelpLink);
    MessengerLink.CopyFrom(other.MessengerLink);
    MarqueeClock.CopyFrom(other.MarqueeClock);
    MarqueeStart.CopyFrom(other.MarqueeStart);
    LogoButton.CopyFrom(other.LogoButton);
    HomeButton.CopyFrom(other.HomeButton);
    MessengerButton.CopyFrom(other.MessengerButton);
    HelpButton.CopyFrom(other.HelpButton);
    BottomLine.CopyFrom(other.BottomLine);
    NewsLink.CopyFrom(other.NewsLink);
    NewsButton.CopyFrom(other.NewsButton);
    NewsClock.CopyFrom(other.NewsClock);
    NewsDelay = other.NewsDelay;
    for (int i = 0; i < 20; ++i) {
        PictureIds[i] = other.PictureIds[i];
    }
    ProductPageAddress = other.ProductPageAddress;
}

int rg_QiaolunPinPaiHengFuLei1::DesignedWidth() const {
    // At scale 1.5 the designed width is 1086 * 1.5 = 1629.
    return static_cast<int>(1086 * DisplayScale);
}

int rg_QiaolunPinPaiHengFuLei1::DesignedHeight() const {
    // At scale 1.5 the designed height is 136, because 136.5 is truncated.
    return static_cast<int>(91 * DisplayScale);
}

void rg_QiaolunPinPaiHengFuLei1::PickImagesForScale() {
    // The picture row is chosen for the current scale, so a call after a scale change reloads all
    // four picture buttons.
    const banner_detail::BannerPictureRow& row =
        banner_detail::PictureRow(banner_detail::PictureRowForScale(DisplayScale));
    LoadBannerPicture(LogoButton, row.Logo);
    LoadBannerPicture(HelpButton, row.Help);
    LoadBannerPicture(HomeButton, row.Home);
    LoadBannerPicture(MessengerButton, row.Messenger);
}

void rg_QiaolunPinPaiHengFuLei1::CreateControls() {
    // Events are bound before any child exists, and the pictures load here only when the
    // constructor could not render them.
    BindEvents();
    if (LogoButton.NormalPicture.IsEmpty()) {
        PickImagesForScale();
    }
    CreateParts();
}

void rg_QiaolunPinPaiHengFuLei1::StyleLink(CWinHyperLink& link, const CWString& caption, const CWString& tooltip,
                                           COLORREF hover) {
    // A press opens the link's address the banner's way, so a failed open is told.
    link.SetOpener(&OpenWebAddress);
    link.SetText(caption);
    link.SetTooltip(tooltip);
    link.SetFontText(CWString::Const(kLinkFont));
    link.SetBackColour(kWhite);
    link.SetHoverColour(hover);
}

void rg_QiaolunPinPaiHengFuLei1::StylePictureButton(rg_QiaolunAnNiu1& button, const CWString& tooltip) {
    button.SetTooltip(tooltip);
    button.HotBrightness = 30;
    // The pictures stand on the banner's white like the tool slots' do.
    button.SetFillAndBorderColour(kWhite);
}

void rg_QiaolunPinPaiHengFuLei1::CreateParts() {
    // The messenger controls show only when an address is configured; the news controls show when
    // either a news page or a news host is configured.
    const CWString messengerAddress = BannerAddressSetting(kMessengerAddressKey);
    const bool messengerShown = !messengerAddress.IsEmpty();
    const CWString newsPage = BannerAddressSetting(kNewsPageAddressKey);
    const bool newsShown = !newsPage.IsEmpty() || !BannerSetting(kNewsHostKey).IsEmpty();

    StyleLink(HomeLink, u"软件主页", kHomeTip, 0x8050FF);
    CreateChildAtDesign(HomeLink, *this, 212, 66, 96, 22, 101);

    StyleLink(HelpLink, u"疑点说明", kHelpTip, 0xFF2FA7);
    HelpLink.SetLinkColour(0x00A800);
    HelpLink.SetVisitedColour(0x00A800);
    CreateChildAtDesign(HelpLink, *this, 9, 66, 96, 22, 102);

    StyleLink(MessengerLink, BannerSetting(kMessengerNumberKey), kMessengerTip, 0x8050FF);
    MessengerLink.SetAddress(messengerAddress);
    MessengerLink.Show(messengerShown);
    CreateChildAtDesign(MessengerLink, *this, 112, 66, 96, 22, 103);

    // 20 is the marquee's running interval; a right click on the logo toggles it between 20 and 0.
    MarqueeClock.SetInterval(20);
    CreateChildAtDesign(MarqueeClock, *this, 538, 32, 26, 26, 104);

    // MarqueeStart stays hidden; SetProductPageLink later moves it beside the home or messenger
    // button.
    MarqueeStart.Show(false);
    CreateChildAtDesign(MarqueeStart, *this, 413, 0, 13, 96, 105);

    StylePictureButton(LogoButton, u"点击进入官网首页");
    CreateChildAtDesign(LogoButton, *this, 467, 8, 210, 70, 106);
    StylePictureButton(HomeButton, kHomeTip);
    CreateChildAtDesign(HomeButton, *this, 212, 1, 96, 64, 107);
    StylePictureButton(MessengerButton, kMessengerTip);
    MessengerButton.Show(messengerShown);
    CreateChildAtDesign(MessengerButton, *this, 112, 1, 96, 64, 108);
    StylePictureButton(HelpButton, kHelpTip);
    CreateChildAtDesign(HelpButton, *this, 9, 1, 96, 64, 109);

    BottomLine.ModifyStyle(WS_BORDER, 0);
    BottomLine.ModifyExStyle(0, WS_EX_STATICEDGE);
    BottomLine.SetBackColour(kWhite);
    // The designed width 1677 is replaced by the client width on every resize.
    CreateChildAtDesign(BottomLine, *this, 0, 90, 1677, 2, 110);

    StyleLink(NewsLink, u"最新推荐", kNewsTip, 0x8050FF);
    NewsLink.SetLinkColour(0xFF8800);
    NewsLink.SetVisitedColour(0xFF8800);
    NewsLink.SetAddress(newsPage);
    NewsLink.Show(newsShown);
    CreateChildAtDesign(NewsLink, *this, 314, 66, 96, 22, 112);

    StylePictureButton(NewsButton, kNewsTip);
    NewsButton.SetIconWidth(55);
    NewsButton.NormalPictureSource = IconResourceBytes(kNewsIconResource);
    NewsButton.Show(newsShown);
    CreateChildAtDesign(NewsButton, *this, 314, 1, 96, 64, 113);

    // NewsClock is made without an interval; OnBannerCreated starts it from NewsDelay.
    CreateChildAtDesign(NewsClock, *this, 736, 37, 17, 17, 114);

    // Only the five picture buttons get the hand cursor here; the tool buttons are made later, in
    // PlaceToolSlots.
    for (rg_QiaolunAnNiu1* button : {&LogoButton, &HomeButton, &MessengerButton, &HelpButton, &NewsButton}) {
        rg_ui::SetControlCursor(*button, rg_ui::CursorShape::Hand);
    }
}

void rg_QiaolunPinPaiHengFuLei1::BindLink(CWinHyperLink& link) {
    // Each handler is bound through m_receiver and casts the owner back to the banner; the
    // destructor detaches m_receiver before the children are torn down.
    link.LeftButtonDown.Bind([](CBaseObject* owner, CBaseObject* sender, std::intptr_t, int, int,
                                int) { return static_cast<Banner*>(owner)->OnLinkPress(sender); },
                             m_receiver);
    link.RightButtonDown.Bind([](CBaseObject* owner, CBaseObject*, std::intptr_t, int, int,
                                 int) { return static_cast<Banner*>(owner)->OnLinkRightPress(); },
                              m_receiver);
    // Listening starts only after both handlers are bound.
    link.AttachListener();
}

void rg_QiaolunPinPaiHengFuLei1::BindButton(rg_QiaolunAnNiu1& button) {
    button.Clicked.Bind([](CBaseObject* owner, CBaseObject* sender,
                           std::intptr_t) { return static_cast<Banner*>(owner)->OnButtonClick(sender); },
                        m_receiver);
    button.RightClicked.Bind([](CBaseObject* owner, CBaseObject* sender,
                                std::intptr_t) { return static_cast<Banner*>(owner)->OnButtonRightClick(sender); },
                             m_receiver);
}

void rg_QiaolunPinPaiHengFuLei1::BindEvents() {
    ContainerCreated.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t) { return static_cast<Banner*>(owner)->OnBannerCreated(); },
        m_receiver);
    SizeChanged.Bind([](CBaseObject* owner, CBaseObject*, std::intptr_t, int,
                        int) { return static_cast<Banner*>(owner)->OnBannerResized(); },
                     m_receiver);
    // A press on the banner's own background fires BannerClicked with the banner as sender.
    LeftButtonDown.Bind([](CBaseObject* owner, CBaseObject*, std::intptr_t, int, int,
                           int) { return static_cast<Banner*>(owner)->BannerClicked.Fire(owner); },
                        m_receiver);
    Destroyed.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t) {
            static_cast<Banner*>(owner)->OnBannerDestroyed();
            return 0;
        },
        m_receiver);
    AttachListener();
    // Tool links are bound here, but tool buttons are bound only when PlaceToolSlots creates them.
    for (CWinHyperLink* link : {&HomeLink, &HelpLink, &MessengerLink, &NewsLink}) {
        BindLink(*link);
    }
    for (CWinHyperLink& link : ToolLinks) {
        BindLink(link);
    }
    for (rg_timer* clock : {&MarqueeClock, &NewsClock}) {
        clock->Tick.Bind([](CBaseObject* owner, CBaseObject* sender,
                            std::intptr_t) { return static_cast<Banner*>(owner)->OnClockTick(sender); },
                         m_receiver);
    }
    for (rg_QiaolunAnNiu1* button : {&LogoButton, &HomeButton, &MessengerButton, &HelpButton, &NewsButton}) {
        BindButton(*button);
    }
}

void rg_QiaolunPinPaiHengFuLei1::SetProductPageLink(const CWString& address) {
    // "-1" hides the home link and button; BannerProductPageAddress returns "-1" when no address
    // is configured.
    const bool shown = address != u"-1";
    HomeLink.Show(shown);
    HomeButton.Show(shown);
    HomeLink.SetAddress(address);
    ProductPageAddress = address;
    const rg_QiaolunAnNiu1& anchor = shown ? HomeButton : MessengerButton;
    // The marquee start goes 20 pixels right of the anchor's right edge. The messenger button is
    // the anchor when the home button is hidden, and an anchor without a window counts only its
    // left.
    const int right = anchor.HasWindow() ? anchor.GetLeft() + anchor.GetWidth() : anchor.GetLeft();
    MarqueeStart.SetPosition(right + 20, MarqueeStart.GetTop());
}

int rg_QiaolunPinPaiHengFuLei1::RaiseToolButtonEvent(int index) {
    return ToolButtonClicked.Fire(this, index);
}

int rg_QiaolunPinPaiHengFuLei1::OnBannerCreated() {
    BannerCreated.Fire(this);
    if (CWinControl* parent = GetParentControl()) {
        ApplyVersionToTitle(parent->GetHandle());
    }
    // The bottom line moves to y = 91 * scale, for example 113 at scale 1.25.
    BottomLine.SetPosition(BottomLine.GetLeft(), static_cast<int>(91 * DisplayScale));
    PlaceToolSlots();
    // NewsDelay is in seconds, so 5 gives a 5000 ms interval; a delay of 0 sets the same interval
    // the destructor uses to stop the clock.
    NewsClock.SetInterval(NewsDelay * 1000);
    return 0;
}

void rg_QiaolunPinPaiHengFuLei1::PlaceToolSlots() {
    const double s = DisplayScale;
    const banner_detail::ToolSlotPlaces places =
        banner_detail::PlaceToolSlots(GetClientWidth(), s, ToolWidth, ToolShown);
    const int linkTop = HelpLink.GetTop();
    for (int i = 0; i < kToolCount; ++i) {
        if (ToolShown[i] == 0) {
            continue;
        }
        const int left = places.Left[static_cast<std::size_t>(i)];
        const int width = places.Width[static_cast<std::size_t>(i)];
        rg_QiaolunAnNiu1& button = ToolButtons[i];
        button.Create(this, left, 1, width, static_cast<int>(64 * s));
        button.Show();
        ToolLinks[i].Create(this, left, linkTop, width, static_cast<int>(22 * s));
        ToolLinks[i].Show();
        // Each created tool button is bound here, since BindEvents binds no tool button;
        // LeftmostTool ends as the last shown slot in index order.
        BindButton(button);
        LeftmostTool = &button;
    }
}

int rg_QiaolunPinPaiHengFuLei1::OnBannerResized() {
    BottomLine.SetSize(GetClientWidth(), BottomLine.GetHeight());
    // At scale 1.25 the height is 2 + 113 = 115; the check keeps a call whose height is already
    // right from resizing again.
    const int height = 2 + static_cast<int>(91 * DisplayScale);
    if (GetHeight() != height) {
        SetSize(GetWidth(), height);
    }
    return 0;
}

int rg_QiaolunPinPaiHengFuLei1::ToolIndexOf(const CBaseObject* sender, bool links) const {
    for (int i = 0; i < kToolCount; ++i) {
        // links selects which array is searched; -1 means the sender is not a tool slot.
        const CBaseObject* slot = links ? static_cast<const CBaseObject*>(&ToolLinks[i]) : &ToolButtons[i];
        if (slot == sender) {
            return i;
        }
    }
    return -1;
}

int rg_QiaolunPinPaiHengFuLei1::OnButtonClick(CBaseObject* sender) {
    // Tool slots are checked first and raise ToolButtonClicked with their index; the fixed buttons
    // open their links' addresses, or the maker's home page for the logo.
    if (const int index = ToolIndexOf(sender, false); index >= 0) {
        RaiseToolButtonEvent(index);
    } else if (sender == &HomeButton) {
        OpenWebAddress(HomeLink.GetAddress());
    } else if (sender == &HelpButton) {
        ShowHelp();
    } else if (sender == &MessengerButton) {
        OpenWebAddress(MessengerLink.GetAddress());
    } else if (sender == &NewsButton) {
        OpenWebAddress(NewsLink.GetAddress());
    } else if (sender == &LogoButton) {
        OpenWebAddress(BannerAddressSetting(kMakerHomeAddressKey));
    }
    return 0;
}

int rg_QiaolunPinPaiHengFuLei1::OnButtonRightClick(CBaseObject* sender) {
    if (sender == &MessengerButton) {
        LinkRightClicked.Fire(this);
    } else if (sender == &LogoButton) {
        // A right click on the logo pauses or resumes the marquee by toggling its clock between 0
        // and 20.
        MarqueeClock.SetInterval(MarqueeClock.GetInterval() == 0 ? 20 : 0);
    }
    return 0;
}

int rg_QiaolunPinPaiHengFuLei1::OnLinkPress(CBaseObject* sender) {
    if (const int index = ToolIndexOf(sender, true); index >= 0) {
        RaiseToolButtonEvent(index);
    } else if (sender == &HelpLink) {
        ShowHelp();
    }
    // Links with an address open it themselves after this handler.
    return 0;
}

int rg_QiaolunPinPaiHengFuLei1::OnLinkRightPress() {
    LinkRightClicked.Fire(this);
    return 0;
}

void rg_QiaolunPinPaiHengFuLei1::ShowHelp() {
    // When an owner's handler returns non-zero it has taken over help, and the built-in text box
    // is not shown.
    if (HelpClicked.Fire(this) != 0) {
        return;
    }
    ShowInputBox(AboutText, {}, CWString::Const(u"疑点说明"));
}

CWString BannerProductPageAddress() {
    const CWString address = BannerAddressSetting(kProductPageAddressKey);
    // An unset address becomes "-1", which SetProductPageLink reads as hidden.
    return address.IsEmpty() ? CWString::Const(u"-1") : address;
}

void SetHighlightedCaption(CWinHyperLink& link, const CWString& text) {
    link.SetText(text);
    // The same colour is used for unvisited and visited, so the caption keeps its highlight after
    // a press.
    link.SetLinkColour(0xFF0090);
    link.SetVisitedColour(0xFF0090);
    link.SetBackColour(kWhite);
    link.SetFontText(CWString::Const(kLinkFont));
}

void StyleToolButton(rg_QiaolunAnNiu1& button, int resourceId) {
    button.SetIconWidth(52);
    button.NormalPictureSource = IconResourceBytes(resourceId);
    // The picture is rendered at once from the resource bytes and the button redrawn, so the new
    // icon shows without waiting for a hover.
    button.RenderPicture(button.NormalPictureSource, button.NormalPicture, true);
    button.HotBrightness = 30;
    button.SetFillAndBorderColour(kWhite);
    button.Redraw();
}
