#pragma once
// `liba::convert<From, To>(value, out) -> bool`: the one spelling that generic code (XML attributes,
// settings) uses to turn values into text and back. Only the pairs declared here exist; each reports
// failure by its result and never throws except for allocation.
#include <string>

namespace liba {

template <class From, class To>
bool convert(const From& value, To& out);

// Narrow "ANSI" text (UTF-8, else Windows-1252) to wide text; always true.
template <>
bool convert<std::string, std::wstring>(const std::string& value, std::wstring& out);
// "%d", widened; always true.
template <>
bool convert<int, std::wstring>(const int& value, std::wstring& out);
// "true" or "false"; false for a stored byte other than 0 or 1.
template <>
bool convert<bool, std::wstring>(const bool& value, std::wstring& out);
// A copy; always true.
template <>
bool convert<std::wstring, std::wstring>(const std::wstring& value, std::wstring& out);
// `text_to_int` over the whole text: true when it found a number (text after it is allowed).
template <>
bool convert<std::wstring, int>(const std::wstring& value, int& out);
// `text_to_bool` over the whole text: one of the boolean texts exactly.
template <>
bool convert<std::wstring, bool>(const std::wstring& value, bool& out);

}  // namespace liba
