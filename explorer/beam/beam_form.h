#pragma once
// The dialog of the explorer's "Infrared" command (skin form "Beam"): it searches for devices as soon as
// it opens, lists them with the first one chosen, sends the file to the chosen one on "btnBeam" with the
// transfer's progress, and closes itself when the transfer ends, after an error form when it failed.
//
// Discovery, connect and put run on the form's own worker; a 0.1 s form timer on the UI thread turns
// their outcome into the list, the progress and the close. The state says who acts next:
//   0 searching (UI)  1 search done (worker, then parked)  2 list shown (UI timer)
//   3 beam requested (UI)  4 sending (worker)  5 done (worker, then the body ends)
// Each value is written by one side only; the device vector and the ok flag are read by the UI thread only
// while the worker is parked (1, 2) or finished (5). The worker parks through the thread's sticky wake
// token, so a wake given before it parks is never lost. Closing in any state cancels and joins.
#include <atomic>
#include <string>

#include "explorer/beam/irda_connector.h"
#include "foundation/thread.h"
#include "skinner/controls/control_button.h"
#include "skinner/controls/control_frame.h"
#include "skinner/controls/control_progress.h"
#include "skinner/controls/grid/control_list.h"
#include "skinner/forms/form.h"

class BeamForm : public skinner::Form, public liba::Thread {
  public:
    enum State : int32_t {
        searching = 0,
        search_done = 1,
        list_shown = 2,
        beam_requested = 3,
        sending = 4,
        done = 5
    };

    // peer_folder: where the infrared port looks for devices; empty for the user's own.
    BeamForm(skinner::Form* parent, skinner::Properties* properties, const std::wstring& path,
             std::string peer_folder = {});
    ~BeamForm() override;

    // Starts the worker below normal priority and runs the form modally.
    void run_modal();

    void on_click(skinner::Control* source, const skinner::ButtonEvent& event) override;
    void on_selection_changed(skinner::Control* source) override;
    void on_timer_broadcast(int timer_id) override;
    bool can_close() override;

    State state() const { return State(m_state.load()); }
    skinner::ControlListStringSelectionStrategySingleRow& device_list() { return m_devices; }
    skinner::ControlButton& beam_button() { return m_beam; }
    skinner::ControlButton& refresh_button() { return m_refresh; }
    // How many error forms the form has shown (at most one).
    int error_forms_shown() const { return m_error_forms_shown; }

  protected:
    void run() override;

  private:
    void start_search();
    void show_search_result();
    void show_error();
    void stop_worker();

    skinner::ControlFrame m_file_name;
    skinner::ControlListStringSelectionStrategySingleRow m_devices;
    skinner::ControlButton m_beam;
    int m_chosen_device = 0;
    std::wstring m_path;
    int m_timer_id = 0;
    std::atomic<int32_t> m_state{searching};
    IrdaConnector m_connector;
    skinner::ControlProgress m_progress;
    skinner::ControlButton m_refresh;
    bool m_search_shown = false;  // the end of the current search is on screen
    int m_error_forms_shown = 0;
};
