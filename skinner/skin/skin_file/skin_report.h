#pragma once
// The one way the skin engine (skin files, properties, drawing, forms, menus) writes its log lines and
// reports broken rules: the program's log (os::log) and fatal-error reporter (::fatal), with the place
// first and the message second as ::fatal takes them. Tests put their own sink or reporter in place
// through the scoped objects below (a reporter that throws asserts a report without ending the test
// run); when the object ends, what stood before is back, so nothing leaks into the next test.
// UI thread only, like the engine.
#include <functional>
#include <string_view>

namespace skinner {

// `text` is written as it stands; callers include the trailing newline where a line ends.
void skin_log(std::wstring_view text);

// Reports a broken rule: the place ("Container::register_control", or the lookup's code "report_no_skin",
// "report_no_form", "report_no_control") and the message. The default ends the process; a test reporter
// may throw or return, and callers then carry on with their defaults.
void report_fatal(std::wstring_view place, std::wstring_view message);

using SkinLogSink = std::function<void(std::wstring_view text)>;
using FatalReporter = std::function<void(std::wstring_view place, std::wstring_view message)>;

class ScopedSkinLogSink {
  public:
    explicit ScopedSkinLogSink(SkinLogSink sink);
    ~ScopedSkinLogSink();
    ScopedSkinLogSink(const ScopedSkinLogSink&) = delete;
    ScopedSkinLogSink& operator=(const ScopedSkinLogSink&) = delete;

  private:
    SkinLogSink m_previous;
};

class ScopedFatalReporter {
  public:
    explicit ScopedFatalReporter(FatalReporter reporter);
    ~ScopedFatalReporter();
    ScopedFatalReporter(const ScopedFatalReporter&) = delete;
    ScopedFatalReporter& operator=(const ScopedFatalReporter&) = delete;

  private:
    FatalReporter m_previous;
};

}  // namespace skinner
