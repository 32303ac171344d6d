#pragma once
// Plugs the program's log into the device layer's diagnostics: while a route stands, every line the
// device layer has to say (a sound device that would not open, a missing font file) is written to
// `os::log` with its line end, and none goes to standard error behind the log's back. The process object
// (os::Application) holds one for the whole run; a test may hold its own. When the route ends, the sink
// that stood before it is back.
#include "device/base/diagnostics.h"

namespace os {

class DeviceLogRoute {
  public:
    DeviceLogRoute();

  private:
    device::ScopedDiagnosticSink m_sink;
};

}  // namespace os
