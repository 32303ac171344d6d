#pragma once
// The shell's registry entries of the hardware buttons: one sub-key per button under
// HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Shell\Keys, named "40" followed by the button's virtual key in
// two hex digits (40C1 for 0xC1), with the string values "Name" (what the button is called) and "Icon"
// (the file whose icon shows it, optionally followed by a comma and an icon number).
//
// A fresh store has no such entries; `write_default_hardware_button_keys` writes the device's default set
// (four application buttons 0xC1-0xC4 and the record button 0xC5) when the key is missing, and leaves an
// existing key, with whatever the user or another program put there, alone.

namespace device {

// True when the key exists afterwards (it was there, or the default set was written).
bool write_default_hardware_button_keys();

}  // namespace device
