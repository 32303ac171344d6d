#include "foundation/shared_buffer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "foundation/atomic_counter.h"

SharedBuffer::Block* SharedBuffer::new_block(int n) {
    const int size = std::max(n, 0);
    auto block = std::make_unique<Block>();
    block->data = new uint8_t[static_cast<size_t>(size)];  // a failure frees the record on the way out
    block->size = size;
    return block.release();
}

long SharedBuffer::drop(Block* block) {
    const long remaining = liba::atomic_decrement(block->share_count);
    if (remaining == 0) {
        delete[] block->data;
        delete block;
    }
    return remaining;
}

SharedBuffer::SharedBuffer() : m_block(new_block(0)) {}

SharedBuffer::SharedBuffer(int n) : m_block(new_block(n)), m_length(m_block->size) {}

SharedBuffer::SharedBuffer(int n, const void* bytes) : m_block(new_block(n)), m_length(m_block->size) {
    if (m_length > 0) {
        std::memmove(m_block->data, bytes, static_cast<size_t>(m_length));
    }
}

SharedBuffer::SharedBuffer(const SharedBuffer& other)
    : m_block(other.m_block), m_offset(other.m_offset), m_length(other.m_length) {
    liba::atomic_increment(m_block->share_count);
}

SharedBuffer::SharedBuffer(const SharedBuffer& other, int k, int m) : m_block(other.m_block) {
    liba::atomic_increment(m_block->share_count);
    const int start = std::clamp(k, 0, other.m_length);
    m_offset = other.m_offset + start;
    m_length = std::clamp(m, 0, other.m_length - start);
}

SharedBuffer::~SharedBuffer() {
    drop(m_block);
}

SharedBuffer& SharedBuffer::operator=(const SharedBuffer& other) {
    liba::atomic_increment(other.m_block->share_count);
    drop(m_block);
    m_block = other.m_block;
    m_offset = other.m_offset;
    m_length = other.m_length;
    return *this;
}

long SharedBuffer::share_count() const {
    return liba::atomic_read(m_block->share_count);
}

void SharedBuffer::swap(SharedBuffer& other) {
    std::swap(m_block, other.m_block);
    std::swap(m_offset, other.m_offset);
    std::swap(m_length, other.m_length);
}

uint8_t* SharedBuffer::writable_data() {
    // A count of 1 means no other holder exists that could raise it, so the answer cannot go stale;
    // the acquire read orders the other holders' last reads before our writes.
    if (share_count() != 1) {
        SharedBuffer own(m_length, data());
        swap(own);  // `own` now holds the old share and lets it go
    }
    return m_block->data + m_offset;
}

void SharedBuffer::fill(uint8_t value) {
    uint8_t* bytes = writable_data();
    if (m_length > 0) {
        std::memset(bytes, value, static_cast<size_t>(m_length));
    }
}

int SharedBuffer::copy_in(int position, const SharedBuffer& source) {
    if (position < 0 || position > m_length) {
        return 0;
    }
    // Keep the source alive and unchanged even when it shares our block (or is this very buffer).
    const SharedBuffer from(source);
    const int count = std::min(from.m_length, m_length - position);
    uint8_t* bytes = writable_data();
    if (count > 0) {
        std::memmove(bytes + position, from.data(), static_cast<size_t>(count));
    }
    return count;
}

long SharedBuffer::release() {
    Block* empty = new_block(0);
    const long remaining = drop(m_block);
    m_block = empty;
    m_offset = 0;
    m_length = 0;
    return remaining;
}
