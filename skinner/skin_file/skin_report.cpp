/*
 * Passes log texts and fatal errors to handlers that can be replaced for the whole process.
 * Without a sink, log texts are dropped. Each setter returns the previous handler so that the
 * caller can put it back.
 */
#include "skinner/skin_file/skin_report.h"

#include <cstdio>
#include <cstdlib>

#include "device/base/text_encoding.h"

namespace skinner {

namespace {

SkinLogSink& log_sink() {
    static SkinLogSink sink;
    return sink;
}

SkinFatalHandler& fatal_handler() {
    static SkinFatalHandler handler;
    return handler;
}

}  // namespace

void skin_log(const std::wstring& text) {
    if (log_sink()) {
        log_sink()(text);
    }
}

void skin_fatal(const std::wstring& message, const std::string& place) {
    if (fatal_handler()) {
        fatal_handler()(message, place);
        // An installed handler that returns lets skin_fatal return too, so callers can't count on
        // it ending the program; only the default path aborts.
        return;
    }
    skin_log(message + L"\n");
    std::fprintf(stderr, "%s: %s\n", place.c_str(), device::encode_ansi(message).c_str());
    std::abort();
}

SkinLogSink set_skin_log_sink(SkinLogSink sink) {
    SkinLogSink old = std::move(log_sink());
    log_sink() = std::move(sink);
    return old;
}

SkinFatalHandler set_skin_fatal_handler(SkinFatalHandler handler) {
    SkinFatalHandler old = std::move(fatal_handler());
    fatal_handler() = std::move(handler);
    return old;
}

}  // namespace skinner
