#pragma once
// The message box of last resort, used by the fatal-error reporter from any thread.
//
// The text and the caption always go to standard error. When a presenter is installed they are then
// handed to it, and the call returns when it does: the window layer installs one that shows the box on
// the device screen and waits for OK; tests install one that records what it was given. Without a
// presenter (no device screen, or none yet) standard error is all there is.
//
// The presenter runs on the calling thread, which may be an audio thread: a presenter that draws on
// the device screen must hand the box to the UI thread itself and wait there for it to close.
#include <functional>
#include <string>

namespace device {

using MessageBoxPresenter = std::function<void(const std::wstring& text, const std::wstring& caption)>;

// Returns the presenter that was installed before; pass an empty function to remove it.
MessageBoxPresenter set_message_box_presenter(MessageBoxPresenter presenter);
void show_message_box(const std::wstring& text, const std::wstring& caption);

// Ends the process at once with `code`: no destructors, no unwinding, no exit handlers, as the
// handheld's process termination did. Flush what must survive first.
[[noreturn]] void terminate_process(int code);

}  // namespace device
