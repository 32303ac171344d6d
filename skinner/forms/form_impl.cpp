/*
 * Connects a form to its native window: handle_message looks each message up in a table, and the
 * handler found turns it into calls on the form or on the menu manager. Painting normally goes
 * through a kept bitmap, redrawn inside one dirty box that invalidate_rect grows and paint
 * empties. Pressed buttons are tracked in m_held, so a press is matched by one release whether the
 * button-up or the loss of capture is handled first. Closing takes two steps: WM_CLOSE posts
 * WM_USER_CLOSE, whose handler sets the flag that take_closed reads.
 */
#include "skinner/forms/form_impl.h"

#include "device/base/clock.h"
#include "device/base/text_encoding.h"
#include "device/gdi/gdi.h"
#include "device/gdi/paint_dc.h"
#include "device/shell/shell.h"
#include "device/window/message_queue.h"
#include "device/window/paint.h"
#include "device/window/window.h"
#include "foundation/application.h"
#include "foundation/registry.h"
#include "skinner/draw/canvas.h"
#include "skinner/forms/form.h"
#include "skinner/forms/menu_manager_impl.h"
#include "skinner/forms/platform.h"
#include "skinner/skin/skin_file/skin_report.h"

namespace skinner {

using namespace device;

namespace {

constexpr WParam kSizeMinimized = 1;
constexpr LParam kGcsResultString = 0x0800;

Point point_of(LParam lparam) {
    const device::Point p = point_from_lparam(lparam);
    return {p.x, p.y};
}

// What lies beneath a form where its background leaves pixels transparent (a card's rounded corners):
// the parent form's pixels under it, or the empty screen's black for a form without one. Windows are
// composed opaque, so the form carries these pixels in its own surface.
void fill_with_what_is_beneath(DcId memory, const Rect& client, WindowId window, const Form* parent) {
    // Black goes down first, so the early returns below still leave defined pixels.
    fill_rect(memory, client, rgb(0, 0, 0));
    if (parent == nullptr || !parent->get_window()) {
        return;
    }
    const WindowId below = parent->get_window();
    // The shared pointer is also passed to the bitmap laid over these pixels, so the surface
    // cannot go away during the copy.
    const std::shared_ptr<WindowSurface> surface = get_window_surface(below);
    if (!surface || surface->width() <= 0 || surface->height() <= 0) {
        return;
    }
    const Rect below_rect = get_window_rect(below);
    const device::Point here = client_to_screen(window, {0, 0});
    const BitmapId pixels =
        create_bitmap_over(surface->data(), surface->width(), surface->height(), surface->stride(), surface);
    if (!pixels) {
        return;
    }
    const DcId source = create_compatible_dc();
    const BitmapId stock = select_bitmap(source, pixels);
    // The source offset is the form's client corner measured from the parent's window corner: a
    // form at screen (30, 80) over a parent at (0, 26) copies from (30, 54).
    bit_blt(memory, 0, 0, client.width(), client.height(), source, here.x - below_rect.left,
            here.y - below_rect.top, Rop::SrcCopy);
    // GDI does not delete a bitmap that is still selected, so the stock one goes back before the
    // cleanup.
    select_bitmap(source, stock);
    delete_dc(source);
    delete_bitmap(pixels);
}

// The manager of a window whose form has no main menu, and so no menu bar.
class NoMenuBar final : public MenuManagerImpl {
  public:
    void on_command(Form*, WParam, LParam) override {}
    void on_init_menu_popup(Form*, WParam, LParam) override {}
    void on_hotkey(Form*, WParam, LParam) override {}
    void mark_dirty(Form*) override {}
    void update(Form*) override {}
    void set_visible(Form*, bool) override {}
};

bool register_window_class() {
    return register_class({form_window_class(), default_window_proc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW});
}

}  // namespace

bool read_flicker_setting() {
    // Starting at 0 means that a read which stores nothing selects buffered painting.
    uint32_t value = 0;
    os::registry_get_dword(L"HKEY_CURRENT_USER\\Software\\WEXA", L"Flicker", value);
    return value != 0;
}

// The fallback name serves when there is no Application object. Registration and creation both ask
// here, so the two names agree.
std::string form_window_class() {
    const os::Application* app = os::Application::instance();
    return app != nullptr ? encode_ansi(app->window_class_name()) : std::string("SkinnerClass_Tamberlivoxen");
}

FormImpl::FormImpl(Form* parent, bool popup, bool visible) : m_popup(popup) {
    init();
    // The result is not tested because a second form asks for a class that already exists; what
    // counts is whether create_window succeeds.
    register_window_class();
    CreateParams params;
    params.class_name = form_window_class();
    params.title = L"Loading...";
    // A form with a parent is a popup owned by the parent's window; one without gets a system
    // menu, except on a Smartphone. WS_CLIPCHILDREN keeps the form's painting off its native child
    // windows.
    params.style = (parent != nullptr ? WS_POPUP : (is_smartphone() ? 0u : WS_SYSMENU)) |
                   (visible ? WS_VISIBLE : 0u) | WS_CLIPCHILDREN;
    params.parent = parent != nullptr ? parent->get_window() : kNoWindow;
    const WindowId window = create_window(params);
    if (!window) {
        // A form without a window would hand a null window to every later call.
        report_fatal(L"FormImpl::FormImpl", L"the window of a form could not be created");
        return;
    }
    // This runs before subclassing, so a paint forced here is answered by the default procedure
    // and does not reach handle_message.
    update_window(window);
    subclass(window);
}

// Takes over a window the caller has made; from here on the destructor destroys it, just like one
// created above.
FormImpl::FormImpl(WindowId window, bool popup) : m_popup(popup) {
    init();
    subclass(window);
}

void FormImpl::init() {
    // Read once for each window, so a changed setting affects only forms created later.
    m_flicker = read_flicker_setting();
}

MenuManagerImpl& FormImpl::menu_manager() {
    // One shared object that does nothing stands in for a missing manager, so callers need no null
    // test.
    static NoMenuBar none;
    return m_menu_manager ? *m_menu_manager : none;
}

void FormImpl::set_menu_manager(std::unique_ptr<MenuManagerImpl> manager) {
    m_menu_manager = std::move(manager);
}

FormImpl::~FormImpl() {
    const WindowId window = get_window();
    // Unsubclassing comes first, so the messages that destroy_window sends do not reach an object
    // already being torn down. The window id is fetched before that because it is still needed
    // below.
    unsubclass();
    m_menu_manager.reset();
    destroy_window(window);
    if (m_bitmap) {
        delete_bitmap(m_bitmap);
    }
}

bool FormImpl::take_closed() {
    // Reading clears the flag, so one close is reported once; the next call gives false until
    // another WM_USER_CLOSE has been handled.
    const bool closed = m_closed;
    m_closed = false;
    return closed;
}

void FormImpl::invalidate_rect(Point origin, Point size) {
    // A size of zero both ways means nothing is dirty, and the old origin is then ignored.
    // Otherwise the box grows to hold both areas: (10, 10) sized 20x20 joined with (50, 40) sized
    // 10x10 gives (10, 10) sized 50x40.
    if (m_dirty_size.x == 0 && m_dirty_size.y == 0) {
        m_dirty_origin = origin;
        m_dirty_size = size;
    } else {
        const Rect box = Rect::from_origin(m_dirty_origin, {m_dirty_size.x, m_dirty_size.y})
                             .unite(Rect::from_origin(origin, {size.x, size.y}));
        m_dirty_origin = {box.left, box.top};
        m_dirty_size = {box.width(), box.height()};
    }
    device::invalidate_rect(get_window(), Rect::from_origin(m_dirty_origin, {m_dirty_size.x, m_dirty_size.y}),
                            false);
}

void FormImpl::repaint_all() {
    m_dirty_origin = {0, 0};
    m_dirty_size = m_form != nullptr ? m_form->get_size() : Point{0, 0};
    // Dropping the bitmap makes the next paint create one at the current client size and fetch the
    // pixels beneath the form again.
    if (m_bitmap) {
        delete_bitmap(m_bitmap);
        m_bitmap = {};
    }
    device::invalidate_rect(get_window(), std::nullopt, false);
}

void FormImpl::move_window(Point position, Point size) {
    const WindowId window = get_window();
    const uint32_t style = get_style(window);
    const uint32_t wanted = style & ~(WS_MAXIMIZEBOX | WS_MINIMIZEBOX);
    // The style is written only if it held one of the two boxes, so repeated placements leave it
    // alone.
    if (wanted != style) {
        set_style(window, wanted);
    }
    device::move_window(window, Rect::from_origin(position, {size.x, size.y}));
    device::invalidate_rect(window, std::nullopt, false);
}

void FormImpl::paint() {
    const WindowId window = get_window();
    PaintInfo info = begin_paint(window);
    const Rect client = get_client_rect(window);
    const Point s = m_form->get_size();
    const DcId target = create_paint_dc(info);
    if (!m_flicker) {
        DcId memory = create_compatible_dc();
        // A new bitmap holds nothing of the form yet, so the dirty box is widened to the whole
        // form whatever was invalidated before.
        const bool fresh = !m_bitmap;
        if (fresh) {
            m_bitmap = create_bitmap(client.width(), client.height());
            m_dirty_origin = {0, 0};
            m_dirty_size = s;
        }
        const BitmapId stock = select_bitmap(memory, m_bitmap);
        if (fresh) {
            // Done only for a new bitmap: later paints draw over the kept pixels, so a change in
            // the parent shows through after repaint_all has dropped the bitmap.
            fill_with_what_is_beneath(memory, client, window, m_form->get_parent_form());
        }
        // With nothing dirty, as when the window is merely uncovered, the form draws nothing and
        // the kept bitmap is just copied out.
        if (m_dirty_size.x != 0 || m_dirty_size.y != 0) {
            Canvas canvas(memory, m_dirty_origin, m_dirty_size);
            m_form->get_background().draw(canvas, {0, 0}, s);
            m_form->paint_children(canvas, m_dirty_origin, m_dirty_size);
            m_dirty_size = {0, 0};
        }
        // Without a target the bitmap has still been brought up to date, and a later paint can
        // copy it.
        if (target) {
            bit_blt(target, 0, 0, client.width(), client.height(), memory, 0, 0, Rop::SrcCopy);
        }
        select_bitmap(memory, stock);
        delete_dc(memory);
    } else if (target) {
        // Drawing straight to the window keeps no earlier pixels, so the box always takes in the
        // whole client area and the pixels beneath are laid down again before the background.
        const Rect box = Rect::from_origin(m_dirty_origin, {m_dirty_size.x, m_dirty_size.y}).unite(client);
        Canvas canvas(target, {box.left, box.top}, {box.width(), box.height()});
        fill_with_what_is_beneath(target, box, window, m_form->get_parent_form());
        m_form->get_background().draw(canvas, {0, 0}, s);
        m_form->paint_children(canvas, {box.left, box.top}, {box.width(), box.height()});
        m_dirty_size = {0, 0};
    }
    if (target) {
        release_paint_dc(target);
    }
    end_paint(window, info);
}

void FormImpl::button_down(PenButton button, Point p, bool double_click) {
    // Tested before press() records the button, so only the first button held takes the capture,
    // which brings the release here even from outside the window. A popup is left out because
    // FormCombo took the capture when it opened.
    if (!m_held.any() && !m_popup) {
        set_capture(get_window());
    }
    // If the capture is lost before any release, the up is reported at (-1, -1), outside the
    // client area, and not at the point of an earlier click.
    m_last_up = {-1, -1};
    m_held.press(button, double_click);
    if (m_popup) {
        // The capture delivers outside presses too, with client coordinates beyond the window. For
        // a frameless list at (10, 66) sized 100x80, a press at client (120, 5) is screen (130,
        // 71), past the right edge at 110, so the list closes and the form never sees the press.
        const device::Point screen = client_to_screen(get_window(), {p.x, p.y});
        if (!get_window_rect(get_window()).contains(screen)) {
            m_form->close();
            return;
        }
    }
    m_form->on_button_down(button, p, double_click);
}

void FormImpl::button_up(PenButton button, Point p) {
    if (!m_popup) {
        m_last_up = p;
        // Released while this button still counts as held: the capture change that follows delivers
        // its up (at the point just stored), so the form sees one up either way.
        if (!m_held.any_other_than(button) && get_capture() == get_window()) {
            release_capture();
        }
    }
    // When the last button of an ordinary form goes up, the capture change has already cleared the
    // hold and this test fails. For a popup, or while another button is held, the up is delivered
    // here.
    if (m_held.release(button)) {
        m_form->on_button_up(button, p, m_held.flag(button));
    }
}

void FormImpl::on_capture_changed(LParam lparam) {
    skin_log(L"WM_CAPTURECHANGED\n");
    // Whatever is still held ends now, since its button-up may go to another window.
    for (PenButton b : kPenButtons) {
        if (m_held.release(b)) {
            m_form->on_button_up(b, m_last_up, m_held.flag(b));
        }
    }
    // lParam names the window that gains the capture. A popup closes when that is any other window
    // or none, but not when it captures again itself.
    if (m_popup && window_from_param(lparam) != get_window()) {
        skin_log(L"ComboForm WM_CLOSE sent\n");
        send_message(get_window(), WM_CLOSE, 0, 0);
    }
}

void FormImpl::log_focus_change(const wchar_t* what, const wchar_t* other_name, WParam other,
                                const wchar_t* direction) {
    const WindowId window = get_window();
    const WindowId other_window = window_from_param(static_cast<LParam>(other));
    const WindowId other_parent = other_window ? get_parent(other_window) : kNoWindow;
    skin_log(std::wstring(what) + std::to_wstring(window.value) + other_name +
             std::to_wstring(other_window.value) + L" par=" + std::to_wstring(other_parent.value) + L"\n");
    // A native child such as an edit counts as the form's own, so focus moving between the two is
    // logged as "us".
    const bool ours = other_window && (other_window == window || is_child(window, other_window));
    // The message name is cut at the first space: "WM_SETFOCUS hwnd=" with "from" gives
    // "WM_SETFOCUS from us".
    skin_log(std::wstring(what).substr(0, std::wstring(what).find(L' ')) + L" " + direction +
             (ours ? L" us\n" : L" another app\n"));
}

void FormImpl::on_close() {
    skin_log(std::to_wstring(Clock::tick_count()) + L" WM_CLOSE received\n");
    const WindowId window = get_window();
    // A popup closes without asking can_close and hands the focus back to its parent's window.
    if (m_popup) {
        Form* parent = m_form->get_parent_form();
        set_focus(parent != nullptr ? parent->get_window() : kNoWindow);
        post_message(window, WM_USER_CLOSE, 0, 0);
        return;
    }
    if (!m_form->can_close()) {
        return;
    }
    // Posted rather than sent, so the handling of WM_CLOSE is finished before the form counts as
    // closed. A refusal by can_close returns above this, leaving the window shown and nothing
    // posted.
    post_message(window, WM_USER_CLOSE, 0, 0);
    const WindowId parent = get_parent(window);
    if (parent) {
        // The parent comes forward before this window is hidden; hiding the active window first
        // would let the system choose which one to activate.
        set_foreground_window(parent);
    }
    show_window(window, ShowCommand::Hide);
}

// The messages the form's window answers itself, each with its handler.
const std::vector<FormImpl::HandledMessage>& FormImpl::handled_messages() {
    // Built once, on first use. The search stops at the first match, so a second entry for the
    // same message would never run.
    static const std::vector<HandledMessage> messages{
        {WM_SETFOCUS, &FormImpl::handle_set_focus},
        {WM_KILLFOCUS, &FormImpl::handle_kill_focus},
        {WM_CLOSE, &FormImpl::handle_close},
        {WM_ERASEBKGND, &FormImpl::handle_erase_background},
        {WM_IME_COMPOSITION, &FormImpl::handle_ime_composition},
        {WM_PAINT, &FormImpl::handle_paint},
        {WM_SIZE, &FormImpl::handle_size},
        {WM_ACTIVATE, &FormImpl::handle_activate},
        {WM_WININICHANGE, &FormImpl::handle_setting_change},
        {WM_USER_WININICHANGE, &FormImpl::handle_setting_change},
        {WM_COPYDATA, &FormImpl::handle_copy_data},
        {WM_KEYDOWN, &FormImpl::handle_key_down},
        {WM_SYSKEYDOWN, &FormImpl::handle_key_down},
        {WM_CHAR, &FormImpl::handle_char},
        {WM_KEYUP, &FormImpl::handle_key_up},
        {WM_SYSKEYUP, &FormImpl::handle_key_up},
        {WM_USER_KEY, &FormImpl::handle_user_key},
        {WM_COMMAND, &FormImpl::handle_command},
        {WM_INITMENUPOPUP, &FormImpl::handle_init_menu_popup},
        {WM_HOTKEY, &FormImpl::handle_hotkey},
        {WM_TIMER, &FormImpl::handle_timer},
        {WM_MOUSEMOVE, &FormImpl::handle_mouse_move},
        {WM_LBUTTONDOWN, &FormImpl::handle_left_down},
        {WM_LBUTTONUP, &FormImpl::handle_left_up},
        {WM_LBUTTONDBLCLK, &FormImpl::handle_left_double_click},
        {WM_MOUSEWHEEL, &FormImpl::handle_mouse_wheel},
        {WM_CAPTURECHANGED, &FormImpl::handle_capture_changed},
        {WM_USER_CLOSE, &FormImpl::handle_user_close},
    };
    return messages;
}

LResult FormImpl::handle_message(uint32_t message, WParam wparam, LParam lparam, bool* call_default) {
    if (m_form == nullptr) {
        return 0;  // being built or torn down: the default procedure answers
    }
    // The form as the message found it: a handler may see the window leave its form.
    Form& form = *m_form;
    for (const HandledMessage& entry : handled_messages()) {
        if (entry.message == message) {
            // A returned value ends the message with that result and skips the menu update;
            // nullopt goes on to it. The call_default flag is separate: handle_paint clears it yet
            // returns nullopt.
            if (const MessageAnswer answer = (this->*entry.handle)({form, wparam, lparam, call_default})) {
                return *answer;
            }
            break;
        }
    }
    // Messages outside the table come here too. The member is tested again, not the saved
    // reference, because a handler may have detached the form.
    if (m_form != nullptr && m_form->get_menu_main() != nullptr) {
        menu_manager().update(m_form);
    }
    return 0;
}

FormImpl::MessageAnswer FormImpl::handle_set_focus(const FormMessage& m) {
    if (is_smartphone()) {
        log_focus_change(L"WM_SETFOCUS hwnd=", L" old_hwnd=", m.wparam, L"from");
    }
    *m.call_default = false;
    return 0;
}

FormImpl::MessageAnswer FormImpl::handle_kill_focus(const FormMessage& m) {
    if (is_smartphone()) {
        log_focus_change(L"WM_KILLFOCUS hwnd=", L" new_hwnd=", m.wparam, L"to");
    }
    return std::nullopt;
}

FormImpl::MessageAnswer FormImpl::handle_close(const FormMessage& m) {
    // The default procedure would destroy the window on WM_CLOSE, so it is kept out even when the
    // form refuses to close.
    on_close();
    *m.call_default = false;
    return 0;
}

FormImpl::MessageAnswer FormImpl::handle_erase_background(const FormMessage& m) {
    *m.call_default = false;
    // Nonzero tells the system the background is done; paint covers the whole client area, so a
    // separate erase would only flicker.
    return 1;
}

// Composed text: lParam carries GCS_RESULTSTR, wParam points to the terminated string.
FormImpl::MessageAnswer FormImpl::handle_ime_composition(const FormMessage& m) {
    if ((m.lparam & kGcsResultString) != 0 && m.wparam != 0) {
        m.form.on_text(reinterpret_cast<const wchar_t*>(m.wparam));
    }
    return 0;
}

FormImpl::MessageAnswer FormImpl::handle_paint(const FormMessage& m) {
    paint();
    *m.call_default = false;
    // Painting is complete, so the default procedure is not wanted, but nullopt still lets the
    // menu update run.
    return std::nullopt;
}

FormImpl::MessageAnswer FormImpl::handle_size(const FormMessage& m) {
    if (m.wparam != kSizeMinimized) {
        // The low word is the width and the high word the height: 0x010C00F0 means 240 by 268. The
        // form is resized first because repaint_all takes the dirty size from it. A minimized
        // window keeps its old layout.
        m.form.resize({0, 0}, {static_cast<int>(low_word(m.lparam)), static_cast<int>(high_word(m.lparam))});
        repaint_all();
    }
    return std::nullopt;
}

FormImpl::MessageAnswer FormImpl::handle_activate(const FormMessage& m) {
    if (low_word(m.wparam) == WA_INACTIVE) {
        m.form.set_active(false);
        return std::nullopt;
    }
    // Being activated by a click or in any other way counts the same; only WA_INACTIVE takes the
    // branch above.
    m.form.set_active(true);
    m.form.place_window();
    menu_manager().set_visible(&m.form, is_window_visible(get_window()));
    // A Smartphone keeps the focus in a native edit of the form rather than on the form.
    if (is_smartphone() && m.form.take_native_focus()) {
        *m.call_default = false;
    }
    return std::nullopt;
}

FormImpl::MessageAnswer FormImpl::handle_setting_change(const FormMessage& m) {
    if (m.wparam == 0x3002 || m.wparam == 47) {
        // The command goes before the placement, so what the form changes in answer is already in
        // force when the window is placed.
        m.form.on_command(L"#ScreenResolution#");
        m.form.place_window();
    } else if (m.wparam == 224) {
        m.form.place_window();
    }
    return std::nullopt;
}

FormImpl::MessageAnswer FormImpl::handle_copy_data(const FormMessage& m) {
    const auto* data = reinterpret_cast<const CopyData*>(m.lparam);
    if (data != nullptr && data->data == 0) {
        // Rounding down to an even count drops half a character at the end: 7 bytes become 6,
        // which is three UTF-16 units.
        const std::string bytes(static_cast<const char*>(data->bytes), data->size / 2 * 2);
        m.form.on_copy_data(decode_utf16le(bytes));
    }
    return std::nullopt;
}

// A Smartphone's keys come straight to the form; a Pocket PC's come re-sent as WM_USER+2.
FormImpl::MessageAnswer FormImpl::handle_key_down(const FormMessage& m) {
    if (is_smartphone()) {
        m.form.on_keydown(map_virtual_key(static_cast<uint32_t>(m.wparam)));
    }
    return std::nullopt;
}

FormImpl::MessageAnswer FormImpl::handle_char(const FormMessage& m) {
    // Control characters such as Backspace (8) and Enter (13) are not text; they reach the form as
    // key presses.
    if (is_smartphone() && m.wparam >= 32) {
        m.form.on_text(std::wstring(1, static_cast<wchar_t>(m.wparam)));
    }
    return std::nullopt;
}

FormImpl::MessageAnswer FormImpl::handle_key_up(const FormMessage& m) {
    // Unlike presses, releases are taken directly on both kinds of device.
    m.form.on_keyup(map_virtual_key(static_cast<uint32_t>(m.wparam)));
    return std::nullopt;
}

// A Pocket PC's key, re-sent with its character: the text first, the key when the text was not taken.
FormImpl::MessageAnswer FormImpl::handle_user_key(const FormMessage& m) {
    // A Smartphone has already handled the key in handle_key_down and handle_char, so acting here
    // would count it twice.
    if (is_smartphone()) {
        return std::nullopt;
    }
    bool handled = false;
    // Zero means the key has no character, so it goes straight to on_keydown.
    if (m.lparam != 0) {
        handled = m.form.on_text(std::wstring(1, static_cast<wchar_t>(m.lparam)));
    }
    if (!handled) {
        m.form.on_keydown(map_virtual_key(static_cast<uint32_t>(m.wparam)));
    }
    return std::nullopt;
}

FormImpl::MessageAnswer FormImpl::handle_command(const FormMessage& m) {
    // For a window without a menu bar this ends in NoMenuBar and does nothing.
    menu_manager().on_command(&m.form, m.wparam, m.lparam);
    return std::nullopt;
}

FormImpl::MessageAnswer FormImpl::handle_init_menu_popup(const FormMessage& m) {
    menu_manager().on_init_menu_popup(&m.form, m.wparam, m.lparam);
    return std::nullopt;
}

FormImpl::MessageAnswer FormImpl::handle_hotkey(const FormMessage& m) {
    menu_manager().on_hotkey(&m.form, m.wparam, m.lparam);
    return std::nullopt;
}

FormImpl::MessageAnswer FormImpl::handle_timer(const FormMessage& m) {
    m.form.on_timer_broadcast(static_cast<int>(m.wparam));
    return std::nullopt;
}

FormImpl::MessageAnswer FormImpl::handle_mouse_move(const FormMessage& m) {
    m.form.on_mouse_move(point_of(m.lparam));
    return std::nullopt;
}

// A tap-and-hold the platform recognises is the right button's press and release.
FormImpl::MessageAnswer FormImpl::handle_left_down(const FormMessage& m) {
    const Point p = point_of(m.lparam);
    // The platform is asked only where the form wants gestures. A recognised hold never enters
    // m_held, so the left button-up that may follow is not passed to the form.
    if (m.form.wants_gestures(p) && recognize_gesture(get_window(), {p.x, p.y}) == kGestureContextMenu) {
        m.form.on_right_down(p, false);
        m.form.on_right_up(p, false);
    } else {
        button_down(PenButton::Left, p, false);
    }
    return std::nullopt;
}

FormImpl::MessageAnswer FormImpl::handle_left_up(const FormMessage& m) {
    button_up(PenButton::Left, point_of(m.lparam));
    return std::nullopt;
}

FormImpl::MessageAnswer FormImpl::handle_left_double_click(const FormMessage& m) {
    // The second press of a double click arrives as this message in place of WM_LBUTTONDOWN, so it
    // must hold the button and take the capture like any press.
    button_down(PenButton::Left, point_of(m.lparam), true);
    return std::nullopt;
}

FormImpl::MessageAnswer FormImpl::handle_mouse_wheel(const FormMessage& m) {
    // The high word is signed: 0xFF88 is -120, one notch back, giving -1. Division drops part
    // notches, so 60 gives 0.
    const auto delta = static_cast<int16_t>(static_cast<uint16_t>(m.wparam >> 16));
    // Wheel messages carry screen coordinates, unlike the other mouse messages handled here.
    const device::Point client = device::screen_to_client(get_window(), point_from_lparam(m.lparam));
    m.form.on_mouse_wheel({client.x, client.y}, delta / device::WHEEL_DELTA);
    return std::nullopt;
}

FormImpl::MessageAnswer FormImpl::handle_capture_changed(const FormMessage& m) {
    on_capture_changed(m.lparam);
    return std::nullopt;
}

FormImpl::MessageAnswer FormImpl::handle_user_close(const FormMessage& /*m*/) {
    // Only records the close; the window itself lives until this object is destroyed.
    m_closed = true;
    return std::nullopt;
}

}  // namespace skinner
