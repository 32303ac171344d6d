#pragma once
// Reads stored (uncompressed) entries of a zip archive, such as a skin file, one entry at a time.
//
// The archive is walked through its local file headers from the start, one after the other; the
// central directory is never read. The walk ends at the first record that is not a local header, at
// the first entry that is not stored (compressed, encrypted, or written with a data descriptor so its
// sizes are not in the header), and at an entry whose data would run past the end of the archive.
// The current entry reads as a stream (resource_streams.h) whose positions count from the entry's
// first data byte; reads, skips and seeks never leave the entry, whatever the archive's numbers say.
// A missing archive is not an error of its own: walks simply find nothing.
//
// `find` remembers the headers its walks have passed, so loading a skin's pictures one by one costs one
// walk in all instead of one per picture; what it answers, and which entry it leaves current, is what a
// walk from the start would give. The archive is taken not to change while the object reads it.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "foundation/file.h"
#include "foundation/resource_streams.h"

namespace liba {

class ZipFile : public ResourceReaderWriterBase {
  public:
    explicit ZipFile(const std::wstring& archive_path);
    ~ZipFile() override;
    ZipFile(const ZipFile&) = delete;
    ZipFile& operator=(const ZipFile&) = delete;

    // Reads the header at the walk's next offset. When it is a stored entry, that entry becomes current
    // and its name is returned (UTF-8, else Windows-1252); otherwise the name is empty and nothing
    // changes.
    std::wstring next_entry();
    void next_entry(std::wstring& name) { name = next_entry(); }
    // Walks from the start until an entry's name equals `name`, "/" and "\" counting as one and case
    // ignored (skins name their pictures as written on the handheld). The entry is then current.
    bool find(const std::wstring& name);

    int read(void* buffer, int n) override;
    int64_t skip(int64_t distance) override;
    // The current entry's size.
    int64_t size() override;
    // Within [0, size]; false (position unchanged) outside it or when the archive cannot seek.
    bool seek(int64_t position) override;
    int64_t position() override;
    // Nothing is ever written.
    int write(const void*, int) override { return 0; }
    // Absolute offset of the current entry's data in the archive.
    int64_t entry_data_offset() const { return m_data_offset; }

  private:
    // Reads the header at m_next_header; when it is a stored entry, makes it current.
    std::wstring read_entry();

    os::File m_archive;
    // Entries a walk from offset 0 has passed: the header offset of the first entry of each name (in the
    // form `find` compares), the last one passed, and where that walk goes on.
    std::unordered_map<std::wstring, int64_t> m_known;
    int64_t m_last_known = -1;
    int64_t m_known_end = 0;
    bool m_known_complete = false;
    int64_t m_archive_size = 0;
    int64_t m_next_header = 0;
    int64_t m_position = 0;
    int64_t m_data_offset = 0;
    int64_t m_size = 0;
};

}  // namespace liba
