// Pen-down to repainted screen on the headless backend: a tap on a control that changes its colour on
// the press, timed from the pen-down delivered by the backend until the composed screen shows the new
// colour (window system routing, the form's off-screen repaint of the control, the copy to the window
// surface and the compose). Prints the median and the 99th percentile in milliseconds, per screen size.
//
//   bench_pen_to_paint [ROUNDS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "device/base/text_encoding.h"
#include "device/gdi/colour.h"
#include "device/screen/memory/memory_screen_backend.h"
#include "device/screen/screen.h"
#include "device/shell/shell.h"
#include "device/window/window.h"
#include "skinner/draw/canvas.h"
#include "skinner/forms/control.h"
#include "skinner/forms/form.h"
#include "skinner/forms/message_loop.h"
#include "skinner/skin/properties.h"
#include "tools/skin-compiler/skin_source.cpp"
#include "tools/skin-compiler/skin_writer.cpp"

namespace {

// main compiles this source to a temporary skin file. The form name "Main" and the ids "swA" and
// "swB" must match the strings run passes when it builds the form and its controls. The two
// controls stack without a gap: 134 + 134 fills the form's height of 268.
const char* kSource = R"(skin Bench
resolution 240 320
form Main
  point Size 240 268
  int StartPosition 4
  control swA
    point Position 0 0
    point Size 240 134
  end
  control swB
    point Position 0 134
    point Size 240 134
  end
end
)";

// Fills its whole area with one flat colour taken from m_on, so a single pixel inside it shows
// whether a press has reached the screen.
class Flip : public skinner::Control {
  public:
    Flip(skinner::Container* c, const std::wstring& id) : Control(c, id) {}
    void paint(skinner::Canvas& canvas, skinner::Point, skinner::Point) override {
        canvas.fill_rect(get_position(), get_size(),
                         m_on ? device::rgb(250, 80, 0) : device::rgb(0, 80, 250));
    }
    // Only the press toggles the state, so a full tap changes the colour once and the next tap
    // changes it back.
    void on_left_down(skinner::Point, bool) override {
        m_on = !m_on;
        invalidate();
    }
    bool m_on = false;
};

double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void run(device::Size screen_size, int rounds, const std::filesystem::path& skin) {
    auto owned = std::make_unique<device::MemoryScreenBackend>(screen_size);
    // Taken before the move below hands ownership to the screen; run still needs it to read
    // pixels.
    device::MemoryScreenBackend* backend = owned.get();
    device::Screen screen(std::move(owned));
    device::Shell shell(screen);
    skinner::Properties properties(device::decode_file_name(skin.string()),
                                   {screen_size.width, screen_size.height});
    skinner::Form form(nullptr, &properties, L"Main");
    Flip a(&form, L"swA");
    Flip b(&form, L"swB");
    // Lets the first paint finish before any pixel is sampled; otherwise it could pass for the
    // response to the first tap.
    skinner::pump_messages();
    // Client point (10, 10) lies in the upper control, so every tap lands on swA.
    const device::Point at = device::client_to_screen(form.get_window(), {10, 10});
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        // Read anew each round, because the colour left by one tap is the starting colour of the
        // next.
        const uint32_t before = backend->pixel(at.x, at.y);
        const auto start = std::chrono::steady_clock::now();
        device::MemoryScreenBackend::pen_down(at);
        // Ends only when the pixel differs, so the two colours must stay distinct on the screen.
        while (backend->pixel(at.x, at.y) == before) {
            skinner::pump_messages();
        }
        times.push_back(ms_since(start));
        // The release is handled after the time is taken, so it adds nothing to this round or the
        // next.
        device::MemoryScreenBackend::pen_up(at);
        skinner::pump_messages();
    }
    std::sort(times.begin(), times.end());
    // With 500 rounds these are entries 250 and 495 of the sorted times; with one round both are
    // entry 0.
    std::printf("%dx%d: pen-down to screen median %.3f ms, p99 %.3f ms over %d taps\n", screen_size.width,
                screen_size.height, times[times.size() / 2], times[times.size() * 99 / 100], rounds);
}

}  // namespace

int main(int argc, char** argv) {
    // At least one round, even for text that atoi reads as 0, since run indexes into the times.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    skinc::Diagnostics diagnostics;
    const auto compiled =
        skinc::compile_skin(skinc::parse_skin_source(kSource, "bench", diagnostics), diagnostics);
    const auto path = std::filesystem::temp_directory_path() / "bench_pen_to_paint.skin";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        return 1;
    }
    std::fwrite(compiled.data.data(), 1, compiled.data.size(), out);
    // Closing flushes the data, so run can load the complete skin by its path.
    std::fclose(out);
    run({240, 320}, rounds, path);
    run({480, 640}, rounds, path);
    std::filesystem::remove(path);
    return 0;
}
