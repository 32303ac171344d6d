/*
 * Moves values both ways between this panel's controls and the single document. User input arrives
 * in on_value_changed or on_click, which find the control by its address, write to the document
 * and then send a default notice through it. In the other direction notify copies document values
 * into the controls, picking groups by the flags of the notice. The panel keeps no copy of the
 * values, so what it shows is as fresh as the last notice.
 */
#include "app/panels/panel_levels.h"

PanelLevels::PanelLevels(skinner::Container* container, const std::wstring& name, int kind)
    : skinner::ControlPanel(container, name, kind),
      m_vas(&inner(), L"pbVAS"),
      m_input(&inner(), L"pbInput"),
      m_output(&inner(), L"pbOutput"),
      m_vas_left(&inner(), L"pbVASLeft"),
      m_vas_right(&inner(), L"pbVASRight"),
      m_input_left(&inner(), L"pbInputLeft"),
      m_output_left(&inner(), L"pbOutputLeft"),
      m_input_right(&inner(), L"pbInputRight"),
      m_output_right(&inner(), L"pbOutputRight"),
      m_chk_vas(&inner(), L"chkVAS"),
      m_chk_input(&inner(), L"chkInput"),
      m_chk_output(&inner(), L"chkOutput"),
      m_vas_ind(&inner(), L"chkVASInd"),
      m_input_ind(&inner(), L"chkInputInd"),
      m_output_ind(&inner(), L"chkOutputInd") {
    // These four start disabled, and notify enables none of them. The output switch and output
    // indicator also get no later value in notify, so they keep the unchecked state set here.
    m_chk_output.set_checked(false);
    m_chk_output.set_enabled(false);
    m_vas_ind.set_enabled(false);
    m_input_ind.set_enabled(false);
    m_output_ind.set_enabled(false);
    m_output_ind.set_checked(false);
}

PanelLevels::~PanelLevels() = default;

double PanelLevels::snapped_input(double value) {
    // Both bounds are exclusive: 0.46 and 0.54 become 0.5, while 0.45 and 0.55 pass unchanged.
    return value > 0.45 && value < 0.55 ? 0.5 : value;
}

void PanelLevels::notify(const ChangeNotice& notice) {
    Document& document = *Document::instance();
    if (notice.position_changed || notice.state_changed) {
        const double threshold = document.get_vas_threshold();
        m_vas.set_position(threshold);
        m_input.set_position(document.get_input());
        // The threshold goes to both meters as their second value, beside the measured level set
        // below.
        m_vas_right.set_second_value(threshold);
        m_vas_left.set_second_value(threshold);
        const double vas_meter = document.get_vas_meter();
        m_vas_left.set_position(vas_meter);
        m_vas_right.set_position(vas_meter);
        const double input_meter = document.get_input_meter();
        m_input_left.set_position(input_meter);
        m_input_right.set_position(input_meter);
        const double output_meter = document.get_output_meter();
        m_output_left.set_position(output_meter);
        m_output_right.set_position(output_meter);
    }
    if (notice.state_changed) {
        // The flags are inverted once here: with voice activation on, vas_off is false, so its
        // switch and indicator are unchecked and its slider is enabled.
        const bool vas_off = !document.is_vas_on();
        const bool input_off = !document.is_input_active();
        m_vas_ind.set_checked(vas_off);
        m_input_ind.set_checked(input_off);
        m_chk_vas.set_checked(vas_off);
        m_chk_input.set_checked(input_off);
        m_vas.set_enabled(!vas_off);
    }
    if (notice.volume_changed) {
        m_output.set_position(document.get_volume());
    }
}

void PanelLevels::on_value_changed(skinner::Control* source, double value) {
    Document& document = *Document::instance();
    if (source == &m_vas) {
        document.set_vas_threshold(value);
    } else if (source == &m_input) {
        // The document gets the snapped level, so a slider left at 0.52 moves to 0.5 when notify
        // next reads it back.
        document.set_input(snapped_input(value));
    } else if (source == &m_output) {
        document.set_volume(value);
    } else {
        return;
    }
    document.notify(ChangeNotice{});
}

void PanelLevels::on_click(skinner::Control* source, const skinner::ButtonEvent&) {
    Document& document = *Document::instance();
    if (source == &m_chk_vas) {
        // A checked box means off, hence the negation.
        document.set_vas_on(!m_chk_vas.is_checked());
    } else if (source == &m_chk_input) {
        document.set_input_on(!m_chk_input.is_checked());
    } else {
        return;
    }
    document.notify(ChangeNotice{});
}
