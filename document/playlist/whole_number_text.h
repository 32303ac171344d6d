#pragma once
// Numbers as the play-list files write them: truncated toward zero to a whole number, as signed decimal
// text. Values beyond 64 bits saturate and a NaN writes "0", so a broken duration never becomes
// undefined behaviour; -0.5 writes "0".
#include <string>

namespace playlist {

std::wstring whole_number_text(double value);
// Seconds in whole units of the file (1000 for milliseconds). Times read from a file are whole units, and
// the sums and differences the lists keep of them in seconds miss a whole number by a rounding error
// only: such a value writes as that whole number, so saving a list again never loses a unit.
std::wstring whole_units_text(double seconds, double units_per_second);
// The element's whole text read as a number (blanks, sign, digits, fraction, exponent; what follows is
// ignored; a text that does not start with a number gives 0). False, `out` untouched, when the text is
// empty or blank or the value is not finite.
bool parse_number_text(const std::wstring& text, double& out);

}  // namespace playlist
