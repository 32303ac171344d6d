/*
 * Builds and tests file names, asking the file system whether a candidate is taken but creating
 * nothing. Numbered names are found by unique_file_name and made into full paths by
 * numbered_file_path; dated names are put together from the time and get a number only on a clash.
 * A free name is not reserved, so the caller has to create the file before asking for another.
 * Running out of numbers gives an empty string, which callers must check.
 */
#include "document/helpers/file_names.h"

#include "document/helpers/texts.h"
#include "foundation/file_info.h"
#include "foundation/path_text.h"
#include "foundation/text_conversion.h"

namespace {

// Lower case, because is_sound_file compares them with an extension already put in lower case.
constexpr const wchar_t* kSoundExtensions[] = {L"wav", L"mp3", L"ogg", L"wma"};
constexpr const wchar_t* kMonthNames[] = {L"jan", L"feb", L"mar", L"apr", L"may", L"jun",
                                          L"jul", L"aug", L"sep", L"oct", L"nov", L"dec"};

bool exists(const std::wstring& path) {
    return FileInfo(path).exists();
}

// The file name of a base name and an extension; a name without an extension has no dot (on Linux
// "name." is another file than "name").
std::wstring with_extension(const std::wstring& name, const std::wstring& extension) {
    return extension.empty() ? name : name + L"." + extension;
}

std::wstring month_name(int month) {
    // A month outside 1 to 12 gives empty text instead of an index past the table; 3 gives "mar".
    return month >= 1 && month <= 12 ? kMonthNames[month - 1] : L"";
}

// "[prefix ]DD mon YY HH-MM-SS" of the time.
std::wstring dated_base_name(const std::wstring& prefix, const DateTime& now) {
    std::wstring name;
    if (!prefix.empty()) {
        name += prefix + L" ";
    }
    name +=
        two_digit_text(now.day()) + L" " + month_name(now.month()) + L" " + two_digit_text(now.year()) + L" ";
    // Hyphens separate the time because Windows does not allow colons in file names.
    name += two_digit_text(now.hour()) + L"-" + two_digit_text(now.minute()) + L"-" +
            two_digit_text(now.second());
    return name;
}

}  // namespace

std::wstring file_extension(const std::wstring& path) {
    return os::to_lower(extension_of(path));
}

bool is_sound_file(const std::wstring& path) {
    const std::wstring extension = file_extension(path);
    for (const wchar_t* sound : kSoundExtensions) {
        if (extension == sound) {
            return true;
        }
    }
    return false;
}

std::wstring bookmark_file_name(const std::wstring& audio_path) {
    return audio_path + L".bm";
}

std::wstring unique_file_name(const std::wstring& folder, const std::wstring& prefix,
                              const std::wstring& extension) {
    // The search starts at 1 on each call, so gaps are filled: with Memo1 and Memo3 present, the
    // next name is Memo2.
    for (int n = 1; n <= kMaxFileNumber; ++n) {
        std::wstring name = prefix;
        liba::append_number(name, n);
        if (!exists(join_path(folder, with_extension(name, extension)))) {
            return name;
        }
    }
    return {};
}

std::wstring numbered_file_path(const std::wstring& folder, const std::wstring& prefix,
                                const std::wstring& extension) {
    const std::wstring name = unique_file_name(folder, prefix, extension);
    if (name.empty()) {
        return {};
    }
    return join_path(folder, with_extension(name, extension));
}

std::wstring recording_file_name(const std::wstring& folder, const std::wstring& prefix,
                                 const std::wstring& extension, const DateTime& now) {
    // The slash is stripped first, so a folder given with or without one leads to the same path.
    const std::wstring base = without_trailing_slash(folder) + L"/" + dated_base_name(prefix, now);
    std::wstring path = base + L"." + extension;
    // Counting starts at 2 because the plain name stands for the first file. Each try is rebuilt
    // from the base, so the numbers do not pile up as " 2 3".
    for (int n = 2; exists(path); ++n) {
        if (n > kMaxFileNumber) {
            return {};
        }
        path = base + L" ";
        liba::append_number(path, n);
        path += L"." + extension;
    }
    return path;
}

std::wstring recording_file_name(const std::wstring& folder, const std::wstring& prefix,
                                 const std::wstring& extension) {
    return recording_file_name(folder, prefix, extension, DateTime::now());
}
