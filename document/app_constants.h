#pragma once
// The program's fixed names: its default skins, the names a skin file's header must carry, the dialog
// skins and the registry place of the Today-screen skin. The paths keep their macros and forward slashes;
// whoever opens one expands it (path_macros.h).
//
// They live with the document because the settings defaults name the default skin; the program entry,
// the main window, the settings dialog, the Today link and tamberlivoxen-today use the same definitions.
#include <string_view>

namespace app_constants {

inline constexpr std::wstring_view default_skin_path = L"%app_path%/skins/Default/Default.skin";
inline constexpr std::wstring_view main_skin_name = L"Tamberlivoxen_500";
inline constexpr std::wstring_view default_today_skin_path = L"%windows%/Today Default.skin";
inline constexpr std::wstring_view today_skin_name = L"TamberlivoxenToday_500";
inline constexpr std::wstring_view settings_skin_path = L"%app_path%/skins/settings/settings.skin";
inline constexpr std::wstring_view dialogs_skin_path = L"%app_path%/skins/settings/dialogs.skin";
inline constexpr std::wstring_view app_registry_key =
    L"HKEY_LOCAL_MACHINE\\SOFTWARE\\APPS\\WEXA Tamberlivoxen";
inline constexpr std::wstring_view today_skin_value = L"TodaySkin";
// The Today screen's key of the program's item; its DWORD value "Enabled" says whether the item shows.
inline constexpr std::wstring_view today_item_key =
    L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Today\\Items\\Tamberlivoxen";

// The settings file, "%app_path%/Tamberlivoxen.xml".
inline constexpr std::wstring_view settings_file_name = L"Tamberlivoxen.xml";

}  // namespace app_constants
