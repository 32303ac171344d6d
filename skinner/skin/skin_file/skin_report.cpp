#include "skinner/skin/skin_file/skin_report.h"

#include "device/base/text_encoding.h"
#include "foundation/fatal.h"
#include "foundation/log.h"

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
    } else {
        os::log() << text;
    }
}

void skin_fatal(const std::wstring& message, const std::string& place) {
    if (fatal_handler()) {
        fatal_handler()(message, place);
        return;
    }
    fatal(device::decode_ansi(place), message);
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
