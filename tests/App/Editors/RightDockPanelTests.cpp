// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/AppTestSupport.h"
#include "App/Editors/EditorPanelTestSupport.h"

#include "editors/Dock/RightDockPanel.h"

#include "shell/Engine/AudioModuleManager.h"
#include "shell/LookAndFeel/CustomLookAndFeel.h"

#include "GUI/FontLibrary.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ProjectTree.h"
#include "Support/ImageFiles.h"

#include <gtest/gtest.h>

namespace RightDockPanelTests
{
using namespace AppTests;
using ConnectMode = RightDockPanel::ConnectMode;

namespace
{
    // Gives every test a fresh dock with both section-state files gone, and records each Connect
    // report in changes. The tests then drive the dock's public members directly and compare
    // bounds, parents, toggle states or the recorded reports.
    struct DockFixture : public ::testing::Test
    {
        DockFixture()
        {
            // The panels remember their open sections in files that outlive a test, so both are
            // deleted before a test body hands the panels a preset.
            FXEditorPanel::getSectionStateFile().deleteFile();
            SynthEditorPanel::getSectionStateFile().deleteFile();

            // The layout test's expected tab bounds of 400 by 900 rest on this size.
            dock.setSize (RightDockPanel::initialPreferredWidth, 900);
            dock.onConnectModeChanged = [this] (bool armed, ConnectMode mode) { changes.add ({ armed, mode }); };
            // Delivered here so that a test which installs onDockTabChanged later does not record
            // this notice as one of its own.
            pumpMessages(); // the tab component's first change notice
        }

        struct Change
        {
            bool armed;
            ConnectMode mode;
            // juce::Array compares its elements with this, so a test can check number, order and
            // content of the reports in one EXPECT_EQ.
            bool operator== (const Change& other) const { return armed == other.armed && mode == other.mode; }
        };

        // Declared before dock, so it is constructed first and destroyed last, and is there for as
        // long as the dock.
        ScopedUndoHistory history;
        RightDockPanel dock;
        juce::Array<Change> changes;
    };
}

TEST_F (DockFixture, HasFiveTabsAndAttachesTheUIEditorColumnsOnTheFirstTabChange)
{
    EXPECT_EQ (dock.tabs.getTabNames(),
               juce::StringArray ({ "Layers", "UI Editor", "Sample Editor", "FX Editor", "Synth Editor" }));
    EXPECT_EQ (dock.tabs.getTabbedButtonBar().getHeight(), 28);
    EXPECT_EQ (dock.uiEditorColumns.getParentComponent(), &dock.uiEditorPage);
    EXPECT_EQ (dock.fxEditorPanel.getParentComponent(), &dock.fxEditorPage);
    EXPECT_EQ (dock.preferredWidth, 460);

    juce::Array<int> tabChanges;
    dock.onDockTabChanged = [&tabChanges] (int index) { tabChanges.add (index); };
    // The notice comes through the message loop, hence the pumping below. Tabs count from zero, so
    // "FX Editor", the fourth name, is reported as 3.
    dock.tabs.setCurrentTabIndex (RightDockPanel::fxEditorTab);
    pumpUntil ([&] { return ! tabChanges.isEmpty(); });
    EXPECT_EQ (tabChanges, juce::Array<int> ({ 3 }));

    // Only mode 2 shows the UI Editor's columns.
    EXPECT_EQ (dock.layoutMode, 0);
    dock.setLayoutMode (2);
    // isVisible reads the component's own flag, so this does not need the UI Editor tab to be in
    // front.
    EXPECT_TRUE (dock.uiEditorColumns.isVisible());
}

// At most one toggle is lit: that of the current mode, and only while armed. onConnectModeChanged
// fires when the armed flag flips; a mode change that leaves the flag alone is silent.
TEST_F (DockFixture, ConnectTogglesKeepOneLitAndReportArmedChanges)
{
    enum class Action { armAgain, modeSynth, clickFx };

    // Two rows traced: "other toggle while disarmed" starts disarmed in synth mode, and the FX
    // click changes the mode and arms, giving one report { true, fxEditor }. "lit toggle" starts
    // armed in FX mode, and the same click disarms but keeps the mode, giving { false, fxEditor }.
    const struct
    {
        const char* name;
        bool armed;
        ConnectMode mode;
        Action action;
        bool expectArmed;
        ConnectMode expectMode;
        bool fxLit, synthLit;
        bool raised;
    } cases[] {
        { "arming twice", true, ConnectMode::fxEditor, Action::armAgain, true, ConnectMode::fxEditor, true, false, false },
        { "mode while armed", true, ConnectMode::fxEditor, Action::modeSynth, true, ConnectMode::synthEditor, false, true, false },
        { "other toggle while armed", true, ConnectMode::synthEditor, Action::clickFx, true, ConnectMode::fxEditor, true, false, false },
        { "other toggle while disarmed", false, ConnectMode::synthEditor, Action::clickFx, true, ConnectMode::fxEditor, true, false, true },
        { "lit toggle", true, ConnectMode::fxEditor, Action::clickFx, false, ConnectMode::fxEditor, false, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The cases share one dock, so each is brought to its start state whatever the last one
        // left. The reports this causes are cleared before the action runs.
        dock.setConnectArmed (false);
        dock.setConnectMode (c.mode);
        dock.setConnectArmed (c.armed);
        changes.clear();

        switch (c.action)
        {
            case Action::armAgain:  dock.setConnectArmed (true); break;
            case Action::modeSynth: dock.setConnectMode (ConnectMode::synthEditor); break;
            // triggerClick only posts the click; without the pump the checks below would run
            // before it is handled.
            case Action::clickFx:   dock.fxConnectButton.triggerClick(); pumpMessages(); break;
        }

        EXPECT_EQ (dock.isConnectArmed(), c.expectArmed);
        EXPECT_EQ (dock.getConnectMode(), c.expectMode);
        EXPECT_EQ (dock.fxConnectButton.getToggleState(), c.fxLit);
        EXPECT_EQ (dock.synthConnectButton.getToggleState(), c.synthLit);

        // Comparing the whole list also fails on a second report for the same action.
        if (c.raised)
            EXPECT_EQ (changes, juce::Array<Change> ({ { c.expectArmed, c.expectMode } }));
        else
            EXPECT_TRUE (changes.isEmpty());
    }

    // Disarmed, no toggle is lit whatever the mode.
    dock.setConnectArmed (false);
    EXPECT_FALSE (dock.fxConnectButton.getToggleState() || dock.synthConnectButton.getToggleState());
}

TEST_F (DockFixture, EditorRowsReportTheirParameterThroughTheDock)
{
    auto preset = createPresetState ("Dock");
    dock.setFXEditorPreset (preset);
    dock.setSynthEditorPreset (preset);

    juce::Array<juce::Identifier> selected;
    // Installed after both presets are set, so the list holds just what the two choices below
    // report.
    dock.onParameterSelected = [&selected] (const juce::Identifier& id) { selected.add (id); };

    selectChoice (*findRow (dock.fxEditorPanel, "DELAY", "Division"), 3);
    selectChoice (*findRow (dock.synthEditorPanel, "OSCILLATOR", "Waveform"), 2);
    EXPECT_EQ (selected, juce::Array<juce::Identifier> ({ IDs::delayDivision, IDs::synthWaveform }));
}

TEST_F (DockFixture, SampleEditorShowsItsTextUntilItHasContent)
{
    EXPECT_EQ (dock.sampleEditorPlaceholder.getText(), "SELECT A SAMPLE TO EDIT PROPERTIES");

    // The test owns both; the dock only shows them. They are destroyed before the fixture's dock,
    // and a juce::Component leaves its parent when it is destroyed.
    juce::Component header, editor;
    dock.setSampleEditorContent (&header, 75, nullptr, 0, &editor, nullptr, 0);
    EXPECT_FALSE (dock.sampleEditorPlaceholder.isVisible());
    EXPECT_TRUE (dock.sampleEditorColumns.isVisible());
    EXPECT_EQ (header.getParentComponent(), &dock.sampleEditorColumns);
    // The header gets its 75 pixels across the full page width, and the editor takes all the
    // height below it. The null slots with height 0 take up nothing.
    EXPECT_EQ (header.getBounds(), juce::Rectangle<int> (0, 0, dock.sampleEditorPage.getWidth(), 75));
    EXPECT_EQ (editor.getBounds(), dock.sampleEditorPage.getLocalBounds().withTrimmedTop (75));

    dock.setSampleEditorContent (nullptr, 0, nullptr, 0, nullptr, nullptr, 0);
    EXPECT_TRUE (dock.sampleEditorPlaceholder.isVisible());
    EXPECT_FALSE (dock.sampleEditorColumns.isVisible());
    EXPECT_EQ (header.getParentComponent(), nullptr);
    EXPECT_EQ (dock.sampleEditorPlaceholder.getBounds(), dock.sampleEditorPage.getLocalBounds().reduced (10));

    // A component its owner deleted while shown leaves its slot empty.
    {
        juce::Component shortLived;
        // The component is destroyed at the closing brace while the dock still shows it, so the
        // next call has to replace content that no longer exists.
        dock.setSampleEditorContent (nullptr, 0, nullptr, 0, &shortLived, nullptr, 0);
    }
    dock.setSampleEditorContent (&header, 75, nullptr, 0, &editor, nullptr, 0);
    // Two children are the new header and editor, with nothing left over from the deleted
    // component.
    EXPECT_EQ (dock.sampleEditorColumns.getNumChildComponents(), 2);
}

TEST_F (DockFixture, LayersPageShowsOneContentAndLeavesThePreviousToItsOwner)
{
    juce::Component first, second;
    dock.setLayersContent (&first);
    EXPECT_EQ (first.getBounds(), dock.layersPage.getLocalBounds());

    // These odd bounds are a marker: had the repeated call laid the page out again, they would be
    // overwritten with the page's own.
    first.setBounds (1, 2, 3, 4);
    dock.setLayersContent (&first); // already shown: nothing happens
    EXPECT_EQ (first.getBounds(), juce::Rectangle<int> (1, 2, 3, 4));

    dock.setLayersContent (&second);
    // Replacing the content neither detaches the old component nor moves it; taking it off the
    // page is left to its owner.
    EXPECT_EQ (first.getParentComponent(), &dock.layersPage);
    EXPECT_EQ (first.getBounds(), juce::Rectangle<int> (1, 2, 3, 4));
    EXPECT_EQ (second.getBounds(), dock.layersPage.getLocalBounds());
}

TEST_F (DockFixture, LayoutLeavesAStripOnTheRightAndPutsConnectUnderThePanels)
{
    EXPECT_EQ (dock.tabs.getBounds(), juce::Rectangle<int> (0, 0, 400, 900));

    const auto page = dock.fxEditorPage.getLocalBounds();
    // The Connect strip is 36 pixels: a 4 pixel gap, the 28 pixel toggle and 4 more below. On a
    // page 800 high the panel ends at 764 and the toggle runs from 768 to 796.
    EXPECT_EQ (dock.fxConnectButton.getBounds(), juce::Rectangle<int> (8, page.getBottom() - 32, page.getWidth() - 16, 28));
    EXPECT_EQ (dock.fxEditorPanel.getBounds(), page.withTrimmedBottom (36));
    EXPECT_EQ (dock.synthEditorPanel.getBounds(), dock.synthEditorPage.getLocalBounds().withTrimmedBottom (36));

    dock.setSize (50, 400);
    // With too little width for the strip, the tabs stop at 0 and do not go negative.
    EXPECT_EQ (dock.tabs.getWidth(), 0);

    // A page lower than the Connect strip: the toggle keeps what is left, the panel nothing.
    dock.setSize (300, 50);
    const auto pageHeight = dock.fxEditorPage.getHeight();
    // Guards the case itself: the checks below mean something only on a page lower than the 36
    // pixel strip.
    ASSERT_LT (pageHeight, 36);
    // The two 4 pixel gaps come off first, so a page 22 high would leave the toggle 14, and one
    // under 8 leaves it 0.
    EXPECT_EQ (dock.fxConnectButton.getHeight(), juce::jmax (0, pageHeight - 8));
    EXPECT_EQ (dock.fxEditorPanel.getHeight(), 0);
}

TEST_F (DockFixture, ScreenshotsOfTheEditorTabs)
{
    // Paired with removeRef after the inner block, so the look and feel and the engine are gone
    // before the font reference is released.
    FontLibrary::addRef();
    {
        juce::CustomLookAndFeel lookAndFeel;
        dock.setLookAndFeel (&lookAndFeel);

        auto instrument = createInstrumentState();
        // A juce::ValueTree is a shared handle, so the two mix values set here also show in the
        // instrument the engine is built on.
        auto preset = instrument.getChildWithName (IDs::PRESET);
        preset.setProperty (IDs::chorusMix, 35.0, nullptr);
        preset.setProperty (IDs::delayMix, 20.0, nullptr);
        AudioModuleManager engine (instrument, nullptr);
        dock.synthEditorPanel.setAudioModuleManager (&engine);
        dock.setFXEditorPreset (preset);
        dock.setSynthEditorPreset (preset);
        dock.setConnectMode (ConnectMode::synthEditor);
        // Armed in synth mode, so the synth page is drawn with its toggle lit and the FX page with
        // its toggle unlit.
        dock.setConnectArmed (true);

        const struct { int tab; const char* file; } shots[] {
            { RightDockPanel::fxEditorTab, "right-dock-fx-editor.png" },
            { RightDockPanel::synthEditorTab, "right-dock-synth-editor.png" },
        };

        for (const auto& shot : shots)
        {
            dock.tabs.setCurrentTabIndex (shot.tab);
            // Lets the messages of the tab change run before the dock is drawn.
            pumpMessages();

            Velmora::Testing::saveScreenshot (dock, shot.file);
        }

        // The engine and the look and feel are locals of this block while the dock lives on, so
        // both pointers are cleared before their targets are destroyed.
        dock.synthEditorPanel.setAudioModuleManager (nullptr);
        dock.setLookAndFeel (nullptr);
    }
    FontLibrary::removeRef();
}
}
