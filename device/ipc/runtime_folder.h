#pragma once
// The per-user folder for the program's locks and sockets: $TAMBERLIVOXEN_RUNTIME_DIR when set (tests
// give each run its own), else "tamberlivoxen" in $XDG_RUNTIME_DIR, else "tamberlivoxen-<uid>" in the
// temporary folder. The folder is made with mode 0700. One that exists already is used only when it is a
// real folder (not a link) of this user with no access for others; it is never changed, since a name that
// points at a shared folder ($XDG_RUNTIME_DIR itself, /tmp) must not make that folder private. Anything
// else is refused, so no one else can reach the program's sockets.
//
// Refused in $XDG_RUNTIME_DIR or the temporary folder (another user may make "/tmp/tamberlivoxen-<uid>"
// before us), the folder falls back to "tamberlivoxen-runtime" in the user's cache folder
// ($XDG_CACHE_HOME, else $HOME/.cache), which no one else can make: without any folder the single-
// instance check would be off. The refusal is returned for the log (the layer does not log).
#include <string>

namespace device {

struct RuntimeFolder {
    std::string path;     // empty when no private folder could be had
    std::string problem;  // why the usual folder is not used; empty when it is
};

RuntimeFolder find_runtime_folder();
// find_runtime_folder().path
std::string runtime_folder();

}  // namespace device
