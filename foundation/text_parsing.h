#pragma once
// Reading numbers, booleans, words and lines out of wide text.
//
// Every reader takes a range [first, last) and returns the position where it stopped, or null when it
// found nothing it could use. White space is the Unicode space set (tab, LF, VT, FF, CR, blank, and the
// Unicode spaces other than the no-break ones); digits are ASCII 0-9 only. Neither depends on the process
// locale, and no reader looks at a decimal point other than '.'.
#include <string>

#include "foundation/convert.h"

namespace liba {

bool is_space(wchar_t c);
bool is_digit(wchar_t c);

// The first position that is not white space, or last.
const wchar_t* skip_spaces(const wchar_t* first, const wchar_t* last);

// White space, an optional sign, decimal digits. Returns the position after the last digit. An empty or
// blank range, or a sign with nothing after it, gives null and leaves out untouched; otherwise out is
// written (0 when no digit follows, then null is returned). Values beyond the int range saturate at
// INT_MIN or INT_MAX; all the digits are still consumed.
const wchar_t* text_to_int(int& out, const wchar_t* first, const wchar_t* last);

// As text_to_int, then an optional '.' with fraction digits and, unless the fraction runs to the end of
// the text, an optional 'e' or 'E' with an exponent read by text_to_int (a bad exponent gives null and
// leaves out untouched). Null when neither integer nor fraction digits were read (out is then 0).
const wchar_t* text_to_double(double& out, const wchar_t* first, const wchar_t* last);

// The whole range must be one of the boolean texts ("true", "false", "True", "False", "TRUE", "FALSE",
// "1", "0"); then out is set and last returned, else null and out untouched.
const wchar_t* text_to_bool(bool& out, const wchar_t* first, const wchar_t* last);

// Out = the characters up to the next white space; returns the position of that space (or last).
const wchar_t* read_word(std::wstring& out, const wchar_t* first, const wchar_t* last);

// Out = the characters up to the next CR or LF. CR LF and LF CR count as one line end, as does a single
// CR or LF. Returns the position after the line end (last at the end of the text).
const wchar_t* read_line(std::wstring& out, const wchar_t* first, const wchar_t* last);

}  // namespace liba
