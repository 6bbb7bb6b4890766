/*
 * Draws a section label into the hidden BackBuffer painter and copies the finished image to the
 * visible Surface. LayoutLabel turns LineHeight and MarkerWidth into band, marker and text
 * positions, and Redraw paints the marker, rules and caption from them. The container's creation
 * measures LineHeight from FontText, its first show sets ShownOnce and draws, and each resize
 * moves both painters and redraws. Redraw does nothing until ShownOnce is set and a window exists,
 * so setters called earlier only store their values. Left clicks on either painter, and mouse
 * moves on Surface, are passed on as Clicked and MouseMoved.
 */
#include "controls/rg_QiaolunBiaoQian.h"

#include "base/ObjectStream.h"
#include "base/ui/DisplayScale.h"
#include "controls/OwnerDrawnFrame.h"
#include "controls/TextMeasure.h"
#include "text/LineHelpers.h"

namespace label_detail {

// Trace for lineHeight 20 with the default marker: fifth 4, Band 24, Marker 4, TextLeft 8, TextTop
// 2, DottedRuleTop 24 + 7 = 31. MarkerWidth 10 gives Marker 10 and TextLeft 14; -1 gives Marker 0
// and TextLeft 4.
LabelLayout LayoutLabel(int lineHeight, int markerWidth) {
    LabelLayout layout;
    // The cast truncates, so 0.2 x 23 gives 4.
    const int fifth = static_cast<int>(0.2 * lineHeight);
    layout.Band = lineHeight + fifth;
    if (markerWidth >= 1) {
        layout.Marker = markerWidth;
    } else if (markerWidth == -1) {
        layout.Marker = 0;
    } else {
        layout.Marker = fifth;
    }
    layout.TextLeft = layout.Marker + fifth;
    layout.TextTop = static_cast<int>((layout.Band - lineHeight) * 0.5);
    layout.DottedRuleTop = layout.Band + static_cast<int>(0.3 * layout.Band);
    return layout;
}

} // namespace label_detail

rg_QiaolunBiaoQian::rg_QiaolunBiaoQian() = default;

rg_QiaolunBiaoQian::~rg_QiaolunBiaoQian() {
    // Runs on m_receiver before the members are destroyed after the body.
    BeginControlDestruction(*this, m_receiver);
}

void rg_QiaolunBiaoQian::CopyFrom(const rg_QiaolunBiaoQian& other) {
    // Copying onto itself is skipped.
    if (&other == this) {
        return;
    }
    rg_ZuJianBuJuQi::CopyFrom(other);
    BackBuffer.CopyFrom(other.BackBuffer);
    Surface.CopyFrom(other.Surface);
    LineStyle = other.LineStyle;
    SecondText = other.SecondText;
    MarkerColour = other.MarkerColour;
    TextColour = other.TextColour;
    Text = other.Text;
    MarkerWidth = other.MarkerWidth;
    FontText = other.FontText;
    ShownOnce = other.ShownOnce;
    RuleColour = other.RuleColour;
    LineHeight = other.LineHeight;
    RuleMode = other.RuleMode;
    TopLineToText = other.TopLineToText;
}

// Fields are written in the exact order LoadFromStream reads them; colours go out as signed 32-bit
// values.
void rg_QiaolunBiaoQian::SaveToStream(ObjectStream& s) const {
    rg_ZuJianBuJuQi::SaveToStream(s);
    BackBuffer.SaveToStream(s);
    Surface.SaveToStream(s);
    s.WriteInt32(LineStyle);
    s.WriteText(SecondText.View());
    s.WriteInt32(static_cast<std::int32_t>(MarkerColour));
    s.WriteInt32(static_cast<std::int32_t>(TextColour));
    s.WriteText(Text.View());
    s.WriteInt32(MarkerWidth);
    s.WriteText(FontText.View());
    s.WriteInt32(ShownOnce);
    s.WriteInt32(static_cast<std::int32_t>(RuleColour));
    s.WriteInt32(LineHeight);
    s.WriteInt32(RuleMode);
    s.WriteInt32(TopLineToText);
}

void rg_QiaolunBiaoQian::LoadFromStream(ObjectStream& s) {
    // A colour is changed only when its read succeeds, so a failed read keeps the current colour.
    const auto readColour = [&s](COLORREF& colour) {
        std::int32_t raw = 0;
        if (s.ReadInt32(raw)) {
            colour = static_cast<COLORREF>(raw);
        }
    };
    rg_ZuJianBuJuQi::LoadFromStream(s);
    BackBuffer.LoadFromStream(s);
    Surface.LoadFromStream(s);
    s.ReadInt32(LineStyle);
    s.ReadText(SecondText);
    readColour(MarkerColour);
    readColour(TextColour);
    s.ReadText(Text);
    s.ReadInt32(MarkerWidth);
    s.ReadText(FontText);
    s.ReadInt32(ShownOnce);
    readColour(RuleColour);
    s.ReadInt32(LineHeight);
    s.ReadInt32(RuleMode);
    s.ReadInt32(TopLineToText);
}

int rg_QiaolunBiaoQian::DesignedWidth() const {
    return DesignedPixels(468);
}

int rg_QiaolunBiaoQian::DesignedHeight() const {
    return DesignedPixels(306);
}

void rg_QiaolunBiaoQian::CreateControls() {
    StyleControlTooltip(*this);
    BindEvents();
    // BackBuffer is prepared as the drawing painter before the two children are created, with ids
    // 101 and 102.
    PrepareDrawingPainter(BackBuffer);
    CreateChildAtDesign(BackBuffer, *this, 0, 0, 120, 100, 101);
    Surface.SetDoubleBuffered(true);
    CreateChildAtDesign(Surface, *this, 346, 197, 120, 100, 102);
}

void rg_QiaolunBiaoQian::BindEvents() {
    using B = rg_QiaolunBiaoQian;
    BindToMember<&B::OnCreated>(ContainerCreated, m_receiver);
    BindToMember<&B::OnShown>(Shown, m_receiver);
    BindToMember<&B::OnSized>(SizeChanged, m_receiver);
    AttachListener();
    // Both painters route their left-button presses to the same OnLeftDown.
    BindToMember<&B::OnLeftDown>(BackBuffer.LeftButtonDown, m_receiver);
    BackBuffer.AttachListener();
    BindToMember<&B::OnLeftDown>(Surface.LeftButtonDown, m_receiver);
    // Only the visible surface reports mouse moves.
    BindToMember<&B::OnSurfaceMouseMove>(Surface.MouseMove, m_receiver);
    Surface.AttachListener();
}

void rg_QiaolunBiaoQian::OnCreated() {
    // Redraw's layout depends on this measured height.
    LineHeight = ApplyControlFont(BackBuffer, FontText);
}

void rg_QiaolunBiaoQian::OnShown() {
    // Only the first show draws; later shows keep the image already copied to Surface.
    if (!ShownOnce) {
        ShownOnce = 1;
        Redraw();
    }
}

void rg_QiaolunBiaoQian::OnSized(int width, int height) {
    // A zero or negative size is ignored, leaving the painters where they were.
    if (width <= 0 || height <= 0) {
        return;
    }
    BackBuffer.Move(0, 0, width, height);
    Surface.Move(0, 0, width, height);
    Redraw();
}

void rg_QiaolunBiaoQian::OnLeftDown(int x, int y, int) {
    // The key flags are dropped; Clicked carries only x and y.
    Clicked.Fire(this, x, y);
}

void rg_QiaolunBiaoQian::OnSurfaceMouseMove(int x, int y, int keys) {
    MouseMoved.Fire(this, x, y, keys);
}

void rg_QiaolunBiaoQian::SetText(const CWString& text) {
    // The comparison uses the text as given, before FirstTextLine trims it.
    if (text == Text) {
        return;
    }
    Text = text;
    if (HasWindow()) {
        // Without a window, the full text is kept.
        Text = FirstTextLine(Text);
    }
    Redraw();
}

void rg_QiaolunBiaoQian::SetFontText(const CWString& fontText) {
    FontText = fontText;
    if (HasWindow()) {
        LineHeight = ApplyControlFont(BackBuffer, FontText);
    }
    Redraw();
}

void rg_QiaolunBiaoQian::Redraw() {
    if (!ShownOnce || !HasWindow()) {
        return;
    }
    rg_painter& p = BackBuffer;
    const int width = GetClientWidth();
    const int height = GetClientHeight();
    const label_detail::LabelLayout layout = label_detail::LayoutLabel(LineHeight, MarkerWidth);
    const int band = layout.Band;
    // The same truncated fifth as LayoutLabel, used below to end the top rule.
    const int fifth = static_cast<int>(0.2 * LineHeight);

    p.Clear();
    p.SetPen(MarkerColour);
    p.SetBrushEnabled(true);
    p.SetBrushColour(MarkerColour);
    // -1 means no marker block at all.
    if (MarkerWidth != -1) {
        p.Rectangle(0, 0, layout.Marker, band);
    }
    if (LineStyle == 0 || LineStyle == 2) {
        p.MoveTo(0, band);
        p.LineTo(width, band);
    }
    if (LineStyle == 1 || LineStyle == 2) {
        int end = width;
        if (TopLineToText == 1) {
            CWString fontText = FontText;
            // The rule ends at the text's right edge, TextLeft plus the text width; a 60-pixel
            // text after a marker of 4 ends at 68.
            end = MeasureTextWidth(p, Text, fontText) + layout.Marker + fifth;
        }
        p.MoveTo(0, 0);
        p.LineTo(end, 0);
    }
    // kColourAsNormal takes MarkerColour, as RuleColour does below.
    p.SetTextColour(TextColour == kColourAsNormal ? MarkerColour : TextColour);
    p.DrawText(layout.TextLeft, layout.TextTop, Text);
    if (RuleMode >= 0) {
        const COLORREF ruleColour = RuleColour == kColourAsNormal ? MarkerColour : RuleColour;
        if (RuleMode == 0) {
            p.SetPen(ruleColour, 1, PenStyle::Dot);
            // The dotted rule runs down the marker's middle from DottedRuleTop to the bottom; a
            // marker of 4 puts it at x 2.
            p.MoveTo(layout.Marker / 2, layout.DottedRuleTop);
            p.LineTo(layout.Marker / 2, height);
        } else {
            p.SetPen(ruleColour);
            // The solid rule sits in the last column and runs from the band down.
            p.MoveTo(width - 1, band);
            p.LineTo(width - 1, height);
        }
    }
    p.CopyImageTo(Surface);
}
