#pragma once
// Window and class style bits at the handheld's values.
#include <cstdint>

namespace device {

// clang-format off
constexpr uint32_t WS_POPUP          = 0x80000000;
constexpr uint32_t WS_CHILD          = 0x40000000;
constexpr uint32_t WS_VISIBLE        = 0x10000000;
constexpr uint32_t WS_DISABLED       = 0x08000000;
constexpr uint32_t WS_CLIPCHILDREN   = 0x02000000;
constexpr uint32_t WS_BORDER         = 0x00800000;
constexpr uint32_t WS_SYSMENU        = 0x00080000;
constexpr uint32_t WS_MINIMIZEBOX    = 0x00020000;
constexpr uint32_t WS_MAXIMIZEBOX    = 0x00010000;
constexpr uint32_t WS_TABSTOP        = 0x00010000;

// Edit windows (device/widgets/edit_window.h).
constexpr uint32_t ES_PASSWORD       = 0x00000020;  // each character shown as the password character
constexpr uint32_t ES_AUTOHSCROLL    = 0x00000080;  // the text scrolls; without it, typing stops at the edge
constexpr uint32_t ES_READONLY       = 0x00000800;
constexpr uint32_t ES_NUMBER         = 0x00002000;  // only digits are typed

constexpr uint32_t WS_EX_TOOLWINDOW  = 0x00000080;  // shown without taking activation

constexpr uint32_t CS_VREDRAW        = 0x0001;
constexpr uint32_t CS_HREDRAW        = 0x0002;
constexpr uint32_t CS_DBLCLKS        = 0x0008;

// Position or size left to the window system: a top-level window then covers the work area.
constexpr int CW_USEDEFAULT          = static_cast<int>(0x80000000u);
// clang-format on

}  // namespace device
