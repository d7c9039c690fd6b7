#pragma once
// How a label shows its caption, alike on every backend.

#include <string>
#include <string_view>

namespace trevnik::ui {

// The caption with each line break (CR LF, CR or LF) written as `lineBreak`,
// and its trailing blanks made no-break spaces: text drawn with word breaks
// drops trailing blanks, and the layouts count them ("2 times table: ").
std::string shownCaption(std::string_view caption, std::string_view lineBreak);

}  // namespace trevnik::ui
