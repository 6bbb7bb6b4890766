// The combo box: fields, creation, items, selection, texts, font and icons,
// and the inner edit box's events.
#include "controls/rg_QiaolunZuGeKuang1.h"

#include "base/ObjectStream.h"
#include "base/ui/DisplayScale.h"
#include "base/ui/WinDefs.h"
#include "controls/ComboItemList.h"
#include "controls/OwnerDrawnFrame.h"
#include "controls/TextMeasure.h"
#include "controls/detail/FieldStream.h"
#include "controls/rg_QiaolunGunDongTiao1.h"

namespace {

// Default font text. It is applied to Font at construction and to the edit box and face painter
// before their windows are created.
constexpr CWConstString kDefaultFont = u"微软雅黑, 11, 0, 0, 0, 0, 0";
constexpr std::u16string_view kUrlHint = u"右击可以打开网址";
constexpr std::u16string_view kColourHint = u"如果需要定位上次颜色，按住Ctrl键再弹出列表";
// Marks an omitted icon index; AddItem turns it into 0 or -1 depending on DefaultIconZero.
constexpr int kOmittedIcon = -0x7FFFFFFF;
// Pixel gap between label lines when a multi-line label is measured.
constexpr int kLabelLineGap = 2;

// Binds a child's event to a member that decides the handler's result.
template <auto Method, typename Result, typename... Args>
void BindReturning(EventSlot<Result, Args...>& slot, const CRefHolder<CEventReceiver>& receiver) {
    // The lambda captures nothing, so it reaches the combo through the owner pointer. While the
    // combo is being destroyed, it returns a value-initialised Result and never calls the member.
    slot.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t, Args... args) -> Result {
            auto* combo = static_cast<rg_QiaolunZuGeKuang1*>(owner);
            if (combo->IsBeingDestroyed()) {
                return Result();
            }
            return static_cast<Result>((combo->*Method)(args...));
        },
        receiver);
}

using field_stream::Get;
using field_stream::Put;

// Visits the streamed fields in declaration order; members with streams of
// their own go through `child`, the items through `items`.
template <typename Field, typename Child, typename ItemsVisitor>
void VisitFields(Field&& f, Child&& child, ItemsVisitor&& items) {
    using C = rg_QiaolunZuGeKuang1;
    // This order is the stream layout. SaveToStream, LoadFromStream and CopyFrom all walk this
    // same list, so moving, adding or removing a line changes what existing streams read into each
    // field.
    child(&C::EditBox);
    child(&C::SurfacePainter);
    child(&C::FacePainter);
    child(&C::Timer);
    f(&C::IconDrawWidth);
    f(&C::IconDrawHeight);
    f(&C::NotTabStop);
    f(&C::Label);
    f(&C::LabelWidth);
    f(&C::LabelHeight);
    f(&C::ColourMode);
    f(&C::CustomColour);
    f(&C::ClosedHeight);
    f(&C::LineHeight);
    f(&C::DrawingEnabled);
    f(&C::Shown);
    f(&C::UrlMode);
    f(&C::Tooltip);
    f(&C::ControlFontText);
    f(&C::ShowNumbers);
    f(&C::DefaultIconZero);
    f(&C::IconHeight);
    f(&C::IconWidth);
    f(&C::PreviousRequest);
    f(&C::FieldSeparator);
    f(&C::SelectedIndex);
    f(&C::RequestedIndex);
    f(&C::DateTimeEditing);
    f(&C::ListOpen);
    f(&C::Spacing);
    f(&C::BorderColour);
    f(&C::HoverBorderColour);
    f(&C::FaceColour);
    f(&C::Hovered);
    f(&C::ArrowHot);
    f(&C::DrawX);
    f(&C::DrawY);
    f(&C::AppliedOpen);
    f(&C::TopIndex);
    f(&C::ZeroPadNumbers);
    f(&C::DropUp);
    f(&C::ListHeight);
    f(&C::BracketColour);
    f(&C::LabelColour);
    f(&C::SavedTooltip);
    f(&C::TextColourEvent);
    f(&C::NonSeparatorCount);
    f(&C::NoArrow);
    f(&C::SelfResizing);
    f(&C::LastHoverRow);
    f(&C::HoverRow);
    f(&C::MouseInside);
    f(&C::Mode);
    f(&C::Disabled);
    f(&C::ScrollOnOpen);
    f(&C::MouseDown);
    f(&C::Pressed);
    f(&C::OpenWhenEmpty);
    f(&C::PasteWhenEmpty);
    f(&C::FaceFocused);
    f(&C::DigitsTyped);
    // The items sit between the integer fields and the last four children: a count, then one item
    // record each.
    items();
    child(&C::ItemIcons);
    child(&C::Font);
    child(&C::ValueTexts);
    child(&C::SavedRect);
}

} // namespace

rg_QiaolunZuGeKuang1::rg_QiaolunZuGeKuang1() {
    Font.FromText(CWString(kDefaultFont));
    // The pointer-left handler always returns 0 and skips OnPointerLeft while the combo is being
    // destroyed.
    Tracker.PointerLeft.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t, CWinControl*, CWinControl*, std::int32_t) {
            auto* combo = static_cast<rg_QiaolunZuGeKuang1*>(owner);
            if (!combo->IsBeingDestroyed()) {
                combo->OnPointerLeft();
            }
            return 0;
        },
        m_receiver);
}

rg_QiaolunZuGeKuang1::~rg_QiaolunZuGeKuang1() {
    // Reset first. A handler that destroyed the combo from inside an event then sees its weak copy
    // expire and stops touching members once the event returns.
    m_alive.reset();
    BeginControlDestruction(*this, m_receiver);
    // An interval of 0 stops further ticks before the rest of the object is torn down.
    Timer.SetInterval(0);
    if (m_scrollBar) {
        m_scrollBar->DestroyWnd();
        m_scrollBar.reset();
    }
}

void rg_QiaolunZuGeKuang1::CopyFrom(const rg_QiaolunZuGeKuang1& other) {
    if (&other == this) {
        return;
    }
    // The base part is copied first, then the visited fields, the tracker, both window handles and
    // the value index, which matches the copied ValueTexts.
    rg_ZuJianBuJuQi::CopyFrom(other);
    VisitFields([&](auto member) { this->*member = other.*member; },
                [&](auto child) { (this->*child).CopyFrom(other.*child); }, [&] { Items.CopyFrom(other.Items); });
    Tracker.CopyFrom(other.Tracker);
    ParentWindow = other.ParentWindow;
    TopWindow = other.TopWindow;
    m_valueIndex = other.m_valueIndex;
}

void rg_QiaolunZuGeKuang1::SaveToStream(ObjectStream& stream) const {
    rg_ZuJianBuJuQi::SaveToStream(stream);
    VisitFields([&](auto member) { Put(stream, this->*member); },
                [&](auto child) { (this->*child).SaveToStream(stream); },
                [&] {
                    stream.WriteInt32(Items.GetCount());
                    for (int i = 0; i < Items.GetCount(); ++i) {
                        // A null slot still writes a default item, so the count written above
                        // always equals the number of item records written.
                        if (const rg_QiaolunXiangMu* item = GetItem(i)) {
                            item->SaveToStream(stream);
                        } else {
                            rg_QiaolunXiangMu().SaveToStream(stream);
                        }
                    }
                });
}

void rg_QiaolunZuGeKuang1::LoadFromStream(ObjectStream& stream) {
    rg_ZuJianBuJuQi::LoadFromStream(stream);
    VisitFields([&](auto member) { Get(stream, this->*member); },
                [&](auto child) { (this->*child).LoadFromStream(stream); },
                [&] {
                    std::int32_t count = 0;
                    // A count that cannot be read ends only this step: the old items stay, and the
                    // remaining children still read from the stream.
                    if (!stream.ReadCount(count)) {
                        return;
                    }
                    Items.RemoveAll();
                    // A stream that goes bad ends the loop, leaving fewer items than the count.
                    for (std::int32_t i = 0; i < count && stream.IsGood(); ++i) {
                        auto* item = new rg_QiaolunXiangMu();
                        item->LoadFromStream(stream);
                        Items.Add(item);
                    }
                });
    // The reloaded ValueTexts makes the old index stale. An empty index differs in size from any
    // non-empty ValueTexts, so the next ValueIndexOf rebuilds it.
    m_valueIndex.clear();
}

int rg_QiaolunZuGeKuang1::DesignedWidth() const {
    return DesignedPixels(636);
}

int rg_QiaolunZuGeKuang1::DesignedHeight() const {
    return DesignedPixels(223);
}

void rg_QiaolunZuGeKuang1::CreateControls() {
    StyleControlTooltip(*this);
    // Events are bound before any child window exists. Each child is created at its designed
    // rectangle, with ids 101 to 104.
    BindEvents();
    EditBox.SetBorder(false);
    EditBox.SetFontText(CWString(kDefaultFont));
    CreateChildAtDesign(EditBox, *this, 8, 8, 400, 24, 101);
    PrepareDrawingPainter(SurfacePainter);
    CreateChildAtDesign(SurfacePainter, *this, 16, 40, 300, 100, 102);
    FacePainter.SetDoubleBuffered(true);
    FacePainter.SetFontText(CWString(kDefaultFont));
    CreateChildAtDesign(FacePainter, *this, 24, 48, 300, 100, 103);
    CreateChildAtDesign(Timer, *this, 330, 40, 26, 26, 104);
    // The edit box lies over the face.
    EditBox.BringToTop();
    // Disabled can come from a stream or from SetDisabled before the window existed; both the
    // container and the edit box take it.
    if (Disabled) {
        Enable(false);
        EditBox.Enable(false);
    }
}

void rg_QiaolunZuGeKuang1::BindEvents() {
    using C = rg_QiaolunZuGeKuang1;
    // Container events are bound first, then each child's events, and each group is followed by
    // AttachListener.
    BindToMember<&C::OnCreated>(ContainerCreated, m_receiver);
    BindToMember<&C::OnSized>(SizeChanged, m_receiver);
    // The field Shown hides the container event of the same name.
    BindToMember<&C::OnShown>(CWinContainer::Shown, m_receiver);
    BindReturning<&C::OnAnyMessage>(AnyMessage, m_receiver);
    AttachListener();

    BindReturning<&C::OnEditLeftUp>(EditBox.LeftButtonUp, m_receiver);
    BindReturning<&C::OnEditRightDown>(EditBox.RightButtonDown, m_receiver);
    BindReturning<&C::OnEditWheel>(EditBox.MouseWheel, m_receiver);
    BindReturning<&C::OnEditKeyDown>(EditBox.KeyDown, m_receiver);
    BindReturning<&C::OnEditKeyUp>(EditBox.KeyUp, m_receiver);
    BindReturning<&C::OnEditCharacter>(EditBox.Character, m_receiver);
    BindReturning<&C::OnEditFocusGained>(EditBox.FocusGained, m_receiver);
    BindReturning<&C::OnEditFocusLost>(EditBox.FocusLost, m_receiver);
    BindReturning<&C::OnEditContentChanged>(EditBox.ContentChanged, m_receiver);
    EditBox.AttachListener();

    BindPainterEvents(SurfacePainter);
    BindPainterEvents(FacePainter);
    BindReturning<&C::OnFaceKeyDown>(FacePainter.KeyDown, m_receiver);
    BindToMember<&C::OnTimerTick>(Timer.Tick, m_receiver);
    Timer.AttachListener();
}

void rg_QiaolunZuGeKuang1::OnCreated() {
    // One tab stop per control: with an edit box the box is it (the face's
    // text part lies under the box, where no focus mark could be seen).
    if (!NotTabStop && Mode == ModeListOnly) {
        FacePainter.ModifyStyle(0, WS_TABSTOP);
    }
    // The list must reach beyond a child panel: remember the first ancestor
    // that is a top-level window.
    CWinControl* parent = GetParentControl();
    // Example: for a combo in a panel on a form, ParentWindow is the panel, the loop climbs to the
    // form, and TopWindow is the form. Placed directly on a form, top equals parent and TopWindow
    // stays 0.
    ParentWindow = parent ? parent->GetHandle() : 0;
    CWinControl* top = parent;
    while (top && top->IsChildWindow()) {
        top = top->GetParentControl();
    }
    TopWindow = top && top != parent ? top->GetHandle() : 0;
    // The hints follow the modes set after the tooltip; an owner's own
    // tooltip text set before the window stays.
    SetTooltip(Tooltip);
    // At creation, ApplyFont renders the item icons and does not redraw.
    ApplyFont(true);
}

void rg_QiaolunZuGeKuang1::OnShown() {
    // Only the first showing sets Shown and redraws; later ones do nothing.
    if (!Shown) {
        Shown = 1;
        Redraw();
    }
}

void rg_QiaolunZuGeKuang1::OnSized(int width, int height) {
    if (width <= 0 || height <= 0) {
        return;
    }
    SurfacePainter.Move(0, 0, width, height);
    FacePainter.Move(0, 0, width, height);
    // ClosedHeight follows the control's height only while the list is closed, so a size reached
    // with the list open does not replace it.
    if (!ListOpen) {
        ClosedHeight = GetHeight();
    }
    // A size change marked by SelfResizing skips one redraw and clears the mark.
    if (SelfResizing) {
        SelfResizing = 0;
    } else {
        Redraw();
    }
}

// ---- Font, label, tooltip, icons ---------------------------------------------

void rg_QiaolunZuGeKuang1::SetFontText(const CWString& fontText) {
    ControlFontText = fontText;
    // Before the window exists, only the text is stored; OnCreated applies it through
    // ApplyFont(true).
    if (HasWindow()) {
        ApplyFont(false);
    }
}

void rg_QiaolunZuGeKuang1::ApplyFont(bool atCreation) {
    // An empty font text leaves the painter, the box and Font as they are, but the measuring below
    // still runs.
    if (!ControlFontText.IsEmpty()) {
        SurfacePainter.SetFontText(ControlFontText);
        EditBox.SetFontText(ControlFontText);
        Font.FromText(ControlFontText);
    }
    m_surfaceBold = -1;
    LineHeight = MeasureTextHeight(SurfacePainter, CWString::Const(LineHeightSample), ControlFontText);
    CWString fontText = ControlFontText;
    m_cjkWidth = MeasureTextWidth(SurfacePainter, CWString::Const(u"巧"), fontText);
    MeasureLabel();
    // Icons sized from the line height must follow a new font, so they are rendered again.
    // Fixed-size icons are rendered only at creation.
    if (IconWidth == 0 || IconHeight == 0 || atCreation) {
        RenderItemIcons();
    }
    if (!atCreation) {
        Redraw();
    }
}

void rg_QiaolunZuGeKuang1::RenderItemIcons() {
    // When both icon sizes are set, that fixed size is used. Otherwise icons are square at one
    // line height, and with no line height yet nothing is rendered.
    if (IconWidth != 0 && IconHeight != 0) {
        ItemIcons.RenderAll(IconWidth, IconHeight, 0);
    } else if (LineHeight > 0) {
        ItemIcons.RenderAll(LineHeight, LineHeight, 1);
    }
}

void rg_QiaolunZuGeKuang1::MeasureLabel() {
    if (Label.IsEmpty()) {
        LabelWidth = 0;
        LabelHeight = 0;
        return;
    }
    CWString fontText = ControlFontText;
    // A multi-line box takes the block's width and total height with a 2-pixel line gap. A
    // single-line box takes the text width and a height of 0. The per-line arrays are not used
    // afterwards.
    if (EditBox.IsMultiLine()) {
        rg_WenBenShuZuLei lines;
        rg_ZhengShuShuZuLei widths;
        rg_ZhengShuShuZuLei heights;
        int total = 0;
        LabelWidth = MeasureTextBlock(SurfacePainter, fontText, lines, widths, heights, total, kLabelLineGap, Label);
        LabelHeight = total;
    } else {
        LabelWidth = MeasureTextWidth(SurfacePainter, Label, fontText);
        LabelHeight = 0;
    }
}

void rg_QiaolunZuGeKuang1::SetLabel(const CWString& label) {
    Label = label;
    // Without a window, the label is measured later, by ApplyFont at creation.
    if (HasWindow()) {
        MeasureLabel();
        Redraw();
    }
}

CWString rg_QiaolunZuGeKuang1::ComposeTooltip() const {
    // The hints are checked against the plain Tooltip. Example: Tooltip "X" in both modes gives X,
    // the URL hint in full-width brackets, "。" and then the colour hint. An empty Tooltip gives
    // the two hints back to back.
    CWString text = Tooltip;
    if (UrlMode) {
        if (Tooltip.IsEmpty()) {
            text += kUrlHint;
        } else {
            text += u"（";
            text += kUrlHint;
            text += u"）";
        }
    }
    if (ColourMode) {
        if (!Tooltip.IsEmpty()) {
            text += u"。";
        }
        text += kColourHint;
    }
    return text;
}

void rg_QiaolunZuGeKuang1::SetTooltip(const CWString& tooltip) {
    // The raw text is kept so OnCreated can recompose it once the modes are set; only the face
    // painter shows the composed text.
    Tooltip = tooltip;
    FacePainter.SetTooltip(ComposeTooltip());
}

void rg_QiaolunZuGeKuang1::SetItemIcon(int resourceId, int index) {
    // Before the window exists, the picture is stored with sizes of -1. Afterwards it is stored at
    // the same size RenderItemIcons uses and then redrawn.
    if (!HasWindow()) {
        ItemIcons.SetPicture(index, resourceId, CMemBlock(), -1, -1, 0, 0);
        return;
    }
    if (IconWidth != 0 && IconHeight != 0) {
        ItemIcons.SetPicture(index, resourceId, CMemBlock(), IconWidth, IconHeight, 0, 0);
    } else {
        ItemIcons.SetPicture(index, resourceId, CMemBlock(), LineHeight, LineHeight, 1, 0);
    }
    Redraw();
}

void rg_QiaolunZuGeKuang1::SetDisabled(bool disabled) {
    // Kept in Disabled so that CreateControls also applies it to a window created later.
    Disabled = disabled ? 1 : 0;
    Enable(!disabled);
    EditBox.Enable(!disabled);
    Redraw();
}

void rg_QiaolunZuGeKuang1::ReplaceSelection(const CWString& text) {
    if (EditBox.HasWindow()) {
        EditBox.ReplaceSelection(text);
    }
}

void rg_QiaolunZuGeKuang1::BindTextClickEvent(ClickHandler handler, const CRefHolder<CEventReceiver>& receiver,
                                              std::intptr_t userWord) {
    if (handler) {
        TextClicked.Bind(handler, receiver, userWord);
    } else {
        TextClicked.Unbind();
    }
    AttachListener();
}

// ---- Items ------------------------------------------------------------------

void rg_QiaolunZuGeKuang1::SetItemsText(const CWString& itemsText) {
    PreviousRequest = RequestedIndex;
    const int remembered = RequestedIndex;
    // Text with bare line feeds and no CRLF goes through JoinLinePairs before parsing.
    if (!itemsText.Contains(u"\r\n") && itemsText.Contains(u"\n")) {
        ParseItems(JoinLinePairs(itemsText));
    } else {
        ParseItems(itemsText);
    }
    const int selected = GetSelectedIndex();
    // Example: with RequestedIndex 2 and a new list of one item, GetSelectedIndex gives -1.
    // SelectIndex(2) then runs, clears the selection and empties the box, while keeping 2 as the
    // request. In editable mode with a window this step is skipped, so the box keeps its text.
    if (selected != remembered && (!HasWindow() || Mode != ModeEditable)) {
        SelectIndex(remembered);
    }
}

void rg_QiaolunZuGeKuang1::ParseItems(const CWString& itemsText) {
    // Items, value texts and their index are cleared together, so no stale index survives the new
    // list.
    Items.RemoveAll();
    ValueTexts.RemoveAll();
    m_valueIndex.clear();
    combo_items::ParseItemLines(itemsText, FieldSeparator, DefaultIconZero != 0, Items);
}

CWString rg_QiaolunZuGeKuang1::JoinLinePairs(const CWString& text) const {
    return combo_items::JoinLinePairs(text, FieldSeparator.View());
}

int rg_QiaolunZuGeKuang1::ValueIndexOf(const CWString& valueText) {
    // An empty value text gives 0 and adds nothing.
    if (valueText.IsEmpty()) {
        return 0;
    }
    // ValueTexts is a public field: rebuild the index when it was changed behind our back.
    if (static_cast<int>(m_valueIndex.size()) != ValueTexts.GetCount()) {
        m_valueIndex.clear();
        for (int i = 0; i < ValueTexts.GetCount(); ++i) {
            m_valueIndex.emplace(ValueTexts.GetAt(i).ToU16(), i);
        }
    }
    // Example: with ValueTexts holding "a" and "b", "b" gives 1, while "c" is appended and gives
    // 2.
    const auto found = m_valueIndex.find(valueText.ToU16());
    if (found != m_valueIndex.end()) {
        return found->second;
    }
    const int index = ValueTexts.GetCount();
    ValueTexts.Add(valueText);
    m_valueIndex.emplace(valueText.ToU16(), index);
    return index;
}

void rg_QiaolunZuGeKuang1::AppendItem(rg_QiaolunXiangMu* item, bool first) {
    // With first set, the item is inserted at row 0 and every later row moves down by one.
    if (first) {
        Items.InsertAt(0, item);
    } else {
        Items.Add(item);
    }
    Redraw();
}

void rg_QiaolunZuGeKuang1::AddItem(const CWString& text, int iconIndex, const CWString& valueText) {
    auto* item = new rg_QiaolunXiangMu();
    item->Text = text;
    item->Extra = -1;
    item->HeadingColour = 0;
    item->Value = ValueIndexOf(valueText);
    // The omitted-icon marker becomes 0 when DefaultIconZero is set, else -1. Any other index, -1
    // included, is kept.
    item->IconIndex = iconIndex != kOmittedIcon ? iconIndex : (DefaultIconZero ? 0 : -1);
    AppendItem(item, false);
}

void rg_QiaolunZuGeKuang1::AddItem(const CWString& text, const CWString& valueText) {
    AddItem(text, kOmittedIcon, valueText);
}

void rg_QiaolunZuGeKuang1::InsertItemFirst(const CWString& text, int iconIndex, const CWString& valueText) {
    auto* item = new rg_QiaolunXiangMu();
    item->Text = text;
    item->Extra = -1;
    item->HeadingColour = 0;
    item->Value = ValueIndexOf(valueText);
    // The icon index is stored as given, with no check for the omitted-icon marker.
    item->IconIndex = iconIndex;
    AppendItem(item, true);
}

void rg_QiaolunZuGeKuang1::DeleteItem(int index) {
    // Out-of-range indexes are ignored. SelectedIndex is not adjusted, so when it now points past
    // the end, GetSelectedIndex reports -1.
    if (index < 0 || index >= Items.GetCount()) {
        return;
    }
    Items.RemoveAt(index);
    Redraw();
}

void rg_QiaolunZuGeKuang1::SetItemText(int index, const CWString& text) {
    if (rg_QiaolunXiangMu* item = GetItem(index)) {
        item->Text = text;
        Redraw();
    }
}

CWString rg_QiaolunZuGeKuang1::GetItemText(int index) const {
    const rg_QiaolunXiangMu* item = GetItem(index);
    // An invalid index gives empty text; GetItemValue likewise gives 0.
    return item ? item->Text : CWString();
}

int rg_QiaolunZuGeKuang1::GetItemValue(int index) const {
    const rg_QiaolunXiangMu* item = GetItem(index);
    return item ? item->Value : 0;
}

int rg_QiaolunZuGeKuang1::FindSeparatorRow() const {
    for (int i = 0; i < Items.GetCount(); ++i) {
        const rg_QiaolunXiangMu* item = GetItem(i);
        if (item && item->IsSeparator()) {
            return i;
        }
    }
    return -1;
}

// ---- Selection --------------------------------------------------------------

void rg_QiaolunZuGeKuang1::SelectIndex(int index) {
    // The request is kept even for an index with no item, so SetItemsText can apply it to a later
    // list.
    RequestedIndex = index;
    const rg_QiaolunXiangMu* item = GetItem(index);
    if (!item) {
        SelectedIndex = -1;
        if (!EditBox.GetText().IsEmpty()) {
            EditBox.SetText(CWString());
        }
    } else {
        SelectedIndex = index;
        const CWString text = item->Text;
        if (EditBox.GetText() != text) {
            const std::weak_ptr<int> alive = m_alive;
            // Fired only when the box's text differs. A handler may destroy the combo, hence the
            // weak check. A result of 0 lets the box show the item's text; any other result leaves
            // the box as it is.
            const int keep = SelectionChanged.Fire(this, index, text);
            if (alive.expired()) {
                return;
            }
            if (keep == 0) {
                EditBox.SetText(text);
            }
        }
    }
    Redraw();
}

void rg_QiaolunZuGeKuang1::SelectByText(const CWString& text) {
    for (int i = 0; i < Items.GetCount(); ++i) {
        const rg_QiaolunXiangMu* item = GetItem(i);
        if (item && item->Text == text) {
            const std::weak_ptr<int> alive = m_alive;
            SelectIndex(i);
            // SelectIndex may leave the box untouched when the handler kept its text. A match
            // still ends with the box showing the item text, unless the combo is gone.
            if (!alive.expired() && EditBox.GetText() != text) {
                EditBox.SetText(text);
            }
            return;
        }
    }
    // When no item matches, the selection and the request are cleared, and the box shows the given
    // text anyway.
    SelectedIndex = -1;
    RequestedIndex = -1;
    if (!EditBox.GetText().IsEmpty()) {
        EditBox.SetText(CWString());
    }
    Redraw();
    EditBox.SetText(text);
}

int rg_QiaolunZuGeKuang1::GetSelectedIndex() const {
    return SelectedIndex >= 0 && SelectedIndex < Items.GetCount() ? SelectedIndex : -1;
}

CWString rg_QiaolunZuGeKuang1::GetDisplayedText() const {
    // A list-only combo shows the selected item's text, which is empty with no selection; the
    // other modes show the box's text.
    if (Mode == ModeListOnly) {
        return GetItemText(GetSelectedIndex());
    }
    return EditBox.GetText();
}

COLORREF rg_QiaolunZuGeKuang1::GetColour() const {
    const int selected = GetSelectedIndex();
    if (selected < 0) {
        return 0;
    }
    // Row 0 stands for the custom colour; other rows carry the colour in their value. With no
    // selection the result is 0.
    return selected == 0 ? CustomColour : static_cast<COLORREF>(GetItemValue(selected));
}

void rg_QiaolunZuGeKuang1::SetColour(COLORREF colour) {
    CustomColour = colour;
    if (!ColourMode) {
        return;
    }
    // CustomColour is stored in every mode, but only colour mode moves the selection. Example:
    // with rows 1 to 3 valued 0xFF, 0xFF00 and 0xFF0000, colour 0xFF00 selects row 2, while an
    // unlisted colour selects row 0, which then reports CustomColour.
    SelectedIndex = 0;
    for (int i = 1; i < Items.GetCount(); ++i) {
        if (static_cast<COLORREF>(GetItemValue(i)) == colour) {
            SelectedIndex = i;
            break;
        }
    }
    Redraw();
}

// ---- The inner edit box -----------------------------------------------------

int rg_QiaolunZuGeKuang1::OnEditLeftUp(int, int, int) {
    if (DateTimeEditing) {
        EditDateTimeField(-1);
    }
    return 0;
}

int rg_QiaolunZuGeKuang1::OnEditRightDown(int, int, int) {
    // Field editing has no use for the edit box's context menu.
    return DateTimeEditing ? 1 : 0;
}

int rg_QiaolunZuGeKuang1::OnEditWheel(int notches, int) {
    if (!DateTimeEditing) {
        return 0;
    }
    // A positive notch count is handled as the up key, and zero or less as the down key.
    EditDateTimeField(notches >= 1 ? VK_UP : VK_DOWN);
    return 1;
}

int rg_QiaolunZuGeKuang1::OnEditKeyDown(int key, int keys) {
    const std::weak_ptr<int> alive = m_alive;
    // The list's keys come before the box's (F4 and Alt+Down open it).
    if (HandleListKey(key, keys, false)) {
        return 1;
    }
    if (alive.expired()) {
        return 0;
    }
    // The owner's KeyDown handler may destroy the combo, so the weak copy is checked again before
    // date-time editing goes on.
    KeyDown.Fire(this, key, keys);
    if (alive.expired() || !DateTimeEditing) {
        return 0;
    }
    if (key == 'A' && (keys & kModifierCtrl) != 0) {
        // Select all, as in any edit box; the digits typed next start at the
        // first field.
        EditBox.SelectAll();
        DigitsTyped = 0;
        return 1;
    }
    // Other keys go to EditDateTimeField, and this handler returns its result.
    return EditDateTimeField(key);
}

int rg_QiaolunZuGeKuang1::OnEditKeyUp(int key, int keys) {
    KeyUp.Fire(this, key, keys);
    return 0;
}

int rg_QiaolunZuGeKuang1::OnEditCharacter(int, int) {
    return DateTimeEditing ? -1 : 0;
}

int rg_QiaolunZuGeKuang1::OnEditFocusGained() {
    // A disabled combo reports no focus changes.
    if (!Disabled) {
        EditFocusGained.Fire(this, &EditBox);
    }
    return 0;
}

int rg_QiaolunZuGeKuang1::OnEditFocusLost() {
    if (!Disabled) {
        EditFocusLost.Fire(this, &EditBox);
    }
    return 0;
}

int rg_QiaolunZuGeKuang1::OnEditContentChanged() {
    // Only an editable combo outside colour mode reports text changes.
    if (Mode == ModeEditable && !ColourMode) {
        TextChanged.Fire(this);
    }
    return 0;
}
