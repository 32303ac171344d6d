#include "skinner/controls/control_edit_impl.h"

#include "skinner/controls/control_edit.h"
#include "skinner/controls/control_edit_native_impl.h"
#include "skinner/forms/form.h"
#include "skinner/forms/platform.h"

namespace skinner {

std::unique_ptr<ControlEditImpl> create_edit_impl(ControlEdit* edit) {
    // A native window needs a form window to live in; without one the edit draws and edits itself.
    const Form* form = edit != nullptr ? edit->get_form() : nullptr;
    if (is_smartphone() && form != nullptr && form->get_window()) {
        return std::make_unique<ControlEditNativeImpl>(edit);
    }
    return std::make_unique<ControlEditImpl>(true);
}

}  // namespace skinner
