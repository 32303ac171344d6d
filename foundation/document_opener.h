#pragma once
// Opening a document with the desktop's program for it, with a failure told on the UI thread.
//
// On the handheld the shell says so itself when a document has no program to open it; the desktop's
// opener (xdg-open) only writes that to its standard error and exits non-zero. The opener is watched on a
// thread of its own, and its end comes back as an active object's completion, so `failed` runs on the UI
// thread from whichever message loop runs there. The opener's own words go to the log.
//
// One document at a time: a new `open` stops watching the one before (the opener of a document that did
// open may run as long as the program it started). Destroying the object stops watching too. Needs the
// process's active-object scheduler (the application object makes it). UI thread only.
#include <functional>
#include <memory>
#include <string>

#include "foundation/c_active.h"

class DocumentOpener : public CActive {
  public:
    // `failed` is given the path opened (macros expanded) when the desktop could not open it.
    explicit DocumentOpener(std::function<void(const std::wstring& path)> failed);
    ~DocumentOpener() override;

    // `path` may hold path macros; they are expanded here.
    void open(const std::wstring& path);

  protected:
    void run() override;
    void DoCancel() override;

  private:
    struct Watch;  // shared with the thread that waits for the opener

    std::function<void(const std::wstring&)> m_failed;
    std::shared_ptr<Watch> m_watch;
};
