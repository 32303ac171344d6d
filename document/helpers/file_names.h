#pragma once
// File-name helpers shared by the document, the explorer and the dialogs: the extension and sound-file
// test, the bookmark file beside an audio file, and the names of new recordings.
//
// New recording names never name a file that exists: the numbered form takes the first free number, and
// the dated form (one-second resolution) adds " 2", " 3", ... when a file of that name is already there,
// so two recordings in the same second, or a clock set back, never overwrite one another.
#include <string>

#include "foundation/date_time.h"

// The extension in lower case, without the dot; empty when the file name has no dot.
std::wstring file_extension(const std::wstring& path);
// "wav", "mp3", "ogg" or "wma" (any case).
bool is_sound_file(const std::wstring& path);
// The audio file's path + ".bm".
std::wstring bookmark_file_name(const std::wstring& audio_path);

// The highest number `unique_file_name` tries.
inline constexpr int kMaxFileNumber = 9999;

// prefix + n for the first n in 1..9999 for which folder/prefix+n.extension (folder/prefix+n when the
// extension is empty) does not exist; empty when every number is taken.
std::wstring unique_file_name(const std::wstring& folder, const std::wstring& prefix,
                              const std::wstring& extension);
// folder/prefix+n.extension with the number of `unique_file_name`; empty when every number is taken
// (never a bare ".extension" name that a later recording would overwrite).
std::wstring numbered_file_path(const std::wstring& folder, const std::wstring& prefix,
                                const std::wstring& extension);
// folder/[prefix ]DD mon YY HH-MM-SS.extension from the given local time, e.g.
// "/home/me/Memo 05 mar 07 14-03-09.wav"; when that file exists, " 2" (then " 3", ...) goes before the
// extension until the name is free. Empty only when 9999 such names are all taken.
std::wstring recording_file_name(const std::wstring& folder, const std::wstring& prefix,
                                 const std::wstring& extension, const DateTime& now);
// The same from the current local time.
std::wstring recording_file_name(const std::wstring& folder, const std::wstring& prefix,
                                 const std::wstring& extension);
