/*
 * Writes the box's text to standard error, then hands it to the installed presenter, if there is
 * one. The presenter is one global under a mutex. Scoped objects swap theirs in and put the
 * previous one back, so they must end in reverse order of their construction.
 */
#include "device/system/message_box.h"

#include <unistd.h>

#include <mutex>
#include <utility>

#include "device/base/text_encoding.h"

namespace device {
namespace {

std::mutex g_mutex;
MessageBoxPresenter g_presenter;

void write_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            return;
        }
        done += static_cast<size_t>(n);
    }
}

}  // namespace

ScopedMessageBoxPresenter::ScopedMessageBoxPresenter(MessageBoxPresenter presenter) {
    std::lock_guard lock(g_mutex);
    m_previous = std::exchange(g_presenter, std::move(presenter));
}

ScopedMessageBoxPresenter::~ScopedMessageBoxPresenter() {
    std::lock_guard lock(g_mutex);
    g_presenter = std::move(m_previous);
}

void show_message_box(const std::wstring& text, const std::wstring& caption) {
    // One write, so the lines of two threads' boxes do not mix.
    write_all(STDERR_FILENO, encode_ansi(caption) + ": " + encode_ansi(text) + "\n");
    MessageBoxPresenter presenter;
    {
        // Copied so that it runs outside the lock: a presenter that waits for OK holds up no other
        // thread, and may itself call in here.
        std::lock_guard lock(g_mutex);
        presenter = g_presenter;
    }
    if (presenter) {
        presenter(text, caption);
    }
}

void terminate_process(int code) {
    ::_exit(code);
}

}  // namespace device
