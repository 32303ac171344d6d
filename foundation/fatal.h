#pragma once
// The end of every broken internal rule (a control id registered twice, a form missing from the skin,
// misuse of active objects or of the audio pipeline).
//
// Writes "Zirur: " + message + " @ " + place and "\n" to the log, flushes it to the disk, shows a
// message box with the message as its text and the place as its caption (device/system/message_box.h:
// on the device screen when the window layer has installed its presenter, always on standard error),
// and when that returns ends the process at once with exit code kFatalExitCode: nothing is unwound,
// no destructors run, nothing is saved. Callable from any thread.
#include <string>

// Not 0: a run that ended in a broken rule must not look like a clean exit to a script or a test.
constexpr int kFatalExitCode = 3;

// Places are class-and-operation texts such as "Container::register_control"; messages name the
// offending items in braces: "control with id {" + id + "} already exists in container".
[[noreturn]] void fatal(const std::wstring& place, const std::wstring& message);
