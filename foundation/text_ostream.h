#pragma once
// Wide-text output streams, the sinks of the log, and the `<<` operators that write texts and numbers
// to them. A stream writes exactly the characters it is given: no separators, no line ends of its own.
#include <string>

namespace liba {

template <typename Char>
class TextOStream {
  public:
    virtual ~TextOStream() = default;
    virtual void write(const Char* first, const Char* last) = 0;
    virtual void flush() = 0;
};

// Discards everything (the log while logging is off).
template <typename Char>
class TextOStreamEmpty : public TextOStream<Char> {
  public:
    void write(const Char*, const Char*) override {}
    void flush() override {}
};

using WideOStream = TextOStream<wchar_t>;

WideOStream& operator<<(WideOStream& out, const wchar_t* text);
WideOStream& operator<<(WideOStream& out, std::wstring text);
// Narrow text is "ANSI": UTF-8, or Windows-1252 when it is not valid UTF-8.
WideOStream& operator<<(WideOStream& out, const char* text);
// Decimal ("%d"); the wider integer types too, so that any integer picks an overload of its own.
WideOStream& operator<<(WideOStream& out, int value);
WideOStream& operator<<(WideOStream& out, unsigned value);
WideOStream& operator<<(WideOStream& out, long value);
WideOStream& operator<<(WideOStream& out, unsigned long value);
WideOStream& operator<<(WideOStream& out, long long value);
WideOStream& operator<<(WideOStream& out, unsigned long long value);
// "%f": six decimals, always with a "." (0.500000).
WideOStream& operator<<(WideOStream& out, double value);

}  // namespace liba
