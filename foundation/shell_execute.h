#pragma once
// Starting documents and programs through the desktop. Never through a shell: every path and parameter
// reaches the started program as one argument, whatever quotes, blanks or semicolons it holds.
//
// What the handheld's programs become:
//   "iexplore.exe" with an address      -> xdg-open address
//   "tmail.exe"/"pmail.exe" "-attach F" -> xdg-email --attach F (the rest after "-attach " is one path)
//   an executable file with parameters  -> the file itself, the parameters as one argument
//   anything else                       -> xdg-open file
#include <string>

// Logs "execute_file(" + file + ", " + parameters + ")" with both expanded, then starts it as above.
// True when the program could be started.
bool execute_file(const std::wstring& file, const std::wstring& parameters);

namespace os {

// Opens the address in the desktop's browser; the result is not looked at.
void open_url(const std::wstring& url);

}  // namespace os
