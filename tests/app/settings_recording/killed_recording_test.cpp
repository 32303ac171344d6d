// A recording killed with SIGKILL keeps all but about its last second, in every format of the recording
// page's table. A child process (this program again) records a tone through the whole recording road:
// the in-memory capture, the recorder's buffers, the queue, the encoder and the real file writer. It
// stops at the moment the test names, lets the queue write out what it holds and waits there until the
// test kills it; or it pauses first and waits a tick, after which the file must hold everything. The
// file left is read by outside decoders that trust what the file says (libmad and libmpg123 for MP3,
// python's wave module for PCM, sfconvert for MS ADPCM, untoast for GSM) and by our own reader, and a
// new recording afterwards leaves it as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/settings/settings_recording.h"
#include "device/base/text_encoding.h"
#include "document/chains/create_play_chain.h"
#include "tests/audio/mp3enc/mp3_check.h"
#include "tests/document/recording_fixture.h"
#include "tests/support/gsm_frames.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testing_support::Bytes;

// The longest a writer may keep unwritten while the recording runs.
constexpr double kHeldSeconds = 1.0;

const SettingsRecording::Format& row_of(int index) {
    return SettingsRecording::recording_formats()[static_cast<size_t>(index)];
}

// What a coder keeps back by its nature and writes only with later sound: part of a block, or for MP3
// the encoder's look-ahead (at most 2013 samples) and up to three frames in the making (the one being
// filled and those whose bytes the bit reservoir still holds).
double coder_seconds(const SettingsRecording::Format& row) {
    if (row.codec == L"mp3") {
        const int frame = row.sample_rate >= 32000 ? 1152 : 576;
        return (3.0 * frame + 2013.0) / row.sample_rate;
    }
    if (row.codec == L"ADPCM") {
        return 2048.0 / row.sample_rate;  // at most one block
    }
    if (row.codec == L"GSM") {
        return 320.0 / row.sample_rate;
    }
    return 0.0;
}

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The child: records row TLX_KILL_ROW until TLX_KILL_AT_MS of device time into TLX_KILL_DIR, pauses
// when TLX_KILL_PAUSE is set, and writes "ready" (the seconds that went into the queue, then the path)
// once nothing more will be written; then it waits to be killed.
class KilledRecordingChild : public testing_support::RecordingFixture {};

TEST_F(KilledRecordingChild, DISABLED_RecordUntilKilled) {
    const char* dir = std::getenv("TLX_KILL_DIR");
    if (dir == nullptr) {
        GTEST_SKIP() << "run by KilledRecording only";
    }
    const SettingsRecording::Format& row = row_of(std::atoi(std::getenv("TLX_KILL_ROW")));
    const int at_ms = std::atoi(std::getenv("TLX_KILL_AT_MS"));
    const bool paused = std::getenv("TLX_KILL_PAUSE") != nullptr;
    m_backend->supply_capture(
        testing_support::tone_bytes(row.sample_rate * (at_ms / 1000 + 3), row.sample_rate, 0.5));
    use_format(row.codec, row.sample_rate, row.bit_rate, row.channels, row.bits);
    ASSERT_TRUE(document().record(device::decode_file_name(dir)));
    record_for(at_ms);
    if (paused) {
        ASSERT_TRUE(document().pause());
    }
    while (document().active_buffer().get_queued_blocks() != 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (paused) {
        run(kTickMs);  // the tick that follows a pause
    }
    const std::string ready = std::string(dir) + "/ready";
    std::ofstream(ready + ".part") << document().time_meter().get_time() << "\n"
                                   << device::encode_file_name(document().get_record_file()) << "\n";
    fs::rename(ready + ".part", ready);
    for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}

struct Killed {
    double queued_seconds = 0;  // what the recorder had handed to the queue
    std::string file;
};

// Starts the child for `row` and kills it once it is ready.
Killed record_and_kill(const std::string& dir, int row, int at_ms, bool paused) {
    setenv("TLX_KILL_DIR", dir.c_str(), 1);
    setenv("TLX_KILL_ROW", std::to_string(row).c_str(), 1);
    setenv("TLX_KILL_AT_MS", std::to_string(at_ms).c_str(), 1);
    if (paused) {
        setenv("TLX_KILL_PAUSE", "1", 1);
    } else {
        unsetenv("TLX_KILL_PAUSE");
    }
    setenv("TMPDIR", dir.c_str(), 1);  // the child's own folders go with the test's
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const char* args[] = {self.c_str(), "--gtest_also_run_disabled_tests",
                          "--gtest_filter=KilledRecordingChild.DISABLED_RecordUntilKilled", nullptr};
    pid_t child = -1;
    const int spawned =
        posix_spawn(&child, self.c_str(), nullptr, nullptr, const_cast<char**>(args), environ);
    for (const char* name : {"TLX_KILL_DIR", "TLX_KILL_ROW", "TLX_KILL_AT_MS", "TLX_KILL_PAUSE", "TMPDIR"}) {
        unsetenv(name);
    }
    Killed killed;
    if (spawned != 0) {
        ADD_FAILURE() << "the child did not start";
        return killed;
    }
    const std::string ready = dir + "/ready";
    int status = 0;
    bool exited = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(ready) && std::chrono::steady_clock::now() < deadline) {
        if (waitpid(child, &status, WNOHANG) == child) {
            exited = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!exited) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    std::istringstream in(read_text(ready));
    in >> killed.queued_seconds;
    in.ignore();
    std::getline(in, killed.file);
    EXPECT_FALSE(killed.file.empty()) << "the child ended before it was ready";
    fs::remove(ready);
    return killed;
}

double rms_of_middle(const std::vector<int16_t>& samples) {
    return mp3check::rms(samples, samples.size() / 4, samples.size() * 3 / 4);
}

// Whether the outside decoders of the row's format are installed (libmad and libmpg123 are part of the
// build when they are there at all).
bool outside_decoders_present(const SettingsRecording::Format& row) {
    if (row.codec == L"mp3") {
        return mp3check::decode_mad({}).available || mp3check::decode_mpg123({}).available;
    }
    const bool python = !testing_support::find_tool("python3").empty();
    if (row.codec == L"GSM") {
        return !testing_support::find_tool("untoast").empty();
    }
    if (row.codec == L"ADPCM") {
        return python && !testing_support::find_tool("sfconvert").empty();
    }
    return python;
}

// The seconds of sound that outside decoders, which trust what the file says, give (0 when they refuse
// it); `level` gets the RMS of the decoded sound's middle.
double outside_seconds(const SettingsRecording::Format& row, const std::string& path, double& level) {
    const Bytes bytes = testing_support::read_file(path);
    level = 0;
    if (row.codec == L"mp3") {
        double seconds = -1;
        for (const mp3check::Decoded& d : {mp3check::decode_mad(bytes), mp3check::decode_mpg123(bytes)}) {
            if (!d.available) {
                continue;
            }
            EXPECT_EQ(d.errors, 0) << d.first_error;
            const double s = d.rate > 0 ? static_cast<double>(d.pcm.size()) / d.rate : 0.0;
            EXPECT_TRUE(seconds < 0 || std::abs(s - seconds) < 0.1) << "libmad and libmpg123 disagree";
            seconds = s;
            level = rms_of_middle(d.pcm);
        }
        return std::max(seconds, 0.0);
    }
    if (row.codec == L"GSM") {
        const Bytes toast = testing_support::wav49_to_toast(testing_support::find_chunk(bytes, "data"));
        const auto decoded =
            testing_support::run_tool({"untoast", "-l", "-c"}, std::string(toast.begin(), toast.end()));
        const std::vector<int16_t> samples =
            testing_support::to_samples(Bytes(decoded.output.begin(), decoded.output.end()));
        level = rms_of_middle(samples);
        return decoded.exit_code == 0 ? static_cast<double>(samples.size()) / row.sample_rate : 0.0;
    }
    std::string pcm_wav = path;
    if (row.codec == L"ADPCM") {
        pcm_wav = path + ".pcm.wav";
        if (!testing_support::sfconvert_to_pcm16(path, pcm_wav)) {
            return 0.0;
        }
    }
    const testing_support::PythonWav wav = testing_support::python_read_wav(pcm_wav);
    if (!wav.ok || wav.rate <= 0) {
        return 0.0;
    }
    std::vector<int16_t> samples;
    if (wav.sample_width == 2) {
        samples = testing_support::to_samples(wav.data);
    } else {
        for (uint8_t b : wav.data) {
            samples.push_back(static_cast<int16_t>((b - 128) * 256));
        }
    }
    level = rms_of_middle(samples);
    return static_cast<double>(wav.frames) / wav.rate;
}

class KilledRecording : public testing_support::RecordingFixture,
                        public ::testing::WithParamInterface<int> {};

TEST_P(KilledRecording, KeepsAllButItsLastSecondAndAllAfterAPause) {
    ASSERT_EQ(SettingsRecording::recording_formats().size(), 15u);
    const SettingsRecording::Format& row = row_of(GetParam());
    SCOPED_TRACE(device::encode_file_name(row.caption));
    struct Moment {
        int at_ms;
        bool paused;
    };
    for (const Moment moment :
         {Moment{2300, false}, Moment{4650, false}, Moment{5200, true}, Moment{7900, false}}) {
        SCOPED_TRACE(std::to_string(moment.at_ms) + (moment.paused ? " ms, paused" : " ms"));
        testing_support::TempDir dir;
        const Killed killed = record_and_kill(dir.path().string(), GetParam(), moment.at_ms, moment.paused);
        ASSERT_FALSE(killed.file.empty());
        ASSERT_GT(killed.queued_seconds, moment.at_ms / 1000.0 - 1.0);
        // Running, the writer may hold up to a second; after a pause, nothing.
        const double least =
            killed.queued_seconds - coder_seconds(row) - (moment.paused ? 0.0 : kHeldSeconds);
        if (outside_decoders_present(row)) {
            double level = 0;
            const double outside = outside_seconds(row, killed.file, level);
            EXPECT_GE(outside, least) << "outside decoders lose more than allowed";
            EXPECT_LE(outside, killed.queued_seconds + coder_seconds(row) + 0.1);
            EXPECT_GT(level, 3000.0) << "not the tone";
        }
        const std::wstring file = device::decode_file_name(killed.file);
        double kept = 0;
        {
            auto chain = create_play_chain(file, nullptr);
            ASSERT_TRUE(chain && chain->get_reader()->is_open());
            kept = chain->get_reader()->get_length_seconds();
            EXPECT_GE(kept, least) << "our reader loses more than allowed";
        }
        if (moment.at_ms != 7900) {
            continue;
        }
        // The next start records beside the file and leaves it as it was; appending to it keeps all of it.
        const Bytes left = testing_support::read_file(killed.file);
        m_backend->supply_capture(testing_support::tone_bytes(row.sample_rate * 2, row.sample_rate, 0.5));
        use_format(row.codec, row.sample_rate, row.bit_rate, row.channels, row.bits);
        ASSERT_TRUE(document().record(device::decode_file_name(dir.path().string())));
        EXPECT_NE(document().get_record_file(), file);
        record_for(1000);
        ASSERT_TRUE(document().stop(nullptr));
        EXPECT_EQ(testing_support::read_file(killed.file), left) << "the file the crash left was touched";
        ASSERT_TRUE(document().record_append(file));
        record_for(1000);
        ASSERT_TRUE(document().stop(nullptr));
        auto appended = create_play_chain(file, nullptr);
        ASSERT_TRUE(appended && appended->get_reader()->is_open());
        EXPECT_GE(appended->get_reader()->get_length_seconds(), kept + 1.0 - coder_seconds(row) - 1e-6)
            << "appending lost sound the crash had left";
        if (outside_decoders_present(row)) {
            double level = 0;
            EXPECT_GE(outside_seconds(row, killed.file, level), kept + 1.0 - coder_seconds(row) - 1e-6)
                << "outside decoders lose sound of the appended file";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFormatRow, KilledRecording, ::testing::Range(0, 15));

}  // namespace
