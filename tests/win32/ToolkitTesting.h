#pragma once
// What the Win32 toolkit's tests share: waiting for a condition while the
// toolkit handles its messages, real keys and clicks through SendInput, a
// window read back from its own device context, and the arithmetic that
// says where a control of a layout belongs at a DPI.

#include "ui/win32/Win32Form.h"
#include "ui/win32/Win32Toolkit.h"
#include "tests/win32/WindowCapture.h"

#include <functional>
#include <string>

namespace trevnik::testing {

using ui::win32::Win32Form;
using ui::win32::Win32Toolkit;

// A control of a test's own layout.
ui::ControlSpec controlSpec(ui::ControlKind kind, std::string name, std::string caption, ui::Rect rect,
                            int tab = -1);

// Handles the toolkit's messages until `done` holds. A guard against a hung
// test, not a measure of speed: the conditions normally hold at once.
bool waitFor(Win32Toolkit& toolkit, const std::function<bool()>& done, DWORD timeoutMs = 15000);

// Shows the form and waits until it is the foreground window.
bool showInFront(Win32Toolkit& toolkit, Win32Form& form);

// A key pressed and released, with Shift held when asked.
void pressKey(WORD key, bool shift = false);
// The left button pressed and released over the middle of a window.
void clickOn(HWND window);
// The mouse pointer moved over the middle of a window.
void pointAt(HWND window);

// A child window's rectangle in its parent's client coordinates.
RECT placeOf(HWND child);
// Where a rectangle of the layout (twips) belongs at the DPI.
RECT expectedPlace(const ui::Rect& twips, UINT dpi);

// The window as drawn in its own device context (so another window in
// front of it does not matter), once pending painting is done. Invalidates
// nothing: what the toolkit has not repainted is read as it was.
Capture captureOwnWindow(HWND window);

// A pixel of a capture as a COLORREF, to compare with what the program set.
COLORREF colourAt(const Capture& capture, int x, int y);
// The part of a capture inside the rectangle.
Capture partOf(const Capture& capture, const RECT& rect);

std::string windowText(HWND window);
std::wstring className(HWND window);

}  // namespace trevnik::testing
