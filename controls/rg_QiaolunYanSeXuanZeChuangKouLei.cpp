/*
 * Runs a borderless popup colour chooser. Popup creates it modally beside an anchor window, pumps
 * messages until the window goes, and returns ResultColour. Eight edit fields show one colour as
 * hex, decimal, R/G/B and E/S/L. SyncFields is the one place that rewrites them: SyncBusy blocks
 * the field events this raises, and the field group the edit came from is skipped. Enter in a
 * field or a click on StatusLabel accepts the decimal field's value, while losing activation
 * closes the chooser without a choice. Paste labels read and write the clipboard, and ShowNotice
 * puts a short message on StatusLabel that NoticeTimer later restores.
 */
#include "controls/rg_QiaolunYanSeXuanZeChuangKouLei.h"

#include "base/Clock.h"
#include "base/MessagePump.h"
#include "base/NumberText.h"
#include "base/ObjectStream.h"
#include "base/ui/ModalInput.h"
#include "base/ui/Shell.h"
#include "base/ui/WinDefs.h"
#include "controls/ColourMaths.h"
#include "controls/OwnerDrawnFrame.h"
#include "controls/UiUtilities.h"
#include "controls/detail/FieldStream.h"
#include "text/TextServices.h"

#include <vector>

namespace {

// Font texts for SetFontText; kFieldFont is shared by every edit field and every paste label.
constexpr char16_t kFieldFont[] = u"微软雅黑, 11, 0, 0, 0, 0, 0";
constexpr char16_t kStatusFont[] = u"微软雅黑, 9, 0, 0, 0, 0, 0";
constexpr int kNoticeMilliseconds = 1000;

// The Popup calls running now, innermost last.
std::vector<rg_QiaolunYanSeXuanZeChuangKouLei*>& RunningPopups() {
    // A stack rather than one pointer, because a Popup can be started from inside another Popup's
    // message loop and OpenChooser must report the innermost.
    static std::vector<rg_QiaolunYanSeXuanZeChuangKouLei*> running;
    return running;
}

CWString Decimal(int value) {
    return IntToText(value);
}

int DecimalOf(const rg_edit_box& field) {
    return TextToInt(field.GetText().View());
}

// Every child in field order; `Chooser` may be const.
template <typename Chooser, typename Member> void ForEachChild(Chooser& c, Member&& member) {
    member(c.RField);
    member(c.Canvas);
    member(c.HexField);
    member(c.DecimalField);
    member(c.DecimalPasteLabel);
    member(c.RgbPasteLabel);
    member(c.BField);
    member(c.GField);
    member(c.Grid);
    member(c.EField);
    member(c.LField);
    member(c.SField);
    member(c.StatusLabel);
    member(c.EslPasteLabel);
    member(c.HexPasteLabel);
    member(c.SaturationBar);
    member(c.NoticeTimer);
}

// Row, then column; GetCell reads them back in the same order.
void PutCell(ObjectStream& s, const colour_grid::Cell& cell) {
    s.WriteInt32(cell.Row);
    s.WriteInt32(cell.Column);
}

void GetCell(ObjectStream& s, colour_grid::Cell& cell) {
    s.ReadInt32(cell.Row);
    s.ReadInt32(cell.Column);
}

void PrepareField(rg_edit_box& field, const char16_t* tooltip) {
    field.SetFontText(CWString::Const(kFieldFont));
    field.SetTooltip(CWString::Const(tooltip));
}

void PreparePasteLabel(rg_label7& label, const char16_t* text, const char16_t* tooltip) {
    label.SetText(CWString::Const(text));
    label.SetFontText(CWString::Const(kFieldFont));
    label.SetTooltip(CWString::Const(tooltip));
    label.SetVerticalCentre(true);
    rg_ui::SetControlCursor(label, rg_ui::CursorShape::Hand);
}

} // namespace

std::map<std::uint32_t, rg_WeiTuDuiXiangLei>& ColourGridCache() {
    // One cache for the whole process, keyed by a 32-bit value; no code in this file removes
    // entries.
    static std::map<std::uint32_t, rg_WeiTuDuiXiangLei> cache;
    return cache;
}

rg_QiaolunYanSeXuanZeChuangKouLei* ColourChooserAccess::OpenChooser() {
    // Null when no Popup is running; otherwise the most recently started chooser still in its
    // loop.
    return RunningPopups().empty() ? nullptr : RunningPopups().back();
}

rg_QiaolunYanSeXuanZeChuangKouLei::rg_QiaolunYanSeXuanZeChuangKouLei() {
    // Borderless and without a title (FillCreateParams); shown by Popup only.
    CWinControl::Show(false);
}

rg_QiaolunYanSeXuanZeChuangKouLei::~rg_QiaolunYanSeXuanZeChuangKouLei() {
    // Marking comes first because every lambda bound in BindEvents checks IsBeingDestroyed, so
    // events raised while the children go do nothing. The receiver is detached and the timer
    // stopped before the window is destroyed.
    MarkBeingDestroyed();
    m_receiver.Detach();
    NoticeTimer.SetInterval(0);
    DestroyWnd();
}

void rg_QiaolunYanSeXuanZeChuangKouLei::CopyFrom(const rg_QiaolunYanSeXuanZeChuangKouLei& other) {
    if (&other == this) {
        return;
    }
    CWinForm::CopyFrom(other);
    ResultColour = other.ResultColour;
    RField.CopyFrom(other.RField);
    Canvas.CopyFrom(other.Canvas);
    HexField.CopyFrom(other.HexField);
    DecimalField.CopyFrom(other.DecimalField);
    DecimalPasteLabel.CopyFrom(other.DecimalPasteLabel);
    RgbPasteLabel.CopyFrom(other.RgbPasteLabel);
    BField.CopyFrom(other.BField);
    GField.CopyFrom(other.GField);
    Grid.CopyFrom(other.Grid);
    EField.CopyFrom(other.EField);
    LField.CopyFrom(other.LField);
    SField.CopyFrom(other.SField);
    StatusLabel.CopyFrom(other.StatusLabel);
    EslPasteLabel.CopyFrom(other.EslPasteLabel);
    HexPasteLabel.CopyFrom(other.HexPasteLabel);
    SaturationBar.CopyFrom(other.SaturationBar);
    NoticeTimer.CopyFrom(other.NoticeTimer);
    HoverCell = other.HoverCell;
    HighlightCell = other.HighlightCell;
    CurrentTriple.CopyFrom(other.CurrentTriple);
    HoverTriple.CopyFrom(other.HoverTriple);
    CellGap = other.CellGap;
    SyncBusy = other.SyncBusy;
    Pinned = other.Pinned;
    Saturation = other.Saturation;
}

void rg_QiaolunYanSeXuanZeChuangKouLei::SaveToStream(ObjectStream& stream) const {
    // A stream that has already failed gets nothing written, not even the base form;
    // LoadFromStream mirrors this.
    if (!stream.IsGood()) {
        return;
    }
    CWinForm::SaveToStream(stream);
    stream.WriteInt32(ResultColour);
    ForEachChild(*this, [&](const CWinControl& c) { c.SaveToStream(stream); });
    PutCell(stream, HoverCell);
    PutCell(stream, HighlightCell);
    CurrentTriple.SaveToStream(stream);
    HoverTriple.SaveToStream(stream);
    // These four values are written in this order and read back in the same order by
    // LoadFromStream.
    for (std::int32_t v : {CellGap, SyncBusy, Pinned, Saturation}) {
        stream.WriteInt32(v);
    }
}

void rg_QiaolunYanSeXuanZeChuangKouLei::LoadFromStream(ObjectStream& stream) {
    if (!stream.IsGood()) {
        return;
    }
    CWinForm::LoadFromStream(stream);
    stream.ReadInt32(ResultColour);
    ForEachChild(*this, [&](CWinControl& c) { c.LoadFromStream(stream); });
    GetCell(stream, HoverCell);
    GetCell(stream, HighlightCell);
    CurrentTriple.LoadFromStream(stream);
    HoverTriple.LoadFromStream(stream);
    for (std::int32_t* v : {&CellGap, &SyncBusy, &Pinned, &Saturation}) {
        stream.ReadInt32(*v);
    }
}

int rg_QiaolunYanSeXuanZeChuangKouLei::DesignedWidth() const {
    // The design size in logical pixels, scaled by DesignedPixels.
    return DesignedPixels(797);
}

int rg_QiaolunYanSeXuanZeChuangKouLei::DesignedHeight() const {
    return DesignedPixels(490);
}

void rg_QiaolunYanSeXuanZeChuangKouLei::FillCreateParams(CreateParams& params) {
    CWinForm::FillCreateParams(params);
    // WS_POPUP makes it a top-level popup window, so Popup's Move places it in screen coordinates.
    params.Style |= WS_POPUP;
}

void rg_QiaolunYanSeXuanZeChuangKouLei::BindEvents() {
    using C = rg_QiaolunYanSeXuanZeChuangKouLei;
    BindToMember<&C::OnSized>(SizeChanged, m_receiver);
    BindToMember<&C::OnCreated>(ContainerCreated, m_receiver);
    BindToMember<&C::OnActivationChanged>(ActivationChanged, m_receiver);
    BindToMember<&C::OnDestroyed>(Destroyed, m_receiver);
    AttachListener();

    // All eight fields get the same three handlers. The sender tells OnFieldEdited and
    // CopyColourValue which field raised the event.
    for (rg_edit_box* field : {&RField, &HexField, &DecimalField, &BField, &GField, &EField, &LField, &SField}) {
        field->ContentChanged.Bind(
            [](CBaseObject* owner, CBaseObject* sender, std::intptr_t) {
                auto* c = static_cast<C*>(owner);
                if (!c->IsBeingDestroyed()) {
                    c->OnFieldEdited(*static_cast<rg_edit_box*>(sender));
                }
                return 0;
            },
            m_receiver);
        field->KeyDown.Bind(
            [](CBaseObject* owner, CBaseObject*, std::intptr_t, int key, int) {
                auto* c = static_cast<C*>(owner);
                // Only Enter accepts; the handler returns 0 for every key.
                if (!c->IsBeingDestroyed() && key == VK_RETURN) {
                    c->AcceptFields();
                }
                return 0;
            },
            m_receiver);
        field->LeftDoubleClick.Bind(
            [](CBaseObject* owner, CBaseObject* sender, std::intptr_t, int, int, int) {
                auto* c = static_cast<C*>(owner);
                if (!c->IsBeingDestroyed()) {
                    c->CopyColourValue(*static_cast<rg_edit_box*>(sender));
                }
                return 0;
            },
            m_receiver);
        field->AttachListener();
    }

    BindToMember<&C::OnGridMouseMove>(Grid.MouseMove, m_receiver);
    BindToMember<&C::OnGridLeftUp>(Grid.LeftButtonUp, m_receiver);
    BindToMember<&C::OnGridRightUp>(Grid.RightButtonUp, m_receiver);
    Grid.AttachListener();

    // StatusLabel is in this list too. A left press on it reaches PasteColourText, which matches
    // none of its labels and changes nothing, and a right release reaches CopyColourText, which
    // returns without copying. Its accept action is the separate LeftButtonUp binding below.
    for (rg_label7* label : {&DecimalPasteLabel, &RgbPasteLabel, &StatusLabel, &EslPasteLabel, &HexPasteLabel}) {
        label->LeftButtonDown.Bind(
            [](CBaseObject* owner, CBaseObject* sender, std::intptr_t, int, int, int) {
                auto* c = static_cast<C*>(owner);
                if (!c->IsBeingDestroyed()) {
                    c->PasteColourText(*static_cast<rg_label7*>(sender));
                }
                return 0;
            },
            m_receiver);
        label->RightButtonUp.Bind(
            [](CBaseObject* owner, CBaseObject* sender, std::intptr_t, int, int, int) {
                auto* c = static_cast<C*>(owner);
                if (!c->IsBeingDestroyed()) {
                    c->CopyColourText(*static_cast<rg_label7*>(sender));
                }
                return 0;
            },
            m_receiver);
        label->AttachListener();
    }
    BindToMember<&C::OnStatusLeftUp>(StatusLabel.LeftButtonUp, m_receiver);

    BindToMember<&C::OnSaturationChanged>(SaturationBar.PositionChanged, m_receiver);
    BindToMember<&C::OnNoticeTimer>(NoticeTimer.Tick, m_receiver);
}

void rg_QiaolunYanSeXuanZeChuangKouLei::CreateControls() {
    StyleControlTooltip(*this);
    CWinForm::CreateControls(); // binds the events first

    PrepareField(RField, u"R，红色分量，值范围 0-255。手动输入后回车即可完成设置");
    CreateChildAtDesign(RField, *this, 234, 5, 32, 26, 101);
    Canvas.SetDoubleBuffered(true);
    Canvas.Hide();
    CreateChildAtDesign(Canvas, *this, 205, 147, 557, 358, 102);
    PrepareField(HexField, u"颜色的十六进制。手动输入后回车即可完成设置");
    CreateChildAtDesign(HexField, *this, 73, 5, 90, 26, 103);
    PrepareField(DecimalField, u"颜色的十进制。手动输入后回车即可完成设置");
    CreateChildAtDesign(DecimalField, *this, 73, 37, 90, 26, 104);
    PreparePasteLabel(DecimalPasteLabel, u"10进制：", u"点击粘贴10进制颜色值，右击则复制。");
    CreateChildAtDesign(DecimalPasteLabel, *this, 6, 37, 70, 26, 105);
    PreparePasteLabel(RgbPasteLabel, u"RGB：", u"点击粘贴 RGB(128,128,128)，右击则复制。");
    CreateChildAtDesign(RgbPasteLabel, *this, 186, 5, 51, 26, 106);
    PrepareField(BField, u"B，蓝色分量，值范围 0-255。手动输入后回车即可完成设置");
    CreateChildAtDesign(BField, *this, 337, 5, 32, 26, 107);
    PrepareField(GField, u"G，绿色分量，值范围 0-255。手动输入后回车即可完成设置");
    CreateChildAtDesign(GField, *this, 286, 5, 32, 26, 108);
    Grid.SetDoubleBuffered(true);
    CreateChildAtDesign(Grid, *this, 6, 68, 570, 358, 109);
    PrepareField(EField, u"E，色调，值范围 0-240。手动输入后回车即可完成设置");
    CreateChildAtDesign(EField, *this, 234, 37, 32, 26, 110);
    PrepareField(LField, u"L，亮度，值范围 0-240。手动输入后回车即可完成设置");
    CreateChildAtDesign(LField, *this, 337, 37, 32, 26, 111);
    PrepareField(SField, u"S，饱和度，值范围 0-240。手动输入后回车即可完成设置");
    CreateChildAtDesign(SField, *this, 286, 37, 32, 26, 112);
    StatusLabel.SetText(CWString::Const(u"当前颜色"));
    StatusLabel.SetFontText(CWString::Const(kStatusFont));
    StatusLabel.SetTooltip(CWString::Const(u"点击完成设置"));
    StatusLabel.SetAlignment(rg_label7::AlignCentre);
    StatusLabel.SetVerticalCentre(true);
    StatusLabel.ModifyStyle(0, WS_BORDER);
    CreateChildAtDesign(StatusLabel, *this, 407, 37, 382, 26, 113);
    PreparePasteLabel(EslPasteLabel, u"ESL：", u"点击粘贴ESL (128,240,120)，右击则复制。");
    CreateChildAtDesign(EslPasteLabel, *this, 186, 37, 51, 26, 114);
    PreparePasteLabel(HexPasteLabel, u"16进制：", u"点击粘贴16进制颜色值，右击则复制。");
    CreateChildAtDesign(HexPasteLabel, *this, 6, 5, 70, 26, 115);
    SaturationBar.ArrowStep = 10;
    CreateChildAtDesign(SaturationBar, *this, 407, 8, 382, 19, 116);
    SaturationBar.SetPosition(1);
    SaturationBar.SetMaximum(241);
    CreateChildAtDesign(NoticeTimer, *this, 672, 218, 21, 21, 117);
}

void rg_QiaolunYanSeXuanZeChuangKouLei::OnCreated() {
    // Both triples hold three zeros once the window exists, so elements 0 to 2 are readable before
    // any colour is synced.
    CurrentTriple.CopyFrom(rg_ZhengShuShuZuLei{0, 0, 0});
    HoverTriple.CopyFrom(rg_ZhengShuShuZuLei{0, 0, 0});
}

void rg_QiaolunYanSeXuanZeChuangKouLei::OnSized(int, int) {
    LayoutGrid();
}

void rg_QiaolunYanSeXuanZeChuangKouLei::OnActivationChanged(int active) {
    // A click anywhere else closes the chooser without a choice.
    if (active == 0) {
        DestroyWnd();
    }
}

std::int32_t rg_QiaolunYanSeXuanZeChuangKouLei::Popup(int anchor, COLORREF colour) {
    // A chooser used before starts from its defaults too, so an earlier
    // choice can never come back as this opening's answer.
    DestroyWnd();
    Reset();
    // Over the asking control's window, which waits with its caller.
    if (!CreateModalForm(CWinControl::FromHandle(anchor))) {
        // If the modal form cannot be made, nothing is shown and ResultColour is returned as Reset
        // left it.
        return ResultColour;
    }
    const int width = GetWidth();
    const int height = GetHeight();
    // PlaceBeside gets only the anchor's screen edges, the chooser's size and the primary screen's
    // size; other monitors play no part.
    const rg_JuXingLei a = GetWindowRectangle(anchor, true, false);
    int screenWidth = 0;
    int screenHeight = 0;
    GetPrimaryScreenSize(screenWidth, screenHeight);
    const colour_grid::Point at =
        colour_grid::PlaceBeside({a.Left, a.Top, a.Right, a.Bottom}, width, height, screenWidth, screenHeight);
    // CurrentTriple keeps the opening colour as E, S, L. SyncFields below fills a separate fresh
    // triple and leaves this one alone.
    CurrentTriple.CopyFrom(RgbToHsl240(colour));
    Move(at.X, at.Y, width, height);
    rg_ZhengShuShuZuLei fresh;
    // SourceNone skips no field, so all eight fields and the status label take the opening colour.
    SyncFields(fresh, colour, SourceNone);
    UpdateStatusLabel();
    CWinControl::Show(true);
    Activate();

    // Pushed only once the chooser is shown, and erased after the loop however it ends, so
    // OpenChooser returns this chooser only while its loop runs.
    RunningPopups().push_back(this);
    {
        // The asking window waits; a click on it still closes the chooser.
        const rg_ui::ModalPopupScope modal(*this);
        // The program's other windows stay usable meanwhile; a program that
        // stops pumping (quitting) cannot close the chooser any more.
        while (HasWindow() && CanPumpMessages()) {
            PumpMessages();
            if (HasWindow()) {
                // The 10 ms sleep keeps the wait from spinning while no messages arrive. It is
                // skipped once the window has gone, so the result returns at once.
                SleepMs(10);
            }
        }
    }
    std::erase(RunningPopups(), this);
    if (HasWindow()) {
        // A window is still there only when pumping stopped, so the chooser is closed before its
        // result is returned.
        DestroyWnd();
    }
    // This is the value AcceptFields stored, or the one left by Reset when the chooser closed
    // without acceptance.
    return ResultColour;
}

void rg_QiaolunYanSeXuanZeChuangKouLei::SyncFields(rg_ZhengShuShuZuLei& triple, COLORREF colour, int source) {
    // Returns at once when called during a sync, so the SetText calls below cannot start nested
    // syncs through the fields' change events.
    if (SyncBusy == 1) {
        return;
    }
    SyncBusy = 1;
    // kFromTriple marks the triple as the input, and the colour is computed from E, S, L.
    // Otherwise the colour is the input, and the caller's triple is rebuilt from it.
    if (colour == kFromTriple) {
        colour = Hsl240ToRgb(triple.GetAt(0), triple.GetAt(1), triple.GetAt(2));
    } else {
        if (colour == 0xFFFFFFFFu) {
            colour = 0xFFFFFF;
        } else if (colour == 0xFF000000u) {
            colour = kButtonFaceColour;
        }
        triple.CopyFrom(RgbToHsl240(colour));
    }
    if (source != SourceDecimal) {
        // ExchangeRedBlue is applied here and again whenever this field is read (OnFieldEdited,
        // AcceptFields, CopyColourValue), so the field's number and the COLORREF are converted the
        // same way in both directions.
        DecimalField.SetText(Decimal(static_cast<int>(ExchangeRedBlue(colour))));
    }
    if (source != SourceHex) {
        HexField.SetText(ColourToHexText(colour));
    }
    if (source != SourceRgb) {
        RField.SetText(ByteToDecimalText(GetRValue(colour)));
        GField.SetText(ByteToDecimalText(GetGValue(colour)));
        BField.SetText(ByteToDecimalText(GetBValue(colour)));
    }
    if (source != SourceEsl) {
        EField.SetText(Decimal(triple.GetAt(0)));
        // Field E takes element 0, S element 1 and L element 2, matching the order in which
        // OnFieldEdited builds the triple from E, S, L.
        SField.SetText(Decimal(triple.GetAt(1)));
        LField.SetText(Decimal(triple.GetAt(2)));
    }
    StatusLabel.SetBackColour(colour);
    const rg_ZhengShuShuZuLei swapped = RgbToHsl240(ExchangeRedBlue(colour));
    // The text colour is derived by ShiftedHslColour from the red-blue exchanged colour, not from
    // the triple above.
    StatusLabel.SetTextColour(ShiftedHslColour(swapped.GetAt(0), swapped.GetAt(1), swapped.GetAt(2)));
    StatusLabel.Redraw();
    // Cleared at the end so that the next user edit syncs again.
    SyncBusy = 0;
}

void rg_QiaolunYanSeXuanZeChuangKouLei::OnFieldEdited(rg_edit_box& field) {
    // Field changes made by SyncFields itself arrive here while SyncBusy is 1 and are dropped.
    if (SyncBusy == 1) {
        return;
    }
    if (&field == &EField || &field == &SField || &field == &LField) {
        // All three of E, S and L are read, whichever one changed, so one edited number converts
        // together with the other two as they stand.
        rg_ZhengShuShuZuLei triple{DecimalOf(EField), DecimalOf(SField), DecimalOf(LField)};
        SyncFields(triple, kFromTriple, SourceEsl);
    } else if (&field == &RField || &field == &GField || &field == &BField) {
        const COLORREF colour = RGB(DecimalOf(RField), DecimalOf(GField), DecimalOf(BField));
        rg_ZhengShuShuZuLei fresh;
        SyncFields(fresh, colour, SourceRgb);
    } else if (&field == &DecimalField) {
        rg_ZhengShuShuZuLei fresh;
        // The typed number goes through the same ExchangeRedBlue that SyncFields applied when it
        // wrote this field.
        SyncFields(fresh, ExchangeRedBlue(static_cast<std::uint32_t>(DecimalOf(DecimalField))), SourceDecimal);
    } else if (&field == &HexField) {
        rg_ZhengShuShuZuLei fresh;
        SyncFields(fresh, HexTextToColour(HexField.GetText()), SourceHex);
    }
}

void rg_QiaolunYanSeXuanZeChuangKouLei::AcceptFields() {
    // The result comes from DecimalField alone. Each sync rewrites it unless the edit came from
    // that field, in which case it holds the typed number. DestroyWnd then ends Popup's loop.
    ResultColour = static_cast<std::int32_t>(ExchangeRedBlue(static_cast<std::uint32_t>(DecimalOf(DecimalField))));
    DestroyWnd();
}

void rg_QiaolunYanSeXuanZeChuangKouLei::OnStatusLeftUp(int, int, int) {
    AcceptFields();
}

void rg_QiaolunYanSeXuanZeChuangKouLei::UpdateStatusLabel() {
    CWString text = CWString::Const(u"当前颜色 ");
    text += Pinned == 1 ? u"(已钉.同色右击解钉.不同色右击再钉)" : u"(右击下面色格可钉住数值不动)";
    if (Saturation != 240) {
        text += u" 饱和度";
        text += Decimal(Saturation);
    }
    StatusLabel.SetText(text);
}

void rg_QiaolunYanSeXuanZeChuangKouLei::ShowNotice(const CWString& text) {
    m_textBeforeNotice = StatusLabel.GetText();
    StatusLabel.SetText(text);
    // Setting 0 first restarts the count, so each notice gets its full time even when one is
    // already showing.
    NoticeTimer.SetInterval(0);
    NoticeTimer.SetInterval(kNoticeMilliseconds);
}

void rg_QiaolunYanSeXuanZeChuangKouLei::OnNoticeTimer() {
    // One-shot: the timer stops itself on its first tick.
    NoticeTimer.SetInterval(0);
    // Once the window has gone, no text is restored.
    if (HasWindow()) {
        StatusLabel.SetText(m_textBeforeNotice);
    }
}

void rg_QiaolunYanSeXuanZeChuangKouLei::PasteColourText(rg_label7& label) {
    const CWString text = rg_ui::GetClipboardText();
    const bool rgb = &label == &RgbPasteLabel;
    if (rgb || &label == &EslPasteLabel) {
        // ParseColourTriple alone decides what is accepted; the three numbers go into the fields
        // unchanged, with no range check here.
        const ColourTriple triple = ParseColourTriple(text);
        if (!triple.Ok) {
            ShowNotice(CWString::Const(rgb ? u"你粘贴的RGB不合规，格式为 RGB (128,128,128)"
                                           : u"你粘贴的ESL不合规，格式为 ESL (128,240,120)"));
            return;
        }
        // The last write alone propagates, with all three numbers in place.
        SyncBusy = 1;
        (rgb ? RField : EField).SetText(Decimal(triple.First));
        (rgb ? GField : SField).SetText(Decimal(triple.Second));
        SyncBusy = 0;
        (rgb ? BField : LField).SetText(Decimal(triple.Third));
    } else if (&label == &DecimalPasteLabel) {
        // Setting the text raises the field's ContentChanged, so pasted text goes through
        // OnFieldEdited just as typed text does.
        DecimalField.SetText(text);
    } else if (&label == &HexPasteLabel) {
        HexField.SetText(text);
    }
}

void rg_QiaolunYanSeXuanZeChuangKouLei::CopyColourText(rg_label7& label) {
    CWString text;
    if (&label == &RgbPasteLabel) {
        // The fields' current texts are used, not ResultColour, so the copy is exactly what the
        // fields show.
        text = FormatColourTriple(CWString::Const(u"RGB ("), RField.GetText(), GField.GetText(), BField.GetText());
    } else if (&label == &EslPasteLabel) {
        text = FormatColourTriple(CWString::Const(u"ESL ("), EField.GetText(), SField.GetText(), LField.GetText());
    } else if (&label == &HexPasteLabel) {
        text = HexField.GetText();
    } else if (&label == &DecimalPasteLabel) {
        text = DecimalField.GetText();
    } else {
        return;
    }
    rg_ui::SetClipboardText(text);
    ShowNotice(CWString::Const(u"已复制"));
}

void rg_QiaolunYanSeXuanZeChuangKouLei::CopyColourValue(rg_edit_box& field) {
    CWString text;
    if (&field == &DecimalField) {
        // Unlike the right-click copy, the field's number is passed through ExchangeRedBlue before
        // it is copied, so the clipboard gets the exchanged value, not the text shown.
        text = Decimal(static_cast<int>(ExchangeRedBlue(static_cast<std::uint32_t>(DecimalOf(DecimalField)))));
    } else if (&field == &HexField) {
        // The hex text is parsed, exchanged and formatted again, and then its "#" is replaced with
        // "0x".
        text = ReplaceText(ColourToHexText(ExchangeRedBlue(HexTextToColour(HexField.GetText()))), CWString::Const(u"#"),
                           CWString::Const(u"0x"), 0, -1);
    } else {
        return;
    }
    rg_ui::SetClipboardText(text);
    // The notice reads the clipboard back, so it shows what the clipboard holds after the write.
    ShowNotice(CWString::Const(u"已复制赤峦颜色:") + rg_ui::GetClipboardText());
}
