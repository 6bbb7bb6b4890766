#pragma once
// The colour chooser: a borderless pop-up beside the control that asks for a
// colour. It shows the colour in eight fields at once (R, G, B; hue E,
// saturation S, luminance L on the 0-240 scale; web decimal and web hex),
// offers a 30 x 30 grid of colour cells at a chosen saturation, copies and
// pastes the colour texts through the clipboard, and hands the chosen colour
// back from Popup (-1 when it closed without a choice).
//
// The fields and the clipboard are in rg_QiaolunYanSeXuanZeChuangKouLei.cpp;
// the grid, its picture cache, hovering, pinning and the saturation bar in
// rg_QiaolunYanSeXuanZeChuangKouLei_Grid.cpp.

#include "base/Arrays.h"
#include "base/CWString.h"
#include "base/Event.h"
#include "base/ui/CWinForm.h"
#include "base/ui/Colour.h"
#include "base/ui/rg_WeiTuDuiXiangLei.h"
#include "base/ui/rg_edit_box.h"
#include "base/ui/rg_label7.h"
#include "base/ui/rg_painter.h"
#include "base/ui/rg_timer.h"
#include "controls/detail/ColourGrid.h"
#include "controls/rg_QiaolunGunDongTiao1.h"

#include <cstdint>
#include <map>

// The finished grid pictures, by chooser window size (colour_grid::CacheKey);
// program-wide, never trimmed. Only the saturation 240 grid stays in it.
std::map<std::uint32_t, rg_WeiTuDuiXiangLei>& ColourGridCache();

class rg_QiaolunYanSeXuanZeChuangKouLei : public CWinForm {
    RG_OBJECT(rg_QiaolunYanSeXuanZeChuangKouLei, CWinForm, u"rg_tarsk_app::rg_QiaolunYanSeXuanZeChuangKouLei")

public:
    // Field groups a colour change comes from (SyncFields' source).
    enum : std::int32_t { SourceNone = 0, SourceRgb = 1, SourceDecimal = 2, SourceHex = 3, SourceEsl = 4 };
    // SyncFields' colour argument: take the colour from the triple.
    static constexpr COLORREF kFromTriple = 0x80000000u;

    rg_QiaolunYanSeXuanZeChuangKouLei();
    ~rg_QiaolunYanSeXuanZeChuangKouLei() override;

    // ResultColour, every control through its own copy, both cells, both
    // triples and the four integers.
    void CopyFrom(const rg_QiaolunYanSeXuanZeChuangKouLei& other);
    // A window object equals only itself.
    bool Equals(const CBaseObject* other) const override { return other == this; }
    void SaveToStream(ObjectStream& stream) const override;
    void LoadFromStream(ObjectStream& stream) override;

    // 797 x 490 designed pixels; without border or title this is the client.
    int DesignedWidth() const override;
    int DesignedHeight() const override;
    void FillCreateParams(CreateParams& params) override;
    void CreateControls() override;
    void BindEvents() override;

    // Shows the chooser beside the window `anchor` with `colour` and waits,
    // while the thread's messages keep flowing, until its window is gone.
    // The chosen colour, or -1 when it closed without a choice.
    std::int32_t Popup(int anchor, COLORREF colour);

    // Writes one colour into every field group but `source` and into the
    // status label. kFromTriple takes the colour from `triple`; otherwise the
    // colour's own triple is stored into `triple`.
    void SyncFields(rg_ZhengShuShuZuLei& triple, COLORREF colour, int source);
    void UpdateStatusLabel();
    // Shows `text` in the status label for a second.
    void ShowNotice(const CWString& text);
    void OnFieldEdited(rg_edit_box& field);
    void AcceptFields();
    void PasteColourText(rg_label7& label);
    void CopyColourText(rg_label7& label);
    void CopyColourValue(rg_edit_box& field);
    void OnNoticeTimer();

    // The grid (rg_QiaolunYanSeXuanZeChuangKouLei_Grid.cpp).
    void LayoutGrid();
    // x = -1: everything anew (or from the cache); else the mouse position.
    void DrawGrid(int x, int y);
    void OnGridReleased();
    void TogglePin(int x, int y);
    void OnSaturationChanged(int position);
    void OnDestroyed();
    // This chooser's key in ColourGridCache (its window size).
    std::uint32_t GridCacheKey() const;

    // Fields, in declaration order.
    std::int32_t ResultColour = -1;
    rg_edit_box RField;
    rg_painter Canvas; // hidden: the grid is drawn here first
    rg_edit_box HexField;
    rg_edit_box DecimalField;
    rg_label7 DecimalPasteLabel;
    rg_label7 RgbPasteLabel;
    rg_edit_box BField;
    rg_edit_box GField;
    rg_painter Grid;
    rg_edit_box EField;
    rg_edit_box LField;
    rg_edit_box SField;
    rg_label7 StatusLabel;
    rg_label7 EslPasteLabel;
    rg_label7 HexPasteLabel;
    rg_QiaolunGunDongTiao1 SaturationBar;
    rg_timer NoticeTimer;
    colour_grid::Cell HoverCell;
    colour_grid::Cell HighlightCell;
    rg_ZhengShuShuZuLei CurrentTriple;
    rg_ZhengShuShuZuLei HoverTriple;
    std::int32_t CellGap = 0;
    std::int32_t SyncBusy = 0;
    std::int32_t Pinned = 0;
    std::int32_t Saturation = 240;

private:
    friend struct ColourChooserAccess;

    void OnCreated();
    void OnSized(int width, int height);
    void OnActivationChanged(int active);
    void OnGridMouseMove(int x, int y, int keys);
    void OnGridLeftUp(int x, int y, int keys);
    void OnGridRightUp(int x, int y, int keys);
    void OnStatusLeftUp(int x, int y, int keys);
    void DrawCell(const colour_grid::GridMetrics& metrics, int row, int column, COLORREF colour, bool enlarged);

    // The status label's text before the running notice.
    CWString m_textBeforeNotice;
    CEventReceiverHandle m_receiver{this};
};

// Test access: the chooser whose Popup runs innermost, or nullptr.
struct ColourChooserAccess {
    static rg_QiaolunYanSeXuanZeChuangKouLei* OpenChooser();
};
