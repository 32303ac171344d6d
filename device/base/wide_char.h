#pragma once
// Character classes and case of wide text, independent of the process locale.
//
// The program's rules (path comparison, wildcard matching, the language-file parser) want Unicode
// lowering and the Unicode space class, whatever locale the process was started with; these helpers
// always ask the C.UTF-8 locale (falling back to plain ASCII rules where that locale is missing).
#include <string>
#include <string_view>

namespace device {

wchar_t lower_char(wchar_t c);
std::wstring lower_text(std::wstring_view text);
// Blank, tab, CR, LF, vertical tab, form feed and the other Unicode space characters.
bool is_space_char(wchar_t c);
// Equal after lowering each character.
bool equal_ignoring_case(std::wstring_view a, std::wstring_view b);
// Orders by the lowered characters, then by the exact ones, so the order is total and stable.
int compare_ignoring_case(std::wstring_view a, std::wstring_view b);

}  // namespace device
