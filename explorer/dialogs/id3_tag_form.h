#pragma once
// The modal editor of an MP3 file's ID3v1 tag: title, artist, album, genre, year, track and comment.
// `edit` fills the controls from the record, runs the form and copies the controls back into the record
// whatever way the form closed; it answers whether OK closed it, and only then does the caller write the
// tag. The form never touches the file. UI thread only.
#include <string>

#include "audio/formats/mp3/id3v1_tag.h"
#include "explorer/dialogs/genre_combo.h"
#include "skinner/controls/control_edit.h"
#include "skinner/forms/form.h"
#include "skinner/menus/control_menu_main.h"

// The track of the track edit's text: leading blanks skipped, one sign, then the digits up to the first
// non-digit. An empty text, blanks or a sign alone keep `old_track`; any other non-digit start gives 0.
// The result is kept within a tag's one byte (0-255), so "-1" never becomes 255 nor "300" 44.
int track_from_text(const std::wstring& text, int old_track);

class Id3TagForm : public skinner::Form {
  public:
    Id3TagForm(skinner::Form* parent, skinner::Properties* properties);
    ~Id3TagForm() override;

    bool edit(audio::Id3v1Tag& tag);

    // The two halves of `edit`, for tests that drive the form without its loop.
    void fill(const audio::Id3v1Tag& tag);
    void read_back(audio::Id3v1Tag& tag) const;

    GenreCombo& genre() { return m_genre; }
    skinner::ControlEdit& edit_control(const std::wstring& name);

    void on_click(skinner::Control* control, const skinner::ButtonEvent& event) override;

  private:
    bool m_ok = false;
    skinner::ControlEdit m_title;
    skinner::ControlEdit m_artist;
    skinner::ControlEdit m_album;
    GenreCombo m_genre;
    skinner::ControlEdit m_year;
    skinner::ControlEdit m_track;
    skinner::ControlEdit m_comment;
    skinner::ControlMenuMain m_menu_main;
};
