/*
 * Sends log text and fatal errors to an installed function, or to the program's own log and fatal
 * handler when none is set. The setters hand back the previous function, so a caller can put it
 * back afterwards.
 */
#include "skinner/draw/drawing_services.h"

#include <utility>

#include "foundation/fatal.h"
#include "foundation/log.h"

namespace skinner {
namespace {

DrawingLogSink& log_sink() {
    // Created on first use, so it is ready even when another file's static initialisation logs.
    static DrawingLogSink sink;
    return sink;
}

FatalReporter& fatal_reporter() {
    static FatalReporter reporter;
    return reporter;
}

}  // namespace

DrawingLogSink set_drawing_log(DrawingLogSink sink) {
    return std::exchange(log_sink(), std::move(sink));
}

FatalReporter set_fatal_reporter(FatalReporter reporter) {
    return std::exchange(fatal_reporter(), std::move(reporter));
}

void drawing_log(std::wstring_view text) {
    if (log_sink()) {
        log_sink()(text);
        return;
    }
    os::log().write(text.data(), text.data() + text.size());
}

void report_fatal(std::wstring_view place, std::wstring_view message) {
    if (fatal_reporter()) {
        fatal_reporter()(place, message);
        return;
    }
    fatal(std::wstring(place), std::wstring(message));
}

}  // namespace skinner
