#pragma once
// What the main window sets on its brand banner, written against the
// banner's interface (rg_QiaolunPinPaiHengFuLei1) so that the window works
// unchanged with the stand-in that keeps the banner's place until that class
// is in: with the real banner every call below takes effect.

#include "base/CWString.h"
#include "mainwindow/detail/MainWindowTexts.h"

class CWinHyperLink;
class rg_QiaolunAnNiu1;

// Declared with the banner (mainwindow/rg_QiaolunPinPaiHengFuLei1.h) and
// defined there; used only once the banner is in.
CWString BannerProductPageAddress();
void SetHighlightedCaption(CWinHyperLink& link, const CWString& text);
void StyleToolButton(rg_QiaolunAnNiu1& button, int resourceId);

namespace mainwindow_detail {

template <typename Banner>
concept BrandBanner = requires(Banner& banner) {
    banner.SetProductPageLink(CWString());
    banner.ToolLinks[0].SetTooltip(CWString());
    banner.ToolButtons[0].SetTooltip(CWString());
    banner.ToolShown[0] = 1;
    banner.ToolWidth[0] = 1;
};

// Before the banner's window is made: the product page and the five tool
// slots (picture, caption, shown, width).
template <typename Banner> void FillToolSlots(Banner& banner) {
    if constexpr (BrandBanner<Banner>) {
        banner.SetProductPageLink(BannerProductPageAddress());
        for (int slot = 0; slot < static_cast<int>(kToolSlots.size()); ++slot) {
            StyleToolButton(banner.ToolButtons[slot], kToolSlots[slot].IconResource);
            SetHighlightedCaption(banner.ToolLinks[slot], CWString(kToolSlots[slot].Caption));
            banner.ToolShown[slot] = 1;
            banner.ToolWidth[slot] = kToolSlotWidth;
        }
    }
}

// After its window was made: link and button of a slot share one tooltip.
template <typename Banner> void SetToolSlotTooltips(Banner& banner) {
    if constexpr (BrandBanner<Banner>) {
        for (int slot = 0; slot < static_cast<int>(kToolSlots.size()); ++slot) {
            const CWString tooltip(kToolSlots[slot].Tooltip);
            banner.ToolLinks[slot].SetTooltip(tooltip);
            banner.ToolButtons[slot].SetTooltip(tooltip);
        }
    }
}

// The caption of one slot's link, in the highlighted style.
template <typename Banner> void CaptionToolSlot(Banner& banner, int slot, const CWString& caption) {
    if constexpr (BrandBanner<Banner>)
        SetHighlightedCaption(banner.ToolLinks[slot], caption);
}

} // namespace mainwindow_detail
