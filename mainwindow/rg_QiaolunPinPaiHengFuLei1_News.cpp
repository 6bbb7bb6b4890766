// The banner's two clocks: the sliding logo and the one news fetch.
#include "mainwindow/rg_QiaolunPinPaiHengFuLei1.h"

#include "base/GuiThread.h"
#include "base/LimitedChild.h"
#include "base/Log.h"
#include "base/MessagePump.h"
#include "base/ui/DisplayScale.h"
#include "controls/SvgIcons.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "mainwindow/detail/BannerLayout.h"
#include "web/rg_QiaolunWangYeFangWenLei.h"

#include <exception>
#include <string>

namespace banner_detail {

bool& MarqueeRightwards() noexcept {
    static bool rightwards = true; // one direction for the whole program
    return rightwards;
}

} // namespace banner_detail

int rg_QiaolunPinPaiHengFuLei1::OnClockTick(CBaseObject* sender) {
    if (sender == &MarqueeClock) {
        PumpMessages();
        if (!IsBeingDestroyed() && LogoButton.HasWindow()) {
            MoveLogo();
        }
    } else if (sender == &NewsClock) {
        FetchNews();
    }
    return 0;
}

void rg_QiaolunPinPaiHengFuLei1::MoveLogo() {
    const int margin = static_cast<int>(10 * DisplayScale);
    const int rightTurn = (LeftmostTool ? LeftmostTool->GetLeft() : GetClientWidth()) - margin;
    const int left = banner_detail::MarqueeStep(LogoButton.GetLeft(), LogoButton.GetWidth(), MarqueeStart.GetLeft(),
                                                rightTurn, banner_detail::MarqueeRightwards());
    LogoButton.SetPosition(left, LogoButton.GetTop());
}

void rg_QiaolunPinPaiHengFuLei1::OnBannerDestroyed() {
    // The fetch skips its remaining steps; a request under way ends now.
    if (m_newsRequest) {
        m_newsRequest->AbortRequested.store(true);
    }
    StopDrawingNewsIcon();
}

void rg_QiaolunPinPaiHengFuLei1::StopDrawingNewsIcon() {
    if (m_newsIconStopper) {
        m_newsIconStopper->Stop();
    }
}

void rg_QiaolunPinPaiHengFuLei1::FetchNews() {
    NewsClock.SetInterval(0);
    if (!HasWindow() || m_newsRequest) {
        return;
    }
    // Nothing goes out unless the user named an https news host.
    const CWString host = banner_detail::NewsHostFromSetting(
        SettingsStore.GetValue(CWString::Const(kBannerSettingsSection), CWString::Const(kNewsHostKey), {}));
    if (host.IsEmpty()) {
        return;
    }
    rg_QiaolunWangYeFangWenLei request;
    request.HttpsOnly = true;
    request.MaxBodyBytes = static_cast<std::int64_t>(banner_detail::kNewsReplyCap);
    const std::weak_ptr<int> alive = m_alive;
    struct Running {
        rg_QiaolunWangYeFangWenLei*& slot;
        const std::weak_ptr<int>& alive;
        ~Running() {
            if (!alive.expired()) {
                slot = nullptr;
            }
        }
    } running{m_newsRequest, alive};
    m_newsRequest = &request;

    // The request pumps messages while it waits: the banner may be gone after it.
    const CMemBlock icon = request.VisitPage(host + u"/NewsInfo/icon.svg");
    if (alive.expired() || !HasWindow()) {
        return;
    }
    if (!icon.IsEmpty()) {
        StartDrawingNewsIcon(icon);
    }

    const CMemBlock reply = request.VisitPage(host + u"/NewsInfo/icon.txt");
    if (alive.expired() || !HasWindow()) {
        return;
    }
    const banner_detail::NewsTooltips tips =
        banner_detail::ApplyNewsText(CWString::FromUtf8(reply.View()), NewsButton.GetTooltip());
    if (tips.Changed) {
        NewsButton.SetTooltip(tips.Button);
        NewsLink.SetTooltip(tips.Link);
    }
}

void rg_QiaolunPinPaiHengFuLei1::StartDrawingNewsIcon(const CMemBlock& icon) {
    // The size and format RenderPicture would draw the button's picture in.
    const bool ownSize = NewsButton.IconWidth != 0 && NewsButton.IconHeight != 0;
    const int width = ownSize ? NewsButton.IconWidth : NewsButton.LineHeight;
    const int height = ownSize ? NewsButton.IconHeight : NewsButton.LineHeight;
    const int format = NewsButton.PictureBackground != 0 ? kIconFormatBmp24 : kIconFormatPng;
    const std::uint32_t background = NewsButton.PictureBackground;
    StopDrawingNewsIcon();
    m_newsIconWorker.Join();
    m_drawingNewsIcon = true;
    m_newsIconStopper = std::make_shared<ChildStopper>();
    const std::weak_ptr<int> alive = m_alive;
    const std::shared_ptr<ChildStopper> stopper = m_newsIconStopper;
    const bool started = m_newsIconWorker.Start([this, alive, stopper, icon, width, height, format, background] {
        // Only the result crosses back; the banner is touched on the GUI thread while it lives.
        // A drawing that throws drops the icon: the result still crosses back, so the banner
        // stops waiting for it.
        banner_detail::NewsIconDrawing drawing;
        try {
            drawing = banner_detail::DrawNewsIcon(icon, width, height, format, background, stopper.get());
        } catch (const std::exception& error) {
            drawing = {};
            drawing.Refusal = std::string("drawing it failed: ") + error.what();
        } catch (...) {
            drawing = {};
            drawing.Refusal = "drawing it failed";
        }
        PostToGuiThread([this, alive, drawing] {
            if (!alive.expired()) {
                ShowNewsIcon(drawing);
            }
        });
    });
    if (!started) {
        m_drawingNewsIcon = false;
        LogWarning("rg.mainwindow", "news icon dropped: no thread to draw it on");
    }
}

void rg_QiaolunPinPaiHengFuLei1::ShowNewsIcon(const banner_detail::NewsIconDrawing& drawing) {
    m_drawingNewsIcon = false;
    if (!drawing.Refusal.empty()) {
        LogWarning("rg.mainwindow", "news icon dropped: " + drawing.Refusal);
        return;
    }
    if (!HasWindow()) {
        return;
    }
    NewsButton.NormalPictureSource = drawing.Source;
    NewsButton.NormalPicture = drawing.Picture;
    NewsButton.HotPicture.Reset();
    NewsButton.Redraw();
}
