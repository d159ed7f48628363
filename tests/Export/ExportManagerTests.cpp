// SPDX-License-Identifier: GPL-3.0-or-later
// The export manager driven through its settings and status windows: both routes, a failure
// with its copied report, and a cancel. Windows are shown under Xvfb and clicked.
#include "ExportServiceFixture.h"
#include "ExportTestSupport.h"
#include "export/ExportBuildSequence.h"
#include "export/ExportSettingsWindow.h"
#include "export/ExportStatusWindow.h"
#include "Host/FaceWindow.h"
#include "Host/PluginTestSupport.h"
#include "Parameters/FileUtil.h"
#include "Utils/Platform.h"
#include "Support/ImageFiles.h"
#include "Support/PluginHost.h"

#include <gtest/gtest.h>

using namespace Velmora::Testing;

namespace
{
    juce::TextButton* findButton (juce::Component& window, const juce::String& text)
    {
        for (auto* child : window.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
                return button;

        return nullptr;
    }

    void click (Mouse& mouse, juce::Component& window, const juce::String& buttonText)
    {
        auto* button = findButton (window, buttonText);
        ASSERT_NE (button, nullptr) << "no button " << buttonText;
        mouse.click (*button, button->getLocalBounds().getCentre());
    }

    /** A project ready for export: the fixture's, with a unique code. */
    juce::ValueTree projectOf (const ExportProject& fixture)
    {
        auto project = fixture.project.createCopy();
        InstrumentParameters (project.getChildWithName (IDs::INSTRUMENT)).setUniqueCode ("Abcd");
        return project;
    }

    /** Fills in the settings window and presses one of its buttons. */
    void fillAndPress (Mouse& mouse, ExportManager& manager, const juce::String& name, const juce::String& company,
                       int platformIndex, const juce::String& buttonText, const juce::String& snapshotName = {})
    {
        auto* settings = manager.getSettingsWindow();
        ASSERT_NE (settings, nullptr);
        ASSERT_TRUE (settings->isShowing());
        settings->getTextEditor ("Plugin Name")->setText (name);
        settings->getTextEditor ("Company Name")->setText (company);
        settings->getPlatformBox().setSelectedItemIndex (platformIndex, juce::sendNotificationSync);

        if (snapshotName.isNotEmpty())
            saveScreenshot (*settings, snapshotName);

        click (mouse, *settings, buttonText);
    }

    /** Follows an export until it ends, collecting the states it went through and checking
        that the progress bar never moves back. */
    std::vector<int> followToEnd (ExportManager& manager, const std::function<void()>& whileRunning = {})
    {
        std::vector<int> states { manager.getState() };
        double lastProgress = 0.0;

        const auto ended = pumpUntil ([&]
        {
            const auto state = manager.getState();

            if (state != states.back())
                states.push_back (state);

            if (auto* status = manager.getStatusWindow(); status != nullptr && (state == ExportManager::building || state == ExportManager::writingData))
            {
                EXPECT_GE (status->getProgress(), lastProgress) << "in state " << state;
                lastProgress = status->getProgress();

                if (whileRunning)
                    whileRunning();
            }

            return state == ExportManager::finished || state == ExportManager::failed;
        }, 120000);

        EXPECT_TRUE (ended) << manager.getMemoryLog().getBuffer();
        return states;
    }

    bool sameBytes (const juce::File& a, const juce::File& b)
    {
        juce::MemoryBlock x, y;
        return a.loadFileAsData (x) && b.loadFileAsData (y) && x == y;
    }
}

TEST (ExportManager, PublishWritesTheBundleTheServiceBuildAndBothContainers)
{
    ScopedDisplayLock display;
    TempFolder folder;
    const ExportProject fixture (folder.getFile(), 4800);
    ExportServiceFixture service (folder.getFile());
    ASSERT_TRUE (service.isRunning());

    const auto chosen = folder / "Published";
    ASSERT_TRUE (chosen.createDirectory().wasOk());

    ExportManager manager ("tester@example.org", service.getService (20));
    manager.setStatusPollMs (20);
    manager.setFolderChooser ([&] (auto chosenFolder) { chosenFolder (chosen); });

    juce::Image screenshot (juce::Image::ARGB, 64, 48, true);
    manager.beginExport (nullptr, projectOf (fixture), screenshot);
    ASSERT_EQ (manager.getState(), ExportManager::settingsShown);
    EXPECT_EQ (manager.getSettingsWindow()->getName(), "Export Velmora Plug-In");
    EXPECT_EQ (manager.getSettingsWindow()->getPlatformBox().getText(), "MacOS + Windows");
    EXPECT_EQ (manager.getSettingsWindow()->getPluginTypeBox().getText(), "Instrument (Sampler)");

    Mouse mouse;
    fillAndPress (mouse, manager, " Alpha ", "Beta", 0, "Publish Plug-in", "export-settings-window.png");

    bool snapshotTaken = false;
    const auto states = followToEnd (manager, [&]
    {
        auto* status = manager.getStatusWindow();

        if (! snapshotTaken && status->getStatusText().startsWith ("Waiting for plugin export on server"))
        {
            saveScreenshot (*status, "export-status-window.png");
            snapshotTaken = true;
        }
    });

    EXPECT_EQ (states, (std::vector<int> { 1, 2, 3, 4 })) << manager.getMemoryLog().getBuffer();
    EXPECT_TRUE (snapshotTaken);

    auto& status = *manager.getStatusWindow();
    EXPECT_EQ (status.getStatusText(), "Export finished successfully!");
    EXPECT_EQ (status.getProgress(), 1.0);
    EXPECT_TRUE (status.getOkButton().isEnabled());
    EXPECT_EQ (status.getSecondButton().getButtonText(), "Cancel");
    EXPECT_FALSE (status.getSecondButton().isEnabled());
    saveScreenshot (status, "export-status-window-finished.png");

    const auto installed = FileUtil::getPluginAppDataDir ("Beta", "Alpha").getChildFile ("PluginData.rom");
    const auto portable = chosen.getChildFile ("Alpha_Data/PluginData.rom");
    ASSERT_TRUE (portable.existsAsFile());
    EXPECT_TRUE (sameBytes (installed, portable));
    EXPECT_EQ (countChunks (portable, Dadaduzo::ChunkID::Sample), 3);
    EXPECT_TRUE (juce::ZipFile (chosen.getChildFile ("Alpha_VST3.zip")).getNumEntries() > 0);

    juce::MemoryBlock macBuild;
    ASSERT_TRUE (chosen.getChildFile ("Alpha_macOS.zip").loadFileAsData (macBuild));
    EXPECT_TRUE (macBuild == service.getResultBytes()) << "the service's build is kept";

    EXPECT_EQ (service.getViolations(), "");
    EXPECT_TRUE (service.getRequests()[0].contains ("\"UserId\": \"testerexampleorg\""));

    const auto report = manager.getMemoryLog().getBuffer();
    int position = 0;

    for (const auto* line : { "<Export> Export process initiated", "<Export> Publish export",
                              "<Export> Platform windows: TRUE", "<Export> Platform macOS: TRUE", "<Export> VST3 export successful",
                              "<ServerExportClient> Downloading finished", "<Export> Server export finished",
                              "<Export> Resource export finished", "<Export> Export process ended" })
    {
        const auto found = report.indexOf (position, line);
        EXPECT_GE (found, 0) << line << " in order";
        position = juce::jmax (position, found);
    }

    EXPECT_FALSE (report.contains (ExportServiceFixture::token));
    EXPECT_FALSE (report.contains ("Abcd")) << "the unique code is the container's key";

    click (mouse, status, "Ok");
    ASSERT_TRUE (pumpUntil ([&] { return manager.getState() == ExportManager::idle; }, 5000));
    EXPECT_FALSE (status.isVisible());
}

TEST (ExportManager, TestAsVelmoraWritesTheContainerTheInstalledTemplateLoads)
{
    ScopedDisplayLock display;
    TempFolder folder;
    const ExportProject fixture (folder.getFile(), 48000);

    ExportManager manager ("tester", {});
    manager.setStatusPollMs (20);
    manager.beginExport (nullptr, projectOf (fixture), {});

    Mouse mouse;
    fillAndPress (mouse, manager, "Ignored", "Ignored too", 0, "Test as Velmora");
    const auto states = followToEnd (manager);
    EXPECT_EQ (states, (std::vector<int> { 1, 3, 4 })) << manager.getMemoryLog().getBuffer();

    const auto container = Velmora::Platform::getFolder (Velmora::Platform::Folder::userApplicationData)
                               .getChildFile ("Thornquill/Velmora/PluginData.rom");
    ASSERT_TRUE (container.existsAsFile());
    EXPECT_EQ (manager.getOptions().pluginName, "Velmora");
    EXPECT_FALSE (folder.getFile().getChildFile ("Ignored_Data").exists());
    EXPECT_TRUE (manager.getMemoryLog().getBuffer().contains ("<Export> Quick export output file: " + container.getFullPathName()));

    // The template as installed, under its own identity, finds and plays the container.
    PluginHost host;
    juce::String error;
    auto plugin = host.load (bundleOfModule (builtInstrumentModule()), error, ExportProject::sampleRate, 512);
    ASSERT_NE (plugin, nullptr) << error;

    for (const auto& source : fixture.samples)
        ASSERT_TRUE (source.deleteFile());

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 110), 0);
    const auto output = PluginHost::render (*plugin, 40, midi, 512);
    EXPECT_GT (output.getRMSLevel (0, 0, output.getNumSamples()), 0.02f);
    EXPECT_NEAR (measurePeakFrequency (output.getReadPointer (0), 2048, ExportProject::sampleRate), 220.0, 10.0);
}

TEST (ExportManager, AFailureEndsFailedAndCopyReportHandsOverTheWholeReport)
{
    ScopedDisplayLock display;
    TempFolder folder;
    const ExportProject fixture (folder.getFile(), 4800);
    ASSERT_TRUE (fixture.samples[1].deleteFile());

    ExportManager manager ("tester", {});
    manager.setStatusPollMs (20);
    manager.setFolderChooser ([&] (auto chosen) { chosen (folder.getFile()); });
    juce::StringArray clipboard;
    manager.setClipboard ([&] (const juce::String& text) { clipboard.add (text); });

    manager.beginExport (nullptr, projectOf (fixture), {});
    Mouse mouse;
    fillAndPress (mouse, manager, "Alpha", "Beta", 2, "Publish Plug-in");
    const auto states = followToEnd (manager);
    EXPECT_EQ (states.back(), ExportManager::failed);

    auto& status = *manager.getStatusWindow();
    EXPECT_EQ (status.getStatusText(), "Export failed: ERROR: MISSING SAMPLE: Mid.1.wav\n(Path: " + fixture.samples[1].getFullPathName() + ")");
    EXPECT_TRUE (status.getOkButton().isEnabled());
    EXPECT_TRUE (status.getSecondButton().isEnabled());
    saveScreenshot (status, "export-status-window-failed.png");

    const auto report = manager.getMemoryLog().getBuffer();
    EXPECT_TRUE (report.contains ("<Export> Platform macOS: FALSE"));
    EXPECT_TRUE (report.contains ("<Export> Resource export failed: ERROR: MISSING SAMPLE: Mid.1.wav"));
    EXPECT_FALSE (report.contains ("<ServerExportClient> Export request sent to server")) << "Windows only: no web service";

    click (mouse, status, "Copy Report");
    ASSERT_TRUE (pumpUntil ([&] { return manager.getState() == ExportManager::idle; }, 5000));
    ASSERT_EQ (clipboard.size(), 1);
    EXPECT_EQ (clipboard[0], report);
    EXPECT_TRUE (clipboard[0].startsWith (juce::StringArray::fromLines (report)[0]));
    EXPECT_TRUE (clipboard[0].contains ("<Export> Export process initiated") && clipboard[0].contains ("<Export> Export process ended"));
    EXPECT_FALSE (status.isVisible());
}

TEST (ExportManager, CancelStopsALargeExportWithinASecond)
{
    ScopedDisplayLock display;
    TempFolder folder;
    ExportProject fixture (folder.getFile(), 4800);

    // 200 samples of one second each in the second preset's layer.
    const auto source = folder / "Long.wav";
    writeAudioFile (source, makeSine (330.0, ExportProject::sampleRate, 48000, 2), ExportProject::sampleRate, 24);
    auto layer = fixture.project.getChildWithName (IDs::INSTRUMENT).getChild (1).getChildWithName (IDs::LAYER);

    for (int i = 3; i < 200; ++i)
    {
        const auto copy = folder / ("Long " + juce::String (i) + ".wav");
        ASSERT_TRUE (source.copyFileTo (copy));
        auto sample = createSampleState (i, copy, 60, 0, 127, 0, 127);
        sample.setProperty (IDs::sampleLength, 48000, nullptr);
        sample.setProperty (IDs::sampleEnd, 48000.0, nullptr);
        layer.appendChild (sample, nullptr);
    }

    const auto chosen = folder / "Out";
    ASSERT_TRUE (chosen.createDirectory().wasOk());
    ExportManager manager ("tester", {});
    manager.setStatusPollMs (20);
    manager.setFolderChooser ([&] (auto chosenFolder) { chosenFolder (chosen); });
    manager.beginExport (nullptr, projectOf (fixture), {});

    Mouse mouse;
    fillAndPress (mouse, manager, "Alpha", "Beta", 1, "Publish Plug-in");
    ASSERT_TRUE (pumpUntil ([&] { return manager.getStatusWindow()->getStatusText() == "Packing samples..."; }, 60000))
        << manager.getMemoryLog().getBuffer();

    const auto start = juce::Time::getMillisecondCounterHiRes();
    click (mouse, *manager.getStatusWindow(), "Cancel");
    ASSERT_TRUE (pumpUntil ([&] { return manager.getState() == ExportManager::idle
                                         && ! manager.getBuildSequence()->isThreadRunning(); }, 5000));
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1000.0);

    EXPECT_FALSE (manager.getBuildSequence()->succeeded());
    EXPECT_FALSE (manager.getStatusWindow()->isVisible());
    EXPECT_TRUE (manager.getMemoryLog().getBuffer().contains ("<Export> Export cancelled"));
    EXPECT_FALSE (chosen.getChildFile ("Alpha_Data").exists());
    EXPECT_EQ (chosen.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << "no temporary file stays";
}

TEST (ExportManager, SettingsCancelAndAnUnchosenFolderLeaveTheManagerIdle)
{
    ScopedDisplayLock display;
    TempFolder folder;
    const ExportProject fixture (folder.getFile(), 4800);

    ExportManager manager ("tester", {});
    manager.setFolderChooser ([] (auto chosen) { chosen ({}); });
    Mouse mouse;

    {
        SCOPED_TRACE ("cancel in the settings window, after picking the effect type and Windows");
        manager.beginExport (nullptr, projectOf (fixture), {});
        auto* first = manager.getSettingsWindow();
        manager.beginExport (nullptr, projectOf (fixture), {});
        EXPECT_EQ (manager.getSettingsWindow(), first) << "a second export waits for the first";

        first->getPluginTypeBox().setSelectedItemIndex (1, juce::sendNotificationSync);
        fillAndPress (mouse, manager, "Alpha", "Beta", 2, "Cancel");
        ASSERT_TRUE (pumpUntil ([&] { return manager.getState() == ExportManager::idle; }, 5000));
        EXPECT_FALSE (first->isVisible());
    }

    {
        SCOPED_TRACE ("the next export keeps the type and opens at both platforms");
        manager.beginExport (nullptr, projectOf (fixture), {});
        EXPECT_EQ (manager.getSettingsWindow()->getPluginTypeBox().getSelectedItemIndex(), 1);
        EXPECT_EQ (manager.getSettingsWindow()->getPlatformBox().getSelectedItemIndex(), 0);
        EXPECT_TRUE (manager.getOptions().exportMac && manager.getOptions().exportWindows);
    }

    {
        SCOPED_TRACE ("names that cannot become file names keep the window up");
        fillAndPress (mouse, manager, "../Alpha", "Beta", 0, "Publish Plug-in");
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        EXPECT_EQ (manager.getState(), ExportManager::settingsShown);
        EXPECT_TRUE (manager.getSettingsWindow()->isShowing() && manager.getSettingsWindow()->isCurrentlyModal());
        EXPECT_TRUE (manager.getMemoryLog().getBuffer().contains ("<Export> Settings refused: Plugin name"));
        saveScreenshot (*manager.getSettingsWindow(), "export-settings-window-refused.png");
    }

    {
        SCOPED_TRACE ("the folder chooser returns nothing");
        fillAndPress (mouse, manager, "Alpha", "Beta", 0, "Publish Plug-in");
        ASSERT_TRUE (pumpUntil ([&] { return manager.getState() == ExportManager::idle; }, 5000));
        EXPECT_FALSE (manager.getStatusWindow()->isVisible());
        EXPECT_EQ (manager.getBuildSequence(), nullptr);
    }
}

TEST (ExportManager, AManagerDestroyedMidExportStopsItsWorkAndIsNeverCalledBack)
{
    ScopedDisplayLock display;
    TempFolder folder;
    const ExportProject fixture (folder.getFile(), 4800);
    ExportServiceFixture service (folder.getFile());
    ASSERT_TRUE (service.isRunning());
    Mouse mouse;

    {
        SCOPED_TRACE ("while the settings window is up");
        auto manager = std::make_unique<ExportManager> ("tester", service.getService());
        manager->beginExport (nullptr, projectOf (fixture), {});
        ASSERT_TRUE (manager->getSettingsWindow()->isCurrentlyModal());
        manager = nullptr;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    {
        SCOPED_TRACE ("while the web service is polled");
        const auto chosen = folder / "Out";
        ASSERT_TRUE (chosen.createDirectory().wasOk());
        auto manager = std::make_unique<ExportManager> ("tester", service.getService (60000));
        manager->setStatusPollMs (20);
        manager->setFolderChooser ([&] (auto chosenFolder) { chosenFolder (chosen); });
        manager->beginExport (nullptr, projectOf (fixture), {});
        fillAndPress (mouse, *manager, "Alpha", "Beta", 1, "Publish Plug-in");
        ASSERT_TRUE (pumpUntil ([&] { return manager->getServerClient().getState() == ServerExportClient::waitingForServer; }, 20000));

        const auto start = juce::Time::getMillisecondCounterHiRes();
        manager = nullptr;
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1000.0);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        EXPECT_FALSE (chosen.getChildFile ("Alpha_Data").exists());
    }
}
