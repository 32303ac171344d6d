#include "explorer/dialogs/genre_combo.h"

#include <algorithm>

#include "skinner/controls/grid/control_list.h"
#include "skinner/controls/style.h"

namespace {

constexpr int kNoGenre = 255;

// Holds a pointer to a literal so that the table can be constexpr; sorted_genres makes the owning
// Genre from it.
struct NumberedGenre {
    int id;
    const wchar_t* name;
};

// Ids 0-79 are the ID3v1 standard's, 80-147 the common extensions; 255 is no genre.
constexpr NumberedGenre kGenres[] = {
    {0, L"Blues"},
    {1, L"Classic Rock"},
    {2, L"Country"},
    {3, L"Dance"},
    {4, L"Disco"},
    {5, L"Funk"},
    {6, L"Grunge"},
    {7, L"Hip-Hop"},
    {8, L"Jazz"},
    {9, L"Metal"},
    {10, L"New Age"},
    {11, L"Oldies"},
    {12, L"Other"},
    {13, L"Pop"},
    {14, L"R&B"},
    {15, L"Rap"},
    {16, L"Reggae"},
    {17, L"Rock"},
    {18, L"Techno"},
    {19, L"Industrial"},
    {20, L"Alternative"},
    {21, L"Ska"},
    {22, L"Death Metal"},
    {23, L"Pranks"},
    {24, L"Soundtrack"},
    {25, L"Euro-Techno"},
    {26, L"Ambient"},
    {27, L"Trip-Hop"},
    {28, L"Vocal"},
    {29, L"Jazz+Funk"},
    {30, L"Fusion"},
    {31, L"Trance"},
    {32, L"Classical"},
    {33, L"Instrumental"},
    {34, L"Acid"},
    {35, L"House"},
    {36, L"Game"},
    {37, L"Sound Clip"},
    {38, L"Gospel"},
    {39, L"Noise"},
    {40, L"Alt. Rock"},
    {41, L"Bass"},
    {42, L"Soul"},
    {43, L"Punk"},
    {44, L"Space"},
    {45, L"Meditative"},
    {46, L"Instrumental Pop"},
    {47, L"Instrumental Rock"},
    {48, L"Ethnic"},
    {49, L"Gothic"},
    {50, L"Darkwave"},
    {51, L"Techno-Industrial"},
    {52, L"Electronic"},
    {53, L"Pop-Folk"},
    {54, L"Eurodance"},
    {55, L"Dream"},
    {56, L"Southern Rock"},
    {57, L"Comedy"},
    {58, L"Cult"},
    {59, L"Gangsta Rap"},
    {60, L"Top 40"},
    {61, L"Christian Rap"},
    {62, L"Pop/Funk"},
    {63, L"Jungle"},
    {64, L"Native American"},
    {65, L"Cabaret"},
    {66, L"New Wave"},
    {67, L"Psychedelic"},
    {68, L"Rave"},
    {69, L"Showtunes"},
    {70, L"Trailer"},
    {71, L"Lo-Fi"},
    {72, L"Tribal"},
    {73, L"Acid Punk"},
    {74, L"Acid Jazz"},
    {75, L"Polka"},
    {76, L"Retro"},
    {77, L"Musical"},
    {78, L"Rock & Roll"},
    {79, L"Hard Rock"},
    {80, L"Folk"},
    {81, L"Folk/Rock"},
    {82, L"National Folk"},
    {83, L"Swing"},
    {84, L"Fast-Fusion"},
    {85, L"Bebob"},
    {86, L"Latin"},
    {87, L"Revival"},
    {88, L"Celtic"},
    {89, L"Bluegrass"},
    {90, L"Avantgarde"},
    {91, L"Gothic Rock"},
    {92, L"Progressive Rock"},
    {93, L"Psychedelic Rock"},
    {94, L"Symphonic Rock"},
    {95, L"Slow Rock"},
    {96, L"Big Band"},
    {97, L"Chorus"},
    {98, L"Easy Listening"},
    {99, L"Acoustic"},
    {100, L"Humour"},
    {101, L"Speech"},
    {102, L"Chanson"},
    {103, L"Opera"},
    {104, L"Chamber Music"},
    {105, L"Sonata"},
    {106, L"Symphony"},
    {107, L"Booty Bass"},
    {108, L"Primus"},
    {109, L"Porn Groove"},
    {110, L"Satire"},
    {111, L"Slow Jam"},
    {112, L"Club"},
    {113, L"Tango"},
    {114, L"Samba"},
    {115, L"Folklore"},
    {116, L"Ballad"},
    {117, L"Power Ballad"},
    {118, L"Rhythmic Soul"},
    {119, L"Freestyle"},
    {120, L"Duet"},
    {121, L"Punk Rock"},
    {122, L"Drum Solo"},
    {123, L"A Cappella"},
    {124, L"Euro-House"},
    {125, L"Dance Hall"},
    {126, L"Goa"},
    {127, L"Drum & Bass"},
    {128, L"Club-House"},
    {129, L"Hardcore"},
    {130, L"Terror"},
    {131, L"Indie"},
    {132, L"BritPop"},
    {133, L"Negerpunk"},
    {134, L"Polsk Punk"},
    {135, L"Beat"},
    {136, L"Christian Gangsta Rap"},
    {137, L"Heavy Metal"},
    {138, L"Black Metal"},
    {139, L"Crossover"},
    {140, L"Contemporary Christian"},
    {141, L"Christian Rock"},
    {142, L"Merengue"},
    {143, L"Salsa"},
    {144, L"Thrash Metal"},
    {145, L"Anime"},
    {146, L"JPop"},
    {147, L"Synthpop"},
    {255, L"<none>"},
};

}  // namespace

const std::vector<Genre>& sorted_genres() {
    static const std::vector<Genre> genres = [] {
        std::vector<Genre> out;
        for (const NumberedGenre& g : kGenres) {
            out.push_back({g.name, g.id});
        }
        // By UTF-16 code units (the names are ASCII, so wide characters compare the same).
        std::sort(out.begin(), out.end(), [](const Genre& a, const Genre& b) { return a.name < b.name; });
        return out;
    }();
    return genres;
}

GenreCombo::GenreCombo(skinner::Container* container, const std::wstring& id, int kind)
    : skinner::ControlComboBoxGenericReadonly<Genre>(container, id, kind) {
    // Rows first, then the selection: index 0 needs a row to stand on.
    items() = sorted_genres();
    set_selected_index(0);
}

void GenreCombo::select_genre(int id) {
    set_selected_index(0);
    for (size_t i = 0; i < items().size(); ++i) {
        if (items()[i].id == id) {
            set_selected_index(static_cast<int>(i));
        }
    }
}

int GenreCombo::selected_genre() const {
    const int index = get_selected_index();
    // An index outside the rows gives 255 rather than an out-of-range read.
    if (index < 0 || index >= get_item_count()) {
        return kNoGenre;
    }
    return items()[static_cast<size_t>(index)].id;
}

void GenreCombo::paint_item(int, int row, skinner::Canvas& canvas, skinner::Point origin, skinner::Point size,
                            bool selected, bool highlighted) {
    const skinner::List* list = get_dropdown_list();
    // Without a dropdown list there is no style to paint with, and a row outside the items has no
    // name; either way nothing is drawn.
    if (list == nullptr || row < 0 || row >= get_item_count()) {
        return;
    }
    const skinner::Style& style = list->get_item_style(selected, highlighted);
    style.picture.draw(canvas, origin, size);
    style.font.draw_text(canvas, style.text_colour(), items()[static_cast<size_t>(row)].name, origin, size,
                         skinner::HAlignment::Center, skinner::VAlignment::VCenter);
}

// Keeps the combo from resting on no row. With index -1, selecting row 0 leads back into this
// method; that inner call sees index 0 and tells the base class, while the outer one returns, so
// the base is not told of the -1.
void GenreCombo::on_selection_changed(skinner::Control* source) {
    if (source == this && get_selected_index() < 0) {
        set_selected_index(0);  // reports itself again with row 0
        return;
    }
    skinner::ControlComboBoxGenericReadonly<Genre>::on_selection_changed(source);
}
