/*
 * `open` marks the object active and starts the desktop's opener; the opener's end arrives through
 * a callback that stores the result and completes the object, and `run` then logs and reports a
 * failure. The two sides share a `Watch`, whose lock guards `owner` and `end`. Clearing `owner` is
 * what cuts a callback off from this object.
 */
#include "foundation/document_opener.h"

#include <mutex>
#include <utility>

#include "device/base/text_encoding.h"
#include "device/system/desktop_opener.h"
#include "foundation/log.h"
#include "foundation/path_macros.h"

// What one opening came to. The waiting thread fills it and completes the opener unless the opener has
// stopped watching (`owner` null), so a late end never reaches an opener that is gone or busy elsewhere.
struct DocumentOpener::Watch {
    std::mutex lock;
    DocumentOpener* owner = nullptr;
    std::wstring path;
    device::ProgramEnd end;
};

DocumentOpener::DocumentOpener(std::function<void(const std::wstring& path)> failed)
    : m_failed(std::move(failed)) {}

DocumentOpener::~DocumentOpener() {
    cancel();
}

void DocumentOpener::open(const std::wstring& path) {
    cancel();
    m_watch = std::make_shared<Watch>();
    m_watch->owner = this;
    m_watch->path = expand_path_macros(path);
    os::log() << L"open_document(" << m_watch->path << L")\n";
    // Marked before the opener starts, because its callback may come from the other thread before
    // the call below has returned.
    set_active();
    // The callback holds its own reference to the watch, so the watch outlives this object if the
    // opener ends late.
    device::open_with_desktop_watched(m_watch->path, [watch = m_watch](const device::ProgramEnd& end) {
        const std::lock_guard<std::mutex> hold(watch->lock);
        if (watch->owner != nullptr) {
            watch->end = end;
            // Called with the lock held, so `DoCancel` cannot clear `owner`, and the object cannot
            // go away, between the test and this call.
            watch->owner->complete();
        }
    });
}

void DocumentOpener::run() {
    std::wstring path;
    device::ProgramEnd end;
    {
        const std::lock_guard<std::mutex> hold(m_watch->lock);
        m_watch->owner = nullptr;
        path = m_watch->path;
        end = m_watch->end;
    }
    if (end.succeeded()) {
        return;
    }
    std::wstring errors = device::decode_ansi(end.errors);
    // Only line ends at the tail are dropped, as the log entry adds its own; those between lines
    // of the output stay.
    while (!errors.empty() && (errors.back() == L'\n' || errors.back() == L'\r')) {
        errors.pop_back();
    }
    os::log() << L"open_document(" << path << L") failed, exit code " << end.exit_code << L": " << errors
              << L"\n";
    if (m_failed) {
        // The handler may call `open` again, which replaces `m_watch`; `path` is a local copy and
        // stays valid.
        m_failed(path);
    }
}

void DocumentOpener::DoCancel() {
    {
        const std::lock_guard<std::mutex> hold(m_watch->lock);
        m_watch->owner = nullptr;
    }
    // The scheduler's `cancel` waits for a completion, and with `owner` cleared the callback will
    // no longer send one.
    complete();
}
