#pragma once
// Starting a program at a set local time, as the handheld's scheduler does for scheduled recordings:
// one registration per program path, which each call replaces and a call without a time clears. At the
// time the program is started with the single argument "AppRunAtTime" (a running instance gets it
// through the single-instance hand-over, like any second start). A registration outlives the program.
//
// Two backends, chosen on first use:
//   - where the desktop's user service manager answers (`systemctl --user`), a persistent user timer
//     and service in $XDG_CONFIG_HOME/systemd/user, named after a hash of the program path, so two
//     installations do not meet; it survives logout and reboot (a start missed while the machine was
//     off is not made up: a schedule entry that has begun is never due again). It cannot wake a
//     suspended machine, which needs privileges a user timer lacks;
//   - elsewhere a detached waiter process that sleeps until the time on the calendar clock and then
//     becomes the program; it survives the program but not a reboot. Its process id is kept in a
//     small store file so that the next call can end it.
// TAMBERLIVOXEN_RUN_AT_TIME="systemd" or "waiter" forces one; tests install a backend of their own.
//
// An identical call in a row (same program, same time) changes nothing and starts no command.
// UI thread only.
#include <memory>
#include <optional>
#include <string>

#include "device/base/system_time.h"

namespace device {

// The argument the program is started with.
inline constexpr const char* kRunAtTimeArgument = "AppRunAtTime";

class RunAtTimeBackend {
  public:
    virtual ~RunAtTimeBackend() = default;
    // Registers the start of `program` at `when` (local time), replacing any earlier registration, or
    // clears it (nullopt). True when the system holds what was asked.
    virtual bool set(const std::wstring& program, const std::optional<SYSTEMTIME>& when) = 0;
};

bool run_app_at_time(const std::wstring& program, const std::optional<SYSTEMTIME>& when);

std::shared_ptr<RunAtTimeBackend> run_at_time_backend();
// Installs a backend (null: choose again on next use) and forgets the last registration.
void set_run_at_time_backend(std::shared_ptr<RunAtTimeBackend> backend);

std::shared_ptr<RunAtTimeBackend> make_systemd_run_at_time();
std::shared_ptr<RunAtTimeBackend> make_waiter_run_at_time();
// True when `systemctl --user` reaches a running user service manager.
bool systemd_user_manager_answers();

// The pieces of the systemd registration, for tests and `systemd-analyze`.
// "tamberlivoxen-run-at-" + 16 hex digits of the program path's hash.
std::string run_at_time_unit_name(const std::wstring& program);
// "2008-03-07 09:05:00".
std::string systemd_calendar_text(const SYSTEMTIME& when);
std::string systemd_timer_unit_text(const std::wstring& program, const SYSTEMTIME& when);
// Empty when systemd would not start the path (a quote, a backslash or a control character in it);
// the systemd backend then registers such a program with the waiter.
std::string systemd_service_unit_text(const std::wstring& program);

// The waiter's store file for a program: $XDG_CONFIG_HOME/tamberlivoxen/run-at-time/<unit name>.
std::string waiter_store_path(const std::wstring& program);

}  // namespace device
