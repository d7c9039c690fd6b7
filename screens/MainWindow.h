#pragma once
// The main window as data: every control with its place, look and tab
// position, and which event of which control runs which operation.

#include "ui/Toolkit.h"

namespace trevnik::quiz {
class Game;
}

namespace trevnik::screens {

const ui::FormLayout& mainWindowLayout();

// Operations of the main window that live outside the game.
struct MainWindowActions {
    std::function<void()> showInstructions;
    std::function<void()> createShortcut;
    // Opens the address behind a picture or link label, given its name.
    std::function<void(const std::string& control)> openLink;
};

ui::FormEvents mainWindowEvents(quiz::Game& game, MainWindowActions actions);

}  // namespace trevnik::screens
