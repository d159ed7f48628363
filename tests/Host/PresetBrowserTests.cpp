// SPDX-License-Identifier: GPL-3.0-or-later
// The preset browser over an instrument in this process: categories, selection, the pop-over
// and its panel.
#include "FaceTestFixture.h"

#include "Parameters/ProjectTree.h"
#include "Support/MessagePump.h"

namespace PresetBrowserTests
{
using namespace Velmora::Testing;

namespace
{
    using PresetBrowserTest = FaceFixture;

    /** Presets by (name, category); a null category leaves the property out. */
    juce::ValueTree projectWithPresets (std::initializer_list<std::pair<const char*, const char*>> presets, int selected)
    {
        auto project = createProjectState (createGUIState());
        auto instrument = project.getChildWithName (IDs::INSTRUMENT);

        // The new project state may already hold presets. Removing them makes the first entry of
        // the list index 0, which `selected` and the index checks in the tests rely on.
        while (instrument.getChildWithName (IDs::PRESET).isValid())
            instrument.removeChild (instrument.getChildWithName (IDs::PRESET), nullptr);

        for (const auto& [name, category] : presets)
        {
            auto preset = createPresetState (name);
            // Drops any category the new preset state comes with, so that a null entry really has
            // no property, while "" is stored as an empty one. The two cases stay distinct.
            preset.removeProperty (IDs::presetCategory, nullptr);

            if (category != nullptr)
                preset.setProperty (IDs::presetCategory, juce::String (category), nullptr);

            instrument.appendChild (preset, nullptr);
        }

        instrument.setProperty (IDs::selectedPresetIndex, selected, nullptr);
        return project;
    }

    // Builds a single left-in-place click to hand straight to mouseDown(), so no real pointer or
    // window is needed. The position is relative to `component`, which is both the event's target
    // and its originator.
    juce::MouseEvent clickAt (juce::Component& component, juce::Point<int> position)
    {
        const auto where = position.toFloat();
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), where, {},
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &component, &component, now, where, now, 1, false);
    }
}

TEST_F (PresetBrowserTest, CategoriesInOrderOfFirstUseWithFactoryFirst)
{
    struct Case
    {
        const char* label;
        juce::ValueTree project;
        juce::StringArray categories;
    };

    const Case cases[] = {
        { "missing and empty categories are FACTORY; letter case counts",
          projectWithPresets ({ { "Keys A", "Keys" }, { "Plain", nullptr }, { "Pad A", "Pads" }, { "Blank", "" },
                                { "Pad B", "Pads" }, { "Pad c", "pads" } }, 0),
          { "FACTORY", "Keys", "Pads", "pads" } },
        { "no FACTORY preset: no FACTORY category",
          projectWithPresets ({ { "Zed", "Z" }, { "Ay", "A" } }, 0),
          { "Z", "A" } },
    };

    // In the first case "Keys" is used before any preset without a category, yet FACTORY is
    // expected in front. In the second, "Z" before "A" shows that the names are not sorted.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto processor = load (c.project);
        PresetBrowser browser (*processor, DialogStyleConfig::getShared());
        EXPECT_EQ (browser.getCategories(), c.categories);
        EXPECT_EQ (browser.getCategoryList().getModel()->getNumRows(), c.categories.size());
    }

    // The names keep project order within a category: "Plain" and "Blank" are presets 1 and 3.
    // "Pad c" is filed under "pads", so it must not appear under "Pads".
    auto processor = load (cases[0].project);
    PresetBrowser browser (*processor, DialogStyleConfig::getShared());
    EXPECT_EQ (browser.getPresetNames ("FACTORY"), juce::StringArray ({ "Plain", "Blank" }));
    EXPECT_EQ (browser.getPresetNames ("Pads"), juce::StringArray ({ "Pad A", "Pad B" }));
}

TEST_F (PresetBrowserTest, OpensOnTheCurrentPresetAndLoadsADoubleClickedOne)
{
    // Presets 0..4; the current one is "Pad B" (index 4), second in "Pads".
    auto processor = load (projectWithPresets ({ { "Plain", nullptr }, { "Keys A", "Keys" }, { "Pad A", "Pads" },
                                                 { "Keys B", "Keys" }, { "Pad B", "Pads" } }, 4));
    auto* instrument = processor->getInstrumentParameters();
    ASSERT_NE (instrument, nullptr);

    // The toggle starts switched on, as it would be while its pop-over is open, so that closing
    // has a state to reset.
    juce::TextButton toggle;
    toggle.setClickingTogglesState (true);
    toggle.setToggleState (true, juce::dontSendNotification);
    int toggleChanges = 0;
    toggle.onStateChange = [&] { ++toggleChanges; };

    PresetBrowser popOver (&toggle, *processor, DialogStyleConfig::getShared());
    popOver.setBounds (0, 0, 600, 400);
    popOver.setVisible (true);

    // First use gives the rows FACTORY, Keys, Pads, so "Pads" is row 2. Within it "Pad A" is row 0
    // and "Pad B" row 1.
    EXPECT_EQ (popOver.getSelectedCategory(), "Pads");
    EXPECT_EQ (popOver.getCategoryList().getSelectedRow(), 2);
    EXPECT_EQ (popOver.getPresetList().getSelectedRow(), 1);

    // Another category, a double click on its first preset: loaded, the pop-over closes and its
    // toggle switches off.
    popOver.getCategoryList().selectRow (1);
    EXPECT_EQ (popOver.getSelectedCategory(), "Keys");
    // The row counts within the selected category, whereas the instrument's index counts over the
    // whole project. Row 1 of "Keys" is "Keys B", which is preset 3.
    popOver.choosePresetRow (1);
    EXPECT_EQ (instrument->getSelectedPresetIndex(), 3);
    EXPECT_FALSE (popOver.isVisible());
    EXPECT_FALSE (toggle.getToggleState());

    // The processor follows the selection: its parameters now show the new preset.
    pumpMessagesUntil ([&] { return processor->getCurrentPreset()->getPresetName() == "Keys B"; });
    EXPECT_EQ (processor->getCurrentPreset()->getPresetName(), "Keys B");

    // Rows outside the list do nothing.
    popOver.setVisible (true);
    // No category here has more than two presets, so row 7 is out of range whichever one is
    // selected. A pop-over that stays open shows that the call was not taken as a choice.
    popOver.choosePresetRow (7);
    EXPECT_TRUE (popOver.isVisible());

    // The embedded browser loads and stays.
    PresetBrowser embedded (*processor, DialogStyleConfig::getShared());
    // Built without a toggle, this is the embedded form. Row 0 of FACTORY is "Plain", preset 0, so
    // the index must move from 3 to 0 while the browser stays visible.
    embedded.setVisible (true);
    embedded.getCategoryList().selectRow (0);
    embedded.choosePresetRow (0);
    EXPECT_EQ (instrument->getSelectedPresetIndex(), 0);
    EXPECT_TRUE (embedded.isVisible());
}

TEST_F (PresetBrowserTest, PopOverPanelIsCentredAndAClickOutsideClosesIt)
{
    auto processor = load (projectWithPresets ({ { "One", nullptr } }, 0));
    juce::ToggleButton toggle;
    toggle.setToggleState (true, juce::dontSendNotification);

    PresetBrowser popOver (&toggle, *processor, DialogStyleConfig::getShared());
    popOver.setBounds (0, 0, 140, 120);
    // A margin of 50 on each side would leave only 40 x 20 here, but the panel is expected to stay
    // 50 x 50. Centred, that puts it at (140 - 50) / 2 = 45 and (120 - 50) / 2 = 35.
    EXPECT_EQ (popOver.getPanelBounds(), juce::Rectangle<int> (45, 35, 50, 50));

    popOver.setBounds (0, 0, 1000, 600);
    // With enough room the margin of 50 decides: 1000 - 100 = 900 wide and 600 - 100 = 500 high.
    EXPECT_EQ (popOver.getPanelBounds(), juce::Rectangle<int> (50, 50, 900, 500));
    popOver.setVisible (true);

    // The panel covers x 50 to 950 and y 50 to 550, so (500, 300) is inside and must change
    // nothing, while (20, 20) below lies in the margin and closes the pop-over.
    popOver.mouseDown (clickAt (popOver, { 500, 300 }));
    EXPECT_TRUE (popOver.isVisible());
    EXPECT_TRUE (toggle.getToggleState());

    popOver.mouseDown (clickAt (popOver, { 20, 20 }));
    EXPECT_FALSE (popOver.isVisible());
    EXPECT_FALSE (toggle.getToggleState());

    // The embedded form ignores clicks and fills its bounds.
    PresetBrowser embedded (*processor, DialogStyleConfig::getShared());
    embedded.setBounds (0, 0, 300, 200);
    embedded.setVisible (true);
    EXPECT_EQ (embedded.getPanelBounds(), embedded.getLocalBounds());
    embedded.mouseDown (clickAt (embedded, { 1, 1 }));
    EXPECT_TRUE (embedded.isVisible());

    // Lists sit below the header, side by side.
    EXPECT_GE (embedded.getCategoryList().getY(), 50);
    // getRight() is the first x past the list, so the strict comparison asks for a gap of at least
    // one pixel between the two.
    EXPECT_LT (embedded.getCategoryList().getRight(), embedded.getPresetList().getX());
}

TEST_F (PresetBrowserTest, WithoutAnInstrumentTheListsStayEmpty)
{
    // The processor is built directly instead of through load(), so no project is handed to it.
    VelmorAudioProcessor processor (PluginVariant::instrument);
    PresetBrowser browser (processor, DialogStyleConfig::getShared());
    EXPECT_TRUE (browser.getCategories().isEmpty());
    // With no presets even row 0 is out of range; the call only has to return normally.
    browser.choosePresetRow (0);
}
}
