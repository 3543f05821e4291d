// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/window_on_screen.h"

#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

using namespace std::chrono_literals;

// Polls the window's state on the X server by timer and maps it again while it is neither viewable
// nor minimised. Watch starts a round of looks, from the constructor and again when the event
// filter sees a MANAGER message. Without an X connection the constructor starts neither timer nor
// filter.
constexpr auto kLookEvery = 250ms;
constexpr int kLooks = 40;
// ICCCM's WM_STATE value for a window the window manager has minimised.
constexpr std::uint32_t kIconicState = 3;

xcb_connection_t* XConnection() {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

// Waits for the server's answer. The 0 has the server create a name it does not know yet, so this
// works before any window manager has used it.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0,
                            static_cast<std::uint16_t>(std::char_traits<char>::length(name)), name),
            nullptr),
        &std::free);
    return reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace

WindowOnScreen::WindowOnScreen(QWidget& window) : m_window(&window) {
    xcb_connection_t* connection = XConnection();
    if (connection == nullptr) {
        return;
    }
    m_wmState = Atom(connection, "WM_STATE");
    m_manager = Atom(connection, "MANAGER");
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Look(); });
    m_timer.setInterval(kLookEvery);
    QCoreApplication::instance()->installNativeEventFilter(this);
    Watch();
}

WindowOnScreen::~WindowOnScreen() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

bool WindowOnScreen::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client and is masked off: 0xA1 becomes 33, a
    // client message.
    if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE &&
        reinterpret_cast<const xcb_client_message_event_t*>(event)->type == m_manager) {
        // A new owner of a manager selection: a window manager, or a tray, taking the screen.
        Watch();
    }
    return false;
}

void WindowOnScreen::Watch() {
    m_looksLeft = kLooks;
    m_timer.start();
}

void WindowOnScreen::Look() {
    xcb_connection_t* connection = XConnection();
    // The fortieth tick brings the count to 0 and stops the timer, but still makes its look.
    if (connection == nullptr || --m_looksLeft <= 0) {
        m_timer.stop();
    }
    // A hidden window leaves the timer running, so one shown again during the round is still
    // looked after.
    if (connection == nullptr || m_window == nullptr || !m_window->isVisible()) {
        return;
    }
    const auto window = static_cast<xcb_window_t>(m_window->winId());
    const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window),
                                        nullptr),
        &std::free);
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> state(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, window, m_wmState, m_wmState, 0, 1),
                               nullptr),
        &std::free);
    const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    // The length asked for is one 4-byte unit, the state itself. A window without the property
    // gives 0 bytes, so the size is tested before the value is read.
    const bool minimised =
        state != nullptr && xcb_get_property_value_length(state.get()) >= 4 &&
        *static_cast<const std::uint32_t*>(xcb_get_property_value(state.get())) == kIconicState;
    // Mapping a minimised window would restore it against the user's wish, so that state ends the
    // round too.
    if (viewable || minimised) {
        m_timer.stop();
        return;
    }
    // Sent straight to the server, since Qt already counts the widget as visible. The next tick
    // sees whether it worked.
    xcb_map_window(connection, window);
    xcb_flush(connection);
}
