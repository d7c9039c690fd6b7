// Trevnik.exe under Wine in the language a Linux session asks for (LANG),
// read back from its real windows: the titles, every caption, the question
// and the verdicts as the screen shows them and as a screen reader reads
// them, a message box, the instructions; and the score file, which is the
// same in every language. A session that asks for English, or for a
// language the program has no catalog for, sees today's English.

#include "TrevnikProcess.h"

#include "tests/Fakes.h"
#include "tests/ShippedCatalogs.h"
#include "platform/Translation.h"
#include "screens/MainWindow.h"
#include "screens/InstructionsWindow.h"
#include "ui/Faces.h"
#include "ui/win32/ResourceIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

namespace trevnik {
namespace {

using testing::clickOn;
using testing::MessageDialog;
using testing::pressKey;
using testing::ProgramLanguage;
using testing::Scores;
using testing::TrevnikProcess;
using testing::waitUntil;

// A window text as its caption reads: a label shows a caption's trailing
// blank as a no-break space, and a line break as CR LF, which the toolkit
// may be handed as CR or LF alone.
std::string asShown(const std::string& text)
{
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        shown += text[i] == '\r' ? '\n' : text[i];
    }
    const std::string noBreakSpace = "\xC2\xA0";
    while (shown.size() >= noBreakSpace.size() && shown.ends_with(noBreakSpace))
        shown.replace(shown.size() - noBreakSpace.size(), noBreakSpace.size(), " ");
    return shown;
}

// Each control of the layout that has a caption shows it as its window text.
::testing::AssertionResult showsItsCaptions(HWND form, const ui::FormLayout& layout,
                                            const std::vector<std::string>& names)
{
    std::string wrong;
    for (const ui::ControlSpec& control : layout.controls) {
        if (control.caption.empty() || control.kind == ui::ControlKind::Picture)
            continue;
        const HWND window = testing::controlOf(form, names, control.name);
        const std::string shown = window ? asShown(testing::windowText(window)) : "(no window)";
        if (shown != asShown(control.caption))
            wrong += "\n  " + control.name + " shows '" + shown + "', not '" + control.caption + "'";
    }
    const std::string title = testing::windowText(form);
    if (title != layout.title)
        wrong += "\n  the title is '" + title + "', not '" + layout.title + "'";
    if (wrong.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << layout.name << ":" << wrong;
}

const ui::ControlSpec& specOf(const ui::FormLayout& layout, std::string_view name)
{
    const auto found = std::find_if(layout.controls.begin(), layout.controls.end(),
                                    [&](const ui::ControlSpec& c) { return c.name == name; });
    if (found == layout.controls.end())
        throw std::runtime_error(layout.name + " has no " + std::string(name));
    return *found;
}

int CALLBACK noteFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found)
{
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

// The font a label of the layout is drawn in: its own face, or the one that
// stands in for it where that is missing, as under a bare Wine.
LOGFONTW fontOf(const ui::Font& font, int dpi)
{
    LOGFONTW query{};
    query.lfCharSet = ANSI_CHARSET;
    testing::wideFromUtf8(font.family).copy(query.lfFaceName, LF_FACESIZE - 1);
    bool installed = false;
    const HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &query, noteFace, reinterpret_cast<LPARAM>(&installed), 0);
    ReleaseDC(nullptr, screen);
    const ui::FontStandIn* standIn = installed ? nullptr : ui::fontStandIn(font.family);

    LOGFONTW chosen = query;
    chosen.lfHeight = -MulDiv(int(font.points * 100 + 0.5), dpi, 7200);
    chosen.lfWeight = font.bold || (standIn && standIn->bold) ? FW_BOLD : FW_NORMAL;
    chosen.lfUnderline = font.underline ? TRUE : FALSE;
    chosen.lfOutPrecision = OUT_TT_PRECIS;
    chosen.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    if (standIn) {
        std::fill(std::begin(chosen.lfFaceName), std::end(chosen.lfFaceName), L'\0');
        testing::wideFromUtf8(std::string(standIn->standIn)).copy(chosen.lfFaceName, LF_FACESIZE - 1);
    }
    return chosen;
}

// The program's own faces, which it registers for itself where a named face
// is missing, registered for this process too from the same file; false when
// the file has none.
bool registerProgramsFaces()
{
    static const bool registered = [] {
        const HMODULE program = LoadLibraryExW(testing::wideFromUtf8(testing::builtTrevnik()).c_str(), nullptr,
                                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        if (!program)
            return false;
        int faces = 0;
        EnumResourceNamesW(
            program, MAKEINTRESOURCEW(TREVNIK_FONT_TYPE),
            [](HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR count) -> BOOL {
                const HRSRC found = FindResourceW(module, name, type);
                DWORD installed = 0;
                // GDI keeps a copy of its own.
                if (found && AddFontMemResourceEx(LockResource(LoadResource(module, found)),
                                                  SizeofResource(module, found), nullptr, &installed))
                    ++*reinterpret_cast<int*>(count);
                return TRUE;
            },
            reinterpret_cast<LONG_PTR>(&faces));
        FreeLibrary(program);
        return faces > 0;
    }();
    return registered;
}

// What a left-aligned label of the layout shows for `caption`, drawn here
// in its font and colours with the word breaks of a static control.
testing::Capture drawnHere(const ui::ControlSpec& label, const ui::FormLayout& layout, SIZE size,
                           const std::string& caption)
{
    EXPECT_TRUE(registerProgramsFaces()) << testing::builtTrevnik() << " carries no faces";
    const ui::win32::WindowDc screen(nullptr);
    const LOGFONTW logFont = fontOf(*label.font, GetDeviceCaps(screen.get(), LOGPIXELSX));
    const ui::win32::UniqueFont font(CreateFontIndirectW(&logFont));
    // The layouts' colours are GDI's, red in the lowest byte.
    const COLORREF back = label.back.value_or(layout.back).value;
    const COLORREF fore = label.fore ? label.fore->value : GetSysColor(COLOR_BTNTEXT);
    return testing::drawnText(testing::wideFromUtf8(caption), font.get(), fore, back, size,
                              DT_EXPANDTABS | DT_WORDBREAK | DT_NOPREFIX | DT_LEFT);
}

// What a label of the main window shows on the screen is `caption`, pixel
// for pixel: its window text is what a screen reader says instead.
::testing::AssertionResult showsOnScreen(TrevnikProcess& program, std::string_view name, const std::string& caption)
{
    const HWND control = program.control(name);
    RECT place{};
    GetWindowRect(control, &place);
    MapWindowPoints(nullptr, program.mainWindow(), reinterpret_cast<POINT*>(&place), 2);
    const SIZE size{place.right - place.left, place.bottom - place.top};
    const testing::Capture drawn =
        drawnHere(specOf(screens::mainWindowLayout(), name), screens::mainWindowLayout(), size, caption);
    testing::Capture shot;
    int differing = 0;
    // The window may still be drawing what the last input changed.
    waitUntil([&] {
        shot = testing::settledCapture(program.mainWindow());
        differing = 0;
        for (int y = 0; y < size.cy; ++y) {
            for (int x = 0; x < size.cx; ++x)
                differing += shot.at(place.left + x, place.top + y) == drawn.at(x, y) ? 0 : 1;
        }
        return differing == 0;
    });
    if (differing == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << " does not show '" << caption << "': " << differing << " of "
                                         << size.cx * size.cy << " pixels differ from it";
}

class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(testing::haveDisplay()); }
    void TearDown() override { testing::speak(""); }

    // A copy of the program in a folder of its own, started in the locale.
    std::unique_ptr<TrevnikProcess> start(const std::optional<std::string>& lang, const std::string& folderName)
    {
        const std::string folder = testing::installTrevnik(scratch.path().string(), folderName);
        return std::make_unique<TrevnikProcess>(folder + "\\Trevnik.exe", folder, testing::environmentWithLang(lang));
    }

    // Chooses the table and answers its question right or wrong, checking
    // the question and the verdict on the screen and as said.
    void answer(TrevnikProcess& program, Scores& scores, int table, bool right)
    {
        clickOn(program.control("Cmd" + std::to_string(table)));
        program.waitForInputHandled(program.mainWindow());
        int multiplier = 0;
        int shownTable = 0;
        // The click empties the feedback and the answer box.
        ASSERT_TRUE(waitUntil([&] {
            return program.text("LblFeedback").empty() && program.text("TxtAnswer").empty() &&
                   program.focusName() == "TxtAnswer" &&
                   testing::parseQuestion(program.text("LblQuestion"), multiplier, shownTable);
        })) << "the question reads '" << program.text("LblQuestion") << "'";
        EXPECT_EQ(shownTable, table);
        EXPECT_TRUE(showsOnScreen(program, "LblQuestion", testing::shownQuestion(multiplier, table)));

        testing::typeText(std::to_string(multiplier * table + (right ? 0 : 1)));
        pressKey(VK_RETURN);
        scores.count(table, right);
        const std::string said = testing::spokenVerdict(right, table, scores);
        EXPECT_TRUE(waitUntil([&] { return program.text("LblFeedback") == said; }))
            << "the feedback reads '" << program.text("LblFeedback") << "', not '" << said << "'";
        EXPECT_TRUE(showsOnScreen(program, "LblFeedback", testing::verdict(right)));
        EXPECT_TRUE(testing::waitForCells(program, scores));
    }

    // A whole game in the language, every text read back as it goes; the
    // score file it leaves.
    std::string play(const ProgramLanguage& language)
    {
        SCOPED_TRACE(language.name);
        testing::speak(language.catalog);
        const auto program = start(language.locale, "Games " + language.name);
        const std::string scoreFile = scratch.path().string() + "\\Games " + language.name + "\\MultData.txt";
        const HWND mainWindow = program->mainWindow();
        EXPECT_TRUE(showsItsCaptions(mainWindow, screens::mainWindowLayout(), testing::frmAppNames()));

        Scores scores;
        answer(*program, scores, 7, true);
        answer(*program, scores, 7, false);

        // Nothing typed: a message box, which the system's buttons close.
        clickOn(program->control("Cmd3"));
        EXPECT_TRUE(program->waitForFocusOn("TxtAnswer"));
        pressKey(VK_RETURN);
        const MessageDialog dialog = program->waitForMessage(platform::tr("No answer given"));
        EXPECT_EQ(dialog.text, platform::tr("You haven't entered an answer."));
        testing::bringToFront(dialog.window);
        pressKey(VK_RETURN);
        EXPECT_TRUE(waitUntil([&] { return !IsWindow(dialog.window); })) << "the message box stays open";

        answer(*program, scores, 12, true);

        clickOn(program->control("CmdInst"));
        const HWND instructions = program->waitForFrmInst();
        EXPECT_TRUE(showsItsCaptions(instructions, screens::instructionsWindowLayout(), testing::frmInstNames()));
        const HWND text = testing::controlOf(instructions, testing::frmInstNames(), "Lbl1");
        EXPECT_EQ(asShown(testing::windowText(text)), asShown(screens::instructionText()));
        testing::bringToFront(instructions);
        pressKey(VK_RETURN);
        EXPECT_TRUE(waitUntil([&] { return !IsWindow(instructions); })) << "Close left the instructions open";

        EXPECT_TRUE(testing::waitForFile(scoreFile, scores.fileBytes()));
        clickOn(program->control("CmdExit"));
        DWORD exitCode = 1;
        EXPECT_TRUE(program->waitForExit(exitCode)) << "Save and Exit left the program running";
        EXPECT_EQ(exitCode, 0u);
        return testing::readFileBytes(scoreFile);
    }

    testing::ScratchFolder scratch;
};

TEST_F(LanguageTest, germanAndPolish_showAndSayEveryTextInTheLanguage_andSaveTheScoresAsInEnglish)
{
    const std::string englishTitle = screens::mainWindowLayout().title;
    const std::string english = play(testing::programLanguage("English"));
    if (HasFailure())
        return;
    for (const char* name : {"de", "pl"}) {
        const ProgramLanguage& language = testing::programLanguage(name);
        const std::string scores = play(language);
        // The test's own texts are the catalog's, not English.
        testing::speak(language.catalog);
        EXPECT_NE(screens::mainWindowLayout().title, englishTitle);
        EXPECT_EQ(scores, english) << name << ": the score file differs from the English game's";
    }
}

TEST_F(LanguageTest, englishOrALanguageWithoutACatalog_showsTodaysEnglish)
{
    const std::optional<std::string> sessions[] = {
        std::nullopt, "C", "C.UTF-8", "en_US.UTF-8", "en_GB.UTF-8", "sv_SE.UTF-8",
    };
    int run = 0;
    for (const std::optional<std::string>& lang : sessions) {
        const std::string name = lang ? "LANG=" + *lang : "no LANG";
        SCOPED_TRACE(name);
        const auto program = start(lang, "Games " + std::to_string(++run));
        EXPECT_TRUE(showsItsCaptions(program->mainWindow(), screens::mainWindowLayout(), testing::frmAppNames()));
        clickOn(program->control("CmdInst"));
        const HWND instructions = program->waitForFrmInst();
        EXPECT_TRUE(showsItsCaptions(instructions, screens::instructionsWindowLayout(), testing::frmInstNames()));
        EXPECT_EQ(asShown(testing::windowText(testing::controlOf(instructions, testing::frmInstNames(), "Lbl1"))),
                  asShown(screens::instructionText()));
    }
}

}  // namespace
}  // namespace trevnik
