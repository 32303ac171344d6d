#pragma once
// Where the skin reader and the skin properties send their log lines and their fatal reports: the
// program's log (os::log) and fatal-error reporter (fatal) unless a test has installed its own sink or
// handler (tests throw from the handler to assert reports without ending the process).
#include <functional>
#include <string>

namespace skinner {

// `text` is written as it stands; callers include the trailing newline where a line ends.
void skin_log(const std::wstring& text);

// Reports a broken invariant: the message and the place code ("report_no_skin", "report_no_form",
// "report_no_control"). The default handler is `fatal`, which ends the process; a test handler may throw
// or return, and callers then carry on with their defaults.
void skin_fatal(const std::wstring& message, const std::string& place);

using SkinLogSink = std::function<void(const std::wstring&)>;
using SkinFatalHandler = std::function<void(const std::wstring& message, const std::string& place)>;

// Empty functions restore the defaults. Both return the previous one.
SkinLogSink set_skin_log_sink(SkinLogSink sink);
SkinFatalHandler set_skin_fatal_handler(SkinFatalHandler handler);

}  // namespace skinner
