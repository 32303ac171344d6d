/*
 * Fills the About box with the version text and a portal logo, and opens web pages when its
 * buttons are clicked. The portal name read from portal.txt is the prefix of the keys that name
 * the logo pictures and the logo's address, so it is read before the logo is chosen. Addresses are
 * looked up at click time and pass is_web_address before they go to the browser.
 */
#include "explorer/dialogs/about_controls.h"

#include <cwctype>

#include "foundation/log.h"
#include "foundation/path_macros.h"
#include "foundation/shell_execute.h"
#include "foundation/string_translator.h"
#include "skinner/forms/form.h"
#include "skinner/skin/properties.h"

namespace dialogs {
namespace {

// Only text is lowered, so the prefix must be given in lower case.
bool starts_with_no_case(const std::wstring& text, std::wstring_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::towlower(static_cast<wint_t>(text[i])) != static_cast<wint_t>(prefix[i])) {
            return false;
        }
    }
    return true;
}

// A picture without a representation counts as usable; one that has a representation must have
// loaded it.
bool usable(const skinner::Picture& picture) {
    return picture.get_rep() == nullptr || picture.get_rep()->is_loaded();
}

}  // namespace

bool is_web_address(const std::wstring& url) {
    const bool web = starts_with_no_case(url, L"http://") || starts_with_no_case(url, L"https://");
    if (!web) {
        return false;
    }
    // The whole address is scanned, not just its start: one line break or other control character
    // anywhere rejects it.
    for (wchar_t c : url) {
        if (c < 0x20 || c == 0x7F) {
            return false;
        }
    }
    return true;
}

// Returns a reference to one of its arguments, so both must outlive the result. For a frame of 200
// by 50, a middle logo of 180 by 60 is too tall and the small one is taken, whether or not that
// one is usable.
const skinner::Picture& choose_logo(const skinner::Picture& small, const skinner::Picture& middle,
                                    skinner::Point frame) {
    const skinner::Point size = middle.get_size();
    if (usable(middle) && size.x <= frame.x && size.y <= frame.y) {
        return middle;
    }
    return small;
}

AboutControls::AboutControls(skinner::Form* form, const std::wstring& version_text)
    : m_owner(form),
      m_product(form, L"frmProduct"),
      m_logo(form, L"frmLOGO"),
      m_logo_button(form, L"btnLOGO"),
      m_maker_button(form, L"btnWEXA") {
    m_product.set_text(version_text);
    {
        liba::StringTranslator portal(expand_path_macros(L"%app_path%/portal.txt"));
        m_portal = portal.translate(L"Portal", L"");
    }
    show_logo();
}

AboutControls::~AboutControls() = default;

void AboutControls::show_logo() {
    const skinner::Properties* properties = m_owner->get_properties();
    const std::wstring fun = expand_path_macros(L"%app_path%/fun/");  // a folder of loose pictures
    const skinner::Picture small(fun, properties->translate(m_portal + L"_LOGO_S"), false, 1);
    os::log() << L"picture small = '" << small.get_size().x << L"," << small.get_size().y << L"'" << L"\n";
    const skinner::Picture middle(fun, properties->translate(m_portal + L"_LOGO_M"), false, 1);
    os::log() << L"picture middle = '" << middle.get_size().x << L"," << middle.get_size().y << L"'" << L"\n";
    const skinner::Picture& chosen = choose_logo(small, middle, m_logo.get_size());
    // choose_logo does not check the small picture, so it is checked here. Without a usable logo
    // the button over it is hidden as well.
    if (usable(chosen)) {
        m_logo.set_picture(chosen);
    } else {
        m_logo.set_visible(false);
        m_logo_button.set_visible(false);
    }
}

void AboutControls::open(const std::wstring& key) const {
    const std::wstring url = m_owner->get_properties()->translate(key);
    if (!is_web_address(url)) {
        os::log() << L"About: not a web address, not opened: " << url << L"\n";
        return;
    }
    os::open_url(url);
}

void AboutControls::on_click(skinner::Control* control) {
    if (control == &m_logo_button) {
        open(m_portal + L"_LOGO_URL");
    } else if (control == &m_maker_button) {
        open(L"WEXA_URL");
    }
}

}  // namespace dialogs
