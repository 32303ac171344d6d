#pragma once
// The fatal-error reporter: the only reaction to a broken internal rule. It reports
// "Zirur: " + message + " @ " + place and ends the process at once; nothing is unwound.
//
// FIXME: a stand-in until the log and its message box exist; it writes the line to stderr only.
#include <string>

[[noreturn]] void fatal(const std::wstring& place, const std::wstring& message);
