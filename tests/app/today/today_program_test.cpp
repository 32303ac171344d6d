// The Today link against the running program under Xvfb: every command of tamberlivoxen-today, the
// status while idle, recording and playing, the guards on paths, another user refused, a peer that dies
// mid-exchange, the launch of a program that is not running, and ten peers at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "app/today/today_constants.h"
#include "app/today/today_link.h"
#include "app/today/today_records.h"
#include "device/ipc/remote_windows.h"
#include "tests/app/program/program_process.h"
#include "tests/support/other_user.h"
#include "tests/support/outside_tool.h"
#include "tests/support/scoped_env.h"
#include "tests/support/xvfb_server.h"

namespace app_testing {
namespace {

namespace fs = std::filesystem;
using testing_support::run_tool;
using testing_support::ToolResult;

uintmax_t size_of(const std::string& path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    return error ? 0 : size;
}

// The value of one field of the peer's JSON line ("name": value).
std::string json_field(const std::string& json, const std::string& name) {
    const std::string key = "\"" + name + "\": ";
    const auto at = json.find(key);
    if (at == std::string::npos) {
        return "<missing>";
    }
    const auto start = at + key.size();
    const auto end = json.find_first_of(",}", json[start] == '"' ? json.find('"', start + 1) : start);
    std::string value = json.substr(start, end - start);
    if (!value.empty() && value.front() == '"') {
        value = value.substr(1, value.size() - 2);
    }
    return value;
}

class TodayProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (testing_support::find_tool("Xvfb").empty()) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        m_server = std::make_unique<testing_support::XvfbServer>("640x700x24");
        ASSERT_FALSE(m_server->display().empty()) << "Xvfb did not start";
        // ALSA's file plugin stands in for the sound card: capture reads a FIFO a writer fills in time.
        // Its null device takes sound as fast as it comes, so playback writes into a FIFO too, which a
        // reader empties at about real time: a minute of sound then lasts about a minute, as on a card.
        m_fifo = m_home.file("capture.fifo");
        ASSERT_EQ(::mkfifo(m_fifo.c_str(), 0600), 0);
        const std::string played_fifo = m_home.file("played.fifo");
        ASSERT_EQ(::mkfifo(played_fifo.c_str(), 0600), 0);
        // Open for reading and writing: the program's open never waits, and its writes never fail.
        m_played_fd = ::open(played_fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(m_played_fd, 0);
        m_reader = std::thread([this] {
            std::vector<char> piece(kPlayedBytesPerSecond / 50);
            while (m_writing) {
                [[maybe_unused]] const ssize_t got = ::read(m_played_fd, piece.data(), piece.size());
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        std::ofstream(m_home.file("asound.conf"))
            << "pcm.tlx_out {\n  type file\n  slave.pcm { type null }\n  file \"" << played_fifo
            << "\"\n  format \"raw\"\n}\n"
            << "pcm.tlx_in {\n  type file\n  slave.pcm { type null }\n  file \"" << m_home.file("echo.raw")
            << "\"\n  infile \"" << m_fifo << "\"\n  format \"raw\"\n}\n"
            << "pcm.tlx {\n  type asym\n  playback.pcm \"tlx_out\"\n  capture.pcm \"tlx_in\"\n}\n";
        // The program opens and closes the capture for each recording: the writer opens the FIFO again
        // after each close (its writes then fail instead of raising SIGPIPE).
        ::signal(SIGPIPE, SIG_IGN);
        m_writer = std::thread([this] {
            std::vector<int16_t> piece(44100 / 10 * 2);
            for (size_t i = 0; i < piece.size(); ++i) {
                piece[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 500.0 * double(i / 2) / 44100.0));
            }
            while (m_writing) {
                std::ofstream out(m_fifo, std::ios::binary);
                while (out && m_writing) {
                    out.write(reinterpret_cast<const char*>(piece.data()), std::streamsize(piece.size() * 2));
                    out.flush();
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
            }
        });
        m_env = m_home.environment(m_server->display());
        m_env.erase("TAMBERLIVOXEN_SOUND");
        m_env["TAMBERLIVOXEN_ALSA_CONFIG"] = m_home.file("asound.conf");
        m_env["TAMBERLIVOXEN_ALSA_DEVICE"] = "tlx";
        m_env["TAMBERLIVOXEN_PROGRAM"] = std::string(TLX_BINARY_DIR) + "/tamberlivoxen";
    }
    void TearDown() override {
        if (HasFailure() && m_program) {
            // What the program said, and whether it had died under the test (a peer then starts another).
            const int code = m_program->wait_exit(0);
            std::cout << "the program " << (code < 0 ? "still ran" : "had ended with " + std::to_string(code))
                      << "; its output:\n"
                      << read_all(m_home.file("log")) << "\n";
        }
        m_program.reset();
        m_writing = false;
        if (m_reader.joinable()) {
            m_reader.join();
        }
        if (m_played_fd >= 0) {
            ::close(m_played_fd);
        }
        if (m_writer.joinable()) {
            // A writer still waiting for a reader is let go by opening the FIFO for reading.
            const int fd = ::open(m_fifo.c_str(), O_RDONLY | O_NONBLOCK);
            m_writer.join();
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    void start_program() {
        m_program =
            std::make_unique<ProgramProcess>(m_env, std::vector<std::string>{"-hide"}, m_home.file("log"));
        ASSERT_TRUE(wait_until(30, [&] { return python_peer({"status"}).exit_code == 0; }))
            << read_all(m_home.file("log"));
    }
    std::vector<std::string> with_env(std::vector<std::string> argv) const {
        std::vector<std::string> full{"env", "-i"};
        for (const auto& [k, v] : m_env) {
            full.push_back(k + "=" + v);
        }
        full.insert(full.end(), argv.begin(), argv.end());
        return full;
    }
    ToolResult peer(const std::vector<std::string>& args) const {
        std::vector<std::string> argv{std::string(TLX_BINARY_DIR) + "/tamberlivoxen-today"};
        argv.insert(argv.end(), args.begin(), args.end());
        return run_tool(with_env(argv));
    }
    ToolResult python_peer(const std::vector<std::string>& args) const {
        std::vector<std::string> argv{"python3",
                                      std::string(TLX_SOURCE_DIR) + "/tests/app/today/today_peer.py"};
        argv.insert(argv.end(), args.begin(), args.end());
        return run_tool(with_env(argv));
    }
    std::string status_json() const { return peer({"status", "--json"}).output; }
    std::string runtime() const { return m_home.runtime() + "/tamberlivoxen"; }
    std::string doc(const std::string& name) const { return m_home.documents() + "/" + name; }

    ProgramHome m_home;
    std::unique_ptr<testing_support::XvfbServer> m_server;
    std::map<std::string, std::string> m_env;
    std::string m_fifo;
    std::atomic<bool> m_writing{true};
    std::thread m_writer;
    // The takes played here: 11025 Hz mono 16-bit, as the device gets them. Faster formats would last
    // longer than real time, which no test here minds.
    static constexpr std::size_t kPlayedBytesPerSecond = 11025 * 2;
    int m_played_fd = -1;
    std::thread m_reader;
    std::unique_ptr<ProgramProcess> m_program;
};

TEST_F(TodayProgramTest, StatusIdleRecordingAndPlayingAndEveryCommand) {
    start_program();
    const std::string idle = status_json();
    EXPECT_EQ(
        idle,
        "{\"state\": 1, \"state_name\": \"idle\", \"file\": \"\", \"length\": -1, \"position\": -1, "
        "\"format_code\": 2, \"sample_rate\": 0, \"bits_per_sample\": 0, \"bit_rate_kbps\": 0, \"stereo\": "
        "2, \"elapsed_ms\": 0}\n");
    EXPECT_EQ(peer({"status"}).output, "Idle\n") << "a person reads no file or numbers while idle";

    const std::string take = doc("take.wav");
    ASSERT_EQ(peer({"record", "--format", "5", take}).exit_code, 0) << read_all(m_home.file("log"));
    std::string recording = status_json();
    EXPECT_EQ(json_field(recording, "state"), "3") << recording;
    EXPECT_EQ(json_field(recording, "file"), take);
    EXPECT_EQ(json_field(recording, "format_code"), "1");
    EXPECT_EQ(json_field(recording, "sample_rate"), "11025");
    EXPECT_EQ(json_field(recording, "bits_per_sample"), "16");
    EXPECT_EQ(json_field(recording, "stereo"), "0");
    EXPECT_TRUE(wait_until(20, [&] { return std::stoi(json_field(status_json(), "elapsed_ms")) > 1000; }))
        << status_json();
    const std::string told = peer({"status"}).output;
    EXPECT_EQ(told.rfind("Recording: " + take + "\nRecorded: 0:", 0), 0u) << told;
    EXPECT_NE(told.find("\nFormat: WAV, 11025 Hz, 16-bit, mono, 176 kbit/s\n"), std::string::npos) << told;
    // A second record command naming the file being recorded is refused and does not end the recording.
    EXPECT_EQ(peer({"record", "--format", "5", take}).exit_code, 1);
    EXPECT_EQ(json_field(status_json(), "state"), "3");
    ASSERT_EQ(peer({"pause"}).exit_code, 0);
    EXPECT_EQ(json_field(status_json(), "state"), "5");
    ASSERT_EQ(peer({"pause"}).exit_code, 0);
    EXPECT_EQ(json_field(status_json(), "state"), "3");
    ASSERT_EQ(peer({"stop"}).exit_code, 0);
    EXPECT_EQ(json_field(status_json(), "state"), "1");

    ASSERT_TRUE(wait_until(10, [&] { return size_of(take) > 44; }));
    const auto wave =
        run_tool({"python3", "-c",
                  "import sys, wave\nw = wave.open(sys.argv[1])\n"
                  "print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes() > 5000)",
                  take});
    EXPECT_EQ(wave.output, "1 2 11025 True\n");
    const uintmax_t recorded_size = size_of(take);

    // The take lasts a second or two: on a busy machine it would play out between the commands below,
    // and `step 1` starts it over unpaused. Its sound repeated for a minute, alone in its folder (so
    // the step comes back to it), keeps the program playing until the stop.
    fs::create_directories(doc("played"));
    const std::string played = doc("played/take-repeated.wav");
    const auto repeated =
        run_tool({"python3", "-c",
                  "import sys, wave\nr = wave.open(sys.argv[1])\nframes = r.readframes(r.getnframes())\n"
                  "w = wave.open(sys.argv[2], 'wb')\nw.setparams(r.getparams())\n"
                  "while w.tell() < 60 * r.getframerate():\n    w.writeframes(frames)\nw.close()",
                  take, played});
    ASSERT_EQ(repeated.exit_code, 0) << repeated.output;
    const uintmax_t played_size = size_of(played);

    ASSERT_EQ(peer({"play", played}).exit_code, 0);
    const std::string playing = status_json();
    EXPECT_EQ(json_field(playing, "state"), "2") << playing;
    EXPECT_EQ(json_field(playing, "file"), played);
    EXPECT_EQ(json_field(playing, "sample_rate"), "11025");
    EXPECT_EQ(json_field(playing, "stereo"), "0");
    EXPECT_NE(json_field(playing, "length"), "-1");
    const std::string playing_told = peer({"status"}).output;
    EXPECT_EQ(playing_told.rfind("Playing: " + played + "\nPosition: 0:", 0), 0u) << playing_told;
    EXPECT_NE(playing_told.find(" of 1:0"), std::string::npos) << "a minute of sound: " << playing_told;
    // Recording onto the file being played would empty it: refused, and the file stays whole.
    EXPECT_EQ(peer({"record", "--format", "5", played}).exit_code, 1);
    EXPECT_EQ(size_of(played), played_size);
    ASSERT_EQ(peer({"pause", "--show"}).exit_code, 0);
    EXPECT_EQ(json_field(status_json(), "state"), "4");
    const int step = peer({"step", "1"}).exit_code;  // true or false as the play list has a next file
    EXPECT_TRUE(step == 0 || step == 1) << step;
    const std::string before_stop = status_json();
    EXPECT_EQ(json_field(before_stop, "file"), played) << before_stop;
    EXPECT_TRUE(json_field(before_stop, "state") == (step == 0 ? "2" : "4")) << step << " " << before_stop;
    ASSERT_EQ(peer({"stop"}).exit_code, 0) << before_stop;
    EXPECT_EQ(json_field(status_json(), "state"), "1");

    // A file that does not exist plays nothing and replies false.
    EXPECT_EQ(peer({"play", doc("missing.wav")}).exit_code, 1);
    EXPECT_EQ(json_field(status_json(), "state"), "1");

    // The recording commands for existing files.
    ASSERT_EQ(peer({"append", take}).exit_code, 0);
    EXPECT_EQ(json_field(status_json(), "state"), "3");
    // Some sound captured behind the old end before the stop.
    EXPECT_TRUE(wait_until(60, [&] { return std::stoi(json_field(status_json(), "elapsed_ms")) > 500; }));
    ASSERT_EQ(peer({"stop"}).exit_code, 0);
    EXPECT_TRUE(wait_until(10, [&] { return size_of(take) > recorded_size; }));
    ASSERT_EQ(peer({"insert", take, "0"}).exit_code, 0);
    EXPECT_EQ(json_field(status_json(), "state"), "3");
    ASSERT_EQ(peer({"stop"}).exit_code, 0);
    ASSERT_EQ(peer({"overwrite", take}).exit_code, 0);
    EXPECT_EQ(json_field(status_json(), "state"), "3");
    ASSERT_EQ(peer({"stop"}).exit_code, 0);

    const ToolResult watch = peer({"watch", "--count", "2", "--interval", "0.1"});
    EXPECT_EQ(watch.exit_code, 0);
    EXPECT_EQ(watch.output, "idle  -1/-1 0 ms\nidle  -1/-1 0 ms\n");
    const ToolResult skin = peer({"skin"});
    EXPECT_EQ(skin.exit_code, 0);
    EXPECT_EQ(skin.output.rfind("skin: %windows%/Today Default.skin\n", 0), 0u)
        << skin.output;  // none chosen
    EXPECT_EQ(peer({"frobnicate"}).exit_code, 3);
    EXPECT_EQ(peer({"record", "--format", "9", doc("x.wav")}).exit_code, 3);
    EXPECT_EQ(m_program->terminate(30), 0);
}

// File names need not be UTF-8: the peer hands such a name over as the file name it is, and the program
// plays that very file, records to that very name, and reports it back byte for byte.
TEST_F(TodayProgramTest, PlayAndRecordReachFilesWhoseNamesAreNotUtf8) {
    start_program();
    const std::string name = doc("caf\xE9 \xFF.wav");
    ASSERT_EQ(
        run_tool(
            {"python3", "-c",
             "import wave,math,struct,sys,os\n"
             "w=wave.open(os.fsdecode(sys.argv[1].encode('utf-8','surrogateescape')),'wb')\n"
             "w.setnchannels(1);w.setsampwidth(2);w.setframerate(11025)\n"
             "w.writeframes(b''.join(struct.pack('<h',int(8000*math.sin(i/3))) for i in range(11025*30)))\n"
             "w.close()",
             name})
            .exit_code,
        0);
    ASSERT_TRUE(fs::exists(name));
    ASSERT_EQ(peer({"play", name}).exit_code, 0) << read_all(m_home.file("log"));
    const std::string status = peer({"status"}).output;
    EXPECT_EQ(status.rfind("Playing: " + name + "\n", 0), 0u) << status;
    ASSERT_EQ(peer({"stop"}).exit_code, 0);
    const std::string take = doc("Aufnahme \xFC.wav");
    ASSERT_EQ(peer({"record", "--format", "5", take}).exit_code, 0);
    ASSERT_EQ(peer({"stop"}).exit_code, 0);
    EXPECT_TRUE(wait_until(10, [&] { return size_of(take) > 44; }));
    EXPECT_FALSE(fs::exists(doc("Aufnahme \xC3\xBC.wav")));
}

TEST_F(TodayProgramTest, PathsTooLongOrHoldingACommaAreRefusedByThePeerAndByTheProgram) {
    start_program();
    const std::string kept = doc("kept.wav");
    std::ofstream(kept) << "not touched";
    const std::string long_path = doc(std::string(220, 'k'));
    EXPECT_EQ(peer({"play", long_path}).exit_code, 3);
    EXPECT_EQ(peer({"overwrite", doc("a,b.wav")}).exit_code, 3);
    // Sent raw, the program refuses them too: a cut path could name another file, a comma splits it.
    const std::string cut_names_kept = kept + std::string(200 - kept.size(), '/') + "x";
    for (const std::string& text :
         {cut_names_kept + ",y", std::string(kept + ",y,y"), doc("a,b.wav") + ",y", long_path + ",y"}) {
        for (const char* id : {"0", "2", "3"}) {
            const ToolResult reply = python_peer({"command", id, text});
            EXPECT_EQ(reply.output, "{\"answer\": 1, \"reply\": false}\n") << id << " " << text;
        }
    }
    EXPECT_EQ(read_all(kept), "not touched");
    EXPECT_EQ(json_field(status_json(), "state"), "1");
    // A command id the program does not know answers 0: not answering.
    EXPECT_EQ(python_peer({"command", "9", ""}).exit_code, 2);
}

TEST_F(TodayProgramTest, AnotherUsersProcessCannotReachTheLink) {
    TLX_REQUIRE_OTHER_USER();
    start_program();
    struct stat facts {};
    ASSERT_EQ(::stat(runtime().c_str(), &facts), 0);
    EXPECT_EQ(facts.st_mode & 0777, 0700u);
    for (const std::string& name :
         std::vector<std::string>{today::kAreaName, std::string(today::kWindowClass) + ".sock"}) {
        ASSERT_EQ(::stat((runtime() + "/" + name).c_str(), &facts), 0) << name;
        EXPECT_EQ(facts.st_mode & 0077, 0u) << name;
    }
    // The other user runs both peers with this test's environment, runtime folder included.
    std::vector<std::string> argv =
        with_env({"python3", std::string(TLX_SOURCE_DIR) + "/tests/app/today/today_peer.py", "command", "1",
                  doc("theirs.wav") + ",5,"});
    const ToolResult python = testing_support::run_as_other_user(argv);
    EXPECT_NE(python.exit_code, 0) << python.output;
    const ToolResult cpp = testing_support::run_as_other_user(
        with_env({std::string(TLX_BINARY_DIR) + "/tamberlivoxen-today", "record", doc("theirs2.wav")}));
    EXPECT_EQ(cpp.exit_code, 2) << cpp.output;
    EXPECT_FALSE(fs::exists(doc("theirs.wav")));
    EXPECT_FALSE(fs::exists(doc("theirs2.wav")));
    EXPECT_EQ(json_field(status_json(), "state"), "1");
}

TEST_F(TodayProgramTest, APeerThatDiesMidExchangeDoesNotBreakTheNext) {
    start_program();
    // Takes the lock, leaves half a record and three stray bytes, and dies without unlocking.
    const ToolResult died = run_tool(with_env(
        {"python3", "-c",
         "import os, sys\nsys.path.insert(0, sys.argv[1])\nimport today_peer\n"
         "e = today_peer.Exchange(); a = e.__enter__()\na.push(b'\\x10\\x00\\x00\\x00abc')\nos._exit(0)",
         std::string(TLX_SOURCE_DIR) + "/tests/app/today"}));
    ASSERT_EQ(died.exit_code, 0);
    EXPECT_EQ(peer({"status"}).exit_code, 0);
    EXPECT_EQ(json_field(status_json(), "state"), "1");
    EXPECT_EQ(python_peer({"count"}).output, "0\n");
}

// The area's file cut to nothing under the running program: a request that reaches it then is refused
// as a broken record (the handler cannot read its argument and answers 0), the program lives on, and
// the next exchange of a peer, which makes the area whole again, is answered.
TEST_F(TodayProgramTest, AnAreaCutToNothingUnderTheProgramIsRefusedAndTheProgramLivesOn) {
    start_program();
    ASSERT_EQ(::truncate((runtime() + "/" + today::kAreaName).c_str(), 0), 0);
    testing_support::ScopedEnv env;
    env.set("TAMBERLIVOXEN_RUNTIME_DIR", runtime());
    const device::RemoteSendResult sent =
        device::send_message_to_class(today::kWindowClass, today::kCommandMessage, today::kStatus, 0, 5000);
    EXPECT_EQ(sent.status, device::RemoteSendStatus::Answered);
    EXPECT_EQ(sent.result, 0);
    EXPECT_EQ(m_program->wait_exit(0), -1) << "the program still runs";
    EXPECT_EQ(json_field(status_json(), "state"), "1");
}

TEST_F(TodayProgramTest, APeerStartsTheProgramHiddenWhenItIsNotRunning) {
    const ToolResult first = peer({"status", "--json"});
    ASSERT_EQ(first.exit_code, 0) << first.output;
    EXPECT_EQ(json_field(first.output, "state"), "1");
    // The launched program is this test's to end: the socket's peer credentials name it.
    const std::string socket_path = runtime() + "/" + today::kWindowClass + ".sock";
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_path.c_str());
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ucred credentials{};
    socklen_t length = sizeof credentials;
    ASSERT_EQ(::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length), 0);
    ::close(fd);
    ASSERT_GT(credentials.pid, 0);
    ::kill(credentials.pid, SIGTERM);
    EXPECT_TRUE(wait_until(30, [&] { return ::kill(credentials.pid, 0) != 0; }));
    // No program, nothing to start: not answering.
    auto env = m_env;
    m_env["TAMBERLIVOXEN_PROGRAM"] = "/nonexistent/tamberlivoxen";
    EXPECT_EQ(peer({"status"}).exit_code, 2);
    m_env = env;
}

TEST_F(TodayProgramTest, TenPeersAtOnceAreAllAnsweredAndTheTickKeepsTime) {
    start_program();
    ASSERT_EQ(peer({"record", "--format", "5", doc("load.wav")}).exit_code, 0);
    testing_support::ScopedEnv env;
    env.set("XDG_RUNTIME_DIR", m_home.runtime());
    const auto started = std::chrono::steady_clock::now();
    const int first_elapsed = std::stoi(json_field(status_json(), "elapsed_ms"));
    std::atomic<int> answered{0};
    std::atomic<int> wrong{0};
    std::vector<std::thread> peers;
    for (int p = 0; p < 10; ++p) {
        peers.emplace_back([&] {
            for (int i = 0; i < 100; ++i) {
                today::TodaySender sender;
                if (!sender.begin()) {
                    ++wrong;
                    continue;
                }
                int32_t result = 0;
                bool flag = false;
                today::TodayStatus status;
                const bool ok =
                    today::save_flag(sender.area(), false) &&
                    sender.send(today::kStatus, result, "/nonexistent") == today::SendOutcome::Answered &&
                    result == 1 && today::load_flag(sender.area(), flag) && flag &&
                    today::load_status(sender.area(), status) && sender.area().count() == 0;
                sender.end();
                if (ok && status.state == 3 && status.sample_rate == 11025) {
                    ++answered;
                } else {
                    ++wrong;
                }
            }
        });
    }
    for (auto& t : peers) {
        t.join();
    }
    EXPECT_EQ(answered.load(), 1000);
    EXPECT_EQ(wrong.load(), 0);
    // The recording went on while the peers were served: its clock passes half the time they took (a
    // busy machine may slow the capture, which only makes this take longer; a stalled tick never gets
    // there).
    const double wall_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    int elapsed = 0;
    EXPECT_TRUE(wait_until(60,
                           [&] {
                               elapsed = std::stoi(json_field(status_json(), "elapsed_ms")) - first_elapsed;
                               return elapsed > wall_ms * 0.5;
                           }))
        << elapsed << " ms of recording, the peers took " << wall_ms << " ms";
    EXPECT_EQ(peer({"stop"}).exit_code, 0);
}

}  // namespace
}  // namespace app_testing
