#include "foundation/device_log_route.h"

#include <string>

#include "foundation/log.h"

namespace os {

DeviceLogRoute::DeviceLogRoute()
    : m_sink([](std::wstring_view line) {
          // One write, so another thread's line cannot land between the text and its line end.
          const std::wstring text = std::wstring(line) + L"\n";
          auto& stream = log();
          stream.write(text.data(), text.data() + text.size());
          stream.flush();
      }) {}

}  // namespace os
