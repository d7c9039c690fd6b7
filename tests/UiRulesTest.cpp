// The rules both toolkit backends follow alike.

#include "ui/Captions.h"
#include "ui/ControlRules.h"
#include "ui/Faces.h"
#include "ui/Metrics.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace trevnik;

// The line break is the one the backend wants written, whatever kind of break the caption itself
// has.
struct CaptionCase {
    const char* name;
    std::string caption;
    std::string lineBreak;
    std::string shown;
};

class ShownCaptionTest : public testing::TestWithParam<CaptionCase> {};

TEST_P(ShownCaptionTest, writesLineBreaksAsTheBackendDoesAndKeepsTrailingBlanks)
{
    EXPECT_EQ(ui::shownCaption(GetParam().caption, GetParam().lineBreak), GetParam().shown);
}

// Only blanks at the very end of a caption turn into this; those inside it, or before a line
// break, stay ordinary.
const std::string nbsp = "\u00A0";

// CR LF together is one break, while LF followed by CR is two. With "|" as the break,
// "a\r\nb\n\rc" therefore gives "a|b||c".
INSTANTIATE_TEST_SUITE_P(
    Captions, ShownCaptionTest,
    testing::Values(CaptionCase{"plain", "Submit Answer", "\n", "Submit Answer"},
                    CaptionCase{"empty", "", "\r\n", ""},
                    CaptionCase{"crLfForQt", "one\r\ntwo", "\n", "one\ntwo"},
                    CaptionCase{"loneCrAndLfForWin32", "one\rtwo\nthree", "\r\n", "one\r\ntwo\r\nthree"},
                    CaptionCase{"twoCrLfAreTwoBreaks", "a\r\n\r\nb", "\r\n", "a\r\n\r\nb"},
                    CaptionCase{"lfThenCrAreTwoBreaks", "a\r\nb\n\rc", "|", "a|b||c"},
                    CaptionCase{"trailingBlanksHeld", "2 times table: ", "\n", "2 times table:" + nbsp},
                    CaptionCase{"onlyTheTrailingBlanks", " a b  ", "\n", " a b" + nbsp + nbsp},
                    CaptionCase{"allBlank", "  ", "\n", nbsp + nbsp},
                    CaptionCase{"blanksBeforeABreakStay", "a \nb", "\n", "a \nb"},
                    CaptionCase{"lettersBeyondAscii", "Zażółć ", "\n", "Zażółć" + nbsp}),
    [](const testing::TestParamInfo<CaptionCase>& info) { return std::string(info.param.name); });

TEST(MetricsTest, twipsBecomeTheNearestPixelAtEachDpi)
{
    struct Case {
        int twips;
        int dpi;
        int pixels;
    };
    // An inch is 1440 twips, so the pixels are twips * dpi / 1440, rounded. 2175 twips at 120 dpi
    // are 181.25 and give 181; at 144 dpi they are 217.5 and give 218. Negative values round to
    // the nearest as well: -8 gives -1 and -7 gives 0.
    const Case cases[] = {
        {0, 96, 0},       {15, 96, 1},      {7, 96, 0},     {8, 96, 1},        {9360, 96, 624},
        {2175, 96, 145},  {2175, 120, 181}, {2175, 144, 218}, {1440, 192, 192}, {-8, 96, -1},
        {-7, 96, 0},      {12000, 144, 1200},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::pixelsFromTwips(c.twips, c.dpi), c.pixels) << c.twips << " twips at " << c.dpi << " dpi";
    // Without a dpi, 96 is taken: 15 twips to the pixel.
    EXPECT_EQ(ui::pixelsFromTwips(495), 33);
}

// A face is found by its exact name, upper and lower case included: "arial" finds nothing, and
// "Arial Black" does not fall back to "Arial". The pointer is null for an unknown face, so each is
// asserted before it is read.
TEST(FacesTest, theLayoutsFacesHaveTheirStandInsAndOthersNone)
{
    const ui::FontStandIn* rounded = ui::fontStandIn("Arial Rounded MT Bold");
    ASSERT_NE(rounded, nullptr);
    EXPECT_EQ(rounded->standIn, "Trevnik Rounded");
    EXPECT_TRUE(rounded->bold);
    const ui::FontStandIn* narrow = ui::fontStandIn("Arial Narrow");
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(narrow->standIn, "Trevnik Narrow");
    EXPECT_FALSE(narrow->bold);
    const ui::FontStandIn* arial = ui::fontStandIn("Arial");
    ASSERT_NE(arial, nullptr);
    EXPECT_EQ(arial->standIn, "Trevnik Sans");
    EXPECT_EQ(ui::fontStandIn("arial"), nullptr);
    EXPECT_EQ(ui::fontStandIn("Arial Black"), nullptr);
    EXPECT_EQ(ui::fontStandIn(""), nullptr);
}

// The kind alone decides the focus, but for a text box the first frame also depends on the text:
// the form draws an empty one and leaves one holding "42" to the real control.
TEST(ControlRulesTest, focusAndTheFirstFrameByKind)
{
    struct Case {
        ui::ControlKind kind;
        const char* text;
        bool focus;
        bool formDraws;
    };
    const Case cases[] = {
        {ui::ControlKind::Label, "2 times table: ", false, true},
        {ui::ControlKind::Button, "2", true, true},
        {ui::ControlKind::PushButton, "Submit Answer", true, false},
        {ui::ControlKind::TextBox, "", true, true},
        {ui::ControlKind::TextBox, "42", true, false},
        {ui::ControlKind::Picture, "", false, true},
        {ui::ControlKind::Line, "", false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::takesFocus(c.kind), c.focus) << int(c.kind);
        EXPECT_EQ(ui::formDrawsUntilMade(c.kind, c.text), c.formDraws) << int(c.kind) << " '" << c.text << "'";
    }
}

}  // namespace
