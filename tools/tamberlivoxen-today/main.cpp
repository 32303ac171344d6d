// tamberlivoxen-today: speaks the Today link as the handheld's Today-screen item does, from the command
// line. It starts the program hidden when it is not running.
//
// Exit status: 0 the program replied true, 1 it replied false, 2 it is not answering, 3 usage.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/today/today_constants.h"
#include "app/today/today_fields.h"
#include "app/today/today_link.h"
#include "app/today/today_records.h"
#include "app/today/today_status_text.h"
#include "device/base/text_encoding.h"
#include "device/system/file_system.h"
#include "document/app_constants.h"
#include "foundation/registry.h"

namespace {

// Commands hand these back through run() to main, which returns them as the process status.
constexpr int kTrue = 0;
constexpr int kFalse = 1;
constexpr int kNotAnswering = 2;
constexpr int kUsage = 3;

const char* const kUsageText =
    "usage: tamberlivoxen-today COMMAND [options]\n"
    "  play [--show] [PATH]                      play PATH (or the explorer's current file)\n"
    "  record [--show] [--format N] [PATH]       record a new file (PATH must not exist; N 0-8)\n"
    "  overwrite [--show] PATH                   record over an existing file\n"
    "  append [--show] PATH                      record onto the end of a file\n"
    "  insert [--show] PATH POS                  record into a file at POS (the file's own units)\n"
    "  pause [--show]                            pause or resume\n"
    "  stop [--show]                             stop playing or recording\n"
    "  status [--show] [--json]                  print what the program does (--json: the raw fields)\n"
    "  step [--show] N                           move N items through the play list\n"
    "  watch [--interval S] [--count K]          print the status every S seconds\n"
    "  skin                                      print the Today skin and whether the item is on\n"
    "exit status: 0 true, 1 false, 2 program not answering, 3 usage\n";

// Returns the usage status so that callers can end with it in one statement. Without a problem
// text, as for --help, only the usage is printed.
int usage(const char* problem = nullptr) {
    if (problem != nullptr) {
        std::fprintf(stderr, "tamberlivoxen-today: %s\n", problem);
    }
    std::fputs(kUsageText, stderr);
    return kUsage;
}

// Holds what follows the command name; words are the arguments that are not options, in their
// order. A negative count means watch has no limit, and run() turns a format of -1 into 5.
struct Options {
    bool show = false;
    bool json = false;
    int format = -1;  // -1: not given
    double interval = 1.0;
    long count = -1;
    std::vector<std::string> words;
};

// Accepts a text only if strtol reads it to its end, so "12x" fails. An empty text needs its own
// test, because strtol would stop at its closing zero and it would pass as 0. The output is
// written even when the result is false.
bool parse_int(const std::string& text, long& out) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    out = std::strtol(text.c_str(), &end, 10);
    return *end == '\0';
}

bool parse_options(int argc, char** argv, Options& options, std::string& problem) {
    // Starts at 2 because argv[1] is the command, so options are recognised only after it.
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the following argument as the option's value. It advances the loop's own index, so
        // the value is not read again as an option or a word.
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                problem = std::string(name) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        long number = 0;
        if (arg == "--show") {
            options.show = true;
        } else if (arg == "--json") {
            options.json = true;
        } else if (arg == "--format") {
            const char* v = value("--format");
            if (v == nullptr || !parse_int(v, number) || number < 0 || number > 8) {
                // Keeps the message that value() has already set when the value is absent, and
                // otherwise explains the range.
                problem = problem.empty() ? "--format takes a number from 0 to 8" : problem;
                return false;
            }
            options.format = static_cast<int>(number);
        } else if (arg == "--interval") {
            const char* v = value("--interval");
            char* end = nullptr;
            options.interval = v != nullptr ? std::strtod(v, &end) : 0;
            // Writing the test as not greater than zero also refuses NaN. An empty value ends at
            // once with 0 and is refused by the same test.
            if (v == nullptr || *end != '\0' || !(options.interval > 0)) {
                problem = problem.empty() ? "--interval takes a positive number of seconds" : problem;
                return false;
            }
        } else if (arg == "--count") {
            const char* v = value("--count");
            // Zero is accepted and makes watch return true without asking the program anything.
            if (v == nullptr || !parse_int(v, options.count) || options.count < 0) {
                problem = problem.empty() ? "--count takes a number" : problem;
                return false;
            }
        } else if (arg == "--") {
            // Everything after "--" is a word, so a file name that begins with a dash can be
            // given. The index ends at argc, which finishes the outer loop too.
            for (++i; i < argc; ++i) {
                options.words.emplace_back(argv[i]);
            }
        } else if (arg.size() > 1 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9')) {
            // A dash followed by a digit does not come here but counts as a word, so that "step
            // -1" works; a lone dash is a word as well.
            problem = "unknown option " + arg;
            return false;
        } else {
            options.words.push_back(arg);
        }
    }
    return true;
}

// The program runs in a folder of its own: a relative path is made absolute here. A path is a file
// name, read as one: bytes that are not UTF-8 travel as themselves and reach the same file.
std::wstring absolute_path(const std::string& path) {
    std::wstring wide = device::decode_file_name(path);
    // An empty path stays empty, and if the current folder cannot be read the path stays relative.
    // Dots are not resolved: "../a" in /home/x becomes /home/x/../a.
    if (!wide.empty() && wide[0] != L'/') {
        char here[4096];
        if (::getcwd(here, sizeof here) != nullptr) {
            wide = device::decode_file_name(here) + L"/" + wide;
        }
    }
    return wide;
}

// The last field of the argument texts. It is present even when empty, so a play command without
// --show sends a text that ends in a comma.
const char* show_field(bool show) {
    return show ? "y" : "";
}

// One exchange: the argument text, the command, the result flag.
int exchange_text(int32_t command, const std::wstring& argument) {
    today::TodaySender sender;
    if (!sender.begin()) {
        std::fputs("tamberlivoxen-today: the link's runtime folder cannot be had\n", stderr);
        return kNotAnswering;
    }
    int32_t result = 0;
    bool flag = false;
    // The order matters: the argument must be in the shared area before the command is sent, and
    // the flag is read only after an answer with a nonzero result. The chain stops at the first
    // step that fails, and end() runs either way.
    const bool answered = today::save_text(sender.area(), argument) &&
                          sender.send(command, result) == today::SendOutcome::Answered && result != 0 &&
                          today::load_flag(sender.area(), flag);
    sender.end();
    if (!answered) {
        std::fputs("tamberlivoxen-today: the program is not answering\n", stderr);
        return kNotAnswering;
    }
    // A false flag is still an answer, so it gives status 1 rather than 2.
    std::puts(flag ? "true" : "false");
    return flag ? kTrue : kFalse;
}

// Unlike exchange_text, this sends a flag as its argument and prints nothing itself. A false flag
// in the reply also counts as failure, so callers may use the status only when this returns true.
bool query_status(bool show, today::TodayStatus& status) {
    today::TodaySender sender;
    if (!sender.begin()) {
        return false;
    }
    int32_t result = 0;
    bool flag = false;
    const bool answered = today::save_flag(sender.area(), show) &&
                          sender.send(today::kStatus, result) == today::SendOutcome::Answered &&
                          result != 0 && today::load_flag(sender.area(), flag) &&
                          today::load_status(sender.area(), status);
    sender.end();
    return answered && flag;
}

const char* state_name(int32_t state) {
    switch (state) {
        case 1:
            return "idle";
        case 2:
            return "playing";
        case 3:
            return "recording";
        case 4:
            return "playing paused";
        case 5:
            return "recording paused";
        // The JSON output prints the number beside this name, so an unlisted state can still be
        // told from another.
        default:
            return "unknown";
    }
}

std::string json_text(const std::string& text) {
    std::string out = "\"";
    for (const unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

void print_status(const today::TodayStatus& s, bool json) {
    const std::string file = device::encode_ansi(s.file);
    if (json) {
        // Only the file name goes through json_text, since the state names are fixed words that
        // need no escaping.
        std::printf(
            "{\"state\": %d, \"state_name\": \"%s\", \"file\": %s, \"length\": %d, \"position\": %d, "
            "\"format_code\": %d, \"sample_rate\": %d, \"bits_per_sample\": %d, \"bit_rate_kbps\": %d, "
            "\"stereo\": %d, \"elapsed_ms\": %d}\n",
            s.state, state_name(s.state), json_text(file).c_str(), s.length, s.position, s.format_code,
            s.sample_rate, s.bits_per_sample, s.bit_rate_kbps, s.stereo, s.elapsed_ms);
    } else {
        std::fputs(today::status_text(s).c_str(), stdout);
    }
    std::fflush(stdout);
}

// Status 0 means that a status was received, whatever state it reports.
int status_command(const Options& o) {
    today::TodayStatus status;
    if (!query_status(o.show, status)) {
        std::fputs("tamberlivoxen-today: the program is not answering\n", stderr);
        return kNotAnswering;
    }
    print_status(status, o.json);
    return kTrue;
}

int watch_command(const Options& o) {
    // Sleeps before each round except the first, so --count 3 with --interval 2 waits twice, about
    // 4 seconds plus the time of the exchanges. Without a count it goes on until a query fails.
    for (long n = 0; o.count < 0 || n < o.count; ++n) {
        if (n > 0) {
            std::this_thread::sleep_for(std::chrono::duration<double>(o.interval));
        }
        today::TodayStatus s;
        // Asks with the show flag off, whatever the options say, so that repeated queries do not
        // request the window.
        if (!query_status(false, s)) {
            std::fputs("tamberlivoxen-today: the program is not answering\n", stderr);
            return kNotAnswering;
        }
        std::printf("%s %s %d/%d %d ms\n", state_name(s.state), device::encode_file_name(s.file).c_str(),
                    s.position, s.length, s.elapsed_ms);
        // Flushed each round, so that a reader at the other end of a pipe gets every line as it is
        // printed.
        std::fflush(stdout);
    }
    return kTrue;
}

// Reads the registry directly and makes no exchange over the link, so it does not need the program
// to answer. A skin value that cannot be read gives the default path.
int skin_command() {
    std::wstring skin;
    if (!os::registry_get_string(std::wstring(app_constants::app_registry_key),
                                 std::wstring(app_constants::today_skin_value), skin)) {
        skin = std::wstring(app_constants::default_today_skin_path);
    }
    uint32_t enabled = 0;
    const bool known =
        os::registry_get_dword(std::wstring(app_constants::today_item_key), L"Enabled", enabled);
    // A value that cannot be read is reported as unknown, apart from a stored 0, which is no.
    std::printf("skin: %s\nenabled: %s\n", device::encode_ansi(skin).c_str(),
                known ? (enabled != 0 ? "yes" : "no") : "unknown");
    return kTrue;
}

// A path that would be cut or split on the program's side is refused here, before any exchange.
bool path_ok(const std::wstring& path) {
    // Callers pass the result of absolute_path, so the current folder counts towards the limit and
    // a short relative path can still be refused. The message is printed here, and callers then
    // return the usage status without the usage text.
    if (today::path_fits_field(path)) {
        return true;
    }
    std::fprintf(stderr, "tamberlivoxen-today: a path may hold at most %zu characters and no \",\"\n",
                 today::kPathWidth);
    return false;
}

// Each branch tests the number of words along with the command, so a known command with the wrong
// arguments falls through to the usage message at the end. Options that a command does not use are
// ignored.
int run(const std::string& command, const Options& o) {
    const std::vector<std::string>& w = o.words;
    const std::string show = show_field(o.show);
    if (command == "play" && w.size() <= 1) {
        // Without a path the first field is empty and the text sent is just "," or ",y", which
        // asks for the explorer's current file.
        const std::wstring path = w.empty() ? L"" : absolute_path(w[0]);
        return path_ok(path) ? exchange_text(today::kPlay, path + L"," + device::decode_ansi(show)) : kUsage;
    }
    if (command == "record" && w.size() <= 1) {
        const std::wstring path = w.empty() ? L"" : absolute_path(w[0]);
        // Format 5 is sent when none was given. For /a.wav with --format 2 and --show the text is
        // "/a.wav,2,y".
        const std::wstring format = std::to_wstring(o.format < 0 ? 5 : o.format);
        return path_ok(path)
                   ? exchange_text(today::kRecord, path + L"," + format + L"," + device::decode_ansi(show))
                   : kUsage;
    }
    if ((command == "overwrite" || command == "append") && w.size() == 1) {
        const std::wstring path = absolute_path(w[0]);
        // Both commands send the same fields and differ only in the command number.
        const int32_t id = command == "overwrite" ? today::kRecordOverwrite : today::kRecordAppend;
        return path_ok(path) ? exchange_text(id, path + L"," + device::decode_ansi(show)) : kUsage;
    }
    long position = 0;
    // The number is parsed within the condition, so a POS that is not a number ends in the usage
    // message before any exchange. With /a.wav and 1500 the text is "/a.wav,1500,".
    if (command == "insert" && w.size() == 2 && parse_int(w[1], position)) {
        const std::wstring path = absolute_path(w[0]);
        return path_ok(path) ? exchange_text(today::kRecordInsert, path + L"," + std::to_wstring(position) +
                                                                       L"," + device::decode_ansi(show))
                             : kUsage;
    }
    if (command == "pause" && w.empty()) {
        // The show field is the whole argument here, with no comma: "y" or an empty text.
        return exchange_text(today::kPauseResume, device::decode_ansi(show));
    }
    if (command == "stop" && w.empty()) {
        return exchange_text(today::kStop, device::decode_ansi(show));
    }
    long step = 0;
    if (command == "step" && w.size() == 1 && parse_int(w[0], step)) {
        // "step -1 --show" sends "-1,y".
        return exchange_text(today::kPlayStep, std::to_wstring(step) + L"," + device::decode_ansi(show));
    }
    if (command == "status" && w.empty()) {
        return status_command(o);
    }
    if (command == "watch" && w.empty()) {
        return watch_command(o);
    }
    if (command == "skin" && w.empty()) {
        return skin_command();
    }
    return usage("unknown command or wrong arguments");
}

}  // namespace

int main(int argc, char** argv) {
    // Help is recognised only in the command's place; after a command, --help is an unknown
    // option.
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        return usage();
    }
    Options options;
    std::string problem;
    // All options are checked before the command is looked at, so a bad option is reported first
    // even when the command is unknown.
    if (!parse_options(argc, argv, options, problem)) {
        return usage(problem.c_str());
    }
    return run(argv[1], options);
}
