// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/LookAndFeel/CustomLookAndFeel.h"
#include "shell/Theme/AppTheme.h"

#include "GUI/ControlTestSupport.h"
#include "GUI/FontLibrary.h"
#include "Support/ImageFiles.h"

#include <gtest/gtest.h>

namespace CustomLookAndFeelTests
{
using juce::CustomLookAndFeel;
using Palette = CustomLookAndFeel::Colours;

namespace
{
    // The last argument clears the new image, so pixels that nothing draws on have alpha 0. The
    // checks for empty corners and empty areas depend on that.
    juce::Image blank (int width, int height)
    {
        return juce::Image (juce::Image::ARGB, width, height, true);
    }

    /** Counts the pixels of an area that are mostly opaque and near a colour. */
    int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 6)
    {
        int count = 0;

        // Both loops stop before the right and bottom edges, so neighbouring areas never share a
        // pixel.
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (const auto pixel = image.getPixelAt (x, y); pixel.getAlpha() > 200 && ControlTest::near (pixel.withAlpha (1.0f), colour, tolerance))
                    ++count;

        return count;
    }

    /** Holds a font library reference and makes the look-and-feel the framework's default. */
    struct DefaultLookAndFeel
    {
        DefaultLookAndFeel()  { FontLibrary::addRef(); juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel); }
        // The destructor body runs before the member is destroyed, so the framework has dropped
        // its pointer by the time the look-and-feel goes away. The font reference is released
        // last, the reverse of the constructor's order.
        ~DefaultLookAndFeel() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); FontLibrary::removeRef(); }

        // As a member it is built before the constructor body runs, which means before this object
        // adds its font library reference.
        CustomLookAndFeel lookAndFeel;
    };
}

TEST (CustomLookAndFeel, ExplicitColoursWinOverTheColourScheme)
{
    CustomLookAndFeel lookAndFeel;
    // This is a copy of the scheme, taken to show that the base scheme itself carries the palette
    // background as well as the single colours checked further down.
    const auto scheme = lookAndFeel.getCurrentColourScheme();

    EXPECT_EQ (scheme.getUIColour (juce::LookAndFeel_V4::ColourScheme::windowBackground), juce::Colour (Palette::background));
    EXPECT_EQ (scheme.getUIColour (juce::LookAndFeel_V4::ColourScheme::defaultFill), juce::Colour (0xff42a2c8));
    EXPECT_EQ (scheme.getUIColour (juce::LookAndFeel_V4::ColourScheme::menuText), juce::Colour (0xffffffff));

    // The scheme makes label text white and button text its own; the table overrides both.
    EXPECT_EQ (lookAndFeel.findColour (juce::Label::textColourId), juce::Colour (Palette::labelText));
    EXPECT_EQ (lookAndFeel.findColour (juce::TextButton::textColourOffId), juce::Colour (Palette::accent));
    EXPECT_EQ (lookAndFeel.findColour (juce::TextButton::buttonOnColourId), juce::Colour (Palette::accentFill));
    EXPECT_EQ (lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId), juce::Colour (Palette::background));
}

TEST (CustomLookAndFeel, TextButtons)
{
    // Declared before the button so that it is destroyed after it; the button keeps its pointer to
    // the look-and-feel until the end of the test.
    CustomLookAndFeel lookAndFeel;
    juce::TextButton button ("OK");
    button.setLookAndFeel (&lookAndFeel);

    // Font height: 0.55 of the button, at most 14.
    EXPECT_FLOAT_EQ (lookAndFeel.getTextButtonFont (button, 20).getHeight(), 11.0f);
    // 0.55 of 40 would be 22, so the cap of 14 applies, while a height of 20 gives 11 and stays
    // below it.
    EXPECT_FLOAT_EQ (lookAndFeel.getTextButtonFont (button, 40).getHeight(), 14.0f);

    // Fill by state; the colour the button passes in is not used.
    struct Case { const char* label; bool highlighted, down; juce::Colour fill; };
    // The last case sets both flags, as when the mouse presses a button it is over, and so checks
    // that the pressed fill wins over the highlighted one.
    const Case cases[] = {
        { "normal", false, false, juce::Colour (Palette::widget) },
        { "highlighted", true, false, juce::Colour (Palette::widget).brighter (0.1f) },
        { "down", true, true, juce::Colour (Palette::accentFill) },
    };

    button.setSize (80, 30);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto image = blank (80, 30);
        juce::Graphics g (image);
        lookAndFeel.drawButtonBackground (g, button, juce::Colours::green, c.highlighted, c.down);
        EXPECT_EQ (image.getPixelAt (40, 15), c.fill);
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);                      // rounded corner
        // The outline may blend with the fill, so its exact colour is not fixed. Comparing the red
        // channel at the top edge, midway between the rounded corners, is enough to show that a
        // lighter line is there.
        EXPECT_GT (image.getPixelAt (40, 0).getRed(), image.getPixelAt (40, 15).getRed());   // accent outline
    }

    // The text takes the button's own on or off colour.
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::red);
    button.setColour (juce::TextButton::textColourOnId, juce::Colours::lime);
    button.setSize (80, 40);
    button.setButtonText ("MMMM");

    // Draws the text alone on a clear image and returns the red count first and the lime count
    // second. The button is shared between calls, so the toggle state is set on each one.
    const auto textColours = [&] (bool on)
    {
        button.setToggleState (on, juce::dontSendNotification);
        auto image = blank (80, 40);
        juce::Graphics g (image);
        lookAndFeel.drawButtonText (g, button, false, false);
        return std::pair { countNear (image, image.getBounds(), juce::Colours::red, 40),
                           countNear (image, image.getBounds(), juce::Colours::lime, 40) };
    };

    const auto off = textColours (false), on = textColours (true);
    EXPECT_GT (off.first, 0);
    EXPECT_EQ (off.second, 0);
    EXPECT_EQ (on.first, 0);
    EXPECT_GT (on.second, 0);
}

TEST (CustomLookAndFeel, DisabledToggleButtonDrawsTextAndTickGrey)
{
    CustomLookAndFeel lookAndFeel;
    juce::ToggleButton toggle ("MMMMMM");
    toggle.setSize (160, 24);
    // Switched on so that the box has a filled mark whose colour can be checked; the notification
    // is not needed here.
    toggle.setToggleState (true, juce::dontSendNotification);

    const auto draw = [&] (bool enabled)
    {
        toggle.setEnabled (enabled);
        auto image = blank (160, 24);
        juce::Graphics g (image);
        lookAndFeel.drawToggleButton (g, toggle, false, false);
        return image;
    };

    // Font 15 at most (0.75 of 24 = 18), tick box 16.5 wide: the text starts at x = 26.
    const juce::Rectangle<int> tick (4, 0, 17, 24), text (26, 0, 124, 24);

    const auto disabled = draw (false);
    // Colours that must appear are matched closely, within 2, while colours that must be absent
    // are searched for within 20, so that even a similar shade fails the test.
    EXPECT_GT (countNear (disabled, tick, juce::Colour (Palette::disabled), 2), 0);
    EXPECT_EQ (countNear (disabled, tick, juce::Colour (Palette::accent), 20), 0);
    EXPECT_GT (countNear (disabled, text, juce::Colour (Palette::disabled), 2), 0);
    EXPECT_EQ (countNear (disabled, text, juce::Colour (Palette::labelText), 20), 0);

    const auto enabled = draw (true);
    EXPECT_GT (countNear (enabled, tick, juce::Colour (Palette::accent), 2), 0);
    EXPECT_GT (countNear (enabled, text, juce::Colour (Palette::labelText), 2), 0);
    // The area ends at x = 26, where the text begins, so glyph pixels cannot be mistaken for a
    // white tick mark.
    EXPECT_EQ (countNear (enabled, { 0, 0, 26, 24 }, juce::Colours::white, 20), 0);   // no tick mark
}

TEST (CustomLookAndFeel, PopupMenuItems)
{
    CustomLookAndFeel lookAndFeel;
    const juce::Rectangle<int> area (0, 0, 200, 24);

    const auto draw = [&] (bool highlighted, bool ticked, bool hasSubMenu, const juce::String& key = {})
    {
        auto image = blank (200, 24);
        juce::Graphics g (image);
        const juce::Colour green (juce::Colours::green);
        // The flags after the area are separator, active, highlighted, ticked and sub-menu. The
        // null is the icon, and the last argument offers a text colour that the checks below
        // expect to be ignored.
        lookAndFeel.drawPopupMenuItem (g, area, false, true, highlighted, ticked, hasSubMenu, "Item", key, nullptr, &green);
        return image;
    };

    // A ticked item shows a filled accent circle of diameter 12 at (182, 6); no tick mark.
    const auto ticked = draw (false, true, false);
    // The centre is 182 + 6 = 188 and 6 + 6 = 12. An exact accent colour there also rules out a
    // tick mark drawn over the circle.
    EXPECT_EQ (ticked.getPixelAt (188, 12), juce::Colour (Palette::accent));
    // The corner of the circle's bounding box lies outside the circle, so a filled square would
    // fail here.
    EXPECT_EQ (ticked.getPixelAt (182, 6).getAlpha(), 0);

    // No sub-menu arrow: without a key the right half stays empty.
    const auto withSubMenu = draw (false, false, true);
    // A tolerance of 255 spans a whole colour channel, so this looks for mostly opaque pixels of
    // whatever colour, not just white ones.
    EXPECT_EQ (countNear (withSubMenu, { 100, 0, 100, 24 }, juce::Colours::white, 255), 0);
    EXPECT_EQ (countNear (withSubMenu, withSubMenu.getBounds(), juce::Colours::green, 40), 0);

    // A command's key shows at the right end, clear of where a tick goes; a ticked item keeps
    // its circle beside it.
    const auto withKey = draw (false, true, false, "ctrl + shift + Z");
    // The area covers x = 100 to 175 and stops short of the circle's left edge at 182.
    EXPECT_GT (countNear (withKey, { 100, 0, 76, 24 }, juce::Colours::white, 40), 0);
    EXPECT_EQ (withKey.getPixelAt (188, 12), juce::Colour (Palette::accent));
    EXPECT_GT (countNear (withKey, { 10, 0, 30, 24 }, juce::Colours::white, 40), 0) << "the item's own text stays";

    const auto highlighted = draw (true, false, false);
    // This point is to the right of the short item text, and the item has no key or tick, so only
    // the highlight fill can show.
    EXPECT_EQ (highlighted.getPixelAt (150, 12), juce::Colour (Palette::accentFill));
    EXPECT_GT (countNear (highlighted, { 10, 0, 40, 24 }, juce::Colour (Palette::accent), 20), 0);
}

TEST (CustomLookAndFeel, PropertyRowsSplitIntoLabelAndContent)
{
    CustomLookAndFeel lookAndFeel;

    struct Case { int width; juce::Rectangle<int> content; };
    // Each content area ends 4 pixels before the right edge: 200 - 100 - 4 = 96 and 400 - 150 - 4
    // = 246. The label takes half of the narrow row but only 150 pixels of the wide one.
    const Case cases[] = { { 200, { 100, 0, 96, 24 } }, { 400, { 150, 0, 246, 24 } } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        // Twenty repeats make an 80-character name, too long for either label column, so the label
        // has to be shortened.
        juce::TextPropertyComponent row (juce::Value(), juce::String::repeatedString ("Name", 20), 100, false);
        row.setSize (c.width, 24);
        EXPECT_EQ (lookAndFeel.getPropertyComponentContentPosition (row), c.content);

        // The long name is cut with an ellipsis before the content column.
        auto image = blank (c.width, 24);
        juce::Graphics g (image);
        lookAndFeel.drawPropertyComponentLabel (g, c.width, 24, row);
        EXPECT_GT (countNear (image, { 8, 0, 40, 24 }, juce::Colour (Palette::labelText), 40), 0);
        // Only the label is drawn into this image, so an opaque pixel in the content column would
        // mean that the name ran over. The tolerance of 255 makes the colour irrelevant.
        EXPECT_EQ (countNear (image, { c.content.getX(), 0, c.width - c.content.getX(), 24 }, juce::Colour (Palette::labelText), 255), 0);
    }
}

TEST (CustomLookAndFeel, OnlyOneValueSlidersThatAskForATextBoxGetOne)
{
    CustomLookAndFeel lookAndFeel;

    // The last case asks for a text box but holds two values, so the style must overrule the
    // request.
    const struct { const char* label; juce::Slider::SliderStyle style; juce::Slider::TextEntryBoxPosition box; bool shown; } cases[] {
        { "property row", juce::Slider::LinearHorizontal, juce::Slider::TextBoxLeft, true },
        { "bar row", juce::Slider::LinearBar, juce::Slider::TextBoxLeft, true },
        { "no text box", juce::Slider::LinearHorizontal, juce::Slider::NoTextBox, false },
        { "range row", juce::Slider::TwoValueHorizontal, juce::Slider::TextBoxLeft, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        juce::Slider slider (c.style, c.box);
        slider.setLookAndFeel (&lookAndFeel);
        slider.setSize (200, 24);

        const auto layout = lookAndFeel.getSliderLayout (slider);
        EXPECT_EQ (! layout.textBoxBounds.isEmpty(), c.shown);

        if (! c.shown)
        {
            // With no text box to make room for, the slider track gets the full 200 by 24 area.
            EXPECT_EQ (layout.sliderBounds, slider.getLocalBounds());
        }

        slider.setLookAndFeel (nullptr);
    }
}

TEST (CustomLookAndFeel, DefaultTextUsesArialOrItsShippedStandIn)
{
    // Must come before the fonts, because JUCE resolves a font's default typeface through the
    // default look-and-feel.
    DefaultLookAndFeel installed;
    const auto systemHasArial = juce::Font::findAllTypefaceNames().contains ("Arial");

    const juce::Font plain (14.0f), bold (14.0f, juce::Font::bold);
    const auto plainFace = plain.getTypefacePtr(), boldFace = bold.getTypefacePtr();

    // A fatal check, since the next line dereferences the pointer.
    ASSERT_NE (plainFace, nullptr);
    EXPECT_EQ (plainFace->getName(), systemHasArial ? "Arial" : "Liberation Sans");
    EXPECT_TRUE (boldFace->getStyle().containsIgnoreCase ("bold"));
    EXPECT_GT (plain.getStringWidthFloat ("Velmora"), 20.0f);

    // A typeface the owner installs as the default sans-serif one wins.
    const auto roboto = FontLibrary::getFont ("Roboto", 14.0f).getTypefacePtr();
    // Fatal as well: if the library returned another face, the last check would say nothing about
    // which typeface wins.
    ASSERT_EQ (roboto->getName(), "Roboto");
    installed.lookAndFeel.setDefaultSansSerifTypeface (roboto);
    // Uses a new font because the earlier one has already resolved its typeface.
    EXPECT_EQ (juce::Font (14.0f).getTypefacePtr()->getName(), "Roboto");
}

//==============================================================================
namespace
{
    /** A page-like panel in the theme's colours holding controls drawn by the look-and-feel. */
    struct SamplePanel : juce::Component
    {
        SamplePanel()
        {
            button.setButtonText ("Export Plugin");
            toggleOn.setButtonText ("Enabled");
            toggleOn.setToggleState (true, juce::dontSendNotification);
            toggleOff.setButtonText ("Disabled option");
            // Ticked as well as disabled, so the screenshot shows the grey mark beside the normal
            // one.
            toggleOff.setToggleState (true, juce::dontSendNotification);
            toggleOff.setEnabled (false);
            // Item IDs count up from 1, so selecting ID 2 below shows "Synth".
            combo.addItemList ({ "Sampler", "Synth", "Hybrid" }, 1);
            combo.setSelectedId (2, juce::dontSendNotification);
            editor.setText ("Velmora instrument");
            slider.setRange (0.0, 1.0);
            slider.setValue (0.6);

            juce::Array<juce::PropertyComponent*> rows;
            rows.add (new juce::TextPropertyComponent (name, "Instrument name", 64, false));
            rows.add (new juce::BooleanPropertyComponent (flag, "One shot", "On"));
            // The panel takes ownership of the rows created with new and deletes them; nothing
            // else here may do so.
            properties.addSection ("SAMPLE SETTINGS", rows);

            for (auto* c : std::initializer_list<juce::Component*> { &button, &toggleOn, &toggleOff, &combo, &editor, &slider, &properties })
                addAndMakeVisible (c);

            // Comes last because it triggers resized(), which gives the children their bounds.
            setSize (560, 300);
        }

        void resized() override
        {
            // From 560 by 300 this leaves x = 20, y = 60, 520 wide and 220 high. The button
            // therefore lands at (20, 60) with a size of 240 by 32, and the screenshot test
            // samples its centre, so changes here must be matched there.
            auto area = getLocalBounds().reduced (20).withTrimmedTop (40);
            auto left = area.removeFromLeft (240);
            button.setBounds (left.removeFromTop (32));
            left.removeFromTop (8);
            toggleOn.setBounds (left.removeFromTop (26));
            toggleOff.setBounds (left.removeFromTop (26));
            left.removeFromTop (8);
            combo.setBounds (left.removeFromTop (26));
            left.removeFromTop (8);
            editor.setBounds (left.removeFromTop (26));
            left.removeFromTop (8);
            slider.setBounds (left.removeFromTop (26));
            // Removing the left column leaves the area starting at x = 260; a 20-pixel gap puts
            // the properties at 280, 260 wide.
            properties.setBounds (area.withTrimmedLeft (20));
        }

        void paint (juce::Graphics& g) override
        {
            // Read on each paint, so the panel follows the palette that is active when it is
            // drawn.
            const auto& theme = AppTheme::get();
            g.fillAll (theme.getColour (ThemeColour::background));
            g.setColour (theme.getColour (ThemeColour::accent));
            g.setFont (juce::Font (20.0f, juce::Font::bold));
            g.drawText (theme.isDark() ? "Velmora (dark)" : "Velmora (light)", 20, 10, 300, 28, juce::Justification::centredLeft);
            g.setColour (theme.getColour (ThemeColour::cardBackground));
            // The card covers x = 12 to 548 and y = 48 to 288, which is below the title and leaves
            // a margin around the controls.
            g.fillRoundedRectangle (getLocalBounds().reduced (12).withTrimmedTop (36).toFloat(), 8.0f);
        }

        // The property rows are bound to these values.
        juce::Value name { juce::var ("Grand Piano") }, flag { juce::var (true) };
        juce::TextButton button;
        juce::ToggleButton toggleOn, toggleOff;
        juce::ComboBox combo;
        juce::TextEditor editor;
        juce::Slider slider { juce::Slider::LinearHorizontal, juce::Slider::NoTextBox };
        juce::PropertyPanel properties;
    };
}

TEST (CustomLookAndFeel, ScreenshotsInBothThemePalettes)
{
    // Outlives the panels in the loop, whose controls have no look-and-feel of their own and so
    // use this default.
    DefaultLookAndFeel installed;
    auto& theme = AppTheme::get();

    for (const bool dark : { true, false })
    {
        // The theme is switched before the panel is built and drawn, and each pass gets a fresh
        // panel.
        theme.setDark (dark);
        SamplePanel panel;
        const auto image = Velmora::Testing::saveScreenshot (panel, dark ? "look-and-feel-dark.png" : "look-and-feel-light.png");

        // The point (4, 4) is outside both the card and the title, so it shows the plain
        // background.
        EXPECT_EQ (image.getPixelAt (4, 4), theme.getColour (ThemeColour::background));
        // The x is the left margin plus half the button's width of 240; the y is the margin, the
        // 40-pixel title strip and half the height of 32. The same fill is expected in both
        // palettes.
        EXPECT_EQ (image.getPixelAt (20 + 120, 20 + 40 + 16), juce::Colour (Palette::widget));   // the button fill
    }

    // The theme object is shared beyond this test, so it is left dark rather than in the light
    // state of the last pass.
    theme.setDark (true);
}
}
