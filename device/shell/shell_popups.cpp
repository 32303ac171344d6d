#include "device/shell/shell_popups.h"

namespace device {
namespace {
ShellPopupListener g_listener;
}  // namespace

ShellPopupListener set_shell_popup_listener(ShellPopupListener listener) {
    std::swap(listener, g_listener);
    return listener;
}

void notify_shell_popup(ShellPopup kind, WindowId window) {
    // A copy: the listener may replace itself.
    const ShellPopupListener listener = g_listener;
    if (listener) {
        listener(kind, window);
    }
}

}  // namespace device
