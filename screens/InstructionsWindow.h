#pragma once
// The instructions window as data: how to play, in four sentences, and a
// button that closes it.

#include "ui/Toolkit.h"

#include <functional>
#include <string>

namespace trevnik::screens {

const ui::FormLayout& instructionsWindowLayout();

// What the load event writes into Lbl1: the four sentences, each two apart
// from the next by two carriage returns.
const std::string& instructionText();

// Load writes the text, "Close" unloads the window; `unloaded` runs once the
// window is gone, whichever way it was closed.
ui::FormEvents instructionsWindowEvents(std::function<void()> unloaded);

}  // namespace trevnik::screens
