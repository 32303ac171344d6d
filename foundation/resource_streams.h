#pragma once
// The byte-stream faces that every file the program reads or writes goes through: a seekable reader
// and a seekable writer, each carrying an error list (error_base.h).
//
// Sizes and positions are 64-bit byte counts from the start of the stream; one read or write moves at
// most an int's worth. `ResourceReaderWriterBase` joins both faces with one effective error list, the
// reader face's: an error added through either face lands there, and both faces test it.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/error_base.h"

namespace liba {

class StreamReader : public ErrorBase {
  public:
    // Bytes read (fewer at the end), 0 on failure or for n <= 0.
    virtual int read(void* buffer, int n) = 0;
    // Moves by `distance` bytes (negative: back); the distance actually moved.
    virtual int64_t skip(int64_t distance) = 0;
    virtual int64_t size() = 0;
    virtual bool seek(int64_t position) = 0;
    virtual int64_t position() = 0;
};

class ResourceReader : public StreamReader {};

class StreamWriter : public ErrorBase {
  public:
    // Bytes written, 0 on failure or for n <= 0.
    virtual int write(const void* data, int n) = 0;
    virtual int64_t size() = 0;
    virtual bool seek(int64_t position) = 0;
    virtual int64_t position() = 0;
};

class ResourceWriter : public StreamWriter {};

class ResourceReaderWriterBase : public ResourceReader, public ResourceWriter {
  public:
    void add_error(const std::wstring& text) override { ResourceReader::add_error(text); }
    const std::vector<std::wstring>& errors() const { return ResourceReader::errors(); }
    bool has_error() const { return ResourceReader::has_error(); }
};

}  // namespace liba
