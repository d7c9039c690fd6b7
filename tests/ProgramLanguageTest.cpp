// The program's windows on Qt's offscreen platform with the catalog chosen
// from the environment as main.cpp chooses it: the C locale, English ones
// and a language without a catalog show exactly the English texts, LANGUAGE
// is not read in the C locale, and a German, a Polish or a LANGUAGE list
// before an English locale shows that catalog's.

#include "Fakes.h"
#include "ShippedCatalogs.h"
#include "desktop/FakeUrlOpener.h"
#include "desktop/ScopedEnv.h"

#include "platform/FileOps.h"
#include "platform/Language.h"
#include "platform/Random.h"
#include "platform/ScriptingShell.h"
#include "screens/Application.h"
#include "screens/InstructionsWindow.h"
#include "screens/MainWindow.h"
#include "ui/qt/QtForm.h"
#include "ui/qt/QtToolkit.h"
#include "ui/qt/QtTranslations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trevnik {
namespace {

using testing::ScopedEnv;

// Each window's title and every caption of its controls, by name, as the
// real widgets show them.
using Shown = std::map<std::string, std::string>;

void addShown(Shown& shown, ui::qt::QtForm& form, const ui::FormLayout& layout)
{
    shown[layout.name + " title"] = form.window()->windowTitle().toStdString();
    for (const ui::ControlSpec& spec : layout.controls) {
        QWidget* w = form.widget(spec.name);
        QString text;
        if (auto* label = qobject_cast<QLabel*>(w))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            text = button->text();
        if (!text.isEmpty())
            shown[layout.name + " " + spec.name] = text.toStdString();
    }
}

// The program started with the catalog in use, its instructions opened.
Shown shownByTheProgram()
{
    testing::ScratchFolder folder;
    platform::RandomGenerator random;
    testing::FakeUrlOpener opener;
    ui::qt::QtToolkit toolkit;
    screens::Application program(toolkit,
                                 quiz::Services{platform::systemFileOps(), random,
                                                [&] { return folder.path().string(); },
                                                [] { return std::string("Trevnik"); }},
                                 platform::createScriptingShell, opener);
    auto* mainWindow = dynamic_cast<ui::qt::QtForm*>(program.start());
    EXPECT_NE(mainWindow, nullptr);
    Shown shown;
    if (!mainWindow)
        return shown;
    EXPECT_TRUE(QTest::qWaitForWindowActive(mainWindow->window()));
    addShown(shown, *mainWindow, screens::mainWindowLayout());
    program.showInstructions();
    auto* instructions = dynamic_cast<ui::qt::QtForm*>(program.instructionsWindow());
    EXPECT_NE(instructions, nullptr);
    if (instructions) {
        addShown(shown, *instructions, screens::instructionsWindowLayout());
        instructions->unload();
    }
    mainWindow->unload();
    return shown;
}

void removeQtTranslations()
{
    for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

struct Environment {
    const char* name;
    // Those not given are unset.
    std::map<std::string, std::string> variables;
    // The catalog the program is to speak by; "" is English.
    const char* language;
};

TEST(ProgramLanguage, theEnvironmentChoosesWhatBothWindowsShow_andEnglishIsShownExactlyAsWritten)
{
    const Environment environments[] = {
        {"nothingSet", {}, ""},
        {"C", {{"LANG", "C"}}, ""},
        {"CUtf8", {{"LANG", "C.UTF-8"}}, ""},
        {"americanEnglish", {{"LANG", "en_US.UTF-8"}}, ""},
        {"britishEnglish", {{"LANG", "en_GB.UTF-8"}}, ""},
        // As gettext: LANGUAGE is not read in the C locale.
        {"languageInTheCLocale", {{"LANGUAGE", "de"}, {"LANG", "C"}}, ""},
        {"noCatalog", {{"LANG", "sv_SE.UTF-8"}}, ""},
        {"german", {{"LANG", "de_DE.UTF-8"}}, "de"},
        {"polish", {{"LANG", "pl_PL.UTF-8"}}, "pl"},
        // LANGUAGE first wherever the locale is not C, an English one too.
        {"languageListBeforeEnglish", {{"LANGUAGE", "pl:de"}, {"LANG", "en_US.UTF-8"}}, "pl"},
    };

    testing::speak("");
    const Shown english = shownByTheProgram();
    EXPECT_EQ(english.at("FrmApp CmdSubmit"), "Submit Answer");
    EXPECT_EQ(english.at("FrmInst title"), "Instructions");
    std::map<std::string, Shown> translated;
    for (const char* language : {"de", "pl"}) {
        testing::speak(language);
        translated[language] = shownByTheProgram();
        EXPECT_NE(translated[language].at("FrmApp title"), english.at("FrmApp title")) << language;
    }

    for (const Environment& e : environments) {
        SCOPED_TRACE(e.name);
        std::vector<std::unique_ptr<ScopedEnv>> set;
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
            const auto value = e.variables.find(name);
            set.push_back(std::make_unique<ScopedEnv>(
                name, value == e.variables.end() ? std::nullopt : std::optional<std::string>(value->second)));
        }
        // As main.cpp does.
        const std::string language = platform::useUsersCatalog(platform::builtInCatalogs());
        EXPECT_EQ(ui::qt::installQtTranslations(language), !language.empty());

        EXPECT_EQ(language, e.language);
        EXPECT_EQ(shownByTheProgram(), *e.language ? translated[e.language] : english);
        removeQtTranslations();
    }
    testing::speak("");
}

}  // namespace
}  // namespace trevnik
