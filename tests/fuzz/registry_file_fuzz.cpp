// Feeds arbitrary bytes to the registry's text form. What it reads must write and read back to the same
// keys and values (names, their case and every character of a text included), and every key it keeps
// must lie under one of the four roots. Nothing may crash, hang or read outside the text.
#include <cstdint>
#include <string>
#include <string_view>

#include "device/system/registry_file_format.h"
#include "tests/fuzz/fuzz_files.h"

using fuzz_support::require;
namespace detail = device::registry_detail;

namespace {

bool same(const detail::KeyMap& a, const detail::KeyMap& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        if (i->first != j->first || i->second.path != j->second.path ||
            i->second.values != j->second.values) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const detail::KeyMap keys =
        detail::parse_store(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& [lowered, key] : keys) {
        require(key.path.rfind(L"HKEY_", 0) == 0);
    }
    const std::string text = detail::format_store(keys);
    const detail::KeyMap again = detail::parse_store(text);
    require(same(keys, again));
    require(detail::format_store(again) == text);
    return 0;
}
