#pragma once
// What the desktop knows the program's window by (the window manager, task bars, docks, the dialog that
// offers to end a program that hangs): its class, which ties the window to the program's desktop entry
// (StartupWMClass), the title it shows while none of the program's windows is active, and its icon in
// several sizes. Backends without a window on a desktop ignore it.
#include <string>
#include <vector>

#include "device/gdi/picture_codec.h"

namespace device {

struct DesktopIdentity {
    std::string instance_name = "tamberlivoxen";  // WM_CLASS: the instance, then the class
    std::string class_name = "Tamberlivoxen";
    std::wstring title = L"Tamberlivoxen";
    std::vector<RgbaPicture> icons;  // one picture per size
};

// The pictures of those PNG files that can be read; a file that cannot is left out and logged.
std::vector<RgbaPicture> read_icon_files(const std::vector<std::string>& paths);

}  // namespace device
