#include "foundation/fatal.h"

#include <unistd.h>

#include <cstdio>

void fatal(const std::wstring& place, const std::wstring& message) {
    std::fprintf(stderr, "Zirur: %ls @ %ls\n", message.c_str(), place.c_str());
    std::fflush(stderr);
    _exit(3);
}
