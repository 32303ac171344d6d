#pragma once
// Private to device/gdi: the tables behind the handles, and one lock over all of them. Every public
// call takes the lock once and then works on these records directly.
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "device/gdi/gdi.h"

namespace device::gdi_detail {

struct BitmapRecord {
    PixelBuffer pixels;
    int bits_per_pixel = 32;
    DcId selected_in;             // the DC holding it, if any
    bool stock = false;           // the shared 1 x 1 bitmap every DC starts with
    std::shared_ptr<void> owner;  // keeps viewed memory alive
};

struct DcRecord {
    BitmapId bitmap;
    FontId font;
    Colour text_colour = 0;
    Colour background_colour = 0xFFFFFF;
    BackgroundMode background_mode = BackgroundMode::Opaque;
    Point origin;
    std::optional<Rect> system_clip;
    std::optional<Rect> app_clip;
    bool screen = false;
};

// Where a DC draws: its pixels, the effective clip in pixel coordinates, and the origin offset that turns
// DC coordinates into pixel coordinates.
struct Target {
    PixelBuffer* pixels = nullptr;
    Rect clip;
    Point origin;
};

template <typename Record>
class Table {
  public:
    uint32_t add(std::unique_ptr<Record> record) {
        const uint32_t id = m_next++;
        m_records.emplace(id, std::move(record));
        return id;
    }
    Record* find(uint32_t id) {
        auto it = m_records.find(id);
        return it == m_records.end() ? nullptr : it->second.get();
    }
    bool erase(uint32_t id) { return m_records.erase(id) != 0; }

  private:
    uint32_t m_next = 1;
    std::unordered_map<uint32_t, std::unique_ptr<Record>> m_records;
};

struct State {
    std::mutex mutex;
    Table<BitmapRecord> bitmaps;
    Table<DcRecord> dcs;
    BitmapId stock_bitmap;
    DcId screen;
    Size screen_size{480, 640};
    int pixels_per_inch = 96;

    BitmapRecord* bitmap(BitmapId id) { return bitmaps.find(id.value); }
    DcRecord* dc(DcId id) { return dcs.find(id.value); }
    std::optional<Target> target(DcId id);
};

// The one state of the process, made on first use.
State& state();

// Logs a failed call: "gdi: <what>".
void log_failure(const char* what);

}  // namespace device::gdi_detail
