/*
 * Maps the controls to playback settings and back. The constructor fills the three lists, notify
 * then selects levels in them and places the slider, and the event handlers send user choices to
 * the document. A level is stored as its row number in the lists, so the row order is part of the
 * stored meaning.
 */
#include "app/panels/panel_more_controls.h"

#include <algorithm>

namespace {

// The position is the level number: 0 is off and 3 is high. Reordering the keys would change what
// stored settings select.
const std::array<const wchar_t*, 4> kLevelKeys = {L"DynamicProcessorOff", L"DynamicProcessorLow",
                                                  L"DynamicProcessorMedium", L"DynamicProcessorHigh"};

}  // namespace

PanelMoreControls::PanelMoreControls(skinner::Container* container, const std::wstring& name, int kind)
    : skinner::ControlPanel(container, name, kind),
      m_speed(&inner(), L"pbPlaybackSpeed"),
      m_noise(&inner(), L"cmbNoise"),
      m_limiter(&inner(), L"cmbLimiter"),
      m_booster(&inner(), L"cmbBooster"),
      m_tone(&inner(), L"chkTone") {
    // The lists need their rows before the first notice, because select_level limits a level by
    // the item count.
    fill_combos();
}

PanelMoreControls::~PanelMoreControls() = default;

double PanelMoreControls::speed_from_slider(double value) {
    // Maps 0 .. 1 linearly onto 0.5 .. 2.0. A slider at 0.32 gives 0.98, which snaps to 1.0; at
    // 0.5 it gives 1.25.
    const double speed = value * 1.5 + 0.5;
    return speed > 0.95 && speed < 1.05 ? 1.0 : speed;
}

double PanelMoreControls::slider_from_speed(double speed) {
    // Undoes the linear part only, multiplying by two thirds: speed 1.0 gives about 0.333, so a
    // slider that snapped from 0.32 comes back slightly moved.
    return (speed - 0.5) * 0.6666666666666666;
}

void PanelMoreControls::fill_combos() {
    for (skinner::ControlComboBoxStringReadonly* combo : {&m_noise, &m_limiter, &m_booster}) {
        std::vector<std::wstring>& items = combo->items();
        // Without clearing, each language change would append four more rows.
        items.clear();
        for (const wchar_t* key : kLevelKeys) {
            items.push_back(translate(key));
        }
        // The selection stays, so nothing would show the shown item in the new language: show it here.
        const int selected = combo->get_selected_index();
        if (selected >= 0 && selected < combo->get_item_count()) {
            combo->get_frame().set_text(items[static_cast<size_t>(selected)]);
        }
        if (skinner::List* list = combo->get_dropdown_list()) {  // an open list: new rows
            list->relayout();
            list->invalidate();
        }
    }
}

void PanelMoreControls::refresh_properties() {
    skinner::ControlPanel::refresh_properties();
    fill_combos();
}

void PanelMoreControls::select_level(skinner::ControlComboBoxStringReadonly& combo, int level) {
    // Caps a level at the last row: 7 becomes 3 with four rows. A negative level passes through
    // unchanged.
    combo.set_selected_index(std::min(combo.get_item_count() - 1, level));
}

void PanelMoreControls::notify(const ChangeNotice& notice) {
    if (!notice.state_changed) {
        return;
    }
    Document& document = *Document::instance();
    const UserSettings& settings = document.settings();
    m_speed.set_position(slider_from_speed(document.get_speed()));
    // The speed cannot be changed from the slider while a recording runs.
    m_speed.set_enabled(!document.is_recording());
    select_level(m_noise, settings.noise);
    select_level(m_limiter, settings.limiter);
    select_level(m_booster, settings.booster);
    m_tone.set_checked(settings.pitch_lock);
}

void PanelMoreControls::on_value_changed(skinner::Control* source, double value) {
    if (source != &m_speed) {
        return;
    }
    Document& document = *Document::instance();
    // The document takes speed and pitch lock together, so each handler passes the current value
    // of the other one too.
    document.set_speed(speed_from_slider(value), m_tone.is_checked());
    document.notify(ChangeNotice{});
}

void PanelMoreControls::on_click(skinner::Control* source, const skinner::ButtonEvent&) {
    if (source != &m_tone) {
        return;
    }
    Document& document = *Document::instance();
    // Passes the document's speed rather than the slider's, so toggling the lock does not convert
    // or snap the speed again.
    document.set_speed(document.get_speed(), m_tone.is_checked());
    document.notify(ChangeNotice{});
}

void PanelMoreControls::on_dropdown_closed(skinner::Control* source) {
    Document& document = *Document::instance();
    // A list closed before any level was shown has nothing selected: there is no level to store.
    const auto* combo = dynamic_cast<const skinner::ControlComboBoxStringReadonly*>(source);
    // The cast also gives null for a null source or another kind of control.
    if (combo == nullptr || combo->get_selected_index() < 0) {
        return;
    }
    if (source == &m_noise) {
        document.set_noise(m_noise.get_selected_index());
    } else if (source == &m_limiter) {
        document.set_limiter(m_limiter.get_selected_index());
    } else if (source == &m_booster) {
        document.set_booster(m_booster.get_selected_index());
    }
}
