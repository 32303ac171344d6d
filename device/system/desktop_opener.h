#pragma once
// Starting other programs: the desktop's opener for documents and addresses, the mail program, and
// plain programs. Always an argument vector through posix_spawn, never a shell, so names with quotes,
// blanks or semicolons reach the program as they are.
//
// The openers are `xdg-open` and `xdg-email`; TAMBERLIVOXEN_OPENER and TAMBERLIVOXEN_MAILER name other
// programs instead (tests point them at a script that records its arguments). A start counts as done
// when the program was started; its exit is collected in the background and not looked at.
#include <functional>
#include <string>
#include <vector>

namespace device {

// How a started program ended, for the callers that need to know.
struct ProgramEnd {
    bool started = false;  // false: it could not be started at all
    int exit_code = -1;    // its exit status; -1 when it was killed by a signal or never started
    std::string errors;    // the first kilobytes of what it wrote to its standard error
    bool succeeded() const { return started && exit_code == 0; }
};

// Starts `argv[0]` (looked up on PATH when it holds no "/") with the arguments.
bool spawn_program(const std::vector<std::wstring>& argv);
// The same for a program that outlives its starter: in a session of its own, its standard input and
// output on /dev/null, so it holds no pipe of the starter's (a caller reading the starter's output to
// its end would otherwise wait for the started program to end too).
bool spawn_detached_program(const std::vector<std::wstring>& argv);
// `xdg-open target`: a file, a folder or a URL.
bool open_with_desktop(const std::wstring& target);
// `open_with_desktop`, watched: `ended` is called once the opener has ended, on a thread of its own, with
// its exit status and what it wrote to its standard error (on the calling thread, before this returns,
// when the opener cannot be started). An opener that hands the document to a program stays running
// while that program runs, and `ended` comes only then.
void open_with_desktop_watched(const std::wstring& target, std::function<void(const ProgramEnd&)> ended);
// `xdg-email --attach file`.
bool mail_with_attachment(const std::wstring& file);

}  // namespace device
