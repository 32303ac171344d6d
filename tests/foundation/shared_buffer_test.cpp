/*
 * Checks a byte buffer whose copies and slices share one counted block until a holder asks to
 * write. The tests follow block pointers, offsets and share counts to see when a private block is
 * made, and compare bytes to see that other holders keep theirs. Sources mostly come from
 * counting(), where a byte's value is its index, so a copied or shifted range shows where it came
 * from.
 */
#include "foundation/shared_buffer.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace {

// A buffer of n bytes 0, 1, 2, ... (mod 256).
SharedBuffer counting(int n) {
    std::vector<uint8_t> bytes(static_cast<size_t>(n));
    std::iota(bytes.begin(), bytes.end(), uint8_t{0});
    // The vector is destroyed on return, so the buffer has to hold its own copy of the bytes.
    return SharedBuffer(n, bytes.data());
}

std::vector<uint8_t> bytes_of(const SharedBuffer& buffer) {
    return std::vector<uint8_t>(buffer.data(), buffer.data() + buffer.length());
}

TEST(SharedBuffer, DefaultIsEmptyButOwnsABlock) {
    SharedBuffer buffer;
    EXPECT_EQ(buffer.length(), 0);
    // An ASSERT, because the next line dereferences the block.
    ASSERT_NE(buffer.block(), nullptr);
    EXPECT_NE(buffer.block()->data, nullptr);
    EXPECT_EQ(buffer.share_count(), 1);
    EXPECT_NE(buffer.writable_data(), nullptr);
    buffer.fill(7);  // nothing to fill, nothing breaks
}

TEST(SharedBuffer, CopyOnWriteGivesTheWriterItsOwnBlock) {
    SharedBuffer first = counting(16);
    SharedBuffer copy(first);
    EXPECT_EQ(first.block(), copy.block());
    EXPECT_EQ(first.share_count(), 2);
    // Asking for writable bytes is what separates the copy, before the 99 is stored, so the write
    // lands in the new block.
    copy.writable_data()[0] = 99;
    EXPECT_NE(first.block(), copy.block());
    EXPECT_EQ(first.data()[0], 0);  // the first holder's bytes are unchanged
    EXPECT_EQ(copy.data()[0], 99);
    EXPECT_EQ(std::vector<uint8_t>(copy.data() + 1, copy.data() + 16),
              std::vector<uint8_t>(first.data() + 1, first.data() + 16));
    EXPECT_EQ(first.share_count(), 1);
    EXPECT_EQ(copy.share_count(), 1);
}

TEST(SharedBuffer, WritingASliceOfASharedBlockCopiesOnlyTheSlice) {
    SharedBuffer whole = counting(200);
    SharedBuffer part(whole, 100, 50);
    EXPECT_EQ(part.offset(), 100);
    EXPECT_EQ(part.length(), 50);
    EXPECT_EQ(part.data()[0], 100);
    // Two holders share the 200-byte block here, so the slice moves to a new block of just its 50
    // bytes and its offset drops from 100 to 0. The last byte is 100 + 49 = 149.
    uint8_t* bytes = part.writable_data();
    EXPECT_EQ(part.block()->size, 50);
    EXPECT_EQ(part.offset(), 0);
    EXPECT_EQ(bytes[0], 100);
    EXPECT_EQ(bytes[49], 149);
    EXPECT_EQ(whole.share_count(), 1);

    // A slice of a slice counts from the inner slice's first byte.
    SharedBuffer inner(SharedBuffer(whole, 10, 100), 5, 3);
    // Offsets add up: 10 + 5 = 15, so three bytes give 15, 16, 17. The temporary slice is gone by
    // now, and inner keeps the block by its own share.
    EXPECT_EQ(bytes_of(inner), (std::vector<uint8_t>{15, 16, 17}));
}

TEST(SharedBuffer, WritingAnUnsharedBufferCopiesNothing) {
    SharedBuffer whole = counting(64);
    SharedBuffer part(whole, 8, 8);
    whole = SharedBuffer();  // the slice is now the block's only holder
    uint8_t* first = part.writable_data();
    uint8_t* second = part.writable_data();
    EXPECT_EQ(first, second);
    EXPECT_EQ(part.offset(), 8);  // a private block keeps its offset
    EXPECT_EQ(part.block()->size, 64);
}

TEST(SharedBuffer, CopyInCopiesOnlyWhatFits) {
    const struct {
        int length;
        int position;
        int source_length;
        int copied;
    } table[] = {
        {10, 0, 4, 4},  {10, 6, 8, 4},  {10, 10, 3, 0},  // room left is length - position
        {10, 11, 3, 0}, {10, -1, 3, 0},                  // positions outside the buffer copy nothing
        {0, 0, 5, 0},   {10, 2, 0, 0},
    };
    for (const auto& row : table) {
        SharedBuffer target(row.length);
        // The source bytes run from 0 to 7 at most, so 0xEE can only mean a byte that copy_in did
        // not touch.
        target.fill(0xEE);
        const SharedBuffer source = counting(row.source_length);
        EXPECT_EQ(target.copy_in(row.position, source), row.copied) << row.length << " " << row.position;
        for (int i = 0; i < row.length; ++i) {
            // For length 10, position 6 and a source of 8, only 10 - 6 = 4 bytes fit: indexes 6 to
            // 9 hold 0 to 3 and the rest stay 0xEE.
            const bool written = i >= row.position && i < row.position + row.copied;
            EXPECT_EQ(target.data()[i], written ? i - row.position : 0xEE) << i;
        }
    }
}

TEST(SharedBuffer, CopyInFromASliceOfTheSameBlockKeepsTheSource) {
    SharedBuffer whole = counting(10);
    SharedBuffer tail(whole, 5, 5);
    // Both share one block, so whole must take its own before writing; otherwise tail would change
    // as well.
    EXPECT_EQ(whole.copy_in(0, tail), 5);
    EXPECT_EQ(bytes_of(whole), (std::vector<uint8_t>{5, 6, 7, 8, 9, 5, 6, 7, 8, 9}));
    EXPECT_EQ(bytes_of(tail), (std::vector<uint8_t>{5, 6, 7, 8, 9}));
    // Source and target overlap by nine bytes. A plain forward byte loop would smear the first 5
    // over the whole buffer, so the copy has to read each byte before it is overwritten.
    EXPECT_EQ(whole.copy_in(1, whole), 9);  // onto itself, shifted
    EXPECT_EQ(bytes_of(whole), (std::vector<uint8_t>{5, 5, 6, 7, 8, 9, 5, 6, 7, 8}));
}

TEST(SharedBuffer, AssignmentSharesAndSelfAssignmentKeepsTheCount) {
    SharedBuffer a = counting(8);
    SharedBuffer b = counting(3);
    // Kept only for comparing addresses: b was the sole holder, so the block must not be
    // dereferenced after the assignment.
    const SharedBuffer::Block* old_b = b.block();
    b = a;
    EXPECT_EQ(b.block(), a.block());
    EXPECT_NE(b.block(), old_b);
    EXPECT_EQ(a.share_count(), 2);
    SharedBuffer& alias = a;
    a = alias;
    EXPECT_EQ(a.share_count(), 2);
    EXPECT_EQ(bytes_of(a), bytes_of(b));
}

TEST(SharedBuffer, ReleasingOneHolderLeavesTheOthersBytes) {
    SharedBuffer keeper = counting(32);
    {
        SharedBuffer other(keeper);
        SharedBuffer part(keeper, 4, 4);
        EXPECT_EQ(keeper.share_count(), 3);
        // The result is the number of holders left, 3 - 1 = 2. The released buffer is empty, and
        // its destructor must not count down a second time, or the count of 1 after the scope
        // would be wrong.
        EXPECT_EQ(other.release(), 2);
        EXPECT_EQ(other.length(), 0);
    }
    EXPECT_EQ(keeper.share_count(), 1);
    EXPECT_EQ(bytes_of(keeper), bytes_of(counting(32)));
    EXPECT_EQ(keeper.release(), 0);  // last holder: the block is freed (LeakSanitizer checks the rest)
}

TEST(SharedBuffer, SliceBeyondTheSourceIsCutBack) {
    SharedBuffer whole = counting(10);
    // Bytes 8 to 12 are asked for but the source ends at 9, which leaves 2. A start past the end
    // or a negative length gives an empty slice, and a negative start becomes 0.
    EXPECT_EQ(SharedBuffer(whole, 8, 5).length(), 2);
    EXPECT_EQ(SharedBuffer(whole, 12, 5).length(), 0);
    EXPECT_EQ(SharedBuffer(whole, -3, 2).offset(), 0);
    EXPECT_EQ(SharedBuffer(whole, 2, -1).length(), 0);
}

TEST(SharedBuffer, CopyConstructionFromOverlappingBytes) {
    SharedBuffer whole = counting(16);
    SharedBuffer copy(8, whole.data() + 4);
    EXPECT_EQ(bytes_of(copy), bytes_of(SharedBuffer(whole, 4, 8)));
    EXPECT_EQ(SharedBuffer(-5).length(), 0);
}

}  // namespace
