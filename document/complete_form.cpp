/*
 * Polls the record queue from a timer and shows how far its block count has dropped since
 * construction. The same count decides when the form may close.
 */
#include "document/complete_form.h"

CompleteForm::CompleteForm(skinner::Form* parent, skinner::Properties& properties, audio::ActiveBuffer& queue)
    : skinner::Form(parent, &properties, L"SaveActiveBuffer"),
      m_progress(std::make_unique<skinner::ControlProgress>(this, L"pbProgress")),
      m_queue(queue),
      m_initial_blocks(queue.get_queued_blocks()) {
    m_timer_id = start_timer(kTimerSeconds);
}

CompleteForm::~CompleteForm() {
    if (m_timer_id != 0) {
        stop_timer(m_timer_id);
    }
    m_progress.reset();
}

void CompleteForm::on_timer_broadcast(int timer_id) {
    if (timer_id != m_timer_id) {
        return;
    }
    const int left = m_queue.get_queued_blocks();
    // With 40 blocks at the start and 10 left, the bar stands at 30.
    m_progress->set_position_in_range(0.0, m_initial_blocks, m_initial_blocks - left);
    if (left == 0) {
        close();
    }
}

bool CompleteForm::can_close() {
    return m_queue.get_queued_blocks() == 0;
}
