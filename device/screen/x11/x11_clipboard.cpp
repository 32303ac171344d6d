/*
 * Connects the program's clipboard text to the X11 CLIPBOARD selection. `publish_text` and
 * `fetch_text` change fields under the mutex and write a byte to a pipe; the worker thread wakes,
 * turns those fields into selection requests and answers the server's events. Published text is
 * kept here and handed out whenever another client asks for it while the selection is held. A
 * fetch takes a number and sleeps until the worker has answered that far or the wait runs out.
 * `start` does its Xlib set-up before it launches the worker, and the destructor joins the worker
 * before it closes the connection.
 */
#include "device/screen/x11/x11_clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "device/base/text_encoding.h"
#include "device/screen/x11/x11_window_properties.h"

namespace device {

// `start` fills these in before the worker exists and they do not change while it runs, so the
// worker reads them without the mutex.
struct X11Clipboard::Connection {
    Display* display = nullptr;
    Window window = 0;
    Atom clipboard = 0;
    Atom utf8 = 0;
    Atom text = 0;
    Atom targets = 0;
    Atom property = 0;  // where fetched text arrives
    Atom incr = 0;
};

namespace {

// Limits how long `fetch_text` blocks its caller when the selection's holder is slow or never
// replies.
constexpr auto kFetchWait = std::chrono::seconds(1);

// STRING is Latin-1: characters beyond it become '?'.
std::string latin1_of_utf8(const std::string& utf8) {
    std::string out;
    for (wchar_t c : decode_ansi(utf8)) {
        // A decoded 0xE9 goes out as that single byte, while 0x20AC is past Latin-1 and becomes
        // '?'.
        out += c < 256 ? static_cast<char>(c) : '?';
    }
    return out;
}

}  // namespace

X11Clipboard::X11Clipboard() : m_x(std::make_unique<Connection>()) {}

std::unique_ptr<X11Clipboard> X11Clipboard::open(const std::string& display_name,
                                                 const DesktopIdentity& identity, unsigned long owner) {
    // The constructor is private, out of reach of make_unique. When `start` fails, the destructor
    // releases whatever it had already opened.
    std::unique_ptr<X11Clipboard> clipboard(new X11Clipboard());
    if (!clipboard->start(display_name, identity, owner)) {
        return nullptr;
    }
    return clipboard;
}

bool X11Clipboard::start(const std::string& display_name, const DesktopIdentity& identity,
                         unsigned long owner) {
    m_x->display = XOpenDisplay(display_name.empty() ? nullptr : display_name.c_str());
    // Both pipe ends must be non-blocking: the drain loop in `run` ends when a read finds the pipe
    // empty, and `wake` must not block on a full one.
    if (m_x->display == nullptr || pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::fprintf(stderr, "x11: no connection for the clipboard\n");
        return false;
    }
    Display* d = m_x->display;
    // X gives selections to windows and delivers converted data as a window property, so one is
    // needed even though it is never mapped.
    m_x->window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    set_desktop_identity(d, m_x->window, identity, owner);
    m_x->clipboard = XInternAtom(d, "CLIPBOARD", False);
    m_x->utf8 = XInternAtom(d, "UTF8_STRING", False);
    m_x->text = XInternAtom(d, "TEXT", False);
    m_x->targets = XInternAtom(d, "TARGETS", False);
    m_x->property = XInternAtom(d, "TLX_CLIPBOARD", False);
    m_x->incr = XInternAtom(d, "INCR", False);
    XFlush(d);
    m_thread = std::thread([this] { run(); });
    return true;
}

X11Clipboard::~X11Clipboard() {
    if (m_thread.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        wake();
        m_thread.join();
    }
    if (m_x->display != nullptr) {
        if (m_x->window != 0) {
            XDestroyWindow(m_x->display, m_x->window);
        }
        XCloseDisplay(m_x->display);
    }
    for (int fd : m_wake) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

void X11Clipboard::wake() {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(m_wake[1], &byte, 1);  // a full pipe is awake already
}

void X11Clipboard::publish_text(const std::wstring& text) {
    {
        std::lock_guard lock(m_mutex);
        m_offered = encode_ansi(text);
        // Set before the worker has claimed the selection, so a fetch right after a copy already
        // defers to the process's own block. `handle_requests` clears it again if the claim fails.
        m_own = true;
        m_publish = true;
    }
    wake();
}

std::optional<std::wstring> X11Clipboard::fetch_text() {
    std::unique_lock lock(m_mutex);
    if (m_own) {
        return std::nullopt;  // the process's own block is the content
    }
    const int ticket = ++m_fetch_asked;
    lock.unlock();
    wake();
    lock.lock();
    // The condition is tested under the lock before sleeping, so an answer that came between
    // `wake` and this wait is not missed.
    if (!m_answered.wait_for(lock, kFetchWait, [&] { return m_fetch_answered >= ticket || m_stop; })) {
        return std::nullopt;
    }
    if (m_fetch_answered != ticket || !m_fetched) {
        return std::nullopt;
    }
    return decode_ansi(*m_fetched);
}

void X11Clipboard::run() {
    Display* d = m_x->display;
    const int x_fd = ConnectionNumber(d);
    for (;;) {
        handle_requests();
        handle_pending_events();
        {
            std::lock_guard lock(m_mutex);
            if (m_stop) {
                return;
            }
        }
        XFlush(d);
        pollfd fds[2] = {{x_fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        // poll() sees only the socket. Events Xlib has already read into its queue would not wake
        // it, so the thread sleeps only when that queue is empty.
        if (XPending(d) == 0) {
            poll(fds, 2, -1);
        }
        char drain[64];
        // Several wakes collapse into one pass. Callers set their fields before writing the byte,
        // so draining first and then looping back to read the fields loses no request.
        while (read(m_wake[0], drain, sizeof drain) > 0) {
        }
    }
}

void X11Clipboard::handle_requests() {
    Display* d = m_x->display;
    std::lock_guard lock(m_mutex);
    if (m_publish) {
        m_publish = false;
        XSetSelectionOwner(d, m_x->clipboard, m_x->window, CurrentTime);
        // The claim returns no result, so the owner is read back. If it is not our window, later
        // fetches ask the real holder again.
        if (XGetSelectionOwner(d, m_x->clipboard) != m_x->window) {
            m_own = false;
        }
    }
    if (m_fetch_started < m_fetch_asked) {
        // One conversion answers every fetch asked so far.
        m_fetch_started = m_fetch_asked;
        // With no holder there is nothing to convert, so the waiters get an empty answer at once.
        if (XGetSelectionOwner(d, m_x->clipboard) == None) {
            m_fetched.reset();
            m_fetch_answered = m_fetch_started;
            m_answered.notify_all();
        } else {
            // Clears any value left by an earlier conversion, so that it cannot be taken for this
            // one's.
            XDeleteProperty(d, m_x->window, m_x->property);
            XConvertSelection(d, m_x->clipboard, m_x->utf8, m_x->property, m_x->window, CurrentTime);
        }
    }
}

void X11Clipboard::handle_pending_events() {
    Display* d = m_x->display;
    while (XPending(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
        if (event.type == SelectionRequest) {
            const XSelectionRequestEvent& request = event.xselectionrequest;
            XSelectionEvent answer{};
            answer.type = SelectionNotify;
            answer.display = d;
            answer.requestor = request.requestor;
            answer.selection = request.selection;
            answer.target = request.target;
            answer.time = request.time;
            // Older clients may name no property; by the ICCCM convention the target atom then
            // serves as its name.
            answer.property = request.property != None ? request.property : request.target;
            std::string offered;
            bool own = false;
            {
                std::lock_guard lock(m_mutex);
                offered = m_offered;
                own = m_own;
            }
            if (!own || request.selection != m_x->clipboard) {
                // A reply with property None is how a refusal is told. It is still sent, so the
                // requestor is not left waiting.
                answer.property = None;
            } else if (request.target == m_x->targets) {
                // Format 32 data is passed to Xlib as an array of longs, which Atom matches even
                // where a long has 64 bits.
                const Atom targets[] = {m_x->targets, m_x->utf8, m_x->text, XA_STRING};
                XChangeProperty(d, request.requestor, answer.property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(targets), 4);
            } else if (request.target == m_x->utf8 || request.target == m_x->text) {
                // TEXT leaves the encoding to the owner, so the property's type says UTF8_STRING
                // for both targets.
                XChangeProperty(d, request.requestor, answer.property, m_x->utf8, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(offered.data()),
                                static_cast<int>(offered.size()));
            } else if (request.target == XA_STRING) {
                const std::string latin1 = latin1_of_utf8(offered);
                XChangeProperty(d, request.requestor, answer.property, XA_STRING, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(latin1.data()),
                                static_cast<int>(latin1.size()));
            } else {
                answer.property = None;
            }
            XSendEvent(d, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&answer));
        } else if (event.type == SelectionClear) {
            std::lock_guard lock(m_mutex);
            if (event.xselectionclear.selection == m_x->clipboard) {
                m_own = false;  // another program holds the clipboard now
            }
        } else if (event.type == SelectionNotify) {
            std::optional<std::string> text;
            if (event.xselection.property != None) {
                Atom type = None;
                int format = 0;
                unsigned long count = 0;
                unsigned long left = 0;
                unsigned char* data = nullptr;
                // The length counts 32-bit units, so 1 << 24 allows 64 MiB. True deletes the
                // property once it has been read to its end.
                if (XGetWindowProperty(d, m_x->window, m_x->property, 0, 1 << 24, True, AnyPropertyType,
                                       &type, &format, &count, &left, &data) == Success) {
                    if (type != m_x->incr && format == 8 && data != nullptr) {
                        text = std::string(reinterpret_cast<const char*>(data), count);
                    }
                    if (data != nullptr) {
                        XFree(data);
                    }
                }
            }
            // A failed or unusable conversion is answered too, with no text, so the waiter need
            // not sit out `kFetchWait`.
            std::lock_guard lock(m_mutex);
            m_fetched = std::move(text);
            m_fetch_answered = m_fetch_started;
            m_answered.notify_all();
        }
    }
}

}  // namespace device
