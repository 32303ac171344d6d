#pragma once
// The soft keys a form shows now: the texts of its bar's two keys, "(none)" for a key the form has not
// (no main menu, or a bar not built yet).
#include <string>
#include <utility>
#include <vector>

#include "device/shell/menu_bar.h"
#include "skinner/forms/form.h"
#include "skinner/forms/form_impl.h"
#include "skinner/menus/menu_manager_impl_pocket.h"
#include "skinner/menus/menu_manager_impl_smartphone.h"

namespace app_testing {

inline std::pair<std::wstring, std::wstring> soft_key_texts(skinner::Form& form) {
    skinner::MenuManagerImpl& manager = form.get_impl()->menu_manager();
    device::WindowId bar;
    if (auto* phone = dynamic_cast<skinner::MenuManagerImplSmartphone*>(&manager)) {
        bar = phone->get_menu_bar();
    } else if (auto* pocket = dynamic_cast<skinner::MenuManagerImplPocket*>(&manager)) {
        bar = pocket->get_menu_bar();
    }
    std::vector<std::wstring> texts;
    for (const device::ToolbarButton& b : device::menu_bar_buttons(bar)) {
        if (!(b.style & device::TBSTYLE_SEP)) {
            texts.push_back(b.text);
        }
    }
    texts.resize(2, L"(none)");
    return {texts[0], texts[1]};
}

}  // namespace app_testing
