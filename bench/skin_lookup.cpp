// Skin lookup speed: loads a skin (the file named on the command line, else a generated skin as large as
// a full program skin: 60 forms of 40 controls with 12 properties each) and times bursts of 10,000
// property lookups, reporting lookups per second and name comparisons per lookup.
//
//   bench_skin_lookup [SKINFILE FORM CONTROL PROPERTY]
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "device/base/text_encoding.h"
#include "skinner/skin/properties.h"
#include "skinner/skin/skin_file/skin_report.h"
#include "skinner/skin/skin_picture_check.h"
// The compiler's core is library-free; it makes the generated skin.
#include "tools/skin-compiler/skin_source.cpp"
#include "tools/skin-compiler/skin_writer.cpp"

namespace {

// Gets a skin file, either the named one or one generated as text, compiled in-process and written
// to the temporary folder, then loads it once and times lookups against it. burst() does the
// timing and is given lists of forms and controls to rotate through, so the same loop measures a
// repeated lookup and a changing one. The rotating bursts rely on the generated names and are left
// out for a named skin.
constexpr int kForms = 60;
constexpr int kControls = 40;
constexpr int kLookups = 10000;

// Two digits, so that no form name begins with another (a name selects every form that starts with it).
std::string form_name(int f) {
    // Form 5 becomes "Form05". Unpadded, "Form1" would also select Form10 to Form19.
    return "Form" + std::string(f < 10 ? "0" : "") + std::to_string(f);
}

// The twelve properties are six ints, two points, three strings and a color. The ints hold the
// control's number, so ZOrder of ctl20 is 20.
std::string generated_source() {
    std::string s = "skin Bench\nresolution 240 320\n";
    const char* const ints[] = {"TabOrder", "Visible", "Enabled", "Gestures", "ZOrder", "WantFocus"};
    for (int f = 0; f < kForms; ++f) {
        s += "form " + form_name(f) + "\n  point Size 240 268\n";
        for (int c = 0; c < kControls; ++c) {
            s += "  control ctl" + std::to_string(c) + "\n";
            for (const char* name : ints) {
                s += std::string("    int ") + name + " " + std::to_string(c) + "\n";
            }
            s += "    point Position 1 2\n    point Size 3 4\n    string AnchorX MIN_SIDE\n"
                 "    string AnchorY MAX_SIDE\n    string Cursor HAND\n    color Normal 1 2 3\n  end\n";
        }
        s += "end\n";
    }
    return s;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Neither list may be empty, as its size is the divisor that wraps the index.
void burst(skinner::Properties& p, const char* what, const std::vector<std::wstring>& forms,
           const std::vector<std::wstring>& controls, const std::wstring& property) {
    // The counter belongs to the skin and would otherwise carry over comparisons from loading and
    // earlier bursts.
    p.skin().reset_counters();
    long long sum = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kLookups; ++i) {
        // Both indexes advance together, so 60 forms and 40 controls give 120 different pairs, not
        // 2,400. The sum uses each result, which keeps the lookups from being optimised away. With
        // ctl20 found each time it comes to 200000.
        sum += p.get_int(forms[i % forms.size()], controls[i % controls.size()], property, 0);
    }
    const double elapsed = seconds_since(start);
    std::printf("%-34s %12.0f lookups/s  %6.2f comparisons/lookup  (checksum %lld)\n", what,
                kLookups / elapsed, static_cast<double>(p.skin().compare_counter()) / kLookups, sum);
}

}  // namespace

int main(int argc, char** argv) {
    // Declared before the properties object, so it is in place when the skin loads and outlives
    // it.
    const skinner::ScopedSkinPictureLoader every_picture_loads(
        [](const skinner::SkinPictureRequest&) { return true; });
    std::filesystem::path path;
    std::wstring form = L"Form30";
    std::wstring control = L"ctl20";
    std::wstring property = L"ZOrder";
    // All four arguments are needed; with fewer, the generated skin is used.
    if (argc >= 5) {
        path = argv[1];
        form = device::decode_ansi(argv[2]);
        control = device::decode_ansi(argv[3]);
        property = device::decode_ansi(argv[4]);
    } else {
        skinc::Diagnostics diagnostics;
        const auto compiled = skinc::compile_skin(
            skinc::parse_skin_source(generated_source(), "bench", diagnostics), diagnostics);
        path = std::filesystem::temp_directory_path() / "bench_skin_lookup.skin";
        std::FILE* out = std::fopen(path.c_str(), "wb");
        std::fwrite(compiled.data.data(), 1, compiled.data.size(), out);
        // Closing flushes the buffered bytes, which must be in the file before the skin is loaded
        // from it.
        std::fclose(out);
    }
    const auto load_start = std::chrono::steady_clock::now();
    skinner::Properties p(device::decode_file_name(path.string()), {240, 320});
    const double load = seconds_since(load_start);
    if (!p.skin().is_valid()) {
        std::fprintf(stderr, "%s: not a valid skin\n", path.c_str());
        return 1;
    }
    std::printf("skin %s: %ju bytes, loaded in %.3f ms\n", path.c_str(),
                static_cast<std::uintmax_t>(std::filesystem::file_size(path)), load * 1000);
    burst(p, "one control, cached entry", {form}, {control}, property);
    if (argc < 5) {
        std::vector<std::wstring> controls;
        for (int c = 0; c < kControls; ++c) {
            controls.push_back(L"ctl" + std::to_wstring(c));
        }
        burst(p, "controls in turn, one form", {form}, controls, property);
        std::vector<std::wstring> forms;
        for (int f = 0; f < kForms; ++f) {
            forms.push_back(device::decode_ansi(form_name(f)));
        }
        // Here the form changes with each lookup, so consecutive lookups never ask for the same
        // entry.
        burst(p, "forms in turn (variant search)", forms, controls, property);
    }
    return 0;
}
