#pragma once
// The byte container of the audio engine: a slice (offset, length) of a reference-counted heap block.
//
// Copies and slices share the block, so handing samples from stage to stage and thread to thread copies
// no bytes and allocates nothing. A holder that wants to change bytes calls `writable_data` (or `fill`,
// `copy_in`), which first gives it a private block holding just its slice when the block is shared
// (copy on write); the other holders keep the old bytes.
//
// Threads: shares of one block may live on different threads at once; the share count is the only
// shared mutable state and changes atomically. One SharedBuffer value is used by one thread at a time.
// Sizes, offsets and lengths are bytes.
#include <cstdint>

class SharedBuffer {
  public:
    // One heap allocation; `data` always points at an array, also for 0 bytes.
    struct Block {
        long share_count = 1;  // changed only through liba::atomic_increment/decrement
        uint8_t* data = nullptr;
        int32_t size = 0;
    };

    // create_empty: a new block of 0 bytes.
    SharedBuffer();
    // create_sized: a new block of n bytes, contents not initialised (n < 0 counts as 0).
    explicit SharedBuffer(int n);
    // create_copy: a new block holding a copy of n bytes (the source may lie inside another buffer).
    SharedBuffer(int n, const void* bytes);
    // share: the same block, offset and length.
    SharedBuffer(const SharedBuffer& other);
    // slice: the same block as other, starting k bytes into other's slice, m bytes long. The caller keeps
    // k + m within other's length; a slice reaching past it is cut back to other's bytes.
    SharedBuffer(const SharedBuffer& other, int k, int m);
    // release.
    ~SharedBuffer();
    // assign: takes other's share before letting go of its own, so self-assignment is safe.
    SharedBuffer& operator=(const SharedBuffer& other);

    static SharedBuffer create_empty() { return SharedBuffer(); }
    static SharedBuffer create_sized(int n) { return SharedBuffer(n); }
    static SharedBuffer create_copy(int n, const void* bytes) { return SharedBuffer(n, bytes); }
    static SharedBuffer slice(const SharedBuffer& other, int k, int m) { return SharedBuffer(other, k, m); }

    // The slice's first byte (block data + offset), for reading.
    const uint8_t* data() const { return m_block->data + m_offset; }
    int length() const { return m_length; }
    int offset() const { return m_offset; }
    bool empty() const { return m_length == 0; }
    const Block* block() const { return m_block; }
    // The block's current share count (a snapshot when other threads hold shares too).
    long share_count() const;

    // Makes the bytes private (copying just the slice when the block is shared) and returns the first.
    uint8_t* writable_data();
    // Sets every byte of the slice to the value.
    void fill(uint8_t value);
    // Copies min(source length, length - position) bytes of the source to this buffer from position on
    // and returns that count; a position outside 0..length copies nothing and returns 0.
    int copy_in(int position, const SharedBuffer& source);

    // Lets go of this buffer's share; returns how many holders remain (0 when the block was freed).
    // The buffer is left holding a new empty block, so it stays usable.
    long release();

  private:
    static Block* new_block(int n);
    static long drop(Block* block);
    void swap(SharedBuffer& other);

    Block* m_block = nullptr;  // never null while the buffer lives
    int32_t m_offset = 0;
    int32_t m_length = 0;
};
