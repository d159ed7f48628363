// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Shared by the tests of the tab and container managers and their dialogs.

#include "App/AppTestSupport.h"

#include "shell/LookAndFeel/CustomLookAndFeel.h"

#include "GUI/FontLibrary.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

namespace ManagerTests
{
    /** A left click in the middle of `target`, sent through its window's peer as the window
        system would send it, so focus moves and buttons fire as for a user. */
    inline void clickOn (juce::Component& target)
    {
        static juce::int64 time = 1000;

        auto* window = target.getTopLevelComponent();
        auto* peer = window != nullptr ? window->getPeer() : nullptr;
        jassert (peer != nullptr);

        if (peer == nullptr)
            return;

        const auto where = window->getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat();

        for (const auto mods : { juce::ModifierKeys(), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                 juce::ModifierKeys() })
        {
            time += 100;
            juce::ModifierKeys::currentModifiers = mods;
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where, mods,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    time, {}, 0);
        }

        AppTests::pumpMessages();
    }

    /** Types the text into the editor as key presses (no keyboard focus needed), letting the
        editor report each one before the next. */
    inline void typeInto (juce::TextEditor& editor, const juce::String& text)
    {
        for (auto c : text)
        {
            editor.keyPressed (juce::KeyPress (0, {}, c));
            AppTests::pumpMessages (5);
        }
    }

    inline void pressKey (juce::TextEditor& editor, int keyCode, juce::ModifierKeys mods = {})
    {
        editor.keyPressed (juce::KeyPress (keyCode, mods, 0));
    }

    /** The colour picker's selector once its call-out box is on screen. */
    inline juce::ColourSelector* waitForSelector (const std::function<juce::ColourSelector*()>& get)
    {
        AppTests::pumpUntil ([&] { return get() != nullptr && get()->isShowing(); });
        return get();
    }

    /** Closes every call-out box still open and lets it go. */
    inline void dismissCallOuts()
    {
        for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
                box->dismiss();

        AppTests::pumpMessages (50);
    }

    /** The program's look-and-feel as the default while the object lives, as the hub installs
        it, so screenshots show the dialogs as users see them. */
    struct ProgramLookAndFeel
    {
        ProgramLookAndFeel()  { juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel); }
        ~ProgramLookAndFeel() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

        struct FontUser
        {
            FontUser()  { FontLibrary::addRef(); }
            ~FontUser() { FontLibrary::removeRef(); }
        } fonts;

        juce::CustomLookAndFeel lookAndFeel;
    };

    /** True when `inner` lies fully inside `outer`'s own bounds. */
    inline bool liesWithin (const juce::Component& inner, const juce::Component& outer)
    {
        return outer.getLocalBounds().contains (outer.getLocalArea (&inner, inner.getLocalBounds()));
    }
}
