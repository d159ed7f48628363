// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/AppTestSupport.h"
#include "App/Editors/EditorPanelTestSupport.h"
#include "Host/FaceWindow.h"

#include "editors/Rows/SliderRows.h"
#include "editors/SynthPanel/SynthEditorPanel.h"
#include "editors/SynthPanel/SynthToggleRows.h"

#include "shell/Engine/AudioModuleManager.h"

#include "Parameters/Identifiers.h"
#include "Parameters/PresetParameters.h"
#include "Parameters/ProjectTree.h"

#include <gtest/gtest.h>

namespace SynthEditorPanelTests
{
using namespace AppTests;

namespace
{
    // In panel order, since a position in this list is also used as the section index in
    // setSectionOpen.
    const juce::StringArray allTitles { "CORE", "OSCILLATOR", "ENVELOPE", "LFO", "ARPEGGIATOR", "FILTER", "EFFECTS", "OUTPUT" };

    /** A synth panel on the current preset of an instrument, with that instrument's engine host
        (given only when the test asks for it). */
    struct SynthPanelFixture : public ::testing::Test
    {
        SynthPanelFixture()
        {
            // Removes sections remembered by an earlier test, so each test starts from the default
            // open ones.
            SynthEditorPanel::getSectionStateFile().deleteFile();
            panel.setSize (400, 1600);
        }

        // Without the engine the panel leaves out the hybrid rows, so tests that do not need them
        // pass false.
        void showPreset (bool withEngine)
        {
            panel.setPresetState (preset);

            if (withEngine)
                panel.setAudioModuleManager (&engine);
        }

        void clickButton (juce::Button& button)
        {
            // The click is posted, not run at once; pumping makes its effects visible to the
            // caller's next line.
            button.triggerClick();
            pumpMessages();
        }

        // Goes through the row's button and not the tree, so the panel's own handling of the
        // switch runs too. A failed ASSERT leaves only this helper, and the calling test carries
        // on.
        void setSynthEnabledThroughItsRow (bool enabled)
        {
            auto* row = dynamic_cast<PowerTogglePropertyComponent*> (findRow (panel, "CORE", "Synth Enabled"));
            ASSERT_NE (row, nullptr);

            // A click flips the state, so it is sent only when the button differs from the wanted
            // value.
            if (row->getButton().getToggleState() != enabled)
                clickButton (row->getButton());

            ASSERT_EQ (static_cast<bool> (preset[IDs::synthEnabled]), enabled);
        }

        // Finds the row anew on each call, so no reference is kept across changes to the panel. It
        // uses jassert because gtest's ASSERT macros need a function returning void.
        juce::Button& hybridButton()
        {
            auto* row = dynamic_cast<HybridModePropertyComponent*> (findRow (panel, "CORE", "Hybrid Mode"));
            jassert (row != nullptr);
            return row->getButton();
        }

        // Gives null when the row found is not of this type, so the caller checks it before use.
        HybridMixPropertyComponent* mixRow()
        {
            return dynamic_cast<HybridMixPropertyComponent*> (findRow (panel, "CORE", "Hybrid Mix (Synth)"));
        }

        ScopedUndoHistory history;
        // The order of these members matters: preset and engine are both initialised from
        // instrument, and panel comes last so that it is destroyed before the engine it may point
        // to.
        juce::ValueTree instrument { createInstrumentState() };
        // Shares its data with the child inside instrument, so a property set on either one is
        // seen by the engine and the panel alike.
        juce::ValueTree preset { instrument.getChildWithName (IDs::PRESET) };
        AudioModuleManager engine { instrument, nullptr };
        SynthEditorPanel panel;
    };
}

TEST_F (SynthPanelFixture, SectionsAndRowsWithAndWithoutTheEngineHost)
{
    EXPECT_TRUE (panel.getPropertyPanel().getSectionNames().isEmpty());

    showPreset (false);
    EXPECT_EQ (panel.getPropertyPanel().getSectionNames(), allTitles);
    // With no state file, just the first two sections start open.
    EXPECT_EQ (openSections (panel.getPropertyPanel()), juce::StringArray ({ "CORE", "OSCILLATOR" }));
    EXPECT_EQ (rowLabels (panel, "CORE"),
               juce::StringArray ({ "Synth Enabled", "Synth Mode", "Number of Voices", "Glide Time", "Pitch Bend Range" }));

    const struct { const char* section; int rows; } counts[] {
        { "OSCILLATOR", 2 }, { "ENVELOPE", 4 }, { "LFO", 4 }, { "ARPEGGIATOR", 4 },
        { "FILTER", 3 }, { "EFFECTS", 10 }, { "OUTPUT", 2 },
    };

    for (const auto& c : counts)
        EXPECT_EQ (rowLabels (panel, c.section).size(), c.rows) << c.section;

    EXPECT_NE (dynamic_cast<BlockSliderPropertyComponent*> (findRow (panel, "ENVELOPE", "Attack")), nullptr);

    // Giving the engine to a panel that already shows a preset adds the two hybrid rows right
    // after "Synth Enabled", taking CORE from five rows to seven.
    panel.setAudioModuleManager (&engine);
    EXPECT_EQ (rowLabels (panel, "CORE"),
               juce::StringArray ({ "Synth Enabled", "Hybrid Mode", "Hybrid Mix (Synth)", "Synth Mode",
                                    "Number of Voices", "Glide Time", "Pitch Bend Range" }));
}

TEST_F (SynthPanelFixture, ChoiceRowsStoreTheirValuesWithUndo)
{
    showPreset (false);

    // The index is the position in the row's list and stored is what reaches the tree. They differ
    // for "Number of Voices", whose list starts at 1, so index 7 stores 8; in the other rows here
    // they are equal.
    const struct { const char* section; const char* label; int index; const juce::Identifier& property; int stored; } cases[] {
        { "CORE", "Number of Voices", 7, IDs::numVoices, 8 },
        { "CORE", "Synth Mode", 2, IDs::synthMode, 2 },
        { "CORE", "Pitch Bend Range", 12, IDs::pitchBendRange, 12 },
        { "ARPEGGIATOR", "Octaves", 3, IDs::arpOctaves, 3 },
        { "LFO", "Destination", 5, IDs::lfoRouting, 5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto* row = findRow (panel, c.section, c.label);
        ASSERT_NE (row, nullptr);

        const auto before = preset[c.property];
        // Starts a transaction for this choice alone, so that undoLast takes back this one and no
        // earlier case.
        VUndoManager::newTransaction ("Choose");
        selectChoice (*row, c.index);
        EXPECT_EQ (static_cast<int> (preset[c.property]), c.stored);
        VUndoManager::undoLast();
        EXPECT_EQ (static_cast<int> (preset[c.property]), static_cast<int> (before));
    }
}

TEST_F (SynthPanelFixture, RowsReportTheirParameterForConnectMode)
{
    showPreset (false);

    juce::Array<juce::Identifier> clicked;
    panel.onParameterClicked = [&clicked] (const juce::Identifier& id) { clicked.add (id); };

    auto* arp = dynamic_cast<PowerTogglePropertyComponent*> (findRow (panel, "ARPEGGIATOR", "Enabled"));
    ASSERT_NE (arp, nullptr);
    const auto wasOn = static_cast<bool> (preset[IDs::arpEnabled]);
    clickButton (arp->getButton());
    EXPECT_EQ (static_cast<bool> (preset[IDs::arpEnabled]), ! wasOn);
    // Comparing the whole list shows that one click gives one report.
    EXPECT_EQ (clicked, juce::Array<juce::Identifier> ({ IDs::arpEnabled }));

    // The tree changed elsewhere (an undo): the toggle follows.
    VUndoManager::getInstance()->undo();
    // The button catches up with the tree through the message loop, so its state is read only
    // after pumping.
    pumpMessages();
    EXPECT_EQ (arp->getButton().getToggleState(), wasOn);

    selectChoice (*findRow (panel, "FILTER", "Slope"), 1);
    EXPECT_EQ (clicked.getLast(), IDs::filterSlope);

    // A value set by the program (not under the mouse) reports nothing.
    auto* rate = dynamic_cast<ThumbSliderPropertyComponent*> (findRow (panel, "LFO", "Rate"));
    ASSERT_NE (rate, nullptr);
    // Remembers the number of reports so far, so that any new one shows up as a difference.
    const auto count = clicked.size();
    // sendNotificationSync calls the listeners before it returns, so no pumping is needed. The
    // value still reaches the tree, as the last check shows; only the report is left out.
    rate->getSlider().setValue (3.0, juce::sendNotificationSync);
    EXPECT_EQ (clicked.size(), count);
    EXPECT_DOUBLE_EQ (static_cast<double> (preset[IDs::lfoRate]), 3.0);
}

TEST_F (SynthPanelFixture, DraggingAnEnvelopeSliderReportsItsParameterThroughoutTheDrag)
{
    // The test opens a window and drives a mouse, so it is skipped where there is no display.
    if (! Velmora::Testing::hasDisplay())
        GTEST_SKIP() << "needs a display";

    showPreset (false);
    panel.setSize (400, 700);
    // Closes everything, then opens ENVELOPE alone, so the Attack row stays high up in the lower
    // panel set above.
    panel.setAllSectionsOpen (false);
    panel.openSectionForParameter ("attack");

    juce::Array<juce::Identifier> clicked;
    panel.onParameterClicked = [&clicked] (const juce::Identifier& id) { clicked.add (id); };

    auto* attack = dynamic_cast<BlockSliderPropertyComponent*> (findRow (panel, "ENVELOPE", "Attack"));
    ASSERT_NE (attack, nullptr);

    Velmora::Testing::FaceWindow window (panel);
    auto& slider = attack->getSlider();
    // The drag runs from 5 pixels inside the left edge to 5 inside the right, so a width over 40
    // guarantees more than 30 pixels of travel.
    ASSERT_GT (slider.getWidth(), 40);

    const auto before = static_cast<double> (preset[IDs::attack]);
    Velmora::Testing::Mouse mouse;
    mouse.drag (slider, { 5, slider.getHeight() / 2 }, { slider.getWidth() - 5, slider.getHeight() / 2 });
    pumpMessages();

    // Checks only for a change, as the exact value depends on the slider's width.
    EXPECT_NE (static_cast<double> (preset[IDs::attack]), before);
    EXPECT_GE (clicked.size(), 3); // the drag start and the moves
    for (const auto& id : clicked)
        EXPECT_EQ (id, IDs::attack);
}

TEST_F (SynthPanelFixture, HybridRowsDriveTheEngineHost)
{
    // Start state for the whole test: synth disabled and sampler mode. Both are set before the
    // panel is shown, and the steps below build on each other.
    preset.setProperty (IDs::synthEnabled, false, nullptr);
    engine.setRenderMode (AudioModuleManager::sampler);
    showPreset (true);

    juce::Array<juce::Identifier> clicked;
    panel.onParameterClicked = [&clicked] (const juce::Identifier& id) { clicked.add (id); };

    // The mix row sets the levels; turning Hybrid on resets them to an even mix.
    auto* mix = mixRow();
    ASSERT_NE (mix, nullptr);
    EXPECT_DOUBLE_EQ (mix->getSlider().getValue(), 0.5);
    // The mix value goes to the synth and the remainder to the sampler: 0.8 gives 0.8 and 0.2. The
    // row sets the levels even though the engine is not in hybrid mode yet.
    mix->getSlider().setValue (0.8, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (engine.getSynthLevel(), 0.8f);
    // Compared with a tolerance, because 1 - 0.8 is not exact in floating point.
    EXPECT_NEAR (engine.getSamplerLevel(), 0.2f, 1.0e-6f);

    clickButton (hybridButton());
    EXPECT_EQ (engine.getRenderMode(), AudioModuleManager::hybrid);
    EXPECT_FLOAT_EQ (engine.getSynthLevel(), 0.5f);
    EXPECT_FLOAT_EQ (engine.getSamplerLevel(), 0.5f);
    EXPECT_TRUE (hybridButton().getToggleState());
    EXPECT_DOUBLE_EQ (mix->getSlider().getValue(), 0.8); // the slider is not moved
    // The Hybrid row has no parameter of its own to report, so its click is reported as
    // synthEnabled.
    EXPECT_EQ (clicked.getLast(), IDs::synthEnabled);

    // Hybrid off with the synth disabled plays the sampler, never a silent synth.
    clickButton (hybridButton());
    EXPECT_EQ (engine.getRenderMode(), AudioModuleManager::sampler);
    EXPECT_FALSE (hybridButton().getToggleState());

    // With the synth enabled, Hybrid off plays the synth.
    clickButton (hybridButton());
    // Run while Hybrid is on, so the switch itself must move the engine to synth mode.
    setSynthEnabledThroughItsRow (true);
    EXPECT_EQ (engine.getRenderMode(), AudioModuleManager::synth); // switching the synth on leaves Hybrid
    // Back to Hybrid, now with the synth enabled, so that the next click shows the other way out:
    // synth and not sampler.
    clickButton (hybridButton());
    ASSERT_EQ (engine.getRenderMode(), AudioModuleManager::hybrid);
    clickButton (hybridButton());
    EXPECT_EQ (engine.getRenderMode(), AudioModuleManager::synth);

    // The hybrid rows store nothing in the project.
    EXPECT_FALSE (preset.hasProperty ("hybridMode"));
}

// Switching the synth on selects synth mode from wherever the engine was. Switching it off moves
// only synth mode, to sampler; hybrid and sampler stay as they are.
TEST_F (SynthPanelFixture, SynthSwitchKeepsTheRenderModeInLine)
{
    showPreset (true);

    const struct { int from; bool enabled; int expected; } cases[] {
        { AudioModuleManager::hybrid, true, AudioModuleManager::synth },
        { AudioModuleManager::hybrid, false, AudioModuleManager::hybrid },
        { AudioModuleManager::synth, false, AudioModuleManager::sampler },
        { AudioModuleManager::sampler, true, AudioModuleManager::synth },
        { AudioModuleManager::sampler, false, AudioModuleManager::sampler },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + (c.enabled ? " on" : " off"));
        // Sets the opposite first so that the second call really clicks. This first switch may
        // itself change the render mode, so the case's start mode is set after it. For "hybrid,
        // off": switching on gives synth, the mode is put back to hybrid, and switching off leaves
        // it there.
        setSynthEnabledThroughItsRow (! c.enabled);
        engine.setRenderMode (c.from);
        setSynthEnabledThroughItsRow (c.enabled);
        EXPECT_EQ (engine.getRenderMode(), c.expected);
    }

    // Another tree's switch does not touch the engine.
    auto other = createPresetState ("Other");
    engine.setRenderMode (AudioModuleManager::sampler);
    // The same change on the panel's own preset would take the engine from sampler to synth, as in
    // the fourth case above.
    other.setProperty (IDs::synthEnabled, true, nullptr);
    EXPECT_EQ (engine.getRenderMode(), AudioModuleManager::sampler);
}

TEST_F (SynthPanelFixture, OpenSectionForParameterOpensTheSectionByKeyword)
{
    showPreset (false);

    // The section follows from the parameter's name, not from where its row sits: synthEnabled
    // opens OSCILLATOR although its row is in CORE, and arpMode opens CORE while arpSpeed opens
    // ARPEGGIATOR. A name that matches nothing, such as eqLowFc, opens no section.
    const struct { const char* parameter; const char* title; } cases[] {
        { "arpMode", "CORE" },
        { "numVoices", "CORE" },
        { "synthEnabled", "OSCILLATOR" },
        { "attack", "ENVELOPE" },
        { "lfoRate", "LFO" },
        { "arpSpeed", "ARPEGGIATOR" },
        { "filterSlope", "FILTER" },
        { "delaySync", "EFFECTS" },
        { "gain", "OUTPUT" },
        { "LimiterOnOff", "OUTPUT" },
        { "eqLowFc", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.parameter);
        // Closes the sections one by one on the inner panel, because setAllSectionsOpen writes the
        // state file and the last check expects that file not to exist.
        for (int i = 0; i < allTitles.size(); ++i)
            panel.getPropertyPanel().setSectionOpen (i, false);

        panel.openSectionForParameter (c.parameter);
        const juce::String expected (c.title);
        // An empty title must become an empty array, since a StringArray built from "" would hold
        // one empty string.
        EXPECT_EQ (openSections (panel.getPropertyPanel()),
                   expected.isEmpty() ? juce::StringArray() : juce::StringArray (expected));
    }

    EXPECT_FALSE (SynthEditorPanel::getSectionStateFile().exists()); // opening remembers nothing
}

TEST_F (SynthPanelFixture, RemembersSectionsFromItsFileWhereOnlyOneOpens)
{
    // Only a known title with the value 1 opens its section, and spaces around either part are
    // ignored. So "FILTER = 1 " opens, while "CORE=yes" stays closed even though CORE is open by
    // default. Lines without a name, without "=" or with stray bytes are passed over, and titles
    // not listed stay closed.
    writeSectionState (SynthEditorPanel::getSectionStateFile(),
                       "CORE=yes\r\n"
                       "OSCILLATOR = 0\r\n"
                       "LFO=1\r\n"
                       "=1\r\n"
                       "ENVELOPE\r\n"
                       "\x01\x02\xff=\r\n"
                       "FILTER = 1 \r\n");

    // A second panel, made after the file is written, since the fixture's own was constructed
    // before it.
    SynthEditorPanel fromFile;
    fromFile.setPresetState (preset);
    EXPECT_EQ (openSections (fromFile.getPropertyPanel()), juce::StringArray ({ "LFO", "FILTER" }));

    // Also saves the state, so every section now has a line with 1, including those the file above
    // lacked.
    fromFile.setAllSectionsOpen (true);
    const auto saved = SynthEditorPanel::getSectionStateFile().loadFileAsString();
    for (const auto& title : allTitles)
        EXPECT_TRUE (saved.contains (title + "=1\r\n")) << title;
}

TEST_F (SynthPanelFixture, RowsOfParametersThePresetLacksShowWhatTheEnginePlaysAndWriteNothing)
{
    // A preset saved before these parameters existed: the engine plays their defaults.
    const juce::Identifier* absent[] = { &IDs::synthWaveform, &IDs::numVoices, &IDs::synthMode };

    // Removed before the panel gets the preset, so the rows are built without these properties.
    for (const auto* property : absent)
        preset.removeProperty (*property, nullptr);

    showPreset (false);
    // Lets any pending update run first, so a late write to the preset would be caught by the
    // checks below.
    pumpMessages();

    const struct { const char* section; const char* label; const juce::Identifier& property; } rows[] {
        { "OSCILLATOR", "Waveform", IDs::synthWaveform },
        { "CORE", "Number of Voices", IDs::numVoices },
        { "CORE", "Synth Mode", IDs::synthMode },
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.label);
        auto* row = findRow (panel, r.section, r.label);
        ASSERT_NE (row, nullptr);

        // The default is rounded because the rows store whole numbers.
        const auto engineValue = juce::roundToInt (PresetParameters::getDefaultValue (r.property));
        const auto* combo = dynamic_cast<juce::ComboBox*> (row->getChildComponent (0));
        ASSERT_NE (combo, nullptr);
        // juce::ComboBox gives index -1 when nothing is selected.
        EXPECT_GE (combo->getSelectedItemIndex(), 0) << "the row shows nothing";
        EXPECT_FALSE (preset.hasProperty (r.property)) << "showing the row wrote the property";

        // The shown choice stores the value the engine plays: pick another one, then it again.
        const auto shownIndex = combo->getSelectedItemIndex();
        // Choosing the shown item straight away could write nothing, because a ComboBox sends no
        // change for the item it already has. Moving to another item first makes the return a real
        // change.
        selectChoice (*row, shownIndex == 0 ? 1 : 0);
        ASSERT_TRUE (preset.hasProperty (r.property));
        // Shows that the two items store different values, so the match after returning is no
        // accident.
        EXPECT_NE (static_cast<int> (preset[r.property]), engineValue);
        selectChoice (*row, shownIndex);
        EXPECT_EQ (static_cast<int> (preset[r.property]), engineValue);

        preset.removeProperty (r.property, nullptr);
        // The row hears of the removal through the message loop, then must fall back to the item
        // it showed at first.
        pumpMessages();
        EXPECT_EQ (combo->getSelectedItemIndex(), shownIndex) << "the row did not follow the property going";
    }
}
}
