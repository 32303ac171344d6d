/*
 * Moves an ID3v1 record into a form's controls and back. edit runs fill, the modal loop and
 * read_back in that order, and the OK click leaves its mark in m_ok. Most fields cross as plain
 * text, while the track is parsed and the genre goes through the combo's row selection.
 */
#include "explorer/dialogs/id3_tag_form.h"

#include <algorithm>
#include <cwctype>

namespace {

constexpr int kNoGenre = 255;

}  // namespace

int track_from_text(const std::wstring& text, int old_track) {
    size_t i = 0;
    while (i < text.size() && std::iswspace(static_cast<wint_t>(text[i]))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        negative = text[i] == L'-';
        ++i;
    }
    if (i >= text.size()) {
        return old_track;
    }
    long long value = 0;
    while (i < text.size() && text[i] >= L'0' && text[i] <= L'9') {
        // The cap inside the loop keeps a long run of digits from overflowing: "99999" runs 9, 99,
        // 999, 1000, 1000 and is clamped to 255 below. The sign is applied before the clamp, so
        // "-5" gives 0.
        value = std::min<long long>(value * 10 + (text[i] - L'0'), 1000);  // anything past 255 is 255
        ++i;
    }
    return static_cast<int>(std::clamp<long long>(negative ? -value : value, 0, 255));
}

Id3TagForm::Id3TagForm(skinner::Form* parent, skinner::Properties* properties)
    : skinner::Form(parent, properties, L"Id3Tags"),
      m_title(this, L"txtTitle"),
      m_artist(this, L"txtArtist"),
      m_album(this, L"txtAlbum"),
      m_genre(this, L"cbGenre"),
      m_year(this, L"txtYear"),
      m_track(this, L"txtTrack"),
      m_comment(this, L"txtComment"),
      m_menu_main(this, L"MenuMain") {}

Id3TagForm::~Id3TagForm() = default;

skinner::ControlEdit& Id3TagForm::edit_control(const std::wstring& name) {
    for (skinner::ControlEdit* e : {&m_title, &m_artist, &m_album, &m_year, &m_track, &m_comment}) {
        if (e->get_id() == name) {
            return *e;
        }
    }
    // A name none of the six edits carries gives the title's edit, since a reference cannot be
    // empty.
    return m_title;
}

void Id3TagForm::fill(const audio::Id3v1Tag& tag) {
    m_title.set_text(tag.title);
    m_artist.set_text(tag.artist);
    m_album.set_text(tag.album);
    m_year.set_text(tag.year);
    m_track.set_text(std::to_wstring(tag.track));
    m_comment.set_text(tag.comment);
    // A file without a tag shows no genre, so OK does not give it "Blues" (genre 0) unasked.
    m_genre.select_genre(tag.present ? tag.genre : kNoGenre);
}

void Id3TagForm::read_back(audio::Id3v1Tag& tag) const {
    tag.title = m_title.get_text();
    tag.artist = m_artist.get_text();
    tag.album = m_album.get_text();
    tag.year = m_year.get_text();
    // The record's own track is the fallback, so clearing a field that showed 12 keeps 12.
    tag.track = track_from_text(m_track.get_text(), tag.track);
    tag.comment = m_comment.get_text();
    tag.genre = m_genre.selected_genre();
}

bool Id3TagForm::edit(audio::Id3v1Tag& tag) {
    fill(tag);
    do_modal();
    read_back(tag);
    return m_ok;
}

void Id3TagForm::on_click(skinner::Control* control, const skinner::ButtonEvent&) {
    if (control->get_id() == L"btnOk") {
        // Set before close() ends the loop in edit, which then returns this flag.
        m_ok = true;
        close();
    }
}
