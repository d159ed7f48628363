// SPDX-License-Identifier: GPL-3.0-or-later
// Every chooser of the program is the framework's own file browser in a dialog window: with a
// zenity and a kdialog on PATH, none is run (the framework made a string of their answer with
// its loose check, and a path holding an overlong form was written past its block).
#include "App/AppTestSupport.h"

#include "export/Forms/InstallerBuilderDialog.h"
#include "playground/Playground.h"
#include "playground/Tester/PluginFileChooser.h"
#include "playground/Tester/PluginPanel.h"
#include "shell/Services/FileChooserService.h"

#include "App/Playground/PlaygroundTestSupport.h"

#include "Parameters/ProjectFile.h"
#include "Support/BoundSocket.h"
#include "Support/StandInChoosers.h"
#include "Support/TestEnvironment.h"
#include "Utils/Platform.h"

#include <gtest/gtest.h>

namespace FrameworkChoosersTests
{
using namespace AppTests;

TEST (FrameworkChoosers, EveryChooserIsTheFrameworksBrowserAndRunsNoProgramFromPath)
{
    if (! Velmora::Testing::hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    const Velmora::Testing::StandInChoosers standIns;
    const Velmora::Testing::ScopedStandInPath path (standIns);
    const Velmora::Testing::ScopedDisplayLock display;
    EXPECT_FALSE (juce::FileChooser::isPlatformDialogAvailable());

    const Velmora::Testing::TempFolder folder;
    ASSERT_TRUE ((folder / "kick.wav").replaceWithText ("x"));
    ASSERT_TRUE ((folder / "Synth.vst3").createDirectory().wasOk());

    // The hub's service (every chooser of the pages and panels), the playground tester's and
    // the installer form's own; each answer lands here.
    const auto hubChooser = FileChooserService::createNative();
    PluginFileChooser pluginChooser;
    InstallerBuilderDialog installerForm;
    juce::Array<juce::File> chosen;
    bool answered = false;
    const auto takeOne = [&] (const juce::File& file) { chosen = { file }; answered = true; };
    const auto takeSeveral = [&] (const juce::Array<juce::File>& files) { chosen = files; answered = true; };

    struct Case
    {
        const char* label;
        juce::String title;
        bool saveMode;
        juce::String name;   ///< typed into the browser's name box; empty: cancelled
        std::function<void()> open;
    };

    const Case cases[] {
        { "one file to open (Load Project, the imports, templates, images)", "Open one", false, "kick.wav",
          [&] { hubChooser->chooseFileToOpen ("Open one", folder.getFile(), "*.wav", takeOne); } },
        { "several files to open (Import Sample, the sample browser's Import)", "Open several", false, "kick.wav",
          [&] { hubChooser->chooseFilesToOpen ("Open several", folder.getFile(), "*.wav", takeSeveral); } },
        { "a file to save (Save As, the FX chain's save)", "Save one", true, "new.vlmra",
          [&] { hubChooser->chooseFileToSave ("Save one", folder / "Untitled.vlmra", "*.vlmra", takeOne); } },
        { "a file or a folder (the tester's plug-in)", "Open a plug-in", false, "Synth.vst3",
          [&] { pluginChooser.chooseFileToOpen ("Open a plug-in", folder.getFile(), "*.vst3", takeOne); } },
        { "the installer form's Browse", "Select EULA File", false, {}, [&] { installerForm.browseForEula(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        chosen.clear();
        answered = false;

        c.open();
        juce::FileChooserDialogBox* box = nullptr;
        ASSERT_TRUE (pumpUntil ([&] { return (box = showingChooserNamed (c.title)) != nullptr; }, 10000));
        auto* browser = firstChildOfType<juce::FileBrowserComponent> (*box);
        ASSERT_NE (browser, nullptr);
        EXPECT_EQ (browser->isSaveMode(), c.saveMode);

        if (c.name.isEmpty())
        {
            box->exitModalState (0);
            pumpUntil ([&] { return showingChooserNamed (c.title) == nullptr; });
            continue;
        }

        // The folder is listed on the browser's own thread: the name is chosen once it is there.
        const auto expected = folder / c.name;
        browser->setRoot (folder.getFile());
        ASSERT_TRUE (pumpUntil ([&]
                                {
                                    browser->setFileName (c.name);
                                    return browser->getNumSelectedFiles() == 1 && browser->getSelectedFile (0) == expected;
                                }, 10000));
        box->exitModalState (1);   // as its OK button does

        ASSERT_TRUE (pumpUntil ([&] { return answered; }));
        EXPECT_EQ (chosen, juce::Array<juce::File> { expected });
    }

    EXPECT_EQ (standIns.whatRan(), juce::String());
}

// A socket's type holds the folder bit, which is all the framework's own test looked at: the
// Load Project chooser entered a socket named like a project as a folder. It is a special file:
// opening it hands it on as the file chosen, which the project reader takes for one that is not
// there, as it takes a named pipe.
TEST (FrameworkChoosers, ASocketNamedLikeAProjectIsNotEnteredAsAFolder)
{
    if (! Velmora::Testing::hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    const Velmora::Testing::ScopedDisplayLock display;
    const Velmora::Testing::TempFolder folder;
    const Velmora::Testing::BoundSocket socket (folder / "sock.vlmra");
    ASSERT_TRUE (socket.isReady());
    ASSERT_TRUE ((folder / "Projects").createDirectory().wasOk());

    const auto chooser = FileChooserService::createNative();
    juce::File chosen;
    bool answered = false;
    chooser->chooseFileToOpen ("Choose an existing Velmora Project", folder.getFile(), "*.vlmra",
                               [&] (const juce::File& file) { chosen = file; answered = true; });

    juce::FileChooserDialogBox* box = nullptr;
    ASSERT_TRUE (pumpUntil ([&] { return (box = showingChooserNamed ("Choose an existing Velmora Project")) != nullptr; }, 10000));
    auto* browser = firstChildOfType<juce::FileBrowserComponent> (*box);
    ASSERT_NE (browser, nullptr);
    browser->setRoot (folder.getFile());

    // Listed as no folder (the framework's listing took it for one, as it takes its type).
    const auto& listed = browser->getDisplayComponent()->directoryContentsList;
    ASSERT_TRUE (pumpUntil ([&] { return listed.getDirectory() == folder.getFile() && ! listed.isStillLoading()
                                         && listed.getNumFiles() > 0; }, 10000));
    juce::StringArray shown;

    for (int i = 0; i < listed.getNumFiles(); ++i)
    {
        juce::DirectoryContentsList::FileInfo info;
        shown.add (listed.getFile (i).getFileName() + (listed.getFileInfo (i, info) && info.isDirectory ? "/" : ""));
    }

    EXPECT_EQ (shown, juce::StringArray ({ "Projects/" }));

    // Chosen and opened as a folder is (the click names it, the double click opens it), the
    // socket is handed on as the file chosen.
    browser->setFileName (socket.getFile().getFileName());
    browser->fileDoubleClicked (socket.getFile());
    EXPECT_EQ (browser->getRoot(), folder.getFile()) << "the socket was entered as a folder";
    ASSERT_TRUE (pumpUntil ([&] { return answered; }));
    EXPECT_EQ (chosen, socket.getFile());

    const auto loaded = ProjectFile::load (chosen);
    EXPECT_TRUE (loaded.result.failed());
    EXPECT_TRUE (loaded.result.getErrorMessage().contains ("does not exist")) << loaded.result.getErrorMessage();

    // A folder is still entered.
    chooser->chooseFileToOpen ("Choose an existing Velmora Project", folder.getFile(), "*.vlmra", [] (const juce::File&) {});
    ASSERT_TRUE (pumpUntil ([&] { return (box = showingChooserNamed ("Choose an existing Velmora Project")) != nullptr; }, 10000));
    browser = firstChildOfType<juce::FileBrowserComponent> (*box);
    ASSERT_NE (browser, nullptr);
    browser->fileDoubleClicked (folder / "Projects");
    EXPECT_EQ (browser->getRoot(), folder / "Projects");
    box->exitModalState (0);
    pumpUntil ([&] { return showingChooserNamed ("Choose an existing Velmora Project") == nullptr; });
}

// This account's VST3 folder is hidden, and the browser lists no hidden folder: the Playground's
// "Load Plugin" opens the program's own chooser in it, where its bundles are listed, and the one
// chosen there is loaded.
TEST (FrameworkChoosers, LoadPluginOpensInThisAccountsPlugInFolder)
{
    if (! Velmora::Testing::hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    const Velmora::Testing::ScopedDisplayLock display;
    const auto plugins = Velmora::Platform::getFolder (Velmora::Platform::Folder::commonVST3);
    const auto bundle = plugins.getChildFile ("My Reverb.vst3");
    ASSERT_TRUE (bundle.createDirectory().wasOk());
    const juce::ScopeGuard removeFolder { [plugins] { plugins.deleteRecursively(); } };

    Playground page;
    auto loader = std::make_unique<Velmora::Testing::FakePluginLoader>();
    auto* loads = loader.get();
    page.getEngine().setPluginLoader (std::move (loader));
    page.setSize (1400, 800);
    page.getTester().getLoadButton().triggerClick();

    juce::FileChooserDialogBox* box = nullptr;
    ASSERT_TRUE (pumpUntil ([&] { return (box = showingChooserNamed ("Load Plugin or Sample")) != nullptr; }, 10000));
    auto* browser = firstChildOfType<juce::FileBrowserComponent> (*box);
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (browser->getRoot().getFullPathName(), plugins.getFullPathName());

    const auto& listed = browser->getDisplayComponent()->directoryContentsList;
    ASSERT_TRUE (pumpUntil ([&] { return listed.getDirectory() == plugins && ! listed.isStillLoading() && listed.getNumFiles() > 0; }, 10000));
    EXPECT_EQ (listed.getFile (0), bundle);

    ASSERT_TRUE (pumpUntil ([&]
                            {
                                browser->setFileName (bundle.getFileName());
                                return browser->getNumSelectedFiles() == 1 && browser->getSelectedFile (0) == bundle;
                            }, 10000));
    box->exitModalState (1);   // as its Open button does

    ASSERT_TRUE (pumpUntil ([&] { return ! loads->descriptions.empty(); }));
    EXPECT_EQ (loads->descriptions[0].fileOrIdentifier, bundle.getFullPathName());
    EXPECT_EQ (page.getTester().getStatus(), "Loaded: My Reverb");
}
}
