#pragma once
// What changed since the views last looked: four flags and a path for the explorer to select. The
// document collects them in a pending notice; `Document::notify` merges the caller's flags into it and
// hands one notice to every view.
#include <string>

struct ChangeNotice {
    ChangeNotice() = default;
    ChangeNotice(bool selection, bool position, bool state, bool volume)
        : selection_changed(selection),
          position_changed(position),
          state_changed(state),
          volume_changed(volume) {}

    bool operator==(const ChangeNotice&) const = default;

    bool selection_changed = false;  // the explorer's selection or list; commands are evaluated again
    bool position_changed = false;   // the play or record position, or the bookmarks
    bool state_changed = false;      // play, record or pause state, settings, input, voice activation
    bool volume_changed = false;
    std::wstring text;  // a file the explorer should select (a recording just finished), else empty
};

// One flag each, for callers that report a single kind of change.
inline const ChangeNotice kSelectionChanged(true, false, false, false);
inline const ChangeNotice kPositionChanged(false, true, false, false);
inline const ChangeNotice kStateChanged(false, false, true, false);
inline const ChangeNotice kVolumeChanged(false, false, false, true);
