// The five link controls and the addresses they hand to the opener.

#include "FakeUrlOpener.h"

#include "desktop/Links.h"

#include <gtest/gtest.h>

#include <trevnik/Settings.h>

#include <string>
#include <vector>

namespace trevnik {
namespace {

using testing::FakeUrlOpener;

struct LinkCase {
    const char* control;
    std::string address;
    const char* scheme;
};

const LinkCase kLinks[] = {
    {"AmazonPic", settings::kLinkRetailer, "https://"}, {"MobPic", settings::kLinkMob, "https://"},
    {"WorksPic", settings::kLinkWorks, "http://"},      {"LblMailLink", settings::kLinkMail, "mailto:"},
    {"LblWebLink", settings::kLinkWeb, "http://"},
};

TEST(LinksTest, eachControlOpensItsOwnAddressOnce)
{
    for (const LinkCase& link : kLinks) {
        // A new opener for each control, so that the list compared below holds only what this one
        // call sent.
        FakeUrlOpener opener;
        desktop::openLink(opener, link.control);
        EXPECT_EQ(opener.addresses, std::vector<std::string>{link.address}) << link.control;
        EXPECT_EQ(link.address.rfind(link.scheme, 0), 0u) << link.control << ": " << link.address;
    }
}

TEST(LinksTest, addressesHoldTheirFixedParts)
{
    EXPECT_NE(std::string(settings::kLinkRetailer).find("?tag="), std::string::npos);
    // "&linkCode=ez" has 12 characters, so the address has to end in it and not just contain it.
    EXPECT_EQ(std::string(settings::kLinkRetailer).substr(std::string(settings::kLinkRetailer).size() - 12),
              "&linkCode=ez");
    EXPECT_EQ(std::string(settings::kLinkMail), std::string("mailto:") + settings::kMakerEmail);
    EXPECT_EQ(std::string(settings::kLinkWeb), std::string("http://") + settings::kMakerWeb + "/");
    for (const char* network : {settings::kLinkMob, settings::kLinkWorks})
        EXPECT_NE(std::string(network).find("/click.html?wglinkid="), std::string::npos) << network;
}

TEST(LinksTest, noOtherControlReachesTheOpener)
{
    FakeUrlOpener opener;
    // "amazonpic" and "AmazonPic " differ from a real control only in case or by a blank at the
    // end, so names must match exactly.
    for (const char* control : {"", "CmdInst", "LblCopyright", "amazonpic", "AmazonPic ", "Label3(11)"}) {
        desktop::openLink(opener, control);
        EXPECT_TRUE(desktop::linkAddress(control).empty()) << control;
    }
    EXPECT_TRUE(opener.addresses.empty());
}

// An exception that got out of openLink would end the test before the second call. The expected
// list also relies on the fake noting an address before it refuses or throws.
TEST(LinksTest, aRefusedOrFailedRequestIsDropped)
{
    for (const auto outcome : {FakeUrlOpener::Outcome::Refused, FakeUrlOpener::Outcome::Throws}) {
        FakeUrlOpener opener;
        opener.outcome = outcome;
        desktop::openLink(opener, "MobPic");
        desktop::openLink(opener, "LblWebLink");
        // Both calls returned, and the second one still went out.
        EXPECT_EQ(opener.addresses, (std::vector<std::string>{settings::kLinkMob, settings::kLinkWeb}));
    }
}

}  // namespace
}  // namespace trevnik
