/*
 * Runs a skinned window as a container of controls, from placing it on the screen to its modal
 * loop. While a form exists it stands in a shared form list and among the skin refresh targets;
 * its skin properties are read at construction and again at each refresh, and the window is placed
 * from them. Keys are offered to the controls first and then to the buttons holding the Enter and
 * Escape roles. Modal runs nest through one shared pointer, and timer ids come from one counter
 * shared by the forms.
 */
#include "skinner/forms/form.h"

#include <algorithm>
#include <cstdio>

#include "device/shell/shell.h"
#include "device/window/message_queue.h"
#include "device/window/virtual_keys.h"
#include "device/window/window.h"
#include "foundation/tick_clock.h"
#include "skinner/draw/picture_rep.h"
#include "skinner/forms/control.h"
#include "skinner/forms/form_impl.h"
#include "skinner/forms/menu_manager_impl.h"
#include "skinner/forms/message_loop.h"
#include "skinner/forms/platform.h"
#include "skinner/skin/properties.h"
#include "skinner/skin/skin_file/skin_report.h"

namespace skinner {
namespace {

std::vector<Form*>& form_list() {
    static std::vector<Form*> forms;
    return forms;
}

// The innermost form running modally. Each do_modal keeps the one before it in a local variable,
// so together they act as a stack.
Form* g_modal_form = nullptr;
// Starts at 1 because 0 stands for "no timer" in stop_timer and in the controls.
int g_next_timer = 1;

std::wstring time_stamp() {
    wchar_t text[64];
    std::swprintf(text, 64, L"%f", seconds_since_start());
    return text;
}

// Works out one axis, with the size going to s and the position to w. Code 0 takes the skin
// position, 1 centres in the work area, 2 centres over the parent, 3 covers at least the work
// area, 4 sits at its start and 5 at its end. In a work area from 0 to 240, a size of 200 gives w
// = 20 for code 1 and 40 for code 5. Other codes leave s and w as the caller filled them.
int place_axis(int value, int p, int sp, int ao, int as, int parent_pos, int parent_size, int& s, int& w) {
    switch (value) {
        case 0:
            s = p;
            w = sp;
            break;
        case 1:
            s = p;
            w = ao + (as - s) / 2;
            break;
        case 2:
            s = p;
            w = parent_pos + (parent_size - s) / 2;
            break;
        case 3:
            s = std::max(p, as);
            w = ao;
            break;
        case 4:
            s = p;
            w = ao;
            break;
        case 5:
            s = p;
            w = ao + as - s;
            break;
        default:
            break;
    }
    return w;
}

}  // namespace

// The back pointer is cleared first, so the implementation no longer refers to the form while it
// is being destroyed.
FormImplHolder::~FormImplHolder() {
    if (m_impl) {
        m_impl->set_form(nullptr);
    }
    m_impl.reset();
}

void FormImplHolder::make(Form* parent, Form* form, bool popup) {
    m_impl = std::make_unique<FormImpl>(parent, popup, true);
    m_impl->set_form(form);
}

void FormImplHolder::adopt(std::unique_ptr<FormImpl> impl, Form* form) {
    m_impl = std::move(impl);
    m_impl->set_form(form);
}

Form::Form(Form* parent, Properties* properties, const std::wstring& form_name, Listener* owner)
    : Container(this, properties, form_name, 0, owner), m_menu_items(this), m_parent(parent) {
    // The window comes first on the handheld; here it is made once the container can answer its
    // messages (its size and children are set), with the same result.
    make(parent, this, false);
    construct();
}

Form::Form(Form* parent, std::unique_ptr<FormImpl> impl, Properties* properties,
           const std::wstring& form_name, Listener* owner)
    : Container(this, properties, form_name, 0, owner), m_menu_items(this), m_parent(parent) {
    adopt(std::move(impl), this);
    construct();
}

// Shared by both constructors, which must set the implementation beforehand: reading the
// properties places the window through it.
void Form::construct() {
    form_list().push_back(this);
    add_skin_refresh_target(this);
    read_form_properties();
    create_template_controls();
}

// The form leaves the list and the refresh targets first, so neither can lead to a form half taken
// down. Template controls are deleted while the form is still whole, because a control unregisters
// from its container when destroyed. The implementation is cut off last.
Form::~Form() {
    auto& forms = form_list();
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    remove_skin_refresh_target(this);
    if (g_modal_form == this) {
        g_modal_form = nullptr;
    }
    delete_template_controls();
    if (FormImpl* impl = get_impl()) {
        impl->set_form(nullptr);
    }
}

const std::vector<Form*>& Form::get_form_list() {
    return form_list();
}

Form* Form::get_modal_form() {
    return g_modal_form;
}

device::WindowId Form::get_window() const {
    return get_impl() != nullptr ? get_impl()->get_window() : device::kNoWindow;
}

void Form::read_form_properties() {
    m_background = get_form_picture_property(L"Background", Picture{});
    m_start_position = get_form_integer_property(L"StartPosition", m_start_position);
    m_start_position_x = get_form_integer_property(L"StartPositionX", m_start_position);
    // StartPosition serves as the default for both axes, and either can override it. With
    // StartPosition 1 and StartPositionY 4 the window is centred across and sits at the top of the
    // work area.
    m_start_position_y = get_form_integer_property(L"StartPositionY", m_start_position);
    m_default_font.set_spec(L"14 1 0 0 Tahoma");
    Form::place_window();
    repaint_all();
    m_menu_items.changed();
}

void Form::place_window() {
    const Point p = get_preferred_size();
    const device::Rect window_rect = device::get_window_rect(get_window());
    // The current position, and below it the larger of the current and preferred sizes, are
    // starting values; they survive for an axis whose code place_axis does not know.
    Point w{window_rect.left, window_rect.top};
    const Point current = get_size();
    Point s{std::max(current.x, p.x), std::max(current.y, p.y)};
    const Point sp = get_form_point_property(L"Position", {0, 0});
    // Code 6 on either axis leaves the whole window where it is, the other axis included.
    if (m_start_position_x == 6 || m_start_position_y == 6) {
        return;
    }
    if (current.x == 0 && current.y == 0) {
        return;
    }
    Point ao;
    Point as;
    get_workarea(ao, as, true);
    // Without a parent the work area stands in for it, so code 2 then gives the same result as
    // code 1.
    Point parent_pos = ao;
    Point parent_size = as;
    if (m_parent != nullptr) {
        parent_pos = m_parent->get_window_position();
        parent_size = m_parent->get_size();
    }
    place_axis(m_start_position_x, p.x, sp.x, ao.x, as.x, parent_pos.x, parent_size.x, s.x, w.x);
    place_axis(m_start_position_y, p.y, sp.y, ao.y, as.y, parent_pos.y, parent_size.y, s.y, w.y);
    get_impl()->move_window(w, s);
}

void Form::refresh_skin() {
    Container::refresh_skin();
    read_form_properties();
    resize(get_origin(), get_size());
}

// Replaces the holder whatever its strength. Clearing the role also resets the strength to 0, so
// that a later offer of any positive strength can take it.
void Form::set_role_button(ButtonRole role, PressableButton* button, int strength) {
    PressableButton*& holder = role == ButtonRole::Default ? m_default_button : m_cancel_button;
    int& held_strength = role == ButtonRole::Default ? m_default_strength : m_cancel_strength;
    holder = button;
    held_strength = button != nullptr ? strength : 0;
}

// The strength must be greater, not equal: with 1 held, an offer of 1 is refused and the first
// button stays, while an offer of 2 takes over.
void Form::offer_role_button(ButtonRole role, PressableButton* button, int strength) {
    const int held = role == ButtonRole::Default ? m_default_strength : m_cancel_strength;
    if (button != nullptr && strength > held) {
        set_role_button(role, button, strength);
    }
}

// One button may hold both roles, so both are checked. Unless also_where_set is true, a role held
// with kSetRole or more is kept.
void Form::withdraw_role_button(PressableButton* button, bool also_where_set) {
    if (m_default_button == button && (also_where_set || m_default_strength < kSetRole)) {
        set_role_button(ButtonRole::Default, nullptr, 0);
    }
    if (m_cancel_button == button && (also_where_set || m_cancel_strength < kSetRole)) {
        set_role_button(ButtonRole::Cancel, nullptr, 0);
    }
}

// A button that only offered itself answers while its form runs modally (a dialog asking): on the
// main window Enter and Escape keep their own meaning.
PressableButton* Form::role_button_for(Key key) const {
    const bool enter = key == KEY_ENTER;
    if (!enter && key != KEY_ESCAPE) {
        return nullptr;
    }
    PressableButton* button = enter ? m_default_button : m_cancel_button;
    const int strength = enter ? m_default_strength : m_cancel_strength;
    // The condition is the whole "or" expression. The result can still be null when no button
    // holds the role.
    return strength >= kSetRole || m_modal ? button : nullptr;
}

// Controls come first, so a control that uses Enter itself keeps it from the default button. The
// key press only pushes the button in; on_keyup lets it go.
bool Form::on_keydown(Key key) {
    if (Container::on_keydown(key)) {
        return true;
    }
    PressableButton* button = role_button_for(key);
    if (button == nullptr) {
        return false;
    }
    button->set_pressed(true);
    return true;
}

bool Form::on_keyup(Key key) {
    if (Container::on_keyup(key)) {
        return true;
    }
    PressableButton* button = role_button_for(key);
    if (button == nullptr) {
        return false;
    }
    button->set_pressed(false);
    return true;
}

// The text is ignored; the call just brings the program to the front. A disabled window usually
// has a modal dialog above it, so the first enabled top-level window whose parent is this one is
// raised instead.
void Form::on_copy_data(const std::wstring&) {
    const device::WindowId window = get_window();
    if (device::is_window_enabled(window)) {
        device::set_foreground_window(window);
        return;
    }
    for (device::WindowId top : device::get_top_level_windows()) {
        if (device::get_parent(top) == window && device::is_window_enabled(top)) {
            device::set_foreground_window(top);
            return;
        }
    }
}

// The failure climbs the chain of parents. Modal forms on the way close, and the message is shown
// by the form that has no parent, so it appears once.
void Form::on_picture_failed_to_load(const Picture& picture) {
    if (m_parent == nullptr) {
        std::wstring text;
        if (const PictureRep* rep = picture.get_rep()) {
            text = L"name=" + rep->name() + L"\nscale=" + std::to_wstring(rep->scale()) + L"\nbase_path=" +
                   rep->base_path();
        }
        show_message_box(
            this, get_properties()->translate_with_default(L"on_picture_failed_to_load", L"Out of memory"),
            text);
    }
    if (m_modal) {
        close();
    }
    if (m_parent != nullptr) {
        m_parent->on_picture_failed_to_load(picture);
    }
}

// The modal flag is set before activation and holds for the whole loop, as role_button_for depends
// on it. If A runs B modally, the shared pointer goes from A to B and back to A, whose menu bar is
// then shown again.
void Form::do_modal() {
    Form* previous = g_modal_form;
    g_modal_form = this;
    m_modal = true;
    skin_log(time_stamp() + L" Form::do_modal: 1\n");
    skin_log(time_stamp() + L" Form::do_modal: 2\n");
    set_active(true);
    skin_log(time_stamp() + L" Form::do_modal: 3\n");
    run_modal_loop(this);
    set_active(false);
    m_modal = false;
    g_modal_form = previous;
    if (previous != nullptr) {
        previous->show_menu_bar();
    }
}

void Form::show(bool shown) {
    // A call that changes nothing returns here, without a repaint or a word to the menu manager.
    if (device::is_window_visible(get_window()) == shown) {
        return;
    }
    device::show_window(get_window(), shown ? device::ShowCommand::Show : device::ShowCommand::Hide);
    invalidate_rect({0, 0}, get_size());
    get_impl()->menu_manager().set_visible(this, shown);
}

void Form::close() {
    // A popup gets no WM_CLOSE; giving up the mouse capture is all that is done for it.
    if (get_impl()->is_popup()) {
        device::release_capture();
        return;
    }
    skin_log(L"Form WM_CLOSE sent\n");
    // Sent, not posted: the window has handled the message by the time the call returns.
    device::send_message(get_window(), device::WM_CLOSE, 0, 0);
}

// A form has one main menu at most. A second is reported and ignored, and the first must be
// unregistered, by the same pointer, before another can take its place.
void Form::register_menu_main(Control* menu) {
    if (m_menu_main != nullptr) {
        report_fatal(L"Form::register_menu_main", L"Menu main is already exists");
        return;
    }
    m_menu_main = menu;
    m_menu_items.changed();
}

void Form::unregister_menu_main(Control* menu) {
    if (menu != m_menu_main) {
        report_fatal(L"Form::unregister_menu_main", L"Menus do not match");
        return;
    }
    m_menu_main = nullptr;
    m_menu_items.changed();
}

void Form::show_menu_bar() {
    if (m_menu_main == nullptr) {
        return;
    }
    get_impl()->menu_manager().mark_dirty(this);
    m_menu_main->invalidate();
}

// Without an implementation the request is dropped. By contrast, place_window, show and close need
// one to be there.
void Form::invalidate_rect(Point origin, Point size) {
    if (get_impl() != nullptr) {
        get_impl()->invalidate_rect(origin, size);
    }
}

void Form::repaint_all() {
    if (get_impl() != nullptr) {
        get_impl()->repaint_all();
    }
}

// Seconds become whole milliseconds with the rest cut off: 0.25 gives 250 and 0.0015 gives 1. The
// value must not be negative, since it is converted to an unsigned number.
int Form::start_timer(double seconds) {
    const int id = g_next_timer++;
    device::set_timer(get_window(), static_cast<uintptr_t>(id), static_cast<uint32_t>(seconds * 1000));
    return id;
}

void Form::stop_timer(int timer_id) {
    if (timer_id != 0) {
        device::kill_timer(get_window(), static_cast<uintptr_t>(timer_id));
    }
}

Point Form::get_window_position() const {
    const device::Rect r = device::get_window_rect(get_window());
    return {r.left, r.top};
}

bool Form::is_window_visible() const {
    return device::is_window_visible(get_window());
}

// The codes are 1 for Shift, 2 for Control and 3 for Alt, which the platform calls VK_MENU; any
// other code counts as not pressed.
bool Form::is_modifier_down(int which) const {
    switch (which) {
        case 1:
            return device::is_key_down(device::VK_SHIFT);
        case 2:
            return device::is_key_down(device::VK_CONTROL);
        case 3:
            return device::is_key_down(device::VK_MENU);
        default:
            return false;
    }
}

void Form::set_sip_visible(bool visible) {
    if (!is_smartphone()) {
        device::set_sip_preference(get_window(), visible);
    }
}

// A null form is allowed and gives a box without an owner window.
void show_message_box(Form* form, const std::wstring& caption, const std::wstring& text) {
    device::shell_message_box(form != nullptr ? form->get_window() : device::kNoWindow, text, caption);
}

}  // namespace skinner
