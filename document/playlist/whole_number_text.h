#pragma once
// Numbers as the play-list files write them: truncated toward zero to a whole number, as signed decimal
// text. Values beyond 64 bits saturate and a NaN writes "0", so a broken duration never becomes
// undefined behaviour; -0.5 writes "0".
#include <string>

namespace playlist {

std::wstring whole_number_text(double value);
// The element's whole text read as a number (blanks, sign, digits, fraction, exponent; what follows is
// ignored; a text that does not start with a number gives 0). False, `out` untouched, when the text is
// empty or blank or the value is not finite.
bool parse_number_text(const std::wstring& text, double& out);

}  // namespace playlist
