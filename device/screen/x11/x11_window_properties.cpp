#include "device/screen/x11/x11_window_properties.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <climits>
#include <vector>

#include "device/base/text_encoding.h"

namespace device {
namespace {

Atom atom(Display* display, const char* name) {
    return XInternAtom(display, name, False);
}

void set_utf8(Display* display, Window window, const char* property, const std::string& text) {
    XChangeProperty(display, window, atom(display, property), atom(display, "UTF8_STRING"), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()),
                    static_cast<int>(text.size()));
}

// STRING (Latin-1) when every character is Latin-1, else COMPOUND_TEXT holding the whole title as one
// UTF-8 segment (ESC % G ... ESC % @), which Xlib's readers of compound text decode. Xlib's own
// conversion would follow the process locale, which this program never does.
void set_text_property(Display* display, Window window, const std::wstring& title, Atom property) {
    std::string latin1;
    for (const wchar_t c : title) {
        if (static_cast<uint32_t>(c) > 0xFF) {
            const std::string text = "\x1b%G" + encode_ansi(title) + "\x1b%@";
            XChangeProperty(display, window, property, atom(display, "COMPOUND_TEXT"), 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(text.data()),
                            static_cast<int>(text.size()));
            return;
        }
        latin1 += static_cast<char>(c);
    }
    XChangeProperty(display, window, property, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(latin1.data()), static_cast<int>(latin1.size()));
}

// _NET_WM_ICON: for each picture its width, its height, then its pixels as ARGB, one per long (the
// format-32 convention of Xlib, whatever a long's size).
std::vector<unsigned long> icon_data(const std::vector<RgbaPicture>& icons) {
    std::vector<unsigned long> data;
    for (const RgbaPicture& icon : icons) {
        data.push_back(static_cast<unsigned long>(icon.width));
        data.push_back(static_cast<unsigned long>(icon.height));
        for (size_t i = 0; i + 3 < icon.rgba.size(); i += 4) {
            const uint8_t* p = &icon.rgba[i];
            data.push_back(static_cast<unsigned long>(p[3]) << 24 | static_cast<unsigned long>(p[0]) << 16 |
                           static_cast<unsigned long>(p[1]) << 8 | p[2]);
        }
    }
    return data;
}

std::string host_name() {
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0) {
        return {};
    }
    return name;
}

}  // namespace

void set_desktop_identity(Display* display, Window window, const DesktopIdentity& identity, Window owner) {
    XClassHint class_hint{};
    class_hint.res_name = const_cast<char*>(identity.instance_name.c_str());
    class_hint.res_class = const_cast<char*>(identity.class_name.c_str());
    XSetClassHint(display, window, &class_hint);

    // The process id means something only together with the machine it runs on.
    const std::string host = host_name();
    if (!host.empty()) {
        XChangeProperty(display, window, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(host.data()), static_cast<int>(host.size()));
        const unsigned long pid = static_cast<unsigned long>(getpid());
        XChangeProperty(display, window, atom(display, "_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pid), 1);
    }

    XWMHints hints{};
    hints.flags = InputHint | StateHint | WindowGroupHint;
    hints.input = True;  // the window takes the keyboard focus the window manager gives it
    hints.initial_state = NormalState;
    hints.window_group = owner != None ? owner : window;
    XSetWMHints(display, window, &hints);
    if (owner != None) {
        XSetTransientForHint(display, window, owner);
    }

    if (!identity.icons.empty()) {
        const std::vector<unsigned long> data = icon_data(identity.icons);
        XChangeProperty(display, window, atom(display, "_NET_WM_ICON"), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
    }
}

void set_window_title(Display* display, Window window, const std::wstring& title) {
    const std::string utf8 = encode_ansi(title);
    set_text_property(display, window, title, XA_WM_NAME);
    set_text_property(display, window, title, XA_WM_ICON_NAME);
    set_utf8(display, window, "_NET_WM_NAME", utf8);
    set_utf8(display, window, "_NET_WM_ICON_NAME", utf8);
}

}  // namespace device
