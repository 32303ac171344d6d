#pragma once
// The wait while a stopped recording's queue is written out: the dialog skin's form "SaveActiveBuffer"
// with the progress bar "pbProgress", which shows the share of the blocks queued at the start that
// have been written. A 0.1 s timer looks at the queue; the form closes itself once it is empty. It has
// no buttons and takes no input, and refuses to be closed while blocks are still queued (closing early
// would let the record chain go while the queue still writes into it).
//
// Built on the stack by Document::stop over the form that asked for the stop and run with do_modal.
// The recorder is gone by then, so the queue only shrinks. UI thread only; the queue reports its count
// under its own lock.
#include <memory>

#include "audio/record/active_buffer.h"
#include "skinner/controls/control_progress.h"
#include "skinner/forms/form.h"

class CompleteForm : public skinner::Form {
  public:
    static constexpr double kTimerSeconds = 0.1;

    CompleteForm(skinner::Form* parent, skinner::Properties& properties, audio::ActiveBuffer& queue);
    ~CompleteForm() override;

    void on_timer_broadcast(int timer_id) override;
    bool can_close() override;

    int initial_blocks() const { return m_initial_blocks; }
    int timer_id() const { return m_timer_id; }
    const skinner::ControlProgress& progress() const { return *m_progress; }

  private:
    std::unique_ptr<skinner::ControlProgress> m_progress;
    int m_timer_id = 0;
    audio::ActiveBuffer& m_queue;
    int m_initial_blocks = 0;
};
