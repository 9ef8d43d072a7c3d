// Window-system events sent to our own X windows through the X server, for
// tests that need input to arrive the way the player's does (queued by the
// platform, not handed straight to a widget). The real pointer never moves.
#pragma once

#include <QGuiApplication>
#include <QPoint>
#include <QWidget>
#include <cstring>
#include <dlfcn.h>
#include <xcb/xcb.h>

namespace x11 {

struct Xcb {
    xcb_connection_t *conn = nullptr;
    decltype(&xcb_send_event) send = nullptr;
    decltype(&xcb_flush) flush = nullptr;
    decltype(&xcb_intern_atom) internAtom = nullptr;
    decltype(&xcb_intern_atom_reply) internAtomReply = nullptr;
    decltype(&xcb_get_input_focus) getFocus = nullptr;
    decltype(&xcb_get_input_focus_reply) getFocusReply = nullptr;
    explicit operator bool() const { return conn && send && flush && internAtom && internAtomReply && getFocusReply; }
};

// The application's own X connection, with the functions of the already
// loaded libxcb; empty when the platform is not X11.
inline Xcb xcb()
{
    Xcb x;
    auto *native = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!native)
        return x;
    void *lib = dlopen("libxcb.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (!lib)
        return x;
    x.conn = native->connection();
    x.send = reinterpret_cast<decltype(x.send)>(dlsym(lib, "xcb_send_event"));
    x.flush = reinterpret_cast<decltype(x.flush)>(dlsym(lib, "xcb_flush"));
    x.internAtom = reinterpret_cast<decltype(x.internAtom)>(dlsym(lib, "xcb_intern_atom"));
    x.internAtomReply = reinterpret_cast<decltype(x.internAtomReply)>(dlsym(lib, "xcb_intern_atom_reply"));
    x.getFocus = reinterpret_cast<decltype(x.getFocus)>(dlsym(lib, "xcb_get_input_focus"));
    x.getFocusReply = reinterpret_cast<decltype(x.getFocusReply)>(dlsym(lib, "xcb_get_input_focus_reply"));
    return x;
}

// Waits until the server has handled everything sent so far.
inline void sync(const Xcb &x)
{
    x.flush(x.conn);
    free(x.getFocusReply(x.conn, x.getFocus(x.conn), nullptr));
}

inline xcb_atom_t atom(const Xcb &x, const char *name)
{
    auto *r = x.internAtomReply(x.conn, x.internAtom(x.conn, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : 0;
    free(r);
    return a;
}

// A left click at `pos` of the top-level window of w, as press and release.
inline void sendClick(const Xcb &x, QWidget *w, QPoint pos)
{
    QWidget *top = w->window();
    const QPoint local = w->mapTo(top, pos);
    const QPoint global = w->mapToGlobal(pos);
    for (uint8_t type : {uint8_t(XCB_BUTTON_PRESS), uint8_t(XCB_BUTTON_RELEASE)}) {
        xcb_button_press_event_t ev;
        std::memset(&ev, 0, sizeof ev);
        ev.response_type = type;
        ev.detail = 1;
        ev.event = xcb_window_t(top->winId());
        ev.root_x = int16_t(global.x());
        ev.root_y = int16_t(global.y());
        ev.event_x = int16_t(local.x());
        ev.event_y = int16_t(local.y());
        ev.state = type == XCB_BUTTON_RELEASE ? XCB_BUTTON_MASK_1 : 0;
        ev.same_screen = 1;
        x.send(x.conn, 0, ev.event, 0, reinterpret_cast<const char *>(&ev));
    }
    sync(x);
}

// The window manager's close request (WM_DELETE_WINDOW) to the top-level window of w.
inline void sendCloseRequest(const Xcb &x, QWidget *w)
{
    xcb_client_message_event_t ev;
    std::memset(&ev, 0, sizeof ev);
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = xcb_window_t(w->window()->winId());
    ev.type = atom(x, "WM_PROTOCOLS");
    ev.data.data32[0] = atom(x, "WM_DELETE_WINDOW");
    ev.data.data32[1] = XCB_CURRENT_TIME;
    x.send(x.conn, 0, ev.window, 0, reinterpret_cast<const char *>(&ev));
    sync(x);
}

} // namespace x11
