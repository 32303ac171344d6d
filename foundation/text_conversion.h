#pragma once
// Narrow and wide text, and numbers and booleans written as text.
//
// Wide text is std::wstring (UTF-32 in memory). Narrow text is the handheld's "ANSI" text: written as
// UTF-8, read as UTF-8 when the bytes are valid UTF-8 and otherwise byte by byte as Windows-1252. The
// result has as many characters as the conversion gives (no padding, no cut).
//
// Numbers are written with the C conventions ("%d", "%ld", "%f" with six decimals and a '.' point)
// whatever the process locale says: settings and schedule files depend on that.
//
// The append operators live in namespace liba; callers bring them in with `using liba::operator<<;`.
#include <string>
#include <string_view>

#include "foundation/convert.h"

namespace liba {

// Converts [first, last) and assigns it to out; returns last (null only when a conversion fails,
// which these codecs never do; out is then unchanged). An empty range gives an empty text.
const char* ansi_text_to_wstring(std::wstring& out, const char* first, const char* last);
const wchar_t* text_to_ansi_string(std::string& out, const wchar_t* first, const wchar_t* last);

// Appends the widened C string (null counts as empty) to out; the second form returns a new text.
void to_wstring(std::wstring& out, const char* text);
std::wstring to_wstring(const char* text);
// Narrow text of a wide text, as text_to_ansi_string.
std::string to_ansi_string(std::wstring_view text);

// Assign the range [first, last) to out; return last.
const wchar_t* text_to_wstring(std::wstring& out, const wchar_t* first, const wchar_t* last);
const char* text_to_string(std::string& out, const char* first, const char* last);

// A view of a C string up to its terminating zero (null gives an empty view); always true.
bool wide_text_view(std::wstring_view& out, const wchar_t* text);
bool narrow_text_view(std::string_view& out, const char* text);

// "%d", "%ld" and "%f" (six decimals), locale-independent.
std::string int_to_text(int value);
std::string long_to_text(long value);
std::string double_to_text(double value);
// The same, into an out text; always true.
bool double_to_text(std::string& out, double value);

// The boolean texts in table order: reading takes the first row that matches exactly, writing the
// first row with the value.
constexpr std::string_view bool_texts[] = {"true", "false", "True", "False", "TRUE", "FALSE", "1", "0"};
constexpr bool bool_values[] = {true, false, true, false, true, false, true, false};

// "true" or "false"; false (out untouched) for a stored byte other than 0 or 1.
bool bool_to_text(std::string_view& out, bool value);

// Appends the "%d" text; returns the string.
std::wstring& append_number(std::wstring& text, int value);

std::wstring& operator<<(std::wstring& text, const wchar_t* more);
std::string& operator<<(std::string& text, int value);
std::string& operator<<(std::string& text, const wchar_t* more);  // narrowed
std::string& operator<<(std::string& text, const char* more);

}  // namespace liba
