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

// Puts a presenter in place for as long as it stands; the one before is back when it ends.
class ScopedMessageBoxPresenter {
  public:
    explicit ScopedMessageBoxPresenter(MessageBoxPresenter presenter);
    ~ScopedMessageBoxPresenter();
    ScopedMessageBoxPresenter(const ScopedMessageBoxPresenter&) = delete;
    ScopedMessageBoxPresenter& operator=(const ScopedMessageBoxPresenter&) = delete;

  private:
    MessageBoxPresenter m_previous;
};
void show_message_box(const std::wstring& text, const std::wstring& caption);

// Ends the process at once with `code`: no destructors, no unwinding, no exit handlers, as the
// handheld's process termination did. Flush what must survive first.
[[noreturn]] void terminate_process(int code);

}  // namespace device
