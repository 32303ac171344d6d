// The wait form of a stopped recording, from the default dialog skin on a headless 480 x 640 screen:
// its bar shows the share of the queued blocks written, other timers are ignored, it closes on an
// empty queue; a long stop from a form runs it, and starts and stops arriving in its loop (a hot key,
// a hand-over) are refused, so nothing reaches the chain being closed.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "device/gdi/surface_png.h"
#include "device/screen/memory/memory_screen_backend.h"
#include "device/screen/screen.h"
#include "device/shell/shell.h"
#include "device/window/message_queue.h"
#include "device/window/window.h"
#include "document/app_constants.h"
#include "document/complete_form.h"
#include "document/settings/dialog_properties.h"
#include "foundation/path_macros.h"
#include "foundation/sleep.h"
#include "skinner/controls/auto_controls.h"
#include "tests/document/recording_fixture.h"

namespace {

using audio::PCMData;
using testing_support::Bytes;

// Writes a block only when the test lets it through.
class GatedWriter : public audio::Consumer<PCMData>, public audio::FileWriter {
  public:
    void on_data(const PCMData& block) override {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_allowed > 0 || m_open; });
        if (!m_open) {
            --m_allowed;
        }
        m_bytes += block.buffer.length();
    }
    void allow(int blocks) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_allowed += blocks;
        m_changed.notify_all();
    }
    void open() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    bool is_ok() override { return true; }
    int get_length() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bytes;
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_allowed = 0;
    bool m_open = false;
    int m_bytes = 0;
};

// A record chain that writes nowhere, as slowly as its gate says.
class GatedChain : public audio::RecordChain {
  public:
    explicit GatedChain(std::shared_ptr<GatedWriter> writer) : m_writer(std::move(writer)) {}
    ~GatedChain() override { ++destroyed; }
    audio::Encoder* get_encoder() override { return nullptr; }
    audio::Consumer<PCMData>* get_consumer() override { return m_writer.get(); }
    audio::FileWriter* get_file_writer() override { return m_writer.get(); }
    std::wstring get_codec_name() override { return L"PCM"; }
    bool finish() override { return true; }
    static inline int destroyed = 0;

  private:
    std::shared_ptr<GatedWriter> m_writer;
};

class Pusher : public audio::Provider<PCMData> {
  public:
    PCMData get_data(int) override { return PCMData(); }
    void send(const PCMData& block) { push(block); }
};

bool wait_until(const std::function<bool()>& done) {
    for (int i = 0; i < 500; ++i) {
        if (done()) {
            return true;
        }
        liba::sleep(10);
    }
    return done();
}

class WaitFormTest : public ::testing::Test {
  protected:
    void SetUp() override {
        device::Clock::use_real();
        auto backend = std::make_unique<device::MemoryScreenBackend>(device::Size{480, 640});
        m_screen_backend = backend.get();
        m_screen = std::make_unique<device::Screen>(std::move(backend));
        m_shell = std::make_unique<device::Shell>(*m_screen);
        // The dialog skin as the build made it, with its pictures.
        std::filesystem::create_directories(m_home.folder() + "/skins");
        std::filesystem::create_directory_symlink(TLX_BINARY_DIR "/skins/settings",
                                                  m_home.folder() + "/skins/settings");
        // As the program entry does: the skin checked against its name, then the language.
        ASSERT_TRUE(
            dialog_properties().reload_skin(expanded_path(std::wstring(app_constants::settings_skin_path)),
                                            skinner::ScreenSize{480, 640}, L"TamberlivoxenSettings_500"));
        dialog_properties().set_language(device::decode_file_name(TLX_SOURCE_DIR "/data/English.lng"));
        setenv("TAMBERLIVOXEN_SYSTEM", TLX_SOURCE_DIR "/data/sounds", 1);
        device::set_available_physical_memory(100000000);
        m_sound = std::make_shared<device::MemorySoundBackend>();
        device::set_sound_backend(m_sound);
        device::set_run_at_time_backend(std::make_shared<testing_support::NotedRunAtTime>());
    }
    void TearDown() override {
        destroy_dialog_properties();
        m_shell.reset();
        m_screen.reset();
        device::set_sound_backend(nullptr);
        device::set_run_at_time_backend(nullptr);
        device::set_available_physical_memory(std::nullopt);
        unsetenv("TAMBERLIVOXEN_SYSTEM");
    }
    // A hidden window whose first timer runs `step` once, inside whatever loop runs then (as a hot key
    // or a hand-over arrives).
    device::WindowId script_window(std::function<void()> step) {
        device::register_class({"WaitFormScript", device::default_window_proc, 0});
        device::CreateParams params;
        params.class_name = "WaitFormScript";
        params.message_only = true;
        const device::WindowId window = device::create_window(params);
        device::set_window_proc(window,
                                [window, step](device::WindowId w, uint32_t m, device::WParam wp,
                                               device::LParam lp) -> device::LResult {
                                    if (m == device::WM_TIMER) {
                                        device::kill_timer(window, 1);
                                        step();
                                        return 0;
                                    }
                                    return device::default_window_proc(w, m, wp, lp);
                                });
        return window;
    }
    void shoot(const std::string& name) {
        if (const char* shots = std::getenv("TLX_SCREENSHOT_DIR")) {
            device::save_surface_png(m_screen->frame(), std::string(shots) + "/" + name);
        }
    }

    testing_support::DocumentHome m_home;
    skinner::AutoControlsInstalled m_auto_controls;
    device::MemoryScreenBackend* m_screen_backend = nullptr;
    std::unique_ptr<device::Screen> m_screen;
    std::unique_ptr<device::Shell> m_shell;
    std::shared_ptr<device::MemorySoundBackend> m_sound;
};

TEST_F(WaitFormTest, TheBarShowsTheShareWrittenAndTheFormClosesOnAnEmptyQueue) {
    audio::ActiveBuffer queue;
    GatedWriter writer;
    Pusher recorder;
    audio::connect<PCMData>(&recorder, &queue);
    audio::connect<PCMData>(&queue, &writer);
    std::vector<uint8_t> bytes(4000, 0);
    for (int i = 0; i < 40; ++i) {
        recorder.send(PCMData(SharedBuffer(static_cast<int>(bytes.size()), bytes.data()), 1, 16, 22050));
    }
    ASSERT_EQ(queue.get_queued_blocks(), 40);
    {
        CompleteForm form(nullptr, dialog_properties(), queue);
        EXPECT_EQ(form.initial_blocks(), 40);
        EXPECT_NE(form.timer_id(), 0);
        writer.allow(30);
        ASSERT_TRUE(wait_until([&] { return queue.get_queued_blocks() == 10; }));
        form.on_timer_broadcast(form.timer_id() + 1000);  // another timer: nothing
        EXPECT_EQ(form.progress().get_position_value(), 0.0);
        form.on_timer_broadcast(form.timer_id());
        EXPECT_DOUBLE_EQ(form.progress().get_position_value(), 0.75);
        EXPECT_FALSE(form.can_close()) << "closing early would drop the end of the recording";
        // Shown over the screen with 10 blocks left; then the rest is written and a tick closes it.
        const device::WindowId script = script_window([&] {
            shoot("saveactivebuffer-480x640.png");
            writer.open();
        });
        device::set_timer(script, 1, 300);
        form.do_modal();
        EXPECT_DOUBLE_EQ(form.progress().get_position_value(), 1.0);
        EXPECT_EQ(queue.get_queued_blocks(), 0);
        device::destroy_window(script);
    }
    audio::connect<PCMData>(&queue, nullptr);
    audio::connect<PCMData>(&recorder, nullptr);
}

// A stop from a form with more than 100000 bytes queued runs the wait form; a start and a stop that
// arrive inside its loop are refused and the chain is closed only once, after the queue is empty.
TEST_F(WaitFormTest, ALongStopWaitsUnderTheFormAndRefusesStartsInItsLoop) {
    auto document = std::make_unique<Document>();
    auto writer = std::make_shared<GatedWriter>();
    m_sound->supply_capture(testing_support::tone_bytes(22050 * 3, 22050, 0.5));
    UserSettings settings = document->settings();
    settings.codec = L"PCM";
    settings.samples = 22050;
    document->set_settings(settings);
    GatedChain::destroyed = 0;
    ASSERT_TRUE(
        document->record_to_chain(std::make_unique<GatedChain>(writer), m_home.wdocuments() + L"/x.wav"));
    ASSERT_TRUE(wait_until([&] { return document->active_buffer().get_queued_bytes() > 100000; }));
    skinner::Form parent(nullptr, &dialog_properties(), L"Error");
    bool record_refused = false;
    bool stop_refused = false;
    bool form_seen = false;
    // Runs inside the wait form's loop, as a hot key or a hand-over would.
    const device::WindowId script = script_window([&] {
        form_seen = dynamic_cast<CompleteForm*>(skinner::Form::get_modal_form()) != nullptr;
        record_refused = !document->record(m_home.wdocuments());
        stop_refused = !document->stop(nullptr);
        EXPECT_EQ(GatedChain::destroyed, 0);
        writer->open();
    });
    device::set_timer(script, 1, 50);
    EXPECT_TRUE(document->stop(&parent));
    EXPECT_TRUE(form_seen);
    EXPECT_TRUE(record_refused);
    EXPECT_TRUE(stop_refused);
    EXPECT_EQ(GatedChain::destroyed, 1);
    EXPECT_EQ(document->active_buffer().get_queued_blocks(), 0);
    EXPECT_FALSE(document->is_recording());
    EXPECT_FALSE(document->is_stopping());
    device::destroy_window(script);
    document.reset();
}

}  // namespace
