#pragma once
// How many hardware keys the device has: one sub-key each under
// HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Shell\Keys. The settings give every key one button entry.
//
// The skin engine's hardware-key service reads the same list; this is the one question the settings
// ask of it, answered by its count of the keys, which needs no window.

int hardware_keys_count();
