/*
 * Puts a bitmap into a fresh memory DC and undoes both steps in reverse order on destruction.
 */
#include "skinner/draw/hdc_selector.h"

#include "device/gdi/gdi.h"
#include "skinner/skin/skin_file/skin_report.h"

namespace skinner {

HDCSelector::HDCSelector(device::DcId like, device::BitmapId bitmap) {
    if (!bitmap)
        return;
    m_dc = device::create_compatible_dc(like);
    m_previous = device::select_bitmap(m_dc, bitmap);
    // The handle is cleared as well as deleted, leaving nothing for the destructor to undo.
    if (!m_previous) {
        device::delete_dc(m_dc);
        m_dc = {};
        report_fatal(L"HDCSelector::HDCSelector", L"Failed to select bitmap into context");
    }
}

HDCSelector::~HDCSelector() {
    if (!m_dc)
        return;
    device::select_bitmap(m_dc, m_previous);
    device::delete_dc(m_dc);
}

}  // namespace skinner
