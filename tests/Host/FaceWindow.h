// SPDX-License-Identifier: GPL-3.0-or-later
// A face shown in its own desktop window (under Xvfb in CI), and a mouse that clicks and drags
// in it. The events enter through the window's peer, where the system's events enter, so the
// framework's own hit-testing, drag and click logic and modal handling decide what they reach.
#pragma once

#include "Support/MessagePump.h"
#include "Support/TestEnvironment.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace Velmora::Testing
{
    inline void pumpMessages (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    /** Shows a component as a window at the screen's top left for the life of the object.
        Test processes share one X server without a window manager; like the editor windows of
        the host tests, only one is shown at a time (the display lock), so no test reads back
        pixels of another's window. */
    class FaceWindow
    {
    public:
        explicit FaceWindow (juce::Component& c)
            : component (c)
        {
            component.setTopLeftPosition (0, 0);
            component.setOpaque (true);
            component.addToDesktop (0);
            component.setVisible (true);
            pumpMessages (200);
        }

        ~FaceWindow()
        {
            component.removeFromDesktop();
            pumpMessages (20);
        }

    private:
        ScopedDisplayLock displayLock; // taken before the window shows, released after it went
        juce::Component& component;

        JUCE_DECLARE_NON_COPYABLE (FaceWindow)
    };

    /** Synthesised mouse input for any component on the desktop (the face, or a pop-up menu
        or alert window it opened). Positions are in the target component's coordinates. Each
        click advances the event clock, so separate clicks never count as a double click. */
    class Mouse
    {
    public:
        void move (juce::Component& target, juce::Point<int> position) { send (target, position, {}); }

        void down (juce::Component& target, juce::Point<int> position)
        {
            send (target, position, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
        }

        void up (juce::Component& target, juce::Point<int> position) { send (target, position, {}); }

        void click (juce::Component& target, juce::Point<int> position)
        {
            move (target, position);
            down (target, position);
            up (target, position);
            time += 1000;
        }

        void doubleClick (juce::Component& target, juce::Point<int> position)
        {
            move (target, position);
            down (target, position);
            up (target, position);
            down (target, position);
            up (target, position);
            time += 1000;
        }

        /** Presses at `from`, moves to `to` in steps and releases there. */
        void drag (juce::Component& target, juce::Point<int> from, juce::Point<int> to, int steps = 10)
        {
            move (target, from);
            down (target, from);

            for (int i = 1; i <= steps; ++i)
            {
                const auto t = (float) i / (float) steps;
                const auto p = from.toFloat() + (to - from).toFloat() * t;
                send (target, p.roundToInt(), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
            }

            up (target, to);
            time += 1000;
        }

    private:
        void send (juce::Component& target, juce::Point<int> position, juce::ModifierKeys buttons)
        {
            auto* top = target.getTopLevelComponent();
            auto* peer = top != nullptr ? top->getPeer() : nullptr;

            if (peer == nullptr)
            {
                ADD_FAILURE() << "the target is not on the desktop";
                return;
            }

            // As the system's event handler does before it hands an event on.
            juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutMouseButtons().withFlags (buttons.getRawFlags());
            const auto inPeer = top->getLocalPoint (&target, position).toFloat();
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer, juce::ModifierKeys::currentModifiers,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
            time += 20;
        }

        juce::int64 time = juce::Time::currentTimeMillis();
    };

    /** The pop-up menu window now on the desktop (a drop-down's list), or null. */
    inline juce::Component* findPopupMenuWindow()
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* c = desktop.getComponent (i); c != nullptr && c->isVisible() && dynamic_cast<juce::PopupMenu::CustomComponent*> (c) == nullptr
                                                     && c->getName() == "menu")
                return c;

        return nullptr;
    }

    /** Opens a drop-down with a click and clicks the item at `index` in its list. */
    inline void chooseFromDropDown (Mouse& mouse, juce::ComboBox& box, int index)
    {
        mouse.click (box, box.getLocalBounds().getCentre());

        // On a loaded machine the list can take a while to open: wait for it, then past the
        // time in which it ignores a release.
        ASSERT_TRUE (pumpMessagesUntil ([] { return findPopupMenuWindow() != nullptr; }))
            << "the drop-down's list did not open";
        pumpMessages (400);

        auto* menu = findPopupMenuWindow();
        ASSERT_NE (menu, nullptr) << "the drop-down's list closed by itself";

        std::vector<juce::Component*> items;

        for (auto* child : menu->getChildren())
            if (child->isVisible() && child->getHeight() > 0)
                items.push_back (child);

        std::sort (items.begin(), items.end(), [] (auto* a, auto* b) { return a->getY() < b->getY(); });
        ASSERT_LT ((size_t) index, items.size());

        const auto centre = menu->getLocalPoint (items[(size_t) index], items[(size_t) index]->getLocalBounds().getCentre());
        mouse.move (*menu, centre);
        pumpMessages (150);
        mouse.down (*menu, centre);
        pumpMessages (50);
        mouse.up (*menu, centre);

        // The choice reaches the box once the list has closed.
        ASSERT_TRUE (pumpMessagesUntil ([] { return findPopupMenuWindow() == nullptr; })) << "the list stayed open";
        pumpMessages (100);
    }
}
