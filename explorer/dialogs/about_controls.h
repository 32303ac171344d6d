#pragma once
// The controls of the About box: the product and version line, the portal's logo (the middle logo when
// it fits the logo frame, else the small one), a button over the logo that opens the portal's page and
// one that opens the maker's page. Pages open only when they are http or https addresses, since the
// addresses come from the language file. UI thread only.
#include <string>

#include "skinner/controls/control_button.h"
#include "skinner/controls/control_frame.h"
#include "skinner/controls/control_picture.h"
#include "skinner/draw/picture.h"

namespace skinner {
class Form;
class Control;
}  // namespace skinner

namespace dialogs {

// Whether the address may go to the desktop's browser: http:// or https:// (any case) and no
// control characters.
bool is_web_address(const std::wstring& url);

// Chooses the logo: the middle one when it is an empty handle or loaded and fits `frame`, else the small one.
const skinner::Picture& choose_logo(const skinner::Picture& small, const skinner::Picture& middle,
                                    skinner::Point frame);

class AboutControls {
  public:
    AboutControls(skinner::Form* form, const std::wstring& version_text);
    ~AboutControls();

    void on_click(skinner::Control* control);

    const std::wstring& portal_name() const { return m_portal; }
    skinner::ControlFrame& product() { return m_product; }
    skinner::ControlPicture& logo() { return m_logo; }
    skinner::ControlButton& logo_button() { return m_logo_button; }
    skinner::ControlButton& maker_button() { return m_maker_button; }

  private:
    void show_logo();
    void open(const std::wstring& key) const;

    skinner::Form* m_owner;
    skinner::ControlFrame m_product;
    skinner::ControlPicture m_logo;
    skinner::ControlButton m_logo_button;
    skinner::ControlButton m_maker_button;
    std::wstring m_portal;
};

}  // namespace dialogs
