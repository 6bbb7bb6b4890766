#pragma once
// CWinControl: the base of every object that owns a native window.
//
// The object exists before its window: properties set while there is no
// window (position, size, caption, visibility, enabled state, font, tooltip,
// styles, accepted drops) are kept and applied when the window is created.
// The window is a QWidget private to this layer; its Qt events become the
// Win32 window messages of WinDefs.h and reach OnWindowMessage, which fires
// the events below.
//
// Events fire only while the window listener is attached: an owner binds a
// handler and then calls AttachListener() (binding alone does not attach).
// Every event is fired as handler(owner, control, user word, arguments...)
// on the GUI thread; a handler result other than 0 consumes the message, so
// the native window's own handling of it is skipped. The "any window
// message" event is fired first, for every message.

#include "base/CBaseObject.h"
#include "base/CWString.h"
#include "base/Event.h"
#include "base/ui/DisplayScale.h"
#include "base/ui/WinDefs.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class QWidget;
class CWinControl;
class rg_CaiChanLei;
namespace rg_ui::detail {
class WindowBridge;
struct ControlAccess;
} // namespace rg_ui::detail

// CW_USEDEFAULT: the class's default position or size.
inline constexpr int kDefaultCoordinate = INT_MIN;

struct CreateParams {
    CWinControl* Parent = nullptr; // nullptr: a top-level window
    int Left = kDefaultCoordinate;
    int Top = kDefaultCoordinate;
    int Width = kDefaultCoordinate;
    int Height = kDefaultCoordinate;
    int Id = 0;
    std::uint32_t Style = 0;
    std::uint32_t ExStyle = 0;
};

class CWinControl : public CBaseObject {
    RG_OBJECT(CWinControl, CBaseObject, u"rg_runtime::CWinControl")

public:
    CWinControl();
    ~CWinControl() override;
    CWinControl(const CWinControl&) = delete;
    CWinControl& operator=(const CWinControl&) = delete;

    // The window part's copy: the kept properties and TagText, never the
    // window, the handle or the event bindings. Applied at once when this
    // object has a window.
    void CopyFrom(const CWinControl& other);
    // Detaches the window listener before an assignment copies into this object.
    void BeforeAssign(const CBaseObject& source) override;

    // Slot 18: creates the native window (FillCreateParams, ApplyDefaultGeometry,
    // the window, the kept properties, AfterCreate). False when the window
    // exists already, the parent has no window, or no application runs.
    virtual bool CreateWnd(const CreateParams& params);
    // Slot 19: lets a class adjust styles before the window is made.
    virtual void FillCreateParams(CreateParams& params);
    // Slot 20: replaces default coordinates (kDefaultCoordinate): children at
    // 0, 0 with size 0 x 0 unless a derived class knows better.
    virtual void ApplyDefaultGeometry(CreateParams& params);
    // Slot 21: the window exists; fires Created.
    virtual void AfterCreate();
    // Slot 22: the window procedure. True when the message was consumed; the
    // result then holds the reply.
    virtual bool OnWindowMessage(const WindowMessage& message, std::intptr_t& result);
    // Slots 23-25: the window listener through which the events fire.
    virtual void AttachListener();
    virtual void DetachListener();
    virtual bool IsListenerAttached() const;

    // Creates the window as a child of `parent` (or top-level when nullptr).
    // A new child lies below the siblings made before it, as on Windows.
    bool Create(CWinControl* parent, int left, int top, int width, int height, int id = 0, std::uint32_t style = 0,
                std::uint32_t exStyle = 0);
    // Destroys the window (WM_DESTROY first, then the child windows); the
    // object and its kept properties stay.
    void DestroyWnd();
    bool HasWindow() const noexcept;
    // The stable integer handle of the window, 0 without one. Handles are
    // never reused during a run.
    int GetHandle() const noexcept;
    int GetId() const noexcept;
    CWinControl* GetParentControl() const;
    // True for a window inside another window (WS_CHILD), false for a
    // top-level window or without a window.
    bool IsChildWindow() const;
    // SetParent: moves the child window into another window, keeping its
    // position numbers (now relative to the new parent), size and visibility.
    // False when either has no window or this is a top-level window.
    bool SetParentControl(CWinControl& parent);
    // The control whose window has this handle, or nullptr.
    static CWinControl* FromHandle(int handle);

    // Geometry in logical pixels, relative to the parent's client area (the
    // screen for top-level windows; for them the size is the client size).
    void Move(int left, int top, int width, int height);
    void SetPosition(int left, int top);
    void SetSize(int width, int height);
    int GetLeft() const;
    int GetTop() const;
    int GetWidth() const;
    int GetHeight() const;
    int GetClientWidth() const;
    int GetClientHeight() const;
    void ClientToScreen(int& x, int& y) const;
    void ScreenToClient(int& x, int& y) const;

    // The window text: a form's title; a native text control's text.
    virtual void SetCaption(const CWString& caption);
    virtual CWString GetCaption() const;

    void Show(bool visible = true);
    void Hide() { Show(false); }
    // The visibility the program asked for (a child of a hidden parent may be
    // "visible" and still not on screen).
    bool IsVisible() const noexcept;
    bool IsShownOnScreen() const;
    void Enable(bool enabled = true);
    bool IsEnabled() const noexcept;

    // The font as a FontText; empty keeps the system font.
    void SetFontText(const CWString& fontText);
    const CWString& GetFontText() const noexcept;
    void SetTooltip(const CWString& tooltip);
    const CWString& GetTooltip() const noexcept;

    // GWL_USERDATA.
    void SetUserData(std::intptr_t value) noexcept;
    std::intptr_t GetUserData() const noexcept;

    std::uint32_t GetStyle() const noexcept;
    std::uint32_t GetExStyle() const noexcept;
    void ModifyStyle(std::uint32_t remove, std::uint32_t add);
    void ModifyExStyle(std::uint32_t remove, std::uint32_t add);

    // DragAcceptFiles: files dropped on the window arrive as WM_DROPFILES and
    // the FilesDropped event, with full local paths.
    void SetAcceptFiles(bool accept);
    bool GetAcceptFiles() const noexcept;

    void SetFocus();
    bool HasFocus() const;
    // Asks for a repaint of the whole window.
    void Redraw();
    // Moves the window above its siblings (or other windows).
    void BringToTop();

    // Runs the message through this window's procedure now (GUI thread; other
    // threads wait until it ran). 0 when there is no window.
    std::intptr_t SendMessage(unsigned message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
    // Queues the message; it arrives after the current handler returns.
    // False when there is no window.
    bool PostMessage(unsigned message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);

    // The window's menu (not owned): WM_COMMAND from it names it as the menu.
    void SetWindowMenu(rg_CaiChanLei* menu) noexcept;
    rg_CaiChanLei* GetWindowMenu() const noexcept;

    // A free text for the owner's use (settings binders keep it).
    CWString TagText;

    // Events, in slot order. Mouse: (x, y in client coordinates, modifiers);
    // wheel: (notches, positive away from the user; modifiers); keys: (virtual
    // key, modifiers); character: (UTF-16 code unit, modifiers); any message:
    // (message, wParam, lParam); files dropped: (full paths).
    EventSlot<int, int, int, int> LeftButtonDown;
    EventSlot<int, int, int, int> LeftButtonUp;
    EventSlot<int, int, int, int> LeftDoubleClick;
    EventSlot<int, int, int, int> RightButtonDown;
    EventSlot<int, int, int, int> RightButtonUp;
    EventSlot<int, int, int, int> MiddleButtonDown;
    EventSlot<int, int, int, int> MiddleButtonUp;
    EventSlot<int, int, int, int> MouseMove;
    EventSlot<int, int, int> MouseWheel;
    EventSlot<int, int, int> KeyDown;
    EventSlot<int, int, int> KeyUp;
    EventSlot<int> FocusGained;
    EventSlot<int> FocusLost;
    EventSlot<int, int, int> Character;
    EventSlot<int, unsigned, std::uintptr_t, std::intptr_t> AnyMessage;
    EventSlot<int> Created;
    EventSlot<int, const std::vector<CWString>&> FilesDropped;

protected:
    // Makes the native window. The default is the layer's plain window; native
    // controls return their own widget (the layer forwards its events).
    virtual QWidget* CreateNativeWidget(QWidget* parent, const CreateParams& params);
    // The native window, nullptr without one.
    QWidget* GetNativeWidget() const noexcept;
    // Puts a kept caption on the native window (default: a top-level
    // window's title).
    virtual void ApplyCaption(const CWString& caption);
    // Fires an event only while the listener is attached (0 otherwise).
    template <typename Slot, typename... A> int FireIfListening(const Slot& slot, A&&... args) {
        return IsListenerAttached() ? slot.Fire(this, std::forward<A>(args)...) : 0;
    }

private:
    friend class rg_ui::detail::WindowBridge;
    friend struct rg_ui::detail::ControlAccess;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Posting and sending by handle. Post works from any thread; false when the
// handle names no window (or no application runs).
bool PostWindowMessage(int window, unsigned message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
std::intptr_t SendWindowMessage(int window, unsigned message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
