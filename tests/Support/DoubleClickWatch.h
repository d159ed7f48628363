// SPDX-License-Identifier: GPL-3.0-or-later
// Tells whether a double click sent through the X server reached the program as one. The tool
// that sends it (xdotool) presses, releases, waits and presses again; on a loaded machine it
// can be held between those steps longer than a double click may take, and the X server stamps
// each event when it arrives. The program then rightly takes two single clicks, or a long
// press, and the test learns nothing of it: it sends the double click again, once the last
// click is too long ago to make a double click with the next.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Velmora::Testing
{
    class DoubleClickWatch final : private juce::MouseListener
    {
    public:
        DoubleClickWatch() { juce::Desktop::getInstance().addGlobalMouseListener (this); }
        ~DoubleClickWatch() override { juce::Desktop::getInstance().removeGlobalMouseListener (this); }

        /** Forgets what came so far, before the next double click is sent. */
        void reset()
        {
            presses.clear();
            releases.clear();
        }

        /** Whether the program has handled two presses and two releases since the last reset. */
        bool sawTwoClicks() const noexcept { return presses.size() >= 2 && releases.size() >= 2; }

        /** Whether the two clicks came, by their X server times, further apart than a double
            click, or the second press was held longer than the framework takes for a long press,
            at the same place. Only the timing is excused: two clicks in time that were no double
            click are the program's to explain. */
        bool cameTooSlowly() const
        {
            if (! sawTwoClicks())
                return false;

            const auto& first = presses.getReference (0);
            const auto& second = presses.getReference (1);
            const auto pressesApart = (second.time - first.time).inMilliseconds();
            const auto held = (releases.getReference (1).time - second.time).inMilliseconds();

            return first.where == second.where
                && (pressesApart >= juce::MouseEvent::getDoubleClickTimeout() || held > longPressMs);
        }

        /** Whether the last press is longer ago than a double click takes, so that the next
            click cannot make one with it: a test waits for this before it sends another. */
        bool isPastDoubleClickTime() const
        {
            return presses.isEmpty()
                || (juce::Time::getCurrentTime() - presses.getLast().time).inMilliseconds() > 2 * juce::MouseEvent::getDoubleClickTimeout();
        }

        /** What came, for a failure's message. */
        juce::String describe() const
        {
            juce::StringArray words;

            if (presses.isEmpty())
                return "no press came";

            for (int i = 0; i < presses.size(); ++i)
                words.add ("press " + juce::String (i + 1) + " at " + presses.getReference (i).where.toString() + ", "
                           + juce::String ((presses.getReference (i).time - presses.getReference (0).time).inMilliseconds()) + " ms");

            for (int i = 0; i < releases.size(); ++i)
                words.add ("release " + juce::String (i + 1) + ", "
                           + juce::String ((releases.getReference (i).time - presses.getReference (0).time).inMilliseconds()) + " ms");

            return words.joinIntoString ("; ");
        }

    private:
        /** The framework takes a press held this long for a long press, never part of a double click. */
        static constexpr juce::int64 longPressMs = 300;

        struct Event
        {
            juce::Time time;
            juce::Point<int> where;
        };

        void mouseDown (const juce::MouseEvent& e) override { presses.add ({ e.eventTime, e.getScreenPosition() }); }
        void mouseUp (const juce::MouseEvent& e) override { releases.add ({ e.eventTime, e.getScreenPosition() }); }

        juce::Array<Event> presses, releases;
    };
}
