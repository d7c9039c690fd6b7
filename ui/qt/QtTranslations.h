#pragma once
// Qt's own texts, such as a message box's OK, Retry and Cancel, in the
// language the program speaks: from Qt's translations where the system has
// them (Debian's qt6-translations-l10n), else in English.

#include <string_view>

namespace trevnik::ui::qt {

// Needs the QApplication, and is called before any window is made.
// `language` is the program's catalog's ("de", "pt_BR"); empty is English,
// for which nothing is loaded. False where Qt has no translation for it.
bool installQtTranslations(std::string_view language);

}  // namespace trevnik::ui::qt
