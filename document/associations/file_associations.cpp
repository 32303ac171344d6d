/*
 * Makes the program the opener of its sound file types and gives each type back when the user
 * turns it off. associate_file_types takes the current store and passes each type to
 * associate_file_type, which reads the present handler, writes our own and keeps the old one in
 * the settings. Those saved strings are the only record of what we hold, so they change only after
 * the store reports success. One store works with MIME defaults and desktop entries, the other
 * with registry classes; finish runs last, once the outcome for all types is known.
 */
#include "document/associations/file_associations.h"

#include <algorithm>
#include <cstdio>

#include "device/base/stable_hash.h"
#include "device/base/text_encoding.h"
#include "device/system/desktop_entries.h"
#include "device/system/mime_defaults.h"
#include "foundation/path_macros.h"
#include "foundation/registry.h"

namespace {

// associate_file_types picks the rows by index, so their order must match the order of its calls.
const FileTypeRow kTypes[] = {{L"wav", L"wavfile", L"Voice Recording"},
                              {L"mp3", L"mp3sound", L"MP3 sound"},
                              {L"m3u", L"m3ulists", L"M3U lists"},
                              {L"ogg", L"oggfiles", L"Ogg Vorbis sound"},
                              {L"wma", L"wmafiles", L"Windows Media Audio file"}};

// Not owned. While it is null, association_store uses the desktop store.
AssociationStore* g_store = nullptr;

const std::wstring kClasses = L"HKEY_CLASSES_ROOT\\";

// The class an extension names; an empty class counts as none (its keys would be the root's own).
bool read_class(const std::wstring& extension, std::wstring& out) {
    std::wstring value;
    if (!os::registry_get_string(kClasses + L"." + extension, L"", value) || value.empty()) {
        return false;
    }
    out = value;
    return true;
}

std::wstring program_path() {
    return expand_path_macros(L"%app_full_name%");
}

// The program for a desktop entry's Exec key. A path of plain characters goes as it is (some readers of
// the key take no quotes); any other is quoted: inside double quotes ", `, $ and \ take a backslash, the
// entry's own string escaping doubles every backslash again, and a "%" is written "%%" (a lone one
// would be a field code). Empty for a path no entry can hold: control characters, or bytes that are not
// UTF-8 (entries are UTF-8 text).
std::string exec_quoted(const std::string& path) {
    if (!device::is_valid_utf8(path) || std::any_of(path.begin(), path.end(), [](char c) {
            // The cast matters where char is signed: bytes of 0x80 and above would be negative
            // there and pass for control characters.
            return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
        })) {
        return std::string();
    }
    if (path.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._-+") ==
        std::string::npos) {
        return path;
    }
    std::string out = "\"";
    for (char c : path) {
        // Two backslashes go before the character, since the entry's string escaping halves them
        // to the one that the quoting needs. A backslash itself comes out as four: three here and
        // its own below.
        if (c == '"' || c == '`' || c == '$') {
            out += "\\\\";
        } else if (c == '\\') {
            out += "\\\\\\";
        } else if (c == '%') {
            out += '%';
        }
        out += c;
    }
    return out + "\"";
}

// A string value of an entry: backslashes doubled (the path holds no control characters).
std::string string_escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c == '\\' ? std::string("\\\\") : std::string(1, c);
    }
    return out;
}

// The mark's presence is what counts, not its value. desktop_entry puts it into each entry it
// builds.
bool written_by_us(const std::wstring& entry) {
    return device::desktop_entry_value(entry, DesktopAssociationStore::kWrittenMark).has_value();
}

// Our own entry in the user's applications folder, unless someone else's stands under its name.
bool install_own_entry(const std::wstring& id) {
    const std::string contents = DesktopAssociationStore::desktop_entry();
    const std::wstring path = device::user_applications_folder() + L"/" + id;
    // Contents are empty when the program's path cannot be written in an entry. An entry of ours
    // is overwritten, which brings it up to date.
    if (contents.empty() || (device::desktop_entry_file_exists(path) && !written_by_us(path))) {
        return false;
    }
    return device::install_desktop_entry(id, contents);
}

// Empty parts are kept because the position tells which MIME type a handler belongs to:
// ";b.desktop" gives an empty part and then b.desktop. An empty command gives one empty part, so
// the result is never empty.
std::vector<std::wstring> split_handlers(const std::wstring& command) {
    std::vector<std::wstring> parts(1);
    for (const wchar_t c : command) {
        if (c == L';') {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

}  // namespace

std::vector<std::wstring> DesktopAssociationStore::mime_types(const std::wstring& extension) {
    if (extension == L"wav")
        return {L"audio/x-wav"};
    if (extension == L"mp3")
        return {L"audio/mpeg"};
    if (extension == L"m3u")
        return {L"audio/x-mpegurl", L"application/vnd.apple.mpegurl"};
    if (extension == L"ogg")
        return {L"audio/ogg", L"audio/x-vorbis+ogg"};
    if (extension == L"wma")
        return {L"audio/x-ms-wma"};
    return {};
}

std::string DesktopAssociationStore::mime_type_list() {
    std::string list;
    for (const FileTypeRow& row : kTypes) {
        for (const std::wstring& type : mime_types(row.extension)) {
            list += device::encode_ansi(type) + ";";
        }
    }
    return list;
}

// Prefers an installed entry that starts this very program and does not carry our mark. Otherwise
// the id comes from a hash of the program's path, so copies in different folders get separate
// entries, and moving a copy changes its id.
std::wstring DesktopAssociationStore::own_desktop_id() {
    const std::wstring installed = device::find_desktop_entry(kInstalledId);
    if (!installed.empty() && !written_by_us(installed) &&
        device::entry_runs_program(installed, program_path())) {
        return kInstalledId;
    }
    // Sixteen hex digits and the closing zero.
    char hash[17];
    std::snprintf(
        hash, sizeof hash, "%016llx",
        static_cast<unsigned long long>(device::stable_hash(device::encode_file_name(program_path()))));
    return L"tamberlivoxen-" + device::decode_ansi(hash) + L".desktop";
}

// Empty when the path cannot be written in an Exec key; callers must take that as failure.
std::string DesktopAssociationStore::desktop_entry() {
    const std::string exec = exec_quoted(device::encode_file_name(program_path()));
    if (exec.empty()) {
        return std::string();
    }
    const std::wstring icon = expand_path_macros(L"%app_path%/icons/hicolor/256x256/apps/tamberlivoxen.png");
    // The icon line is left out when the file is not there, so the entry does not name a missing
    // picture.
    const std::string icon_line = device::desktop_entry_file_exists(icon)
                                      ? "Icon=" + string_escaped(device::encode_file_name(icon)) + "\n"
                                      : "";
    // Not shown in menus: it is there to open files with this copy of the program.
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Tamberlivoxen\n"
           "GenericName=Sound Recorder\n"
           "Comment=Record, play and manage sound files\n"
           "Exec=" +
           exec + " %f\n" + icon_line +
           "Terminal=false\n"
           "NoDisplay=true\n"
           "Categories=AudioVideo;Audio;Recorder;Player;\n"
           "MimeType=" +
           mime_type_list() + "\n" + kWrittenMark + "=true\n";
}

// Folds the handlers of all the type's MIME types into one string that write can split again. If
// both types of ogg open with a.desktop, the command is "a.desktop"; if they differ, it is
// "a.desktop;b.desktop", in the order of mime_types.
bool DesktopAssociationStore::read(const FileTypeRow& type, std::wstring& command, std::wstring& icon) {
    const std::vector<std::wstring> types = mime_types(type.extension);
    std::vector<std::wstring> handlers;
    for (const std::wstring& mime_type : types) {
        handlers.push_back(device::mime_default_application(mime_type));
    }
    if (handlers.empty()) {
        return false;
    }
    const bool one_handler = std::all_of(handlers.begin(), handlers.end(),
                                         [&](const std::wstring& h) { return h == handlers[0]; });
    if (!one_handler) {
        // Ours beside another's is ours only in part: that MIME type had no other handler to give back.
        const std::wstring own = own_desktop_id();
        // With our entry on the first type and b.desktop on the second, the result is
        // ";b.desktop", so giving back later does not name us as the earlier handler.
        for (std::wstring& handler : handlers) {
            handler = handler == own ? std::wstring() : handler;
        }
    }
    std::wstring joined = handlers[0];
    for (size_t i = 1; i < handlers.size() && !one_handler; ++i) {
        joined += L";" + handlers[i];
    }
    // Catches both a single empty handler and a string of separators alone.
    if (joined.find_first_not_of(L';') == std::wstring::npos) {
        return false;  // nobody's
    }
    command = joined;
    icon.clear();
    return true;
}

bool DesktopAssociationStore::write(const FileTypeRow& type, const std::wstring& command,
                                    const std::wstring&) {
    const std::wstring own = own_desktop_id();
    // The entry has to exist before any MIME type names it, so a failed install stops here with
    // the defaults untouched. An entry under kInstalledId is not ours to write.
    if (command == own && own != kInstalledId && !install_own_entry(own)) {
        return false;
    }
    const std::vector<std::wstring> types = mime_types(type.extension);
    const std::vector<std::wstring> handlers = split_handlers(command);
    std::vector<device::MimeDefault> defaults;
    for (size_t i = 0; i < types.size(); ++i) {
        // A single handler serves all the MIME types; several are matched by position, and a type
        // beyond the end of the list gets an empty one.
        const std::wstring handler = handlers.size() == 1  ? handlers[0]
                                     : i < handlers.size() ? handlers[i]
                                                           : L"";
        defaults.push_back({types[i], handler});
    }
    return device::set_mime_default_applications(defaults);
}

bool DesktopAssociationStore::remove(const FileTypeRow& type) {
    // The empty command splits into one empty handler, which then goes to each MIME type of the
    // file type.
    return write(type, std::wstring(), std::wstring());
}

void DesktopAssociationStore::finish(bool holds_any) {
    const std::wstring own = own_desktop_id();
    const std::wstring path = device::user_applications_folder() + L"/" + own;
    // The entry goes only when no type is held any more, and only if it carries our mark, so an
    // entry from elsewhere stays.
    if (!holds_any && own != kInstalledId && written_by_us(path)) {
        device::remove_desktop_entry(own);
    }
}

std::wstring RegistryAssociationStore::own_command() const {
    return L"\"" + expand_path_macros(L"%app_full_name%\" %1");
}

std::wstring RegistryAssociationStore::own_icon() const {
    return expand_path_macros(L"%app_full_name%,-0");
}

bool RegistryAssociationStore::read(const FileTypeRow& type, std::wstring& command, std::wstring& icon) {
    std::wstring class_name;
    // The command decides whether the type has a handler; a missing icon does not make the read
    // fail.
    if (!read_class(type.extension, class_name) ||
        !os::registry_get_string(kClasses + class_name + L"\\Shell\\Open\\Command", L"", command)) {
        return false;
    }
    os::registry_get_string(kClasses + class_name + L"\\DefaultIcon", L"", icon);
    return true;
}

bool RegistryAssociationStore::write(const FileTypeRow& type, const std::wstring& command,
                                     const std::wstring& icon) {
    std::wstring class_name;
    // A class the extension already names is kept and its command replaced. Only an extension
    // without one is pointed at the class from our table.
    if (!read_class(type.extension, class_name)) {
        class_name = type.class_name;
        if (!os::registry_set_string(kClasses + L"." + type.extension, L"", class_name)) {
            return false;
        }
    }
    return os::registry_set_string(kClasses + class_name, L"", type.description) &&
           os::registry_set_string(kClasses + class_name + L"\\Shell\\Open\\Command", L"", command) &&
           os::registry_set_string(kClasses + class_name + L"\\DefaultIcon", L"", icon);
}

bool RegistryAssociationStore::remove(const FileTypeRow& type) {
    // The extension no longer names a class: nobody opens the type.
    return os::registry_set_string(kClasses + L"." + type.extension, L"", L"");
}

// The caller keeps ownership and must keep the store alive while it is set. Passing null brings
// back the desktop store.
void set_association_store(AssociationStore* store) {
    g_store = store;
}

AssociationStore& association_store() {
    static DesktopAssociationStore desktop;
    return g_store != nullptr ? *g_store : desktop;
}

// saved_command holds the state: empty means we do not hold the type, kNoPreviousHandler that we
// took it from nobody, and anything else is the handler to give back.
void associate_file_type(AssociationStore& store, bool on, const FileTypeRow& type,
                         std::wstring& saved_command, std::wstring& saved_icon) {
    if (!on) {
        if (saved_command.empty()) {
            return;
        }
        const bool given_back = saved_command == kNoPreviousHandler
                                    ? store.remove(type)
                                    : store.write(type, saved_command, saved_icon);
        // If giving back fails, the saved handler stays, so the next call with the type turned off
        // tries again.
        if (given_back) {
            saved_command.clear();
            saved_icon.clear();
        }
        return;
    }
    std::wstring command;
    std::wstring icon;
    const bool found = store.read(type, command, icon);
    const std::wstring own_command = store.own_command();
    const std::wstring own_icon = store.own_icon();
    // Returning here keeps the handler saved earlier; going on would replace it with the marker
    // for nobody.
    if (found && command == own_command && icon == own_icon) {
        return;  // still ours
    }
    if (!store.write(type, own_command, own_icon)) {
        return;  // nothing changed, so nothing to remember
    }
    // Taken from nobody, or from ourselves while the settings had forgotten it: nothing to give back.
    const bool nobody = !found || command.empty() || command == own_command;
    // An empty string here would read as not held, and turning the type off would then do nothing,
    // hence the marker. Taking over from a.desktop saves "a.desktop" instead.
    saved_command = nobody ? std::wstring(kNoPreviousHandler) : command;
    saved_icon = nobody ? std::wstring() : icon;
}

void associate_file_types(UserSettings& settings, bool wav, bool mp3, bool m3u, bool ogg, bool wma) {
    AssociationStore& store = association_store();
    // Taken before the calls below, which may clear these strings.
    const bool held_before = !settings.associate_wav_cmd.empty() || !settings.associate_mp3_cmd.empty() ||
                             !settings.associate_m3u_cmd.empty() || !settings.associate_ogg_cmd.empty() ||
                             !settings.associate_wma_cmd.empty();
    associate_file_type(store, wav, kTypes[0], settings.associate_wav_cmd, settings.associate_wav_icon);
    associate_file_type(store, mp3, kTypes[1], settings.associate_mp3_cmd, settings.associate_mp3_icon);
    associate_file_type(store, m3u, kTypes[2], settings.associate_m3u_cmd, settings.associate_m3u_icon);
    associate_file_type(store, ogg, kTypes[3], settings.associate_ogg_cmd, settings.associate_ogg_icon);
    associate_file_type(store, wma, kTypes[4], settings.associate_wma_cmd, settings.associate_wma_icon);
    const bool holds_any = !settings.associate_wav_cmd.empty() || !settings.associate_mp3_cmd.empty() ||
                           !settings.associate_m3u_cmd.empty() || !settings.associate_ogg_cmd.empty() ||
                           !settings.associate_wma_cmd.empty();
    // When the last type is given back, held_before is true and holds_any false, so finish still
    // runs and can remove our entry.
    if (held_before || holds_any) {  // a program that never held a type leaves the desktop alone
        store.finish(holds_any);
    }
}
