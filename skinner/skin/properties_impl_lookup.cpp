// Finding entries (form variants, controls, kinds) and reading their property nodes.
#include "skinner/skin/properties_impl.h"

#include "skinner/skin/skin_file/skin_report.h"
#include "skinner/skin/skin_file/skin_search.h"
#include "skinner/skin/skin_file/skin_version.h"
#include "skinner/skin/skin_platform.h"

namespace skinner {

namespace {

using namespace skin_layout;

// A prefix match, so that one form name finds all its variants: "Main" matches a stored "Main" as
// well as "Main_wide". The bounds are tested for each two-byte unit because the name may end close
// to the end of the data.
bool begins_with(SkinBytes data, std::uint32_t name_offset, std::u16string_view prefix) {
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (!fits(data, name_offset + 2 * i, 2) || read_u16(data, name_offset + 2 * i) != prefix[i]) {
            return false;
        }
    }
    return true;
}

int scaled(int value, int scale) {
    // A double product truncated toward zero; exact for the integer scales 1 to 4.
    return static_cast<int>(static_cast<double>(value) * scale);
}

}  // namespace

// Picks the variant of `form` that suits this device and area, walking the whole form tree on a
// cache miss. Only a hit is cached: after a miss the cached name is empty, so asking again for a
// missing form repeats the walk. An empty name gives none, either from the emptied cache or from
// the test below.
std::optional<std::uint32_t> PropertiesImpl::find_form(const std::wstring& form) {
    if (form == m_form_cache_name) {
        return m_form_cache;
    }
    m_form_cache.reset();
    m_form_cache_name.clear();
    // The cached control belongs to the cached form. If it survived a change of form, the same
    // control id in the next form would return the old form's entry.
    m_control_cache.reset();
    m_control_cache_name.clear();
    if (form.empty() || !m_header) {
        return std::nullopt;
    }
    // Rebuilt by each walk, so that `find_form_entry` can print which forms were looked at and why
    // they were passed over.
    m_form_list_text.clear();
    SkinPoint best;
    std::optional<std::uint32_t> chosen;
    // Pre-order: the entry, its left subtree, its right subtree. The structure check proved the tree
    // acyclic and inside the data.
    std::vector<std::uint32_t> pending;
    if (m_header->form_root != 0) {
        pending.push_back(m_header->form_root);
    }
    while (!pending.empty()) {
        const std::uint32_t entry = pending.back();
        pending.pop_back();
        consider_variant(entry, form, best, chosen);
        // Right is pushed before left because the stack hands back the last push first. The order
        // matters: of two variants with equal size, the one visited later is chosen.
        for (std::size_t link : {kEntryRight, kEntryLeft}) {
            if (const std::uint32_t child = read_u32(data(), entry + link); child != 0) {
                pending.push_back(child);
            }
        }
    }
    if (chosen) {
        m_form_cache = chosen;
        m_form_cache_name = form;
    }
    return chosen;
}

// Tests one entry and, when it beats the best so far, updates `best` and `chosen` together. It
// also adds a line to the form list: "-" for a name that does not match, "+" with size and devices
// for one that does.
void PropertiesImpl::consider_variant(std::uint32_t entry, const std::wstring& form, SkinPoint& best,
                                      std::optional<std::uint32_t>& chosen) {
    const std::uint32_t name_offset = read_u32(data(), entry + kEntryName);
    const std::wstring name = from_skin_name(skinner::read_text(data(), name_offset));
    if (!begins_with(data(), name_offset, to_skin_name(form))) {
        m_form_list_text += L"-" + name + L"\n";
        return;
    }
    // The size is already multiplied by m_scale, so it compares directly with screen pixels: a
    // stored 240x268 at scale 2 becomes 480x536, which just fills the work area of a 480x640
    // Pocket PC screen with margins of 52. A missing Size falls back to the value `best` starts
    // from, so such a variant can still be chosen until a larger one turns up.
    const SkinPoint size = read_point(entry, L"Size").value_or(SkinPoint{});
    const std::wstring devices = read_text(entry, L"Devices").value_or(L"");
    const bool fullscreen = read_int(entry, L"Fullscreen").value_or(0) != 0;
    m_form_list_text += L"+" + name + L" Size=" + std::to_wstring(size.x) + L" " + std::to_wstring(size.y) +
                        L" Devices=" + devices;
    if (devices_admit_platform(to_skin_name(devices), skin_is_smartphone())) {
        m_form_list_text += L" good_for_device";
        // A fullscreen form covers the bars too, so it is measured against the whole screen.
        const ScreenSize area = fullscreen ? m_screen : m_workarea;
        const bool fits_area = size.x <= area.width && size.y <= area.height;
        // Width decides first and height only breaks a tie: 240x200 beats 176x220. With `>=` on
        // the height, an equal size replaces the earlier choice.
        const bool larger = size.x > best.x || (size.x == best.x && size.y >= best.y);
        if (fits_area && larger) {
            chosen = entry;
            best = size;
        }
    }
    m_form_list_text += L"\n";
}

// `find_form` has to run first even when the control is cached, since it drops the control cache
// when the form changes; only after that does an equal control name mean the same entry.
std::optional<std::uint32_t> PropertiesImpl::find_control(const std::wstring& form,
                                                          const std::wstring& control) {
    const auto form_entry = find_form(form);
    if (!form_entry) {
        return std::nullopt;
    }
    // The second test is needed because an empty cache has an empty name, which an empty `control`
    // would match. A failed search leaves the cache alone, as the old entry still belongs to this
    // form.
    if (control == m_control_cache_name && m_control_cache) {
        return m_control_cache;
    }
    const auto found = find_entry(data(), read_u32(data(), *form_entry + kFormControlRoot),
                                  to_skin_name(control), m_compare_counter);
    if (found) {
        m_control_cache = found;
        m_control_cache_name = control;
    }
    return found;
}

// Kinds do not depend on a form, so this cache survives form changes. Unlike the control cache, it
// is emptied before each search, so a miss also forgets the previous kind.
std::optional<std::uint32_t> PropertiesImpl::find_kind(const std::wstring& kind) {
    if (kind == m_kind_cache_name) {
        return m_kind_cache;
    }
    m_kind_cache.reset();
    m_kind_cache_name.clear();
    if (!m_header) {
        return std::nullopt;
    }
    const auto found = find_entry(data(), m_header->kind_root, to_skin_name(kind), m_compare_counter);
    if (found) {
        m_kind_cache = found;
        m_kind_cache_name = kind;
    }
    return found;
}

// The form name selects the route: non-empty searches the controls of the chosen variant, empty
// searches the kinds for `control`. The property counter goes up even when the lookup fails.
std::optional<std::uint32_t> PropertiesImpl::find_entry_for(const std::wstring& form,
                                                            const std::wstring& control) {
    ++m_property_counter;
    if (!m_header) {
        report_fatal(L"report_no_skin",
                     L"Skin file {" + m_skin_path + L"} was invalid, but no check_version performed");
        return std::nullopt;
    }
    if (!form.empty()) {
        const auto found = find_control(form, control);
        if (!found) {
            report_fatal(L"report_no_control", L"Skin file {" + m_skin_path + L"} form {" + form +
                                                   L"} has no control {" + control + L"}");
        }
        return found;
    }
    const auto found = find_kind(control);
    // With both names empty, a miss returns none without a report.
    if (!found && !control.empty()) {
        report_fatal(L"report_no_form", L"Skin file {" + m_skin_path + L"} has no kind {" + control + L"}");
    }
    return found;
}

// On a miss for a non-empty name, `find_form` has just walked the tree, so m_form_list_text in the
// report describes this very search.
std::optional<std::uint32_t> PropertiesImpl::find_form_entry(const std::wstring& form) {
    ++m_property_counter;
    if (!m_header) {
        report_fatal(L"report_no_skin",
                     L"Skin file {" + m_skin_path + L"} was invalid, but no check_version performed");
        return std::nullopt;
    }
    const auto found = find_form(form);
    if (!found) {
        report_fatal(L"report_no_form", L"Skin file {" + m_skin_path + L"} has no form {" + form +
                                            L"} for workarea_size=" + std::to_wstring(m_workarea.width) +
                                            L" " + std::to_wstring(m_workarea.height) +
                                            L". list of all forms:\n" + m_form_list_text);
    }
    return found;
}

// An entry holds one pair of 32-bit values per node table, 8 bytes apart, so the numeric value of
// NodeTable must match the order of the pairs: the table with value 2 has its pair at kEntryTables
// + 16. Both values go to `find_node` with the node size of that table.
std::optional<std::uint32_t> PropertiesImpl::node(std::uint32_t entry, NodeTable table,
                                                  const std::wstring& name) {
    const std::size_t at = entry + kEntryTables + 8 * static_cast<std::size_t>(table);
    return find_node(data(), read_u32(data(), at), read_u32(data(), at + 4), node_size(table),
                     to_skin_name(name), m_compare_counter);
}

std::optional<std::int32_t> PropertiesImpl::read_int(std::uint32_t entry, const std::wstring& name) {
    const auto found = node(entry, NodeTable::Integer, name);
    return found ? std::optional(read_i32(data(), *found + 4)) : std::nullopt;
}

// Coordinates are signed 16-bit values, so a stored -3 at scale 2 gives -6.
std::optional<SkinPoint> PropertiesImpl::read_point(std::uint32_t entry, const std::wstring& name) {
    const auto found = node(entry, NodeTable::Point, name);
    if (!found) {
        return std::nullopt;
    }
    return SkinPoint{scaled(read_i16(data(), *found + 2), m_scale),
                     scaled(read_i16(data(), *found + 4), m_scale)};
}

std::optional<std::wstring> PropertiesImpl::read_text(std::uint32_t entry, const std::wstring& name) {
    const auto found = node(entry, NodeTable::String, name);
    // The qualified name is needed because the member `read_text` hides the free function. The
    // node stores a 16-bit offset, so a text must start within the first 65536 bytes of the data.
    return found ? std::optional(from_skin_name(skinner::read_text(data(), read_u16(data(), *found + 2))))
                 : std::nullopt;
}

std::optional<SkinColor> PropertiesImpl::read_color(std::uint32_t entry, const std::wstring& name) {
    const auto found = node(entry, NodeTable::Color, name);
    if (!found) {
        return std::nullopt;
    }
    const std::uint8_t* c = m_data.data() + *found + 2;
    return SkinColor{c[0], c[1], c[2], c[3]};
}

// Starts from a copy of the list's picture (index, name, scale) and fills in what this node adds,
// so the shared list stays unchanged. In the 20-byte node, bytes 2 to 17 hold four points, byte 18
// the picture index and byte 19 the stretch flag.
std::optional<SkinPicture> PropertiesImpl::read_picture(std::uint32_t entry, const std::wstring& name) {
    const auto found = node(entry, NodeTable::Picture, name);
    if (!found) {
        return std::nullopt;
    }
    const std::size_t index = m_data[*found + 18];
    if (index >= m_pictures.size()) {
        return std::nullopt;  // only when loading stopped at a failed picture; the skin is invalid then
    }
    SkinPicture picture = m_pictures[index];
    SkinPoint* points[] = {&picture.origin, &picture.border_min, &picture.border_max, &picture.end};
    for (std::size_t i = 0; i < 4; ++i) {
        // Each point takes four bytes, x then y: for i = 2 (border_max), x is at 10 and y at 12.
        // Unlike `read_point`, these values are unsigned.
        points[i]->x = scaled(read_u16(data(), *found + 2 + 4 * i), m_scale);
        points[i]->y = scaled(read_u16(data(), *found + 4 + 4 * i), m_scale);
    }
    picture.stretch = m_data[*found + 19] != 0;
    return picture;
}

std::optional<SkinFont> PropertiesImpl::read_font(std::uint32_t entry, const std::wstring& name) {
    const auto found = node(entry, NodeTable::Font, name);
    if (!found) {
        return std::nullopt;
    }
    const std::uint32_t index = read_u32(data(), *found + 4);
    return index < m_fonts.size() ? std::optional(m_fonts[index]) : std::nullopt;
}

// `form_entry` must come from a form lookup: the count sits at a form-only offset, and nothing
// here checks the kind of entry.
std::uint32_t PropertiesImpl::template_count(std::uint32_t form_entry) const {
    return read_u32(data(), form_entry + kFormTemplateCount);
}

std::pair<std::wstring, std::wstring> PropertiesImpl::template_at(std::uint32_t form_entry,
                                                                  std::uint32_t index) const {
    if (index >= template_count(form_entry)) {
        return {};
    }
    // Records of kTemplateSize bytes follow each other; each begins with two 16-bit text offsets,
    // the first for the first text of the pair and the second, two bytes on, for the other.
    const std::size_t at = form_entry + kFormTemplates + kTemplateSize * index;
    return {from_skin_name(skinner::read_text(data(), read_u16(data(), at))),
            from_skin_name(skinner::read_text(data(), read_u16(data(), at + 2)))};
}

}  // namespace skinner
