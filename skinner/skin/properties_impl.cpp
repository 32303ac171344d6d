// Loading a skin: reading and checking the data, choosing the scale, loading the picture and font lists.
#include "skinner/skin/properties_impl.h"

#include "device/base/platform.h"
#include "device/base/text_encoding.h"
#include "skinner/skin/skin_file/skin_report.h"
#include "skinner/skin/skin_file/skin_validator.h"
#include "skinner/skin/skin_file/skin_version.h"
#include "skinner/skin/skin_picture_check.h"
#include "skinner/skin/skin_platform.h"

namespace skinner {

// The margin comes off twice, once for the top bar and once for the bottom one: a 240x320 Pocket
// PC screen with a margin of 26 leaves 240x268.
ScreenSize skin_workarea_for_screen(ScreenSize screen, bool smartphone) {
    const int margin = device::workarea_margin(
        screen.width, smartphone ? device::Platform::Smartphone : device::Platform::PocketPc);
    return {screen.width, screen.height - 2 * margin};
}

namespace {

void log_node_sizes() {
    skin_log(L"sizeof(IntegerNode)=8\nIntegerNode::Size=" + std::to_wstring(IntegerNode::Size) +
             L"\nsizeof(PointNode)=6\nPointNode::Size=" + std::to_wstring(PointNode::Size) +
             L"\nsizeof(ColorNode)=6\nColorNode::Size=" + std::to_wstring(ColorNode::Size) +
             L"\nsizeof(StringNode)=4\nStringNode::Size=" + std::to_wstring(StringNode::Size) +
             L"\nsizeof(PictureNode)=20\nPictureNode::Size=" + std::to_wstring(PictureNode::Size) + L"\n");
}

}  // namespace

PropertiesImpl::PropertiesImpl() = default;

PropertiesImpl::PropertiesImpl(const std::wstring& skin_path, ScreenSize screen,
                               const PropertiesImplOptions& options)
    : m_screen(screen), m_skin_path(skin_path) {
    log_node_sizes();
    load(read_skin_data(skin_path), archive_entry_names(skin_path), options);
}

// Starts from an empty skin because `load` reads m_screen and m_skin_path, so both must be set
// before it runs. The entry names come from `walk_stored_entries`, which stops at the first entry
// it cannot step over, so names behind that entry are not in the list.
PropertiesImpl PropertiesImpl::from_file_bytes(const std::wstring& skin_path, std::vector<std::uint8_t> file,
                                               ScreenSize screen, const PropertiesImplOptions& options) {
    PropertiesImpl skin;
    skin.m_screen = screen;
    skin.m_skin_path = skin_path;
    log_node_sizes();
    std::vector<std::string> archive_entries;
    for (const StoredEntry& entry : walk_stored_entries(file)) {
        archive_entries.push_back(entry.name);
    }
    skin.load(extract_skin_data(file, skin_path), archive_entries, options);
    return skin;
}

// Runs the stages in a fixed order: header, structure, scale, lists. Each stage relies on the one
// before, and pictures are loaded at the chosen scale, so `choose_scale` must come before
// `load_lists`. A failure leaves m_header empty, which is what `is_valid` tests; the work area and
// m_data stay set even then.
void PropertiesImpl::load(std::vector<std::uint8_t> data, const std::vector<std::string>& archive_entries,
                          const PropertiesImplOptions& options) {
    m_workarea =
        options.workarea ? *options.workarea : skin_workarea_for_screen(m_screen, skin_is_smartphone());
    m_data = std::move(data);
    m_header = validate_skin_header(m_data);
    if (!m_header) {
        return;
    }
    // The lookups later follow offsets stored in m_data mostly without bounds checks of their own,
    // so a skin that fails here has to lose its header before a search can run.
    if (const std::string why = validate_skin_structure(m_data, *m_header); !why.empty()) {
        skin_log(L"Error: skin [" + m_skin_path + L"] is damaged: " + device::decode_ansi(why) + L"\n");
        m_header.reset();
        return;
    }
    choose_scale();
    load_lists(archive_entries);
}

// Sets m_scale to the exact fit if the devices text admits this platform and there is one, else to
// the best fit from 1 to 4. When nothing fits, m_scale keeps its initial 1.
void PropertiesImpl::choose_scale() {
    const SkinHeader& header = *m_header;
    const ResolutionEntry& first = header.resolutions[0];
    // An unknown screen (0x0) or an empty first resolution gives nothing to compare, so the scale
    // stays 1.
    if ((m_screen.width == 0 && m_screen.height == 0) || first.width == 0 || first.height == 0) {
        return;
    }
    if (devices_admit_platform(header.devices, skin_is_smartphone())) {
        if (const int k = exact_fit_scale(header, m_screen); k != 0) {
            m_scale = k;
            return;
        }
    }
    // Best fit: the scaled resolution that leaves the least width free, then the least height. Computed
    // in 64 bits so that absurd stored sizes cannot overflow; for real screen sizes this equals 32 bits.
    const std::int64_t width = m_screen.width;
    const std::int64_t height = m_screen.height;
    // This is the cost of a 0x0 entry, so a fitting entry with a real size always beats it.
    std::int64_t best = (width + 1) * height;
    for (std::int64_t k = 1; k <= 4; ++k) {
        for (const ResolutionEntry& entry : header.resolutions) {
            const std::int64_t dx = width - k * entry.width;
            const std::int64_t dy = height - k * entry.height;
            if (height * dx >= 0 && dy >= 0) {
                // Multiplying by the height makes one free column outweigh the free rows. On a
                // 480x640 screen, an entry of 176x220 costs 640*304+420=194980 at scale 1 and
                // 640*128+200=82120 at scale 2; at scale 3 it is 528 wide and no longer fits, so 2
                // wins. The strict comparison keeps the smaller scale on a tie.
                const std::int64_t cost = height * dx + dy;
                if (cost < best) {
                    best = cost;
                    m_scale = static_cast<int>(k);
                }
            }
        }
    }
}

// Fills m_pictures and m_fonts in stored order, because picture and font nodes refer to them by
// position. Reordering or skipping an element would make nodes point at the wrong one.
void PropertiesImpl::load_lists(const std::vector<std::string>& archive_entries) {
    const auto lists = read_skin_lists(m_data, *m_header);  // proved readable by the structure check
    for (std::size_t i = 0; i < lists->pictures.size(); ++i) {
        const std::wstring name = from_skin_name(lists->pictures[i]);
        SkinPicture picture;
        picture.index = static_cast<int>(i);
        picture.name = name;
        picture.scale = m_scale;
        const bool loaded = load_skin_picture({m_skin_path, name, m_scale, archive_entries});
        // Appended before the result is tested, so after a failure the list ends with the picture
        // that stopped the load and m_fonts stays empty.
        m_pictures.push_back(picture);
        if (!loaded) {
            skin_log(L"PropertiesImpl::PropertiesImpl picture failed to load {" + name + L"}\n");
            m_header.reset();
            return;
        }
    }
    for (std::size_t i = 0; i < lists->fonts.size(); ++i) {
        m_fonts.push_back({static_cast<int>(i), from_skin_name(lists->fonts[i]), m_scale});
    }
}

void PropertiesImpl::reset_counters() {
    m_compare_counter = 0;
    m_property_counter = 0;
}

bool PropertiesImpl::check_version(const std::wstring& expected_name, ScreenSize screen) const {
    return m_header &&
           skin_version_test(*m_header, to_skin_name(expected_name), screen, skin_is_smartphone(), nullptr);
}

}  // namespace skinner
