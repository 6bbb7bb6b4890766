#pragma once
// The owner-drawn section label: a caption after a coloured marker block,
// with optional rules along the text band and an optional vertical rule, all
// in one accent colour. Owners set the fields and call Redraw, or use the
// setters that repaint.

#include "base/CWString.h"
#include "base/Event.h"
#include "base/ui/Colour.h"
#include "base/ui/rg_ZuJianBuJuQi.h"
#include "base/ui/rg_painter.h"

#include <cstdint>

namespace label_detail {
// Where the parts of a label go for a line height and a MarkerWidth setting.
struct LabelLayout {
    int Band = 0;     // height of the text band
    int Marker = 0;   // width of the marker block (0: none)
    int TextLeft = 0; // top-left corner of the text
    int TextTop = 0;
    int DottedRuleTop = 0; // where the dotted vertical rule starts
};
LabelLayout LayoutLabel(int lineHeight, int markerWidth);
} // namespace label_detail

class rg_QiaolunBiaoQian : public rg_ZuJianBuJuQi {
    RG_OBJECT(rg_QiaolunBiaoQian, rg_ZuJianBuJuQi, u"rg_tarsk_app::rg_QiaolunBiaoQian")

public:
    rg_QiaolunBiaoQian();
    ~rg_QiaolunBiaoQian() override;

    // Every field but the event slots; the painters through their own copies.
    void CopyFrom(const rg_QiaolunBiaoQian& other);
    // A label equals only itself.
    bool Equals(const CBaseObject* other) const override { return other == this; }
    void SaveToStream(ObjectStream& stream) const override;
    void LoadFromStream(ObjectStream& stream) override;

    int DesignedWidth() const override;
    int DesignedHeight() const override;
    void CreateControls() override;
    void BindEvents() override;

    // Draws the label; nothing before the first shown event or without a window.
    void Redraw();
    // A different text is stored (once the window exists, only its first
    // non-empty line without tags) and drawn; the same text changes nothing.
    void SetText(const CWString& text);
    // Stores the FontText and, with a window, applies it and measures LineHeight.
    void SetFontText(const CWString& fontText);

    // Properties.
    rg_painter BackBuffer; // hidden; everything is drawn here first
    rg_painter Surface;    // shows the finished picture and takes the mouse
    // 0 a rule under the band, 1 a rule along the top, 2 both, other none.
    std::int32_t LineStyle = 0;
    CWString SecondText; // kept and copied, never drawn
    COLORREF MarkerColour = 0xBC1D41;
    COLORREF TextColour = 0xFFFFFFFEu; // -2: MarkerColour
    CWString Text = CWString::Const(u"巧纶标签");
    // 1 or more: that width (unscaled); -1: no marker; other: 0.2 x LineHeight.
    std::int32_t MarkerWidth = 0;
    CWString FontText;
    std::int32_t ShownOnce = 0;
    COLORREF RuleColour = 0xC0C0C0; // -2: MarkerColour
    std::int32_t LineHeight = 0;
    // Vertical rule: below 0 none, 0 dotted under the marker, 1 or more solid at the right edge.
    std::int32_t RuleMode = -1;
    // 1: the top rule ends where the text ends.
    std::int32_t TopLineToText = 0;

    // Events, fired as handler(owner, label, user word, arguments).
    EventSlot<int, int, int> Clicked;         // x, y
    EventSlot<int, int, int, int> MouseMoved; // x, y, key flags

private:
    void OnCreated();
    void OnShown();
    void OnSized(int width, int height);
    void OnLeftDown(int x, int y, int keys);
    void OnSurfaceMouseMove(int x, int y, int keys);

    CEventReceiverHandle m_receiver{this};
};
