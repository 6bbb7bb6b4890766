// Painting of the button: state colours, pictures (and the derived hot
// picture), the check mark and radio circle, the caption and the progress bar.
#include "controls/rg_QiaolunAnNiu1.h"

#include "controls/OwnerDrawnFrame.h"
#include "controls/SvgIcons.h"
#include "controls/TextMeasure.h"
#include "controls/rg_QiaolunZiTiLei1.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <vector>

namespace {

// kDefaultFill and kDefaultText are the fallbacks handed to ResolveStateColour. The kMark colours
// are set only by DrawCheckMark; the inner and disabled-inner colours fill a checked square box.
constexpr COLORREF kDefaultFill = 0xECECEC;
constexpr COLORREF kDefaultText = 0x000000;
constexpr COLORREF kMarkOutline = 0xAD9EB1;
constexpr COLORREF kMarkOutlineHot = 0xAA11A6;
constexpr COLORREF kMarkInner = 0xAA11A6;
constexpr COLORREF kMarkInnerDisabled = 0xE28DDC;
constexpr COLORREF kMarkBox = 0xFFFFFF;

// Radio circle icons: unchecked, unchecked hot, checked, checked hot.
constexpr int kRadioIcons[4] = {546, 547, 548, 549};

// The radio circles of every size drawn so far, rendered once per size for the
// whole program. Keyed by size, so any size has its own entry.
struct RadioPictureCache {
    // Each size has one set of four pictures, in kRadioIcons order. Shown code never erases an
    // entry, and unordered_map keeps element addresses across later inserts, so a reference
    // returned by RadioPicturesOfSize stays usable.
    std::unordered_map<int, std::array<rg_WeiTuDuiXiangLei, 4>> bySize;
    // Counts rendered sets, one per new size, not one per icon. For example, drawing sizes 16, 16
    // and then 20 leaves 2.
    int renderings = 0;
};

RadioPictureCache& RadioPictures() {
    // A function-local static is built on the first call and then shared by every button.
    static RadioPictureCache cache;
    return cache;
}

const std::array<rg_WeiTuDuiXiangLei, 4>& RadioPicturesOfSize(int size) {
    RadioPictureCache& cache = RadioPictures();
    auto found = cache.bySize.find(size);
    // On a miss, all four icons are rendered at size x size before the set is stored, so a stored
    // set is never partial.
    if (found == cache.bySize.end()) {
        std::array<rg_WeiTuDuiXiangLei, 4> set;
        for (int i = 0; i < 4; ++i) {
            CMemBlock bytes;
            RenderIconResource(bytes, kRadioIcons[i], size, size, 1);
            set[static_cast<std::size_t>(i)] = PictureFromBytes(bytes);
        }
        ++cache.renderings;
        found = cache.bySize.emplace(size, std::move(set)).first;
    }
    return found->second;
}

int ClampChannel(int v) {
    return std::clamp(v, 0, 255);
}

// Each channel is masked to its low 8 bits, so callers clamp first; unclamped, 300 would wrap to
// 44.
ArgbPixel MakeArgb(int a, int r, int g, int b) {
    return (static_cast<ArgbPixel>(a & 0xFF) << 24) | (static_cast<ArgbPixel>(r & 0xFF) << 16) |
           (static_cast<ArgbPixel>(g & 0xFF) << 8) | static_cast<ArgbPixel>(b & 0xFF);
}

// Shift 24 gives alpha, 16 red, 8 green and 0 blue.
int Channel(ArgbPixel p, int shift) {
    return static_cast<int>((p >> shift) & 0xFF);
}

// Adds amount to red, green and blue on a copy, each clamped to 0..255, and leaves alpha as it
// was. With amount 40, a channel of 230 becomes 255 and 10 becomes 50; with -40, 10 becomes 0.
rg_WeiTuDuiXiangLei Brightened(const rg_WeiTuDuiXiangLei& source, int amount) {
    // Limiting amount first keeps Channel + amount from overflowing int for huge settings. Any
    // amount beyond ±255 would saturate every channel anyway.
    amount = std::clamp(amount, -255, 255);
    rg_WeiTuDuiXiangLei result = source.Clone();
    for (int y = 0; y < result.GetHeight(); ++y) {
        for (int x = 0; x < result.GetWidth(); ++x) {
            const ArgbPixel p = result.GetPixel(x, y);
            result.SetPixel(x, y,
                            MakeArgb(Channel(p, 24), ClampChannel(Channel(p, 16) + amount),
                                     ClampChannel(Channel(p, 8) + amount), ClampChannel(Channel(p, 0) + amount)));
        }
    }
    return result;
}

// Quarter turns clockwise: 1, 2 or 3.
rg_WeiTuDuiXiangLei Rotated(const rg_WeiTuDuiXiangLei& source, int quarters) {
    const int w = source.GetWidth();
    const int h = source.GetHeight();
    // Odd turns swap width and height. The result starts blank, and every source pixel is written
    // exactly once.
    const bool swap = quarters % 2 == 1;
    rg_WeiTuDuiXiangLei result = rg_WeiTuDuiXiangLei::Create(swap ? h : w, swap ? w : h, 0, source.HasAlpha());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int tx = x;
            int ty = y;
            // Trace one turn on a 4 x 2 source: pixel (0,0) goes to (h-1-0, 0) = (1,0), the
            // top-right of the 2 x 4 result, as a clockwise turn needs.
            if (quarters == 1) {
                tx = h - 1 - y;
                ty = x;
            } else if (quarters == 2) {
                tx = w - 1 - x;
                ty = h - 1 - y;
            } else {
                tx = y;
                ty = w - 1 - x;
            }
            result.SetPixel(tx, ty, source.GetPixel(x, y));
        }
    }
    return result;
}

// Every inner pixel becomes the median (or the mean) of its 3 x 3
// neighbourhood, channel by channel; the edge stays.
rg_WeiTuDuiXiangLei Filtered(const rg_WeiTuDuiXiangLei& source, bool median) {
    // The clone keeps the one-pixel border. All reads come from source, so a filtered pixel never
    // feeds its neighbours. Images under 3 pixels on a side come back as plain copies.
    rg_WeiTuDuiXiangLei result = source.Clone();
    for (int y = 1; y + 1 < source.GetHeight(); ++y) {
        for (int x = 1; x + 1 < source.GetWidth(); ++x) {
            int out[4] = {0, 0, 0, 0};
            // c runs from alpha (shift 24) to blue (shift 0), the same order MakeArgb takes.
            for (int c = 0; c < 4; ++c) {
                std::array<int, 9> values{};
                int n = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        values[static_cast<std::size_t>(n++)] = Channel(source.GetPixel(x + dx, y + dy), 24 - 8 * c);
                    }
                }
                if (median) {
                    // Puts the 5th smallest of the nine values at index 4, which is the median;
                    // for 1,9,3,7,5,2,8,4,6 that is 5.
                    std::nth_element(values.begin(), values.begin() + 4, values.end());
                    out[c] = values[4];
                } else {
                    int sum = 0;
                    for (int v : values) {
                        sum += v;
                    }
                    // Integer division truncates, so a sum of 17 gives 1.
                    out[c] = sum / 9;
                }
            }
            result.SetPixel(x, y, MakeArgb(out[0], out[1], out[2], out[3]));
        }
    }
    return result;
}

} // namespace

namespace button_detail {
// Reports the count kept by RadioPicturesOfSize, which is the number of distinct sizes rendered so
// far.
int RadioPictureRenderings() {
    return RadioPictures().renderings;
}
} // namespace button_detail

// An empty state picture falls back to NormalPicture. The hot picture is derived from
// NormalPicture on the first hot request and kept in HotPicture, so later calls reuse it. A
// nonzero HotBrightness wins over HotEffect. Effects 1 to 3 rotate, 4 takes the median and 5 the
// mean; any other value leaves HotPicture empty, so NormalPicture is shown.
const rg_WeiTuDuiXiangLei& rg_QiaolunAnNiu1::PictureForState(int u) {
    switch (u) {
    case StatePressed:
        return PressedPicture.IsEmpty() ? NormalPicture : PressedPicture;
    case StateDisabled:
        return DisabledPicture.IsEmpty() ? NormalPicture : DisabledPicture;
    case StateHot:
        if (HotPicture.IsEmpty() && !NormalPicture.IsEmpty()) {
            if (HotBrightness != 0) {
                HotPicture = Brightened(NormalPicture, HotBrightness);
            } else if (HotEffect >= 1 && HotEffect <= 3) {
                HotPicture = Rotated(NormalPicture, HotEffect);
            } else if (HotEffect == 4 || HotEffect == 5) {
                HotPicture = Filtered(NormalPicture, HotEffect == 4);
            }
        }
        return HotPicture.IsEmpty() ? NormalPicture : HotPicture;
    default:
        return NormalPicture;
    }
}

void rg_QiaolunAnNiu1::Redraw() {
    if (!CanPaintControl(*this, Ready, DrawingEnabled)) {
        return;
    }
    rg_painter& p = DrawingPainter;
    // k picks among the four per-state colours; an out-of-range State is treated as normal.
    int k = State >= StateNormal && State <= StateDisabled ? State : StateNormal;
    // A disabled or pressed checked box keeps its own colours; only normal and hot switch to
    // pressed.
    if (CheckBoxMode && Checked && (State == StateNormal || State == StateHot)) {
        k = StatePressed; // a checked box shows its pressed colours
    }
    const bool hot = State == StateHot;
    const bool markMode = CheckBoxMode && CheckMarkStyle != 0;

    const COLORREF fills[4] = {NormalFill, HotFill, PressedFill, DisabledFill};
    p.SetBackColour(ResolveStateColour(fills, 4, k, kDefaultFill, OwnerColour));
    const COLORREF texts[4] = {NormalTextColour, HotTextColour, PressedTextColour, DisabledTextColour};
    // While a progress bar shows, the caption keeps its normal colour whatever the state.
    const COLORREF textColour = ResolveStateColour(texts, 4, Progress > 0 ? StateNormal : k, kDefaultText, OwnerColour);
    p.SetTextColour(textColour);

    const int width = p.GetClientWidth();
    const int height = p.GetClientHeight();
    // A TransparentColour of 0 means a plain copy; any other value is the key colour.
    const PictureMode mode = TransparentColour == 0 ? PictureMode::Copy : PictureMode::TransparentColour;
    const rg_WeiTuDuiXiangLei* picture = nullptr;
    int pictureWidth = 0;
    if (!markMode) {
        // With CheckedPictures, a check box's picture follows Checked rather than hover or press.
        const int u = CheckBoxMode && CheckedPictures ? (Checked ? StatePressed : StateNormal) : k;
        picture = &PictureForState(u);
        pictureWidth = PictureWidth != 0 ? PictureWidth : picture->GetWidth();
        // A filling picture is stretched over the whole client area, and only the focus mark goes
        // on top: no border, progress or caption.
        if (PictureFills == 1) {
            p.DrawPicture(*picture, 0, 0, width, height, mode, TransparentColour);
            if (FocusMarkShown()) {
                DrawFocusMark(p, 0, 0, width, height, textColour, GetDpiFactor());
            }
            p.CopyImageTo(DisplayPainter);
            return;
        }
    }

    const COLORREF borders[4] = {NormalBorder, HotBorder, PressedBorder, DisabledBorder};
    // A border colour that resolves to none falls back to the caption colour.
    p.SetPenColour(ResolveStateColour(borders, 4, k, textColour, OwnerColour));
    p.SetBrushEnabled(false);
    p.Rectangle(0, 0, GetClientWidth(), GetClientHeight());

    if (Progress > 0) {
        p.SetBrushEnabled(true);
        p.SetBrushColour(ProgressColour);
        // The bar's right edge is 1 + Progress * (width - 2) / 100. For a client width of 102 and
        // Progress 50, that is 1 + 50 * 100 / 100 = 51.
        p.Rectangle(0, 0, 1 + Progress * (GetClientWidth() - 2) / 100, GetClientHeight() - 1);
    }

    CWString caption = GetCaption();
    int textWidth = 0;
    int textHeight = 0;
    rg_WenBenShuZuLei lines;
    rg_ZhengShuShuZuLei lineWidths;
    rg_ZhengShuShuZuLei lineHeights;
    if (MultiLine) {
        textWidth = MeasureTextBlock(p, FontText, lines, lineWidths, lineHeights, textHeight, ScaleByDpi(1), caption);
    } else {
        textWidth = MeasureTextWidth(p, caption, FontText);
        textHeight = MeasureTextHeight(p, caption, FontText);
    }

    // s is the width kept for the picture or mark before the caption; 0 means the caption is
    // placed alone.
    int s = pictureWidth;
    if (markMode && CheckMarkStyle == 1) {
        // Style 1 makes the square as tall as the client less the scaled gap. Style 2 matches the
        // caption height, or LineHeight for an empty caption.
        s = height - ScaleByDpi(PictureGap);
    } else if (markMode && CheckMarkStyle == 2) {
        s = textHeight != 0 ? textHeight : LineHeight;
    }
    int x = 0;
    if (s != 0) {
        if (Centred == 1) {
            const int gap = textWidth != 0 ? ScaleByDpi(PictureGap) : 0;
            // Centres picture, gap and caption as one block, never left of the margin. For width
            // 200, gap 4, text 100, s 16 and margin 4: x = (200 - 4 - 100 - 16) / 2 = 40.
            x = std::max((width - gap - textWidth - s) / 2, ScaleByDpi(Margin));
        } else {
            x = ScaleByDpi(Margin);
        }
        if (markMode) {
            DrawCheckMark(x, (height - s) / 2, s, Checked != 0, hot);
        } else {
            const int pictureHeight = PictureHeight != 0 ? PictureHeight : picture->GetHeight();
            p.DrawPicture(*picture, x, (height - pictureHeight) / 2, PictureWidth, PictureHeight, mode,
                          TransparentColour);
        }
    }

    // A check box or radio button marks its caption, a button its face.
    FocusMarkRect focusArea{0, 0, width, height};
    // A button's focus mark is inset 3 inside its face. In mark mode, the caption's rectangle is
    // used instead, widened by 2 on each side, with inset 0.
    int focusInset = 3;
    if (textWidth != 0) {
        int tx = 0;
        if (s != 0) {
            tx = x + s + ScaleByDpi(PictureGap);
        } else if (Centred == 1) {
            tx = std::max((width - textWidth) / 2, ScaleByDpi(Margin));
        } else {
            tx = ScaleByDpi(Margin);
        }
        int ty = (height - textHeight) / 2;
        if (markMode) {
            // The right edge is capped at the client width.
            focusArea = FocusMarkRect{tx - 2, ty, std::min(width, tx + textWidth + 2), ty + textHeight};
            focusInset = 0;
        }
        if (!MultiLine) {
            if (ElideCaption == 1) {
                rg_QiaolunZiTiLei1 font;
                font.FromText(FontText);
                // The width handed over is what remains right of tx less the margin, with the
                // point size parsed from FontText.
                ElideTextToWidth(p, caption, width - tx - ScaleByDpi(Margin), font.Size);
            }
            p.DrawText(tx, ty, caption);
        } else {
            // Lines advance by their own height plus the DPI factor truncated to int; a factor of
            // 1.5 adds 1.
            const int lineStep = static_cast<int>(GetDpiFactor());
            for (int i = 0; i < lines.GetCount(); ++i) {
                // CentreLines 1 centres each line inside textWidth.
                const int dx = CentreLines == 1 ? (textWidth - lineWidths.GetAt(i)) / 2 : 0;
                p.DrawText(tx + dx, ty, lines.GetAt(i));
                ty += lineHeights.GetAt(i) + lineStep;
            }
        }
    }
    if (FocusMarkShown()) {
        DrawFocusMark(p, focusArea.Left, focusArea.Top, focusArea.Right, focusArea.Bottom, textColour, GetDpiFactor(),
                      focusInset);
    }
    // Everything is drawn on DrawingPainter and reaches DisplayPainter only through this copy.
    p.CopyImageTo(DisplayPainter);
}

// The radio style draws a cached circle picture chosen by checked and hot: index 0 is unchecked, 1
// unchecked hot, 2 checked, 3 checked hot. The box style draws a white square with the outline
// colour and, when checked, an inner square inset by 3 x the DPI factor. Both paths return 1.
int rg_QiaolunAnNiu1::DrawCheckMark(int x, int y, int size, bool checked, bool hot) {
    rg_painter& p = DrawingPainter;
    const int inset = static_cast<int>(GetDpiFactor() * 3);
    p.SetBrushEnabled(true);
    p.SetBrushColour(kMarkBox);
    p.SetPenColour(hot ? kMarkOutlineHot : kMarkOutline);
    if (RadioStyle == 1) {
        // A non-positive size draws nothing and adds no cache entry.
        if (size > 0) {
            const auto& circles = RadioPicturesOfSize(size);
            const int which = checked ? (hot ? 3 : 2) : (hot ? 1 : 0);
            p.DrawPicture(circles[static_cast<std::size_t>(which)], x, y);
        }
        return 1;
    }
    p.Rectangle(x, y, x + size, y + size);
    if (checked) {
        // The inner square gets a back-colour edge. For size 16 at factor 1, it spans x + 3 to x +
        // 13.
        p.SetPenColour(p.GetBackColour());
        p.SetBrushColour(State == StateDisabled ? kMarkInnerDisabled : kMarkInner);
        p.Rectangle(x + inset, y + inset, x + size - inset, y + size - inset);
    }
    return 1;
}
