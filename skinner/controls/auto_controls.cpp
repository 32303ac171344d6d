/*
 * Turns the kind name of a skin template into a control by comparing it with fixed strings, and
 * keeps that function in the containers' factory slot for as long as an AutoControlsInstalled
 * object lives. The match is exact, case included; without one the result is null.
 */
#include "skinner/controls/auto_controls.h"

#include "skinner/controls/control_button.h"
#include "skinner/controls/control_frame.h"
#include "skinner/controls/control_panel.h"
#include "skinner/controls/control_picture.h"
#include "skinner/forms/platform.h"
#include "skinner/menus/control_menu_main.h"

namespace skinner {

std::unique_ptr<Control> make_auto_control(const std::wstring& kind_name, Container* container,
                                           const std::wstring& id, int kind) {
    if (kind_name == L"Auto.Button") {
        return std::make_unique<ControlButton>(container, id, kind);
    }
    if (kind_name == L"Auto.Frame") {
        return std::make_unique<ControlFrame>(container, id, kind);
    }
    if (kind_name == L"Auto.Picture") {
        return std::make_unique<ControlPicture>(container, id, kind);
    }
    if (kind_name == L"Auto.Panel") {
        return std::make_unique<ControlPanel>(container, id, kind);
    }
    if (kind_name == L"Auto.SoftKeys") {
        // A toolbar menu bar of a dialog would stand empty: only soft keys are worth a main menu.
        return has_soft_keys() ? std::make_unique<ControlMenuMain>(container, id, kind) : nullptr;
    }
    return nullptr;
}

AutoControlsInstalled::AutoControlsInstalled() : m_previous(set_auto_control_factory(&make_auto_control)) {}

// Nested objects must go in reverse order of creation: each puts back what it found, so an older
// one going first would displace a factory still in use.
AutoControlsInstalled::~AutoControlsInstalled() {
    set_auto_control_factory(m_previous);
}

}  // namespace skinner
