#pragma once
// The first and last code of the process: hands the command line to a running instance, or builds the
// document, the skin and the main form, acts on the command line, runs the main form until it closes
// and tears everything down in reverse order.
//
// The hand-over comes first and needs only the application object: a second start opens no display,
// reads no skin or settings and starts no sound, so it ends within a few milliseconds. The device screen
// and shell are made after it, around run_program.
#include <string>

namespace os {
class Application;
}

// The command-line vocabulary: "AppRunAtTime" (a scheduled recording is due), "-hide" (no window),
// any other text is a file to play, empty is a plain start. Compared whole and case-sensitively.
inline constexpr const wchar_t* kRunAtTimeArgument = L"AppRunAtTime";
inline constexpr const wchar_t* kHideArgument = L"-hide";
inline constexpr const wchar_t* kApplicationName = L"Tamberlivoxen";

class MainForm;

// Called once the main form is shown (or left hidden) and the views are notified, before the modal
// loop runs; tests and the start-up benchmark look at the form there. Null: nothing.
using StartedHook = void (*)(MainForm& form);
void set_started_hook(StartedHook hook);

// True when another instance runs: it was given the command line and this process ends with
// `exit_code` (0; 1 when the hand-over got no answer, or another start held the lock past the hand-over
// time-out, said on standard error). False: this is the first instance, which holds the single-instance
// lock until its main form exists.
bool hand_over_to_running_instance(os::Application& application, const std::wstring& command_line,
                                   int& exit_code);

// The first instance's run, inside `application` (checked by hand_over_to_running_instance) and the
// device screen and shell. Always 0, as the handheld's entry returns.
int run_program(const std::wstring& command_line);
