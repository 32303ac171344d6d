#pragma once
// The genre list of the ID3 tag form: the 148 numbered ID3v1 genres (the standard's 80 and the common
// extensions) and "<none>" (255), shown sorted by name as UTF-16 code units, so "<none>" comes first
// and "JPop" stands before "Jazz". Names are the program's own and are not translated. UI thread only.
#include <string>
#include <vector>

#include "skinner/controls/grid/control_combo_box_generic.h"

struct Genre {
    std::wstring name;
    int id = 0;
};

// The genres in their shown order.
const std::vector<Genre>& sorted_genres();

class GenreCombo : public skinner::ControlComboBoxGenericReadonly<Genre> {
  public:
    GenreCombo(skinner::Container* container, const std::wstring& id, int kind = 0);

    // Selects the row of the genre id; an id no row carries selects "<none>".
    void select_genre(int id);
    // The selected row's id; "<none>" (255) when nothing is selected.
    int selected_genre() const;

    std::wstring get_item_text(const Genre& genre) const override { return genre.name; }
    void paint_item(int column, int row, skinner::Canvas& canvas, skinner::Point origin, skinner::Point size,
                    bool selected, bool highlighted) override;
    void on_selection_changed(skinner::Control* source) override;
};
