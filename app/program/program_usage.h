#pragma once
// `tamberlivoxen --help` and `tamberlivoxen --version`: answered before anything else runs (no hand-over
// to a running instance, no display, no settings), as Linux programs answer them. Every other command
// line is the program's own vocabulary (program_entry.h).
#include <cstdio>
#include <optional>
#include <string>

// When the arguments are exactly one of "--help", "-h" or "--version": prints the usage or the version
// to `out` and gives the exit code (0). Otherwise nothing.
std::optional<int> answer_help_or_version(int argc, const char* const* argv, std::FILE* out);

// The usage: the command line, the environment a user may set and where the program keeps its files on
// this machine (the folders as they stand for this user).
std::string usage_text();
