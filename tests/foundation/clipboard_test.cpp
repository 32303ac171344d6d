/*
 * Writes to the clipboard through ClipboardWriter and reads back through ClipboardReader, checking
 * sizes, absent formats and a clipboard held by someone else. Each writer is destroyed before a
 * reader looks, so the two never compete within a test.
 */
#include "foundation/clipboard.h"

#include <cstring>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "device/base/text_encoding.h"
#include "device/system/clipboard.h"

namespace {

constexpr int kUnicodeText = 3;

TEST(Clipboard, UnicodeTextRoundTripsWithItsTerminator) {
    // The encoder adds no terminator, so two zero bytes follow. Five single units and one
    // surrogate pair make 7 units; with the terminator that is 16 bytes, and 16 / 2 - 1 gives 7
    // again.
    const std::string utf16 = device::encode_utf16le(L"caf\u00E9 \U0001F3B5") + std::string(2, '\0');
    {
        auto writer = std::make_unique<ClipboardWriter>(kUnicodeText, utf16.size(), true);
        ASSERT_TRUE(writer->is_valid());
        std::memcpy(writer->data(), utf16.data(), utf16.size());
    }
    auto reader = std::make_unique<ClipboardReader>(kUnicodeText);
    ASSERT_TRUE(reader->is_valid());
    ASSERT_EQ(reader->size(), utf16.size());
    EXPECT_EQ(std::string(static_cast<const char*>(reader->data()), reader->size()), utf16);
    // The edit control takes size / 2 - 1 UTF-16 units.
    EXPECT_EQ(reader->size() / 2 - 1, device::utf16_length(L"caf\u00E9 \U0001F3B5"));
}

TEST(Clipboard, AFormatThatIsNotThereGivesAnInvalidReader) {
    { ClipboardWriter empty(kUnicodeText, 0, true); }
    ClipboardWriter(2, 4, true);  // CF_TEXT only, after emptying
    // Each temporary reader is gone at the end of its statement, before the next one opens the
    // clipboard.
    EXPECT_FALSE(ClipboardReader(kUnicodeText).is_valid());
    EXPECT_TRUE(ClipboardReader(2).is_valid());
    EXPECT_FALSE(ClipboardReader(9).is_valid()) << "no such format index";
}

TEST(Clipboard, WhileSomeoneElseHoldsItNothingIsSetOrRead) {
    { ClipboardWriter(kUnicodeText, 4, true); }
    ASSERT_TRUE(device::clipboard_open());  // another user has it open
    std::thread([] {
        // Had this writer got in, it would have emptied the text and set format 0; the two checks
        // at the end look for exactly those effects.
        ClipboardWriter writer(0, 16, true);
        EXPECT_FALSE(writer.is_valid());
        EXPECT_EQ(writer.data(), nullptr);
        ClipboardReader reader(kUnicodeText);
        EXPECT_FALSE(reader.is_valid());
    }).join();
    device::clipboard_close();
    ClipboardReader reader(kUnicodeText);
    EXPECT_TRUE(reader.is_valid()) << "the blocked writer emptied nothing";
    EXPECT_FALSE(ClipboardReader(0).is_valid()) << "and set nothing";
}

}  // namespace
