/*
 * Shows the device's frames in an X11 window and turns the window's events into raw input. start()
 * builds everything on two connections and then starts the input thread; from then on that thread
 * alone uses `events`, while present(), set_mapped() and set_title() go through `present`. The two
 * sides share the pixels of one image, guarded by m_pixels_mutex: present() writes them and
 * run_input() reads them to repaint exposed parts. The destructor has to stop the thread before it
 * frees anything the thread uses.
 */
#include "device/screen/x11/x11_screen_backend.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "device/base/diagnostics.h"
#include "device/base/text_encoding.h"
#include "device/screen/raw_input.h"
#include "device/screen/x11/x11_clipboard.h"
#include "device/screen/x11/x11_keys.h"
#include "device/screen/x11/x11_window_properties.h"

namespace device {

// Images, GCs and the input method belong to the connection they were made on and are used and
// freed through it. The window id and the atoms are the server's, so both connections may use
// them.
struct X11ScreenBackend::Connection {
    Display* present = nullptr;  // UI thread
    Display* events = nullptr;   // input thread
    GC present_gc = nullptr;
    GC events_gc = nullptr;
    XImage* image = nullptr;         // on `present`
    XImage* expose_image = nullptr;  // on `events`, over the same pixels
    // Must live as long as `image`: XShmCreateImage keeps a pointer to it inside the image.
    XShmSegmentInfo shm{};
    char* pixels = nullptr;  // owned when not shared memory
    Atom delete_window = 0;
    Atom stop = 0;
    XIM input_method = nullptr;  // on `events`; none: keys are looked up without one
    XIC input_context = nullptr;
};

namespace {

void log_x11(const char* what) {
    diagnostic(std::string("x11: ") + what);
}

// Errors of the MIT-SHM attach (a server on another machine) must not end the process.
bool g_attach_failed = false;
// Xlib gives an error handler no context argument, so the result goes back to start() through the
// global. Xlib ignores the return value.
int note_attach_error(Display*, XErrorEvent*) {
    g_attach_failed = true;
    return 0;
}

// The characters a key press typed. Through the input method (UTF-8 whatever the locale), which also
// gives what a compose sequence or an input method finished; without one, the Latin-1 text of
// XLookupString or the character of a Unicode keysym. Releases type nothing.
std::u32string characters_of(XKeyEvent& event, XIC input_context) {
    KeySym keysym = 0;
    if (input_context != nullptr && event.type == KeyPress) {
        std::string text(32, '\0');
        Status status = 0;
        int n = Xutf8LookupString(input_context, &event, text.data(), static_cast<int>(text.size()), &keysym,
                                  &status);
        // On overflow nothing was stored and n is the number of bytes needed, so the second call
        // with a buffer of that size gets the whole text.
        if (status == XBufferOverflow) {
            text.resize(static_cast<size_t>(n));
            n = Xutf8LookupString(input_context, &event, text.data(), n, &keysym, &status);
        }
        // The other statuses mean no text, as for an arrow key, which has only a keysym; n must
        // not be taken as a length of text then.
        if (status != XLookupChars && status != XLookupBoth) {
            return {};
        }
        text.resize(static_cast<size_t>(std::max(n, 0)));
        std::u32string out;
        for (wchar_t c : decode_ansi(text)) {
            out += static_cast<char32_t>(c);
        }
        return out;
    }
    char text[8] = {};
    const int n = XLookupString(&event, text, sizeof text, &keysym, nullptr);
    if (event.type != KeyPress) {
        return {};
    }
    if (n == 1) {
        // Through unsigned char, because a plain char may be signed: é is 0xE9 and would otherwise
        // be widened to 0xFFFFFFE9.
        return std::u32string(1, static_cast<unsigned char>(text[0]));
    }
    // Keysyms of this form are 0x01000000 plus the code point: 0x010020AC gives 0x20AC, the euro
    // sign.
    if ((keysym & 0xFF000000UL) == 0x01000000UL) {
        return std::u32string(1, static_cast<char32_t>(keysym & 0x00FFFFFFUL));  // a Unicode keysym
    }
    return {};
}

// The input method of the user's locale (the locale is taken for the opening only: the rest of the
// program never follows it), else Xlib's own for the C locale.
XIM open_input_method(Display* display) {
    // Copied, since the string setlocale returns may be overwritten by the next call, and it is
    // needed to put the locale back.
    const std::string previous = std::setlocale(LC_CTYPE, nullptr);
    XIM im = nullptr;
    if (std::setlocale(LC_CTYPE, "") != nullptr && XSupportsLocale()) {
        XSetLocaleModifiers("");
        im = XOpenIM(display, nullptr, nullptr, nullptr);
    }
    std::setlocale(LC_CTYPE, previous.c_str());
    // XOpenIM goes by the locale in force, so this second try, made after the old one is restored,
    // can succeed where the user's locale had no input method.
    if (im == nullptr && XSupportsLocale()) {
        XSetLocaleModifiers("");
        im = XOpenIM(display, nullptr, nullptr, nullptr);
    }
    return im;
}

// Buttons 1 and 3 are the pen (3: a tap-and-hold at once); 4 and 5 turn the wheel. Others are not ours.
std::optional<PenButton> pen_button_of(unsigned button) {
    if (button == Button1) {
        return PenButton::Primary;
    }
    if (button == Button3) {
        return PenButton::Secondary;
    }
    return std::nullopt;
}

// What an X event means to the device, if anything.
std::optional<RawInput> translate(XEvent& event, Atom delete_window, XIC input_context) {
    switch (event.type) {
        case ButtonPress:
        case ButtonRelease: {
            const Point point{event.xbutton.x, event.xbutton.y};
            // The wheel is taken on the press only. Its release falls through to pen_button_of,
            // which knows no button 4 or 5, so one notch gives one RawWheel: 1 for button 4, -1
            // for button 5.
            if (event.type == ButtonPress &&
                (event.xbutton.button == Button4 || event.xbutton.button == Button5)) {
                return RawWheel{point, event.xbutton.button == Button4 ? 1 : -1};
            }
            const std::optional<PenButton> button = pen_button_of(event.xbutton.button);
            if (!button) {
                return std::nullopt;
            }
            return RawPen{event.type == ButtonPress ? PenAction::Down : PenAction::Up, point, *button};
        }
        case MotionNotify:
            // The event mask chosen in start() asks for motion only while button 1 or 3 is held,
            // so a pointer that merely passes over the window gives no moves.
            return RawPen{PenAction::Move, {event.xmotion.x, event.xmotion.y}, PenButton::Primary};
        case KeyPress:
        case KeyRelease: {
            // Index 0 is the key without modifiers: Shift+1 is still the key '1', while the '!' it
            // types comes from characters_of.
            const uint32_t vk = virtual_key_from_keysym(XLookupKeysym(&event.xkey, 0));
            if (event.type == KeyRelease) {
                return RawKey{KeyAction::Up, vk, {}};
            }
            return RawKey{KeyAction::Down, vk, characters_of(event.xkey, input_context)};
        }
        case ClientMessage:
            if (static_cast<Atom>(event.xclient.data.l[0]) == delete_window) {
                return RawCloseRequest{};
            }
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

}  // namespace

X11ScreenBackend::X11ScreenBackend(Size size, bool mapped)
    : m_size(size), m_x(std::make_unique<Connection>()), m_mapped(mapped) {}

// Construction is in two steps because start() can fail. The destructor then runs on a half-built
// object, which is why it tests each resource before freeing it.
std::unique_ptr<X11ScreenBackend> X11ScreenBackend::open(Size size, const std::string& display_name,
                                                         bool mapped, const DesktopIdentity& identity) {
    std::unique_ptr<X11ScreenBackend> backend(new X11ScreenBackend(size, mapped));
    if (!backend->start(display_name, identity)) {
        return nullptr;
    }
    return backend;
}

bool X11ScreenBackend::start(const std::string& display_name, const DesktopIdentity& identity) {
    const char* name = display_name.empty() ? nullptr : display_name.c_str();
    m_x->present = XOpenDisplay(name);
    m_x->events = XOpenDisplay(name);
    if (m_x->present == nullptr || m_x->events == nullptr) {
        log_x11("cannot open the display");
        return false;
    }
    Display* ev = m_x->events;
    const int screen = DefaultScreen(ev);
    Visual* visual = DefaultVisual(ev, screen);
    const int depth = DefaultDepth(ev, screen);
    // present() copies 32-bit pixels as they are, without converting them, so a 16-bit display
    // could not show them.
    if (depth != 24 && depth != 32) {
        log_x11("the display is not a 24-bit true-colour display");
        return false;
    }
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(ev, screen);
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | Button1MotionMask |
                            Button3MotionMask | KeyPressMask | KeyReleaseMask | StructureNotifyMask;
    m_window = XCreateWindow(ev, RootWindow(ev, screen), 0, 0, static_cast<unsigned>(m_size.width),
                             static_cast<unsigned>(m_size.height), 0, depth, InputOutput, visual,
                             CWBackPixel | CWEventMask, &attributes);
    m_own_title = m_title = identity.title;
    set_window_title(ev, m_window, m_title);
    set_desktop_identity(ev, m_window, identity);
    XSizeHints hints{};
    // Equal minimum and maximum tell the window manager not to resize the window; the images are
    // made once, for this size.
    hints.flags = PMinSize | PMaxSize;
    hints.min_width = hints.max_width = m_size.width;
    hints.min_height = hints.max_height = m_size.height;
    XSetWMNormalHints(ev, m_window, &hints);
    m_x->delete_window = XInternAtom(ev, "WM_DELETE_WINDOW", False);
    // A message type of our own, by which the destructor tells run_input() to return.
    m_x->stop = XInternAtom(ev, "TLX_STOP_INPUT", False);
    XSetWMProtocols(ev, m_window, &m_x->delete_window, 1);
    m_x->events_gc = XCreateGC(ev, m_window, 0, nullptr);
    m_x->input_method = open_input_method(ev);
    if (m_x->input_method != nullptr) {
        m_x->input_context = XCreateIC(m_x->input_method, XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                                       XNClientWindow, m_window, XNFocusWindow, m_window, nullptr);
        if (m_x->input_context != nullptr) {
            XSetICFocus(m_x->input_context);
        }
    }
    // The server must have made the window before the other connection names it. Requests of two
    // connections have no order between them, so without this wait the XCreateGC below could fail
    // with a bad window.
    XSync(ev, False);

    Display* pr = m_x->present;
    Visual* present_visual = DefaultVisual(pr, DefaultScreen(pr));
    m_x->present_gc = XCreateGC(pr, m_window, 0, nullptr);
    if (XShmQueryExtension(pr)) {
        m_x->image =
            XShmCreateImage(pr, present_visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &m_x->shm,
                            static_cast<unsigned>(m_size.width), static_cast<unsigned>(m_size.height));
        if (m_x->image != nullptr) {
            m_x->shm.shmid =
                shmget(IPC_PRIVATE, static_cast<size_t>(m_x->image->bytes_per_line) * m_size.height,
                       IPC_CREAT | 0600);
            // shmat reports failure as -1, not null, so the tests below look for both.
            m_x->shm.shmaddr = m_x->image->data =
                m_x->shm.shmid >= 0 ? static_cast<char*>(shmat(m_x->shm.shmid, nullptr, 0)) : nullptr;
            m_x->shm.readOnly = False;
            if (m_x->image->data != nullptr && m_x->image->data != reinterpret_cast<char*>(-1)) {
                g_attach_failed = false;
                auto old = XSetErrorHandler(note_attach_error);
                // The attach is only a request and its error arrives later. The XSync makes it
                // arrive while our handler is still installed; the handler is process-wide, so the
                // old one goes back at once.
                XShmAttach(pr, &m_x->shm);
                XSync(pr, False);
                XSetErrorHandler(old);
                shmctl(m_x->shm.shmid, IPC_RMID, nullptr);  // freed once both sides detach
                m_shm = !g_attach_failed;
            }
            if (!m_shm) {
                if (m_x->image->data != nullptr && m_x->image->data != reinterpret_cast<char*>(-1)) {
                    shmdt(m_x->shm.shmaddr);
                }
                // XDestroyImage frees the image's data with free(), which must not be given shared
                // memory.
                m_x->image->data = nullptr;
                XDestroyImage(m_x->image);
                m_x->image = nullptr;
            }
        }
    }
    if (m_x->image == nullptr) {
        // Four bytes a pixel: a 240 by 320 screen takes 307200 bytes. They start as zero, so a
        // repaint before the first frame shows black, like the window's background.
        const size_t bytes = static_cast<size_t>(m_size.width) * m_size.height * 4;
        m_x->pixels = static_cast<char*>(std::calloc(bytes, 1));
        m_x->image = XCreateImage(pr, present_visual, static_cast<unsigned>(depth), ZPixmap, 0, m_x->pixels,
                                  static_cast<unsigned>(m_size.width), static_cast<unsigned>(m_size.height),
                                  32, m_size.width * 4);
    }
    if (m_x->image == nullptr || m_x->image->bits_per_pixel != 32) {
        log_x11("cannot make a 32-bit image for the screen");
        return false;
    }
    // A plain image even when shared memory is in use, because only the `present` connection
    // attached the segment. It has no pixels of its own.
    m_x->expose_image = XCreateImage(ev, visual, static_cast<unsigned>(depth), ZPixmap, 0, m_x->image->data,
                                     static_cast<unsigned>(m_size.width),
                                     static_cast<unsigned>(m_size.height), 32, m_x->image->bytes_per_line);
    // Mapped only now, when title, identity and size hints are set, since window managers read
    // them as the window appears.
    if (m_mapped) {
        XMapWindow(ev, m_window);
    }
    XSync(ev, False);
    // Started last of what it depends on: the thread reads the window, the images and the input
    // context without a lock, so they must not change while it runs.
    m_input = std::thread([this] { run_input(); });
    DesktopIdentity helper = identity;  // the clipboard's window is never shown: no icon
    helper.icons.clear();
    m_clipboard = X11Clipboard::open(display_name, helper, m_window);
    // Without a clipboard the screen still works, so this failure does not fail start().
    if (m_clipboard) {
        set_desktop_clipboard(m_clipboard.get());
    }
    return true;
}

// Takes things down in the reverse order of their use: the clipboard, the input thread, the
// images, then what lives on each connection, and the connections last.
X11ScreenBackend::~X11ScreenBackend() {
    if (m_clipboard) {
        // Withdrawn before it is destroyed, so that no pointer to a dead clipboard stays
        // registered.
        set_desktop_clipboard(nullptr);
        m_clipboard.reset();
    }
    if (m_input.joinable()) {
        // Wake the input thread through the other connection.
        XEvent stop{};
        stop.xclient.type = ClientMessage;
        stop.xclient.window = m_window;
        stop.xclient.message_type = m_x->stop;
        stop.xclient.format = 32;
        // With an empty event mask the event goes to the client that made the window, which is the
        // `events` connection, where the thread sleeps in XNextEvent. Without the flush the
        // request could stay in our buffer and the join would wait forever.
        XSendEvent(m_x->present, m_window, False, NoEventMask, &stop);
        XFlush(m_x->present);
        m_input.join();
    }
    if (m_x->expose_image != nullptr) {
        // The pixels belong to `image` or to the shared segment; XDestroyImage would free them
        // here as well.
        m_x->expose_image->data = nullptr;
        XDestroyImage(m_x->expose_image);
    }
    if (m_x->image != nullptr) {
        if (m_shm) {
            // The server lets go first, and the XSync waits for that, before our own mapping is
            // removed.
            XShmDetach(m_x->present, &m_x->shm);
            XSync(m_x->present, False);
            shmdt(m_x->shm.shmaddr);
        }
        m_x->image->data = nullptr;
        XDestroyImage(m_x->image);
    }
    // Null when the pixels were shared memory, and then this does nothing.
    std::free(m_x->pixels);
    if (m_x->present_gc != nullptr) {
        XFreeGC(m_x->present, m_x->present_gc);
    }
    // The context goes before its input method, and both before the connection they were opened
    // on.
    if (m_x->input_context != nullptr) {
        XDestroyIC(m_x->input_context);
    }
    if (m_x->input_method != nullptr) {
        XCloseIM(m_x->input_method);
    }
    if (m_x->events != nullptr && m_window != 0) {
        XFreeGC(m_x->events, m_x->events_gc);
        XDestroyWindow(m_x->events, m_window);
        XSync(m_x->events, False);
    }
    if (m_x->events != nullptr) {
        XCloseDisplay(m_x->events);
    }
    if (m_x->present != nullptr) {
        XCloseDisplay(m_x->present);
    }
}

void X11ScreenBackend::set_mapped(bool mapped) {
    if (mapped == m_mapped) {
        return;
    }
    m_mapped = mapped;
    if (mapped) {
        // Through `present`, as the input thread may be blocked on the other connection. The
        // Expose that follows the mapping arrives there, and the thread repaints the last frame
        // from the kept pixels.
        XMapRaised(m_x->present, m_window);
    } else {
        XUnmapWindow(m_x->present, m_window);
    }
    XSync(m_x->present, False);
}

void X11ScreenBackend::set_title(const std::wstring& title) {
    // An empty title brings back the program's own. The comparison below spares the server four
    // property changes when nothing differs.
    const std::wstring& shown = title.empty() ? m_own_title : title;
    if (shown == m_title) {
        return;
    }
    m_title = shown;
    set_window_title(m_x->present, m_window, m_title);
    XFlush(m_x->present);
}

// Copies the changed part of the frame into the image under the lock, then has the server draw
// just that part.
void X11ScreenBackend::present(const WindowSurface& frame, const Rect& region) {
    // The copy below has no bounds checks and relies on this clipping: on a 240 by 320 screen, a
    // region from (200, 300) to (260, 340) is cut to end at (240, 320), which leaves 40 by 20
    // pixels.
    const Rect r = region.intersect(Rect{0, 0, m_size.width, m_size.height});
    if (r.is_empty()) {
        return;
    }
    {
        std::lock_guard lock(m_pixels_mutex);
        for (int y = r.top; y < r.bottom; ++y) {
            const uint32_t* from = frame.scanline(y);
            // A row the frame does not have keeps its earlier pixels in the image.
            if (from == nullptr) {
                continue;
            }
            // The step is bytes_per_line, counted in bytes, as rows may be padded beyond width *
            // 4.
            auto* to = reinterpret_cast<uint32_t*>(m_x->image->data +
                                                   static_cast<ptrdiff_t>(y) * m_x->image->bytes_per_line);
            std::copy(from + r.left, from + r.right, to + r.left);
        }
    }
    const auto x = r.left;
    const auto y = r.top;
    const auto w = static_cast<unsigned>(r.width());
    const auto h = static_cast<unsigned>(r.height());
    if (m_shm) {
        // False asks for no completion event; the XSync below does the waiting instead.
        XShmPutImage(m_x->present, m_window, m_x->present_gc, m_x->image, x, y, x, y, w, h, False);
    } else {
        XPutImage(m_x->present, m_window, m_x->present_gc, m_x->image, x, y, x, y, w, h);
    }
    // Synchronously, so the shared pixels are not overwritten while the server still reads them.
    XSync(m_x->present, False);
}

// The body of the input thread. It sleeps in XNextEvent and ends only on the stop message;
// deliver_raw_input is therefore called on this thread, not on the UI thread.
void X11ScreenBackend::run_input() {
    Display* ev = m_x->events;
    for (;;) {
        XEvent event;
        XNextEvent(ev, &event);
        // The input method must see each event before we do, or compose sequences would never be
        // finished.
        if (XFilterEvent(&event, None)) {
            continue;  // taken by the input method (part of a composition)
        }
        switch (event.type) {
            case Expose: {
                // Keeps present() from changing rows during the repaint. XPutImage has taken its
                // copy of the pixels when it returns, so the lock need not wait for the server.
                std::lock_guard lock(m_pixels_mutex);
                XPutImage(ev, m_window, m_x->events_gc, m_x->expose_image, event.xexpose.x, event.xexpose.y,
                          event.xexpose.x, event.xexpose.y, static_cast<unsigned>(event.xexpose.width),
                          static_cast<unsigned>(event.xexpose.height));
                XFlush(ev);
                break;
            }
            case ClientMessage:
                if (static_cast<Atom>(event.xclient.message_type) == m_x->stop) {
                    return;
                }
                // Any other client message, such as the close request, goes on to translate().
                [[fallthrough]];
            default:
                // Everything else is the person's input: the rules above the seam decide what it does.
                if (const std::optional<RawInput> input =
                        translate(event, m_x->delete_window, m_x->input_context)) {
                    deliver_raw_input(*input);
                }
                break;
        }
    }
}

}  // namespace device
