// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/AppTestSupport.h"

#include "editors/Presets/PresetManager.h"

#include "Parameters/ProjectTree.h"

#include <gtest/gtest.h>

namespace PresetManagerTests
{
using namespace AppTests;

namespace
{
    // A preset manager on a fresh instrument with one preset. The tests click its buttons or
    // change the instrument directly, run the message loop, and then compare the instrument's
    // names and selection with what the combo box shows.
    struct ManagerFixture
    {
        ManagerFixture()
        {
            manager = std::make_unique<PresetManager> (instrument);
            manager->setSize (350, 75);
        }

        /** Answers the pending confirmation with `result`, typing `name` first when given. */
        void answer (int result, const juce::String* name = nullptr)
        {
            auto* window = manager->getConfirmWindow();
            // A failed ASSERT leaves this helper but not the calling test, which goes on with its
            // own checks.
            ASSERT_NE (window, nullptr);

            // Without a name the text field is not touched, which also suits the remove window,
            // answered with a result alone.
            if (name != nullptr)
                window->getTextEditor ("Preset name")->setText (*name);

            // The result reaches the window's callback through the message loop, so the presets
            // are unchanged until the pump below has run.
            window->exitModalState (result);
            pumpMessages();
        }

        juce::StringArray comboTexts() const
        {
            juce::StringArray texts;
            auto& box = manager->getPresetComboBox();

            for (int i = 0; i < box.getNumItems(); ++i)
                texts.add (box.getItemText (i));

            return texts;
        }

        // Members are built in this order and destroyed in reverse, so the manager goes before the
        // instrument it was given.
        juce::ValueTree state { createInstrumentState() };
        InstrumentParameters instrument { state };
        std::unique_ptr<PresetManager> manager;
    };
}

TEST (PresetManager, AddAsksForANameAndSelectsTheNewPreset)
{
    struct Case { const char* label; int result; juce::String typed; juce::StringArray expected; };
    // The typed name is taken as it is: the trailing space of "Strings " stays and an empty name
    // still adds a preset. Result 0 adds nothing, whatever was typed.
    const Case cases[] = {
        { "confirmed",  1, "Strings ", { "Preset 1", "Strings " } },
        { "empty name", 1, "",         { "Preset 1", "" } },
        { "cancelled",  0, "Ignored",  { "Preset 1" } },
    };

    for (const auto& c : cases)
    {
        ManagerFixture f;
        // triggerClick posts the click as a message, so the window exists only after the pump.
        f.manager->getAddPresetButton().triggerClick();
        pumpMessages();
        auto* window = f.manager->getConfirmWindow();
        ASSERT_NE (window, nullptr) << c.label;
        EXPECT_EQ (window->getName(), "Add new preset?");
        EXPECT_EQ (window->getTextEditorContents ("Preset name"), "New Preset");

        f.answer (c.result, &c.typed);
        EXPECT_EQ (f.instrument.getPresetNames(), c.expected) << c.label;
        EXPECT_EQ (f.comboTexts(), c.expected) << c.label;
        // A new preset is appended and selected, so the selection is the last index: 1 after a
        // confirmed add, 0 after a cancelled one.
        EXPECT_EQ (f.instrument.getSelectedPresetIndex(), c.expected.size() - 1) << c.label;
        EXPECT_EQ (f.manager->getPresetComboBox().getSelectedItemIndex(), c.expected.size() - 1) << c.label;
    }
}

TEST (PresetManager, RemoveKeepsAtLeastOnePreset)
{
    ManagerFixture f;
    f.manager->getRemovePresetButton().triggerClick();
    pumpMessages();
    EXPECT_EQ (f.manager->getConfirmWindow(), nullptr) << "one preset: no window";

    // Added on the instrument, not through the window. This selects the new preset, which is the
    // one the remove button then asks about.
    f.instrument.addPreset ("Second");
    pumpMessages();
    ASSERT_EQ (f.instrument.getSelectedPresetIndex(), 1);

    f.manager->getRemovePresetButton().triggerClick();
    pumpMessages();
    ASSERT_NE (f.manager->getConfirmWindow(), nullptr);
    EXPECT_EQ (f.manager->getConfirmWindow()->getName(), "Remove \"Second\" preset?");
    f.answer (1);

    EXPECT_EQ (f.instrument.getPresetNames(), juce::StringArray ({ "Preset 1" }));
    EXPECT_EQ (f.comboTexts(), juce::StringArray ({ "Preset 1" }));
    // Index 1 no longer exists after the removal, so the selection falls back to the remaining
    // preset.
    EXPECT_EQ (f.manager->getPresetComboBox().getSelectedItemIndex(), 0);
}

TEST (PresetManager, MovesStopAtTheEndsAndFollowTheMovedPreset)
{
    ManagerFixture f;
    f.instrument.addPreset ("B");
    f.instrument.addPreset ("C");
    pumpMessages();
    // Adding presets moved the selection to the newest, so the first one is selected again to test
    // the upper end.
    f.instrument.selectPreset (0);
    pumpMessages();

    f.manager->getMoveUpButton().triggerClick();
    pumpMessages();
    EXPECT_EQ (f.instrument.getPresetNames(), juce::StringArray ({ "Preset 1", "B", "C" })) << "first cannot move up";

    f.manager->getMoveDownButton().triggerClick();
    pumpMessages();
    EXPECT_EQ (f.instrument.getPresetNames(), juce::StringArray ({ "B", "Preset 1", "C" }));
    // "Preset 1" went from index 0 to 1 and the selection went with it, so a second click would
    // move the same preset on.
    EXPECT_EQ (f.instrument.getSelectedPresetIndex(), 1);
    EXPECT_EQ (f.comboTexts(), f.instrument.getPresetNames());
    EXPECT_EQ (f.manager->getPresetComboBox().getSelectedItemIndex(), 1);

    f.instrument.selectPreset (2);
    pumpMessages();
    f.manager->getMoveDownButton().triggerClick();
    pumpMessages();
    EXPECT_EQ (f.instrument.getPresetNames(), juce::StringArray ({ "B", "Preset 1", "C" })) << "last cannot move down";

    // Index 2 is selected, so this renames "C". The box must take the new text without losing its
    // selection.
    f.instrument.getCurrentPreset()->setPresetName ("Renamed");
    pumpMessages();
    EXPECT_EQ (f.comboTexts(), juce::StringArray ({ "B", "Preset 1", "Renamed" }));
    EXPECT_EQ (f.manager->getPresetComboBox().getSelectedItemIndex(), 2);

    // Synchronous notification runs the box's handler inside this call, so no pump is needed
    // before the check.
    f.manager->getPresetComboBox().setSelectedItemIndex (0, juce::sendNotificationSync);
    EXPECT_EQ (f.instrument.getSelectedPresetIndex(), 0);
}

TEST (PresetManager, LayoutSplitsTitleComboAndFourButtons)
{
    ManagerFixture f;
    // Another width than the fixture's 350, so the layout is computed anew.
    f.manager->setSize (400, 75);
    EXPECT_EQ (f.manager->getTitleLabel().getBounds(), juce::Rectangle<int> (0, 0, 400, 25));
    EXPECT_EQ (f.manager->getPresetComboBox().getBounds(), juce::Rectangle<int> (0, 25, 400, 25));
    // The height of 75 gives three rows of 25. The last row is split into four cells of 400 / 4 =
    // 100, each reduced by 2 on every side: x 0 + 2, y 50 + 2, width 96, height 21. The fourth
    // cell starts at 300, hence 302 below.
    EXPECT_EQ (f.manager->getAddPresetButton().getBounds(), juce::Rectangle<int> (2, 52, 96, 21));
    EXPECT_EQ (f.manager->getMoveUpButton().getBounds(), juce::Rectangle<int> (302, 52, 96, 21));
}
}
