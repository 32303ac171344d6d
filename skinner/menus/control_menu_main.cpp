#include "skinner/menus/control_menu_main.h"

#include "skinner/forms/form.h"
#include "skinner/forms/form_impl.h"
#include "skinner/forms/platform.h"
#include "skinner/menus/menu_manager_impl_pocket.h"
#include "skinner/menus/menu_manager_impl_smartphone.h"

namespace skinner {
namespace {

std::unique_ptr<MenuManagerImpl> platform_menu_manager() {
    if (is_smartphone()) {
        return std::make_unique<MenuManagerImplSmartphone>();
    }
    return std::make_unique<MenuManagerImplPocket>(has_soft_keys());
}

}  // namespace

ControlMenuMain::ControlMenuMain(Container* container, const std::wstring& id, int kind)
    : Control(container, id, kind) {
    set_want_focus(false);  // reading "Visible" may have made it the first focused control
    Form* form = get_form();
    // Before registering: the registration marks the new manager's bar for building.
    if (FormImpl* window = form->get_impl(); window != nullptr && !window->has_menu_manager()) {
        window->set_menu_manager(platform_menu_manager());
    }
    form->register_menu_main(this);
}

ControlMenuMain::~ControlMenuMain() {
    get_form()->unregister_menu_main(this);
}

}  // namespace skinner
