// SPDX-License-Identifier: GPL-3.0-or-later
// Tells whether a drag sent through the X server reached the program. A window manager holds a
// grab on the button presses in the windows it manages (openbox does, to focus and raise the
// window clicked in) and hands each press on to the program; on a loaded machine it now and then
// keeps a whole fast drag, press, moves and release, and the program gets only the pointer's
// moves after it. The program then rightly does nothing, and the test learns nothing of it: it
// sends the drag again. Once the program has taken the press, what the drag does is the
// program's to explain. A click followed by a move of the pointer is watched the same way.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Velmora::Testing
{
    class DragWatch final : private juce::MouseListener
    {
    public:
        DragWatch() { juce::Desktop::getInstance().addGlobalMouseListener (this); }
        ~DragWatch() override { juce::Desktop::getInstance().removeGlobalMouseListener (this); }

        /** Forgets what came so far, before the next drag is sent; `lastPlace` is where (on the
            screen) the drag's last move leaves the pointer. */
        void reset (juce::Point<int> lastPlace)
        {
            end = lastPlace;
            events.clear();
            tookPress = cameToEnd = false;
        }

        /** Whether the program has handled the gesture's last move since the reset. */
        bool cameToTheEnd() const noexcept { return cameToEnd; }

        /** Whether the program has handled the drag's last move but no press since the reset:
            the press went elsewhere, and so did all up to the release (the pointer's moves with
            the button down go where its press went). */
        bool cameToTheEndWithoutThePress() const noexcept { return cameToEnd && ! tookPress; }

        /** What came, for a failure's message. */
        juce::String describe() const
        {
            return events.isEmpty() ? juce::String ("the program took nothing of the drag") : events.joinIntoString ("; ");
        }

    private:
        void note (const char* what, const juce::MouseEvent& e)
        {
            const auto at = e.getScreenPosition();
            cameToEnd = cameToEnd || at == end;

            if (events.size() < 40)
                events.add (juce::String (what) + " at " + at.toString());
        }

        void mouseDown (const juce::MouseEvent& e) override
        {
            tookPress = true;
            note ("press", e);
        }

        void mouseDrag (const juce::MouseEvent& e) override { note ("drag", e); }
        void mouseUp (const juce::MouseEvent& e) override { note ("release", e); }
        void mouseMove (const juce::MouseEvent& e) override { note ("move", e); }

        juce::Point<int> end;
        juce::StringArray events;
        bool tookPress = false, cameToEnd = false;
    };
}
