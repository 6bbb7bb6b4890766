/*
 * Keeps a control's properties in Impl so they can be set before a window exists and still be read
 * after it is gone. CreateWnd builds a Qt widget and registers it under a new integer handle in a
 * process-wide registry. It then installs a WindowBridge event filter, applies the kept properties
 * and calls AfterCreate. OnWindowMessage turns a message into events, AnyMessage first and then a
 * typed one, and a non-zero handler result marks the message handled. Send calls from other
 * threads are run on the GUI thread and waited for, while posted messages look the handle up again
 * when they run. DestroyWnd dispatches WM_DESTROY, destroys child controls first, snapshots
 * geometry and caption, unregisters, then deletes the widget or defers the deletion while a
 * dispatch is running.
 */
#include "base/ui/CWinControl.h"

#include "base/GuiThread.h"
#include "base/ShownName.h"
#include "base/ui/InputState.h"
#include "base/ui/detail/PlainTooltip.h"
#include "base/ui/detail/QtConvert.h"
#include "base/ui/detail/QtFont.h"
#include "base/ui/detail/WindowBridge.h"

#include <QApplication>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>

double DisplayScale = 1.0;

int DesignedPixels(double value) noexcept {
    return static_cast<int>(value * DisplayScale + 0.5);
}

namespace {

// Handle -> control and widget -> control. Handles count up and are never
// reused during a run.
struct Registry {
    std::mutex mutex;
    std::unordered_map<int, CWinControl*> byHandle;
    std::unordered_map<const QWidget*, CWinControl*> byWidget;
    // Handles start at 0x10000 and only grow, so 0 never names a window; FromHandle and GetHandle
    // use 0 as "no window".
    int nextHandle = 0x10000;
};

Registry& Reg() {
    static Registry* registry = new Registry; // outlives every static that may still hold a window
    return *registry;
}

} // namespace

struct CWinControl::Impl {
    // QPointer turns null when Qt deletes the widget, so HasWindow and the getters treat a widget
    // deleted elsewhere as gone.
    QPointer<QWidget> widget;
    rg_ui::detail::WindowBridge* bridge = nullptr;
    // Other widgets whose events are routed to this control by AddEventSource; WidgetLost drops
    // them from the registry.
    std::vector<QPointer<QWidget>> extraSources;
    std::atomic<int> handle{0}; // read by threads that post
    int id = 0;
    CWinControl* parent = nullptr;

    // Kept properties.
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    // Set by Move or CreateWnd; once true, CreateWnd uses the kept left, top, width and height in
    // place of kDefaultCoordinate.
    bool geometrySet = false;
    CWString caption;
    CWString fontText;
    CWString tooltip;
    bool visible = true;
    bool enabled = true;
    std::intptr_t userData = 0;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    // While false, OnWindowMessage fires no events at all.
    bool listener = false;
    rg_CaiChanLei* menu = nullptr;
    // Takes precedence over menu in GetWindowMenu; the container clears it after each menu
    // command.
    rg_CaiChanLei* trackedMenu = nullptr;
};

namespace rg_ui::detail {

bool IsGuiThread() noexcept {
    QCoreApplication* app = QCoreApplication::instance();
    // False before any QCoreApplication exists.
    return app && QThread::currentThread() == app->thread();
}

QWidget* ControlAccess::Widget(const CWinControl& control) noexcept {
    return control.m_impl->widget.data();
}

WindowBridge* ControlAccess::Bridge(const CWinControl& control) noexcept {
    // Also checks the widget, so a widget deleted by Qt yields null rather than the bridge pointer
    // still held.
    return control.m_impl->widget ? control.m_impl->bridge : nullptr;
}

CWinControl* ControlAccess::ControlOfWidget(const QWidget* widget) {
    Registry& reg = Reg();
    std::lock_guard<std::mutex> g(reg.mutex);
    auto it = reg.byWidget.find(widget);
    return it == reg.byWidget.end() ? nullptr : it->second;
}

CWinControl* ControlAccess::ControlAtOrAbove(const QWidget* widget) {
    // Walks up the parent chain and returns the nearest registered widget's control, so a plain
    // inner widget resolves to the control that contains it.
    for (; widget; widget = widget->parentWidget()) {
        if (CWinControl* c = ControlOfWidget(widget)) {
            return c;
        }
    }
    return nullptr;
}

void ControlAccess::AddEventSource(CWinControl& control, QWidget* source) {
    CWinControl::Impl& d = *control.m_impl;
    // Does nothing before the control has a window and bridge.
    if (!source || !d.widget || !d.bridge) {
        return;
    }
    source->installEventFilter(d.bridge);
    source->setMouseTracking(true);
    // Keeps mouse events the source does not accept from travelling on to its parent widget.
    source->setAttribute(Qt::WA_NoMousePropagation);
    d.extraSources.emplace_back(source);
    Registry& reg = Reg();
    std::lock_guard<std::mutex> g(reg.mutex);
    reg.byWidget[source] = &control;
}

void ControlAccess::WidgetLost(CWinControl& control) {
    CWinControl::Impl& d = *control.m_impl;
    Registry& reg = Reg();
    {
        std::lock_guard<std::mutex> g(reg.mutex);
        reg.byHandle.erase(d.handle.load());
        reg.byWidget.erase(d.widget.data());
        for (const QPointer<QWidget>& s : d.extraSources) {
            reg.byWidget.erase(s.data());
        }
    }
    d.extraSources.clear();
    d.bridge = nullptr;
    d.widget = nullptr;
    // The handle is zeroed last, after the registry entries are gone, so posting threads reading
    // GetHandle see 0 from then on.
    d.handle.store(0, std::memory_order_release);
}

void ControlAccess::SetTrackedMenu(CWinControl& control, rg_CaiChanLei* menu) noexcept {
    control.m_impl->trackedMenu = menu;
}

} // namespace rg_ui::detail

using rg_ui::detail::ControlAccess;
using rg_ui::detail::WindowBridge;

CWinControl::CWinControl() : m_impl(std::make_unique<Impl>()) {}

CWinControl::~CWinControl() {
    // Marking first makes DestroyWnd skip the WM_DESTROY dispatch, so no handler runs during
    // destruction.
    MarkBeingDestroyed();
    DestroyWnd();
}

void CWinControl::BeforeAssign(const CBaseObject& source) {
    (void)source;
    // Copying never carries the listener flag over; the target stops firing events until it is
    // attached again.
    DetachListener();
}

void CWinControl::CopyFrom(const CWinControl& other) {
    if (&other == this) {
        return;
    }
    CBaseObject::CopyFrom(other);
    const Impl& o = *other.m_impl;
    Impl& d = *m_impl;
    // Reads through the getters so a source that has a window gives its live geometry and caption,
    // not stale kept values.
    d.left = other.GetLeft();
    d.top = other.GetTop();
    d.width = other.GetWidth();
    d.height = other.GetHeight();
    // A source with a window always has real geometry, so the copy counts as set too.
    d.geometrySet = o.geometrySet || other.HasWindow();
    d.caption = other.GetCaption();
    d.fontText = o.fontText;
    d.tooltip = o.tooltip;
    d.visible = o.visible;
    d.enabled = o.enabled;
    d.userData = o.userData;
    d.style = o.style;
    d.exStyle = o.exStyle;
    TagText = other.TagText;
    // On a live target the copied values are pushed to the widget; ModifyStyle(0, 0) re-applies
    // the kept style bits to focus policy and border without changing them.
    if (HasWindow()) {
        Move(d.left, d.top, d.width, d.height);
        ApplyCaption(d.caption);
        SetFontText(d.fontText);
        SetTooltip(d.tooltip);
        Enable(d.enabled);
        ModifyStyle(0, 0);
        Show(d.visible);
    }
}

bool CWinControl::CreateWnd(const CreateParams& params) {
    // Returns false, changing nothing, when a window already exists, no QApplication runs, or the
    // caller is not on the GUI thread.
    if (HasWindow() || !qobject_cast<QApplication*>(QCoreApplication::instance()) || !rg_ui::detail::IsGuiThread()) {
        return false;
    }
    CreateParams p = params;
    Impl& d = *m_impl;
    // Geometry set before the window existed stands in for default coordinates.
    if (d.geometrySet) {
        if (p.Left == kDefaultCoordinate)
            p.Left = d.left;
        if (p.Top == kDefaultCoordinate)
            p.Top = d.top;
        if (p.Width == kDefaultCoordinate)
            p.Width = d.width;
        if (p.Height == kDefaultCoordinate)
            p.Height = d.height;
    }
    // Style bits kept through ModifyStyle before creation are merged into the requested ones.
    p.Style |= d.style;
    p.ExStyle |= d.exStyle;
    // FillCreateParams runs before ApplyDefaultGeometry, so defaults see what a subclass filled
    // in.
    FillCreateParams(p);
    ApplyDefaultGeometry(p);
    QWidget* parentWidget = nullptr;
    if (p.Parent) {
        parentWidget = ControlAccess::Widget(*p.Parent);
        // A parent control that has no window yet makes creation fail.
        if (!parentWidget) {
            return false;
        }
    }
    QWidget* w = CreateNativeWidget(parentWidget, p);
    if (!w) {
        return false;
    }
    d.widget = w;
    d.parent = p.Parent;
    d.id = p.Id;
    // Visibility and disabled state are not kept as style bits: Style WS_DISABLED | WS_TABSTOP
    // leaves style WS_TABSTOP and enabled false, and visibility keeps following d.visible.
    d.style = p.Style & ~(WS_VISIBLE | WS_DISABLED);
    d.exStyle = p.ExStyle;
    if (p.Style & WS_DISABLED) {
        d.enabled = false;
    }
    d.left = p.Left;
    d.top = p.Top;
    // Negative sizes are clamped to 0; left and top are kept as given.
    d.width = std::max(0, p.Width);
    d.height = std::max(0, p.Height);
    d.geometrySet = true;
    {
        Registry& reg = Reg();
        std::lock_guard<std::mutex> g(reg.mutex);
        // The handle is taken and both maps are filled under one lock, so a lookup never sees half
        // a registration.
        const int handle = reg.nextHandle++;
        d.handle.store(handle, std::memory_order_release);
        reg.byHandle[handle] = this;
        reg.byWidget[w] = this;
    }
    d.bridge = new WindowBridge(this, w);
    w->installEventFilter(d.bridge);
    w->setAttribute(Qt::WA_NoMousePropagation);
    w->setMouseTracking(true);

    // A top-level window is resized and moved separately; a child gets its geometry in one call.
    if (w->isWindow()) {
        w->resize(d.width, d.height);
        w->move(d.left, d.top);
    } else {
        w->setGeometry(d.left, d.top, d.width, d.height);
        // As on Windows, a new child goes below its siblings: the first one
        // made stays on top where children overlap.
        w->lower();
    }
    ApplyCaption(d.caption);
    if (!d.fontText.IsEmpty()) {
        w->setFont(rg_ui::detail::FontFromText(d.fontText));
    }
    if (!d.tooltip.IsEmpty()) {
        w->setToolTip(rg_ui::detail::PlainTooltip(d.tooltip));
    }
    w->setEnabled(d.enabled);
    // Called with no changes to apply the kept styles to focus policy, drop acceptance and border.
    ModifyStyle(0, 0);
    ModifyExStyle(0, 0);

    // AfterCreate may destroy the window, so the widget is checked again before showing.
    AfterCreate();
    if (d.widget) {
        // An explicit hide, or Qt shows the child with its parent later.
        d.widget->setVisible(d.visible);
    }
    // False when AfterCreate destroyed the window.
    return HasWindow();
}

void CWinControl::FillCreateParams(CreateParams& params) {
    (void)params;
}

void CWinControl::ApplyDefaultGeometry(CreateParams& params) {
    // The base default for every side still at kDefaultCoordinate is 0.
    if (params.Left == kDefaultCoordinate)
        params.Left = 0;
    if (params.Top == kDefaultCoordinate)
        params.Top = 0;
    if (params.Width == kDefaultCoordinate)
        params.Width = 0;
    if (params.Height == kDefaultCoordinate)
        params.Height = 0;
}

void CWinControl::AfterCreate() {
    FireIfListening(Created);
}

namespace {

int KeyModifiersNow() {
    int mods = 0;
    if (rg_ui::IsKeyDown(VK_CONTROL))
        mods |= kModifierCtrl;
    if (rg_ui::IsKeyDown(VK_MENU))
        mods |= kModifierAlt;
    if (rg_ui::IsKeyDown(VK_SHIFT))
        mods |= kModifierShift;
    return mods;
}

// The modifier word of a message: from input, or from the message itself
// and the key state for sent and posted messages.
int ModifiersOf(const WindowMessage& m) {
    // Non-negative means the input layer already filled it; a negative value means derive it here.
    if (m.Modifiers >= 0) {
        return m.Modifiers;
    }
    // Mouse messages carry MK_ flags in wParam; for WM_MOUSEWHEEL the high word holds the delta,
    // so only the low 16 bits are read, and Alt has no MK_ flag so the key state is asked.
    if (m.Message >= WM_MOUSEMOVE && m.Message <= WM_MOUSEHWHEEL) {
        const std::uintptr_t keys = m.Message == WM_MOUSEWHEEL ? (m.WParam & 0xFFFF) : m.WParam;
        int mods = 0;
        if (keys & MK_CONTROL)
            mods |= kModifierCtrl;
        if (keys & MK_SHIFT)
            mods |= kModifierShift;
        if (rg_ui::IsKeyDown(VK_MENU))
            mods |= kModifierAlt;
        return mods;
    }
    int mods = KeyModifiersNow();
    // A modifier key's own event does not carry its own flag.
    if (m.Message == WM_KEYDOWN || m.Message == WM_KEYUP || m.Message == WM_SYSKEYDOWN || m.Message == WM_SYSKEYUP) {
        // Pressing Ctrl gives a VK_CONTROL KeyDown without kModifierCtrl, while the following 'A'
        // KeyDown has it.
        switch (static_cast<int>(m.WParam)) {
        case VK_CONTROL:
            mods &= ~kModifierCtrl;
            break;
        case VK_MENU:
            mods &= ~kModifierAlt;
            break;
        case VK_SHIFT:
            mods &= ~kModifierShift;
            break;
        default:
            break;
        }
    }
    return mods;
}

} // namespace

bool CWinControl::OnWindowMessage(const WindowMessage& m, std::intptr_t& result) {
    if (!IsListenerAttached()) {
        return false;
    }
    // AnyMessage sees every message first; a non-zero result ends handling before any typed event
    // fires.
    int r = AnyMessage.Fire(this, m.Message, m.WParam, m.LParam);
    if (r != 0) {
        result = r;
        return true;
    }
    // Decoded for every message but only meaningful for the mouse messages below.
    const int x = PointXFromLParam(m.LParam);
    const int y = PointYFromLParam(m.LParam);
    switch (m.Message) {
    case WM_LBUTTONDOWN:
        r = LeftButtonDown.Fire(this, x, y, ModifiersOf(m));
        break;
    case WM_LBUTTONUP:
        r = LeftButtonUp.Fire(this, x, y, ModifiersOf(m));
        break;
    case WM_LBUTTONDBLCLK:
        r = LeftDoubleClick.Fire(this, x, y, ModifiersOf(m));
        break;
    case WM_RBUTTONDOWN:
        r = RightButtonDown.Fire(this, x, y, ModifiersOf(m));
        break;
    case WM_RBUTTONUP:
        r = RightButtonUp.Fire(this, x, y, ModifiersOf(m));
        break;
    case WM_MBUTTONDOWN:
        r = MiddleButtonDown.Fire(this, x, y, ModifiersOf(m));
        break;
    case WM_MBUTTONUP:
        r = MiddleButtonUp.Fire(this, x, y, ModifiersOf(m));
        break;
    case WM_MOUSEMOVE:
        r = MouseMove.Fire(this, x, y, ModifiersOf(m));
        break;
    case WM_MOUSEWHEEL: {
        // The high word is read as signed, and the count is in whole notches by integer division:
        // 240 gives 2, -120 gives -1, 60 gives 0.
        const int delta = static_cast<std::int16_t>(HighWord(m.WParam));
        r = MouseWheel.Fire(this, delta / WHEEL_DELTA, ModifiersOf(m));
        break;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        r = KeyDown.Fire(this, static_cast<int>(m.WParam), ModifiersOf(m));
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        r = KeyUp.Fire(this, static_cast<int>(m.WParam), ModifiersOf(m));
        break;
    case WM_CHAR:
        r = Character.Fire(this, static_cast<int>(m.WParam), ModifiersOf(m));
        break;
    case WM_SETFOCUS:
        r = FocusGained.Fire(this);
        break;
    case WM_KILLFOCUS:
        r = FocusLost.Fire(this);
        break;
    case WM_DROPFILES:
        // wParam must point to a std::vector<CWString> that lives through the call; 0 fires
        // nothing.
        if (m.WParam != 0) {
            r = FilesDropped.Fire(this, *reinterpret_cast<const std::vector<CWString>*>(m.WParam));
        }
        break;
    default:
        break;
    }
    if (r != 0) {
        result = r;
        return true;
    }
    return false;
}

void CWinControl::AttachListener() {
    m_impl->listener = true;
}
void CWinControl::DetachListener() {
    m_impl->listener = false;
}
bool CWinControl::IsListenerAttached() const {
    return m_impl->listener;
}

bool CWinControl::Create(CWinControl* parent, int left, int top, int width, int height, int id, std::uint32_t style,
                         std::uint32_t exStyle) {
    CreateParams p;
    p.Parent = parent;
    p.Left = left;
    p.Top = top;
    p.Width = width;
    p.Height = height;
    p.Id = id;
    p.Style = style;
    p.ExStyle = exStyle;
    return CreateWnd(p);
}

namespace {

// The registered controls among the widget's descendants, topmost first.
void CollectChildControls(QWidget* widget, std::vector<CWinControl*>& out) {
    for (QObject* child : widget->children()) {
        QWidget* w = qobject_cast<QWidget*>(child);
        if (!w) {
            continue;
        }
        // Only a widget that is a control's own main widget counts; other widgets are searched
        // further down, so a control's deeper children are left to that control's DestroyWnd.
        if (CWinControl* c = ControlAccess::ControlOfWidget(w); c && ControlAccess::Widget(*c) == w) {
            out.push_back(c);
        } else {
            CollectChildControls(w, out);
        }
    }
}

} // namespace

void CWinControl::DestroyWnd() {
    Impl& d = *m_impl;
    if (!d.widget) {
        return;
    }
    QWidget* w = d.widget.data();
    // During destruction no WM_DESTROY handler runs.
    if (!IsBeingDestroyed()) {
        WindowMessage m;
        m.Window = GetHandle();
        m.Message = WM_DESTROY;
        std::intptr_t result = 0;
        WindowBridge::Dispatch(this, m, result);
        // A handler may call DestroyWnd itself; a changed widget pointer shows the work is done.
        if (d.widget.data() != w) {
            return; // a handler destroyed it already
        }
    }
    std::vector<CWinControl*> children;
    CollectChildControls(w, children);
    // Children go first so each dispatches its own WM_DESTROY and unregisters before Qt deletes
    // them along with this widget.
    for (CWinControl* child : children) {
        child->DestroyWnd();
    }
    // Keep the properties the program may read afterwards.
    d.left = GetLeft();
    d.top = GetTop();
    d.width = GetWidth();
    d.height = GetHeight();
    d.caption = GetCaption();
    if (d.bridge) {
        d.bridge->Detach();
    }
    for (const QPointer<QWidget>& s : d.extraSources) {
        if (s && d.bridge) {
            s->removeEventFilter(d.bridge);
        }
    }
    ControlAccess::WidgetLost(*this);
    // Deleting now would free a widget whose handler is still on the stack.
    if (WindowBridge::InDispatch()) {
        // Some window's handler is still on the stack: delete when it returned.
        WindowBridge::DeleteAfterDispatch(w);
    } else {
        delete w;
    }
}

bool CWinControl::HasWindow() const noexcept {
    return !m_impl->widget.isNull();
}
int CWinControl::GetHandle() const noexcept {
    return m_impl->handle.load(std::memory_order_acquire);
}
int CWinControl::GetId() const noexcept {
    return m_impl->id;
}
CWinControl* CWinControl::GetParentControl() const {
    // Reported only while the window exists.
    return m_impl->widget ? m_impl->parent : nullptr;
}

bool CWinControl::IsChildWindow() const {
    const QWidget* w = m_impl->widget.data();
    return w && !w->isWindow();
}

bool CWinControl::SetParentControl(CWinControl& parent) {
    QWidget* w = m_impl->widget.data();
    QWidget* target = ControlAccess::Widget(parent);
    // Fails for a control without a window, a top-level window, a parent without a window, or the
    // control itself.
    if (!w || !target || w->isWindow() || &parent == this) {
        return false;
    }
    const QRect geometry = w->geometry();
    // The geometry is re-applied so the widget keeps the same rectangle, now relative to the new
    // parent.
    w->setParent(target);
    w->setGeometry(geometry);
    m_impl->parent = &parent;
    // Qt hides a widget it reparents.
    w->setVisible(m_impl->visible);
    return true;
}

CWinControl* CWinControl::FromHandle(int handle) {
    // Handle 0 never names a window.
    if (handle == 0) {
        return nullptr;
    }
    Registry& reg = Reg();
    std::lock_guard<std::mutex> g(reg.mutex);
    auto it = reg.byHandle.find(handle);
    return it == reg.byHandle.end() ? nullptr : it->second;
}

void CWinControl::Move(int left, int top, int width, int height) {
    Impl& d = *m_impl;
    d.left = left;
    d.top = top;
    // Without a window the values are only kept; geometrySet then makes CreateWnd use them.
    d.width = std::max(0, width);
    d.height = std::max(0, height);
    d.geometrySet = true;
    if (QWidget* w = d.widget.data()) {
        if (w->isWindow()) {
            w->move(left, top);
            w->resize(d.width, d.height);
        } else {
            w->setGeometry(left, top, d.width, d.height);
        }
    }
}

void CWinControl::SetPosition(int left, int top) {
    Move(left, top, GetWidth(), GetHeight());
}
void CWinControl::SetSize(int width, int height) {
    Move(GetLeft(), GetTop(), width, height);
}
int CWinControl::GetLeft() const {
    // The getters read the live widget when there is one and the kept values otherwise; DestroyWnd
    // snapshots them first.
    return m_impl->widget ? m_impl->widget->x() : m_impl->left;
}
int CWinControl::GetTop() const {
    return m_impl->widget ? m_impl->widget->y() : m_impl->top;
}
int CWinControl::GetWidth() const {
    return m_impl->widget ? m_impl->widget->width() : m_impl->width;
}
int CWinControl::GetHeight() const {
    return m_impl->widget ? m_impl->widget->height() : m_impl->height;
}
int CWinControl::GetClientWidth() const {
    // No frame is taken into account, so client size equals the window size.
    return GetWidth();
}
int CWinControl::GetClientHeight() const {
    return GetHeight();
}

void CWinControl::ClientToScreen(int& x, int& y) const {
    if (QWidget* w = m_impl->widget.data()) {
        // Without a window the coordinates are left unchanged.
        const QPoint p = w->mapToGlobal(QPoint(x, y));
        x = p.x();
        y = p.y();
    }
}

void CWinControl::ScreenToClient(int& x, int& y) const {
    if (QWidget* w = m_impl->widget.data()) {
        const QPoint p = w->mapFromGlobal(QPoint(x, y));
        x = p.x();
        y = p.y();
    }
}

void CWinControl::SetCaption(const CWString& caption) {
    m_impl->caption = caption;
    if (m_impl->widget) {
        ApplyCaption(caption);
    }
}

CWString CWinControl::GetCaption() const {
    // Read from the kept value; only a top-level window shows its caption, as the window title.
    return m_impl->caption;
}

void CWinControl::ApplyCaption(const CWString& caption) {
    if (QWidget* w = m_impl->widget.data(); w && w->isWindow()) {
        w->setWindowTitle(rg_ui::detail::ToQString(ShownName(caption).View()));
    }
}

void CWinControl::Show(bool visible) {
    m_impl->visible = visible;
    if (QWidget* w = m_impl->widget.data()) {
        w->setVisible(visible);
    }
}

bool CWinControl::IsVisible() const noexcept {
    // The requested state; IsShownOnScreen instead asks Qt and is false while a parent is hidden
    // or there is no window.
    return m_impl->visible;
}
bool CWinControl::IsShownOnScreen() const {
    return m_impl->widget && m_impl->widget->isVisible();
}

void CWinControl::Enable(bool enabled) {
    m_impl->enabled = enabled;
    if (QWidget* w = m_impl->widget.data()) {
        w->setEnabled(enabled);
    }
}

bool CWinControl::IsEnabled() const noexcept {
    return m_impl->enabled;
}

void CWinControl::SetFontText(const CWString& fontText) {
    m_impl->fontText = fontText;
    // Empty font text is stored but leaves the widget's current font in place.
    if (QWidget* w = m_impl->widget.data(); w && !fontText.IsEmpty()) {
        w->setFont(rg_ui::detail::FontFromText(fontText));
    }
}

const CWString& CWinControl::GetFontText() const noexcept {
    return m_impl->fontText;
}

void CWinControl::SetTooltip(const CWString& tooltip) {
    m_impl->tooltip = tooltip;
    if (QWidget* w = m_impl->widget.data()) {
        // Unlike the font, an empty tooltip is applied too.
        w->setToolTip(rg_ui::detail::PlainTooltip(tooltip));
    }
}

const CWString& CWinControl::GetTooltip() const noexcept {
    return m_impl->tooltip;
}
void CWinControl::SetUserData(std::intptr_t value) noexcept {
    m_impl->userData = value;
}
std::intptr_t CWinControl::GetUserData() const noexcept {
    return m_impl->userData;
}
std::uint32_t CWinControl::GetStyle() const noexcept {
    return m_impl->style;
}
std::uint32_t CWinControl::GetExStyle() const noexcept {
    return m_impl->exStyle;
}

void CWinControl::ModifyStyle(std::uint32_t remove, std::uint32_t add) {
    Impl& d = *m_impl;
    // Removal happens before addition, so a bit in both ends up set: style 0x3 with remove 0x1 and
    // add 0x4 gives 0x6.
    d.style = (d.style & ~remove) | add;
    if (QWidget* w = d.widget.data()) {
        if (!w->isWindow()) {
            // A tab stop takes the focus by Tab and by click; without it a window
            // keeps what its kind takes (plain controls by click, containers none).
            if (d.style & WS_TABSTOP) {
                w->setFocusPolicy(Qt::StrongFocus);
            } else if ((remove & WS_TABSTOP) && w->focusPolicy() == Qt::StrongFocus) {
                w->setFocusPolicy(Qt::ClickFocus);
            }
        }
        if (auto* native = dynamic_cast<rg_ui::detail::NativeWindow*>(w)) {
            native->SetBorderStyle(d.style, d.exStyle);
        }
    }
}

void CWinControl::ModifyExStyle(std::uint32_t remove, std::uint32_t add) {
    Impl& d = *m_impl;
    d.exStyle = (d.exStyle & ~remove) | add;
    if (QWidget* w = d.widget.data()) {
        // Drops are accepted exactly while WS_EX_ACCEPTFILES is set.
        w->setAcceptDrops((d.exStyle & WS_EX_ACCEPTFILES) != 0);
        if (auto* native = dynamic_cast<rg_ui::detail::NativeWindow*>(w)) {
            native->SetBorderStyle(d.style, d.exStyle);
        }
    }
}

void CWinControl::SetAcceptFiles(bool accept) {
    ModifyExStyle(accept ? 0 : WS_EX_ACCEPTFILES, accept ? WS_EX_ACCEPTFILES : 0);
}
bool CWinControl::GetAcceptFiles() const noexcept {
    return (m_impl->exStyle & WS_EX_ACCEPTFILES) != 0;
}

void CWinControl::SetFocus() {
    if (QWidget* w = m_impl->widget.data()) {
        w->setFocus(Qt::OtherFocusReason);
    }
}

bool CWinControl::HasFocus() const {
    return m_impl->widget && m_impl->widget->hasFocus();
}

void CWinControl::Redraw() {
    if (QWidget* w = m_impl->widget.data()) {
        w->update();
    }
}

void CWinControl::BringToTop() {
    if (QWidget* w = m_impl->widget.data()) {
        w->raise();
    }
}

namespace {

WindowMessage MakeMessage(int window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    WindowMessage m;
    m.Window = window;
    m.Message = message;
    m.WParam = wParam;
    m.LParam = lParam;
    const rg_ui::CursorPosition cursor = rg_ui::GetCursorPosition();
    m.PointX = cursor.x;
    m.PointY = cursor.y;
    return m;
}

} // namespace

std::intptr_t CWinControl::SendMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    // From another thread the handle is looked up again on the GUI thread, so a window destroyed
    // meanwhile yields 0.
    if (!rg_ui::detail::IsGuiThread()) {
        const int handle = GetHandle();
        std::intptr_t result = 0;
        RunOnGuiThreadAndWait([&] { result = SendWindowMessage(handle, message, wParam, lParam); });
        return result;
    }
    if (!HasWindow()) {
        return 0;
    }
    std::intptr_t result = 0;
    // MakeMessage stamps the current cursor position into the message.
    WindowBridge::Dispatch(this, MakeMessage(GetHandle(), message, wParam, lParam), result);
    return result;
}

bool CWinControl::PostMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    // Returns false when the handle names no registered window.
    return PostWindowMessage(GetHandle(), message, wParam, lParam);
}

void CWinControl::SetWindowMenu(rg_CaiChanLei* menu) noexcept {
    m_impl->menu = menu;
}

rg_CaiChanLei* CWinControl::GetWindowMenu() const noexcept {
    return m_impl->trackedMenu ? m_impl->trackedMenu : m_impl->menu;
}

QWidget* CWinControl::CreateNativeWidget(QWidget* parent, const CreateParams& params) {
    (void)params;
    auto* w = new rg_ui::detail::NativeWindow(parent, parent ? Qt::Widget : Qt::Window);
    // A plain control takes focus by click, while a container takes none.
    w->setFocusPolicy(Qt::ClickFocus);
    return w;
}

QWidget* CWinControl::GetNativeWidget() const noexcept {
    return m_impl->widget.data();
}

bool PostWindowMessage(int window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    // Checked when posting, then again when the message runs, since the window may be destroyed in
    // between.
    if (!CWinControl::FromHandle(window)) {
        return false;
    }
    return PostToGuiThread([window, message, wParam, lParam] {
        CWinControl* control = CWinControl::FromHandle(window);
        if (!control) {
            return; // the window went away while the message waited
        }
        WindowMessage m = MakeMessage(window, message, wParam, lParam);
        // A pre-filter result of 0 drops the posted message without dispatch.
        if (rg_ui::detail::LayerHooks::RunPreFilter(m) == 0) {
            return;
        }
        std::intptr_t result = 0;
        WindowBridge::Dispatch(control, m, result);
    });
}

std::intptr_t SendWindowMessage(int window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    if (!rg_ui::detail::IsGuiThread()) {
        std::intptr_t result = 0;
        RunOnGuiThreadAndWait([&] { result = SendWindowMessage(window, message, wParam, lParam); });
        return result;
    }
    CWinControl* control = CWinControl::FromHandle(window);
    // An unknown handle yields 0.
    return control ? control->SendMessage(message, wParam, lParam) : 0;
}
