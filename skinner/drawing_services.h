#pragma once
// What the drawing code of the skin engine needs from the program around it: a log line sink and the
// fatal-error reporter. The application installs its own (the log file and the fatal-error reporter);
// until then lines go nowhere and a fatal error prints its place and message and aborts. Tests install
// a reporter that throws, so a fatal path can be asserted without ending the test run.
#include <functional>
#include <string>
#include <string_view>

namespace skinner {

using DrawingLogSink = std::function<void(std::wstring_view text)>;
using FatalReporter = std::function<void(std::wstring_view place, std::wstring_view message)>;

// Each answers the one installed before.
DrawingLogSink set_drawing_log(DrawingLogSink sink);
FatalReporter set_fatal_reporter(FatalReporter reporter);

void drawing_log(std::wstring_view text);
// Does not return unless the installed reporter does (a test's reporter throws).
void report_fatal(std::wstring_view place, std::wstring_view message);

}  // namespace skinner
