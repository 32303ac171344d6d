/*
 * Runs a search-then-send dialog in which the UI thread and one worker pass control back and forth
 * through m_state. UI code stores a new state and then resumes the worker; the worker stores its
 * result, and the next timer tick turns it into list rows, progress or a close. Failures are not
 * passed along as return values: they stay in the connector's ok flag until the transfer is done.
 */
#include "explorer/beam/beam_form.h"

#include <cstdio>

#include "explorer/file_operations/error_form.h"
#include "foundation/log.h"
#include "foundation/path_text.h"
#include "skinner/skin/properties.h"

namespace {

constexpr double timer_period_seconds = 0.1;
constexpr int worker_priority = -1;

}  // namespace

BeamForm::BeamForm(skinner::Form* parent, skinner::Properties* properties, const std::wstring& path,
                   std::string peer_folder)
    : skinner::Form(parent, properties, L"Beam"),
      m_file_name(this, L"frmFileName"),
      m_devices(this, L"lstDevices"),
      m_beam(this, L"btnBeam"),
      m_path(path),
      m_connector(std::move(peer_folder)),
      m_progress(this, L"pbProgress"),
      m_refresh(this, L"btnRefresh") {
    m_file_name.set_text(file_name_of(path));
    m_timer_id = start_timer(timer_period_seconds);
    start_search();
}

BeamForm::~BeamForm() {
    // The worker uses m_connector and m_path, so it must be joined here, before the members are
    // destroyed.
    stop_worker();
    stop_timer(m_timer_id);
}

void BeamForm::stop_worker() {
    request_stop();
    resume();
    join();
}

void BeamForm::run_modal() {
    // The constructor only prepares the searching state; discovery begins once the worker is
    // started here.
    start();
    set_priority(worker_priority);
    do_modal();
}

void BeamForm::start_search() {
    m_devices.items().clear();
    m_devices.items().push_back(get_properties()->translate(L"BEAM_SEARCHING"));
    m_devices.refresh();
    m_refresh.set_enabled(false);
    m_beam.set_enabled(false);
    m_search_shown = false;
    // The state goes first: a worker resumed before this store could still see the old value,
    // leave its loop and go on to connect.
    m_state.store(searching);
    resume();
}

void BeamForm::run() {
    while (m_state.load() == searching) {
        if (is_stop_requested()) {
            return;
        }
        m_connector.discover();
        m_state.store(search_done);
        if (is_stop_requested()) {
            return;
        }
        suspend();
    }
    if (is_stop_requested()) {
        return;
    }
    m_connector.connect(m_chosen_device);
    // Stored only after the connect, so the bar follows put() and does not move during the
    // connection attempts.
    m_state.store(sending);
    if (is_stop_requested()) {
        return;
    }
    // After a failed connect this fails at once (the connector refuses while not ok).
    m_connector.put(m_path);
    m_state.store(done);
}

void BeamForm::on_timer_broadcast(int timer_id) {
    // m_timer_id is 0 while a tick is being handled, so an id of 0 must be refused on its own or
    // it would match.
    if (timer_id == 0 || timer_id != m_timer_id) {
        return;
    }
    const int own_id = m_timer_id;
    m_timer_id = 0;  // a tick from the error form's loop below is not ours
    switch (m_state.load()) {
        case searching: {
            const double progress = m_connector.get_progress();
            m_progress.set_position(progress);
            wchar_t text[32];
            std::swprintf(text, 32, L"%f", progress);
            os::log() << L"connector.get_progress() = " << text << L"\n";
            break;
        }
        case search_done:
            if (!m_search_shown) {  // the list stays as it is until a new search ends
                show_search_result();
            }
            break;
        case sending:
            m_progress.set_position(m_connector.get_progress());
            break;
        case done:
            if (!m_connector.is_ok()) {
                show_error();
            }
            // The id is put back before closing because the destructor passes it to stop_timer.
            m_timer_id = own_id;
            close();
            return;
        // With the list shown or a beam requested there is nothing to poll.
        default:
            break;
    }
    m_timer_id = own_id;
}

void BeamForm::show_search_result() {
    m_search_shown = true;
    // The last tick of the search may have left the bar part-way.
    m_progress.set_position(1.0);
    m_devices.items().clear();
    m_refresh.set_enabled(true);
    const std::vector<IrdaDevice>& found = m_connector.devices();
    // Without devices the state stays search_done: the beam button remains disabled, refresh is
    // still accepted, and m_search_shown stops later ticks from refilling the list.
    if (found.empty()) {
        m_devices.items().push_back(get_properties()->translate(L"BEAM_NO_DEVICES"));
        m_devices.refresh();
        return;
    }
    for (const IrdaDevice& device : found) {
        m_devices.items().push_back(device.name);
    }
    m_devices.refresh();
    // Stored before the row is set, because on_selection_changed enables the beam button only in
    // this state. Going through -1 makes row 0 a change of selection.
    m_state.store(list_shown);
    m_devices.set_current_row(-1);
    m_devices.set_current_row(0);
}

void BeamForm::show_error() {
    // The state remains done, so another tick before the form is gone would lead here again.
    if (m_error_forms_shown > 0) {
        return;
    }
    ++m_error_forms_shown;
    ErrorForm error(this, get_properties());
    ErrorForm::set_text(error, get_properties()->translate(L"on_failed_to_beam_caption"),
                        get_properties()->translate(L"on_failed_to_beam"));
    error.do_modal();
}

void BeamForm::on_selection_changed(skinner::Control* source) {
    if (source != &m_devices) {
        skinner::Form::on_selection_changed(source);
        return;
    }
    // Rows follow the order of the connector's devices, so the row serves as the device index. The
    // "searching" and "no devices" texts are rows too, which is why the state is tested as well.
    const int row = m_devices.get_current_row();
    m_chosen_device = row;
    m_beam.set_enabled(m_state.load() == list_shown && row >= 0 && row < m_devices.get_row_count());
}

void BeamForm::on_click(skinner::Control* source, const skinner::ButtonEvent& event) {
    if (source == &m_beam) {
        if (m_state.load() != list_shown) {
            return;
        }
        m_beam.set_enabled(false);
        // A search started now would find the worker busy connecting and swallow the beam.
        m_refresh.set_enabled(false);
        m_state.store(beam_requested);
        resume();
    } else if (source != nullptr && source->get_id() == L"btnOk") {
        close();
    } else if (source == &m_refresh) {
        // In these two states the worker has finished its search and waits for a wake; in the
        // others a new search would cut into its work.
        if (m_state.load() == search_done || m_state.load() == list_shown) {
            start_search();
        }
    } else {
        skinner::Form::on_click(source, event);
    }
}

bool BeamForm::can_close() {
    // The stop request comes before the wake, so that a parked worker returns instead of
    // connecting; the cancel comes before the join, so that an operation under way is told to end.
    request_stop();
    m_connector.cancel();
    resume();
    join();
    return true;
}
