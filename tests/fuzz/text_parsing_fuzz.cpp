// Feeds arbitrary text to the number, boolean, word, line and date readers: none may read outside the
// range, every position they return lies inside it, and a date they accept prints back to the same
// six numbers.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "device/base/text_encoding.h"
#include "foundation/date_time.h"
#include "foundation/text_parsing.h"

namespace {

void check_position(const wchar_t* position, const wchar_t* first, const wchar_t* last) {
    if (position != nullptr && (position < first || position > last)) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Exactly sized, so a read past the end is caught by the address sanitizer.
    const std::wstring decoded = device::decode_ansi(std::string(reinterpret_cast<const char*>(data), size));
    const wchar_t* first = decoded.data();
    const wchar_t* last = first + decoded.size();

    int number = 0;
    check_position(liba::text_to_int(number, first, last), first, last);
    double real = 0;
    check_position(liba::text_to_double(real, first, last), first, last);
    bool flag = false;
    check_position(liba::text_to_bool(flag, first, last), first, last);
    std::wstring piece;
    for (const wchar_t* at = first; at != last;) {
        const wchar_t* next = liba::read_line(piece, at, last);
        check_position(next, first, last);
        if (next == at)
            std::abort();  // must make progress
        at = next;
    }
    check_position(liba::read_word(piece, first, last), first, last);

    DateTime date;
    const wchar_t* end = date.from_text(first, last);
    check_position(end, first, last);
    if (end != nullptr) {
        std::string text;
        date.to_text(text);
        DateTime again;
        const std::wstring wide(text.begin(), text.end());
        if (again.from_text(wide.data(), wide.data() + wide.size()) == nullptr || !(again == date)) {
            std::abort();
        }
    }
    return 0;
}
