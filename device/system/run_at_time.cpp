/*
 * Keeps one process-wide record of the chosen backend and the last registration, and passes a
 * request on only when it differs from that record. One mutex covers the record and the backend
 * call, so a second caller waits until the first is done. The text helpers at the end give the
 * backends their shared unit name and time format.
 */
#include "device/system/run_at_time.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "device/base/stable_hash.h"
#include "device/base/text_encoding.h"

namespace device {
namespace {

struct Registrations {
    std::mutex mutex;
    std::shared_ptr<RunAtTimeBackend> backend;
    bool known = false;  // the last call below is what the system holds
    std::wstring program;
    std::optional<SYSTEMTIME> when;
};

Registrations& registrations() {
    static Registrations state;
    return state;
}

// Two empty times are equal, an empty and a set one are not; set times are compared down to the
// second.
bool same_time(const std::optional<SYSTEMTIME>& a, const std::optional<SYSTEMTIME>& b) {
    if (a.has_value() != b.has_value()) {
        return false;
    }
    return !a || (a->year == b->year && a->month == b->month && a->day == b->day && a->hour == b->hour &&
                  a->minute == b->minute && a->second == b->second);
}

std::shared_ptr<RunAtTimeBackend> choose_backend() {
    const char* forced = std::getenv("TAMBERLIVOXEN_RUN_AT_TIME");
    const std::string name = forced != nullptr ? forced : "";
    if (name == "systemd") {
        return make_systemd_run_at_time();
    }
    if (name == "waiter") {
        return make_waiter_run_at_time();
    }
    // An unset or unknown value leads here. The probe runs a command and may wait, so callers keep
    // the result.
    return systemd_user_manager_answers() ? make_systemd_run_at_time() : make_waiter_run_at_time();
}

uint64_t path_hash(const std::wstring& program) {
    return stable_hash(encode_file_name(program));
}

}  // namespace

bool run_app_at_time(const std::wstring& program, const std::optional<SYSTEMTIME>& when) {
    Registrations& state = registrations();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Refused before the record is touched, so an earlier registration stays in force.
    if (when && !is_valid_system_time(*when)) {
        return false;
    }
    if (state.known && state.program == program && same_time(state.when, when)) {
        return true;
    }
    if (!state.backend) {
        state.backend = choose_backend();
    }
    const bool done = state.backend->set(program, when);
    // After a failure the record is not trusted, and the same request reaches the backend again.
    state.known = done;
    state.program = program;
    state.when = when;
    return done;
}

std::shared_ptr<RunAtTimeBackend> run_at_time_backend() {
    Registrations& state = registrations();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.backend) {
        state.backend = choose_backend();
    }
    return state.backend;
}

void set_run_at_time_backend(std::shared_ptr<RunAtTimeBackend> backend) {
    Registrations& state = registrations();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.backend = std::move(backend);
    // Without this, a repeat of the last request would return true without the new backend hearing
    // of it.
    state.known = false;
}

std::string run_at_time_unit_name(const std::wstring& program) {
    // 16 digits and the terminator; zero padding keeps the length fixed, so a hash of 0x1f gives
    // 000000000000001f.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(path_hash(program)));
    return std::string("tamberlivoxen-run-at-") + hex;
}

std::string systemd_calendar_text(const SYSTEMTIME& when) {
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", unsigned{when.year},
                  unsigned{when.month}, unsigned{when.day}, unsigned{when.hour}, unsigned{when.minute},
                  unsigned{when.second});
    return text;
}

}  // namespace device
