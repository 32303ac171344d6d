#pragma once
// Where the drawing code of the skin engine logs and reports fatal errors: by default the program's log
// (os::log) and fatal-error reporter (::fatal). Tests install their own sink, or a reporter that
// throws, so a fatal path can be asserted without ending the test run.
#include <functional>
#include <string>
#include <string_view>

namespace skinner {

using DrawingLogSink = std::function<void(std::wstring_view text)>;
using FatalReporter = std::function<void(std::wstring_view place, std::wstring_view message)>;

// Each answers the one installed before; an empty function restores the default.
DrawingLogSink set_drawing_log(DrawingLogSink sink);
FatalReporter set_fatal_reporter(FatalReporter reporter);

void drawing_log(std::wstring_view text);
// Does not return unless the installed reporter does (a test's reporter throws).
void report_fatal(std::wstring_view place, std::wstring_view message);

}  // namespace skinner
