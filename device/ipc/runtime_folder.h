#pragma once
// The per-user folder for the program's locks and sockets: $TAMBERLIVOXEN_RUNTIME_DIR when set (tests
// give each run its own), else "tamberlivoxen" in $XDG_RUNTIME_DIR, else "tamberlivoxen-<uid>" in the
// temporary folder. The folder is made with mode 0700 and must belong to the user: another user's folder
// under that name is refused (empty result), so no one else can reach the program's sockets.
#include <string>

namespace device {

std::string runtime_folder();

}  // namespace device
