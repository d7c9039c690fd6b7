#pragma once
// Which controls take part in the keyboard and the first frame, alike on
// every backend.

#include "ui/Toolkit.h"

#include <string_view>

namespace trevnik::ui {

// Tab and the arrow keys move among these, in tab order.
constexpr bool takesFocus(ControlKind kind) noexcept
{
    return kind == ControlKind::Button || kind == ControlKind::PushButton || kind == ControlKind::TextBox;
}

// The form draws a control itself until the control's own window is made,
// which comes after the first frame. The system's push button draws itself
// from the start, and a text box only looks the same while it is empty.
constexpr bool formDrawsUntilMade(ControlKind kind, std::string_view text) noexcept
{
    return kind != ControlKind::PushButton && !(kind == ControlKind::TextBox && !text.empty());
}

}  // namespace trevnik::ui
