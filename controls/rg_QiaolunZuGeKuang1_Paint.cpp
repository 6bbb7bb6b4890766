// Painting of the combo box: the open list's rows, the face with its label,
// text and arrow, colour swatches and the tooltip of hovered rows.
#include "base/ShownName.h"
#include "base/ui/Colour.h"
#include "controls/ColourMaths.h"
#include "controls/ComboItemList.h"
#include "controls/ComboLayout.h"
#include "controls/OwnerDrawnFrame.h"
#include "controls/TextMeasure.h"
#include "controls/rg_QiaolunGunDongTiao1.h"
#include "controls/rg_QiaolunZuGeKuang1.h"

namespace {

// Paints the combo box into an off-screen surface and then copies that image onto the visible face
// painter. Redraw is the entry point: it sizes the control for the open or closed list, places the
// edit box and painters, paints the list rows (PaintList) and then the face (PaintFace), and
// copies the result once. Each row and the face go through DrawItem, which moves the shared DrawX
// and DrawY cursor across icon, label and text, or hands colour rows to DrawSwatch. While a row is
// hovered, ShowRowTooltip takes over the face's tooltip, and RestoreTooltip gives it back on the
// first paint without a hovered row.
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kGrey = 0x808080;
constexpr COLORREF kHoverText = 0x0000FF;
constexpr COLORREF kListBorder = 0xC0C0C0;
constexpr COLORREF kSeparatorLine = 0xC0C0C0;
constexpr COLORREF kSwatchBorder = 0x999999;
constexpr COLORREF kArrowPen = 0xAD9EB1;
constexpr COLORREF kArrowFill = 0xFFF2FA;
constexpr COLORREF kArrowHotPen = 0xF9B7B7;
constexpr COLORREF kArrowHotFill = 0x1981F4;
constexpr COLORREF kNoBracketColour = 0xFFFFFFFFu;
constexpr std::int32_t kValueCustomColour = -2;
constexpr std::int32_t kValueWhite = -1;
constexpr int kRowTooltipLength = 300;
constexpr int kDisabledLabelLuminance = 200;

} // namespace

// Per-call settings for DrawItem, so that list rows and the face share one drawing path; the
// default values describe a plain face item.
struct rg_QiaolunZuGeKuang1::ItemDrawing {
    const rg_QiaolunXiangMu* Item = nullptr;
    int RowHeight = 0;
    bool Hover = false;
    bool Selected = false;
    // The face of an editable control leaves its text to the inner edit box.
    bool TextInEditBox = false;
    // Width kept free at the right: the scroll bar's width for list rows, and the part beyond the
    // text area for the face.
    int RightReserve = 0;
    bool DrawLabel = false;
    // Running number to show before the text; 0 for the face.
    int Number = 0;
    bool ListRow = false;
    // The face's stand-in while nothing is selected: icon 0, no text.
    bool EmptyFaceItem = false;
};

// The m_painting flag stops a paint that is started from inside this one.
void rg_QiaolunZuGeKuang1::Redraw() {
    // Nothing is painted while the control is being moved for its list: the
    // redraw that moved it paints once the move is done.
    if (!CanPaintControl(*this, Shown, DrawingEnabled) || m_painting || m_movingForList) {
        return;
    }
    // ApplyOpenState may end the control's life or remove its window, so this token and the window
    // are checked again before anything is drawn.
    const std::weak_ptr<int> alive = m_alive;
    ApplyOpenState();
    if (alive.expired() || !HasWindow()) {
        return;
    }
    m_painting = true;
    // The first paint records the face height, and the open list is added on top of it:
    // ClosedHeight 24 with ListHeight 120 makes the control 144 high.
    if (ClosedHeight <= 0) {
        ClosedHeight = GetHeight();
    }
    if (ListOpen) {
        SetHeightSelf(ClosedHeight + ListHeight);
    } else {
        if (m_scrollBar && m_scrollBar->IsVisible()) {
            m_scrollBar->Show(false);
        }
        SetHeightSelf(ClosedHeight);
    }
    const int width = GetClientWidth();
    const int height = GetClientHeight();
    // The painters follow the control even when its size event comes late.
    MoveIfChanged(SurfacePainter, 0, 0, width, height);
    MoveIfChanged(FacePainter, 0, 0, width, height);

    const combo_layout::FaceLayout face = GetFaceLayout();
    if (Mode == ModeListOnly) {
        if (EditBox.IsVisible()) {
            EditBox.Show(false);
        }
    } else {
        MoveIfChanged(EditBox, face.EditLeft, face.EditTop, face.EditWidth, face.EditHeight);
        if (!EditBox.IsVisible()) {
            EditBox.Show(true);
        }
    }
    // Only PaintList can set this flag (through ShowRowTooltip). If no hovered row set it this
    // paint, the face's own tooltip comes back.
    m_rowTooltipThisPaint = false;
    if (ListOpen) {
        PaintList();
    }
    if (!m_rowTooltipThisPaint) {
        RestoreTooltip();
    }
    // The face is painted after the list, onto the same surface, so the single copy below shows
    // both.
    PaintFace(face);
    SurfacePainter.CopyImageTo(FacePainter);
    m_painting = false;
}

void rg_QiaolunZuGeKuang1::PaintList() {
    rg_painter& p = SurfacePainter;
    const int count = GetItemCount();
    const int spacing = ScaleByDpi(Spacing);
    const int rowHeight = GetRowHeight();
    const int visible = GetVisibleRows();
    const int width = GetClientWidth();
    const int height = GetClientHeight();

    // The scroll bar's positions are 1-based. With count 10 and visible 4, the maximum is 7,
    // TopIndex is held to at most 6, and the bar's position is TopIndex + 1.
    if (count > visible) {
        rg_QiaolunGunDongTiao1& bar = GetScrollBar();
        bar.SetContentSize(count);
        bar.SetMaximum(count - visible + 1);
        // A list that shrank since it was last scrolled starts no lower than its end.
        if (TopIndex > count - visible) {
            TopIndex = count - visible;
        }
        if (TopIndex < 0) {
            TopIndex = 0;
        }
        if (bar.Position != TopIndex + 1) {
            bar.SetPosition(TopIndex + 1);
        }
        const int barWidth = bar.GetWidth();
        // The bar sits inside the 1-pixel border at the right and covers only the list part: it
        // starts at the top when DropUp, and below the face otherwise.
        MoveIfChanged(bar, width - barWidth - 1, DropUp ? 0 : ClosedHeight, barWidth, height - ClosedHeight);
        if (!bar.IsVisible()) {
            bar.Show(true);
        }
        bar.BringToTop();
    } else {
        if (m_scrollBar && m_scrollBar->IsVisible()) {
            m_scrollBar->Show(false);
        }
        // Every row fits: none may hide above the first shown.
        TopIndex = 0;
    }

    // With DropUp the list lies above the face, which keeps the bottom ClosedHeight pixels;
    // otherwise the list lies below the face.
    const int listTop = DropUp ? 0 : ClosedHeight;
    const int listBottom = DropUp ? height - ClosedHeight : height;
    p.SetPen(kListBorder);
    p.SetBrushEnabled(true);
    p.SetBrushColour(kWhite);
    p.Rectangle(0, listTop, width, listBottom);
    DrawY = listTop + spacing;

    int number = 0;
    // Separators that are scrolled above TopIndex are skipped in the count, so numbering continues
    // across scrolling. With items A, separator, B and TopIndex 2, number starts at 1 and B shows
    // 2.
    if (ShowNumbers) {
        NonSeparatorCount = 0;
        for (int i = 0; i < count; ++i) {
            const rg_QiaolunXiangMu* item = GetItem(i);
            if (item && !item->IsSeparator()) {
                ++NonSeparatorCount;
                if (i < TopIndex) {
                    ++number;
                }
            }
        }
    }
    const int reserve = m_scrollBar ? m_scrollBar->GetWidth() : 0;
    // Walks up to visible + 1 rows from TopIndex and stops at the first index for which GetItem
    // returns null.
    for (int i = TopIndex; i <= TopIndex + visible; ++i) {
        const rg_QiaolunXiangMu* item = GetItem(i);
        if (!item) {
            break;
        }
        DrawX = spacing;
        if (ShowNumbers && !item->IsSeparator()) {
            ++number;
        }
        ItemDrawing drawing;
        drawing.Item = item;
        drawing.RowHeight = rowHeight;
        drawing.Hover = i == HoverRow;
        drawing.Selected = i == SelectedIndex;
        drawing.RightReserve = reserve;
        drawing.Number = ShowNumbers ? number : 0;
        drawing.ListRow = true;
        DrawItem(drawing);
        DrawY += rowHeight;
    }
}

void rg_QiaolunZuGeKuang1::PaintFace(const combo_layout::FaceLayout& face) {
    rg_painter& p = SurfacePainter;
    const int width = GetClientWidth();
    // The border takes the hover colour while the pointer is over the control, and owner colours
    // are resolved against the button-face colour.
    const COLORREF border = ResolveOwnerColour(Hovered ? HoverBorderColour : BorderColour, kColourButtonFace);
    p.SetPen(border);
    p.SetBrushEnabled(true);
    p.SetBrushColour(ResolveOwnerColour(FaceColour, kColourButtonFace));
    p.Rectangle(0, face.Top, width, face.Top + face.Height);
    // Editable modes get dividers at the end of the icon or label part and at the right of the
    // edit box.
    if (Mode != ModeListOnly) {
        if (ItemIcons.MaxWidth > 0 || LabelWidth > 0) {
            p.MoveTo(face.LeftPart, face.Top);
            p.LineTo(face.LeftPart, face.Top + face.Height);
        }
        const int editRight = face.EditLeft + face.EditWidth;
        p.MoveTo(editRight, face.Top);
        p.LineTo(editRight, face.Top + face.Height);
    }

    const rg_QiaolunXiangMu* selected = GetItem(GetSelectedIndex());
    rg_QiaolunXiangMu empty;
    ItemDrawing drawing;
    drawing.Item = selected ? selected : &empty;
    // With no selection, a blank item stands in, so that DrawItem still draws icon 0 and the
    // label.
    drawing.EmptyFaceItem = selected == nullptr;
    drawing.RowHeight = face.Height;
    drawing.TextInEditBox = Mode != ModeListOnly;
    drawing.RightReserve = width - face.TextPartRight;
    drawing.DrawLabel = true;
    DrawX = ScaleByDpi(Spacing);
    DrawY = face.Top;
    DrawItem(drawing);

    // The arrow is drawn as three squares stacked ArrowStep apart, using the hot colours while
    // hovered or while the list is open.
    if (face.ArrowSide > 0) {
        const bool hot = ArrowHot || ListOpen;
        p.SetPen(hot ? kArrowHotPen : kArrowPen);
        p.SetBrushEnabled(true);
        p.SetBrushColour(hot ? kArrowHotFill : kArrowFill);
        for (int i = 0; i < 3; ++i) {
            const int top = face.ArrowTop + i * face.ArrowStep;
            p.Rectangle(face.ArrowLeft, top, face.ArrowLeft + face.ArrowSide, top + face.ArrowSide);
        }
    }
    if (FaceFocused && m_focusByKey) {
        DrawFocusMark(p, 0, face.Top, face.TextPartRight, face.Top + face.Height, kFocusMarkColour, GetDpiFactor());
    }
}

void rg_QiaolunZuGeKuang1::DrawItem(const ItemDrawing& d) {
    rg_painter& p = SurfacePainter;
    const rg_QiaolunXiangMu& item = *d.Item;
    const int spacing = ScaleByDpi(Spacing);
    const int width = GetClientWidth();
    const int r = d.RowHeight;

    if (item.IsSeparator()) {
        const int y = DrawY + r / 2;
        p.SetPen(kSeparatorLine);
        p.MoveTo(2 * spacing, y);
        // The separator line stops short of the scroll bar, leaving twice the spacing on each
        // side.
        p.LineTo(width - 2 * spacing - ScrollBarWidth(), y);
        return;
    }

    const int iconWidth = ItemIcons.MaxWidth;
    if (iconWidth >= 1) {
        const int index = d.EmptyFaceItem ? 0 : item.IconIndex;
        const rg_WeiTuDuiXiangLei picture = ItemIcons.GetPicture(index);
        if (!picture.IsEmpty()) {
            const int pw = ItemIcons.GetPictureWidth(index);
            const int ph = ItemIcons.GetPictureHeight(index);
            // Each icon is centred in a slot as wide as the widest icon, then DrawX moves past
            // that slot.
            p.DrawPicture(picture, DrawX + (iconWidth - pw) / 2 + 1, DrawY + (r - ph) / 2 + 1, IconDrawWidth,
                          IconDrawHeight);
        }
        DrawX += iconWidth + spacing;
    }

    // The font is rebuilt only when boldness changes, because m_surfaceBold remembers what the
    // surface was last given; selected rows are drawn bold.
    const int bold = d.Selected ? 1 : 0;
    if (bold != m_surfaceBold) {
        Font.Bold = bold;
        p.SetFontText(Font.ToText());
        m_surfaceBold = bold;
    }

    if (d.DrawLabel && LabelWidth > 0) {
        COLORREF colour = LabelColour;
        if (Disabled) {
            // A disabled label keeps its hue and saturation, and its luminance is set to 200 on
            // the 240 scale.
            const rg_ZhengShuShuZuLei hsl = RgbToHsl240(LabelColour);
            colour = Hsl240ToRgb(hsl.GetAt(0), hsl.GetAt(1), kDisabledLabelLuminance);
        }
        const int h = LabelHeight != 0 ? LabelHeight + 2 : LineHeight;
        p.SetTextColour(colour);
        p.DrawText(DrawX, DrawY + (r - h) / 2, Label);
        DrawX += LabelWidth + spacing;
    }

    if (d.TextInEditBox || d.EmptyFaceItem) {
        return;
    }

    CWString text = item.Text;
    if (m_cjkWidth > 0) {
        // Text is cut to three characters per wide-character width that fits. Width 300 with
        // m_cjkWidth 15 gives a limit of 60 characters.
        const long long limit = 3LL * (width / m_cjkWidth);
        if (text.GetLength() > limit) {
            text.Truncate(static_cast<int>(limit));
        }
    }
    if (text.Contains(u"\r\n")) {
        // Line breaks become ideographic spaces so the row stays on one line.
        text.Replace(u"\r\n", u"\u3000");
    }
    // A row is one line: an item that is a name (a folder, a file) shows
    // what else it hides spelt out.
    text = ShownName(text);

    // Colour is decided in this order: disabled or HeadingColour 1 gives grey; a HeadingColour of
    // 2 or more is the colour itself; list rows follow hover; otherwise the face may ask the
    // text-colour event.
    COLORREF colour = kBlack;
    if (Disabled || item.HeadingColour == 1) {
        colour = kGrey;
    } else if (item.HeadingColour >= 2) {
        colour = static_cast<COLORREF>(item.HeadingColour);
    } else if (d.ListRow) {
        colour = d.Hover ? kHoverText : kBlack;
    } else if (TextColourEvent && !ColourMode) {
        colour = QueryTextColour.Fire(this, kBlack);
    }

    // A hovered row shows a tooltip only when its text would run past the scroll bar. The tooltip
    // holds at most 300 characters of the uncut item text, and heading rows clear it.
    if (d.ListRow && d.Hover) {
        if (item.IsHeading()) {
            ShowRowTooltip(CWString());
        } else {
            const int textWidth = p.MeasureText(text).cx;
            const bool fits = textWidth + DrawX <= width - ScrollBarWidth();
            ShowRowTooltip(fits ? CWString() : item.Text.Left(kRowTooltipLength));
        }
    }

    if (ColourMode) {
        DrawSwatch(item, r, d.Hover, d.RightReserve);
        return;
    }

    CWString shown = combo_items::RunningNumberText(d.Number, NonSeparatorCount, ZeroPadNumbers != 0);
    const int y = DrawY + (r - LineHeight) / 2;
    // From the first '(' on, the text is drawn in BracketColour directly after the measured
    // prefix. For example, "Apple (3)" draws "Apple " and then "(3)". The kNoBracketColour setting
    // turns this off.
    const int bracket = BracketColour != kNoBracketColour ? text.Find(u'(') : -1;
    p.SetTextColour(colour);
    if (bracket < 0) {
        shown += text;
        p.DrawText(DrawX, y, shown);
        return;
    }
    shown += text.Left(bracket);
    p.DrawText(DrawX, y, shown);
    const int x = DrawX + p.MeasureText(shown).cx;
    p.SetTextColour(BracketColour);
    p.DrawText(x, y, text.Mid(bracket));
}

void rg_QiaolunZuGeKuang1::DrawSwatch(const rg_QiaolunXiangMu& item, int rowHeight, bool hover, int rightReserve) {
    rg_painter& p = SurfacePainter;
    // In colour mode an item's Value is its colour, apart from two codes: -2 means the custom
    // colour and -1 means white. The owner-colour value maps to the button-face colour.
    COLORREF fill = static_cast<COLORREF>(item.Value);
    if (item.Value == kValueCustomColour) {
        fill = CustomColour;
    } else if (item.Value == kValueWhite) {
        fill = kWhite;
    } else if (fill == kColourOfOwner) {
        fill = kButtonFaceColour;
    }
    int left = DrawX;
    // The swatch runs from the current cursor to 5 scaled pixels short of the reserved right part.
    // On hover it grows 3 scaled pixels on every side.
    int right = GetClientWidth() - rightReserve - ScaleByDpi(5);
    int top = DrawY + (rowHeight - LineHeight) / 2;
    int bottom = top + LineHeight;
    if (hover) {
        const int grow = ScaleByDpi(3);
        left -= grow;
        right += grow;
        top -= grow;
        bottom += grow;
    }
    p.SetPen(kSwatchBorder);
    p.SetBrushEnabled(true);
    p.SetBrushColour(fill);
    p.Rectangle(left, top, right, bottom);
    // Weighted brightness of the fill picks the text colour. Pure red gives 0.299 × 255 ≈ 76,
    // which is below 128, so the text is white.
    const double luminance = 0.299 * GetRValue(fill) + 0.587 * GetGValue(fill) + 0.114 * GetBValue(fill);
    p.SetTextColour(luminance >= 128 ? kBlack : kWhite);
    p.DrawText(DrawX + ScaleByDpi(3), DrawY + (rowHeight - LineHeight) / 2, item.Text);
}

void rg_QiaolunZuGeKuang1::ShowRowTooltip(const CWString& text) {
    m_rowTooltipThisPaint = true;
    // The face's own tooltip is saved only on the first hovered row, and later rows just replace
    // the text. The tooltip is set only when it differs from the current one.
    if (!m_rowTooltipShown) {
        SavedTooltip = FacePainter.GetTooltip();
        m_rowTooltipShown = true;
    }
    if (FacePainter.GetTooltip() != text) {
        FacePainter.SetTooltip(text);
    }
}

void rg_QiaolunZuGeKuang1::RestoreTooltip() {
    if (!m_rowTooltipShown) {
        return;
    }
    m_rowTooltipShown = false;
    SavedTooltip.Empty();
    // The face tooltip is rebuilt by ComposeTooltip, and the saved copy is cleared.
    FacePainter.SetTooltip(ComposeTooltip());
}
