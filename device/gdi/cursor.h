#pragma once
// The mouse cursor the device shows. The program picks one of the system's shapes; the screen backend
// reads the current shape when it presents a frame. System cursors are shared and never destroyed.
namespace device {

enum class CursorShape {
    Arrow,
    Hand,
    IBeam,
    SizeNESW,
    SizeNS,
    SizeNWSE,
    SizeWE,
    Wait,
    SizeAll,
    No,
    Help,
    AppStarting,
};

// Answers the shape shown before. Safe from any thread.
CursorShape set_cursor(CursorShape shape);
CursorShape current_cursor();

}  // namespace device
