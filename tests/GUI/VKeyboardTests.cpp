// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUI/VKeyboard.h"

#include "GUI/ControlTestSupport.h"

#include "Support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace VKeyboardTests
{
namespace
{
    // The state is declared before the keyboard because the keyboard is constructed from it.
    // Members are built in this order and destroyed in reverse, so the state outlives the
    // keyboard.
    struct Keys
    {
        Keys() : keyboard (state)
        {
            // Notes 48 to 72 span two octaves plus the top C, which makes 15 white keys. At 20 px
            // each they fill the 300 px width exactly, so the whole range is visible without
            // scrolling.
            keyboard.setKeyRange (48, 72);
            keyboard.setKeyWidth (20.0f);
            keyboard.setSize (15 * 20, 60);
            keyboard.setVisible (true);
        }

        /** A point on a white key below the black keys and above the octave names. */
        juce::Point<float> pointOnWhiteKey (int note)
        {
            const auto r = keyboard.getRectangleForKey (note);
            return { r.getCentreX(), r.getY() + r.getHeight() * 0.75f };
        }

        // juce::Component declares the mouse handlers public, so they can be called through this
        // reference whatever access the keyboard class gives its overrides.
        juce::Component& asComponent() { return keyboard; }

        juce::MidiKeyboardState state;
        VKeyboard keyboard;
    };
}

TEST (VKeyboard, AClickPlaysTheKeyOnChannelOneAndTheReleaseEndsIt)
{
    // Declared before the keys, so the lock is released only after the keyboard and its window are
    // gone.
    const Velmora::Testing::ScopedDisplayLock displayLock;
    Keys keys;
    // The framework keyboard only takes clicks that land on it on screen: give it a window.
    keys.keyboard.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    keys.keyboard.setTopLeftPosition (100, 100);
    const auto point = keys.pointOnWhiteKey (60);

    keys.asComponent().mouseDown (ControlTest::press (keys.keyboard, point));
    EXPECT_TRUE (keys.state.isNoteOn (1, 60));
    // Channel 1 is bit 0 of the mask, so 0xffff & ~1 asks about channels 2 to 16 only.
    EXPECT_FALSE (keys.state.isNoteOnForChannels (0xffff & ~1, 60));

    keys.asComponent().mouseUp (ControlTest::release (keys.keyboard, point));
    EXPECT_FALSE (keys.state.isNoteOnForChannels (0xffff, 60));
}

TEST (VKeyboard, KeysWithoutMappedSamplesAreCoveredByTheNotMappedColour)
{
    Keys keys;
    keys.keyboard.setColour (juce::MidiKeyboardComponent::whiteNoteColourId, juce::Colours::white);
    keys.keyboard.setNotMappedColor (juce::Colours::red);

    // Without flags no key is covered, whatever the colour.
    EXPECT_FALSE (keys.keyboard.isShadedAsNotMapped (60));
    auto image = ControlTest::render (keys.keyboard);
    EXPECT_EQ (image.getPixelAt ((int) keys.pointOnWhiteKey (50).x, (int) keys.pointOnWhiteKey (50).y), juce::Colours::white);

    // Samples mapped on 60 to 64 only; the list ends at note 69, so 71 stays uncovered.
    std::vector<bool> mapped (70, false);
    // The loop runs over note numbers, so the black keys 61 and 63 are marked as mapped too.
    for (int note = 60; note <= 64; ++note)
        mapped[(size_t) note] = true;
    keys.keyboard.setMidiNoteHasSamplesMapped (mapped);

    image = ControlTest::render (keys.keyboard);
    // The image is captured by reference, so the lambda reads the latest render.
    const auto at = [&] (int note) { return image.getPixelAt ((int) keys.pointOnWhiteKey (note).x, (int) keys.pointOnWhiteKey (note).y); };
    EXPECT_EQ (at (60), juce::Colours::white);
    EXPECT_EQ (at (64), juce::Colours::white);
    EXPECT_EQ (at (50), juce::Colours::red);
    EXPECT_EQ (at (67), juce::Colours::red);
    EXPECT_EQ (at (71), juce::Colours::white);
    // The black key is asked about directly, since the point helper is meant for white keys. Note
    // 66 has an entry that is false, 61 has one that is true, and 71 lies past the last index, 69.
    EXPECT_TRUE (keys.keyboard.isShadedAsNotMapped (66));        // a black key
    EXPECT_FALSE (keys.keyboard.isShadedAsNotMapped (61));
    EXPECT_FALSE (keys.keyboard.isShadedAsNotMapped (71));
}

TEST (VKeyboard, KeyWidthFromTheNodeFraction)
{
    struct Case
    {
        double fraction;
        float width;
    };

    // The width runs in a straight line from 5 px to 100 px: 5 + 0.25 * 95 = 28.75. A negative
    // fraction and one that is not a number both give the 5 px minimum.
    const Case cases[] = { { 0.25, 28.75f }, { 0.0, 5.0f }, { 1.0, 100.0f }, { -0.5, 5.0f }, { std::nan (""), 5.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fraction);
        EXPECT_FLOAT_EQ (VKeyboard::keyWidthForFraction (c.fraction), c.width);
    }

    Keys keys;
    keys.keyboard.setRelativeKeyWidth (0.25);
    EXPECT_FLOAT_EQ (keys.keyboard.getKeyWidth(), 28.75f);
}

TEST (VKeyboard, KeyRangeIsLimitedAndNeverInverted)
{
    struct Case
    {
        const char* label;
        int start, end, low, high;
    };

    const Case cases[] = {
        { "in order", 36, 84, 36, 84 },
        { "inverted", 84, 36, 36, 84 },
        { "beyond the note numbers", -12, 140, 0, 127 },
        { "a single key", 60, 60, 60, 60 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Keys keys;
        // This replaces the 48 to 72 range set by the fixture. Reversed ends are swapped, and ends
        // outside 0 to 127 are pulled back to the nearest valid note.
        keys.keyboard.setKeyRange (c.start, c.end);
        EXPECT_EQ (keys.keyboard.getRangeStart(), c.low);
        EXPECT_EQ (keys.keyboard.getRangeEnd(), c.high);
        // Painting is run for each range as well, so the widest range and the single key both go
        // through the drawing code.
        EXPECT_TRUE (ControlTest::render (keys.keyboard).isValid());
    }
}
}
