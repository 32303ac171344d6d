#pragma once
// Forward declarations of the device layer's types, for headers that only pass them along.
namespace device {

struct Point;
struct Size;
struct Rect;
struct WindowId;
struct Message;
struct WindowClass;
struct CreateParams;
struct PaintInfo;
class WindowSurface;
class Screen;
class ScreenBackend;
class MemoryScreenBackend;

}  // namespace device
