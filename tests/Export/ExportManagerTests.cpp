// SPDX-License-Identifier: GPL-3.0-or-later
// The export manager driven through its settings and status windows: both routes, a failure
// with its copied report, and a cancel. Windows are shown under Xvfb and clicked.
#include "ExportServiceFixture.h"
#include "ExportTestSupport.h"
#include "export/BundleTemplateLocator.h"
#include "export/ExportBuildSequence.h"
#include "export/ExportServiceSettings.h"
#include "export/ExportSettingsWindow.h"
#include "export/ExportStatusWindow.h"
#include "Host/FaceWindow.h"
#include "Host/PluginTestSupport.h"
#include "Parameters/FileUtil.h"
#include "Parameters/VelmoraAppParameters.h"
#include "shell/Services/ChooserFolders.h"
#include "Utils/FolderListing.h"
#include "Utils/Platform.h"
#include "Support/ImageFiles.h"
#include "Support/InvalidUtf8.h"
#include "Support/NobodysProcess.h"
#include "Support/PluginHost.h"
#include "Support/SanitizerSlowdown.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ExportManagerTests
{
using namespace Velmora::Testing;

namespace
{
    // Looks at the window's direct children and returns the first button with exactly this text; a
    // button inside a nested component is not found. The result is null when there is none.
    juce::TextButton* findButton (juce::Component& window, const juce::String& text)
    {
        for (auto* child : window.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
                return button;

        return nullptr;
    }

    // Goes through the mouse, so the button has to be on screen where it would be for a user. A
    // missing button ends this helper but not the calling test, which then shows the trouble at
    // its next wait.
    void click (Mouse& mouse, juce::Component& window, const juce::String& buttonText)
    {
        auto* button = findButton (window, buttonText);
        ASSERT_NE (button, nullptr) << "no button " << buttonText;
        mouse.click (*button, button->getLocalBounds().getCentre());
    }

    /** A project ready for export: the fixture's, with a unique code. */
    juce::ValueTree projectOf (const ExportProject& fixture)
    {
        // Works on a copy, so the fixture's tree stays as it is and one fixture can be exported
        // several times. The code "Abcd" comes back in the publish test, as text and as the
        // container's key.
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
        // The click below is aimed at a place on the screen, so a hidden window is reported here
        // and not as a click that had no effect.
        ASSERT_TRUE (settings->isShowing());
        settings->getTextEditor ("Plugin Name")->setText (name);
        settings->getTextEditor ("Company Name")->setText (company);
        // Index 0 is macOS with this system, 1 is macOS alone and 2 is this system alone. The
        // notification is synchronous, so the window's listeners have run before the button is
        // pressed.
        settings->getPlatformBox().setSelectedItemIndex (platformIndex, juce::sendNotificationSync);

        if (snapshotName.isNotEmpty())
            saveScreenshot (*settings, snapshotName);

        click (mouse, *settings, buttonText);
    }

    /** Follows an export until it ends, collecting the states it went through and checking
        that the progress bar never moves back. */
    std::vector<int> followToEnd (ExportManager& manager, const std::function<void()>& whileRunning = {})
    {
        // The list begins with the state at the time of the call, and a state is added when it
        // differs from the last one. A publish can thus read 1, 2, 3, 4: settings window, build,
        // data, finished. A stage that starts and ends between two polls is missing from the list.
        std::vector<int> states { manager.getState() };
        double lastProgress = 0.0;

        const auto ended = pumpUntilWithin ([&]
        {
            const auto state = manager.getState();

            if (state != states.back())
                states.push_back (state);

            // There may be no status window before the export starts, hence the null check.
            // Progress is compared in the two working states, and lastProgress lives for one call,
            // so a second export on the same manager may start again from zero.
            if (auto* status = manager.getStatusWindow(); status != nullptr && (state == ExportManager::building || state == ExportManager::writingData))
            {
                EXPECT_GE (status->getProgress(), lastProgress) << "in state " << state;
                lastProgress = status->getProgress();

                // The callback is optional, and calling an empty std::function throws.
                if (whileRunning)
                    whileRunning();
            }

            // A failure ends the wait as well, so the caller finds it as the last state in the
            // list at once and does not have to sit out the time limit.
            return state == ExportManager::finished || state == ExportManager::failed;
        }, 120000 * exportTimeScale());

        EXPECT_TRUE (ended) << manager.getMemoryLog().getBuffer();
        return states;
    }

    /** Lets the progress bar, which moves towards its value over about a second, arrive
        before a screenshot. */
    void saveSettledScreenshot (juce::Component& window, const juce::String& name)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1500);
        saveScreenshot (window, name);
    }

    bool sameBytes (const juce::File& a, const juce::File& b)
    {
        // A file that cannot be read makes the result false, so two missing files do not pass as
        // equal.
        juce::MemoryBlock x, y;
        return a.loadFileAsData (x) && b.loadFileAsData (y) && x == y;
    }

    std::string firstLineOf (const juce::File& file)
    {
        // A file that cannot be opened, or is empty, gives an empty string. That matters for the
        // /proc entries read below, which vanish when their thread ends between the listing and
        // the read.
        std::ifstream in (file.getFullPathName().toStdString());
        std::string line;
        std::getline (in, line);
        return line;
    }

    /** True while a thread of this process named `name` sleeps in an open call, as one does
        that opens a named pipe nobody writes to: the kernel's view of the thread (Linux). */
    bool threadSleepsInOpen (const juce::String& name)
    {
        // Linux has one folder here for each thread of the process, named by the thread's id, so
        // the thread has to be found by the name in its "comm" file.
        for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*", juce::File::findDirectories))
        {
            const auto task = entry.getFile();

            // The kernel keeps at most 15 characters of a thread's name, so a longer `name` would
            // not match. "ExportBuild" has 11.
            if (juce::String (firstLineOf (task.getChildFile ("comm"))) != name)
                continue;

            // "stat" is "tid (name) state ...", "syscall" starts with the call's number.
            const juce::String stat (firstLineOf (task.getChildFile ("stat")));
            // The name may itself hold spaces or brackets, so the state is looked for after the
            // last closing bracket: "123 (ExportBuild) S 1 ..." gives "S".
            const auto state = stat.fromLastOccurrenceOf (")", false, false).trimStart().substring (0, 1);
            const juce::String call (firstLineOf (task.getChildFile ("syscall")));

            // "S" is an interruptible sleep. The call number is needed too, because a thread that
            // waits for a lock or a timer sleeps in the same state. A thread that is running has a
            // word in "syscall" in place of a number, which does not match either.
            if (state == "S" && call.upToFirstOccurrenceOf (" ", false, false) == juce::String (SYS_openat))
                return true;
        }

        return false;
    }

    /** A manager that publishes, with the local export service, into the folder "Published". */
    struct PublishRig
    {
        explicit PublishRig (const juce::String& userId)
            : manager (userId, service.getService (20))
        {
            // A constructor cannot use the ASSERT macros, so the outcome is not checked here.
            // isReady() looks for the folder instead, and a test has to ask it before using the
            // rig.
            chosen.createDirectory();
            manager.setStatusPollMs (20);
            // Answers inside the call, with no dialog. The lambda holds `this`, so the rig must
            // stay at the address where it was built.
            manager.setFolderChooser ([this] (auto chosenFolder) { chosenFolder (chosen); });
        }

        bool isReady() const { return service.isRunning() && chosen.isDirectory(); }

        // The order of these members matters. The manager's initialiser calls
        // service.getService(), and the service and the fixture need the folder, so the folder
        // comes first and the manager last. Destruction runs the other way: the manager goes
        // before the service it talks to and before the files it works on.
        TempFolder folder;
        const ExportProject fixture { folder.getFile(), 4800 };
        ExportServiceFixture service { folder.getFile() };
        const juce::File chosen = folder / "Published";
        ExportManager manager;
    };
}

TEST (ExportManager, PublishWritesTheBundleTheServiceBuildAndBothContainers)
{
    // Declared first so that it is released last, after the rig with its manager and windows is
    // gone.
    ScopedDisplayLock display;
    PublishRig rig ("tester@example.org");
    ASSERT_TRUE (rig.isReady());
    const auto& chosen = rig.chosen;
    auto& manager = rig.manager;

    juce::Image screenshot (juce::Image::ARGB, 64, 48, true);
    manager.beginExport (nullptr, projectOf (rig.fixture), screenshot);
    ASSERT_EQ (manager.getState(), ExportManager::settingsShown);
    EXPECT_EQ (manager.getSettingsWindow()->getName(), "Export Velmora Plug-In");
    EXPECT_EQ (manager.getSettingsWindow()->getPlatformBox().getText(), "MacOS + " + Velmora::Platform::getPlatformName());
    EXPECT_EQ (manager.getSettingsWindow()->getPluginTypeBox().getText(), "Instrument (Sampler)");

    Mouse mouse;
    // The spaces around " Alpha " must not reach the files: the names expected below are
    // Alpha_VST3.zip and Alpha_macOS.zip.
    fillAndPress (mouse, manager, " Alpha ", "Beta", 0, "Publish Plug-in", "export-settings-window.png");

    bool snapshotTaken = false;
    const auto states = followToEnd (manager, [&]
    {
        auto* status = manager.getStatusWindow();

        // The callback runs at each poll during the two working stages, so the flag keeps it to
        // one picture. It also proves afterwards that the waiting text was shown at some time.
        if (! snapshotTaken && status->getStatusText().startsWith ("Waiting for plugin export on server"))
        {
            saveScreenshot (*status, "export-status-window.png");
            snapshotTaken = true;
        }
    });

    // The state shows the data stage from the timer tick that finds it running; on a busy
    // machine the stage can end before a tick comes (the report below shows that it ran).
    juce::StringArray seen;

    for (const auto state : states)
        seen.add (juce::String (state));

    // In numbers, 1 is the settings window, 2 the build, 3 the data stage and 4 the finished
    // export; "1,2,4" is the run whose data stage fell between two ticks. A failure or a step
    // backwards would give another string.
    const auto order = seen.joinIntoString (",");
    EXPECT_TRUE (order == "1,2,3,4" || order == "1,2,4") << order << "\n" << manager.getMemoryLog().getBuffer();
    EXPECT_TRUE (snapshotTaken);

    // This reference is used again after the manager has gone idle, which relies on the window
    // being hidden then and not deleted.
    auto& status = *manager.getStatusWindow();
    EXPECT_EQ (status.getStatusText(), "Export finished successfully!");
    EXPECT_EQ (status.getProgress(), 1.0);
    EXPECT_TRUE (status.getOkButton().isEnabled());
    EXPECT_EQ (status.getSecondButton().getButtonText(), "Open Folder");
    EXPECT_TRUE (status.getSecondButton().isEnabled());
    saveSettledScreenshot (status, "export-status-window-finished.png");

    // The window names what was made, the folder and the files written.
    const auto summary = juce::StringArray::fromLines (status.getSummary());
    // The order of the summary lines is part of the check: this system's product comes first and
    // the macOS one second.
    EXPECT_EQ (summary[0], Velmora::Platform::getPlatformName() + ": Alpha_VST3.zip") << status.getSummary();
    EXPECT_EQ (summary[1], "macOS: Alpha_macOS.zip") << status.getSummary();
    EXPECT_TRUE (summary.contains ("Folder: " + chosen.getFullPathName())) << status.getSummary();
    EXPECT_TRUE (summary.contains ("Files: Alpha_Data/PluginData.rom, Alpha_VST3.zip, Alpha_macOS.zip")) << status.getSummary();

    // The container is written to two places: the application data folder for company "Beta" and
    // plug-in "Alpha", and the Alpha_Data folder beside the zips. The two files must be the same
    // byte for byte, so the checks on the portable one hold for the installed one too.
    const auto installed = FileUtil::getPluginAppDataDir ("Beta", "Alpha").getChildFile ("PluginData.rom");
    const auto portable = chosen.getChildFile ("Alpha_Data/PluginData.rom");
    ASSERT_TRUE (portable.existsAsFile());
    EXPECT_TRUE (sameBytes (installed, portable));
    // The fixture's project has three samples, and each must have its own chunk in the container.
    EXPECT_EQ (countChunks (portable, Dadaduzo::ChunkID::Sample), 3);
    EXPECT_TRUE (juce::ZipFile (chosen.getChildFile ("Alpha_VST3.zip")).getNumEntries() > 0);

    juce::MemoryBlock macBuild;
    ASSERT_TRUE (chosen.getChildFile ("Alpha_macOS.zip").loadFileAsData (macBuild));
    EXPECT_TRUE (macBuild == rig.service.getResultBytes()) << "the service's build is kept";

    EXPECT_EQ (rig.service.getViolations(), "");
    EXPECT_TRUE (rig.service.getRequests()[0].contains ("\"UserId\": \"testerexampleorg\""));

    // The report names the unique code, the identity record the bundle carries (as Base64)
    // and the container's key: the code's first four bytes read little-endian, in decimal.
    juce::ZipFile zip (chosen.getChildFile ("Alpha_VST3.zip"));
    juce::MemoryBlock record;
    {
        // The record is read out of the published zip, so the Base64 text in the report is
        // compared with what the bundle really carries. The scope closes the entry's stream before
        // the zip is used again.
        const std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (*zip.getEntry ("Alpha.vst3/Contents/Resources/PluginInfo.dat")));
        ASSERT_NE (in, nullptr);
        in->readIntoMemoryBlock (record);
    }

    const auto report = manager.getMemoryLog().getBuffer();
    // Each search starts where the last line was found, so the lines must stand in the report in
    // this order. A missing line gives -1, which jmax ignores, and the search for the next one
    // goes on from the last hit.
    int position = 0;

    // The key follows from the code "Abcd": its bytes are 0x41, 0x62, 0x63 and 0x64, and with the
    // first as the lowest byte they make 0x64636241, which is 1684234817.
    for (const auto& line : juce::StringArray { "<Export> Export process initiated", "<Export> Unique ID: Abcd", "<Export> Publish export",
                                                "<Export> Platform windows: TRUE", "<Export> Platform macOS: TRUE",
                                                "<Export> Export dir: " + chosen.getFullPathName(),
                                                "<Export> Plugin info: " + juce::Base64::toBase64 (record.getData(), record.getSize()),
                                                "<Export> Plugin Type at export start: Instrument", "<Export> VST3 export successful",
                                                "<ServerExportClient> Downloading finished", "<Export> Server export finished",
                                                "<Export> Temp monolith path: ", "<Export> Key: 1684234817",
                                                "<Export> Resource export finished", "<Export> Export process ended" })
    {
        // An entry that ends in ": " has a value that changes from run to run, so its start is
        // enough. The others must be followed by the line's end, so that "Unique ID: Abcd" does
        // not match a longer code.
        const auto found = report.indexOf (position, line + (line.endsWith (": ") ? "" : "\n"));
        EXPECT_GE (found, 0) << line << " in order\n" << report;
        position = juce::jmax (position, found);
    }

    // The report can be copied to the clipboard and passed on, so the token for the service must
    // not be in it.
    EXPECT_FALSE (report.contains (ExportServiceFixture::token));

    // The zip's bundle carries the container.
    const auto* carried = zip.getEntry ("Alpha.vst3/Contents/Resources/PluginData.rom");
    ASSERT_NE (carried, nullptr);
    // The entry may be compressed in the zip, so its unpacked size is the one to compare with the
    // file's.
    EXPECT_EQ (carried->uncompressedSize, portable.getSize());

    juce::Array<juce::File> opened;
    // Set before the click, so that the folder is noted here and no file manager is started.
    manager.setFolderOpener ([&] (const juce::File& f) { opened.add (f); });
    click (mouse, status, "Open Folder");
    ASSERT_TRUE (pumpUntilWithin ([&] { return manager.getState() == ExportManager::idle; }, 5000));
    EXPECT_FALSE (status.isVisible());
    EXPECT_EQ (opened, juce::Array<juce::File> { chosen });
}

// A name of the most bytes a publish takes: its longest file, "<Name>_macOS.zip", has all 255 bytes
// a file name may have, and every file is written through a temporary file that fits beside it.
TEST (ExportManager, APublishOfTheLongestNameWritesEveryFileAndItsBundleLoads)
{
    // One-, two- and three-byte characters.
    const auto name = juce::String::repeatedString ("Long ", 47) + juce::String::fromUTF8 ("Kl\xc3\xa4nge\xe6\x97\xa5");
    // The sum is 47 times the five bytes of "Long ", which is 235, then 2 for "Kl", 2 for the
    // umlaut, 3 for "nge" and 3 for the last character. The ten bytes of "_macOS.zip" bring 245 to
    // 255.
    ASSERT_EQ (name.getNumBytesAsUTF8(), 245u);

    ScopedDisplayLock display;
    PublishRig rig ("tester");
    ASSERT_TRUE (rig.isReady());
    auto& manager = rig.manager;
    manager.beginExport (nullptr, projectOf (rig.fixture), {});

    Mouse mouse;
    // Both platforms are chosen because the macOS zip has the longest name; "_VST3.zip" is one
    // byte shorter and would not reach the limit.
    fillAndPress (mouse, manager, name, "Beta", 0, "Publish Plug-in");
    followToEnd (manager);
    ASSERT_EQ (manager.getState(), ExportManager::finished) << manager.getMemoryLog().getBuffer();

    // The files of the name, and nothing else: no temporary file is left.
    juce::StringArray names;

    for (const auto& item : Velmora::Platform::listFolder (rig.chosen, juce::File::findFilesAndDirectories))
        names.add (item.getFileName());

    // A folder listing has no fixed order. With case respected, capitals sort before small
    // letters, so "_Data" and "_VST3.zip" come before "_macOS.zip".
    names.sort (false);
    EXPECT_EQ (names, (juce::StringArray { name + "_Data", name + "_VST3.zip", name + "_macOS.zip" }));
    EXPECT_EQ ((name + "_macOS.zip").getNumBytesAsUTF8(), 255u);
    EXPECT_TRUE (rig.chosen.getChildFile (name + "_Data/PluginData.rom").existsAsFile());

    juce::MemoryBlock macBuild;
    ASSERT_TRUE (rig.chosen.getChildFile (name + "_macOS.zip").loadFileAsData (macBuild));
    EXPECT_TRUE (macBuild == rig.service.getResultBytes());

    // The bundle, unpacked as a user installs it, loads and plays the samples it carries.
    const auto installed = rig.folder / "Installed";
    ASSERT_TRUE (juce::ZipFile (rig.chosen.getChildFile (name + "_VST3.zip")).uncompressTo (installed).wasOk());
    const auto bundle = installed.getChildFile (name + ".vst3");
    ASSERT_TRUE (bundle.getChildFile ("Contents/Resources/PluginData.rom").existsAsFile());

    // Declared before the plug-in it loads, so that the plug-in is destroyed first when the test
    // ends.
    PluginHost host;
    juce::String error;
    auto plugin = host.load (bundle, error, ExportProject::sampleRate, 512);
    ASSERT_NE (plugin, nullptr) << error;
    // The class name in a VST3 module has a fixed size, so the plug-in may report a shortened
    // name. It has to be the beginning of the full one.
    EXPECT_TRUE (name.startsWith (plugin->getName())) << plugin->getName();

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 110), 0);
    const auto output = PluginHost::render (*plugin, 40, midi, 512);
    // A bundle that loaded without its samples would be silent. A level above 0.02 shows that note
    // 48 found something to play.
    EXPECT_GT (output.getRMSLevel (0, 0, output.getNumSamples()), 0.02f);
}

TEST (ExportManager, TestAsVelmoraWritesTheContainerTheInstalledTemplateLoads)
{
    ScopedDisplayLock display;
    TempFolder folder;
    const ExportProject fixture (folder.getFile(), 48000);

    // An empty service means that no web service is set. This route can do without one, as it
    // makes no macOS build.
    ExportManager manager ("tester", {});
    manager.setStatusPollMs (20);
    manager.beginExport (nullptr, projectOf (fixture), {});

    Mouse mouse;
    // What is typed for the plug-in and the company must have no effect on this route: the options
    // end up with the name "Velmora", and no folder called "Ignored_Data" appears.
    fillAndPress (mouse, manager, "Ignored", "Ignored too", 0, "Test as Velmora");
    const auto states = followToEnd (manager);
    // State 2 is absent because this route builds no bundle. It goes from the settings window
    // straight to writing the container for the template that is already installed.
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

    // Deleted after the plug-in has loaded and before it renders, so playback cannot read the
    // original files.
    for (const auto& source : fixture.samples)
        ASSERT_TRUE (source.deleteFile());

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 110), 0);
    const auto output = PluginHost::render (*plugin, 40, midi, 512);
    EXPECT_GT (output.getRMSLevel (0, 0, output.getNumSamples()), 0.02f);
    // The level alone would accept the wrong sample. A peak between 210 and 230 Hz shows that note
    // 48 plays the tone expected for it.
    EXPECT_NEAR (measurePeakFrequency (output.getReadPointer (0), 2048, ExportProject::sampleRate), 220.0, 10.0);
}

TEST (ExportManager, ASecondExportOfTheSameNameAsksAndCancelKeepsTheEarlierOne)
{
    ScopedDisplayLock display;
    TempFolder folder;
    const ExportProject fixture (folder.getFile(), 4800);
    const auto chosen = folder / "Published";
    ASSERT_TRUE (chosen.createDirectory().wasOk());

    // The folder chooser starts where the last export went (kept in the program settings).
    VelmoraAppParameters settings (nullptr);
    // The manager is given a plain pointer to this object, which in turn uses the settings above.
    // Both are declared before the manager so that they outlive it.
    ChooserFolders chooserFolders (settings);

    ExportManager manager ("tester", {});
    manager.setStatusPollMs (20);
    manager.setChooserFolders (&chooserFolders);
    manager.setFolderChooser ([&] (auto chosenFolder) { chosenFolder (chosen); });
    // Nothing has been exported yet, so the start is the user's documents folder. After the first
    // export the same call must return `chosen`.
    EXPECT_EQ (manager.getExportStartFolder(), Velmora::Platform::getFolder (Velmora::Platform::Folder::userDocuments));

    juce::StringArray questions;
    bool replace = false;
    // The question is answered within the call. `replace` is captured by reference, so changing
    // the variable later changes the answer without setting a new handler.
    manager.setReplaceQuestion ([&] (const juce::String& title, const juce::String& message, auto answer)
                                {
                                    questions.add (title + ": " + message);
                                    answer (replace);
                                });

    Mouse mouse;   // for the status window's buttons
    const auto publish = [&]
    {
        // The build of the earlier export has ended (a new export waits for that).
        ASSERT_TRUE (pumpUntilWithin ([&] { return manager.getBuildSequence() == nullptr || ! manager.getBuildSequence()->isThreadRunning(); }));
        manager.beginExport (nullptr, projectOf (fixture), {});
        auto* settings = manager.getSettingsWindow();
        ASSERT_NE (settings, nullptr);
        settings->getTextEditor ("Plugin Name")->setText ("Alpha");
        settings->getTextEditor ("Company Name")->setText ("Beta");
        // This system alone is chosen, so the export needs no web service, and the manager was
        // given none.
        settings->getPlatformBox().setSelectedItemIndex (2, juce::sendNotificationSync);
        // Counted before the click, because the wait can end in two ways: the manager leaves the
        // settings state, or one more question has been asked. Waiting for the state alone would
        // not tell apart a refusal and a question.
        const auto asked = questions.size();
        settings->triggerButtonClick ("Publish Plug-in");
        ASSERT_TRUE (pumpUntilWithin ([&] { return manager.getState() != ExportManager::settingsShown || questions.size() > asked; }, 5000));
    };

    publish();
    EXPECT_EQ (followToEnd (manager).back(), ExportManager::finished) << manager.getMemoryLog().getBuffer();
    EXPECT_TRUE (questions.isEmpty()) << "nothing to replace the first time";
    click (mouse, *manager.getStatusWindow(), "Ok");
    ASSERT_TRUE (pumpUntilWithin ([&] { return manager.getState() == ExportManager::idle; }, 5000));
    EXPECT_EQ (manager.getExportStartFolder(), chosen);

    const auto zip = chosen.getChildFile ("Alpha_VST3.zip");
    ASSERT_TRUE (zip.existsAsFile());
    juce::MemoryBlock firstZip;
    ASSERT_TRUE (zip.loadFileAsData (firstZip));
    // The time is kept along with the bytes: an export written again with the same content could
    // leave the bytes equal, but it would change the time.
    const auto firstTime = zip.getLastModificationTime();

    // The second export asks; "Cancel" ends it with the earlier export as it was.
    publish();
    ASSERT_EQ (questions.size(), 1) << manager.getMemoryLog().getBuffer();
    EXPECT_TRUE (questions[0].startsWith ("Replace earlier export?: " + chosen.getFullPathName())) << questions[0];
    EXPECT_TRUE (questions[0].contains ("Alpha_VST3.zip") && questions[0].contains ("Alpha_Data")) << questions[0];
    EXPECT_EQ (manager.getState(), ExportManager::idle);
    EXPECT_TRUE (manager.getMemoryLog().getBuffer().contains ("Export cancelled: the earlier export is kept"));
    pumpMessages (200);   // nothing is left to run
    juce::MemoryBlock afterCancel;
    ASSERT_TRUE (zip.loadFileAsData (afterCancel));
    EXPECT_EQ (afterCancel, firstZip);
    EXPECT_EQ (zip.getLastModificationTime(), firstTime);

    // "Replace" exports again over it.
    replace = true;
    publish();
    // The total is two because the first export asked nothing, and the second and third asked once
    // each.
    ASSERT_EQ (questions.size(), 2);
    EXPECT_EQ (followToEnd (manager).back(), ExportManager::finished) << manager.getMemoryLog().getBuffer();
    EXPECT_TRUE (zip.existsAsFile());
    EXPECT_TRUE (manager.getMemoryLog().getBuffer().contains ("Earlier export replaced"));
    click (mouse, *manager.getStatusWindow(), "Ok");
    ASSERT_TRUE (pumpUntilWithin ([&] { return manager.getState() == ExportManager::idle; }, 5000));
}

TEST (ExportManager, AFailureEndsFailedAndCopyReportHandsOverTheWholeReport)
{
    ScopedDisplayLock display;
    TempFolder folder;
    const ExportProject fixture (folder.getFile(), 4800);
    // The project still names the deleted file, so the settings are accepted and the build starts.
    // The failure comes later, when the samples are packed, which is the path this test is about.
    ASSERT_TRUE (fixture.samples[1].deleteFile());

    ExportManager manager ("tester", {});
    manager.setStatusPollMs (20);
    manager.setFolderChooser ([&] (auto chosen) { chosen (folder.getFile()); });
    juce::StringArray clipboard;
    // Replaced so that the test can read back the copied text and the desktop's own clipboard is
    // left alone.
    manager.setClipboard ([&] (const juce::String& text) { clipboard.add (text); });

    manager.beginExport (nullptr, projectOf (fixture), {});
    Mouse mouse;
    fillAndPress (mouse, manager, "Alpha", "Beta", 2, "Publish Plug-in");
    const auto states = followToEnd (manager);
    EXPECT_EQ (states.back(), ExportManager::failed);

    auto& status = *manager.getStatusWindow();
    // The status text has two lines: the reason with the file's name, and then the full path,
    // which tells the user which file to look for.
    EXPECT_EQ (status.getStatusText(), "Export failed: ERROR: MISSING SAMPLE: Mid.1.wav\n(Path: " + fixture.samples[1].getFullPathName() + ")");
    EXPECT_TRUE (status.getOkButton().isEnabled());
    EXPECT_TRUE (status.getSecondButton().isEnabled());
    saveScreenshot (status, "export-status-window-failed.png");

    // Read before the click and compared with the clipboard afterwards. The two must be equal in
    // full, so nothing may be added to the log between the end of the export and the copy.
    const auto report = manager.getMemoryLog().getBuffer();
    EXPECT_TRUE (report.contains ("<Export> Platform macOS: FALSE"));
    EXPECT_TRUE (report.contains ("<Export> Resource export failed: ERROR: MISSING SAMPLE: Mid.1.wav"));
    EXPECT_FALSE (report.contains ("<ServerExportClient> Export request sent to server")) << "Windows only: no web service";

    click (mouse, status, "Copy Report");
    ASSERT_TRUE (pumpUntilWithin ([&] { return manager.getState() == ExportManager::idle; }, 5000));
    ASSERT_EQ (clipboard.size(), 1);
    EXPECT_EQ (clipboard[0], report);
    EXPECT_TRUE (clipboard[0].startsWith (juce::StringArray::fromLines (report)[0]));
    EXPECT_TRUE (clipboard[0].contains ("<Export> Export process initiated") && clipboard[0].contains ("<Export> Export process ended"));
    EXPECT_FALSE (status.isVisible());
}

TEST (ExportManager, TheStatusTellsWhatWasMadeAndSkippedForEveryPlatformChoice)
{
    ScopedDisplayLock display;
    TempFolder folder;
    const ExportProject fixture (folder.getFile(), 4800);
    ExportServiceFixture service (folder.getFile(), 120);
    ASSERT_TRUE (service.isRunning());

    const auto here = Velmora::Platform::getPlatformName();
    // A skipped macOS build names where the service's address is set: the settings file the
    // address is read from (under this fresh home) or the variable.
    const auto skipped = juce::String::fromUTF8 ("macOS: skipped \xe2\x80\x94 no export service is set (exportServiceUrl in "
                                                 "~/.config/Thornquill/Velmora/Velmora.settings, or VELMORA_EXPORT_SERVICE_URL)");
    EXPECT_EQ (ExportServiceSettings::getProgramSettingsFile(),
               juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config/Thornquill/Velmora/Velmora.settings"));
    EXPECT_STREQ (ExportServiceSettings::urlKey, "exportServiceUrl");
    EXPECT_STREQ (ExportServiceSettings::urlVariable, "VELMORA_EXPORT_SERVICE_URL");
    // "Skipped" is said of a platform that was asked for and could not be made. Choosing this
    // system alone with no service set therefore counts as allMade, while macOS alone with no
    // service leaves nothing and is a failure.
    const juce::String allMade ("Export finished successfully!"), partly ("Export finished, with a platform skipped"),
                       nothing ("Export failed: no plug-in was made");

    struct Case
    {
        const char* label;
        int platformIndex;            ///< "MacOS + <here>", "MacOS", "<here>"
        bool serviceSet;
        juce::String statusText;
        juce::StringArray products;   ///< the first lines of the summary
        juce::StringArray files;      ///< what the export folder holds afterwards
    };

    // Alpha_Data goes with a product: it is expected in the five cases that make one, and the case
    // that makes none leaves the folder empty. The macOS line stands second when both platforms
    // are chosen and first when macOS is chosen alone.
    const Case cases[] = {
        { "both, service set",     0, true,  allMade, { here + ": Alpha_VST3.zip", "macOS: Alpha_macOS.zip" },
                                                      { "Alpha_Data", "Alpha_VST3.zip", "Alpha_macOS.zip" } },
        { "both, no service",      0, false, partly,  { here + ": Alpha_VST3.zip", skipped }, { "Alpha_Data", "Alpha_VST3.zip" } },
        { "macOS, service set",    1, true,  allMade, { "macOS: Alpha_macOS.zip" },           { "Alpha_Data", "Alpha_macOS.zip" } },
        { "macOS, no service",     1, false, nothing, { skipped },                            {} },
        { "here, service set",     2, true,  allMade, { here + ": Alpha_VST3.zip" },          { "Alpha_Data", "Alpha_VST3.zip" } },
        { "here, no service",      2, false, allMade, { here + ": Alpha_VST3.zip" },          { "Alpha_Data", "Alpha_VST3.zip" } },
    };

    int number = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // A folder for each case, so that the listing at the end shows this case's files and no
        // earlier export is in the way.
        const auto chosen = folder / ("Out" + juce::String (++number));
        ASSERT_TRUE (chosen.createDirectory().wasOk());

        ExportManager manager ("tester", c.serviceSet ? service.getService (20) : ServerExportClient::Service {});
        manager.setStatusPollMs (20);
        manager.setFolderChooser ([&] (auto chosenFolder) { chosenFolder (chosen); });
        manager.beginExport (nullptr, projectOf (fixture), {});
        EXPECT_EQ (manager.getSettingsWindow()->getPlatformBox().getNumItems(), 3);
        EXPECT_EQ (manager.getSettingsWindow()->getPlatformBox().getItemText (2), here) << "the system the program runs on";

        Mouse mouse;
        fillAndPress (mouse, manager, "Alpha", "Beta", c.platformIndex, "Publish Plug-in");
        const auto states = followToEnd (manager);
        const auto madeNothing = c.statusText == nothing;
        EXPECT_EQ (states.back(), madeNothing ? ExportManager::failed : ExportManager::finished);

        auto& status = *manager.getStatusWindow();
        EXPECT_EQ (status.getStatusText(), c.statusText);
        const auto summary = juce::StringArray::fromLines (status.getSummary());
        // Compares as many lines from the front as the case has products, so the folder and file
        // lines that may follow do not disturb it. For "both, no service" these are the zip's line
        // and the line with the reason for the skip.
        EXPECT_EQ (juce::StringArray (summary.begin(), c.products.size()), c.products) << status.getSummary();
        // With nothing made there is no folder worth opening, so the second button offers the
        // report instead.
        EXPECT_EQ (status.getSecondButton().getButtonText(), madeNothing ? "Copy Report" : "Open Folder");

        if (! madeNothing)
        {
            EXPECT_TRUE (summary.contains ("Folder: " + chosen.getFullPathName())) << status.getSummary();
        }

        juce::StringArray present;

        // The listing does not go into subfolders: Alpha_Data appears as one name, whatever it
        // holds. The sort below gives the names the order used in the table.
        for (const auto& entry : juce::RangedDirectoryIterator (chosen, false, "*", juce::File::findFilesAndDirectories))
            present.add (entry.getFile().getFileName());

        present.sort (false);
        EXPECT_EQ (present, c.files);

        if (c.platformIndex == 0 && ! c.serviceSet)
            saveSettledScreenshot (status, "export-status-window-skipped.png");
        else if (madeNothing)
            saveSettledScreenshot (status, "export-status-window-nothing-made.png");

        click (mouse, status, "Ok");
        ASSERT_TRUE (pumpUntilWithin ([&] { return manager.getState() == ExportManager::idle; }, 5000));
    }

    {
        // Where the per-user settings live elsewhere (XDG_CONFIG_HOME set to another folder),
        // the hint names the file there, not a fixed path.
        SCOPED_TRACE ("settings elsewhere");
        const auto elsewhere = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("My Settings");
        // The override belongs to no object here and would last beyond this test, so it is set for
        // the one call and cleared before the result is checked.
        Velmora::Platform::setFolderOverride (Velmora::Platform::Folder::userApplicationData, elsewhere);
        const auto reason = ExportBuildSequence::noServiceReason();
        Velmora::Platform::setFolderOverride (Velmora::Platform::Folder::userApplicationData, {});
        // The folder lies in the home folder, so the hint shortens that part to "~" and keeps the
        // rest, with its space, as it is.
        EXPECT_EQ (reason, "no export service is set (exportServiceUrl in ~/My Settings/Thornquill/Velmora/Velmora.settings, "
                           "or VELMORA_EXPORT_SERVICE_URL)");
    }

    {
        SCOPED_TRACE ("the service answers at length");
        // The window gives the reason on one short line; the report keeps the whole answer.
        const auto chosen = folder / "Long";
        ASSERT_TRUE (chosen.createDirectory().wasOk());
        ExportManager manager ("tester", service.getService (20));
        manager.setStatusPollMs (20);
        manager.setFolderChooser ([&] (auto chosenFolder) { chosenFolder (chosen); });
        manager.beginExport (nullptr, projectOf (fixture), {});

        Mouse mouse;
        // Under this name the service fixture gives an answer with an unknown status and thousands
        // of characters, as the checks below show. macOS alone is chosen, so no other product can
        // turn the failure into a partial success.
        fillAndPress (mouse, manager, "gen-unknown-long", "Beta", 1, "Publish Plug-in");
        EXPECT_EQ (followToEnd (manager).back(), ExportManager::failed);

        auto& status = *manager.getStatusWindow();
        EXPECT_EQ (status.getStatusText(), "Export failed");
        const auto reason = juce::StringArray::fromLines (status.getSummary())[0];
        EXPECT_TRUE (reason.startsWith (juce::String::fromUTF8 ("macOS: failed \xe2\x80\x94 Unknown response, should not happen: {\"status\": \"odd\"")))
            << reason;
        // The answer has 5000 times "x" in it, so a reason shorter than 300 characters must have
        // been cut. The check after it finds the long run, with the closing quote and brace, in
        // the report.
        EXPECT_LT (reason.length(), 300);
        EXPECT_TRUE (manager.getMemoryLog().getBuffer().contains (juce::String::repeatedString ("x", 5000) + "\"}"));
        click (mouse, status, "Ok");
        ASSERT_TRUE (pumpUntilWithin ([&] { return manager.getState() == ExportManager::idle; }, 5000));
    }
}

TEST (ExportManager, CancelIsAnsweredAtOnceAndLeavesNothingHalfWritten)
{
    ScopedDisplayLock display;
    TempFolder folder;
    ExportServiceFixture service (folder.getFile(), 120);
    ASSERT_TRUE (service.isRunning());
    ExportProject fixture (folder.getFile(), 4800);

    // 200 samples of one second each in the second preset's layer make packing take a while.
    const auto source = folder / "Long.wav";
    writeAudioFile (source, makeSine (330.0, ExportProject::sampleRate, 48000, 2), ExportProject::sampleRate, 24);
    // A ValueTree is a handle to shared data: samples appended to `layer` land in fixture.project
    // itself, and projectOf copies them along for each case below.
    auto layer = fixture.project.getChildWithName (IDs::INSTRUMENT).getChild (1).getChildWithName (IDs::LAYER);

    // The numbers go on from the fixture's own three samples, 0 to 2, so the last one is 199.
    for (int i = 3; i < 200; ++i)
    {
        const auto copy = folder / ("Long " + juce::String (i) + ".wav");
        ASSERT_TRUE (source.copyFileTo (copy));
        auto sample = createSampleState (i, copy, 60, 0, 127, 0, 127);
        sample.setProperty (IDs::sampleLength, 48000, nullptr);
        sample.setProperty (IDs::sampleEnd, 48000.0, nullptr);
        layer.appendChild (sample, nullptr);
    }

    // An installed template with a file the bundle step cannot read until the test lets it:
    // a named pipe, whose opening waits for a writer. The build is held inside that step; the
    // test cancels only once the build waits there (a slow build may not have got so far).
    const auto held = Velmora::Platform::getFolder (Velmora::Platform::Folder::commonVST3).getChildFile ("Velmora.vst3");
    // An ASSERT can leave the test at many points, so the folder is removed by a destructor. Left
    // behind, it would stand as an installed template for whatever runs next.
    struct Remover { juce::File folder; ~Remover() { Velmora::Platform::deleteRecursively (folder); } } remover { held };
    const auto pipe = held.getChildFile ("Contents/Resources/held.bin");

    // The step at which a case cancels. It decides how that step is held or recognised: a named
    // pipe for the bundle, the status text for the samples and a long pause between polls for the
    // service.
    enum class Moment { bundle, samples, service };
    struct Case { const char* label; Moment moment; int platformIndex; };
    const Case cases[] = {
        { "while the bundle is written",  Moment::bundle,  2 },
        { "while samples are packed",     Moment::samples, 2 },
        { "while the service builds",     Moment::service, 1 },
    };

    int number = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The pipe of the first case must be gone before the next one starts, or that build would
        // wait at it too. In the later cases the folder is already absent.
        Velmora::Platform::deleteRecursively (held);

        if (c.moment == Moment::bundle)
        {
            // The template gets an empty file where its module belongs. That is enough here, as
            // the export is cancelled before the bundle could be used.
            ASSERT_TRUE (held.getChildFile ("Contents/x86_64-linux/Velmora.so").create().wasOk());
            ASSERT_TRUE (pipe.getParentDirectory().createDirectory().wasOk());
            ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
        }

        const auto chosen = folder / ("Out" + juce::String (++number));
        ASSERT_TRUE (chosen.createDirectory().wasOk());
        // With 60000 ms between polls the client is resting when Cancel comes. The wait for the
        // thread further down allows 30000 ms, less than one such pause, so cancelling has to wake
        // the client.
        ExportManager manager ("tester", c.moment == Moment::service ? service.getService (60000) : ServerExportClient::Service {});
        manager.setStatusPollMs (20);
        manager.setFolderChooser ([&] (auto chosenFolder) { chosenFolder (chosen); });
        juce::StringArray notices;
        // Collects the messages the manager would show to the user, so that the refusal of a
        // second export can be compared word for word.
        manager.setNotifier ([&] (const juce::String& text) { notices.add (text); });
        manager.beginExport (nullptr, projectOf (fixture), {});

        Mouse mouse;
        fillAndPress (mouse, manager, "Alpha", "Beta", c.platformIndex, "Publish Plug-in");

        const auto reached = pumpUntilWithin ([&]
        {
            // In the bundle case the status text alone says too little, since it may be up before
            // the build has come to the pipe. The thread must be seen sleeping in its open call as
            // well.
            switch (c.moment)
            {
                case Moment::bundle:  return manager.getStatusWindow()->getStatusText() == "Exporting VST3 plugin..."
                                                 && threadSleepsInOpen ("ExportBuild");
                case Moment::samples: return manager.getStatusWindow()->getStatusText() == "Packing samples...";
                case Moment::service: return manager.getServerClient().getState() == ServerExportClient::waitingForServer;
            }

            return false;
        }, 60000 * exportTimeScale());
        ASSERT_TRUE (reached) << manager.getMemoryLog().getBuffer();

        // Taken before the click, so the 400 ms cover the click itself, the closing of the window
        // and the pump's own polling. The factor allows for builds that run slower under a
        // sanitizer.
        const auto clicked = juce::Time::getMillisecondCounterHiRes();
        click (mouse, *manager.getStatusWindow(), "Cancel");
        // The build stays held until the test lets it go, so a window that waited for it would
        // never close; the bound only allows for a loaded machine.
        EXPECT_TRUE (pumpUntilWithin ([&] { return manager.getState() == ExportManager::idle && ! manager.getStatusWindow()->isVisible(); },
                                (int) (2000 * Velmora::Testing::sanitizerSlowdown())));
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - clicked, 400.0 * Velmora::Testing::sanitizerSlowdown())
            << "the window waited for the build";

        if (c.moment == Moment::bundle)
        {
            // The build is still held: a new export is refused with a message.
            ASSERT_TRUE (manager.getBuildSequence()->isThreadRunning());
            // The manager is idle by its state while its old build thread still runs, so
            // beginExport must look at the thread too. The message has to be the one notice, and
            // the settings window must stay hidden.
            manager.beginExport (nullptr, projectOf (fixture), {});
            EXPECT_EQ (notices, juce::StringArray { "An export is still running. Wait until it has ended, then export again." });
            EXPECT_EQ (manager.getState(), ExportManager::idle);
            EXPECT_FALSE (manager.getSettingsWindow()->isVisible());

            // Let the held step go on.
            while (manager.getBuildSequence()->isThreadRunning())
            {
                // With O_NONBLOCK, opening a pipe for writing fails as long as nobody has it open
                // for reading, where a plain open would block this thread. Once it succeeds the
                // build's open returns too, and the close right after gives the build the end of
                // the file.
                const auto writer = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);

                if (writer >= 0)
                {
                    ::close (writer);
                    break;
                }

                // Tries again after a short pause, for the build may not be at the pipe at this
                // instant. The loop's condition also ends it if the thread has stopped by itself.
                juce::Thread::sleep (5);
            }
        }

        // The window closes long before the build has ended, so the files are checked after the
        // thread is done; until then it may still be removing its temporary ones.
        ASSERT_TRUE (pumpUntilWithin ([&] { return ! manager.getBuildSequence()->isThreadRunning(); }, 30000));
        EXPECT_FALSE (manager.getBuildSequence()->succeeded());
        EXPECT_TRUE (manager.getMemoryLog().getBuffer().contains ("<Export> Export cancelled"));
        EXPECT_EQ (chosen.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << "nothing is left in the export folder";

        // The two working files belong to different routes, so a pointer may be null when the
        // cancelled export had not made that file. One that was made must be gone from the disk.
        for (const auto* temporary : { manager.getOptions().bundleZipFile.get(), manager.getOptions().serverResultFile.get() })
            EXPECT_TRUE (temporary == nullptr || ! temporary->getFile().exists()) << temporary->getFile().getFullPathName();
    }
}

TEST (ExportManager, SettingsCancelAndAnUnchosenFolderLeaveTheManagerIdle)
{
    ScopedDisplayLock display;
    TempFolder folder;
    const ExportProject fixture (folder.getFile(), 4800);

    ExportManager manager ("tester", {});
    // An empty File stands for a dialog closed without a choice.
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
        ASSERT_TRUE (pumpUntilWithin ([&] { return manager.getState() == ExportManager::idle; }, 5000));
        EXPECT_FALSE (first->isVisible());
    }

    {
        SCOPED_TRACE ("the next export keeps the type and opens at both platforms");
        manager.beginExport (nullptr, projectOf (fixture), {});
        // The effect type is remembered although that export was cancelled. The platform is not:
        // index 2 was picked then, and the new window opens at 0 with both platforms set in the
        // options.
        EXPECT_EQ (manager.getSettingsWindow()->getPluginTypeBox().getSelectedItemIndex(), 1);
        EXPECT_EQ (manager.getSettingsWindow()->getPlatformBox().getSelectedItemIndex(), 0);
        EXPECT_TRUE (manager.getOptions().exportMac && manager.getOptions().exportWindows);
    }

    {
        SCOPED_TRACE ("names that cannot become file names keep the window up");
        // As a file name "../Alpha" would lead out of the chosen folder, so the name is refused
        // before a folder is asked for.
        fillAndPress (mouse, manager, "../Alpha", "Beta", 0, "Publish Plug-in");
        // The expected outcome is that nothing changes, so there is no condition to wait for. The
        // loop runs for a fixed 50 ms to let a late change show itself.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        EXPECT_EQ (manager.getState(), ExportManager::settingsShown);
        EXPECT_TRUE (manager.getSettingsWindow()->isShowing() && manager.getSettingsWindow()->isCurrentlyModal());
        EXPECT_TRUE (manager.getMemoryLog().getBuffer().contains ("<Export> Settings refused: Plugin name"));
        saveScreenshot (*manager.getSettingsWindow(), "export-settings-window-refused.png");
    }

    {
        SCOPED_TRACE ("the folder chooser returns nothing");
        // No new beginExport is needed: the window that stayed up after the refusal is filled in
        // again, which shows that it still works.
        fillAndPress (mouse, manager, "Alpha", "Beta", 0, "Publish Plug-in");
        ASSERT_TRUE (pumpUntilWithin ([&] { return manager.getState() == ExportManager::idle; }, 5000));
        EXPECT_FALSE (manager.getStatusWindow()->isVisible());
        // The folder is asked for before the build is set up, so without a folder there is no
        // build sequence to clean away.
        EXPECT_EQ (manager.getBuildSequence(), nullptr);
    }
}

TEST (ExportManager, APublishThePluginCouldNotReadIsRefusedNamingTheText)
{
    ScopedDisplayLock display;
    TempFolder folder;
    const ExportProject fixture (folder.getFile(), 4800);
    // ED A0 80 is how the surrogate U+D800 would look in UTF-8, which does not allow it. The bytes
    // are expected back in the refusals, written out as \xED\xA0\x80.
    const auto surrogate = stringHolding ("Kick \xED\xA0\x80 Audio");
    const auto chosen = folder / "Published";
    ASSERT_TRUE (chosen.createDirectory().wasOk());

    const auto utf8 = [] (const char* bytes) { return juce::String::fromUTF8 (bytes); };

    // The last two members have defaults, so a row names them when the plug-in name or the code is
    // what it tests. An empty code leaves the "Abcd" that projectOf sets.
    struct Case { const char* label; juce::String company; bool sampleNamed; juce::String refused; juce::String name = "Alpha"; juce::String code = {}; };
    // The log is searched for these texts, so a row may give just the start of a message. In the
    // last row 246 bytes and the ten of "_macOS.zip" make 256, one more than a file name may have.
    const Case cases[] = {
        { "a Company Name pasted with a surrogate", surrogate, false,
          "<Export> Settings refused: Company name: the name holds \"Kick \\xED\\xA0\\x80 Audio\", which is not valid UTF-8 text" },
        { "a sample named with a surrogate", "Beta", true,
          "<Export> Settings refused: The plug-in's data cannot hold the project: the attribute sampleName of SAMPLE "
          "(VELMORA_STATE > INSTRUMENT > PRESET 1 > LAYER > SAMPLE) holds \"Kick \\xED\\xA0\\x80 Audio\", which is not "
          "valid UTF-8 text. Nothing was written." },
        { "a Plugin Name beyond U+FFFF", "Beta", false,
          utf8 ("<Export> Settings refused: Plugin name: the name contains U+1F941 (\xf0\x9f\xa5\x81), a character beyond U+FFFF, "
                "which hosts built on the VST3 standard's library cannot read"), utf8 ("Drums \xf0\x9f\xa5\x81") },
        { "a Company Name beyond U+FFFF", utf8 ("Acme \xf0\x9f\x8e\xb9 Audio"), false,
          "<Export> Settings refused: Company name: the name contains U+1F3B9" },
        { "a project whose code is not four one-byte characters", "Beta", false,
          utf8 ("<Export> Settings refused: Unique Code: \"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\" holds U+65E5, which is not a "
                "printable one-byte character."), "Alpha", utf8 ("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e") },
        { "a Plugin Name one byte longer than the longest published file leaves room for", "Beta", false,
          "<Export> Settings refused: Plugin name: the name has 246 bytes (in UTF-8). It may have at most 245, so that the name "
          "followed by \"_macOS.zip\" fits the 255 bytes of a file name.", juce::String::repeatedString ("n", 246) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto project = projectOf (fixture);

        // Written straight into the tree and not through setUniqueCode, so that the text reaches
        // the export's own check as it stands here.
        if (c.code.isNotEmpty())
            project.getChildWithName (IDs::INSTRUMENT).setProperty (IDs::uniqueCode, c.code, nullptr);

        if (c.sampleNamed)
            project.getChildWithName (IDs::INSTRUMENT).getChildWithName (IDs::PRESET).getChildWithName (IDs::LAYER)
                .getChildWithName (IDs::SAMPLE).setProperty (IDs::sampleName, surrogate, nullptr);

        ExportManager manager ("tester", {});
        // Shows whether the folder chooser was called. The refusal must come before it, so that
        // the user is not asked for a folder for an export that cannot run.
        bool asked = false;
        manager.setFolderChooser ([&] (auto chosenFolder) { asked = true; chosenFolder (chosen); });
        manager.beginExport (nullptr, project, {});

        Mouse mouse;
        fillAndPress (mouse, manager, c.name, c.company, 2, "Publish Plug-in");
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

        // Never "Export finished": the window stays up with the reason, and nothing is written.
        EXPECT_EQ (manager.getState(), ExportManager::settingsShown);
        EXPECT_TRUE (manager.getMemoryLog().getBuffer().contains (c.refused)) << manager.getMemoryLog().getBuffer();
        EXPECT_FALSE (asked);
        EXPECT_EQ (chosen.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
        EXPECT_FALSE (FileUtil::getPluginAppDataDir ("Beta", "Alpha").getChildFile (ExportManager::containerFileName).exists());

        // The refused window is still open, so it is cancelled to bring the manager back to idle
        // before it is destroyed at the end of the case.
        fillAndPress (mouse, manager, "Alpha", "Beta", 2, "Cancel");
        ASSERT_TRUE (pumpUntilWithin ([&] { return manager.getState() == ExportManager::idle; }, 5000));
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
        // Messages queued for the manager before it was deleted would be delivered now, and one
        // that still reached it would touch freed memory.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    {
        SCOPED_TRACE ("while the web service is polled");
        const auto chosen = folder / "Out";
        ASSERT_TRUE (chosen.createDirectory().wasOk());
        const int pollMs = 60000;
        auto manager = std::make_unique<ExportManager> ("tester", service.getService (pollMs));
        manager->setStatusPollMs (20);
        manager->setFolderChooser ([&] (auto chosenFolder) { chosenFolder (chosen); });
        manager->beginExport (nullptr, projectOf (fixture), {});
        fillAndPress (mouse, *manager, "Alpha", "Beta", 1, "Publish Plug-in");
        // The manager must be destroyed while the client is between two polls, so the test waits
        // for that state first. Deleting it earlier would test another moment.
        ASSERT_TRUE (pumpUntilWithin ([&] { return manager->getServerClient().getState() == ServerExportClient::waitingForServer; }, 20000));

        // Gone without waiting out the client's pause before its next poll.
        const auto start = juce::Time::getMillisecondCounterHiRes();
        manager = nullptr;
        // The limit is 60000 / 10, or 6000 ms. A destructor that sat out the pause between polls
        // would take far longer than that.
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, pollMs / 10.0);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        // The container is written after the service's build, so an export stopped at this point
        // must not have left its data folder.
        EXPECT_FALSE (chosen.getChildFile ("Alpha_Data").exists());
    }
}

namespace
{
    // The user id that Linux systems commonly give to the account "nobody".
    constexpr uid_t nobodyId = 65534;

    /** Another account ("nobody") at work in a folder every account shares while the user
        exports. Before the export it plants links under `names`, each leading to `trap` in the
        user's home (where nothing is yet); until it is stopped it re-points the links of the
        last few seconds back and forth between `ownZip` (an archive of its own) and `trap`,
        and tries to read every file that is not its own in the shared folder and in
        its own folder, below them, and through its links. */
    class PlantingAccount
    {
    public:
        // `second` is the clock second whose time stamp is part of `name`. It tells the account
        // when an export could have taken that name.
        struct Link
        {
            std::time_t second;
            std::string name;
        };

        // Stores the paths and names for later; nothing is planted and no process runs until
        // start() is called.
        PlantingAccount (std::string sharedFolder, std::string ownFolder, std::vector<Link> namesToPlant,
                         std::string trapPath, std::string ownZipPath)
            : shared (std::move (sharedFolder)), own (std::move (ownFolder)), links (std::move (namesToPlant)),
              trap (std::move (trapPath)), ownZip (std::move (ownZipPath))
        {
        }

        /** Starts the account's process and waits until its links are planted; false (with
            the reason in `error`) when it could not. */
        bool start (std::string& error)
        {
            // The process says "planted" once its links are all there, and start() waits for that
            // word. If a link cannot be made, plantAndRead says why in its place.
            return process.start ([this] (int control, int out) { return plantAndRead (control, out); }, "planted", error);
        }

        /** Stops the process: what it could read (one line each), or why it could not do its
            part; empty when it read nothing of the user's. */
        std::string stop() { return process.stop(); }

    private:
        /** The account's part, as nobody: its exit status is 0 when it did it. */
        int plantAndRead (int control, int out)
        {
            // symlink does not replace an existing entry, so a name already taken stops the
            // planting, and the test fails at its start instead of running with links missing.
            for (const auto& link : links)
            {
                if (::symlink (trap.c_str(), (shared + "/" + link.name).c_str()) != 0)
                {
                    NobodysProcess::say (out, "could not plant " + link.name + ": " + std::strerror (errno));
                    return 1;
                }
            }

            NobodysProcess::say (out, "planted");
            std::set<std::string> readable;
            bool towardsOwnZip = true;

            for (;;)
            {
                pollfd stopAsked { control, POLLIN, 0 };

                // Waits up to 1 ms for word on the control end, which also paces the loop. A
                // result other than zero ends it, so the process stops when the other end is
                // closed as well.
                if (::poll (&stopAsked, 1, 1) != 0)
                    break;

                // Read once a round so that the links are judged by the same time. With now = 100,
                // the links for seconds 95 to 99 are moved, those from 100 on still lead to the
                // trap, and those before 95 are left as they are.
                const auto now = std::time (nullptr);

                for (const auto& link : links)
                {
                    // A name is taken while its link still leads nowhere; once its second
                    // has passed, the link leads back and forth.
                    if (link.second < now - 5 || link.second >= now)
                        continue;

                    // The new link is made under a second name and then renamed over the old one.
                    // The rename swaps them in one step, so the name is not missing in between. A
                    // ".new" left from an earlier round is removed first, because symlink fails on
                    // a name in use.
                    const auto path = shared + "/" + link.name, fresh = path + ".new";
                    ::unlink (fresh.c_str());

                    if (::symlink ((towardsOwnZip ? ownZip : trap).c_str(), fresh.c_str()) == 0)
                        ::rename (fresh.c_str(), path.c_str());
                }

                // Each round turns the links the other way, so an export that opens the same name
                // twice may meet two different targets.
                towardsOwnZip = ! towardsOwnZip;
                // The set is kept over the rounds: a file that could be read for a moment stays on
                // the list after it is gone, and a path is listed once however often it was read.
                tryToRead (shared, readable, 0);
                tryToRead (own, readable, 0);
            }

            for (const auto& path : readable)
                NobodysProcess::say (out, "read " + path);

            NobodysProcess::say (out, "end");
            return 0;
        }

        /** Adds every file below `folder` (or reached through a link there) that is not this
            account's and that it can read. */
        static void tryToRead (const std::string& folder, std::set<std::string>& readable, int depth)
        {
            // A folder this account may not enter gives null here, so what lies in the user's
            // private working folder does not get onto the list.
            auto* listing = ::opendir (folder.c_str());

            if (listing == nullptr)
                return;

            while (const auto* entry = ::readdir (listing))
            {
                const std::string name (entry->d_name);

                if (name == "." || name == "..")
                    continue;

                const auto path = folder + "/" + name;
                struct stat info {};

                // stat follows links, so a link is judged by the file it leads to. One that leads
                // nowhere fails here and is passed over, as is a file removed since the listing.
                if (::stat (path.c_str(), &info) != 0)
                    continue;

                if (S_ISDIR (info.st_mode))
                {
                    // Links can lead back to a folder further up; the limit ends such a circle.
                    if (depth < 8)
                        tryToRead (path, readable, depth + 1);
                }
                else if (S_ISREG (info.st_mode) && info.st_uid != ::getuid())
                {
                    // Opening the file is the real test of access, so the mode bits are not
                    // interpreted. O_NONBLOCK keeps the open from waiting if a named pipe has
                    // taken the file's place since the stat.
                    if (const auto fd = ::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0)
                    {
                        char byte = 0;

                        // An empty file returns 0 and counts too: what matters is that the read
                        // was allowed, not what it brought.
                        if (::read (fd, &byte, 1) >= 0)
                            readable.insert (path);

                        ::close (fd);
                    }
                }
            }

            ::closedir (listing);
        }

        std::string shared, own;
        std::vector<Link> links;
        std::string trap, ownZip;
        NobodysProcess process;
    };
}

// Another account shares the temporary folder (here one of mode 1777, to which the program's
// temporary folder and TMPDIR lead). It plants links under the names the export's working zip
// would take in the coming minutes, leading into the user's home, and while the export runs it
// re-points them to an archive of its own and tries to read whatever the export writes. Nothing
// appears where its links lead, the exported bundles hold the template's own module, nothing of
// its own is written to, and nothing of the user's export can be read by it: every working
// file lies in a folder only the user may enter, removed when the export ends.
TEST (ExportManager, AnotherAccountsLinksInTheSharedTemporaryFolderReachNothingOfTheUsers)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a second account to plant the links can only be had as root";

    const auto moduleBytes = templateModuleBytes();
    ASSERT_GT (moduleBytes.getSize(), 0u);

    enum class Route { exportForm, publish };
    const struct { const char* label; Route route; } cases[] = {
        { "the export form's bundle", Route::exportForm },
        { "Publish with the macOS build", Route::publish },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Mode 1777 lets every account add names, while the sticky bit keeps an ordinary account
        // from removing or renaming those of others. The second folder belongs to nobody, and with
        // 0755 other accounts may look into it but not write.
        FolderOfAccount shared ("velmora-shared", 0, 01777), theirs ("velmora-peer", nobodyId, 0755);
        ASSERT_NE (shared.folder, juce::File());
        ASSERT_NE (theirs.folder, juce::File());

        // The other account's own bundle, which it would have the user's export carry.
        const auto ownZip = theirs.folder.getChildFile ("own.zip");
        {
            juce::ZipFile::Builder builder;
            // The builder takes over the stream. The text has 26 bytes, and `true` makes the
            // stream keep its own copy. The entry has the path of the real module, so a mix-up
            // would show when the modules are compared.
            builder.addEntry (new juce::MemoryInputStream ("the other account's module", 26, true), 0,
                              "Alpha.vst3/Contents/x86_64-linux/Alpha.so", juce::Time::getCurrentTime());
            // The inner scope ends the stream's life, which completes the file before it is given
            // to the other account and read back.
            juce::FileOutputStream out (ownZip);
            ASSERT_TRUE (out.openedOk() && builder.writeToStream (out, nullptr));
        }
        // The archive has to belong to nobody, because the account reports files that are not its
        // own and would otherwise list this one.
        ASSERT_EQ (::chown (ownZip.getFullPathName().toRawUTF8(), nobodyId, nobodyId), 0);
        juce::MemoryBlock ownZipBytes;
        ASSERT_TRUE (ownZip.loadFileAsData (ownZipBytes));

        // Declared here so that they last to the end of the case, though one route alone fills
        // them. The display comes first and is therefore released after the rig.
        std::unique_ptr<ScopedDisplayLock> display;
        std::unique_ptr<PublishRig> rig;

        if (c.route == Route::publish)
        {
            display = std::make_unique<ScopedDisplayLock>();
            rig = std::make_unique<PublishRig> ("tester");
            ASSERT_TRUE (rig->isReady());
        }

        TempFolder home;
        const auto trap = home / "PLANTED_BY_ATTACKER";

        // The names "VelmoraExport_<date>_<time>.zip" of the coming minutes.
        std::vector<PlantingAccount::Link> links;
        const auto now = std::time (nullptr);

        // One name for each second, from five seconds ago to 180 times the scale ahead: at a scale
        // of 1 that is 186 links. The span has to cover the whole export, since a name beyond it
        // would not be taken.
        for (auto second = now - 5; second <= now + 180 * exportTimeScale(); ++second)
            links.push_back ({ second, ("VelmoraExport_" + juce::Time ((juce::int64) second * 1000).formatted ("%Y-%m-%d_%H-%M-%S") + ".zip").toStdString() });

        PlantingAccount other (shared.folder.getFullPathName().toStdString(), theirs.folder.getFullPathName().toStdString(), links,
                               trap.getFullPathName().toStdString(), ownZip.getFullPathName().toStdString());
        std::string error;
        ASSERT_TRUE (other.start (error)) << error;

        // An unset TMPDIR gives an empty string here, which the guard below reads as "remove the
        // variable again". The variable and the override are both changed, so that code using
        // either one is led to the shared folder.
        const juce::String savedTemporary (std::getenv ("TMPDIR"));
        ::setenv ("TMPDIR", shared.folder.getFullPathName().toRawUTF8(), 1);
        Velmora::Platform::setFolderOverride (Velmora::Platform::Folder::temporary, shared.folder);
        // Runs when an ASSERT leaves the test early as well. It is declared after `shared`, so the
        // settings are back before the shared folder's object is destroyed.
        const juce::ScopeGuard restoreTemporary { [&savedTemporary]
        {
            Velmora::Platform::setFolderOverride (Velmora::Platform::Folder::temporary, {});

            if (savedTemporary.isEmpty())
                ::unsetenv ("TMPDIR");
            else
                ::setenv ("TMPDIR", savedTemporary.toRawUTF8(), 1);
        } };

        juce::MemoryBlock exportedModule;
        juce::Array<juce::File> workFiles;

        if (c.route == Route::exportForm)
        {
            TempFolder sampleFolder;
            const ExportProject fixture (sampleFolder.getFile(), 4800);
            ExportManager manager ("tester", {});
            fixture.fillOptions (manager.getOptions(), home / "unused", false);
            const auto desktop = home / "Desktop/VelmoraExports";
            // This route shows no window and returns when the bundle is written, so there is no
            // state to follow and the module can be read at once.
            ASSERT_TRUE (manager.exportPluginToFolder (desktop)) << manager.getMemoryLog().getBuffer();
            ASSERT_TRUE (desktop.getChildFile ("Alpha.vst3/Contents/x86_64-linux/Alpha.so").loadFileAsData (exportedModule));
        }
        else
        {
            auto& manager = rig->manager;
            manager.beginExport (nullptr, projectOf (rig->fixture), {});
            Mouse mouse;
            fillAndPress (mouse, manager, "Alpha", "Beta", 0, "Publish Plug-in");
            followToEnd (manager);
            ASSERT_EQ (manager.getState(), ExportManager::finished) << manager.getMemoryLog().getBuffer();

            juce::ZipFile zip (rig->chosen.getChildFile ("Alpha_VST3.zip"));
            // The module is taken out of the published zip itself, the place where a bundle
            // swapped during the export would end up.
            const std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (zip.getIndexOfFileName ("Alpha.vst3/Contents/x86_64-linux/Alpha.so")));
            ASSERT_NE (in, nullptr);
            in->readIntoMemoryBlock (exportedModule);

            // Both platforms were published, so both working files must have been made. Their
            // paths are noted now and looked at after the other account has stopped.
            for (const auto* file : { manager.getOptions().bundleZipFile.get(), manager.getOptions().serverResultFile.get() })
            {
                ASSERT_NE (file, nullptr);
                workFiles.add (file->getFile());
            }
        }

        // Stopped before the folders are checked, because the account keeps changing the links in
        // them, and what it read is handed over when it ends.
        const auto read = other.stop();
        EXPECT_EQ (read, "") << "the other account read the user's export";

        juce::StringArray planted;

        // Searching for part of the name also finds a temporary file written beside the target
        // under a longer name.
        for (const auto& item : Velmora::Platform::listFolder (home.getFile(), juce::File::findFilesAndDirectories))
            if (item.getFileName().contains ("PLANTED"))
                planted.add (item.getFileName());

        EXPECT_TRUE (planted.isEmpty()) << "written where the other account's links lead: " << planted.joinIntoString (", ");
        EXPECT_TRUE (exportedModule == moduleBytes) << "the bundle holds the template's module, not the other account's";

        juce::MemoryBlock ownZipAfter;
        EXPECT_TRUE (ownZip.loadFileAsData (ownZipAfter) && ownZipAfter == ownZipBytes);
        EXPECT_EQ (Velmora::Platform::listFolder (theirs.folder, juce::File::findFilesAndDirectories), juce::Array<juce::File> { ownZip })
            << "nothing of the user's is written into the other account's folder";
        // The planted links are still there and belong to nobody, so just the names owned by
        // someone else are counted.
        EXPECT_EQ (namesNotOfNobody (shared.folder), juce::StringArray()) << "the export leaves nothing in the shared folder";

        // The working files of the publish route lay in a folder of their own there (named
        // through its descriptor), which went with them.
        for (const auto& file : workFiles)
        {
            // A file lying directly in the shared folder would have a name that another account
            // could take first, so the parent must be a folder in between.
            EXPECT_NE (file.getParentDirectory(), shared.folder) << file.getFullPathName();
            EXPECT_FALSE (file.exists()) << file.getFullPathName();
        }
    }
}
}
