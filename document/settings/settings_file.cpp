// The settings file: UserSettings::save and UserSettings::load.
#include <cmath>
#include <variant>

#include "document/settings/user_settings.h"
#include "foundation/file_info.h"
#include "foundation/path_macros.h"
#include "foundation/text_conversion.h"
#include "foundation/text_parsing.h"
#include "foundation/xml_document.h"

namespace {

// How one field is written and read.
struct ModeField {
    // Wrapped in a type of its own so that std::visit can tell it from a plain int: the play mode
    // is stored by name, other ints as numbers.
    int UserSettings::*field;
};
// Holds the same kind of pointer as ModeField; only the differing type sends it to the sort-order
// names.
struct SortField {
    int UserSettings::*field;
};
using FieldRef = std::variant<int UserSettings::*, double UserSettings::*, bool UserSettings::*,
                              std::wstring UserSettings::*, ModeField, SortField>;

// One row ties an attribute of a group element to a member of UserSettings. Save and load both
// walk these rows, so a new scalar setting needs one row and cannot be written under one name and
// read under another.
struct Attribute {
    const wchar_t* group;
    const wchar_t* name;
    FieldRef field;
};

// The written and read order of the scalar attributes. The buttons and the equalizer bands follow their
// own rules below.
const Attribute kAttributes[] = {
    {L"Record", L"Codec", &UserSettings::codec},
    {L"Record", L"Channels", &UserSettings::channels},
    {L"Record", L"Bits", &UserSettings::bits},
    {L"Record", L"Samples", &UserSettings::samples},
    {L"Record", L"Bitrate", &UserSettings::bitrate},
    {L"Record", L"DefaultFolder", &UserSettings::default_folder},
    {L"Record", L"Folder", &UserSettings::record_folder},
    {L"Record", L"DateFolder", &UserSettings::date_folder},
    {L"Record", L"Prefix", &UserSettings::prefix},
    {L"Record", L"IncludeDate", &UserSettings::include_date},
    {L"Record", L"TurnOff", &UserSettings::record_turn_off},
    {L"Record", L"VASOn", &UserSettings::vas_on},
    {L"Record", L"Vas", &UserSettings::vas},
    {L"Record", L"Input", &UserSettings::input},
    {L"Play", L"Volume", &UserSettings::volume},
    {L"Play", L"Mode", ModeField{&UserSettings::mode}},
    {L"Play", L"TurnOff", &UserSettings::play_turn_off},
    {L"Play", L"AssociateMP3Cmd", &UserSettings::associate_mp3_cmd},
    {L"Play", L"AssociateWAVCmd", &UserSettings::associate_wav_cmd},
    {L"Play", L"AssociateM3UCmd", &UserSettings::associate_m3u_cmd},
    {L"Play", L"AssociateOGGCmd", &UserSettings::associate_ogg_cmd},
    {L"Play", L"AssociateWMACmd", &UserSettings::associate_wma_cmd},
    {L"Play", L"AssociateMP3Icon", &UserSettings::associate_mp3_icon},
    {L"Play", L"AssociateWAVIcon", &UserSettings::associate_wav_icon},
    {L"Play", L"AssociateM3UIcon", &UserSettings::associate_m3u_icon},
    {L"Play", L"AssociateOGGIcon", &UserSettings::associate_ogg_icon},
    {L"Play", L"AssociateWMAIcon", &UserSettings::associate_wma_icon},
    {L"Play", L"Booster", &UserSettings::booster},
    {L"Play", L"Noise", &UserSettings::noise},
    {L"Play", L"Limiter", &UserSettings::limiter},
    {L"Play", L"Speed", &UserSettings::speed},
    {L"Play", L"PitchLock", &UserSettings::pitch_lock},
    {L"Language", L"Language", &UserSettings::language},
    {L"Skin", L"Skin", &UserSettings::skin},
    {L"FileExplorer", L"ShowFolders", &UserSettings::show_folders},
    {L"FileExplorer", L"Folder", &UserSettings::explorer_folder},
    {L"FileExplorer", L"Sort", SortField{&UserSettings::sort}},
};

// The group elements that save creates, in file order. Each group used in kAttributes must be
// listed here, because save looks the groups up and does not create them on demand. "Buttons" has
// no rows in the table; write_buttons fills it.
const wchar_t* const kGroups[] = {L"Record", L"Play", L"Language", L"Buttons", L"FileExplorer", L"Skin"};
// Indexed by the band's position, so there must be at least as many names as the equalizer has
// bands.
const wchar_t* const kEqualizerGroups[] = {L"Equalizer1", L"Equalizer2", L"Equalizer3"};

// Numbering starts at zero: index 0 gives "Button0". Writing and reading both take the name from
// here, which keeps them in step.
std::wstring button_name(std::size_t index) {
    std::wstring name = L"Button";
    liba::append_number(name, static_cast<int>(index));
    return name;
}

void write_double_attribute(const XmlDocument& element, const std::wstring& name, double value) {
    element.set_attribute_wstring(name, liba::to_wstring(liba::double_to_text(value).c_str()));
}

// A number read as the settings have always read them: leading blanks, a sign, digits, a fraction and
// an exponent, the rest ignored; a text with no digit at all gives 0. A value beyond what a double holds
// (1e400) is refused, so the field keeps its finite value.
bool read_double_attribute(const XmlDocument& element, const std::wstring& name, double& out) {
    std::wstring text;
    if (!element.get_attribute_wstring(name, text)) {
        return false;
    }
    const wchar_t* first = text.data();
    const wchar_t* last = first + text.size();
    // This pointer serves only to find out whether anything follows the blanks and the sign. The
    // number itself is parsed from the beginning of the text again, so the sign is not lost.
    const wchar_t* start = liba::skip_spaces(first, last);
    if (start != last && (*start == L'+' || *start == L'-')) {
        ++start;
    }
    if (start == last) {
        return false;  // empty, blank or only a sign
    }
    // Starts from the field's present value, so a parse that stores nothing leaves that value
    // here.
    double value = out;
    // A failed parse is refused only if it left a value other than 0. One that left 0 goes on and
    // is stored, which is how a text without digits, such as "abc", reads as 0.
    if (liba::text_to_double(value, first, last) == nullptr && value != 0.0) {
        return false;  // an exponent without digits: the value is not changed
    }
    if (!std::isfinite(value)) {
        return false;
    }
    // The only store to the field; every refusal above leaves it as it was.
    out = value;
    return true;
}

// The flag picks the name table: sort orders when true, play modes when false. It must match the
// one used for reading, since the two tables share no names.
void write_mode_attribute(const XmlDocument& element, const std::wstring& name, int value, bool sort) {
    std::wstring text;
    // A value without a name writes no attribute at all, so a later load finds nothing and the
    // field keeps what it held before that load.
    if (sort ? sort_order_name(value, text) : playback_mode_name(value, text)) {
        element.set_attribute_wstring(name, text);
    }
}

bool read_mode_attribute(const XmlDocument& element, const std::wstring& name, int& out, bool sort) {
    std::wstring text;
    if (!element.get_attribute_wstring(name, text)) {
        return false;
    }
    // An unknown name gives false and leaves the field alone, so a misspelt mode in the file does
    // not reset it.
    return sort ? parse_sort_order(out, text) : parse_playback_mode(out, text);
}

// Writes one table row. The variant holds a pointer to member, and std::visit calls the overload
// for its type, which applies the pointer to the settings object. A type added to FieldRef without
// an overload here and in Reader does not compile.
void write_attribute(const XmlDocument& element, const Attribute& attribute, const UserSettings& settings) {
    struct Writer {
        const XmlDocument& element;
        const std::wstring name;
        const UserSettings& s;
        void operator()(int UserSettings::*f) const { element.set_attribute_int(name, s.*f); }
        void operator()(double UserSettings::*f) const { write_double_attribute(element, name, s.*f); }
        void operator()(bool UserSettings::*f) const { element.set_attribute_bool(name, s.*f); }
        void operator()(std::wstring UserSettings::*f) const {
            // Texts use the byte-keeping setter, and Reader uses the matching getter; the two must
            // be changed together.
            element.set_attribute_keeping_bytes(name, s.*f);
        }
        // The mode and sort wrappers hold the member pointer one level deeper, hence the extra
        // step to the field before it is applied.
        void operator()(ModeField f) const { write_mode_attribute(element, name, s.*f.field, false); }
        void operator()(SortField f) const { write_mode_attribute(element, name, s.*f.field, true); }
    };
    std::visit(Writer{element, attribute.name, settings}, attribute.field);
}

// The mirror of write_attribute, storing straight into the settings object. The results are
// dropped: a double or a named mode that cannot be read keeps its present value, and the rows
// after it are still read.
void read_attribute(const XmlDocument& element, const Attribute& attribute, UserSettings& settings) {
    struct Reader {
        const XmlDocument& element;
        const std::wstring name;
        UserSettings& s;
        void operator()(int UserSettings::*f) const { element.get_attribute_int(name, s.*f); }
        void operator()(double UserSettings::*f) const { read_double_attribute(element, name, s.*f); }
        void operator()(bool UserSettings::*f) const { element.get_attribute_bool(name, s.*f); }
        void operator()(std::wstring UserSettings::*f) const {
            element.get_attribute_keeping_bytes(name, s.*f);
        }
        void operator()(ModeField f) const { read_mode_attribute(element, name, s.*f.field, false); }
        void operator()(SortField f) const { read_mode_attribute(element, name, s.*f.field, true); }
    };
    std::visit(Reader{element, attribute.name, settings}, attribute.field);
}

// The element is the band's own, so the same four names serve every band without clashing.
void write_equalizer_band(const XmlDocument& element, const EqualizerBand& band) {
    write_double_attribute(element, L"Frequency", band.frequency);
    write_double_attribute(element, L"Amplitude", band.amplitude);
    write_double_attribute(element, L"Width", band.width);
    element.set_attribute_bool(L"Active", band.active);
}

// Each value is read independently; a frequency that is refused keeps the band's old one while
// amplitude and width may still change.
void read_equalizer_band(const XmlDocument& element, EqualizerBand& band) {
    read_double_attribute(element, L"Frequency", band.frequency);
    read_double_attribute(element, L"Amplitude", band.amplitude);
    read_double_attribute(element, L"Width", band.width);
    element.get_attribute_bool(L"Active", band.active);
}

// Writes as many buttons as the vector holds: three give "Button0" to "Button2". The remaining
// attributes follow on the same element, whatever the number of buttons.
void write_buttons(const XmlDocument& element, const UserSettings& settings) {
    for (std::size_t i = 0; i < settings.buttons.size(); ++i) {
        element.set_attribute_keeping_bytes(button_name(i), settings.buttons[i]);
    }
    element.set_attribute_bool(L"UnmapWhenInactive", settings.unmap_when_inactive);
    element.set_attribute_keeping_bytes(L"JoyLeftAction", settings.joy_left_action);
    element.set_attribute_keeping_bytes(L"JoyRightAction", settings.joy_right_action);
}

// The vector must have its final size before this call, since nothing here resizes it; while it is
// empty no button is read, though the three settings after the loop still are.
void read_buttons(const XmlDocument& element, UserSettings& settings) {
    // The count of hardware keys decides the length; extra buttons in the file are dropped.
    for (std::size_t i = 0; i < settings.buttons.size(); ++i) {
        element.get_attribute_keeping_bytes(button_name(i), settings.buttons[i]);
    }
    element.get_attribute_bool(L"UnmapWhenInactive", settings.unmap_when_inactive);
    element.get_attribute_keeping_bytes(L"JoyLeftAction", settings.joy_left_action);
    element.get_attribute_keeping_bytes(L"JoyRightAction", settings.joy_right_action);
}

}  // namespace

// Builds the whole document anew instead of editing the file already there, so attributes that
// this program does not know are not carried over. The result is that of the final write.
bool UserSettings::save(const std::wstring& path) const {
    const XmlDocument document = XmlDocument::create();
    // An XmlDocument acts as a handle to a node: what is appended through root becomes part of
    // document, which is why saving document stores everything.
    const XmlDocument root = document.append_child(L"Settings");
    // The groups come first because the attribute loop finds them by name. Creating them here also
    // fixes their order, whatever the order of the rows: "Skin" ends up after "FileExplorer"
    // although its row comes earlier.
    for (const wchar_t* group : kGroups) {
        root.append_child(group);
    }
    // Each attribute goes onto its own group, so within a group the table order is the written order.
    for (const Attribute& attribute : kAttributes) {
        write_attribute(root.find_child(attribute.group), attribute, *this);
    }
    write_buttons(root.find_child(L"Buttons"), *this);
    // Equalizer elements are appended as they are written, so they follow the groups, and the
    // schedule comes last.
    for (std::size_t i = 0; i < equalizer.size(); ++i) {
        write_equalizer_band(root.append_child(kEqualizerGroups[i]), equalizer[i]);
    }
    // The element is made even for an empty schedule; it then simply has no "Task" children.
    write_schedule(schedule, root.append_child(L"Schedule"));
    return document.save(path);
}

// Lays the file's values over those the object already has, with no reset to defaults first; a
// caller who wants defaults for absent doubles and modes must start from a fresh object. With no
// file the result is true, with a file that has no "Settings" root it is false, and with such a
// root it is true even if single attributes were refused.
bool UserSettings::load(const std::wstring& path) {
    const XmlDocument root = XmlDocument::load(path).find_child(L"Settings");
    for (const Attribute& attribute : kAttributes) {
        read_attribute(root.find_child(attribute.group), attribute, *this);
    }
    read_buttons(root.find_child(L"Buttons"), *this);
    for (std::size_t i = 0; i < equalizer.size(); ++i) {
        read_equalizer_band(root.find_child(kEqualizerGroups[i]), equalizer[i]);
    }
    // Replaced as a whole, unlike the fields above: a file without a "Schedule" element leaves an
    // empty schedule, not the previous one. This also happens when the load returns false.
    schedule = read_schedule(root.find_child(L"Schedule"));
    // A file that is there but holds no settings document is not the same as no file: the caller must
    // not save over it.
    return !root.is_empty() || !FileInfo(expanded_path(path)).exists();
}
