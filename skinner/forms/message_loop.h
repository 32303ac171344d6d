#pragma once
// The message loops of forms and drop-down lists, and their one step.
//
// Every loop ends only when its own form's window has processed its close (WM_USER+33 posted to that
// window), never on another window's: a close that reaches an inner loop marks its form closed and that
// form's loop ends as soon as it runs again. GetMessage answering WM_QUIT ends a loop too (and the quit
// is posted again so the loops around it end as well); `end_every_loop` ends them all. UI thread only.
#include <vector>

#include "device/window/message.h"

namespace skinner {

class Form;

// One step: translate and dispatch, then on Pocket PC turn key presses and characters into WM_USER+2
// for their window (with the key's character, 0 below 32). False when the message was WM_USER+33.
bool process_message(const device::Message& message);
// The loop of do_modal: other forms are disabled while a dialog (a form with a parent) runs.
void run_modal_loop(Form* form);
// The loop of a drop-down list: runs until the form has closed.
void run_message_loop(Form* form);
// Handles every message already queued, and returns; never waits.
void pump_messages();

// The program is closing (Ctrl-C or the session's SIGTERM, closing_request.h): every loop that runs
// ends at once, as though its form had been cancelled, and so does every loop begun from now on, the
// main form's included, so that the program goes on to save what it keeps and ends. Code that reads an
// answer or a progress after a loop asks `is_ending_every_loop` and takes it as Cancel. For tests,
// `stop_ending_every_loop` takes the request back.
void end_every_loop();
bool is_ending_every_loop();
void stop_ending_every_loop();

// Disables every other form that is not a popup while it lives, and enables them again.
class ModalDisabler {
  public:
    explicit ModalDisabler(Form* form);
    ~ModalDisabler();
    ModalDisabler(const ModalDisabler&) = delete;
    ModalDisabler& operator=(const ModalDisabler&) = delete;

  private:
    std::vector<Form*> m_disabled;
};

}  // namespace skinner
