// SPDX-License-Identifier: GPL-3.0-or-later
// Shared by the tests of the export's forms: a record of the alerts a form raises, clicks sent
// through a window's peer, and the forms' dialog windows.
#pragma once

#include "export/Forms/FormWindow.h"
#include "Support/MessagePump.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace Velmora::Testing
{
    /** Collects the alerts a form raises instead of showing them. */
    struct AlertRecord
    {
        std::vector<FormWindow::Alert> alerts;

        FormWindow::AlertHandler handler()
        {
            return [this] (const FormWindow::Alert& alert) { alerts.push_back (alert); };
        }

        bool empty() const { return alerts.empty(); }
        const FormWindow::Alert& last() const { return alerts.back(); }
        bool lastIsWarning() const { return ! alerts.empty() && alerts.back().icon == juce::MessageBoxIconType::WarningIcon; }
        bool lastIsInfo() const { return ! alerts.empty() && alerts.back().icon == juce::MessageBoxIconType::InfoIcon; }
    };

    /** A left click in the middle of `target`, sent through the peer of its window as the
        window system would. */
    inline void clickOn (juce::Component& target)
    {
        static juce::int64 time = 1000;
        auto* peer = target.getPeer();
        ASSERT_NE (peer, nullptr) << target.getName() << " is not on screen";
        ASSERT_TRUE (target.isShowing());

        const auto position = peer->getComponent().getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat();
        const auto send = [&] (juce::ModifierKeys mods)
        {
            time += 50;
            juce::ModifierKeys::currentModifiers = mods;
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    time, {}, 0);
        };

        send ({});
        send (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
        send ({});
        time += 1000;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    /** Types `text` into an editor through key presses, after selecting what it holds. */
    inline void typeInto (juce::TextEditor& editor, const juce::String& text)
    {
        editor.grabKeyboardFocus();
        editor.selectAll();
        editor.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey));

        for (auto c : text)
            editor.keyPressed (juce::KeyPress (0, {}, c));
    }

    /** The form a dialog window holds. */
    template <typename Form>
    Form* formIn (juce::DialogWindow* window)
    {
        return window != nullptr ? dynamic_cast<Form*> (window->getContentComponent()) : nullptr;
    }

    /** Closes a window (when it is still there) and waits until it is gone. */
    inline bool closeAndWait (juce::Component::SafePointer<juce::DialogWindow> window)
    {
        if (window != nullptr)
            window->closeButtonPressed();

        return pumpMessagesUntil ([&] { return window == nullptr; }, 5000);
    }

    /** A folder's files below it, for comparing trees. */
    inline juce::StringArray relativeFilesBelow (const juce::File& folder)
    {
        juce::StringArray names;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
            names.add (entry.getFile().getRelativePathFrom (folder));

        names.sort (false);
        return names;
    }
}
