/*
 * Sends log lines and fatal reports to a replacement callable or, while none is set, to the
 * program's log and fatal handler. Each channel has one process-wide slot; a scoped object swaps
 * its callable in and later puts the previous one back, so nested objects must end in reverse
 * order of creation.
 */
#include "skinner/skin/skin_file/skin_report.h"

#include <string>
#include <utility>

#include "foundation/fatal.h"
#include "foundation/log.h"

namespace skinner {

namespace {

// Empty until a scoped object fills it, which selects the default route.
SkinLogSink& log_sink() {
    static SkinLogSink sink;
    return sink;
}

FatalReporter& fatal_reporter() {
    static FatalReporter reporter;
    return reporter;
}

}  // namespace

void skin_log(std::wstring_view text) {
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

ScopedSkinLogSink::ScopedSkinLogSink(SkinLogSink sink)
    : m_previous(std::exchange(log_sink(), std::move(sink))) {}

ScopedSkinLogSink::~ScopedSkinLogSink() {
    log_sink() = std::move(m_previous);
}

ScopedFatalReporter::ScopedFatalReporter(FatalReporter reporter)
    : m_previous(std::exchange(fatal_reporter(), std::move(reporter))) {}

ScopedFatalReporter::~ScopedFatalReporter() {
    fatal_reporter() = std::move(m_previous);
}

}  // namespace skinner
