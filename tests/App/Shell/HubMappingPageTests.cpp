// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/ProjectTestSupport.h"
#include "App/ShellRig.h"
#include "Support/ImageFiles.h"

#include "shell/Commands/CommandTable.h"
#include "shell/Layout/AppNavigation.h"
#include "shell/Project/ProjectFileIO.h"

#include "mapping/Editor/MappingEditor.h"
#include "mapping/Keyboard/MidiKeyboard.h"
#include "mapping/SampleBrowser/SampleBrowser.h"
#include "mapping/SampleEditor/AdvancedSampleEditor.h"
#include "editors/Dock/RightDockPanel.h"
#include "editors/Rows/ValidatedTextPropertyComponent.h"

#include "Parameters/Identifiers.h"
#include "Parameters/LayerParameters.h"
#include "Parameters/PresetParameters.h"
#include "Parameters/ProjectTree.h"

#include <gtest/gtest.h>

namespace HubMappingPageTests
{
using namespace Velmora::Testing;

namespace
{
    constexpr int titleHeight = 30;
    constexpr int sidePanelWidth = 300;
    constexpr int dockWidth = RightDockPanel::initialPreferredWidth;

    /** A project file whose one layer maps three real sample files to an octave each, rooted
        at notes 36, 48 and 60. */
    juce::File writeThreeSampleProject (const TempFolder& folder)
    {
        auto project = createProjectState();
        auto layer = project.getChildWithName (IDs::INSTRUMENT).getChildWithName (IDs::PRESET).getChildWithName (IDs::LAYER);
        const juce::StringArray names { "Kick.wav", "Snare.wav", "Hat.wav" };

        for (int i = 0; i < names.size(); ++i)
        {
            const auto file = folder / ("samples/" + names[i]);
            EXPECT_TRUE (writeToneWav (file, 4410 * (i + 1)));
            layer.appendChild (createSampleState (i, file, 36 + 12 * i, 36 + 12 * i, 47 + 12 * i, 0, 127), nullptr);
        }

        const auto projectFile = folder / "Three.vlmra";
        EXPECT_TRUE (ProjectFileIO::saveValueTree (project, projectFile, true));
        return projectFile;
    }

    /** A hub as the program makes it (no designer, the hub's own side panel) with the
        three-sample project opened and the Sample Editor page shown. */
    struct OpenedProject
    {
        OpenedProject()
        {
            hub().loadProjectFromFile (writeThreeSampleProject (folder));
            EXPECT_TRUE (pumpUntil ([this] { return ! hub().isReloadPending(); }));
            hub().setPage (MainComponent::sampleEditorPage);
            pump (20);
        }

        MainComponent& hub() { return rig.hub(); }
        MappingEditor& page() { return *hub().getMappingEditor(); }
        LayerParameters& layer() { return *hub().getEngineHost()->getInstrumentParameters().getCurrentPreset()->getLayerParameters (0); }

        RedirectedFolder traces { Velmora::Platform::Folder::traces };
        TempFolder folder;
        ShellRig rig { {}, {} };
    };

    bool overlaps (const juce::Array<juce::Component*>& components)
    {
        for (int i = 0; i < components.size(); ++i)
            for (int j = i + 1; j < components.size(); ++j)
                if (components[i]->getBounds().intersects (components[j]->getBounds()))
                    return true;

        return false;
    }
}

TEST (ShellMappingPage, AnOpenedProjectShowsItsLayerWithThePresetAndPropertyPanelsInTheDock)
{
    OpenedProject opened;
    auto& hub = opened.hub();
    ASSERT_NE (hub.getMappingEditor(), nullptr);
    auto& page = opened.page();

    // The page fills the content area between the side panel and the dock.
    EXPECT_TRUE (page.isShowing());
    EXPECT_EQ (page.getBounds(), juce::Rectangle<int> (sidePanelWidth, bandsHeight + titleHeight,
                                                       hub.getWidth() - sidePanelWidth - dockWidth, pageHeight (hub) - titleHeight));

    // One layer of three samples: three rows numbered 1 to 3, one tab, three zones.
    auto& rows = page.getSampleList().getRows();
    ASSERT_EQ (rows.size(), 3);

    for (int i = 0; i < rows.size(); ++i)
    {
        EXPECT_EQ (rows[i]->getIndex() + 1, i + 1);
        EXPECT_EQ (rows[i]->getSampleName(), juce::StringArray ({ "Kick.wav", "Snare.wav", "Hat.wav" })[i]);
    }

    EXPECT_EQ (page.getLayerTabs().getTabNames(), juce::StringArray ({ "Default Layer" }));
    EXPECT_EQ (page.getZoneMap().getNumOverlays(), 3);

    // Showing the project, its selected sample's audio and its property rows leaves it saved.
    ASSERT_TRUE (pumpUntil ([&] { return hub.getSampleEditor()->isWaveformReady()
                                         && ! page.getPropertiesMenu().isRebuildPending()
                                         && page.getPropertiesMenu().getPanel().getSectionNames().size() == 4; }));
    pump (100);
    EXPECT_FALSE (hub.getAppParameters().hasUnsavedChanges());
    EXPECT_EQ (opened.rig.window->getName(), "Velmora - Three");

    // The dock's Sample Editor tab holds the page's preset manager over its property panel.
    auto* dock = hub.getRightDock();
    ASSERT_NE (dock, nullptr);
    EXPECT_EQ (dock->tabs.getCurrentTabIndex(), (int) RightDockPanel::sampleEditorTab);
    EXPECT_EQ (dock->sampleEditorColumns.getTop(), &page.getPresetManager());
    EXPECT_EQ (dock->sampleEditorColumns.getCentre(), &page.getPropertiesMenu());
    EXPECT_FALSE (dock->sampleEditorPlaceholder.isVisible());
    EXPECT_TRUE (page.getPresetManager().isShowing());
    EXPECT_TRUE (page.getPropertiesMenu().isShowing());
    EXPECT_EQ (page.getPresetManager().getHeight(), 75);
    EXPECT_EQ (page.getPropertiesMenu().getY(), 75);
    EXPECT_FALSE (page.showPropertiesPanel);

    // A resize of the window keeps them there.
    hub.setSize (MainComponent::initialWidth + 100, MainComponent::initialHeight);
    EXPECT_TRUE (page.getPropertiesMenu().isShowing());
    hub.setSize (MainComponent::initialWidth, MainComponent::initialHeight);

    // The navigation's "Sample Editor" button brings the page back from another page.
    hub.setPage (MainComponent::homePage);
    EXPECT_FALSE (page.isShowing());
    auto* button = hub.getNavigation()->getButtonForPage (MainComponent::sampleEditorPage);
    ASSERT_NE (button, nullptr);
    EXPECT_TRUE (button->isEnabled());
    button->triggerClick();
    pump (20);
    EXPECT_EQ (hub.getCurrentPage(), (int) MainComponent::sampleEditorPage);
    EXPECT_TRUE (page.isShowing());
    EXPECT_TRUE (page.getPropertiesMenu().isShowing());

    // The GUI Designer page hands the dock the same two panels.
    hub.setPage (MainComponent::guiDesignerPage);
    EXPECT_EQ (dock->sampleEditorColumns.getTop(), &page.getPresetManager());
    EXPECT_EQ (dock->sampleEditorColumns.getCentre(), &page.getPropertiesMenu());
    hub.setPage (MainComponent::sampleEditorPage);

    // Another load replaces the page and the dock; the new dock shows the new page's panels.
    juce::Component::SafePointer<MappingEditor> previous (&page);
    juce::Component::SafePointer<RightDockPanel> previousDock (dock);
    hub.reloadSampler();
    pump (20);
    EXPECT_EQ (previous.getComponent(), nullptr);
    EXPECT_EQ (previousDock.getComponent(), nullptr);
    ASSERT_NE (hub.getMappingEditor(), nullptr);
    auto& rebuilt = opened.page();
    dock = hub.getRightDock();
    ASSERT_NE (dock, nullptr);
    EXPECT_TRUE (rebuilt.isShowing());
    EXPECT_TRUE (dock->isShowing());
    EXPECT_EQ (rebuilt.getSampleList().getRows().size(), 3);
    EXPECT_EQ (dock->sampleEditorColumns.getTop(), &rebuilt.getPresetManager());
    EXPECT_EQ (dock->sampleEditorColumns.getCentre(), &rebuilt.getPropertiesMenu());
}

TEST (ShellMappingPage, TheSampleEditorShowsThePagesSampleAndEverythingFitsTheWindow)
{
    OpenedProject opened;
    auto& hub = opened.hub();
    auto* editor = hub.getSampleEditor();
    ASSERT_NE (editor, nullptr);
    auto& page = opened.page();

    // The waveform editor sits beside the sample list and shows the selected sample.
    EXPECT_EQ (editor->getParentComponent(), &page);
    EXPECT_TRUE (editor->isShowing());
    EXPECT_EQ (editor->getX(), page.getSampleList().getRight());
    EXPECT_EQ (editor->getBottom(), page.getHeight());
    EXPECT_EQ (page.getSelectedSample(), 0);

    // The audio is read on a thread of its own and arrives through the message loop.
    ASSERT_TRUE (pumpUntil ([editor] { return ! editor->isLoadingAudio(); }));
    EXPECT_EQ (editor->getAudio().getNumSamples(), 4410);

    page.sampleClicked (2);
    EXPECT_EQ (editor->getSelectedSampleIndex(), 2);
    ASSERT_TRUE (pumpUntil ([editor] { return ! editor->isLoadingAudio(); }));
    EXPECT_EQ (editor->getAudio().getNumSamples(), 3 * 4410);

    // Its buttons all fit beside the list, none over another, and so do the waveform and sliders.
    juce::Array<juce::Component*> controls { &editor->playButton, &editor->stopButton, &editor->loopButton,
                                             &editor->normalizeButton, &editor->reverseButton, &editor->trimButton,
                                             &editor->fadeButton, &editor->x2Button, &editor->x4Button,
                                             &editor->autoLoopButton, &editor->loopStartSlider, &editor->loopEndSlider,
                                             &editor->rrGroupSlider, &editor->getWaveformArea() };

    for (auto* control : controls)
    {
        EXPECT_FALSE (control->getBounds().isEmpty()) << control->getName();
        EXPECT_TRUE (editor->getLocalBounds().contains (control->getBounds())) << control->getName();
    }

    EXPECT_FALSE (overlaps (controls));
    EXPECT_GE (editor->autoLoopButton.getWidth(), 75);
    EXPECT_GT (editor->getWaveformArea().getHeight(), 40);

    // It previews through the hub's preview player.
    editor->playButton.triggerClick();
    pump (20);
    EXPECT_TRUE (hub.getPreviewManager().isPlaying());
    editor->stopButton.triggerClick();
    pump (20);
    EXPECT_FALSE (hub.getPreviewManager().isPlaying());

    // The on-screen keyboard runs to the window's right edge, its keys filling it.
    auto* keyboard = hub.getKeyboardComponent();
    ASSERT_NE (keyboard, nullptr);
    EXPECT_EQ (keyboard->getRight(), hub.getWidth());
    EXPECT_NEAR (keyboard->getTotalKeyboardWidth(), (float) keyboard->getWidth(), 1.0f);

    // The dock's tab bar shows all five tabs.
    auto& tabBar = hub.getRightDock()->tabs.getTabbedButtonBar();

    for (int i = 0; i < tabBar.getNumTabs(); ++i)
        EXPECT_TRUE (tabBar.getTabButton (i)->isVisible()) << i;

    page.sampleClicked (1);
    ASSERT_TRUE (pumpUntil ([&] { return editor->isWaveformReady() && ! page.getPropertiesMenu().isRebuildPending(); }));
    pump (50);
    saveScreenshot (hub, "main-window-mapping-page.png");
}

TEST (ShellMappingPage, IncomingMidiShowsOnTheMonitorOfThePageShown)
{
    OpenedProject opened;
    auto& hub = opened.hub();
    auto& input = static_cast<juce::MidiInputCallback&> (hub);

    const auto noteOn = juce::MidiMessage::noteOn (1, 64, 0.8f);
    input.handleIncomingMidiMessage (nullptr, noteOn);
    EXPECT_TRUE (pumpUntil ([&] { return opened.page().getMidiMonitor().getText() == noteOn.getDescription(); }));
    EXPECT_TRUE (pumpUntil ([&] { return opened.page().getMidiMonitor().getShownText() == noteOn.getDescription(); }));

    // A page rebuilt by a load hears the next message.
    hub.reloadSampler();
    const auto controller = juce::MidiMessage::controllerEvent (2, 7, 100);
    input.handleIncomingMidiMessage (nullptr, controller);
    EXPECT_TRUE (pumpUntil ([&] { return opened.page().getMidiMonitor().getText() == controller.getDescription(); }));
}

TEST (ShellMappingPage, ImportSampleShowsThePageAndAddsTheChosenFile)
{
    OpenedProject opened;
    auto& hub = opened.hub();
    const auto chosen = opened.folder / "more/Bass_C3.wav";
    ASSERT_TRUE (writeToneWav (chosen));

    struct Case { int fromPage; bool choose; int samplesAfter; };
    const Case cases[] = { { MainComponent::homePage, true, 4 }, { MainComponent::sampleEditorPage, false, 4 },
                           { MainComponent::sampleEditorPage, true, 5 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fromPage);
        hub.setPage (c.fromPage);
        EXPECT_TRUE (hub.perform (juce::ApplicationCommandTarget::InvocationInfo (CommandIDs::importSample)));
        EXPECT_EQ (hub.getCurrentPage(), (int) MainComponent::sampleEditorPage);
        ASSERT_TRUE (opened.rig.fileChooser->isPending());
        EXPECT_EQ (opened.rig.fileChooser->title, "Choose a Sample to import...");
        EXPECT_TRUE (opened.rig.fileChooser->allowsSeveral);
        EXPECT_EQ (opened.rig.fileChooser->patterns, "*.wav;*.aiff;*.aif");

        opened.rig.fileChooser->answer (c.choose ? chosen : juce::File());
        pump (20);
        EXPECT_EQ (opened.layer().getNumSamples(), c.samplesAfter);
        EXPECT_EQ (opened.page().getSampleList().getRows().size(), c.samplesAfter);
    }

    // "Bass_C3" names note 60, which is taken; it gets the next free one, and the page selects it.
    EXPECT_EQ (opened.layer().getSampleParameters (3)->getRootNote(), 61);
    EXPECT_EQ (opened.layer().getSampleParameters (4)->getRootNote(), 62);
    EXPECT_EQ (opened.page().getSelectedSample(), 4);
}

TEST (ShellMappingPage, BrowserImportsReselectTheFirstSampleAndExportDropsAHalfTypedName)
{
    OpenedProject opened;
    auto& hub = opened.hub();
    auto& page = opened.page();
    auto* browser = hub.getSampleBrowser();
    ASSERT_NE (browser, nullptr);
    ASSERT_TRUE (browser->onSamplesImported != nullptr);

    // Files copied into the sample library: the page selects its first sample again and adds
    // nothing to the layer.
    page.sampleClicked (2);
    ASSERT_EQ (page.getSelectedSample(), 2);
    browser->onSamplesImported ({ opened.folder / "samples/Kick.wav", opened.folder / "samples/Hat.wav" });
    EXPECT_EQ (page.getSelectedSample(), 0);
    EXPECT_EQ (opened.layer().getNumSamples(), 3);

    // The export dialog discards a plug-in name that is still being typed.
    ASSERT_TRUE (pumpUntil ([&] { return page.getPropertiesMenu().getPluginNameRow() != nullptr
                                         && ! page.getPropertiesMenu().isRebuildPending(); }));
    auto* nameRow = page.getPropertiesMenu().getPluginNameRow();
    const auto instrument = hub.getState().getChildWithName (IDs::INSTRUMENT);
    const auto name = instrument[IDs::instrumentName].toString();
    nameRow->showEditor();
    ASSERT_NE (nameRow->getCurrentEditor(), nullptr);
    nameRow->getCurrentEditor()->insertTextAtCaret ("Half");

    hub.launchExportDialog();
    EXPECT_EQ (nameRow->getCurrentEditor(), nullptr);
    EXPECT_EQ (instrument[IDs::instrumentName].toString(), name);
}
}
