/*
 * Connects three band switches and an editable curve with the equalizer settings in the document.
 * Saved bands fill the curve at construction; after that a click on a switch adds or removes its
 * band, and apply writes the result back and puts it into effect. The settings also remember the
 * shape of bands that are switched off.
 */
#include "app/panels/panel_equalizer.h"

PanelEqualizer::PanelEqualizer(skinner::Container* container, const std::wstring& name, int kind)
    : skinner::ControlPanel(container, name, kind),
      m_curve(&inner(), L"Equalizer"),
      m_switch1(&inner(), L"chkEq1"),
      m_switch2(&inner(), L"chkEq2"),
      m_switch3(&inner(), L"chkEq3"),
      m_switches{&m_switch1, &m_switch2, &m_switch3} {
    const UserSettings& settings = Document::instance()->settings();
    for (int n = 0; n < kBands; ++n) {
        if (settings.equalizer[static_cast<size_t>(n)].active) {
            show_saved_band(n);
        }
    }
    for (int n = 0; n < kBands; ++n) {
        band_switch(n).set_checked(settings.equalizer[static_cast<size_t>(n)].active);
    }
}

PanelEqualizer::~PanelEqualizer() = default;

void PanelEqualizer::show_saved_band(int band) {
    const EqualizerBand& saved = Document::instance()->settings().equalizer[static_cast<size_t>(band)];
    m_curve.set_band(band_name(band), saved.frequency, saved.amplitude, saved.width);
}

void PanelEqualizer::on_click(skinner::Control* source, const skinner::ButtonEvent&) {
    if (source == &m_curve) {
        apply();
        return;
    }
    for (int n = 0; n < kBands; ++n) {
        if (source != &band_switch(n)) {
            continue;
        }
        if (band_switch(n).is_checked()) {
            // The band has to be on the curve before apply runs, since apply reads the values of
            // checked bands from there.
            show_saved_band(n);
        } else {
            m_curve.remove_band(band_name(n));
        }
        apply();
        m_curve.invalidate();
        return;
    }
}

void PanelEqualizer::apply() {
    Document& document = *Document::instance();
    // Edits a copy, so the document gets all bands in one set_settings call.
    UserSettings settings = document.settings();
    for (int n = 0; n < kBands; ++n) {
        EqualizerBand& band = settings.equalizer[static_cast<size_t>(n)];
        if (band_switch(n).is_checked()) {
            const std::wstring name = band_name(n);
            band = EqualizerBand(m_curve.get_frequency(name), m_curve.get_gain(name), m_curve.get_width(name),
                                 true);
        } else {
            // Only the flag is cleared. A band saved with frequency 1000 keeps that value while
            // off, and show_saved_band brings it back.
            band.active = false;
        }
    }
    document.set_settings(settings);
    document.apply_equalizers();
}
