#include "app/today/today_status_text.h"

#include <cmath>
#include <cstdio>

#include "device/base/text_encoding.h"
#include "document/helpers/file_names.h"

namespace today {
namespace {

bool is_recording(const TodayStatus& s) {
    return s.state == 3 || s.state == 5;
}

// The record names WAV and MP3 by its format code; the others (code 0) by the file's extension.
std::string format_name(const TodayStatus& s) {
    if (s.format_code == 1) {
        return "WAV";
    }
    if (s.format_code == 2) {
        return "MP3";
    }
    const std::wstring extension = file_extension(s.file);
    if (extension == L"ogg") {
        return "Ogg Vorbis";
    }
    if (extension == L"mpc" || extension == L"mpp" || extension == L"mp+") {
        return "Musepack";
    }
    if (extension == L"wma") {
        return "WMA";
    }
    return "another format";
}

// The length in seconds (0: not known). The record's length and position are in the file reader's
// units: bytes of WAV PCM and MP3, blocks of MS ADPCM and GSM 6.10, sample frames of Ogg Vorbis and
// Musepack, milliseconds of WMA. While playing, the elapsed time over the position measures a unit for
// every format; at the very start the format tells it where it can (blocks have no size in the record).
double length_seconds(const TodayStatus& s) {
    const double length = s.length;
    if (s.length <= 0) {
        return 0;
    }
    if (s.position > 0 && s.elapsed_ms > 0) {
        return length * s.elapsed_ms / s.position / 1000.0;
    }
    const int channels = s.stereo == 1 ? 2 : 1;
    const int64_t pcm_bits_per_second = int64_t{s.sample_rate} * channels * s.bits_per_sample;
    if (s.format_code == 2 && s.bit_rate_kbps > 0) {
        return length * 8 / (s.bit_rate_kbps * 1000.0);
    }
    if (s.format_code == 1 && pcm_bits_per_second > 0 && pcm_bits_per_second / 1000 == s.bit_rate_kbps) {
        return length * 8 / static_cast<double>(pcm_bits_per_second);
    }
    if (s.format_code == 0 && file_extension(s.file) == L"wma") {
        return length / 1000;
    }
    if (s.format_code == 0 && s.sample_rate > 0) {
        return length / s.sample_rate;
    }
    return 0;
}

std::string position_line(const TodayStatus& s) {
    const double elapsed = s.elapsed_ms / 1000.0;
    if (is_recording(s)) {
        return "Recorded: " + time_text(elapsed) + "\n";
    }
    std::string line = "Position: " + time_text(elapsed);
    if (const double length = length_seconds(s); length > 0) {
        line += " of " + time_text(length);
    }
    return line + "\n";
}

std::string format_line(const TodayStatus& s) {
    std::string line = "Format: " + format_name(s);
    if (s.sample_rate > 0) {
        line += ", " + std::to_string(s.sample_rate) + " Hz";
    }
    if (s.bits_per_sample > 0) {
        line += ", " + std::to_string(s.bits_per_sample) + "-bit";
    }
    line += s.stereo == 1 ? ", stereo" : ", mono";
    if (s.bit_rate_kbps > 0) {
        line += ", " + std::to_string(s.bit_rate_kbps) + " kbit/s";
    }
    return line + "\n";
}

}  // namespace

std::string time_text(double seconds) {
    // A hair over, so a length computed as 184.99999... reads as the 3:05 it is.
    const long long whole =
        std::isfinite(seconds) && seconds > 0 ? static_cast<long long>(seconds + 1e-6) : 0;
    char text[32];
    if (whole >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    }
    return text;
}

std::string status_text(const TodayStatus& s) {
    const char* doing = nullptr;
    switch (s.state) {
        case 1:
            return "Idle\n";
        case 2:
            doing = "Playing";
            break;
        case 4:
            doing = "Playing, paused";
            break;
        case 3:
            doing = "Recording";
            break;
        case 5:
            doing = "Recording, paused";
            break;
        default:
            return "In a state this tool does not know (" + std::to_string(s.state) + ")\n";
    }
    return std::string(doing) + ": " + device::encode_file_name(s.file) + "\n" + position_line(s) +
           format_line(s);
}

}  // namespace today
