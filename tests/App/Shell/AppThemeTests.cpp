// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Theme/AppTheme.h"

#include <gtest/gtest.h>

#include <vector>

namespace AppThemeTests
{
namespace
{
    /** Records the order in which listeners were told, into a shared log. */
    struct RecordingListener : ThemeChangeListener
    {
        RecordingListener (std::vector<RecordingListener*>& logToUse) : log (logToUse) {}

        void themeChanged() override
        {
            // Counted and logged before the callback runs, so the entry is there even when the
            // callback takes this listener off the theme.
            ++calls;
            log.push_back (this);

            if (onThemeChanged)
                onThemeChanged();
        }

        // A reference to the fixture's log, shared by the listeners: the order of its entries is
        // the order of the calls across them, which the separate counters cannot show.
        std::vector<RecordingListener*>& log;
        // Empty unless a test sets it; it lets a test change the registrations in the middle of a
        // notification.
        std::function<void()> onThemeChanged;
        int calls = 0;
    };

    /** The theme is process-wide: each test leaves it dark and without its listeners. */
    struct AppThemeTest : ::testing::Test
    {
        ~AppThemeTest() override
        {
            // The theme outlives the fixture, so a listener left registered would be a dangling
            // pointer at the next switch. The three are removed whether or not the test registered
            // them.
            for (auto* listener : { &first, &second, &third })
                theme.removeListener (listener);

            // Comes after the removals, so going back to dark calls no listener, nor a callback a
            // test has set.
            theme.setDark (true);
        }

        AppTheme& theme = AppTheme::get();
        // Declared before the listeners that refer to it, so it is destroyed after them.
        std::vector<RecordingListener*> log;
        RecordingListener first { log }, second { log }, third { log };
    };
}

TEST_F (AppThemeTest, StartsDarkAndReadsTheDarkPaletteBeforeAnySwitch)
{
    EXPECT_TRUE (theme.isDark());
    EXPECT_EQ (theme.getColour (ThemeColour::background), juce::Colour (0xff1d1d1f));
    EXPECT_EQ (theme.getColour (ThemeColour::accent), juce::Colour (0xffff9500));
    EXPECT_FLOAT_EQ (theme.getCurrent().fontSize, 14.0f);
}

TEST_F (AppThemeTest, LightButtonHighlightIsTheButtonColourTenPercentBrighter)
{
    const auto light = ThemePalette::light();
    // Ties two entries of the light palette together: a new buttonBackground needs a
    // buttonHighlight recomputed with brighter (0.1f).
    EXPECT_EQ (light[ThemeColour::buttonBackground].brighter (0.1f), light[ThemeColour::buttonHighlight]);
}

TEST_F (AppThemeTest, SwitchingCopiesThePaletteAndTellsEachListenerOnceInRegistrationOrder)
{
    theme.addListener (&first);
    theme.addListener (&second);
    theme.addListener (&first);      // registered twice: still told once
    theme.addListener (nullptr);

    theme.setDark (false);
    EXPECT_FALSE (theme.isDark());
    EXPECT_EQ (theme.getCurrent().colours, theme.getLightPalette().colours);
    EXPECT_EQ (theme.getColour (ThemeColour::background), juce::Colours::white);
    EXPECT_EQ (log, (std::vector<RecordingListener*> { &first, &second }));

    // Choosing the palette in use changes nothing and tells nobody.
    theme.setDark (false);
    EXPECT_EQ (log.size(), 2u);

    theme.setDark (true);
    EXPECT_TRUE (theme.isDark());
    EXPECT_EQ (theme.getCurrent().colours, theme.getDarkPalette().colours);
    EXPECT_EQ (first.calls, 2);
    EXPECT_EQ (second.calls, 2);

    theme.removeListener (&first);
    theme.setDark (false);
    // The first listener keeps its two calls from before its removal, while the second, still
    // registered, gets its third.
    EXPECT_EQ (first.calls, 2);
    EXPECT_EQ (second.calls, 3);
}

TEST_F (AppThemeTest, AListenerMayRemoveItselfOrALaterOneWhileBeingTold)
{
    theme.addListener (&first);
    theme.addListener (&second);
    theme.addListener (&third);

    // Runs while the first listener is being told: it drops itself and the second, whose turn has
    // not come yet.
    first.onThemeChanged = [this] { theme.removeListener (&first); theme.removeListener (&second); };
    theme.setDark (false);

    // The second must not be called once removed, and the third must not be skipped because two
    // entries before it have gone.
    EXPECT_EQ (log, (std::vector<RecordingListener*> { &first, &third }));

    theme.setDark (true);
    // The log is not cleared between the switches: the first two entries are from the light
    // switch, and the dark one adds just the third listener.
    EXPECT_EQ (log, (std::vector<RecordingListener*> { &first, &third, &third }));
}
}
