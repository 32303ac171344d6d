/*
 * Passes each line to the installed sink, or to standard error when none is set. One mutex covers
 * both the call and the exchange of sinks, so a sink is not replaced while it runs. It is not
 * recursive, which is why a sink that writes a diagnostic would block on itself. Scoped sinks must
 * end in reverse order of their creation, as each restores the one it found.
 */
#include "device/base/diagnostics.h"

#include <unistd.h>

#include <mutex>
#include <utility>

#include "device/base/text_encoding.h"

namespace device {
namespace {

std::mutex& sink_mutex() {
    static std::mutex* const mutex = new std::mutex;  // lines may come while the process ends
    return *mutex;
}

DiagnosticSink& current_sink() {
    static DiagnosticSink* const sink = new DiagnosticSink;
    return *sink;
}

void write_standard_error(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(STDERR_FILENO, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            // A failed write drops the rest of the line, as there is nowhere left to report it.
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

void diagnostic(std::wstring_view line) {
    std::lock_guard lock(sink_mutex());
    if (current_sink()) {
        current_sink()(line);
        return;
    }
    // One write, so the lines of two threads do not mix.
    write_standard_error(encode_ansi(line) + "\n");
}

void diagnostic(std::string_view line) {
    diagnostic(std::wstring_view(decode_ansi(line)));
}

ScopedDiagnosticSink::ScopedDiagnosticSink(DiagnosticSink sink) {
    std::lock_guard lock(sink_mutex());
    m_previous = std::exchange(current_sink(), std::move(sink));
}

ScopedDiagnosticSink::~ScopedDiagnosticSink() {
    std::lock_guard lock(sink_mutex());
    current_sink() = std::move(m_previous);
}

}  // namespace device
