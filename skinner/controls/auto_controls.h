#pragma once
// The controls a skin form can list as templates: "Auto.Button", "Auto.Frame", "Auto.Picture",
// "Auto.Panel", and "Auto.SoftKeys", a main menu for a form whose code makes none, so that its buttons'
// soft-key entries (OK, Yes, Cancel, ...) get their soft keys; it is made only where the platform has soft
// keys. Installing the factory makes every container create them from its skin form; the program
// installs it once at start, tests for their lifetime.
#include <memory>
#include <string>

#include "skinner/forms/container.h"

namespace skinner {

// The control of a template entry; none for a kind name this build does not know.
std::unique_ptr<Control> make_auto_control(const std::wstring& kind_name, Container* container,
                                           const std::wstring& id, int kind);

// Installs make_auto_control as the containers' factory while alive; puts the previous one back.
class AutoControlsInstalled {
  public:
    AutoControlsInstalled();
    ~AutoControlsInstalled();
    AutoControlsInstalled(const AutoControlsInstalled&) = delete;
    AutoControlsInstalled& operator=(const AutoControlsInstalled&) = delete;

  private:
    AutoControlFactory m_previous;
};

}  // namespace skinner
