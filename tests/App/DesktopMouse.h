// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Puts a component in a window of its own and drives it with mouse events through the
// window's peer, so the framework finds the child under the mouse, tracks drags and counts
// clicks as it does for a user.

#include "App/AppTestSupport.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace DesignerTests
{
    class DesktopMouse
    {
    public:
        DesktopMouse (juce::Component& windowContent, int width, int height)
            : content (windowContent)
        {
            content.setSize (width, height);
            content.addToDesktop (juce::ComponentPeer::windowIsTemporary);
            content.setTopLeftPosition (60, 60);
            content.setVisible (true);
            AppTests::pumpMessages (30);
        }

        ~DesktopMouse()
        {
            juce::ModifierKeys::currentModifiers = {};

            // A drag that ended moves or fades its image for a moment longer, in a window the
            // framework's animator owns; the test leaves none behind.
            AppTests::pumpUntil ([] { return ! juce::Desktop::getInstance().getAnimator().isAnimating(); });

            if (content.isOnDesktop())
                content.removeFromDesktop();
        }

        /** Press and release at a point of `target`, in its coordinates. */
        void click (juce::Component& target, juce::Point<float> where, bool right = false)
        {
            const auto button = right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier;
            const auto p = content.getLocalPoint (&target, where);
            send (p, {});
            send (p, juce::ModifierKeys (button));
            send (p, {});
            // A second click soon after would be taken for a double click.
            time += 1000;
        }

        void click (juce::Component& target) { click (target, target.getLocalBounds().getCentre().toFloat()); }

        /** Press at `from`, move through `path`, release at the last point (all in `target`'s
            coordinates, converted before the press). */
        void drag (juce::Component& target, juce::Point<float> from, std::initializer_list<juce::Point<float>> path,
                   bool release = true)
        {
            const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
            const auto start = content.getLocalPoint (&target, from);
            std::vector<juce::Point<float>> points;

            for (const auto& p : path)
                points.push_back (content.getLocalPoint (&target, p));

            send (start, {});
            send (start, left);

            for (const auto& p : points)
                send (p, left);

            if (release)
                send (points.back(), {});

            time += 1000;
        }

        void move (juce::Component& target, juce::Point<float> where)
        {
            send (content.getLocalPoint (&target, where), {});
        }

        void send (juce::Point<float> inContent, juce::ModifierKeys mods)
        {
            auto* peer = content.getPeer();
            ASSERT_NE (peer, nullptr);
            time += 30;
            juce::ModifierKeys::currentModifiers = mods;
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inContent, mods,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    time, {}, 0);
        }

    private:
        juce::Component& content;
        juce::int64 time = juce::Time::currentTimeMillis();
    };
}
