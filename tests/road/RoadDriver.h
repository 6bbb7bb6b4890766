#pragma once
// Drives the real program from outside, the way a user does: starts the
// executable from a program folder of its own, finds its top-level windows on
// the X server, presses and types through xdotool, asks a window to close
// the way a window manager does, and reads the screen back.

#include <QImage>
#include <QProcess>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct _XDisplay; // Xlib's Display

namespace road {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    int CentreX() const { return x + w / 2; }
    int CentreY() const { return y + h / 2; }
};

struct TopWindow {
    unsigned long id = 0;
    Rect frame;
    std::string title; // UTF-8
};

// The running program: one process, its output kept in a log file.
class Program {
public:
    ~Program();
    // Hard-links (or copies) the executable into `folder`, so that folder is
    // its program folder, and starts it there.
    bool Start(const std::filesystem::path& executable, const std::filesystem::path& folder,
               const std::filesystem::path& log);
    // As Start, but as the user "nobody" when the driver runs as root, so
    // permissions hold for the program as for an ordinary user: `home`
    // becomes its home and XDG folders, and `folder` and `home` are handed
    // to it.
    bool StartUnprivileged(const std::filesystem::path& executable, const std::filesystem::path& folder,
                           const std::filesystem::path& home, const std::filesystem::path& log);
    bool IsRunning() const;
    qint64 Pid() const;
    // Waits until the process ended; its exit code, or -1 on a timeout or crash.
    int WaitForExit(int timeoutMs);
    void Kill();

private:
    // Places the executable in `folder` (its program folder) and starts it
    // there on the X server with `environment`.
    bool Launch(const std::filesystem::path& executable, const std::filesystem::path& folder,
                const std::filesystem::path& log, QProcessEnvironment environment);

    QProcess m_process;
};

// The driver's own X connection (Xlib's Display), apart from Qt's.
::_XDisplay* Connection();
// The 32-bit values of a window property of Xlib type `type` (XA_CARDINAL,
// XA_WINDOW...); empty when the window has none.
std::vector<unsigned long> PropertyValues(unsigned long window, const char* name, unsigned long type);
// A window's _NET_WM_NAME (UTF-8); empty when it has none.
std::string WindowTitle(unsigned long window);

// The program's viewable top-level windows, in stacking order.
std::vector<TopWindow> WindowsOf(qint64 pid);
// Waits until a viewable top-level window of `pid` has a title that starts
// with `titlePrefix` (UTF-8); an empty id after `timeoutMs`.
TopWindow WaitForWindow(qint64 pid, const std::string& titlePrefix, int timeoutMs);
// True once no viewable window of `pid` has the id.
bool WaitForWindowGone(qint64 pid, unsigned long id, int timeoutMs);
// What a window manager's close button does: WM_DELETE_WINDOW.
void RequestClose(unsigned long window);
// A message box of the program: a top-level window titled `title`, exactly;
// an empty id after `timeoutMs`. (Its text is only on the screen.)
TopWindow WaitForBox(qint64 pid, const std::string& title, int timeoutMs);
// Gives the box the keyboard and presses `keys` there ("Return", "alt+y"...);
// true once the box is gone.
bool AnswerBox(qint64 pid, const TopWindow& box, const std::string& keys, int timeoutMs);
// The root window's size.
Rect ScreenRect();

// Synthesised input (xdotool).
void Click(int x, int y);
// A drag in parts, so the caller can wait for the program to follow the
// pointer before the button goes up.
void Press(int x, int y);
void MoveTo(int x, int y);
void Release();
void Type(const std::string& text);
void Key(const std::string& keys);

// The screen's pixels in `area` now.
QImage Grab(const Rect& area);
// The X clipboard's text (UTF-8) as its owner gives it; empty without one.
std::string ClipboardText(int timeoutMs);
// Saves to the build's artifacts; the path written.
std::filesystem::path SaveArtifact(const QImage& image, const std::string& name);
// 0x00BBGGRR, the program's COLORREF order.
std::uint32_t ColourAt(const QImage& image, int x, int y);

// Reads a UTF-16LE settings file ("软件配置.ini") as UTF-8.
std::string ReadSettingsText(const std::filesystem::path& path);
// The value of `key` in `section` of such a text; empty when absent.
std::string SettingValue(const std::string& text, const std::string& section, const std::string& key);

// Filter-mode reads (steps 2b and 3): the mouse wheel, for the combo boxes
// that step their item under a turn of the wheel.
// Turns the wheel at (x, y) on the screen: `notches` > 0 away from the user
// (up), < 0 towards the user (down).
void Wheel(int x, int y, int notches);

} // namespace road

namespace road {

// A click of the right button (the path box edits on it, wherever its
// segments reach).
void RightClick(int x, int y);
// A chord pressed the way a hand does it: the modifiers down, the key
// pressed and released, then the modifiers up ("key ctrl+s" lets Ctrl go
// first, and a program that acts on the key's release sees no Ctrl).
void Chord(const std::string& modifiers, const std::string& key);

} // namespace road

namespace road {

// A click with keys held down meanwhile ("ctrl", "shift", "ctrl+shift"), the
// way a user adds a row to a selection.
void ClickWithKeys(const std::string& keys, int x, int y);

} // namespace road

namespace road {

// Gives a top-level window the keyboard focus.
void FocusWindow(unsigned long window);
// A quick chord as a fast hand types it: the modifier down, the key down,
// the modifier let go first, then the key, a few milliseconds apart (each
// held well under 30 ms).
void QuickChordModifierFirstUp(const std::string& modifier, const std::string& key);

} // namespace road

namespace road {

// Counts the changes of a top-level window's title (_NET_WM_NAME) from the
// watch's making on. A read names its folder in the title as it starts and
// its end after, so a read begun after the watch shows as changes, and an
// end hint left by an earlier read does not pass for its end.
class TitleWatch {
public:
    explicit TitleWatch(unsigned long window);
    ~TitleWatch();
    TitleWatch(const TitleWatch&) = delete;
    TitleWatch& operator=(const TitleWatch&) = delete;
    // The changes seen so far.
    int Changes();
    std::string Title() const;

private:
    unsigned long m_window;
    int m_changes = 0;
};

// Waits until a read begun after `watch` was made is over: the title changed
// since, it says "读入结束", and `listed` (what the read must have listed, as
// the screen shows it) holds. False after `timeoutMs`; `why` then says what
// was missing. A button pressed while a read runs acts on a list that is
// not there yet (and may open a box that blocks every later step).
bool WaitForReadEnd(TitleWatch& watch, const std::function<bool()>& listed, int timeoutMs, std::string* why);

// Closes every viewable top-level window of `pid` but `keep` (a box or window
// a failed step left open, which would block the steps after it); the titles
// of those found. Each gets the window manager's close request, then Escape.
std::vector<std::string> CloseWindowsBut(qint64 pid, unsigned long keep, int timeoutMs);

} // namespace road
