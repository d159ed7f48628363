// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUI/VVendorButton.h"
#include "GUI/VendorInfo.h"

#include <gtest/gtest.h>

namespace VendorInfoTests
{
// Follows a vendor's address from text to link target, then through the link button and the popup
// that shows it, and checks the info button's texts and colours. VendorLink::makeTarget turns the
// address into the target, which LinkButton uses both as its text and as its URL. VendorInfoPopup
// keeps one window and one link, and a new launch replaces both. The popup test needs a working
// message loop, because it closes a modal window.
TEST (VendorLink, AddressesGetHttpInFrontUnlessTheyStartWithHttpOrHttps)
{
    struct Case
    {
        const char* url;
        const char* expected;
    };

    const Case cases[] = {
        { "example.com", "http://example.com" },
        { "https://example.com/a?b=c", "https://example.com/a?b=c" },
        { "http://example.com", "http://example.com" },
        { "HTTPS://Example.com", "http://HTTPS://Example.com" },     // the prefix is compared with its case
        { "Http://example.com", "http://Http://example.com" },
        { "example.com:8080/shop", "http://example.com:8080/shop" },
        { "javascript:alert(1)", "http://javascript:alert(1)" },     // another scheme opens nothing but a web address
        { "file:///etc/passwd", "http://file:///etc/passwd" },
        { "", "http://" },
        // Characters a shell would act on, inside the double quotes the system launcher uses.
        { "https://example.com/\"$(touch x)`id`\\", "https://example.com/%22%24(touch%20x)%60id%60%5C" },
        { "  example.com/x", "http://%20%20example.com/x" },
        { "example.com/caf\xc3\xa9", "http://example.com/caf%C3%A9" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.url);
        EXPECT_EQ (VendorLink::makeTarget (juce::String::fromUTF8 (c.url)).value_or ("<none>"), juce::String (c.expected));
    }
}

TEST (LinkButton, ShowsTheTargetInsetByFiftyPixels)
{
    LinkButton link ("thornquill.example");

    EXPECT_EQ (link.getWidth(), 300);
    EXPECT_EQ (link.getHeight(), 125);
    // The inset applies on each side: 300 - 2 * 50 = 200 wide and 125 - 2 * 50 = 25 high.
    EXPECT_EQ (link.getHyperlink().getBounds(), juce::Rectangle<int> (50, 50, 200, 25));
    EXPECT_TRUE (link.opensLink());
    EXPECT_EQ (link.getHyperlink().getButtonText(), "http://thornquill.example");
    EXPECT_EQ (link.getHyperlink().getURL().toString (true), "http://thornquill.example");

    link.setSize (60, 60);
    // 60 - 100 would give -40, so width and height stop at 0 while the position stays at 50, 50.
    EXPECT_EQ (link.getHyperlink().getBounds(), juce::Rectangle<int> (50, 50, 0, 0));
}

TEST (LinkButton, AnAddressOfAnotherSchemeOpensAsAWebAddress)
{
    LinkButton link ("file:///etc/passwd");

    EXPECT_TRUE (link.opensLink());
    EXPECT_EQ (link.getHyperlink().getButtonText(), "http://file:///etc/passwd");
    EXPECT_TRUE (link.getHyperlink().isEnabled());
}

TEST (VendorInfoPopup, EachLaunchReplacesTheWindowAndTheLink)
{
    juce::Component face;
    face.setSize (400, 300);

    VendorInfoPopup popup;
    popup.launch ("Thornquill", "thornquill.example", &face);

    // A SafePointer turns null when its component is deleted. That lets the test see the second
    // launch destroy the first window and link, where raw pointers would dangle.
    juce::Component::SafePointer<SafeAlertWindow> firstWindow (popup.getWindow());
    juce::Component::SafePointer<LinkButton> firstLink (popup.getLink());
    ASSERT_NE (firstWindow, nullptr);
    EXPECT_EQ (firstWindow->getName(), "Thornquill");
    EXPECT_TRUE (firstWindow->isCurrentlyModal());
    EXPECT_TRUE (firstWindow->isParentOf (firstLink));

    popup.launch ("Thornquill", "https://thornquill.example", &face);
    EXPECT_EQ (firstWindow, nullptr);
    EXPECT_EQ (firstLink, nullptr);
    ASSERT_NE (popup.getWindow(), nullptr);
    EXPECT_EQ (popup.getLink()->getHyperlink().getButtonText(), "https://thornquill.example");
    EXPECT_EQ (popup.getWindow()->getNumButtons(), 1);

    // The "Ok" button ends the modal state and hides the window, which stays owned.
    popup.getWindow()->exitModalState (1);
    // Ending the modal state is completed through the message queue, so the loop has to run before
    // visibility is checked.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    ASSERT_NE (popup.getWindow(), nullptr);
    EXPECT_FALSE (popup.getWindow()->isVisible());
}

TEST (VVendorButton, IsAnInfoButtonWithItsColours)
{
    VVendorButton button;
    EXPECT_EQ (button.getButtonText(), "Info");
    EXPECT_EQ (button.getName(), "Info");
    EXPECT_EQ (button.getTooltip(), "Display Vendor Info");

    button.setColours (juce::Colours::black, juce::Colours::blue, juce::Colours::white,
                       juce::Colours::yellow, juce::Colours::red);
    EXPECT_EQ (button.findColour (juce::TextButton::buttonOnColourId), juce::Colours::blue);
    // JUCE's stock look draws a text button's outline with the combo box outline id, so the last
    // colour is looked up there.
    EXPECT_EQ (button.findColour (juce::ComboBox::outlineColourId), juce::Colours::red);
}
}
