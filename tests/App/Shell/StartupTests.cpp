// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/ShellRig.h"
#include "Support/ForeignNames.h"
#include "Support/ImageFiles.h"
#include "Support/ShippedAssets.h"

#include "mapping/SampleBrowser/SampleBrowser.h"
#include "mapping/SampleBrowser/SampleLibrary.h"
#include "shell/Home/HomePage.h"
#include "shell/Home/ProjectScan.h"
#include "shell/Startup/DefaultGuiTemplate.h"
#include "shell/Startup/StartupLog.h"

#include "Parameters/FileUtil.h"
#include "Parameters/ProjectFile.h"
#include "Parameters/Identifiers.h"
#include "Utils/Platform.h"
#include "Utils/TraceFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

namespace StartupTests
{
using namespace Velmora::Testing;

namespace
{
    /** The log's lines written after `offset` bytes. */
    juce::StringArray logLinesAfter (juce::int64 offset)
    {
        // The log is opened as a plain file on each call, so the lines read are those on disk at
        // that moment.
        juce::FileInputStream in (StartupLog::getFile());

        // A log that cannot be opened gives an empty list; the checks on it then fail, as indexing
        // an empty StringArray gives an empty string.
        if (! in.openedOk())
            return {};

        // The log is appended to across runs, so the caller's offset skips what earlier starts
        // wrote. The trailing line break is trimmed because fromLines would turn it into one more,
        // empty entry, which the check of the line format would reject.
        in.setPosition (offset);
        return juce::StringArray::fromLines (in.readEntireStreamAsString().trimEnd());
    }

    juce::File defaultTemplateFile()
    {
        return FileUtil::getTemplatesDirectory().getChildFile (DefaultGuiTemplate::fileName);
    }
}

TEST (ShellStartup, OpensItsWindowAndLogsEveryConstructionStepInOrder)
{
    // The size has to be taken before the rig is built, as building it writes the lines under
    // test. A log that does not exist yet has size 0, so all of it is read.
    const auto before = StartupLog::getFile().getSize();
    ShellRig rig;

    EXPECT_EQ (rig.window->getWidth(), 1500);
    EXPECT_EQ (rig.window->getHeight(), 900);
    EXPECT_EQ (rig.hub().getWidth(), 1500);
    EXPECT_TRUE (rig.window->isVisible());

    const auto lines = logLinesAfter (before);
    const juce::StringArray expectedOrder { "MainWindow::MainWindow begin", "MainWindow setUsingNativeTitleBar done",
                                            "createDefaultPreset begin", "createDefaultPreset done",
                                            "Loading Default.vlmraTemplate into state", "Default template loaded successfully",
                                            "RightDockPanel onToggleVisibility set", "RightDockPanel onDockTabChanged set",
                                            "addAndMakeVisible(rightDockPanel) begin", "addAndMakeVisible(rightDockPanel) done",
                                            "showPropertiesButton setButtonText done", "showPropertiesButton onClick set",
                                            "addChildComponent(showPropertiesButton) done",
                                            "AlignmentToolbar ctor begin", "AlignmentToolbar ctor done",
                                            "AlignmentToolbar onAction set", "addChildComponent(alignmentToolbar) done",
                                            "TemplateDrawer ctor begin", "TemplateDrawer ctor done",
                                            "CommandManager ctor begin", "AppNavigation ctor begin", "AppTopBar ctor begin",
                                            "AssetBrowser ctor begin", "GuiAssetsBrowser ctor begin",
                                            "SampleBrowser ctor begin", "SampleBrowser ctor done",
                                            "SampleBrowser onSamplesImported set", "FXAssetPanel ctor begin",
                                            "FXAssetPanel ctor done", "pageTitle setup done",
                                            "addChildComponent(editors) begin", "addChildComponent(editors) done",
                                            "setPage begin", "setPage done", "state.addListener done",
                                            "MainComponent::MainComponent end", "MainComponent ctor done",
                                            "MainWindow setContentOwned done", "MainWindow setVisible done" };
    // Index of the first line still open to a match; it moves past each step found, which is what
    // makes the order count.
    int from = 0;

    for (const auto& step : expectedOrder)
    {
        int found = -1;

        for (int i = from; i < lines.size() && found < 0; ++i)
            if (lines[i].endsWith (" " + step))
                found = i;

        EXPECT_GE (found, 0) << "missing or out of order: " << step << "\n" << lines.joinIntoString ("\n");
        // A missing step leaves found at -1, so found + 1 is 0 and the position stays where it
        // was: one absent line is reported once and does not make the later steps fail with it.
        from = juce::jmax (from, found + 1);
    }

    // The side panel's assets browser is named with its address (0 while the program has none),
    // just before the sample browser's lines.
    const auto indexOf = [&lines] (const std::string& pattern)
    {
        // The pattern is searched for anywhere in the line, so the date and time in front need no
        // mention; a closing $ ties it to the end of the line.
        const auto found = std::find_if (lines.begin(), lines.end(), [&pattern] (const juce::String& line)
                                         { return std::regex_search (line.toStdString(), std::regex (pattern)); });
        return found != lines.end() ? (int) (found - lines.begin()) : -1;
    };

    // This step is checked by pattern and not in the list above, because the number at its end can
    // differ from run to run.
    const auto assetsDone = indexOf (R"( GuiAssetsBrowser ctor done, ptr=\d+$)");
    EXPECT_GE (assetsDone, 0) << lines.joinIntoString ("\n");
    EXPECT_EQ (assetsDone + 1, indexOf (" SampleBrowser ctor begin$")) << lines.joinIntoString ("\n");

    // "13 Dec 2026 5:07:09pm message": date, 12-hour time with seconds, one space, the text.
    for (const auto& line : lines)
        EXPECT_TRUE (std::regex_match (line.toStdString(), std::regex (R"(\d{1,2} \w{3} \d{4} \d{1,2}:\d{2}:\d{2}[ap]m .+)"))) << line;

    // The raw text is read here, since splitting it into lines has already dropped the line
    // endings.
    EXPECT_TRUE (StartupLog::getFile().loadFileAsString().contains ("\r\n"));
}

// The log is first located, then filled beyond the rotation size to show that the next entry still
// lands in the same file, and at the end given back its earlier content.
TEST (ShellStartup, TheLogLivesInTheUsersOwnFolderAndIsNeverCut)
{
    // A folder of the user's own, not the shared temporary folder where another user could
    // put a link under the log's fixed name.
    const auto log = StartupLog::getFile();
    EXPECT_EQ (log, Velmora::Platform::getFolder (Velmora::Platform::Folder::traces).getChildFile ("Velmora_startup.log"));
    EXPECT_TRUE (log.isAChildOf (juce::File::getSpecialLocation (juce::File::userHomeDirectory)));
    EXPECT_FALSE (log.isAChildOf (juce::File::getSpecialLocation (juce::File::tempDirectory)));

    // Past the size at which trace files are moved aside, every line is still added to it.
    writeStartupLog ("first");
    // Kept in memory to be written back at the end, so that the filler does not stay in the log
    // that other tests read and append to.
    juce::MemoryBlock earlier;
    ASSERT_TRUE (log.loadFileAsData (earlier));
    {
        // A FileOutputStream on an existing file starts at its end, so the filler follows the
        // earlier lines. The block closes the stream, which flushes it, before the size is read.
        juce::FileOutputStream out (log);
        ASSERT_TRUE (out.openedOk());
        out.writeRepeatedByte ('.', (size_t) Velmora::TraceFile::rotationBytes);
        // Ends the row of dots so that the next entry begins on a line of its own. Passing nullptr
        // for the line endings writes the text just as given.
        out.writeText ("\r\n", false, false, nullptr);
    }

    // At least rotationBytes + 2 by now: the dots and the line break come on top of the earlier
    // lines.
    const auto filled = log.getSize();
    writeStartupLog ("after a megabyte");
    EXPECT_GT (log.getSize(), filled);
    EXPECT_TRUE (logLinesAfter (filled)[0].endsWith (" after a megabyte"));
    // Growth alone would not tell whether a copy had also been put aside, so the rotated name is
    // checked too.
    EXPECT_FALSE (Velmora::TraceFile::rotatedFile (log).exists());

    ASSERT_TRUE (log.replaceWithData (earlier.getData(), earlier.getSize()));
}

// Two starts share one template file: the first has to make it, the second has to take it as it
// finds it, with a change made to it in between.
TEST (ShellStartup, CreatesTheDefaultTemplateOnceAndLoadsItIntoEveryStart)
{
    // Any template left by an earlier test has to go, or the first start would load that one
    // instead of creating its own.
    defaultTemplateFile().deleteFile();

    {
        // The first rig lives in this block so that its program has closed before the template is
        // edited.
        ShellRig first;
        ASSERT_TRUE (defaultTemplateFile().existsAsFile());

        const auto gui = first.hub().getState().getChildWithName (IDs::GUI);
        EXPECT_EQ (gui[IDs::name].toString(), "Default");
        EXPECT_EQ ((int) gui[IDs::guiW], 800);
        EXPECT_EQ ((int) gui[IDs::guiH], 600);

        // The order is that of the GUI node's children. Each knob is followed by its label: knob n
        // is child 2n, so the fourth knob is child 8 and its label child 9.
        const char* expectedTypes[] = { "LABEL", "MIDIMETER", "KNOB", "LABEL", "KNOB", "LABEL", "KNOB", "LABEL",
                                        "KNOB", "LABEL", "FADER", "VUMETER", "KEYBOARD", "DROPDOWN" };
        // Fourteen elements and the IMAGES node after them make 15.
        ASSERT_EQ (gui.getNumChildren(), 15);

        // After the elements, a place for the pictures a save embeds.
        EXPECT_TRUE (gui.getChild (14).hasType (IDs::IMAGES));
        EXPECT_EQ (gui.getChild (14).getNumChildren(), 0);

        for (int i = 0; i < 14; ++i)
        {
            EXPECT_EQ (gui.getChild (i).getType().toString(), expectedTypes[i]) << "element " << i + 1;
            // compIndex counts from 1 while children count from 0: child 0 carries 1 and the
            // dropdown, child 13, carries 14.
            EXPECT_EQ ((int) gui.getChild (i)[IDs::compIndex], i + 1) << "element " << i + 1;
        }

        EXPECT_EQ (gui.getChild (0)[IDs::text].toString(), "MY PLUGIN");
        EXPECT_EQ (gui.getChild (0)[IDs::linkID].toString(), "titleLabel");
        EXPECT_EQ (gui.getChild (8)[IDs::linkID].toString(), "knob4");
        EXPECT_EQ (gui.getChild (9)[IDs::text].toString(), "Control 4");
        EXPECT_EQ ((int) gui.getChild (12)[IDs::w], 700);
        EXPECT_EQ ((int) gui.getChild (12)[IDs::h], 100);

        const auto dropDown = gui.getChild (13);
        EXPECT_EQ ((int) dropDown[IDs::w], 289);
        EXPECT_EQ ((int) dropDown[IDs::h], 39);
        EXPECT_EQ ((int) dropDown[IDs::x], 300);
        EXPECT_EQ ((int) dropDown[IDs::y], 380);
        EXPECT_EQ (dropDown[IDs::linkID].toString(), "L Out");
    }

    // An edited template is what the next start shows, and it is not written again.
    auto xml = juce::parseXML (defaultTemplateFile());
    // A template that does not parse would give a null pointer, so the test stops here before
    // using it.
    ASSERT_NE (xml, nullptr);
    xml->setAttribute ("name", "Edited");
    ASSERT_TRUE (xml->writeTo (defaultTemplateFile()));
    // Read back after the edit is written, so that the comparison at the end shows a rewrite by
    // the second start even if the name survived it.
    const auto edited = defaultTemplateFile().loadFileAsString();

    ShellRig second;
    EXPECT_EQ (second.hub().getState().getChildWithName (IDs::GUI)[IDs::name].toString(), "Edited");
    EXPECT_EQ (defaultTemplateFile().loadFileAsString(), edited);
}

TEST (ShellStartup, KeepsTheBuiltFaceWhenTheTemplateIsNoGuiTree)
{
    // The file exists and is well-formed XML, so neither a missing file nor a parse error is what
    // keeps it from being loaded; the type of its root is.
    ASSERT_TRUE (defaultTemplateFile().replaceWithText ("<NotAGui/>"));

    ShellRig rig;
    const auto gui = rig.hub().getState().getChildWithName (IDs::GUI);
    EXPECT_GT (gui.getNumChildren(), 0);
    // "Default" is the name the created template carries, so another name shows that the face did
    // not come from such a template.
    EXPECT_NE (gui[IDs::name].toString(), "Default");

    // Removed so that the next start makes a proper template again instead of meeting this one.
    defaultTemplateFile().deleteFile();
}

// Folders are added nearer and nearer to the program, and each new one has to win over the result
// before it.
TEST (ShellStartup, ExpansionsRootIsTheNearestFolderHoldingThem)
{
    TempFolder temp;
    const auto program = temp / "a/b/c";
    ASSERT_TRUE (program.createDirectory());
    // The search upwards is given the temporary folder as its stop, so that an expansions folder
    // elsewhere on the machine does not decide the result.
    const juce::Array<juce::File> stops { temp.getFile() };
    EXPECT_EQ (FileUtil::findProgramExpansionsFolder (program, stops), FileUtil::getUserExpansionsFolder ("Velmora", {}));

    // From a/b/c this is two levels up. It is found inside an Assets folder, whereas the next one
    // lies directly beside the program's parent folders; both layouts count.
    ASSERT_TRUE ((temp / "a/Assets/Expansions").createDirectory());
    EXPECT_EQ (FileUtil::findProgramExpansionsFolder (program, stops), temp / "a/Assets/Expansions");

    // a/b is one level above the program and a is two, so this folder now comes first although the
    // other still exists.
    ASSERT_TRUE ((temp / "a/b/Expansions").createDirectory());
    EXPECT_EQ (FileUtil::findProgramExpansionsFolder (program, stops), temp / "a/b/Expansions");

    // The hub lists the program's own expansions folder.
    ShellRig rig;
    EXPECT_EQ (rig.hub().getExpansionManager().getExpansionsFolder(), FileUtil::getProgramExpansionsFolder());
}

// Names that are not valid UTF-8 (Latin-1, overlong forms) in the projects folder and the
// sample library: the program starts, and its lists show the valid entries only. Any one of
// them used to stop the program at start (a string written past its block).
TEST (ShellStartup, NamesThatAreNotUtf8InTheUsersFoldersAreLeftOut)
{
    const auto projects = ProjectScan::getDefaultProjectsFolder();
    const auto samples = SampleLibrary::getLibraryRoot();
    // Checked before anything is made or deleted, so that the test does not touch the real folders
    // of whoever runs it.
    ASSERT_TRUE (projects.isAChildOf (getSandboxHome()) && samples.isAChildOf (getSandboxHome()));
    ASSERT_TRUE (projects.createDirectory().wasOk());
    // The category folders exist before the start, so the number of entries expected in the tree
    // is known.
    SampleLibrary::createLibraryFolders (samples);
    ASSERT_TRUE (projects.getChildFile ("Kept.vlmra").replaceWithText ("<VELMORA_STATE/>"));

    struct Made
    {
        // Removal sits in a destructor because a failed ASSERT leaves the test early. The object
        // is declared before the rig, so the program has closed by the time the entries are
        // removed.
        ~Made()
        {
            for (const auto& [folder, name] : entries)
                removeRawEntry (folder, name);
        }

        std::vector<std::pair<juce::File, std::string>> entries;
    } made;

    for (const auto& foreign : namesThatAreNotUtf8())
    {
        SCOPED_TRACE (foreign.label);
        ASSERT_TRUE (makeRawFile (projects, foreign.bytes + ".vlmra", "<VELMORA_STATE/>"));
        // Recorded straight after each entry is made, so that a failure on the next one still
        // leaves this one to be removed.
        made.entries.emplace_back (projects, foreign.bytes + ".vlmra");
        ASSERT_TRUE (makeRawFolder (samples, foreign.bytes));
        made.entries.emplace_back (samples, foreign.bytes);
    }

    ShellRig rig;

    juce::StringArray listedProjects;

    for (const auto& project : rig.hub().getHomePage()->getContent().getProjects())
        listedProjects.add (project.name);

    // The whole list is compared: a foreign name shown in any form, even garbled, would be a
    // second entry.
    EXPECT_EQ (listedProjects, juce::StringArray ("Kept"));

    const auto& tree = rig.hub().getSampleBrowser()->getFolderTree().directoryContentsList;
    // JUCE fills the directory list on a background thread, and a count taken before it ends could
    // be too low.
    ASSERT_TRUE (pumpUntil ([&] { return ! tree.isStillLoading(); }));
    EXPECT_EQ (tree.getNumFiles(), SampleLibrary::categoryFolderNames().size());

    EXPECT_TRUE (projects.getChildFile ("Kept.vlmra").deleteFile());
}

TEST (ShellStartup, ScreenshotOfTheMainWindow)
{
    ShellRig rig;
    // Lets the messages posted during construction run, so that the picture shows the window after
    // they have been handled.
    pump (200);
    saveScreenshot (rig.hub(), "main-window.png");
}

TEST (ShellStartup, AProjectWithoutAPresetGetsOneInItsOwnTree)
{
    auto state = createGreenDefaultAppState();
    auto instrument = state.getChildWithName (IDs::INSTRUMENT);
    // Leaves the INSTRUMENT node in place but without any preset, which is the state this test
    // starts from.
    instrument.removeAllChildren (nullptr);

    ShellRig rig (state);
    auto* preset = rig.hub().getEngineHost()->getInstrumentParameters().getCurrentPreset();
    ASSERT_NE (preset, nullptr);
    EXPECT_EQ (preset->getNumLayers(), 1);
    EXPECT_EQ (rig.hub().getState().getChildWithName (IDs::INSTRUMENT).getNumChildren(), 1);
    // Comparing two ValueTrees with == asks whether they are the same node, not whether their
    // content is equal. The engine has to work on the project's own node, or its changes would
    // miss what a save writes.
    EXPECT_EQ (rig.hub().getEngineHost()->getInstrumentParameters().getInstrumentState(), rig.hub().getState().getChildWithName (IDs::INSTRUMENT));
}

TEST (ShellStartup, TheAudioDeviceStateIsKeptForTheNextStart)
{
    const auto settings = FileUtil::getAudioSettingsFile();
    // Starting from an empty file, the XML parsed below can only have been written by the rig in
    // the block.
    ASSERT_TRUE (settings.replaceWithText ({}));

    {
        // A setup chosen on the settings page is written when the program closes...
        ShellRig rig;
        auto& manager = rig.hub().getDeviceManager();
        auto setup = manager.getAudioDeviceSetup();
        setup.bufferSize = 256;
        // An empty string means success. The second argument marks the setup as chosen by the
        // user; JUCE gives out state to save for such a choice and none for a device opened by
        // default.
        ASSERT_TRUE (manager.setAudioDeviceSetup (setup, true).isEmpty());
    }

    // Read after the block, because it is the closing of the rig that writes the file.
    const auto xml = juce::parseXML (settings);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "DEVICESETUP");
    EXPECT_EQ (xml->getStringAttribute ("deviceType"), "Test");
    EXPECT_TRUE (settings.isAChildOf (Velmora::Platform::getFolder (Velmora::Platform::Folder::userApplicationData)));

    {
        // ...and opened again at the next start.
        ShellServices services;
        // This hub is built without ShellRig, so the test device type has to be installed here;
        // the saved setup names the type "Test" and could not be opened without it.
        services.prepareDeviceManager = [] (juce::AudioDeviceManager& manager) { TestAudioDeviceType::install (manager); };
        juce::Component window;
        // The hub is given the address of window, so window is declared first and outlives it.
        MainComponent hub (createGreenDefaultAppState(), &window, std::move (services));
        ASSERT_NE (hub.getDeviceManager().getCurrentAudioDevice(), nullptr);
        EXPECT_EQ (hub.getDeviceManager().getCurrentAudioDevice()->getCurrentBufferSizeSamples(), 256);
    }

    // A saved setup that cannot be opened falls back to the default device without a word.
    ASSERT_TRUE (settings.replaceWithText ("<DEVICESETUP deviceType=\"Nowhere\" audioOutputDeviceName=\"Gone\"/>"));
    // Neither the device type nor the device name in the file exists, so a device that is open
    // here was not taken from the saved setup.
    ShellRig again;
    EXPECT_NE (again.hub().getDeviceManager().getCurrentAudioDevice(), nullptr);
}

TEST (ShellStartup, AFreshInstallSavesItsDefaultFaceWithoutLeavingAnyImageOut)
{
    // The images where an installation puts them, before the first start makes the template.
    const auto assets = installShippedAssets();
    defaultTemplateFile().deleteFile();

    // A picture missing from the shipped assets is reported here by name, and not later as a file
    // the save left out.
    for (const auto& name : defaultImageNames())
        ASSERT_TRUE (assets.getChildFile (name + ".png").existsAsFile()) << name;

    ShellRig rig;
    auto& hub = rig.hub();
    // The pictures only help if the program looks in the folder they were installed to.
    ASSERT_EQ (FileUtil::getAssetsFile(), assets);

    TempFolder folder;
    ASSERT_TRUE (hub.getProjectFiles().writeProject (folder / "First.vlmra"));
    EXPECT_TRUE (hub.getProjectFiles().getFilesLeftOut().isEmpty())
        << hub.getProjectFiles().getFilesLeftOut().joinIntoString ("\n");
    EXPECT_EQ (hub.getProjectFiles().getAlertWindow(), nullptr) << hub.getProjectFiles().getLastWarningMessage();

    // Every image the face names travels in the file.
    const auto gui = ProjectFile::load (folder / "First.vlmra").tree.getChildWithName (IDs::GUI);
    // Looked up in the file as loaded from disk, so what is checked is what was written and not
    // the project still in memory.
    const auto images = gui.getChildWithName (IDs::IMAGES);

    for (const auto* name : { "default_knob", "default_vertfader", "default_onButton", "default_offButton", "default_vumeter" })
    {
        const auto image = images.getChildWithName (name);
        ASSERT_TRUE (image.isValid()) << name;
        juce::MemoryBlock data;
        // A node with the right name is not enough: its text has to decode to bytes, and the bytes
        // have to load as an image.
        ASSERT_TRUE (data.fromBase64Encoding (image[IDs::imageData].toString())) << name;
        EXPECT_TRUE (juce::ImageFileFormat::loadFrom (data.getData(), data.getSize()).isValid()) << name;
    }
}
}
