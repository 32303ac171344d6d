/*
 * Opens an audio file through a play chain, copies its facts into text frames and then only waits
 * for the button. The constructor does all the reading through fill, and the chain lives just for
 * that call, so later changes to the file are not shown.
 */
#include "explorer/dialogs/properties_form.h"

#include "document/chains/create_play_chain.h"
#include "document/helpers/texts.h"
#include "foundation/file_info.h"
#include "foundation/path_text.h"

PropertiesForm::PropertiesForm(skinner::Form* parent, skinner::Properties* properties,
                               const std::wstring& form_name, const std::wstring& path)
    : skinner::Form(parent, properties, form_name),
      m_file_name(this, L"frmFileName"),
      m_format(this, L"frmFormat"),
      m_duration(this, L"frmDuration"),
      m_channels(this, L"frmChannels"),
      m_sample_rate(this, L"frmSampleRate"),
      m_bit_rate(this, L"frmBitRate"),
      m_bits(this, L"frmBits"),
      m_size(this, L"frmSize"),
      m_ok(this, L"btnOk") {
    fill(path);
}

PropertiesForm::~PropertiesForm() = default;

void PropertiesForm::fill(const std::wstring& path) {
    m_file_name.set_text(file_name_of(path));
    const std::unique_ptr<audio::PlayChain> chain = create_play_chain(path, nullptr);
    if (!chain || chain->get_reader() == nullptr) {
        return;  // not a file we play: its name is all we say
    }
    // Owned by the chain, so this reference must not outlive fill.
    audio::FileReader& reader = *chain->get_reader();
    // The whole size: files past 4 GiB are not shown as their remainder.
    m_size.set_text(size_text(static_cast<int64_t>(FileInfo(path).size())));
    m_format.set_text(chain->get_codec_name());
    m_duration.set_text(duration_text(reader.get_length_seconds()));
    m_channels.set_text(std::to_wstring(reader.get_channels()));
    m_sample_rate.set_text(std::to_wstring(reader.get_sample_rate()));
    m_bit_rate.set_text(std::to_wstring(reader.get_bitrate()));
    m_bits.set_text(std::to_wstring(reader.get_bits_per_sample()));
}

// Finds the frame by its id among the eight text frames; the button is not searched.
const std::wstring& PropertiesForm::shown(const std::wstring& frame) const {
    for (const skinner::ControlFrame* f :
         {&m_file_name, &m_format, &m_duration, &m_channels, &m_sample_rate, &m_bit_rate, &m_bits, &m_size}) {
        if (f->get_id() == frame) {
            return f->get_text();
        }
    }
    // Static because the method returns a reference: an unknown id gives this empty string, which
    // outlives the call.
    static const std::wstring none;
    return none;
}

void PropertiesForm::on_click(skinner::Control* control, const skinner::ButtonEvent&) {
    // Compared by address, so the id given in the constructor need not be repeated here.
    if (control == &m_ok) {
        close();
    }
}
