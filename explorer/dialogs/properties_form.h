#pragma once
// The facts of one audio file: name, format, duration, channels, sample rate, bit rate, bits per sample
// and size, found once when the form is built; it only shows them and closes on "btnOk". A file that no
// reader opens shows only its name. UI thread only.
#include <string>

#include "skinner/controls/control_button.h"
#include "skinner/controls/control_frame.h"
#include "skinner/forms/form.h"

class PropertiesForm : public skinner::Form {
  public:
    PropertiesForm(skinner::Form* parent, skinner::Properties* properties, const std::wstring& form_name,
                   const std::wstring& path);
    ~PropertiesForm() override;

    void on_click(skinner::Control* control, const skinner::ButtonEvent& event) override;

    // The text a frame shows ("frmFormat", "frmDuration", ...).
    const std::wstring& shown(const std::wstring& frame) const;

  private:
    void fill(const std::wstring& path);

    skinner::ControlFrame m_file_name;
    skinner::ControlFrame m_format;
    skinner::ControlFrame m_duration;
    skinner::ControlFrame m_channels;
    skinner::ControlFrame m_sample_rate;
    skinner::ControlFrame m_bit_rate;
    skinner::ControlFrame m_bits;
    skinner::ControlFrame m_size;
    skinner::ControlButton m_ok;
};
