// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/x_desktop.h"

#include <sys/wait.h>

#include <stdexcept>
#include <thread>

// Xlib last: its macros (None, Bool, Status) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Runs an X server for a test, with an optional window manager and tray host, and finds and drives
// the windows on it. Window searches go over one Xlib connection, opened by the constructor and
// closed by EndServer or the destructor, so they must come before EndServer. Each search walks the
// window tree afresh: Children reads one level, TopLevels looks through the window manager's
// frames, and Described fills in the result. The waiting calls repeat such a search through
// WaitFor, while input and screenshots run as separate tools through RunTool.
constexpr auto kPoll = 5ms;
constexpr auto kToolLimit = 10s;

// Windows come and go while the tree is walked; a request about one that has gone is no error
// of the test's.
int IgnoreXError(Display*, XErrorEvent*) {
    // Xlib ignores this value. What matters is that its default handler, which ends the process,
    // does not run; a failed query then shows in its own return value.
    return 0;
}

Display* AsDisplay(void* display) {
    return static_cast<Display*>(display);
}

// Gives nothing when the window has no _NET_WM_PID, or when the property is not a single 32-bit
// CARDINAL.
std::optional<pid_t> WindowPid(Display* display, Window window) {
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<pid_t> pid;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && format == 32 && count == 1) {
        // Xlib hands over format 32 items as longs, eight bytes each on 64-bit Linux, so the value
        // is read through unsigned long and then narrowed.
        pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
    }
    // Xlib may have allocated the data even when the checks above turned it down, so it is freed
    // outside them.
    if (data != nullptr) {
        XFree(data);
    }
    return pid;
}

// The bytes of WM_NAME as they are stored, with no conversion of their encoding; empty when the
// window has no name or has gone.
std::string WindowTitle(Display* display, Window window) {
    XTextProperty text{};
    std::string title;
    if (XGetWMName(display, window, &text) != 0 && text.value != nullptr) {
        title.assign(reinterpret_cast<const char*>(text.value), text.nitems);
        XFree(text.value);
    }
    return title;
}

}  // namespace

// A window as one look at the tree found it. It holds no claim on the window, which may be gone by
// the time the node is used. `popup` is the override-redirect flag: the window manager leaves such
// windows alone.
struct XDesktop::Node {
    unsigned long id = 0;
    std::optional<pid_t> pid;
    bool viewable = false;
    bool popup = false;
};

XDesktop::XDesktop(const std::string& workDir, TrayHost trayHost, WindowManager windowManager,
                   QSize screen)
    : m_workDir(workDir) {
    // -displayfd picks a display no other server holds and writes its number once it listens.
    // On a loaded machine Xvfb now and then fails to compile its keymap and ends at once; a new
    // server then starts, so it gets a bounded number of tries.
    const std::string size =
        std::to_string(screen.width()) + "x" + std::to_string(screen.height()) + "x24";
    // Descriptor 1 is the server's standard output, so its first line is the display number: "7"
    // gives the display name ":7". An empty line means this try failed, and the next server takes
    // its place in m_server.
    std::string number;
    for (int attempt = 0; attempt < 3 && number.empty(); ++attempt) {
        m_server = std::make_unique<ProgramProcess>(
            "/usr/bin/Xvfb", workDir,
            ProgramOptions{
                {"-displayfd", "1", "-screen", "0", size, "-nolisten", "tcp"}, {}, "xvfb-"});
        number = m_server->WaitForFirstLine(10s);
    }
    if (number.empty()) {
        throw std::runtime_error("Xvfb did not start:\n" + m_server->StandardError());
    }
    m_displayName = ":" + number;
    // The handler holds for the whole process, not for this display alone.
    XSetErrorHandler(IgnoreXError);
    m_display = XOpenDisplay(m_displayName.c_str());
    if (m_display == nullptr) {
        throw std::runtime_error("cannot open display " + m_displayName);
    }
    if (windowManager == WindowManager::Openbox) {
        m_windowManager = std::make_unique<ProgramProcess>(
            "/usr/bin/openbox", workDir,
            ProgramOptions{{"--sm-disable"}, {DisplayVariable()}, "wm-"});
        // It manages the screen once it owns the screen's window manager selection.
        Display* display = AsDisplay(m_display);
        // The 0 is the screen's number; the server is given only screen 0.
        const Atom selection = XInternAtom(display, "WM_S0", False);
        if (!WaitFor(10s, [&] { return XGetSelectionOwner(display, selection) != 0L; })) {
            throw std::runtime_error("openbox took no window manager selection:\n" +
                                     m_windowManager->StandardError());
        }
        if (!WindowManagerFrames()) {
            throw std::runtime_error("openbox framed no window:\n" +
                                     m_windowManager->StandardError());
        }
    }
    // Started last, so that a requested window manager already frames windows when the tray's own
    // window appears.
    if (trayHost == TrayHost::XEmbed) {
        StartTrayHost();
    }
}

// Returns as soon as the process is started. Unlike the constructor, it waits neither for the
// selection nor for a framed window, so the caller must not count on frames yet.
void XDesktop::LaunchWindowManager() {
    m_windowManager = std::make_unique<ProgramProcess>(
        "/usr/bin/openbox", m_workDir,
        ProgramOptions{{"--sm-disable"}, {DisplayVariable()}, "wm-"});
}

// True when there was no window manager or it ended within ten seconds of SIGTERM. The pointer is
// cleared either way, because TopLevels takes it as the sign that windows may sit inside frames.
bool XDesktop::EndWindowManager() {
    if (!m_windowManager) {
        return true;
    }
    m_windowManager->Signal(SIGTERM);
    const bool ended = m_windowManager->WaitForExit(10s).has_value();
    m_windowManager.reset();
    return ended;
}

// Maps a one-pixel window and polls until its parent is no longer the root, which means the window
// manager has put it in a frame; false after ten seconds without that.
bool XDesktop::WindowManagerFrames() {
    // Openbox takes the selection early in its start-up, and a request that comes during the
    // rest of it (a program's first map) stays unread until some later event wakes it: under
    // load the program's window then never appears. It manages the screen once it has framed a
    // window of ours; a change of a root property wakes it for each look.
    Display* display = AsDisplay(m_display);
    const Window root = DefaultRootWindow(display);
    const Window probe = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    XMapWindow(display, probe);
    const Atom wake = XInternAtom(display, "_TETHRIN_TEST_WAKE", False);
    // A long, because Xlib reads format 32 property data as longs.
    long looks = 0;
    const bool framed = WaitFor(10s, [&] {
        ++looks;
        XChangeProperty(display, root, wake, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&looks), 1);
        Window rootReturn = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        const bool queried =
            XQueryTree(display, probe, &rootReturn, &parent, &children, &count) != 0;
        if (children != nullptr) {
            XFree(children);
        }
        // A failed query leaves parent at 0, which also differs from the root and would pass for a
        // frame without the first check.
        return queried && parent != root;
    });
    XDestroyWindow(display, probe);
    XDeleteProperty(display, root, wake);
    // Waits until the server has handled the two requests above, so that no later walk of the tree
    // meets the probe.
    XSync(display, False);
    return framed;
}

// Does nothing when a tray host was already started, so a test may call it after the constructor
// has. Otherwise it returns only once the tray can take icons, and throws after ten seconds
// without that.
void XDesktop::StartTrayHost() {
    if (m_trayHost) {
        return;
    }
    m_trayHost = std::make_unique<ProgramProcess>(
        "/usr/bin/trayer", m_workDir,
        ProgramOptions{
            {"--edge", "top", "--align", "left", "--widthtype", "request", "--height", "32",
             "--SetDockType", "false", "--SetPartialStrut", "false", "--transparent", "false"},
            {DisplayVariable()},
            "trayer-"});
    // The tray is there for icons once it owns the screen's tray selection.
    Display* display = AsDisplay(m_display);
    const Atom selection = XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False);
    const bool owned = WaitFor(10s, [&] { return XGetSelectionOwner(display, selection) != 0L; });
    if (!owned) {
        throw std::runtime_error("trayer took no tray selection:\n" + m_trayHost->StandardError());
    }
}

void XDesktop::EndServer(int signo) {
    // The connection is closed before the server is signalled, since Xlib ends the whole process
    // when it finds its connection broken. The null pointer keeps the destructor from closing it
    // again.
    if (m_display != nullptr) {
        XCloseDisplay(AsDisplay(m_display));
        m_display = nullptr;
    }
    m_server->Signal(signo);
    m_server->WaitForExit(5s);
}

XDesktop::~XDesktop() {
    // Clients first, so that the server does not end under them.
    m_trayHost.reset();
    m_windowManager.reset();
    if (m_display != nullptr) {
        XCloseDisplay(AsDisplay(m_display));
    }
    m_server->Signal(SIGTERM);
    m_server->WaitForExit(5s);
}

// Calls `found` until its result is true, or holds a value if it is an optional, with a pause of 5
// ms between looks. The deadline is checked after the look, so even a limit of 0 gets one, and on
// a timeout the last false or empty result is returned.
template <typename Found>
auto XDesktop::WaitFor(std::chrono::milliseconds limit, Found found) -> decltype(found()) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
        auto result = found();
        if (result || Clock::now() >= deadline) {
            return result;
        }
        std::this_thread::sleep_for(kPoll);
    }
}

// The direct children only, in the server's stacking order from the bottom up. Empty when the
// parent has gone.
std::vector<XDesktop::Node> XDesktop::Children(unsigned long parent) {
    Display* display = AsDisplay(m_display);
    Window rootReturn = 0, parentReturn = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Node> nodes;
    if (XQueryTree(display, parent, &rootReturn, &parentReturn, &children, &count) == 0) {
        return nodes;  // gone
    }
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        // The child went away after the tree was read; the others still count.
        if (XGetWindowAttributes(display, children[i], &attributes) == 0) {
            continue;
        }
        nodes.push_back({children[i], WindowPid(display, children[i]),
                         attributes.map_state == IsViewable, attributes.override_redirect != 0});
    }
    if (children != nullptr) {
        XFree(children);
    }
    return nodes;
}

// Gives the programs' own windows, not the frames around them. Under a window manager, a root
// child with a pid, such as a popup, is listed itself, and one without is taken for a frame and
// replaced by those of its children that have a pid. With no window manager every root child is
// listed, pid or not. Hidden windows are included, so callers check `viewable`.
std::vector<XDesktop::Node> XDesktop::TopLevels() {
    std::vector<Node> tops;
    for (const Node& node : Children(DefaultRootWindow(AsDisplay(m_display)))) {
        if (node.pid || !m_windowManager) {
            tops.push_back(node);
            continue;
        }
        // A frame holds its client, whose own window is viewable only while the frame is.
        for (const Node& child : Children(node.id)) {
            if (child.pid) {
                tops.push_back(child);
            }
        }
    }
    return tops;
}

// Queries the window anew, so the result is of this moment rather than of the walk that found the
// node. For a window that has gone meanwhile, the title is empty and the size stays 0 by 0.
XWindow XDesktop::Described(const Node& node) {
    Display* display = AsDisplay(m_display);
    XWindow window;
    window.id = node.id;
    window.popup = node.popup;
    window.title = WindowTitle(display, node.id);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, node.id, &attributes);
    int x = 0, y = 0;
    Window child = 0;
    // A framed window's own x and y are relative to its frame, so its corner is translated to root
    // coordinates. The rectangle thus covers the client area, without the window manager's
    // decoration, and its points can be passed to Click.
    XTranslateCoordinates(display, node.id, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    window.frame = QRect(x, y, attributes.width, attributes.height);
    return window;
}

// Searches depth first, with `pending` as the stack of windows whose children are still to be
// read. The icon may be nested at any depth, because the tray host can wrap it in windows of its
// own.
std::optional<XWindow> XDesktop::TrayIconOf(pid_t pid) {
    if (!m_trayHost) {
        return std::nullopt;
    }
    // The icon is the program's window somewhere below one of the tray host's top-levels.
    std::vector<Node> pending;
    for (const Node& top : TopLevels()) {
        if (top.pid == m_trayHost->Pid() && top.viewable) {
            pending.push_back(top);
        }
    }
    while (!pending.empty()) {
        const Node next = pending.back();
        pending.pop_back();
        for (const Node& child : Children(next.id)) {
            // Nothing below an unmapped window is on screen, so its whole branch is dropped.
            if (!child.viewable) {
                continue;
            }
            if (child.pid == pid) {
                return Described(child);
            }
            pending.push_back(child);
        }
    }
    return std::nullopt;
}

std::optional<XWindow> XDesktop::WaitForTrayIcon(pid_t pid, std::chrono::milliseconds limit) {
    return WaitFor(limit, [&] { return TrayIconOf(pid); });
}

bool XDesktop::WaitForNoTrayIcon(pid_t pid, std::chrono::milliseconds limit) {
    // With no tray host TrayIconOf finds nothing, so this is true at the first look.
    return WaitFor(limit, [&] { return !TrayIconOf(pid).has_value(); });
}

// Only windows on screen at this look. One that is unmapped or minimised is left out, so
// WaitForNoWindow and WaitForNoPopup are met by hiding a window as well as by closing it.
std::vector<XWindow> XDesktop::TopLevelWindowsOf(pid_t pid) {
    std::vector<XWindow> windows;
    for (const Node& node : TopLevels()) {
        if (node.viewable && node.pid == pid) {
            windows.push_back(Described(node));
        }
    }
    return windows;
}

// The title must match exactly, and popups are passed over even when theirs does.
std::optional<XWindow> XDesktop::WaitForWindow(pid_t pid, const std::string& title,
                                               std::chrono::milliseconds limit) {
    return WaitFor(limit, [&]() -> std::optional<XWindow> {
        for (const XWindow& window : TopLevelWindowsOf(pid)) {
            if (!window.popup && window.title == title) {
                return window;
            }
        }
        return std::nullopt;
    });
}

std::optional<XWindow> XDesktop::WaitForPopup(pid_t pid, std::chrono::milliseconds limit) {
    return WaitFor(limit, [&]() -> std::optional<XWindow> {
        for (const XWindow& window : TopLevelWindowsOf(pid)) {
            if (window.popup) {
                return window;
            }
        }
        return std::nullopt;
    });
}

// Reads the root's children directly and ignores the pid, so it also finds a popup that carries
// none; under a window manager TopLevels would take that one for a frame.
std::optional<XWindow> XDesktop::WaitForPopupTitled(const std::string& title,
                                                    std::chrono::milliseconds limit) {
    return WaitFor(limit, [&]() -> std::optional<XWindow> {
        for (const Node& node : Children(DefaultRootWindow(AsDisplay(m_display)))) {
            if (node.viewable && node.popup) {
                if (XWindow window = Described(node); window.title == title) {
                    return window;
                }
            }
        }
        return std::nullopt;
    });
}

bool XDesktop::WaitForNoWindow(pid_t pid, const std::string& title,
                               std::chrono::milliseconds limit) {
    return WaitFor(limit, [&] {
        for (const XWindow& window : TopLevelWindowsOf(pid)) {
            if (!window.popup && window.title == title) {
                return false;
            }
        }
        return true;
    });
}

// Every popup of the program must be gone, whatever its title.
bool XDesktop::WaitForNoPopup(pid_t pid, std::chrono::milliseconds limit) {
    return WaitFor(limit, [&] {
        for (const XWindow& window : TopLevelWindowsOf(pid)) {
            if (window.popup) {
                return false;
            }
        }
        return true;
    });
}

// Runs the tool to its end, so its requests have been made when this returns. Throws when it
// outlasts the ten seconds, is ended by a signal or exits with anything but 0.
void XDesktop::RunTool(const std::string& tool, const std::vector<std::string>& arguments) {
    ProgramProcess process(tool, m_workDir, {arguments, {DisplayVariable()}, "tool-"});
    const std::optional<int> status = process.WaitForExit(kToolLimit);
    // The status is in the form wait gives: the exit code in it means something only after
    // WIFEXITED.
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
        throw std::runtime_error(tool + " failed:\n" + process.StandardError());
    }
}

// Sends the message a window manager sends when the user clicks the close box. It only asks: the
// program may hide the window, show a question or ignore it, so the caller has to wait for the
// outcome.
void XDesktop::PressCloseBox(const XWindow& window) {
    Display* display = AsDisplay(m_display);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window.id;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    XSendEvent(display, window.id, False, NoEventMask, &event);
    // No reply is awaited, so without the flush the event could stay in Xlib's buffer.
    XFlush(display);
}

// The window manager keeps this property on the windows it manages. Its first item is the state,
// the only one used here; nothing is returned while the property is missing.
std::optional<XDesktop::WmState> XDesktop::WmStateOf(const XWindow& window) {
    Display* display = AsDisplay(m_display);
    const Atom stateAtom = XInternAtom(display, "WM_STATE", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<WmState> state;
    if (XGetWindowProperty(display, window.id, stateAtom, 0, 2, False, stateAtom, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && format == 32 && count >= 1) {
        state = static_cast<WmState>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data != nullptr) {
        XFree(data);
    }
    return state;
}

bool XDesktop::WaitForWmState(const XWindow& window, WmState state,
                              std::chrono::milliseconds limit) {
    // An empty result equals no state, so a window without the property is waited on until the
    // limit.
    return WaitFor(limit, [&] { return WmStateOf(window) == state; });
}

// Needs a running window manager, which is what carries out the activation; --sync holds the tool
// until the window is active.
void XDesktop::Activate(const XWindow& window) {
    RunTool("/usr/bin/xdotool", {"windowactivate", "--sync", std::to_string(window.id)});
}

// `at` is in root coordinates. Buttons have X's numbers: 1 is left, 2 middle and 3 right.
void XDesktop::Click(QPoint at, int button) {
    RunTool("/usr/bin/xdotool", {"mousemove", std::to_string(at.x()), std::to_string(at.y()),
                                 "click", std::to_string(button)});
}

// Both clicks come from one run of the tool with no delay between them. Two calls of Click would
// start a process each, and on a slow machine the gap could exceed the double-click time.
void XDesktop::DoubleClick(QPoint at, int button) {
    RunTool("/usr/bin/xdotool", {"mousemove", std::to_string(at.x()), std::to_string(at.y()),
                                 "click", "--repeat", "2", "--delay", "0", std::to_string(button)});
}

void XDesktop::MovePointer(QPoint to) {
    RunTool("/usr/bin/xdotool", {"mousemove", std::to_string(to.x()), std::to_string(to.y())});
}

void XDesktop::PressKey(const XWindow& window, const std::string& key) {
    PressKeys(window, {key});
}

// All keys go in one run, pressed in order 20 ms apart, under xdotool's names, such as "Return" or
// "ctrl+a". Modifiers held down at the time are released first, so they do not alter the keys.
void XDesktop::PressKeys(const XWindow& window, const std::vector<std::string>& keys) {
    // No window manager hands out the focus here: give it to the window, then type.
    std::vector<std::string> arguments = {
        "windowfocus", "--sync", std::to_string(window.id), "key", "--clearmodifiers",
        "--delay",     "20"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    RunTool("/usr/bin/xdotool", arguments);
}

// The text is one argument and its characters are typed as they are, so "Return" here types six
// letters, where PressKeys would press the key.
void XDesktop::TypeText(const XWindow& window, const std::string& text) {
    RunTool("/usr/bin/xdotool", {"windowfocus", "--sync", std::to_string(window.id), "type",
                                 "--clearmodifiers", "--delay", "20", text});
}

// Leaves the focus as it is, so the keys go to whatever window has it. The caller must have set
// the focus before.
void XDesktop::TypeKeys(const std::vector<std::string>& keys) {
    std::vector<std::string> arguments = {"key", "--delay", "20"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    RunTool("/usr/bin/xdotool", arguments);
}

// Takes the whole screen, not one window. The picture stays in the work folder, and a later one of
// the same name replaces it.
QImage XDesktop::Screenshot(const std::string& name) {
    const std::string path = m_workDir + "/" + name + ".png";
    RunTool("/usr/bin/import", {"-window", "root", path});
    QImage image(QString::fromStdString(path));
    if (image.isNull()) {
        throw std::runtime_error("cannot read " + path);
    }
    return image;
}
