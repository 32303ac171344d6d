#include "skinner/controls/control_edit_impl.h"

namespace skinner {

std::unique_ptr<ControlEditImpl> create_edit_impl(ControlEdit* /*edit*/) {
    // The handheld's phones typed through a native edit window; this platform has a keyboard that
    // reaches the form, so every edit draws and edits itself.
    return std::make_unique<ControlEditImpl>(true);
}

}  // namespace skinner
