#pragma once
// One loaded skin: the skin data, the scale chosen for the screen, the picture and font lists, and three
// one-entry caches (form, control, kind) that turn repeated lookups of one control into text
// comparisons. A PropertiesImpl never changes its skin; a new skin or screen size means a new object.
// It is a translator whose own table stays empty: the facade's language does the translating.
//
// The entry lookups report a broken invariant (invalid skin, missing form, control or kind) through
// `report_fatal`; a missing property is never an error and the caller's default applies.
// UI thread only: even reads update the caches and counters.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/string_translator.h"
#include "skinner/skin/skin_file/skin_archive.h"
#include "skinner/skin/skin_file/skin_format.h"
#include "skinner/skin/skin_values.h"

namespace skinner {

struct PropertiesImplOptions {
    // The form area of the screen; none: derived from the screen size like the window layer does.
    std::optional<ScreenSize> workarea;
};

class PropertiesImpl : public liba::StringTranslator {
  public:
    // An empty skin: no data, invalid.
    PropertiesImpl();
    PropertiesImpl(const std::wstring& skin_path, ScreenSize screen,
                   const PropertiesImplOptions& options = {});
    // Loads from skin file bytes already in memory (archive or plain data); `skin_path` names it and
    // locates loose pictures.
    static PropertiesImpl from_file_bytes(const std::wstring& skin_path, std::vector<std::uint8_t> file,
                                          ScreenSize screen, const PropertiesImplOptions& options = {});
    ~PropertiesImpl() override = default;
    PropertiesImpl(PropertiesImpl&&) = default;
    PropertiesImpl& operator=(PropertiesImpl&&) = default;

    bool is_valid() const { return m_header.has_value(); }
    const std::optional<SkinHeader>& header() const { return m_header; }
    const std::wstring& skin_path() const { return m_skin_path; }
    int scale() const { return m_scale; }
    ScreenSize screen_size() const { return m_screen; }
    ScreenSize workarea_size() const { return m_workarea; }
    const std::vector<SkinPicture>& pictures() const { return m_pictures; }
    const std::vector<SkinFont>& fonts() const { return m_fonts; }
    const std::wstring& form_list_text() const { return m_form_list_text; }

    int compare_counter() const { return m_compare_counter; }
    int property_counter() const { return m_property_counter; }
    void reset_counters();

    // The version test on this skin's header (false when invalid).
    bool check_version(const std::wstring& expected_name, ScreenSize screen) const;

    // Entry lookups; each counts one property lookup and reports a missing entry (see the class note).
    std::optional<std::uint32_t> find_entry_for(const std::wstring& form, const std::wstring& control);
    std::optional<std::uint32_t> find_form_entry(const std::wstring& form);

    // Variant, control and kind searches through the caches, without reports.
    std::optional<std::uint32_t> find_form(const std::wstring& form);
    std::optional<std::uint32_t> find_control(const std::wstring& form, const std::wstring& control);
    std::optional<std::uint32_t> find_kind(const std::wstring& kind);

    // Property nodes of an entry found above; none when the entry has no such property.
    std::optional<std::int32_t> read_int(std::uint32_t entry, const std::wstring& name);
    std::optional<SkinPoint> read_point(std::uint32_t entry, const std::wstring& name);  // scaled
    std::optional<std::wstring> read_text(std::uint32_t entry, const std::wstring& name);
    std::optional<SkinColor> read_color(std::uint32_t entry, const std::wstring& name);
    std::optional<SkinPicture> read_picture(std::uint32_t entry, const std::wstring& name);  // scaled
    std::optional<SkinFont> read_font(std::uint32_t entry, const std::wstring& name);

    std::uint32_t template_count(std::uint32_t form_entry) const;
    std::pair<std::wstring, std::wstring> template_at(std::uint32_t form_entry, std::uint32_t index) const;

  private:
    void load(std::vector<std::uint8_t> data, const std::vector<std::string>& archive_entries,
              const PropertiesImplOptions& options);
    void choose_scale();
    void load_lists(const std::vector<std::string>& archive_entries);
    std::optional<std::uint32_t> node(std::uint32_t entry, NodeTable table, const std::wstring& name);
    SkinBytes data() const { return m_data; }
    void consider_variant(std::uint32_t entry, const std::wstring& form, SkinPoint& best,
                          std::optional<std::uint32_t>& chosen);

    int m_compare_counter = 0;
    int m_property_counter = 0;
    ScreenSize m_workarea;
    ScreenSize m_screen;
    std::vector<std::uint8_t> m_data;
    std::optional<SkinHeader> m_header;
    std::vector<SkinPicture> m_pictures;
    std::vector<SkinFont> m_fonts;
    std::optional<std::uint32_t> m_form_cache;
    std::wstring m_form_cache_name;
    std::optional<std::uint32_t> m_control_cache;
    std::wstring m_control_cache_name;
    std::optional<std::uint32_t> m_kind_cache;
    std::wstring m_kind_cache_name;
    std::wstring m_skin_path;
    int m_scale = 1;
    std::wstring m_form_list_text;
};

// The form area of a screen: Pocket PC takes a title bar and a menu bar of 26 pixels (52 at 480 or 640
// wide) off the height; Smartphone its own margins by width.
// The same rule as the device layer's work area (device/base/platform.h), for a given screen size.
ScreenSize skin_workarea_for_screen(ScreenSize screen, bool smartphone);

}  // namespace skinner
