// Starting the program at a set time: the detached waiter really starts a program (a test double that
// notes its arguments) a few seconds ahead, a new registration replaces the old one and a clear
// removes it; the systemd units and their calendar text pass systemd-analyze.
#include "device/system/run_at_time.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "device/base/text_encoding.h"
#include "tests/support/outside_tool.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;

device::SYSTEMTIME local_in(std::chrono::seconds ahead) {
    const time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now() + ahead);
    tm parts{};
    localtime_r(&t, &parts);
    device::SYSTEMTIME out{};
    out.year = static_cast<uint16_t>(parts.tm_year + 1900);
    out.month = static_cast<uint16_t>(parts.tm_mon + 1);
    out.day = static_cast<uint16_t>(parts.tm_mday);
    out.hour = static_cast<uint16_t>(parts.tm_hour);
    out.minute = static_cast<uint16_t>(parts.tm_min);
    out.second = static_cast<uint16_t>(parts.tm_sec);
    return out;
}

// The registered moment as the waiter takes it: whole seconds of local time.
time_t moment(const device::SYSTEMTIME& when) {
    tm parts{};
    parts.tm_year = when.year - 1900;
    parts.tm_mon = when.month - 1;
    parts.tm_mday = when.day;
    parts.tm_hour = when.hour;
    parts.tm_min = when.minute;
    parts.tm_sec = when.second;
    parts.tm_isdst = -1;
    return mktime(&parts);
}

std::string read_text(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class RunAtTimeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        m_had_config = old != nullptr;
        m_old_config = old ? old : "";
        setenv("XDG_CONFIG_HOME", m_dir.file("config").c_str(), 1);
        // The program's stand-in: notes its arguments and when it ran (a line each run).
        m_program = m_dir.file("fake program");
        std::ofstream(m_program)
            << "#!/bin/sh\necho \"$@ $(date +%s.%N)\" >> \"$(dirname \"$0\")/started.txt\"\n";
        ::chmod(m_program.c_str(), 0755);
        device::set_run_at_time_backend(device::make_waiter_run_at_time());
    }
    void TearDown() override {
        device::run_app_at_time(program(), std::nullopt);
        device::set_run_at_time_backend(nullptr);
        if (m_had_config) {
            setenv("XDG_CONFIG_HOME", m_old_config.c_str(), 1);
        } else {
            unsetenv("XDG_CONFIG_HOME");
        }
    }
    std::wstring program() const { return device::decode_file_name(m_program); }
    std::string started() const { return m_dir.file("started.txt"); }
    struct Start {
        std::string arguments;
        double at = 0;  // seconds since the epoch
    };
    // The stand-in's runs so far.
    std::vector<Start> starts() const {
        std::vector<Start> out;
        std::istringstream lines(read_text(started()));
        std::string line;
        while (std::getline(lines, line)) {
            const size_t blank = line.rfind(' ');
            if (blank != std::string::npos) {
                out.push_back({line.substr(0, blank), std::strtod(line.c_str() + blank + 1, nullptr)});
            }
        }
        return out;
    }
    // Waits (real time) until the stand-in has run, or the limit passes: a bound for a busy machine.
    bool wait_for_start(std::chrono::seconds limit = 60s) const {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (starts().empty() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(50ms);
        }
        return !starts().empty();
    }
    // Sleeps until the calendar clock has passed `t` by `after`.
    static void wait_past(time_t t, std::chrono::milliseconds after) {
        std::this_thread::sleep_until(std::chrono::system_clock::from_time_t(t) + after);
    }

    testing_support::TempDir m_dir;
    std::string m_program;
    bool m_had_config = false;
    std::string m_old_config;
};

// Whether it started early or late is read from the stand-in's own note of when it ran, against the
// registered moment, so a slow registration on a busy machine cannot look like an early start.
TEST_F(RunAtTimeTest, TheWaiterStartsTheProgramWithItsArgumentAtTheTime) {
    const device::SYSTEMTIME when = local_in(3s);
    ASSERT_TRUE(device::run_app_at_time(program(), when));
    EXPECT_TRUE(std::filesystem::exists(device::waiter_store_path(program())));
    ASSERT_TRUE(wait_for_start());
    const std::vector<Start> runs = starts();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].arguments, "AppRunAtTime");
    EXPECT_GE(runs[0].at, static_cast<double>(moment(when))) << "started early";
    EXPECT_LT(runs[0].at, static_cast<double>(moment(when)) + 30) << "started long after its time";
}

TEST_F(RunAtTimeTest, ANewRegistrationReplacesTheOldAndAClearRemovesIt) {
    const device::SYSTEMTIME replaced = local_in(2s);
    const device::SYSTEMTIME kept = local_in(5s);
    ASSERT_TRUE(device::run_app_at_time(program(), replaced));
    ASSERT_TRUE(device::run_app_at_time(program(), kept));
    ASSERT_TRUE(wait_for_start());
    EXPECT_GE(starts()[0].at, static_cast<double>(moment(kept))) << "the replaced registration still started";
    wait_past(moment(kept), 1500ms);
    EXPECT_EQ(starts().size(), 1u) << "started more than once";

    std::filesystem::remove(started());
    const device::SYSTEMTIME cleared = local_in(2s);
    ASSERT_TRUE(device::run_app_at_time(program(), cleared));
    ASSERT_TRUE(device::run_app_at_time(program(), std::nullopt));
    EXPECT_FALSE(std::filesystem::exists(device::waiter_store_path(program())));
    wait_past(moment(cleared), 1500ms);
    EXPECT_TRUE(starts().empty()) << "the cleared registration started";
}

TEST_F(RunAtTimeTest, UnitNamesFollowTheProgramPath) {
    EXPECT_EQ(device::run_at_time_unit_name(L"/opt/a/tamberlivoxen"),
              device::run_at_time_unit_name(L"/opt/a/tamberlivoxen"));
    EXPECT_NE(device::run_at_time_unit_name(L"/opt/a/tamberlivoxen"),
              device::run_at_time_unit_name(L"/opt/b/tamberlivoxen"));
    EXPECT_EQ(device::run_at_time_unit_name(L"/x").size(), std::string("tamberlivoxen-run-at-").size() + 16);
}

TEST_F(RunAtTimeTest, SystemdUnitsPassSystemdAnalyze) {
    TLX_REQUIRE_TOOL("systemd-analyze");
    device::SYSTEMTIME when{};
    when.year = 2008;
    when.month = 3;
    when.day = 7;
    when.hour = 9;
    when.minute = 5;
    EXPECT_EQ(device::systemd_calendar_text(when), "2008-03-07 09:05:00");
    const auto calendar = testing_support::run_tool({"systemd-analyze", "calendar", "2008-03-07 09:05:00"});
    EXPECT_EQ(calendar.exit_code, 0);
    EXPECT_NE(calendar.output.find("Normalized form: 2008-03-07 09:05:00"), std::string::npos)
        << calendar.output;

    // A path with blanks, "%" and "$" is written so that systemd reads it back unchanged.
    const std::string odd = m_dir.file("odd name 100% $HOME");
    std::filesystem::copy_file(m_program, odd);
    ::chmod(odd.c_str(), 0755);
    const std::wstring program = device::decode_file_name(odd);
    const std::string name = device::run_at_time_unit_name(program);
    const std::string units = m_dir.file("units");
    std::filesystem::create_directories(units);
    std::ofstream(units + "/" + name + ".timer") << device::systemd_timer_unit_text(program, when);
    std::ofstream(units + "/" + name + ".service") << device::systemd_service_unit_text(program);
    const std::string service_text = device::systemd_service_unit_text(program);
    EXPECT_NE(service_text.find("Type=exec\n"), std::string::npos);
    EXPECT_NE(device::systemd_timer_unit_text(program, when).find("AccuracySec=1s\n"), std::string::npos);
    const auto verify = testing_support::run_tool(
        {"systemd-analyze", "verify", units + "/" + name + ".timer", units + "/" + name + ".service"});
    EXPECT_EQ(verify.exit_code, 0) << verify.output;
    // A line break cannot be written into a unit, and systemd refuses quotes in an executable's name.
    EXPECT_EQ(device::systemd_service_unit_text(L"/tmp/a\nExecStart=/bin/evil"), "");
    EXPECT_EQ(device::systemd_service_unit_text(L"/tmp/a \"b\""), "");
}

}  // namespace

// Whether the user service manager answers is asked of systemctl, which may hang on a bus that does
// not answer: a hanging one counts as no answer (after the probe's few seconds) instead of holding
// the caller, here as at the exit that saves a schedule.
TEST(SystemdUserManager, AnswersWhenSystemctlSucceedsAndNotWhenItFailsOrHangs) {
    struct Case {
        const char* name;
        const char* body;
        bool answers;
    };
    const Case cases[] = {
        {"succeeds", "exit 0", true},
        {"fails", "exit 1", false},
        {"hangs", "exec sleep 600", false},
    };
    const char* old_path = std::getenv("PATH");
    const std::string kept_path = old_path != nullptr ? old_path : "/usr/bin:/bin";
    for (const Case& c : cases) {
        testing_support::TempDir dir;
        const std::string stand_in = dir.file("systemctl");
        std::ofstream(stand_in) << "#!/bin/sh\n" << c.body << "\n";
        ::chmod(stand_in.c_str(), 0755);
        setenv("PATH", (dir.path().string() + ":" + kept_path).c_str(), 1);
        EXPECT_EQ(device::systemd_user_manager_answers(), c.answers) << c.name;
        setenv("PATH", kept_path.c_str(), 1);
    }
}
