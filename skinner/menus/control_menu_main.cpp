#include "skinner/menus/control_menu_main.h"

#include "skinner/forms/form.h"

namespace skinner {

ControlMenuMain::ControlMenuMain(Container* container, const std::wstring& id, int kind)
    : Control(container, id, kind) {
    set_want_focus(false);  // reading "Visible" may have made it the first focused control
    get_form()->register_menu_main(this);
}

ControlMenuMain::~ControlMenuMain() {
    get_form()->unregister_menu_main(this);
}

}  // namespace skinner
