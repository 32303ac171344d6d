#include "app/main_form/explorer_dialogs.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/formats/mp3/id3v1_tag.h"
#include "document/bookmarks/bookmark_list.h"
#include "document/chains/create_play_chain.h"
#include "document/helpers/file_names.h"
#include "document/helpers/texts.h"
#include "document/settings/dialog_properties.h"
#include "explorer/beam/beam_form.h"
#include "explorer/bookmarks/bookmarks_form.h"
#include "explorer/dialogs/convert_form.h"
#include "explorer/dialogs/id3_tag_form.h"
#include "explorer/dialogs/properties_form.h"
#include "explorer/dialogs/select_file_form.h"
#include "explorer/dialogs/select_folder_form.h"
#include "explorer/file_operations/error_form.h"
#include "foundation/file_info.h"
#include "foundation/path_text.h"
#include "skinner/forms/form.h"

namespace {

void show_error(skinner::Form* parent, skinner::Properties& properties, const std::wstring& key,
                const std::wstring& path) {
    ErrorForm form(parent, &properties);
    ErrorForm::set_text(form, properties.translate(key + L"_caption"),
                        replace_all(properties.translate(key), L"%src%", file_name_of(path)));
    form.do_modal();
}

// The marks of the file, edited in the bookmarks form and saved back; the position to play from, or -1.
int run_bookmarks(skinner::Form* parent, const std::wstring& path) {
    const std::unique_ptr<audio::PlayChain> chain = create_play_chain(path, nullptr);
    if (!chain || chain->get_reader() == nullptr) {
        return -1;
    }
    const std::wstring file = bookmark_file_name(path);
    BookmarkList list(file);
    // A bookmark file that exists but gave no mark could not be read: it is replaced only when the user
    // made marks of their own, never by the lone start mark the form adds.
    const bool unreadable = list.mark_count() == 0 && FileInfo(file).exists();
    BookmarksForm form(parent, parent->get_properties(), L"Bookmarks", *chain->get_reader(), path);
    const int position = form.run(list);
    BookmarkList untouched;
    untouched.add_mark(0, L"Start");
    if (!(unreadable && list == untouched) && !list.save(file)) {
        show_error(parent, dialog_properties(), L"on_bookmarks_save_error", path);
    }
    return position;
}

// The ID3v1 tag of an MP3 file, written back only when the editor closed with OK.
void run_id3_tags(skinner::Form* parent, const std::wstring& path) {
    audio::Id3v1Tag tag(path);
    Id3TagForm form(parent, &dialog_properties());
    if (form.edit(tag) && !tag.write(path)) {
        show_error(parent, dialog_properties(), L"on_tag_write_error", path);
    }
}

std::optional<std::wstring> run_select_folder(skinner::Form* parent) {
    SelectFolderForm form(parent, &dialog_properties());
    if (!form.run()) {
        return std::nullopt;
    }
    std::wstring folder = form.get_selected_folder();
    if (folder.empty()) {
        return std::nullopt;
    }
    return folder;
}

// The files chosen for the open play list; none when the chooser was not confirmed.
std::optional<std::vector<std::wstring>> run_select_files(skinner::Form* parent) {
    SelectFileForm form(parent, &dialog_properties());
    if (!form.run()) {
        return std::nullopt;
    }
    return form.get_selected_files();
}

}  // namespace

ExplorerHooks make_explorer_dialogs(skinner::Form* parent) {
    ExplorerHooks hooks;
    hooks.bookmarks = [parent](const std::wstring& path) { return run_bookmarks(parent, path); };
    hooks.id3_tags = [parent](const std::wstring& path) { run_id3_tags(parent, path); };
    hooks.properties = [parent](const std::wstring& path) {
        PropertiesForm form(parent, &dialog_properties(), L"Properties", path);
        form.do_modal();
    };
    // The conversion writes a temporary file and renames it over the target only when it is complete,
    // so an existing target stays until then; its own error forms report what went wrong.
    hooks.convert = [parent](const std::wstring& source, const std::wstring& target) {
        convert_wav_to_mp3(parent, &dialog_properties(), source, target);
    };
    hooks.beam = [parent](const std::wstring& path) {
        BeamForm form(parent, &dialog_properties(), path);
        form.run_modal();
    };
    hooks.select_files = [parent] { return run_select_files(parent); };
    hooks.select_folder = [parent] { return run_select_folder(parent); };
    return hooks;
}
