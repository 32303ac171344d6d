// The status record as `tamberlivoxen-today status` tells it to a person.
#include <gtest/gtest.h>

#include "app/today/today_status_text.h"

namespace today {
namespace {

// The cases below use state 1 for idle, 2 for playing, 3 for recording, 4 for playing paused and 5
// for recording paused. Length and position count bytes in the WAV and MP3 cases but sample frames
// in the Ogg Vorbis and Musepack ones, so a row's numbers make sense only together with its
// format.
TodayStatus status(int32_t state, const wchar_t* file, int32_t length, int32_t position, int32_t code,
                   int32_t rate, int32_t bits, int32_t kbps, int32_t stereo, int32_t elapsed_ms) {
    TodayStatus s;
    s.state = state;
    s.file = file;
    s.length = length;
    s.position = position;
    s.format_code = code;
    s.sample_rate = rate;
    s.bits_per_sample = bits;
    s.bit_rate_kbps = kbps;
    s.stereo = stereo;
    s.elapsed_ms = elapsed_ms;
    return s;
}

// Ogg Vorbis and Musepack both carry format code 0, so the code alone cannot name them; the file
// names differ by extension, one of them in upper case.
TEST(TodayStatusText, SaysWhatTheProgramDoesWithTimesTheFormatByNameAndTheChannels) {
    struct Case {
        const char* what;
        TodayStatus status;
        std::string text;
    };
    // With a position above zero the total is length times elapsed over position: 32634000 * 12.5
    // / 2205000 = 185 s, or 3:05. At position 0 that would divide by zero, so PCM goes by its byte
    // rate, 44100 * 2 * 2 = 176400. The paused MP3 recording has 4000 bytes, 1 s at 32 kbit/s, yet
    // expects 1:01: recorded time follows elapsed_ms.
    const Case cases[] = {
        {"idle: the record's file and numbers mean nothing", TodayStatus{}, "Idle\n"},
        {"idle with a stale name", status(1, L"/old.wav", 5, 5, 1, 8000, 16, 128, 0, 900), "Idle\n"},
        // 3 min 5 s of 44.1 kHz 16-bit stereo PCM is 32,634,000 bytes; 12.5 s in.
        {"PCM WAV, its length from the position",
         status(2, L"/home/me/Documents/Band rehearsal.wav", 32634000, 2205000, 1, 44100, 16, 1411, 1, 12500),
         "Playing: /home/me/Documents/Band rehearsal.wav\nPosition: 0:12 of 3:05\n"
         "Format: WAV, 44100 Hz, 16-bit, stereo, 1411 kbit/s\n"},
        {"PCM WAV at its start: the length from the format",
         status(2, L"/a.wav", 32634000, 0, 1, 44100, 16, 1411, 1, 0),
         "Playing: /a.wav\nPosition: 0:00 of 3:05\nFormat: WAV, 44100 Hz, 16-bit, stereo, 1411 kbit/s\n"},
        {"MS ADPCM at its start: blocks of no known length",
         status(4, L"/memo.wav", 900, 0, 1, 11025, 16, 44, 0, 0),
         "Playing, paused: /memo.wav\nPosition: 0:00\nFormat: WAV, 11025 Hz, 16-bit, mono, 44 kbit/s\n"},
        // 1 h 1 min 1 s of 128 kbit/s MP3 is 58,576,000 bytes.
        {"MP3 of more than an hour", status(2, L"/talk.mp3", 58576000, 0, 2, 44100, 16, 128, 1, 0),
         "Playing: /talk.mp3\nPosition: 0:00 of 1:01:01\nFormat: MP3, 44100 Hz, 16-bit, stereo, 128 "
         "kbit/s\n"},
        {"Ogg Vorbis in sample frames", status(2, L"/x/tone.OGG", 882000, 44100, 0, 44100, 16, 18, 1, 1000),
         "Playing: /x/tone.OGG\nPosition: 0:01 of 0:20\nFormat: Ogg Vorbis, 44100 Hz, 16-bit, stereo, 18 "
         "kbit/s\n"},
        {"Musepack at its start", status(2, L"/tone.mpc", 882000, 0, 0, 44100, 16, 180, 0, 0),
         "Playing: /tone.mpc\nPosition: 0:00 of 0:20\nFormat: Musepack, 44100 Hz, 16-bit, mono, 180 "
         "kbit/s\n"},
        {"recording: what is on the disk so far",
         status(3, L"/home/me/Documents/take.wav", 352800, 352800, 1, 11025, 16, 176, 0, 16000),
         "Recording: /home/me/Documents/take.wav\nRecorded: 0:16\nFormat: WAV, 11025 Hz, 16-bit, mono, 176 "
         "kbit/s\n"},
        {"recording, paused, MP3", status(5, L"/r.mp3", 4000, 4000, 2, 22050, 16, 32, 0, 61000),
         "Recording, paused: /r.mp3\nRecorded: 1:01\nFormat: MP3, 22050 Hz, 16-bit, mono, 32 kbit/s\n"},
        {"a state this tool does not know", status(9, L"", 0, 0, 0, 0, 0, 0, 0, 0),
         "In a state this tool does not know (9)\n"},
    };
    for (const Case& c : cases) {
        // Names the failing row, since all rows share one check.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(status_text(c.status), c.text);
    }
}

TEST(TodayStatusText, TimesCutToWholeSecondsAndShowHoursFromAnHourOn) {
    EXPECT_EQ(time_text(0), "0:00");
    EXPECT_EQ(time_text(59.99), "0:59");
    EXPECT_EQ(time_text(600), "10:00");
    // Rounding would give 3600 s here and bring in the hours.
    EXPECT_EQ(time_text(3599.5), "59:59");
    // Minutes are padded to two digits only once hours are shown.
    EXPECT_EQ(time_text(3600), "1:00:00");
    EXPECT_EQ(time_text(36000 + 62), "10:01:02");
    // A negative time counts as zero, so no minus sign reaches the text.
    EXPECT_EQ(time_text(-3), "0:00");
}

}  // namespace
}  // namespace today
