/*
 * Drives a program under test from outside on an X server, the way a user would. Program puts a
 * copy of the executable in a folder of its own and starts it through QProcess, optionally as an
 * unprivileged user with its own HOME and XDG folders. Free functions find that process's viewable
 * top-level windows by _NET_WM_PID, wait on their titles, send input through xdotool, and read
 * pixels, the clipboard and settings files back. Every X call shares one Display that the driver
 * opens on first use, and an error handler installed at static initialisation lets a window vanish
 * mid-query. Waits hand a condition and a timeout to WaitWithMessagesUntil, and a TitleWatch has
 * to exist before the action whose title changes it should count.
 */
#include "tests/road/RoadDriver.h"

#include "base/MessagePump.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestFiles.h"
#include "tests/support/Xdotool.h"

#include <QStringList>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <set>
#include <vector>

#include <grp.h>
#include <unistd.h>

namespace road {

namespace fs = std::filesystem;

namespace {

// One connection of the driver's own, apart from Qt's.
Display* X() {
    // Opened on the first call and kept for the life of the process; XOpenDisplay(nullptr) takes
    // the server from DISPLAY, so events selected by one helper (TitleWatch) queue on the same
    // connection that every other helper reads.
    static Display* display = XOpenDisplay(nullptr);
    return display;
}

unsigned long CardinalProperty(Window window, const char* name) {
    // A pid is a single CARDINAL. An absent property, a different type or several values all read
    // as 0, so such a window counts as belonging to pid 0.
    const std::vector<unsigned long> values = PropertyValues(window, name, XA_CARDINAL);
    return values.size() == 1 ? values[0] : 0;
}

void Xdotool(const QStringList& arguments) {
    test_support::RunXdotool(arguments);
}

} // namespace

Display* Connection() {
    return X();
}

std::vector<unsigned long> PropertyValues(unsigned long window, const char* name, unsigned long type) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    // The length is counted in 32-bit units, so at most 1024 values are read, and the property is
    // left in place. Xlib hands format-32 data back as an array of long, which is why the cast to
    // unsigned long is right on 64-bit hosts.
    if (XGetWindowProperty(X(), window, XInternAtom(X(), name, False), 0, 1024, False, type, &actual, &format, &count,
                           &after, &data) == Success &&
        data && format == 32)
        values.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
    if (data)
        XFree(data);
    return values;
}

std::string WindowTitle(unsigned long window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    // Only _NET_WM_NAME as UTF8_STRING is read, up to 4096 bytes; a window titled through WM_NAME
    // alone reads as empty.
    if (XGetWindowProperty(X(), window, XInternAtom(X(), "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(X(), "UTF8_STRING", False), &type, &format, &count, &after, &data) == Success &&
        data && format == 8)
        title.assign(reinterpret_cast<char*>(data), count);
    if (data)
        XFree(data);
    return title;
}

Program::~Program() {
    Kill();
}

bool Program::Launch(const fs::path& executable, const fs::path& folder, const fs::path& log,
                     QProcessEnvironment environment) {
    const fs::path copy = folder / executable.filename();
    std::error_code error;
    // An existing file of that name is kept as it is, so a second start into the same folder runs
    // the earlier copy.
    if (!fs::exists(copy)) {
        // A hard link fails across filesystems; the copy is the fallback, and its result
        // overwrites `error`.
        fs::create_hard_link(executable, copy, error);
        if (error)
            fs::copy_file(executable, copy, error);
    }
    if (error)
        return false;
    m_process.setProgram(QString::fromStdString(copy.string()));
    // The driver's own Qt stays off the server; the program goes to it.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_process.setProcessEnvironment(environment);
    m_process.setWorkingDirectory(QString::fromStdString(folder.string()));
    // Both streams append to the same log, so the output of earlier runs stays ahead of this
    // one's.
    m_process.setStandardOutputFile(QString::fromStdString(log.string()), QIODevice::Append);
    m_process.setStandardErrorFile(QString::fromStdString(log.string()), QIODevice::Append);
    m_process.start();
    // Gives the process 10 s to start; false also when the executable could not be run at all.
    return m_process.waitForStarted(10000);
}

bool Program::Start(const fs::path& executable, const fs::path& folder, const fs::path& log) {
    fs::create_directories(folder);
    return Launch(executable, folder, log, QProcessEnvironment::systemEnvironment());
}

bool Program::StartUnprivileged(const fs::path& executable, const fs::path& folder, const fs::path& home,
                                const fs::path& log) {
    constexpr unsigned kNobody = 65534;
    const bool root = geteuid() == 0;
    // Creating home/.local/share also makes home/.local, which is why the ownership loop below
    // names .local separately.
    for (const fs::path& made : {folder, home / ".config", home / ".local/share", home / "runtime"})
        fs::create_directories(made);
    // 0700, the mode XDG requires for a runtime directory.
    fs::permissions(home / "runtime", fs::perms::owner_all);
    // Only root can chown; a non-root driver skips this step and the child modifier, so the
    // program runs as the driver's own user.
    if (root)
        for (const fs::path& given : {folder, home, home / ".config", home / ".local", home / ".local/share",
                                      home / "runtime"})
            if (chown(given.c_str(), kNobody, kNobody) != 0)
                return false;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), QString::fromStdString(home.string()));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString((home / ".config").string()));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString((home / ".local/share").string()));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString((home / "runtime").string()));
    if (root)
        m_process.setChildProcessModifier([parent = getpid()] {
            // In the child, before the program runs: the user, then ending
            // with the test, which the change of user would have undone.
            if (!test_support::BecomeUserTiedTo(parent, kNobody, kNobody))
                _exit(126);
        });
    return Launch(executable, folder, log, environment);
}

bool Program::IsRunning() const {
    return m_process.state() != QProcess::NotRunning;
}

qint64 Program::Pid() const {
    return m_process.processId();
}

int Program::WaitForExit(int timeoutMs) {
    // With no process running it falls straight through to the status of the last run.
    if (IsRunning() && !m_process.waitForFinished(timeoutMs))
        return -1;
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

void Program::Kill() {
    if (IsRunning()) {
        // SIGKILL, then up to 10 s for the process to be reaped, so that state() reads NotRunning
        // afterwards.
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

std::vector<TopWindow> WindowsOf(qint64 pid) {
    std::vector<TopWindow> found;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // Only direct children of the root window are examined; XQueryTree lists them bottom to top,
    // which gives the stacking order.
    if (!XQueryTree(X(), DefaultRootWindow(X()), &root, &parent, &children, &count))
        return found;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        // A window gone since the query fails here with BadWindow (silenced by ToleratedXError).
        // Unmapped and override-redirect windows such as menus and tooltips are skipped.
        if (!XGetWindowAttributes(X(), children[i], &attributes) || attributes.map_state != IsViewable ||
            attributes.override_redirect)
            continue;
        if (static_cast<qint64>(CardinalProperty(children[i], "_NET_WM_PID")) != pid)
            continue;
        // The parent is the root, so the attributes' x and y are already screen coordinates.
        found.push_back(
            {children[i], {attributes.x, attributes.y, attributes.width, attributes.height}, WindowTitle(children[i])});
    }
    if (children)
        XFree(children);
    return found;
}

TopWindow WaitForWindow(qint64 pid, const std::string& titlePrefix, int timeoutMs) {
    TopWindow result;
    WaitWithMessagesUntil(
        [&] {
            for (const TopWindow& window : WindowsOf(pid)) {
                // rfind at position 0 tests for a prefix. An empty prefix matches the first window
                // found; on a timeout `result` keeps id 0.
                if (window.title.rfind(titlePrefix, 0) == 0) {
                    result = window;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return result;
}

bool WaitForWindowGone(qint64 pid, unsigned long id, int timeoutMs) {
    return WaitWithMessagesUntil(
        [&] {
            // Also true once the process has ended, because WindowsOf then finds nothing for it.
            for (const TopWindow& window : WindowsOf(pid))
                if (window.id == id)
                    return false;
            return true;
        },
        timeoutMs);
}

TopWindow WaitForBox(qint64 pid, const std::string& title, int timeoutMs) {
    TopWindow box;
    WaitWithMessagesUntil(
        [&] {
            for (const TopWindow& window : WindowsOf(pid))
                if (window.title == title) {
                    box = window;
                    return true;
                }
            return false;
        },
        timeoutMs);
    return box;
}

bool AnswerBox(qint64 pid, const TopWindow& box, const std::string& keys, int timeoutMs) {
    // windowfocus runs without --sync, so the keys may be sent before focus settles.
    Xdotool({"windowfocus", QString::number(box.id)});
    Key(keys);
    return WaitForWindowGone(pid, box.id, timeoutMs);
}

void RequestClose(unsigned long window) {
    // Zeroed, so data fields left unset go out as 0.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(X(), "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // Per ICCCM, l[0] names the protocol and l[1] its timestamp. With no event mask and no
    // propagation, the event goes to the client that created the window.
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(X(), "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(X(), window, False, NoEventMask, &event);
    // XSendEvent waits for no reply, so without a flush the request could sit in Xlib's buffer.
    XFlush(X());
}

Rect ScreenRect() {
    return {0, 0, DisplayWidth(X(), DefaultScreen(X())), DisplayHeight(X(), DefaultScreen(X()))};
}

// "mousemove --sync" waits for the pointer to move: to where it already
// stands it would wait until xdotool is killed, and the click never comes.
QStringList MoveThere(int x, int y) {
    Window root = 0, child = 0;
    int rootX = -1, rootY = -1, winX = 0, winY = 0;
    unsigned mask = 0;
    XQueryPointer(X(), DefaultRootWindow(X()), &root, &child, &rootX, &rootY, &winX, &winY, &mask);
    // Example: with the pointer at (100, 200), MoveThere(100, 200) returns an empty list and Click
    // sends just "click 1".
    if (rootX == x && rootY == y)
        return {};
    return {"mousemove", "--sync", QString::number(x), QString::number(y)};
}

void Click(int x, int y) {
    Xdotool(MoveThere(x, y) << "click"
                            << "1");
}

void Press(int x, int y) {
    Xdotool(MoveThere(x, y) << "mousedown"
                            << "1");
}

void MoveTo(int x, int y) {
    const QStringList move = MoveThere(x, y);
    // An empty list would run xdotool with no command.
    if (!move.isEmpty())
        Xdotool(move);
}

void Release() {
    Xdotool({"mouseup", "1"});
}

namespace {

// xdotool types a character the keymap lacks by binding a spare keycode to it
// for the moment of the key and then putting the map back: a program that
// reads the key after that (a loaded machine) finds no character on it, and
// the character is lost. Such characters are bound here once, for the life of
// this private server, before they are typed; a few spare keycodes stay free
// for xdotool's own use.
void BindCharactersBeyondTheKeymap(const std::string& text) {
    // The spare keycodes left for xdotool's own temporary bindings.
    constexpr int kKeptSpare = 4;
    Display* display = X();
    int first = 0, last = 0;
    XDisplayKeycodes(display, &first, &last);
    const int codes = last - first + 1;
    int perCode = 0;
    // Entry i of keycode first+code sits at map[code * perCode + i]; `code` below is that 0-based
    // index.
    KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(first), codes, &perCode);
    if (!map || perCode <= 0) {
        return;
    }
    const auto isSpare = [&](int code) {
        for (int i = 0; i < perCode; ++i) {
            if (map[code * perCode + i] != NoSymbol) {
                return false;
            }
        }
        return true;
    };
    std::vector<int> spare;
    // Walks from the highest keycode down, so spare.front() is the highest free one.
    for (int code = codes - 1; code >= 0; --code) {
        if (isSpare(code)) {
            spare.push_back(code);
        }
    }
    // Every keysym already somewhere on the map, so a character that is already there is not bound
    // a second time.
    std::set<KeySym> bound(map, map + static_cast<std::size_t>(codes) * static_cast<std::size_t>(perCode));
    bool changed = false;
    for (const char32_t unit : QString::fromStdString(text).toStdU32String()) {
        // ASCII is taken to be on the keymap already.
        if (unit < 0x80) {
            continue;
        }
        // Latin-1 keysyms are their code points; the rest are Unicode keysyms.
        const KeySym sym = unit <= 0xFF ? KeySym{unit} : (KeySym{0x01000000} | unit);
        // Example: U+00E9 becomes keysym 0xE9 and U+8BFB becomes 0x01008BFB. A character repeated
        // in `text` is found here after its first binding.
        if (bound.count(sym) != 0) {
            continue;
        }
        // Once only four free keycodes remain, the loop stops; every later character is left to
        // xdotool.
        if (spare.size() <= kKeptSpare) {
            break; // xdotool binds the rest for the moment, as before
        }
        const int code = spare.front();
        spare.erase(spare.begin());
        std::vector<KeySym> syms(static_cast<std::size_t>(perCode), NoSymbol);
        // The same keysym goes in the unshifted and shifted columns, so the key gives it whether
        // or not Shift is held.
        syms[0] = sym;
        if (perCode > 1) {
            syms[1] = sym;
        }
        // first + code turns the index back into a keycode.
        XChangeKeyboardMapping(display, first + code, perCode, syms.data(), 1);
        bound.insert(sym);
        changed = true;
    }
    XFree(map);
    if (changed) {
        // Makes the new mapping reach the server before xdotool looks it up.
        XSync(display, False);
    }
}

} // namespace

void Type(const std::string& text) {
    BindCharactersBeyondTheKeymap(text);
    // 30 ms between keys.
    Xdotool({"type", "--delay", "30", QString::fromStdString(text)});
}

void Key(const std::string& keys) {
    Xdotool({"key", QString::fromStdString(keys)});
}

QImage Grab(const Rect& area) {
    // An area reaching outside the root window makes XGetImage fail; the error is printed and an
    // empty image comes back.
    XImage* shot = XGetImage(X(), DefaultRootWindow(X()), area.x, area.y, static_cast<unsigned>(area.w),
                             static_cast<unsigned>(area.h), AllPlanes, ZPixmap);
    if (!shot)
        return {};
    QImage image(area.w, area.h, QImage::Format_RGB32);
    for (int y = 0; y < area.h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < area.w; ++x)
            line[x] = 0xFF000000u | static_cast<QRgb>(XGetPixel(shot, x, y) & 0xFFFFFFu);
    }
    XDestroyImage(shot);
    return image;
}

std::string ClipboardText(int timeoutMs) {
    // One 1×1 window, never mapped, made on the first call and reused, only to receive selection
    // answers.
    static Window requestor = XCreateSimpleWindow(X(), DefaultRootWindow(X()), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(X(), "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(X(), "UTF8_STRING", False);
    // The owner writes its answer into this property on the requestor.
    const Atom property = XInternAtom(X(), "RG_ROAD_CLIPBOARD", False);
    XConvertSelection(X(), clipboard, utf8, property, requestor, CurrentTime);
    XFlush(X());
    bool answered = false, got = false;
    WaitWithMessagesUntil(
        [&] {
            XEvent event;
            // Drains every queued SelectionNotify. Property None means the conversion was refused
            // or the clipboard has no owner.
            while (XCheckTypedWindowEvent(X(), requestor, SelectionNotify, &event)) {
                answered = true;
                got = event.xselection.property != None;
            }
            return answered;
        },
        timeoutMs);
    std::string text;
    // A timeout also ends up here, with empty text.
    if (!got)
        return text;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Delete is True, so the property is removed once read and a later call cannot see this
    // answer. The length allows 2^24 four-byte units.
    if (XGetWindowProperty(X(), requestor, property, 0, 1 << 24, True, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 8)
        text.assign(reinterpret_cast<char*>(data), count);
    if (data)
        XFree(data);
    return text;
}

fs::path SaveArtifact(const QImage& image, const std::string& name) {
    // RG_ARTIFACT_DIR comes from the build.
    const fs::path folder = fs::path(RG_ARTIFACT_DIR) / "road";
    fs::create_directories(folder);
    const fs::path path = folder / name;
    image.save(QString::fromStdString(path.string()), "PNG");
    return path;
}

std::uint32_t ColourAt(const QImage& image, int x, int y) {
    // Out of range gives 0xFF000000; in-range results always have a zero top byte, so the two
    // cannot be confused. Example: pure red reads as 0x000000FF.
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return 0xFF000000u;
    const QRgb rgb = image.pixel(x, y);
    return static_cast<std::uint32_t>(qRed(rgb)) | static_cast<std::uint32_t>(qGreen(rgb)) << 8 |
           static_cast<std::uint32_t>(qBlue(rgb)) << 16;
}

std::string ReadSettingsText(const fs::path& path) {
    const std::string bytes = ReadBytes(path);
    std::u16string units;
    // Pairs bytes little-endian and drops an odd trailing byte. Example: FF FE 41 00 gives units
    // FEFF and 0041; the BOM is dropped, leaving "A".
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                              static_cast<unsigned char>(bytes[i + 1]) << 8));
    if (!units.empty() && units.front() == u'\xFEFF')
        units.erase(0, 1);
    return QString::fromStdU16String(units).toStdString();
}

std::string SettingValue(const std::string& text, const std::string& section, const std::string& key) {
    bool inSection = false;
    size_t start = 0;
    // `<=` lets the last line through even without a trailing newline.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Any line opening with '[' ends the current section.
        if (!line.empty() && line.front() == '[')
            inSection = line == "[" + section + "]";
        else if (inSection && line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
        start = end + 1;
    }
    return {};
}

// Filter-mode reads (steps 2b and 3): the mouse wheel.
void Wheel(int x, int y, int notches) {
    if (notches == 0)
        return;
    // Buttons 4 and 5 are the wheel's up and down. Example: notches −3 sends "click --repeat 3 5".
    Xdotool(MoveThere(x, y) << "click"
                            << "--repeat" << QString::number(notches > 0 ? notches : -notches)
                            << (notches > 0 ? "4" : "5"));
}

} // namespace road

namespace road {

// A click of the right button (the path box edits on it, wherever its
// segments reach).
void RightClick(int x, int y) {
    Xdotool(MoveThere(x, y) << "click"
                            << "3");
}

// A chord pressed the way a hand does it: the modifiers down, the key
// pressed and released, then the modifiers up ("key ctrl+s" lets Ctrl go
// first, and a program that acts on the key's release sees no Ctrl).
void Chord(const std::string& modifiers, const std::string& key) {
    const QString held = QString::fromStdString(modifiers);
    // A single xdotool run, so nothing else interleaves between the key events.
    Xdotool({"keydown", held, "key", QString::fromStdString(key), "keyup", held});
}

} // namespace road

namespace road {
namespace {

// Xlib's default handler ends the process on any error. A window of the
// program may go between XQueryTree and a look at it (a summary box closing,
// a tooltip): the call then fails with BadWindow and its caller skips it.
int ToleratedXError(Display* display, XErrorEvent* error) {
    // Only BadWindow stays quiet; other errors are printed. Returning 0 lets the failing call
    // return in both cases.
    if (error->error_code != BadWindow) {
        char text[128] = {};
        XGetErrorText(display, error->error_code, text, sizeof text);
        std::fprintf(stderr, "road driver: X error %s (request %d)\n", text, error->request_code);
    }
    return 0;
}

// Runs during static initialisation, before any test code. XSetErrorHandler is process-wide, so
// the handler covers this driver's connection from its first request.
const bool g_xErrorsTolerated = [] {
    XSetErrorHandler(ToleratedXError);
    return true;
}();

} // namespace
} // namespace road

namespace road {

// One xdotool run, so the keys are down for the click and up after it.
void ClickWithKeys(const std::string& keys, int x, int y) {
    // The keys go down before the pointer moves and come up only after the click.
    Xdotool(QStringList{"keydown", QString::fromStdString(keys)} << MoveThere(x, y) << "click"
                                                                 << "1"
                                                                 << "keyup" << QString::fromStdString(keys));
}

} // namespace road

namespace road {

void FocusWindow(unsigned long window) {
    // --sync waits until the window actually has the focus.
    Xdotool({"windowfocus", "--sync", QString::number(window)});
}

void QuickChordModifierFirstUp(const std::string& modifier, const std::string& key) {
    const QString m = QString::fromStdString(modifier);
    const QString k = QString::fromStdString(key);
    // Down m, down k, up m, up k, with a 5 ms delay on each.
    Xdotool({"keydown", "--delay", "5", m, "keydown", "--delay", "5", k, "keyup", "--delay", "5", m, "keyup", "--delay",
             "5", k});
}

} // namespace road

namespace road {

TitleWatch::TitleWatch(unsigned long window) : m_window(window) {
    // Events are selected on the driver's connection. The sync makes the selection take effect
    // before the caller acts, so title changes made before this point are never counted.
    XSelectInput(X(), window, PropertyChangeMask);
    XSync(X(), False);
}

TitleWatch::~TitleWatch() {
    // Deselects and then drains what is queued, so a later watch on the same window over this
    // shared connection starts from zero.
    XSelectInput(X(), m_window, NoEventMask);
    XSync(X(), False);
    XEvent event;
    while (XCheckTypedWindowEvent(X(), m_window, PropertyNotify, &event)) {
    }
}

int TitleWatch::Changes() {
    const Atom name = XInternAtom(X(), "_NET_WM_NAME", False);
    // Flushes and waits for the server, so every change it has made so far is in the queue before
    // counting. The count accumulates over calls.
    XSync(X(), False);
    XEvent event;
    while (XCheckTypedWindowEvent(X(), m_window, PropertyNotify, &event))
        if (event.xproperty.atom == name)
            ++m_changes;
    return m_changes;
}

std::string TitleWatch::Title() const {
    // Read fresh from the server each time, not from the events.
    return WindowTitle(m_window);
}

bool WaitForReadEnd(TitleWatch& watch, const std::function<bool()>& listed, int timeoutMs, std::string* why) {
    std::string title;
    bool changed = false, ended = false, shown = false;
    const bool over = WaitWithMessagesUntil(
        [&] {
            changed = watch.Changes() > 0;
            title = watch.Title();
            ended = title.find("读入结束") != std::string::npos;
            // Thanks to short-circuiting, `listed` runs only once a change has been seen and the
            // title carries the end text, never during an earlier read.
            shown = changed && ended && listed();
            return shown;
        },
        timeoutMs);
    // `why` names the first condition missing, in the order: change, end text, rows.
    if (!over && why)
        *why = !changed ? "no read began (the title never changed)"
               : !ended ? "the read did not end; the title says \"" + title + "\""
                        : "the read ended without the rows expected; the title says \"" + title + "\"";
    return over;
}

std::vector<std::string> CloseWindowsBut(qint64 pid, unsigned long keep, int timeoutMs) {
    std::vector<std::string> found;
    // The window list is taken once; windows that open during the loop are not closed.
    for (const TopWindow& window : WindowsOf(pid)) {
        if (window.id == keep)
            continue;
        found.push_back(window.title);
        RequestClose(window.id);
        // Half the timeout goes to the close request, half to Escape. AnswerBox's result is
        // ignored, and the title is reported either way.
        if (!WaitForWindowGone(pid, window.id, timeoutMs / 2))
            AnswerBox(pid, window, "Escape", timeoutMs / 2);
    }
    return found;
}

} // namespace road
