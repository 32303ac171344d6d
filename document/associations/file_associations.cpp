#include "document/associations/file_associations.h"

#include "device/base/text_encoding.h"
#include "device/system/mime_defaults.h"
#include "foundation/path_macros.h"
#include "foundation/registry.h"

namespace {

const FileTypeRow kTypes[] = {{L"wav", L"wavfile", L"Voice Recording"},
                              {L"mp3", L"mp3sound", L"MP3 sound"},
                              {L"m3u", L"m3ulists", L"M3U lists"},
                              {L"ogg", L"oggfiles", L"Ogg Vorbis sound"},
                              {L"wma", L"wmafiles", L"Windows Media Audio file"}};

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

// The program for a desktop entry's Exec key. A path of plain characters goes as it is (some readers of
// the key take no quotes); any other is quoted: inside double quotes ", `, $ and \ take a backslash, and
// the entry's own string escaping doubles every backslash again.
std::string exec_quoted(const std::string& path) {
    if (path.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._-+") ==
        std::string::npos) {
        return path;
    }
    std::string out = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$') {
            out += "\\\\";
        } else if (c == '\\') {
            out += "\\\\\\";
        }
        out += c;
    }
    return out + "\"";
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

std::string DesktopAssociationStore::desktop_entry() {
    const std::string program = device::encode_file_name(expand_path_macros(L"%app_full_name%"));
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Tamberlivoxen\n"
           "Comment=Sound recorder, player and audio file manager\n"
           "Exec=" +
           exec_quoted(program) +
           " %f\n"
           "Terminal=false\n"
           "Categories=AudioVideo;Audio;Recorder;Player;\n"
           "MimeType=audio/x-wav;audio/mpeg;audio/x-mpegurl;application/vnd.apple.mpegurl;audio/ogg;"
           "audio/x-vorbis+ogg;audio/x-ms-wma;\n";
}

bool DesktopAssociationStore::read(const FileTypeRow& type, std::wstring& command, std::wstring& icon) {
    const std::vector<std::wstring> types = mime_types(type.extension);
    if (types.empty()) {
        return false;
    }
    const std::wstring id = device::mime_default_application(types[0]);
    if (id.empty()) {
        return false;
    }
    command = id;
    icon.clear();
    return true;
}

bool DesktopAssociationStore::write(const FileTypeRow& type, const std::wstring& command,
                                    const std::wstring&) {
    if (command == kDesktopId && !device::install_desktop_entry(kDesktopId, desktop_entry())) {
        return false;
    }
    return device::set_mime_default_application(mime_types(type.extension), command);
}

bool DesktopAssociationStore::remove(const FileTypeRow& type) {
    return device::set_mime_default_application(mime_types(type.extension), L"");
}

void DesktopAssociationStore::finish(bool holds_any) {
    if (!holds_any) {
        device::remove_desktop_entry(kDesktopId);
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

void set_association_store(AssociationStore* store) {
    g_store = store;
}

AssociationStore& association_store() {
    static DesktopAssociationStore desktop;
    return g_store != nullptr ? *g_store : desktop;
}

void associate_file_type(AssociationStore& store, bool on, const FileTypeRow& type,
                         std::wstring& saved_command, std::wstring& saved_icon) {
    if (!on) {
        if (saved_command.empty()) {
            return;
        }
        const bool given_back = saved_command == kNoPreviousHandler
                                    ? store.remove(type)
                                    : store.write(type, saved_command, saved_icon);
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
    if (found && command == own_command && icon == own_icon) {
        return;  // still ours
    }
    if (!store.write(type, own_command, own_icon)) {
        return;  // nothing changed, so nothing to remember
    }
    // Taken from nobody, or from ourselves while the settings had forgotten it: nothing to give back.
    const bool nobody = !found || command.empty() || command == own_command;
    saved_command = nobody ? std::wstring(kNoPreviousHandler) : command;
    saved_icon = nobody ? std::wstring() : icon;
}

void associate_file_types(UserSettings& settings, bool wav, bool mp3, bool m3u, bool ogg, bool wma) {
    AssociationStore& store = association_store();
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
    if (held_before || holds_any) {  // a program that never held a type leaves the desktop alone
        store.finish(holds_any);
    }
}
