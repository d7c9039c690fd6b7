#include "screens/MainWindow.h"

#include "platform/Translation.h"
#include "quiz/Game.h"
#include "screens/PerCatalog.h"

#include <trevnik/Settings.h>

namespace trevnik::screens {

namespace {

using ui::Alignment;
using ui::Colour;
using ui::ControlKind;
using ui::ControlSpec;
using ui::Font;
using ui::Pointer;
using platform::tr;
using platform::trContext;
using platform::trFormat;

constexpr Colour kBack{0x00C0FFFF};
constexpr Colour kTableFace{0x00C0C0FF};
constexpr Colour kCyanFace{0x00FFFFC0};
constexpr Colour kGreenFace{0x00C0FFC0};
constexpr Colour kRed{0x000000FF};
constexpr Colour kBlue{0x00FF0000};

const Font kRounded18{"Arial Rounded MT Bold", 18};
const Font kRounded14{"Arial Rounded MT Bold", 14.25};
const Font kHeading18{"Arial Rounded MT Bold", 18, false, true};
const Font kHeading14{"Arial Rounded MT Bold", 14.25, false, true};
const Font kNarrow12{"Arial Narrow", 12};
const Font kNarrowBold12{"Arial Narrow", 12, true};
const Font kArial12{"Arial", 12};

ControlSpec label(std::string name, std::string caption, ui::Rect rect, Font font, int tab,
                  Alignment alignment = Alignment::Left, std::optional<Colour> fore = {})
{
    ControlSpec c;
    c.kind = ControlKind::Label;
    c.name = std::move(name);
    c.caption = std::move(caption);
    c.rect = rect;
    c.back = kBack;
    c.fore = fore;
    c.font = std::move(font);
    c.alignment = alignment;
    c.tabIndex = tab;
    return c;
}

ControlSpec button(std::string name, std::string caption, ui::Rect rect, Colour face, Font font, int tab)
{
    ControlSpec c;
    c.kind = ControlKind::Button;
    c.name = std::move(name);
    c.caption = std::move(caption);
    c.rect = rect;
    c.back = face;
    c.font = std::move(font);
    c.alignment = Alignment::Centre;
    c.tabIndex = tab;
    return c;
}

// A sponsor's picture, named for a screen reader by the site it opens.
ControlSpec picture(std::string name, std::string image, ui::Rect rect, const char* site)
{
    ControlSpec c;
    c.kind = ControlKind::Picture;
    c.name = std::move(name);
    c.picture = std::move(image);
    c.rect = rect;
    c.pointer = Pointer::Custom;
    // TRANSLATORS: what a screen reader says of a sponsor's picture; %1 is the
    // address of the site it opens.
    c.accessible.name = trFormat("Sponsor's picture, opens %1", site);
    return c;
}

ui::FormLayout makeLayout()
{
    ui::FormLayout f;
    f.name = "FrmApp";
    // TRANSLATORS: the main window's title; %1 is the maker's web address.
    f.title = trFormat("Zorvels from %1", settings::kMakerWeb);
    f.clientWidth = 16935;
    f.clientHeight = 10455;
    f.back = kBack;
    f.icon = "icon.ico";
    f.pointerIcon = "pointer.ico";
    f.pointerHotX = 11;
    f.pointerHotY = 1;
    auto& c = f.controls;

    // Question area.
    // TRANSLATORS: a label of one line, at most 21 characters.
    c.push_back(label("Label1", tr("Choose your question:"), {360, 240, 3975, 615}, kRounded18, 3));
    // TRANSLATORS: a button of one line, at most 22 characters.
    c.push_back(button("CmdInst", tr("Playing instructions"), {4800, 120, 3975, 615}, kCyanFace, kRounded18, 68));
    // Tab positions of the table buttons, for tables 2 to 12.
    constexpr int tableTabs[] = {1, 11, 10, 9, 8, 7, 6, 5, 4, 13, 12};
    for (int n = 2; n <= 12; ++n) {
        const int k = n - 2;
        // TRANSLATORS: the button that asks a question of one times table, %1
        // (2 to 12), and what a screen reader says of it; one line of at most
        // 14 characters.
        c.push_back(button("Cmd" + std::to_string(n), trFormat("%1 times table", std::to_string(n)),
                           {360 + 2880 * (k % 3), 960 + 960 * (k / 3), 2655, 735}, kTableFace, kRounded18,
                           tableTabs[k]));
    }
    {
        ControlSpec question = label("LblQuestion", "", {360, 5040, 8775, 615}, kRounded18, 14, Alignment::Left, kRed);
        // Read as a sum, not as "star".
        question.accessible.spoken = {
            // TRANSLATORS: the sign between the numbers of the question "What is
            // %1 * %2", exactly as written there.
            {trContext("multiplication sign as written in the question", "*"),
             // TRANSLATORS: how a screen reader says that sign: "What is 4 times 7".
             trContext("multiplication sign as spoken", "times")}};
        c.push_back(question);
    }
    {
        ControlSpec answer;
        answer.kind = ControlKind::TextBox;
        answer.name = "TxtAnswer";
        answer.rect = {240, 6000, 1815, 540};
        answer.back = kCyanFace;
        answer.font = kRounded18;
        answer.alignment = Alignment::Centre;
        answer.tabIndex = 15;
        answer.accessible.labelledBy = "LblQuestion";
        c.push_back(answer);
    }
    {
        ControlSpec feedback = label("LblFeedback", "", {2280, 6000, 6855, 615}, kRounded18, 16, Alignment::Left, kRed);
        feedback.accessible.status = true;
        c.push_back(feedback);
    }
    // TRANSLATORS: a button of at most 15 characters; the
    // instructions name it.
    c.push_back(button("CmdSubmit", tr("Submit Answer"), {240, 6960, 2535, 735}, kGreenFace, kRounded14, 0));
    // TRANSLATORS: a button of at most 15 characters.
    c.push_back(button("CmdExit", tr("Save and Exit"), {3000, 6960, 2535, 735}, kGreenFace, kRounded14, 2));
    // TRANSLATORS: a button of two lines, each of at most 20 characters.
    c.push_back(button("CmdShortcut", tr("Create a desktop shortcut"), {5640, 6960, 3375, 735}, kCyanFace,
                       kRounded14, 70));

    // Score table.
    // TRANSLATORS: the heading of the score table, at most 12 characters.
    c.push_back(label("Label2", tr("Score Table"), {9480, 240, 2295, 615}, kHeading18, 17));
    // TRANSLATORS: the heading of a column of the score table, at most
    // 8 characters.
    c.push_back(label("Label3(8)", tr("Correct"), {12000, 600, 1215, 495}, kHeading14, 29, Alignment::Right));
    // TRANSLATORS: the heading of a column of the score table, at most
    // 10 characters.
    c.push_back(label("Label3(9)", tr("Incorrect"), {13320, 600, 1455, 495}, kHeading14, 31, Alignment::Right));
    // TRANSLATORS: the heading of a column of the score table, at most
    // 7 characters.
    c.push_back(label("Label3(10)", tr("Score"), {14880, 600, 1215, 495}, kHeading14, 32, Alignment::Right));
    struct RowCaption {
        const char* name;
        int tab;
    };
    constexpr RowCaption rowCaptions[] = {
        {"Label3(0)", 18}, {"Label3(3)", 22}, {"Label3(2)", 21}, {"Label3(1)", 20},
        {"Label4", 19},    {"Label3(4)", 23}, {"Label3(7)", 27}, {"Label3(6)", 26},
        {"Label3(5)", 25}, {"Label5", 24},    {"Label6", 28},
    };
    for (int n = 2; n <= 12; ++n) {
        const int top = 1080 + 600 * (n - 2);
        const RowCaption& row = rowCaptions[n - 2];
        // TRANSLATORS: the caption of the score table's row of times table %1
        // (2 to 12), right-aligned before its counts: at most 16
        // characters, and keep the space at its end.
        c.push_back(label(row.name, trFormat("%1 times table: ", std::to_string(n)), {9360, top, 2175, 495},
                          kRounded14, row.tab, Alignment::Right));
        const bool first = n == 2;
        c.push_back(label("LblC" + std::to_string(n), "", {12240, top, 855, 375}, kNarrowBold12,
                          first ? 30 : 35 + 3 * (n - 3), Alignment::Right));
        c.push_back(label("LblI" + std::to_string(n), "", {13680, top, 975, 375}, kNarrowBold12,
                          first ? 34 : 37 + 3 * (n - 3), Alignment::Right));
        c.push_back(label("LblS" + std::to_string(n), "", {15120, top, 975, 375}, kNarrowBold12,
                          first ? 33 : 36 + 3 * (n - 3), Alignment::Right));
    }
    constexpr const char* lineNames[] = {"Line1", "Line2", "Line10", "Line9", "Line8",
                                         "Line7", "Line6", "Line5",  "Line4", "Line3"};
    for (int n = 2; n <= 11; ++n) {
        ControlSpec line;
        line.kind = ControlKind::Line;
        line.name = lineNames[n - 2];
        line.rect = {9360, 1560 + 600 * (n - 2), 16680 - 9360, 15};
        c.push_back(line);
    }

    // Bottom strip.
    // TRANSLATORS: a label above the sponsors' pictures, at most 16
    // characters.
    c.push_back(label("Label3(11)", tr("Sponsored by"), {240, 8040, 2055, 495}, kArial12, 69));
    c.push_back(picture("MobPic", "mob.jpg", {240, 8640, 1800, 900}, settings::kMobSite));
    c.push_back(picture("AmazonPic", "banner.gif", {2520, 8400, 10920, 1350}, settings::kRetailerSite));
    c.push_back(picture("WorksPic", "works.jpg", {13800, 8280, 1500, 1500}, settings::kWorksSite));
    c.push_back(label("LblCopyright", "", {240, 9960, 1455, 375}, kNarrow12, 65));
    ControlSpec web = label("LblWebLink", settings::kMakerWeb, {1800, 9960, 2055, 375}, kNarrow12, 66,
                            Alignment::Left, kBlue);
    web.pointer = Pointer::Custom;
    web.accessible.link = true;
    c.push_back(web);
    ControlSpec mail = label("LblMailLink", settings::kMakerEmail, {3840, 9960, 2055, 375}, kNarrow12, 67,
                             Alignment::Left, kBlue);
    mail.pointer = Pointer::Custom;
    mail.accessible.link = true;
    c.push_back(mail);
    // Kept for as long as the program runs: no room to spare.
    c.shrink_to_fit();
    return f;
}

}  // namespace

const ui::FormLayout& mainWindowLayout()
{
    static std::map<std::uint64_t, ui::FormLayout> layouts;
    return perCatalog(layouts, makeLayout);
}

ui::FormEvents mainWindowEvents(quiz::Game& game, MainWindowActions actions)
{
    ui::FormEvents events;
    events.load = [&game](ui::Form& self) { game.startUp(self); };
    for (int n = 2; n <= 12; ++n)
        events.click["Cmd" + std::to_string(n)] = [&game, n] { game.chooseTable(n); };
    events.click["CmdSubmit"] = [&game] { game.submitAnswer(); };
    events.keyPress["TxtAnswer"] = [&game](int& keyAscii) { game.answerKeyPress(keyAscii); };
    events.click["CmdExit"] = [&game] { game.saveAndExit(); };
    events.closing = [&game] { return game.mayClose(); };
    if (actions.showInstructions)
        events.click["CmdInst"] = actions.showInstructions;
    if (actions.createShortcut)
        events.click["CmdShortcut"] = actions.createShortcut;
    if (actions.openLink) {
        for (const char* name : {"AmazonPic", "MobPic", "WorksPic", "LblMailLink", "LblWebLink"})
            events.click[name] = [open = actions.openLink, control = std::string(name)] { open(control); };
    }
    return events;
}

}  // namespace trevnik::screens
