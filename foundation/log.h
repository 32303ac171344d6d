#pragma once
// The log: an optional UTF-16LE file "%app_full_name%.txt", switched on and off while the program runs by
// the DWORD value "Log" under HKEY_CURRENT_USER\Software\WEXA.
//
// The file starts with the byte-order mark FF FE and then holds exactly the characters written: no
// time stamps, no levels, no line ends of its own (callers end their lines with "\n"). It is made anew,
// and so emptied, at the first log call of a run with logging on and each time the switch turns logging
// on again. `os::log` reads the switch at every call, so editing the registry store by hand takes
// effect at the next line.
//
// Threads: any thread may log. Each `write` and `flush` is atomic with respect to the others, so one
// `<<` operand is never torn apart; a line of several operands may interleave with another thread's.
// The stream `os::log` returns stays valid for ever; switching replaces what lies behind it under the
// same lock that writes take, so no thread ever writes into a stream being deleted.
#include <string>

#include "foundation/critical_section.h"
#include "foundation/file.h"
#include "foundation/text_ostream.h"

namespace os {

template <typename Char>
class TextOStreamFile;

// A new UTF-16LE text file (mode 1: created or emptied) starting with FF FE. When it cannot be opened,
// writes and flushes do nothing.
template <>
class TextOStreamFile<wchar_t> : public liba::TextOStream<wchar_t> {
  public:
    explicit TextOStreamFile(const std::wstring& path);
    void write(const wchar_t* first, const wchar_t* last) override;
    void flush() override;
    // The file opened.
    bool is_ok() const { return !m_file.has_error(); }

  private:
    File m_file;
};

template <typename Char>
class Log;

template <>
class Log<wchar_t> : public TextOStreamFile<wchar_t> {
  public:
    explicit Log(const std::wstring& path) : TextOStreamFile<wchar_t>(path) {}
    void write(const wchar_t* first, const wchar_t* last) override;
    void flush() override;

  private:
    liba::CriticalSection m_section;
};

// The process-wide log stream (see above).
liba::TextOStream<wchar_t>& log();

}  // namespace os
