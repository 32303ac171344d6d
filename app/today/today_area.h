#pragma once
// The Today link's transfer area: a 1028-byte block shared with the peer, a 4-byte little-endian count
// of payload bytes in use followed by a 1024-byte stack. Records are pushed onto the stack and popped
// from it, the last pushed first. Whichever side opens the area second keeps the count it finds (a peer
// may have pushed its argument before it launched the program).
//
// Every operation first asks whether the area's file may still be touched (device::SharedFile::usable):
// an area cut short, removed or replaced under a running side is refused as a broken count is, never
// read or written (which would fault).
#include <cstddef>
#include <cstdint>

#include "device/ipc/shared_file.h"

namespace today {

constexpr std::size_t kAreaSize = 1028;
constexpr std::size_t kAreaPayload = kAreaSize - 4;

class TodayArea {
  public:
    // Opens (or creates, with count 0) the area in the runtime folder. False when it cannot.
    bool open();
    bool is_open() const { return m_file.is_open(); }
    bool usable() const { return m_file.usable(); }
    // An exchange begins on the file the name gives now: an area that is not usable is opened again.
    bool reopen_if_unusable();
    // Count 0: an exchange starts from an empty stack whatever an earlier one left.
    bool clear();
    // Pushes n bytes; fails, changing nothing, when they do not fit or the count is broken.
    bool write(const void* bytes, std::size_t n);
    // Pops n bytes into `bytes`; fails, changing nothing, when fewer are stacked.
    bool read(void* bytes, std::size_t n);
    // Copies the top n bytes without popping them.
    bool peek(void* bytes, std::size_t n) const;
    // The stored count; kAreaPayload + 1 stands for a broken one.
    uint32_t count() const;

  private:
    // The mapped bytes while they may be touched; null otherwise.
    uint8_t* base() const;
    device::SharedFile m_file;
};

}  // namespace today
