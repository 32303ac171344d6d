#pragma once
// The first and last code of the process: hands the command line to a running instance, or builds the
// document, the skin and the main form, acts on the command line, runs the main form until it closes
// and tears everything down in reverse order. The device screen and shell must exist around it.
#include <string>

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

// Always 0, as the handheld's entry returns; a second start whose hand-over got no answer returns 1.
int run_program(const std::wstring& command_line);
