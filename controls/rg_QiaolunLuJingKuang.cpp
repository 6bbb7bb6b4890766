/*
 * Implements a path bar. SetPath splits a path into cells with BuildPathCells. DrawSegments lays
 * the cells out in the hidden BufferPainter, records each cell's left and right edges and copies
 * the image to ViewPainter. Mouse input from either painter first goes through UpdateHover, which
 * hit-tests those edges, sets HotIndex and the cursor and fires HoverChanged; the click handlers
 * then raise cell events carrying the path up to that cell. Blank or right clicks can switch to
 * the Editor holding CurrentPath. Enter, focus loss or a click outside caught by CommitTimer's
 * polling confirms it through EditConfirming and SetPath; Escape closes it unchanged.
 */
#include "controls/rg_QiaolunLuJingKuang.h"

#include "base/ObjectStream.h"
#include "base/ShownName.h"
#include "base/ui/DisplayScale.h"
#include "base/ui/EditMessages.h"
#include "base/ui/Shell.h"
#include "base/ui/WinDefs.h"
#include "controls/OwnerDrawnFrame.h"
#include "controls/TextMeasure.h"
#include "controls/UiUtilities.h"
#include "controls/detail/FieldStream.h"
#include "controls/detail/PathCells.h"

namespace {

constexpr const char16_t* kBarFontText = u"微软雅黑, 15, 0, 0, 0, 0, 0";
constexpr const char16_t* kViewFontText = u"微软雅黑, 13, 0, 0, 0, 0, 0";
constexpr COLORREF kRestLineColour = 0xECECEC;
// A first-cell colour equal to this falls back to the general fill or text colour in DrawSegments.
constexpr COLORREF kUseOther = 0xFFFFFFFFu;
// Poll interval while the pointer is outside a shown editor.
constexpr int kCommitPollMs = 10;
// The font size the shortening of a cut cell estimates with.
constexpr int kCutFontSize = 13;

// The one field list behind copy, save and load: f takes plain values and object takes member
// objects, and both callers pass the same lambda. Adding a field here adds it to all three. The
// order is the stream layout, so reordering makes streams read into the wrong fields.
template <typename Field, typename Object> void VisitFields(Field&& f, Object&& object) {
    using P = rg_QiaolunLuJingKuang;
    object(&P::BufferPainter);
    object(&P::ViewPainter);
    object(&P::CommitTimer);
    object(&P::Editor);
    object(&P::Segments);
    f(&P::Separator);
    object(&P::MouseTracker);
    f(&P::CurrentPath);
    f(&P::NoAnnotations);
    f(&P::HintText);
    f(&P::FirstTextColour);
    f(&P::TextColour);
    f(&P::HotTextColour);
    f(&P::PressedTextColour);
    f(&P::OpenTextColour);
    f(&P::FirstFillColour);
    f(&P::FillColour);
    f(&P::HotFillColour);
    f(&P::PressedFillColour);
    f(&P::OpenFillColour);
    f(&P::BlankFillColour);
    f(&P::BlankHotFillColour);
    f(&P::BorderColour);
    f(&P::HotBorderColour);
    f(&P::HotIndex);
    f(&P::PressedIndex);
    f(&P::ButtonDown);
    f(&P::ListOpen);
    object(&P::CellLefts);
    object(&P::CellRights);
    f(&P::FirstIndent);
    f(&P::SecondIndent);
    f(&P::MouseOutsideEditor);
    f(&P::EditorMenuOpen);
    f(&P::RightClickEdits);
    f(&P::BlankClickEdits);
    f(&P::PressedInsideEditor);
    f(&P::RootCell);
}

} // namespace

// The separator starts as "."; leaving a tracked control reaches OnTrackerLeave.
rg_QiaolunLuJingKuang::rg_QiaolunLuJingKuang() : Separator(u".") {
    MouseTracker.PointerLeft.Bind(&rg_QiaolunLuJingKuang::OnTrackerLeave, m_receiver);
}

rg_QiaolunLuJingKuang::~rg_QiaolunLuJingKuang() {
    // Resetting first expires the weak copies the handlers check after firing events.
    m_alive.reset();
    BeginControlDestruction(*this, m_receiver);
    CommitTimer.SetInterval(0);
}

void rg_QiaolunLuJingKuang::CopyFrom(const rg_QiaolunLuJingKuang& other) {
    if (&other == this) {
        return;
    }
    rg_ZuJianBuJuQi::CopyFrom(other);
    const auto copy = [&](auto member) { field_stream::Copy(this->*member, other.*member); };
    // Each member is copied with field_stream::Copy, in VisitFields order.
    VisitFields(copy, copy);
}

void rg_QiaolunLuJingKuang::SaveToStream(ObjectStream& stream) const {
    rg_ZuJianBuJuQi::SaveToStream(stream);
    const auto put = [&](auto member) { field_stream::Put(stream, this->*member); };
    VisitFields(put, put);
}

void rg_QiaolunLuJingKuang::LoadFromStream(ObjectStream& stream) {
    rg_ZuJianBuJuQi::LoadFromStream(stream);
    const auto get = [&](auto member) { field_stream::Get(stream, this->*member); };
    VisitFields(get, get);
}

int rg_QiaolunLuJingKuang::DesignedWidth() const {
    return DesignedPixels(600);
}

int rg_QiaolunLuJingKuang::DesignedHeight() const {
    return DesignedPixels(420);
}

void rg_QiaolunLuJingKuang::CreateControls() {
    StyleControlTooltip(*this);
    BindEvents();
    BufferPainter.SetDoubleBuffered(true);
    BufferPainter.SetFontText(CWString::Const(kBarFontText));
    BufferPainter.Show(false);
    CreateChildAtDesign(BufferPainter, *this, 294, 211, 154, 146, 101);
    ViewPainter.SetDoubleBuffered(true);
    ViewPainter.SetFontText(CWString::Const(kViewFontText));
    ViewPainter.ModifyStyle(0, WS_TABSTOP);
    CreateChildAtDesign(ViewPainter, *this, 4, 4, 416, 250, 102);
    CreateChildAtDesign(CommitTimer, *this, 486, 128, 21, 21, 103);
    Editor.SetFontText(CWString::Const(kBarFontText));
    Editor.Show(false);
    CreateChildAtDesign(Editor, *this, 128, 294, 179, 51, 104);
    // A control that already has a client size gets at once the layout and drawing that
    // SizeChanged would give it.
    if (GetClientWidth() > 0 && GetClientHeight() > 0) {
        OnSizeChanged(GetClientWidth(), GetClientHeight());
    }
}

void rg_QiaolunLuJingKuang::BindPainter(rg_painter& painter) {
    // The painter handlers need to know which painter spoke: the user word says it.
    using P = rg_QiaolunLuJingKuang;
    // The painter's address rides as the user word and is cast back at the call, so one handler
    // set serves both painters.
    const auto word = reinterpret_cast<std::intptr_t>(&painter);
    // Each tag struct names one handler through its static Call, so the returned lambda needs no
    // capture.
    const auto mouse = [](auto method) {
        return [](CBaseObject* owner, CBaseObject*, std::intptr_t userWord, int x, int y, int) -> int {
            auto* box = static_cast<P*>(owner);
            // Input arriving during destruction is dropped.
            if (!box->IsBeingDestroyed()) {
                decltype(method)::Call(*box, *reinterpret_cast<rg_painter*>(userWord), x, y);
            }
            return 0;
        };
    };
    struct Move {
        static void Call(P& b, rg_painter& p, int x, int y) { b.OnPainterMove(p, x, y); }
    };
    struct LeftDown {
        static void Call(P& b, rg_painter& p, int x, int y) { b.OnLeftDown(p, x, y); }
    };
    struct LeftUp {
        static void Call(P& b, rg_painter&, int, int) { b.OnLeftUp(); }
    };
    struct DoubleClick {
        static void Call(P& b, rg_painter& p, int x, int y) { b.OnLeftDoubleClick(p, x, y); }
    };
    struct RightDown {
        static void Call(P& b, rg_painter& p, int x, int y) { b.OnRightDown(p, x, y); }
    };
    struct RightUp {
        static void Call(P& b, rg_painter&, int x, int y) { b.OnRightUp(x, y); }
    };
    painter.MouseMove.Bind(mouse(Move{}), m_receiver, word);
    painter.LeftButtonDown.Bind(mouse(LeftDown{}), m_receiver, word);
    painter.LeftButtonUp.Bind(mouse(LeftUp{}), m_receiver, word);
    painter.LeftDoubleClick.Bind(mouse(DoubleClick{}), m_receiver, word);
    painter.RightButtonDown.Bind(mouse(RightDown{}), m_receiver, word);
    painter.RightButtonUp.Bind(mouse(RightUp{}), m_receiver, word);
    painter.AttachListener();
}

void rg_QiaolunLuJingKuang::BindEvents() {
    using P = rg_QiaolunLuJingKuang;
    BindToMember<&P::OnSizeChanged>(SizeChanged, m_receiver);
    BindToMember<&P::OnShown>(Shown, m_receiver);
    AttachListener();
    BindPainter(BufferPainter);
    BindPainter(ViewPainter);
    BindToMember<&P::OnViewFocusChanged>(ViewPainter.FocusGained, m_receiver);
    // Gaining and losing focus both redraw, to add or remove the focus mark.
    BindToMember<&P::OnViewFocusChanged>(ViewPainter.FocusLost, m_receiver);
    BindToMember<&P::OnTick>(CommitTimer.Tick, m_receiver);
    CommitTimer.AttachListener();
    BindToMember<&P::OnEditorMove>(Editor.MouseMove, m_receiver);
    // Every editor message passes through OnEditorMessage, which tracks whether the context menu
    // is open.
    Editor.AnyMessage.Bind(&P::OnEditorMessage, m_receiver);
    BindToMember<&P::OnEditorFocusLost>(Editor.FocusLost, m_receiver);
    BindToMember<&P::OnEditorKeyDown>(Editor.KeyDown, m_receiver);
    BindToMember<&P::OnEditorLeftDown>(Editor.LeftButtonDown, m_receiver);
    BindToMember<&P::OnEditorLeftUp>(Editor.LeftButtonUp, m_receiver);
    Editor.AttachListener();
}

void rg_QiaolunLuJingKuang::SetPath(const CWString& text) {
    // An open editor is closed without confirming its text.
    if (Editor.IsVisible()) {
        CloseEditor();
    }
    // The same text does nothing, not even a redraw.
    if (text == CurrentPath) {
        return;
    }
    // The placeholder token still builds cells but never becomes CurrentPath.
    if (text != kPlaceholderToken) {
        CurrentPath = text;
    }
    path_detail::PathCells cells;
    path_detail::BuildPathCells(text, Separator, NoAnnotations != 0, HintText, cells);
    Segments = std::move(cells.Texts);
    RootCell = cells.RootCell ? 1 : 0;
    CellLefts.RemoveAll();
    CellRights.RemoveAll();
    // One edge slot per segment; DrawSegments fills them.
    CellLefts.SetSize(Segments.GetCount());
    CellRights.SetSize(Segments.GetCount());
    DrawSegments();
}

CWString rg_QiaolunLuJingKuang::PathOfCell(int k, int& isSeparator) const {
    path_detail::PathCells cells;
    // Only the texts and the root flag are read.
    cells.Texts.GetList() = Segments.GetList();
    cells.RootCell = RootCell != 0;
    return path_detail::PathOfCell(cells, Separator, k, isSeparator);
}

void rg_QiaolunLuJingKuang::DrawSegments() {
    // Without both windows nothing is drawn; OnShown and CreateControls draw later.
    if (!HasWindow() || !BufferPainter.HasWindow()) {
        return;
    }
    rg_painter& p = BufferPainter;
    const int w = p.GetClientWidth();
    const int h = p.GetClientHeight();
    // The border turns hot whenever anything is hovered, any cell or the blank area.
    p.SetPenColour(HotIndex == -1 ? BorderColour : HotBorderColour);
    p.SetBrushEnabled(false);
    p.Rectangle(0, 0, w, h);
    p.SetBrushEnabled(true);

    // Each cell is one line of a name: measured and drawn spelt out.
    const int count = Segments.GetCount();
    std::vector<CWString> shownSegments(static_cast<std::size_t>(count));
    std::vector<int> widths(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        shownSegments[static_cast<std::size_t>(i)] = ShownName(Segments.GetAt(i));
        widths[static_cast<std::size_t>(i)] = p.MeasureText(shownSegments[static_cast<std::size_t>(i)]).cx;
    }
    // The first segment's height is used for every cell.
    const int textHeight = count > 0 ? p.MeasureText(shownSegments[0]).cy : 0;
    const path_detail::CellLayout layout = path_detail::LayoutCells(widths, FirstIndent, SecondIndent, w);
    // Centred in the control: client height 30 and text height 17 give 15 − 8 = 7.
    const int textTop = GetClientHeight() / 2 - textHeight / 2;

    // Only the cells the layout fits are painted, up to and including a cut cell.
    for (int i = 0; i < layout.Drawn; ++i) {
        const auto at = static_cast<std::size_t>(i);
        COLORREF fill = 0;
        COLORREF text = 0;
        // Precedence: hovered beats open-and-pressed, which beats plain; cell 0 uses the First
        // colours unless they are kUseOther.
        if (i == HotIndex) {
            fill = ButtonDown ? PressedFillColour : HotFillColour;
            text = ButtonDown ? PressedTextColour : HotTextColour;
        } else if (i == PressedIndex && ListOpen) {
            fill = OpenFillColour;
            text = OpenTextColour;
        } else if (i > 0) {
            fill = FillColour;
            text = TextColour;
        } else {
            fill = FirstFillColour == kUseOther ? FillColour : FirstFillColour;
            text = FirstTextColour == kUseOther ? TextColour : FirstTextColour;
        }
        p.SetPenColour(fill);
        p.SetBrushColour(fill);
        p.Rectangle(layout.Lefts[at], 1, layout.Rights[at], h - 1);
        p.SetTextColour(text);
        // A cut cell shows a shortened copy: the cell keeps its whole text,
        // so its path stays right and a wider bar shows it whole again. It
        // stands for the rest of the path too, cut in the middle, so the
        // final name and its extension stay in sight.
        CWString shown = shownSegments[at];
        if (i == layout.CutIndex) {
            for (std::size_t rest = at + 1; rest < shownSegments.size(); ++rest) {
                shown += shownSegments[rest];
            }
            ElideTextToWidth(p, shown, layout.CutTextWidth, kCutFontSize, ExtensionLength(shownSegments.back()));
        }
        p.DrawText(layout.Lefts[at] + layout.Indents[at], textTop, shown);
    }
    // Edges of the drawn cells only, which HitTestCells later reads.
    CellLefts.GetList().Items().assign(layout.Lefts.begin(), layout.Lefts.end());
    CellRights.GetList().Items().assign(layout.Rights.begin(), layout.Rights.end());

    // A separating line and the blank fill appear only when every cell fitted. The blank area
    // counts as hot when HotIndex equals the segment count.
    if (layout.AllFitted) {
        int x = layout.RestLeft;
        if (x < w) {
            p.SetPenColour(kRestLineColour);
            p.MoveTo(x, 1);
            p.LineTo(x, h - 1);
            ++x;
        }
        if (x < w) {
            const COLORREF rest = HotIndex == count ? BlankHotFillColour : BlankFillColour;
            p.SetPenColour(rest);
            p.SetBrushColour(rest);
            p.Rectangle(x, 1, w - 1, h - 1);
        }
    }
    if (ViewPainter.HasFocus()) {
        // In the one-pixel margin around the cells, clear of their fills and text.
        DrawFocusMark(p, 0, 0, w, h, kFocusMarkColour, GetDpiFactor(), 1);
    }
    p.CopyImageTo(ViewPainter);
}

void rg_QiaolunLuJingKuang::OnSizeChanged(int width, int height) {
    if (width <= 0 || height <= 0) {
        return;
    }
    // All three children fill the control, so the editor covers the bar exactly.
    BufferPainter.Move(0, 0, width, height);
    ViewPainter.Move(0, 0, width, height);
    Editor.Move(0, 0, width, height);
    DrawSegments();
}

void rg_QiaolunLuJingKuang::OnShown() {
    DrawSegments();
}

void rg_QiaolunLuJingKuang::RaiseCellEvent(EventSlot<int, const CWString&, int>& event, int cell) {
    int isSeparator = 0;
    // The event carries the path up to the cell and whether the cell is a separator.
    const CWString path = PathOfCell(cell, isSeparator);
    event.Fire(this, path, isSeparator);
}

void rg_QiaolunLuJingKuang::UpdateHover(rg_painter& painter, int x, int y) {
    const std::weak_ptr<int> alive = m_alive;
    // When the tracker accepts the move, the pointer counts as inside again and any commit poll
    // stops.
    if (MouseTracker.TrackMouseMove(&painter, x, y)) {
        MouseOutsideEditor = 0;
        CommitTimer.SetInterval(0);
    }
    // The tracking call can reach other handlers, so the box may be gone.
    if (alive.expired()) {
        return;
    }
    const int cell = path_detail::HitTestCells(CellLefts.GetList().Items(), CellRights.GetList().Items(), x);
    // Staying on the same cell neither redraws nor fires HoverChanged.
    if (cell == HotIndex) {
        return;
    }
    HotIndex = cell;
    DrawSegments();
    const int count = Segments.GetCount();
    rg_ui::CursorShape shape = rg_ui::CursorShape::Arrow;
    int isSeparator = 0;
    CWString path;
    // Past the last segment is the blank area: text cursor, path "-1", separator 0.
    if (cell >= count) {
        shape = rg_ui::CursorShape::IBeam;
        path = CWString(u"-1");
    } else {
        path = PathOfCell(cell, isSeparator);
        // Separator cells get the hand cursor; other cells keep the arrow.
        if (isSeparator) {
            shape = rg_ui::CursorShape::Hand;
        }
    }
    rg_ui::SetControlCursor(painter, shape);
    HoverChanged.Fire(this, path, isSeparator);
}

void rg_QiaolunLuJingKuang::OnPainterMove(rg_painter& painter, int x, int y) {
    UpdateHover(painter, x, y);
}

void rg_QiaolunLuJingKuang::OnLeftDown(rg_painter& painter, int x, int y) {
    const std::weak_ptr<int> alive = m_alive;
    // X11 need not report a move before a press on a window that appeared
    // under a resting pointer: the press finds its own cell.
    UpdateHover(painter, x, y);
    if (alive.expired()) {
        return;
    }
    // The press is recorded against the cell the pointer is on now.
    PressedIndex = HotIndex;
    ButtonDown = 1;
    DrawSegments();
    // A real cell fires SegmentClicked and nothing else; the blank area or no cell may start
    // editing and then fires BlankClicked.
    if (HotIndex >= 0 && HotIndex < Segments.GetCount()) {
        RaiseCellEvent(SegmentClicked, HotIndex);
        return;
    }
    if (BlankClickEdits) {
        StartEditing(x, y);
        if (alive.expired()) {
            return;
        }
    }
    BlankClicked.Fire(this);
}

void rg_QiaolunLuJingKuang::OnLeftUp() {
    ButtonDown = 0;
    DrawSegments();
}

void rg_QiaolunLuJingKuang::OnLeftDoubleClick(rg_painter& painter, int x, int y) {
    const std::weak_ptr<int> alive = m_alive;
    UpdateHover(painter, x, y);
    if (alive.expired()) {
        return;
    }
    PressedIndex = HotIndex;
    ButtonDown = 1;
    DrawSegments();
    // Fired even when HotIndex is the blank area; PathOfCell decides what path that gives.
    RaiseCellEvent(SegmentDoubleClicked, HotIndex);
}

void rg_QiaolunLuJingKuang::OnRightDown(rg_painter& painter, int x, int y) {
    const std::weak_ptr<int> alive = m_alive;
    UpdateHover(painter, x, y);
    if (alive.expired()) {
        return;
    }
    PressedIndex = HotIndex;
    ButtonDown = 1;
    DrawSegments();
    RaiseCellEvent(SegmentRightClicked, HotIndex);
}

void rg_QiaolunLuJingKuang::OnRightUp(int x, int y) {
    ButtonDown = 0;
    DrawSegments();
    // With annotations shown, a right click on the first cell does not edit.
    if (RightClickEdits && (NoAnnotations || HotIndex != 0)) {
        StartEditing(x, y);
    }
}

void rg_QiaolunLuJingKuang::TrackEditor(int x, int y) {
    if (MouseTracker.TrackMouseMove(&Editor, x, y)) {
        MouseOutsideEditor = 0;
        CommitTimer.SetInterval(0);
    }
}

void rg_QiaolunLuJingKuang::StartEditing(int x, int y) {
    ViewPainter.Hide();
    Editor.SetText(CWString());
    // The text is emptied, the selection collapsed to the start and the caret scrolled into view;
    // the path then goes in by replacing that empty selection.
    Editor.SendMessage(EM_SETSEL, 0, 0);
    Editor.SendMessage(EM_SCROLLCARET);
    const CWString path = CurrentPath; // zero-terminated for the message
    Editor.SendMessage(EM_REPLACESEL, 0, reinterpret_cast<std::intptr_t>(path.GetText()));
    Editor.Show();
    Editor.SetFocus();
    Editor.SetTooltip(HintText);
    // Tracking may fire handlers that destroy the box, so EditStarted waits for the check.
    const std::weak_ptr<int> alive = m_alive;
    TrackEditor(x, y);
    if (alive.expired()) {
        return;
    }
    EditStarted.Fire(this, CurrentPath);
}

void rg_QiaolunLuJingKuang::CloseEditor() {
    // Hidden first, so the focus loss this causes confirms nothing.
    Editor.Hide();
    ViewPainter.Show();
    // A closed editor needs no commit polling; focus goes back to the bar.
    CommitTimer.SetInterval(0);
    ViewPainter.SetFocus();
}

void rg_QiaolunLuJingKuang::ConfirmEditing() {
    // Confirming happens only once: after Enter, the focus loss caused by CloseEditor finds the
    // editor hidden and returns.
    if (!Editor.IsVisible()) {
        return;
    }
    CloseEditor();
    const CWString text = Editor.GetText();
    const std::weak_ptr<int> alive = m_alive;
    // A nonzero handler result vetoes the edit and keeps the current path. The editor is already
    // closed either way.
    if (EditConfirming.Fire(this, CurrentPath, text) != 0 || alive.expired()) {
        return;
    }
    SetPath(text);
    // The placeholder changes the cells but fires no PathChanged.
    if (text != kPlaceholderToken) {
        PathChanged.Fire(this);
    }
}

int rg_QiaolunLuJingKuang::OnTrackerLeave(CBaseObject* owner, CBaseObject*, std::intptr_t, CWinControl* component,
                                          CWinControl*, std::int32_t) {
    auto* box = static_cast<rg_QiaolunLuJingKuang*>(owner);
    if (box->IsBeingDestroyed()) {
        return 0;
    }
    // Leaving a tracked control clears hover and press. If it was the shown editor, polling starts
    // so a click elsewhere can commit.
    box->MouseOutsideEditor = 1;
    box->HotIndex = -1;
    box->ButtonDown = 0;
    box->DrawSegments();
    if (component == &box->Editor && box->Editor.IsVisible()) {
        box->CommitTimer.SetInterval(kCommitPollMs);
    }
    return 0;
}

void rg_QiaolunLuJingKuang::OnTick() {
    // Polling stops when the editor is gone, or while its context menu is open, since the menu's
    // clicks must not commit.
    if (!Editor.IsVisible() || EditorMenuOpen) {
        CommitTimer.SetInterval(0);
        return;
    }
    const bool down = IsKeyDown(VK_LBUTTON) != 0 && IsKeyDown(VK_LBUTTON) != 0;
    // Button up: any press that started inside the editor is over.
    if (!down) {
        PressedInsideEditor = 0;
        return;
    }
    // A press that begins outside the editor while the pointer is outside commits the edit; a drag
    // that started inside does not.
    if (MouseOutsideEditor == 1 && PressedInsideEditor == 0) {
        ConfirmEditing();
        CommitTimer.SetInterval(0);
    }
}

void rg_QiaolunLuJingKuang::OnEditorMove(int x, int y, int) {
    TrackEditor(x, y);
}

int rg_QiaolunLuJingKuang::OnEditorMessage(CBaseObject* owner, CBaseObject*, std::intptr_t, unsigned message,
                                           std::uintptr_t, std::intptr_t) {
    auto* box = static_cast<rg_QiaolunLuJingKuang*>(owner);
    if (!box->IsBeingDestroyed()) {
        // The edit box hears this only while its context menu is open.
        box->EditorMenuOpen = message == WM_ENTERIDLE ? 1 : 0;
    }
    return 0;
}

void rg_QiaolunLuJingKuang::OnEditorKeyDown(int key, int) {
    if (key == VK_RETURN) {
        ConfirmEditing();
    } else if (key == VK_ESCAPE && Editor.IsVisible()) {
        CloseEditor();
    }
}

void rg_QiaolunLuJingKuang::OnEditorFocusLost() {
    ConfirmEditing();
}

void rg_QiaolunLuJingKuang::OnViewFocusChanged() {
    DrawSegments();
}

void rg_QiaolunLuJingKuang::OnEditorLeftDown(int, int, int) {
    // Set so a drag from inside the editor to outside is not taken for a click elsewhere.
    PressedInsideEditor = 1;
}

void rg_QiaolunLuJingKuang::OnEditorLeftUp(int, int, int) {
    PressedInsideEditor = 0;
}
