/*
 * Runs the message loops of forms, both modal and plain, and drains the queue on request. Each
 * message goes through process_message, which dispatches it and, off the Smartphone, follows key
 * input with a WM_USER_KEY to the same window. A form's loop ends when its FormImpl reports itself
 * closed or when WM_QUIT arrives, and a quit is posted again so that the enclosing loops end too.
 */
#include "skinner/forms/message_loop.h"

#include <algorithm>
#include <optional>

#include "device/shell/shell.h"
#include "device/window/message_queue.h"
#include "device/window/window.h"
#include "skinner/forms/form.h"
#include "skinner/forms/form_impl.h"
#include "skinner/forms/menu_manager_impl.h"
#include "skinner/forms/platform.h"

namespace skinner {

using namespace device;

namespace {

bool g_ending_every_loop = false;

// Control characters are passed on as 0: Enter (13) gives 0, while 'a' gives 97.
LParam character_param(uint32_t c) {
    return c < 32 ? 0 : static_cast<LParam>(c);
}

// SetForegroundWindow on the window, or on the dialog that disabled it.
void bring_to_foreground(WindowId window) {
    if (is_window_enabled(window)) {
        set_foreground_window(window);
        return;
    }
    // A disabled window is taken to have an enabled top-level child in front of it; when none is
    // found, the foreground stays as it is.
    for (WindowId top : get_top_level_windows()) {
        if (get_parent(top) == window && is_window_enabled(top)) {
            set_foreground_window(top);
            return;
        }
    }
}

// Runs until the form's window has processed its close, or WM_QUIT.
void run_until_closed(FormImpl* impl) {
    Message msg;
    while (!impl->is_closed()) {
        const int got = get_message(msg);
        // 0 is WM_QUIT and a negative result is a failure; both end the loop, but only the quit is
        // passed outwards.
        if (got <= 0) {
            if (got == 0) {
                post_quit_message(static_cast<int>(msg.wparam));  // for the loops around this one
            }
            break;
        }
        process_message(msg);
    }
    impl->clear_closed();
}

}  // namespace

bool process_message(const Message& message) {
    const bool posted_character = translate_message(message);
    dispatch_message(message);
    // The window has already handled its close in the dispatch above; false tells pump_messages to
    // stop, while run_until_closed looks at the closed flag instead.
    if (message.message == WM_USER_CLOSE) {
        refresh_shell();
        return false;
    }
    if (!is_smartphone()) {
        if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) {
            // Only the character that translate_message has just posted: a lone character typed later
            // stays an input of its own.
            uint32_t character = 0;
            Message next;
            const uint32_t kind = message.message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
            if (posted_character && peek_message(next, message.window, kind, kind, PeekMode::Remove)) {
                character = static_cast<uint32_t>(next.wparam);
            }
            send_message(message.window, WM_USER_KEY, message.wparam, character_param(character));
        } else if (message.message == WM_CHAR) {
            send_message(message.window, WM_USER_KEY, message.wparam,
                         character_param(static_cast<uint32_t>(message.wparam)));
        }
    }
    refresh_shell();
    return true;
}

ModalDisabler::ModalDisabler(Form* form) {
    for (Form* other : Form::get_form_list()) {
        if (other == form || other->get_impl() == nullptr || other->get_impl()->is_popup()) {
            continue;
        }
        // Only windows disabled here are recorded, so a nested modal loop does not re-enable what
        // an outer one disabled.
        if (is_window_enabled(other->get_window())) {
            enable_window(other->get_window(), false);
            m_disabled.push_back(other);
        }
    }
}

ModalDisabler::~ModalDisabler() {
    // A form may be destroyed while the loop runs, so its pointer is looked up in the live list
    // before it is used.
    const auto& live = Form::get_form_list();
    for (Form* other : m_disabled) {
        if (std::find(live.begin(), live.end(), other) != live.end()) {
            enable_window(other->get_window(), true);
        }
    }
}

void run_modal_loop(Form* form) {
    FormImpl* impl = form->get_impl();
    {
        // The inner scope re-enables the other forms before the parent is brought forward; a
        // parent still disabled would not be activated itself.
        std::optional<ModalDisabler> disabler;
        if (form->get_parent_form() != nullptr) {
            disabler.emplace(form);
        }
        if (form->get_menu_main() != nullptr) {
            impl->menu_manager().update(form);
        }
        impl->clear_closed();  // a close processed before the loop began is not this loop's
        refresh_shell();
        run_until_closed(impl);
    }
    Form* parent = form->get_parent_form();
    if (parent != nullptr && is_window_visible(parent->get_window())) {
        bring_to_foreground(parent->get_window());
    }
    refresh_shell();
}

void run_message_loop(Form* form) {
    refresh_shell();
    run_until_closed(form->get_impl());
    refresh_shell();
}

void pump_messages() {
    Message msg;
    while (peek_message(msg, kNoWindow, 0, 0, PeekMode::Remove)) {
        // Taking the quit off the queue would hide it from the running loops, so it is posted
        // back.
        if (msg.message == WM_QUIT) {
            post_quit_message(static_cast<int>(msg.wparam));
            return;
        }
        if (!process_message(msg)) {
            return;
        }
    }
}

// A quit that every loop hands on to the one around it: it stays pending until the last loop has seen it.
void end_every_loop() {
    g_ending_every_loop = true;
    post_quit_message(0);
}

bool is_ending_every_loop() {
    return g_ending_every_loop;
}

void stop_ending_every_loop() {
    g_ending_every_loop = false;
    Message quit;
    // Drains quits still pending, which would otherwise end the next loop at once.
    while (peek_message(quit, kNoWindow, WM_QUIT, WM_QUIT, PeekMode::Remove)) {
    }
}

}  // namespace skinner
