#pragma once
// The progress of a list operation (skin form "FileProgress"): the current file's name, the fraction of
// that file and of the whole operation, and a Cancel button. Not modal: it is shown and hidden around each
// list operation, and its Cancel only raises a flag that the operation reads at its next progress report.
#include "skinner/controls/control_button.h"
#include "skinner/controls/control_frame.h"
#include "skinner/controls/control_progress.h"
#include "skinner/forms/form.h"

class FileProgressForm : public skinner::Form {
  public:
    FileProgressForm(skinner::Form* parent, skinner::Properties* properties);
    ~FileProgressForm() override;

    void on_click(skinner::Control* source, const skinner::ButtonEvent& event) override;

    skinner::ControlFrame& file_name() { return m_file_name; }
    skinner::ControlFrame& caption() { return m_caption; }
    skinner::ControlFrame& message() { return m_message; }
    skinner::ControlProgress& progress_file() { return m_progress_file; }
    skinner::ControlProgress& progress_total() { return m_progress_total; }
    skinner::ControlButton& cancel_button() { return m_cancel; }
    // Set by Cancel; never reset.
    bool is_cancelled() const { return m_cancelled; }

  private:
    skinner::ControlFrame m_file_name;
    skinner::ControlFrame m_caption;
    skinner::ControlFrame m_message;
    skinner::ControlProgress m_progress_file;
    skinner::ControlProgress m_progress_total;
    skinner::ControlButton m_cancel;
    bool m_cancelled = false;
};
