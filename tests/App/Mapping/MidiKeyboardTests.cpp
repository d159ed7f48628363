// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/Keyboard/MidiKeyboard.h"

#include "GUI/ControlTestSupport.h"
#include "Support/ImageFiles.h"
#include "Support/MessagePump.h"
#include "Support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
    /** Sends a real key press or release for `character` to the window, through the X server,
        so the framework sees the key as held (defined at the end of this file). */
    void sendXKey (juce::Component& windowContent, char character, bool press);

    bool pumpUntil (const std::function<bool()>& condition)
    {
        return Velmora::Testing::pumpMessagesUntil (condition);
    }

    // Keeps notes in the order they arrive and drops the velocity, so a test can check both the
    // count and the sequence.
    struct NoteLog : juce::MidiKeyboardState::Listener
    {
        struct Event { bool on; int channel, note; };

        void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float) override  { events.push_back ({ true, channel, note }); }
        void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float) override { events.push_back ({ false, channel, note }); }

        std::vector<Event> events;
    };

    // Stores whatever is reported, including the -1 sent for a right click that hits no key.
    struct RightClicks : MidiKeyboard::Listener
    {
        void noteRightClicked (int note) override { notes.push_back (note); }
        std::vector<int> notes;
    };

    /** Two octaves from C3 on 20-pixel white keys, with 60 pixels to spare at the right. */
    struct Keys
    {
        // Notes 60 to 84 span two octaves of seven white keys plus the closing C: 15 keys of 20
        // pixels, 300 in all.
        static constexpr int keysWidth = 15 * 20;

        Keys() : keyboard (state, juce::KeyboardComponentBase::horizontalKeyboard)
        {
            keyboard.setAvailableRange (60, 84);
            keyboard.setKeyWidth (20.0f);
            keyboard.setSize (keysWidth + 60, 80);
            // Plain, well separated colours let a single pixel tell which state a key was drawn
            // in. The hover colour is half transparent, so what lies beneath it still shows in the
            // blend.
            keyboard.setColour (juce::MidiKeyboardComponent::whiteNoteColourId, juce::Colours::white);
            keyboard.setColour (juce::MidiKeyboardComponent::keyDownOverlayColourId, juce::Colours::red);
            keyboard.setColour (juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId, juce::Colours::blue.withAlpha (0.5f));
            state.addListener (&log);
        }

        // The state holds a bare pointer to the log, and the log is destroyed before the state, so
        // it has to be taken off the list first.
        ~Keys() { state.removeListener (&log); }

        /** The framework keyboard only takes clicks that land on it on screen: give it a window. */
        void putOnScreen()
        {
            keyboard.setVisible (true);
            keyboard.addToDesktop (juce::ComponentPeer::windowIsTemporary);
            keyboard.setTopLeftPosition (100, 100);
        }

        /** On a white key below the black keys and above the octave names. */
        juce::Point<float> onWhiteKey (int note) const
        {
            // For a key as tall as the 80-pixel component this gives y = 62.4, which pixelAt()
            // cuts to row 62.
            const auto r = keyboard.getRectangleForKey (note);
            return { r.getCentreX(), r.getY() + r.getHeight() * 0.78f };
        }

        juce::Point<float> onBlackKey (int note) const { return keyboard.getRectangleForKey (note).getCentre(); }

        juce::Colour pixelAt (juce::Point<float> p)
        {
            // Draws the keyboard afresh on each call, so a colour read right after a state change
            // already reflects it and no repaint has to be pumped.
            return ControlTest::render (keyboard).getPixelAt ((int) p.x, (int) p.y);
        }

        // The keyboard is constructed with this state, so the state is declared first: it exists
        // before the keyboard and is destroyed after it.
        juce::MidiKeyboardState state;
        NoteLog log;
        MidiKeyboard keyboard;
    };

    juce::MouseEvent rightPress (juce::Component& component, juce::Point<float> p)
    {
        return ControlTest::mouseEvent (component, p, p, false, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    }

    const juce::Colour highlight (MidiKeyboard::highlightColourArgb);
}

TEST (MidiKeyboard, ComputerKeyAWithFocusPlaysNote72OnChannelOne)
{
    // Declared before the keys, so it is released only after their window is gone.
    const Velmora::Testing::ScopedDisplayLock displayLock;
    Keys keys;
    keys.putOnScreen();

    // Asks for the focus again on each poll, because the window system may not grant it to a
    // window that has only just been opened.
    ASSERT_TRUE (pumpUntil ([&]
    {
        keys.keyboard.grabKeyboardFocus();
        return keys.keyboard.hasKeyboardFocus (false);
    })) << "the keyboard never got the focus";

    // 'a' is the first key of the framework's default layout, offset 0 in octave 6, hence 12 * 6 +
    // 0 = 72.
    sendXKey (keys.keyboard, 'a', true);
    ASSERT_TRUE (pumpUntil ([&] { return ! keys.log.events.empty(); }));
    EXPECT_TRUE (keys.state.isNoteOn (1, 72));
    ASSERT_EQ (keys.log.events.size(), 1u);
    EXPECT_TRUE (keys.log.events[0].on);
    EXPECT_EQ (keys.log.events[0].channel, 1);
    EXPECT_EQ (keys.log.events[0].note, 72);

    sendXKey (keys.keyboard, 'a', false);
    // The mask 0xffff has one bit for each of the 16 channels, so the note must be released on all
    // of them.
    ASSERT_TRUE (pumpUntil ([&] { return ! keys.state.isNoteOnForChannels (0xffff, 72); }));
}

TEST (MidiKeyboard, RightClickReportsAndPlaysTheNoteAndBesideTheKeysReportsNone)
{
    const Velmora::Testing::ScopedDisplayLock displayLock;
    Keys keys;
    RightClicks clicks;
    keys.keyboard.addListener (&clicks);
    // Registered twice on purpose: the checks below still expect one report per click, and the
    // single removeListener() call further down must be enough to silence it.
    keys.keyboard.addListener (&clicks);
    keys.putOnScreen();

    struct Case { const char* label; juce::Point<float> where; int note; };
    // The last point, x = 330, lies halfway into the 60 spare pixels to the right of the 300
    // pixels of keys.
    const Case cases[] = {
        { "white key", keys.onWhiteKey (64), 64 },
        { "black key", keys.onBlackKey (66), 66 },
        { "beside the keys", { Keys::keysWidth + 30.0f, 40.0f }, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The previous case's release has left a note-off in the log, and it would spoil the check
        // for an empty log.
        clicks.notes.clear();
        keys.log.events.clear();

        keys.keyboard.mouseDown (rightPress (keys.keyboard, c.where));
        // Comparing the whole vector checks the note and also that it was reported exactly once.
        EXPECT_EQ (clicks.notes, std::vector<int> { c.note });

        if (c.note >= 0)
        {
            EXPECT_TRUE (keys.state.isNoteOn (1, c.note));
            // Ends the note, so the next case starts with no key held.
            keys.keyboard.mouseUp (ControlTest::release (keys.keyboard, c.where));
            EXPECT_FALSE (keys.state.isNoteOnForChannels (0xffff, c.note));
        }
        else
        {
            EXPECT_TRUE (keys.log.events.empty());
        }
    }

    // A left click plays without reporting; a removed listener hears nothing.
    clicks.notes.clear();
    keys.keyboard.mouseDown (ControlTest::press (keys.keyboard, keys.onWhiteKey (60)));
    EXPECT_TRUE (keys.state.isNoteOn (1, 60));
    keys.keyboard.mouseUp (ControlTest::release (keys.keyboard, keys.onWhiteKey (60)));

    keys.keyboard.removeListener (&clicks);
    keys.keyboard.mouseDown (rightPress (keys.keyboard, keys.onWhiteKey (62)));
    keys.keyboard.mouseUp (ControlTest::release (keys.keyboard, keys.onWhiteKey (62)));
    EXPECT_TRUE (clicks.notes.empty());
}

TEST (MidiKeyboard, HighlightedKeyIsDrawnInItsOwnColourEvenWhileHeld)
{
    // No window is opened here: the pixels come from rendering the component directly.
    Keys keys;
    const auto white = keys.onWhiteKey (64), black = keys.onBlackKey (66), other = keys.onWhiteKey (60);

    EXPECT_EQ (keys.pixelAt (white), juce::Colours::white);

    keys.keyboard.setHighlightedNote (64);
    EXPECT_EQ (keys.pixelAt (white), highlight);
    EXPECT_EQ (keys.pixelAt (other), juce::Colours::white);

    keys.keyboard.setHighlightedNote (66);
    // The face of a black key may be drawn brighter than its edge, so either tone is accepted,
    // with a small tolerance.
    EXPECT_TRUE (ControlTest::near (keys.pixelAt (black), highlight.brighter(), 3)
                 || ControlTest::near (keys.pixelAt (black), highlight, 3));
    // Only one note is highlighted at a time: choosing 66 has turned 64 back to white.
    EXPECT_EQ (keys.pixelAt (white), juce::Colours::white);

    // Held down, the highlighted key keeps the highlight; another held key shows key-down.
    keys.keyboard.setHighlightedNote (64);
    keys.state.noteOn (1, 64, 1.0f);
    keys.state.noteOn (1, 60, 1.0f);
    EXPECT_EQ (keys.pixelAt (white), highlight);
    EXPECT_EQ (keys.pixelAt (other), juce::Colours::red);

    // Outside the visible range nothing new is drawn; -1 removes the highlight.
    keys.keyboard.setHighlightedNote (100);
    // Note 100 lies above the top key, 84. The highlight has still left 64, which is held and so
    // shows the key-down colour.
    EXPECT_EQ (keys.pixelAt (white), juce::Colours::red);
    keys.keyboard.setHighlightedNote (-1);
    // Channel 0 stands for all channels in this call.
    keys.state.allNotesOff (0);
    EXPECT_EQ (keys.pixelAt (white), juce::Colours::white);
    EXPECT_EQ (keys.keyboard.getHighlightedNote(), -1);
}

TEST (MidiKeyboard, HoverIsLaidOverTheHighlight)
{
    const Velmora::Testing::ScopedDisplayLock displayLock;
    Keys keys;
    keys.putOnScreen();
    const auto white = keys.onWhiteKey (64);

    keys.keyboard.setHighlightedNote (64);
    keys.state.noteOn (1, 64, 1.0f);
    keys.keyboard.mouseMove (ControlTest::mouseEvent (keys.keyboard, white, white, false, juce::ModifierKeys()));

    // The expected colour is the hover blend over the highlight alone. If the red of the held key
    // came through, the result would fall outside the tolerance.
    EXPECT_TRUE (ControlTest::near (keys.pixelAt (white), highlight.overlaidWith (juce::Colours::blue.withAlpha (0.5f)), 2));
    keys.state.allNotesOff (0);
}

TEST (MidiKeyboard, Screenshot)
{
    juce::MidiKeyboardState state;
    MidiKeyboard keyboard (state, juce::KeyboardComponentBase::horizontalKeyboard);
    keyboard.setAvailableRange (36, 96);
    keyboard.setKeyWidth (16.0f);
    // Notes 36 to 96 make five octaves and a closing C: 5 * 7 + 1 = 36 white keys of 16 pixels.
    keyboard.setSize (36 * 16, 90);
    keyboard.setHighlightedNote (60);
    state.noteOn (1, 64, 1.0f);
    state.noteOn (1, 67, 1.0f);
    state.noteOn (1, 70, 1.0f);

    // Nothing is asserted about the picture: it is there to be looked at, with one highlighted key
    // and three held ones.
    Velmora::Testing::saveScreenshot (keyboard, "midi-keyboard.png");
}

// X11's headers define names (KeyPress, None, Bool) that clash with the framework's, so they
// come last.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace
{
void sendXKey (juce::Component& windowContent, char character, bool press)
{
    // Only a component with a window has a peer, so putOnScreen() must come first. A failing
    // ASSERT leaves just this function, and the calling test runs on with the failure recorded.
    auto* peer = windowContent.getPeer();
    ASSERT_NE (peer, nullptr);

    // A connection of its own, opened on the default display and closed again below, separate from
    // the framework's.
    auto* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);

    const auto window = (Window) peer->getNativeHandle();
    XEvent event {};
    event.xkey.type = press ? KeyPress : KeyRelease;
    event.xkey.display = display;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow (display);
    event.xkey.subwindow = None;
    event.xkey.time = CurrentTime;
    event.xkey.same_screen = True;
    // For Latin-1 characters the keysym equals the character code ('a' is 0x61), so the cast is
    // enough. The keycode depends on the server's keyboard map and has to be looked up.
    event.xkey.keycode = XKeysymToKeycode (display, (KeySym) character);

    XSendEvent (display, window, True, press ? KeyPressMask : KeyReleaseMask, &event);
    // Xlib buffers requests on the client side, and this pushes the event out to the server.
    XFlush (display);
    XCloseDisplay (display);
}
}
