#pragma once
// The shell's registry entries of the hardware buttons: one sub-key per button under
// HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Shell\Keys, named "40" followed by the button's virtual key in
// two hex digits (40C1 for 0xC1), with the string values "Name" (what the button is called) and "Icon"
// (the file whose icon shows it, optionally followed by a comma and an icon number).
//
// A fresh store has no such entries; `write_default_hardware_button_keys` writes the device's default set
// (four application buttons 0xC1-0xC4 and the record button 0xC5) when the key is missing, and leaves an
// existing key, with whatever the user or another program put there, alone.

#include <span>

namespace device {

struct DefaultHardwareButton {
    int virtual_key;
    const wchar_t* name;  // the "Name" the default set gives it
    const wchar_t* icon;
};

// The device's default set, in order: the four application buttons and the record button.
std::span<const DefaultHardwareButton> default_hardware_buttons();

// True when the key exists afterwards (it was there, or the default set was written).
bool write_default_hardware_button_keys();

}  // namespace device
