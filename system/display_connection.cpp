// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/display_connection.h"

#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>
#include <QMetaObject>
#include <QString>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The longest any exit of the program's takes, whatever its workers are stuck in.
constexpr auto kMainThreadLimit = 3500ms;

// What Qt 6 says last, before it ends the process (Qt's xcb plugin from the event loop; the
// Wayland plugin from its event thread or from the event loop, whichever sees it first).
constexpr std::array<std::string_view, 3> kLossMessages = {
    "The X11 connection broke", "The Wayland connection broke",
    "The Wayland connection experienced a fatal error"};
// What Qt says when it cannot start a platform, before its fatal message.
constexpr std::string_view kNoPlatform = "no Qt platform plugin could be initialized";
constexpr std::string_view kAvailable = "Available platform plugins are: ";
constexpr std::string_view kNotFound = "Could not find the Qt platform plugin \"";
constexpr std::string_view kNotLoaded = "Could not load the Qt platform plugin \"";
constexpr std::string_view kNoXDisplay = "could not connect to display ";

// A message with copies of what its context points to, to be passed on later.
struct HeldMessage {
    QtMsgType type;
    std::optional<std::string> file;
    int line;
    std::optional<std::string> function;
    std::optional<std::string> category;
    QString text;
};

std::optional<std::string> Copy(const char* text) {
    return text != nullptr ? std::optional<std::string>(text) : std::nullopt;
}

const char* Pointer(const std::optional<std::string>& text) {
    return text ? text->c_str() : nullptr;
}

std::mutex mutex;
// Tells a thread that saw the loss that the main thread has begun the program's end.
std::condition_variable endBegun;
QtMessageHandler previousHandler = nullptr;
std::string program;
std::thread::id mainThread;
bool opening = false;
std::vector<HeldMessage> held;
// Null but on X.
xcb_connection_t* xConnection = nullptr;
bool lost = false;
bool posted = false;
bool ending = false;
// Main thread only.
std::function<void()> onLostCallback;

// Ends the process with what it wrote flushed, skipping every destructor still to run: Qt's
// display is gone, and threads of Qt's and the program's may still run in what they would free.
[[noreturn]] void EndNow() {
    std::fflush(nullptr);
    std::_Exit(1);
}

void Say(const std::string& line) {
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

std::string Join(const std::vector<std::string>& parts, const char* between) {
    std::string joined;
    for (const std::string& part : parts) {
        joined += (joined.empty() ? "" : between) + part;
    }
    return joined;
}

// The name in quotes that follows `prefix` at the start of `text`, if it starts so.
std::optional<std::string> QuotedAfter(std::string_view text, std::string_view prefix) {
    if (!text.starts_with(prefix)) {
        return std::nullopt;
    }
    text.remove_prefix(prefix.size());
    return std::string(text.substr(0, text.find('"')));
}

std::string WaylandDisplayName() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    // libwayland's own default
    return name != nullptr && *name != '\0' ? name : "wayland-0";
}

// What a platform Qt has but could not start would have opened.
std::string Unopened(const std::string& platform, const std::optional<std::string>& xDisplay) {
    if (platform == "xcb" && xDisplay) {
        return xDisplay->empty() ? "an X display (DISPLAY is not set)"
                                 : "the X display " + *xDisplay;
    }
    if (platform.starts_with("wayland")) {
        return "the Wayland display " + WaylandDisplayName();
    }
    return "Qt's " + platform + " platform";
}

// Qt's fatal message lists the platforms it has: "Available platform plugins are: a, b, c."
std::string Available(const std::string& fatal) {
    const std::size_t at = fatal.find(kAvailable);
    if (at == std::string::npos) {
        return "none";
    }
    std::string list = fatal.substr(at + kAvailable.size());
    while (!list.empty() && (list.back() == '.' || list.back() == '\n' || list.back() == ' ')) {
        list.pop_back();
    }
    return list;
}

// The one line for a start on no platform, from what Qt said on the way there.
std::string CannotOpenLine(const std::string& fatal) {
    std::vector<std::string> unopened;
    std::vector<std::string> unknown;
    std::optional<std::string> xDisplay;
    for (const HeldMessage& message : held) {
        const std::string text = message.text.toStdString();
        if (text.starts_with(kNoXDisplay)) {
            xDisplay = text.substr(kNoXDisplay.size());
        } else if (std::optional<std::string> name = QuotedAfter(text, kNotFound)) {
            unknown.push_back("\"" + *name + "\"");
        } else if (std::optional<std::string> failed = QuotedAfter(text, kNotLoaded)) {
            unopened.push_back(Unopened(*failed, xDisplay));
        }
    }
    std::vector<std::string> parts;
    if (!unopened.empty()) {
        parts.push_back("cannot open " + Join(unopened, " or "));
    }
    if (!unknown.empty()) {
        parts.push_back("Qt has no platform named " + Join(unknown, " or ") +
                        "; its platforms are " + Available(fatal));
    }
    if (parts.empty()) {
        parts.push_back("Qt could start none of its platforms: " + Available(fatal));
    }
    return program + ": " + Join(parts, "; ") + "\n";
}

void PassOn(const HeldMessage& message) {
    const QMessageLogContext context(Pointer(message.file), message.line, Pointer(message.function),
                                     Pointer(message.category));
    previousHandler(message.type, context, message.text);
}

// Main thread; `lock` held and `ending` newly set. Never returns.
[[noreturn]] void RunTheEnd(std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    endBegun.notify_all();
    if (onLostCallback) {
        onLostCallback();
    }
    EndNow();
}

// The end, taken up by the event loop after another thread saw the loss.
void EndFromTheEventLoop() {
    std::unique_lock lock(mutex);
    if (ending) {
        return;  // begun below this call, and that ends the process
    }
    ending = true;
    RunTheEnd(lock);
}

// Qt ends the process as soon as the message returns: a thread other than the main one waits here
// for the main thread's end instead, or ends the process itself if the main thread does not
// begin it.
[[noreturn]] void WaitForTheMainThread(std::unique_lock<std::mutex>& lock) {
    if (!posted) {
        posted = true;
        QCoreApplication* application = QCoreApplication::instance();
        if (application == nullptr ||
            !QMetaObject::invokeMethod(application, EndFromTheEventLoop, Qt::QueuedConnection)) {
            EndNow();
        }
    }
    if (!endBegun.wait_for(lock, kMainThreadLimit, [] { return ending; })) {
        EndNow();
    }
    for (;;) {
        endBegun.wait(lock);
    }
}

// `lock` held.
void SayLost() {
    if (!lost) {
        lost = true;
        Say(program + ": lost the connection to the display; ending\n");
    }
}

// Qt's last word on a lost display.
[[noreturn]] void OnLoss() {
    std::unique_lock lock(mutex);
    SayLost();
    if (opening) {
        EndNow();  // nothing of the program's runs yet
    }
    if (std::this_thread::get_id() != mainThread) {
        WaitForTheMainThread(lock);
    }
    if (ending) {
        // Said again inside the end already under way: Qt's own end must not run under it.
        EndNow();
    }
    ending = true;
    RunTheEnd(lock);
}

void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const std::string text = message.toStdString();
    for (std::string_view loss : kLossMessages) {
        if (text.starts_with(loss)) {
            OnLoss();
        }
    }
    std::unique_lock lock(mutex);
    // What Qt says of a broken X connection before its last word is the loss too; its end waits
    // for that word, which comes from the event loop rather than from inside a paint.
    if (xConnection != nullptr && xcb_connection_has_error(xConnection) != 0) {
        SayLost();
    }
    if (lost) {
        return;
    }
    if (opening) {
        if (type != QtFatalMsg) {
            held.push_back({type, Copy(context.file), context.line, Copy(context.function),
                            Copy(context.category), message});
            return;
        }
        if (text.find(kNoPlatform) != std::string::npos) {
            Say(CannotOpenLine(text));
            EndNow();
        }
        // Some other end: what led to it goes first.
        for (const HeldMessage& earlier : held) {
            PassOn(earlier);
        }
        held.clear();
    }
    lock.unlock();
    previousHandler(type, context, message);
}

}  // namespace

void WatchDisplayConnection(const char* programName) {
    std::lock_guard lock(mutex);
    program = programName;
    mainThread = std::this_thread::get_id();
    opening = true;
    if (previousHandler == nullptr) {
        previousHandler = qInstallMessageHandler(OnQtMessage);
    }
}

void DisplayOpened() {
    std::lock_guard lock(mutex);
    opening = false;
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        xConnection = x11->connection();
        // Run while the application object goes, before its platform closes the connection.
        qAddPostRoutine([] {
            std::lock_guard forget(mutex);
            xConnection = nullptr;
        });
    }
    // Under the lock, so that nothing said since comes before them.
    for (const HeldMessage& message : held) {
        PassOn(message);
    }
    held.clear();
}

void InstallDisplayLost(std::function<void()> onLost) {
    onLostCallback = std::move(onLost);
}
