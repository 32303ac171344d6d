// Feeds arbitrary bytes to the zip reader as an archive: walks every entry, reads, seeks and skips
// around in each, and checks that nothing read ever comes from outside the archive's own bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "device/base/text_encoding.h"
#include "foundation/zip_file.h"

namespace {

// The lambda runs once, on the first call, so each input of a run overwrites the same temporary
// file. mkstemp fills in the X's in place, which is why the pattern is a writable array and not a
// string literal.
const std::string& archive_path() {
    static const std::string path = [] {
        char pattern[] = "/tmp/tlx-zip-fuzz-XXXXXX";
        const int fd = mkstemp(pattern);
        if (fd >= 0) {
            // Only the unique name is needed here; the target reopens the file by path for each
            // input.
            close(fd);
        }
        return std::string(pattern);
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = archive_path();
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        return 0;
    }
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    liba::ZipFile archive(device::decode_file_name(path));
    char buffer[512];
    // The cap ends the walk even if the archive's links keep producing names.
    for (int entries = 0; entries < 64; ++entries) {
        const std::wstring name = archive.next_entry();
        if (name.empty()) {
            break;
        }
        const int64_t entry_size = archive.size();
        const int64_t offset = archive.entry_data_offset();
        // With an input of 100 bytes, an entry of 41 bytes at offset 60 ends at 101 and aborts;
        // one of 40 bytes just fits.
        if (entry_size < 0 || offset < 0 || offset + entry_size > static_cast<int64_t>(size)) {
            std::abort();  // an entry reaching outside the archive
        }
        int64_t position = 0;
        for (int step = 0; step < 8; ++step) {
            const int n = archive.read(buffer, sizeof buffer);
            // The range tests come first, so memcmp runs only on bytes that belong to the entry. A
            // read of 0 bytes at the end compares nothing and passes.
            if (n < 0 || n > static_cast<int64_t>(sizeof buffer) || position + n > entry_size ||
                std::memcmp(buffer, data + offset + position, static_cast<size_t>(n)) != 0) {
                std::abort();
            }
            position += n;
            // Steps 0, 3 and 6 go back 7 bytes, the others forward 13. The distance skip reports
            // is added to the local position, which must then agree with the archive's own.
            const int64_t jump = (step % 3 == 0) ? -7 : 13;
            const int64_t moved = archive.skip(jump);
            position += moved;
            if (position < 0 || position > entry_size || archive.position() != position) {
                std::abort();
            }
            // Only a refused seek is checked: it must leave the position where it was.
            if (!archive.seek(entry_size + 1) && archive.position() != position) {
                std::abort();
            }
        }
        archive.find(name);
    }
    return 0;
}
