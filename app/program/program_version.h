#pragma once
// The version the program shows: in the About box and for `tamberlivoxen --version`.
inline constexpr const wchar_t* kVersionText = L"WEXA Tamberlivoxen v1.75";
