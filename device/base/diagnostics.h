#pragma once
// Where the device layer says what went wrong beneath an answer of failure: a sound device that would not
// open, a font with no file, a display that did not open. The answers themselves (false, an empty handle,
// a result code) are what callers act on; these lines are for the person reading the log.
//
// Until a sink is installed the lines go to standard error, so a tool or a test that never set up a log
// still hears them. The program plugs its log in once at start (foundation's `os::DeviceLogRoute`), and
// from then on every line goes there and nothing reaches standard error behind the log's back.
//
// Sinks are installed only through `ScopedDiagnosticSink`, which puts the previous one back when it ends,
// so a test cannot leave its sink behind for the next. Lines may come from any thread (the sound threads
// among them); the sink is called under a lock, one line at a time, and must not write a diagnostic itself.
#include <functional>
#include <string>
#include <string_view>

namespace device {

// One line, without its line end.
using DiagnosticSink = std::function<void(std::wstring_view line)>;

// A narrow `line` is read as ANSI text (device names, paths and library messages are UTF-8).
void diagnostic(std::string_view line);
void diagnostic(std::wstring_view line);

class ScopedDiagnosticSink {
  public:
    explicit ScopedDiagnosticSink(DiagnosticSink sink);
    ~ScopedDiagnosticSink();
    ScopedDiagnosticSink(const ScopedDiagnosticSink&) = delete;
    ScopedDiagnosticSink& operator=(const ScopedDiagnosticSink&) = delete;

  private:
    DiagnosticSink m_previous;
};

}  // namespace device
