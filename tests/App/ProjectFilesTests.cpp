// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/ProjectTestSupport.h"
#include "Support/AllocationCounter.h"
#include "Support/AsNobody.h"
#include "Support/ImageFiles.h"
#include "Support/InvalidUtf8.h"
#include "Support/KilledMidWrite.h"
#include "Support/NamedPipeTrap.h"
#include "Support/OpenFolder.h"
#include "Support/SparseFiles.h"

#include "shell/EmbeddedImages.h"
#include "shell/Home/ProjectScan.h"
#include "shell/Project/ProjectFileIO.h"
#include "shell/Project/InterruptedSaveQuestion.h"
#include "shell/Project/ProjectFiles.h"
#include "shell/Project/ProjectOpenTrace.h"
#include "shell/Resolving/MissingAssetCheck.h"

#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ProjectFile.h"
#include "Parameters/ProjectTree.h"
#include "Parameters/VUndoManager.h"
#include "Parameters/VelmoraAppParameters.h"
#include "Utils/FileSizeLimits.h"
#include "Utils/FolderListing.h"
#include "Utils/RealPath.h"
#include "Utils/RegularFile.h"
#include "Utils/Utf8.h"

#include <optional>
#include <pwd.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ProjectFilesTests
{
using namespace Velmora::Testing;

namespace
{
    /** A ProjectFiles over its own project handle and settings, with a scripted chooser. */
    struct ProjectFilesRig
    {
        // Members are built from top to bottom and destroyed in reverse, so the three redirections
        // are in force before settings and files exist and stay until both are gone. Moving them
        // below those two would let the rig work on the user's real folders.
        RedirectedFolder appData { Velmora::Platform::Folder::userApplicationData };
        RedirectedFolder programFiles { Velmora::Platform::Folder::programFiles };
        RedirectedFolder traces { Velmora::Platform::Folder::traces };
        TempFolder folder;
        // The tests look at the result of a load through this handle. A load therefore has to
        // change the contents of this tree object; putting another object in its place would leave
        // the tests reading the old one.
        juce::ValueTree project = createProjectState();
        VelmoraAppParameters settings { nullptr };
        ProjectFiles files { project, settings, nullptr };

        // Each request for a file is recorded here, so the size of the list tells a save that
        // asked where to write from one that went straight to the known file.
        std::vector<ProjectFiles::FileChoice> choices;
        // The answer to every request until a test sets another one.
        juce::File nextChoice;
        // Counts the calls of the projectReplaced hook. A refused open must leave it at 0, and so
        // must the start-up load.
        int replacedCount = 0;

        ProjectFilesRig()
        {
            // The launcher answers before it returns, so a save that asks for a file has run its
            // course by the time the call comes back, and the tests can check it on the next line.
            // Both lambdas hold the rig's address, so a rig must stay where it was built.
            files.setChooserLauncher ([this] (const ProjectFiles::FileChoice& choice, ProjectFiles::ChooserResult result)
                                      {
                                          choices.push_back (choice);
                                          result (nextChoice);
                                      });
            files.hooks.projectReplaced = [this] { ++replacedCount; };
        }

        // The tree returned is a handle to the node inside the project, so properties set on it
        // change the open project. The sample is created on first use and found again afterwards;
        // its kick.wav is not created here.
        juce::ValueTree firstSample()
        {
            auto layer = project.getChildWithName (IDs::INSTRUMENT).getChildWithName (IDs::PRESET).getChildWithName (IDs::LAYER);

            if (layer.getNumChildren() == 0)
                layer.appendChild (createSampleState (0, folder / "kick.wav", 60, 0, 127, 0, 127), nullptr);

            return layer.getChild (0);
        }

        // Gives an empty title when no window is up. An ASSERT_EQ on a title therefore also proves
        // that there is a window, which is why the tests use getAlertWindow() without a null check
        // after it.
        juce::String alertTitle() const
        {
            return files.getAlertWindow() != nullptr ? files.getAlertWindow()->getName() : juce::String();
        }

        /** The ways a project is opened: the chooser, the recent list and the home page. */
        std::vector<std::pair<const char*, std::function<void (const juce::File&)>>> opens()
        {
            // The lambdas call into this rig, so the returned list must not outlive it. The
            // reopening at start-up is not among them, because it takes its file from the settings
            // and not from an argument.
            return { { "chooser", [this] (const juce::File& f) { files.openChosenProject (f); } },
                     { "recent", [this] (const juce::File& f) { files.openRecentProject (f); } },
                     { "home page", [this] (const juce::File& f) { files.loadProjectFromFile (f); } } };
        }

        /** Checks that the open of `file` just made was refused, its message naming the file and
            `reason`, and that the project is still `before`; then closes the message, and
            shows and closes another, so that the next open must show its own. */
        void expectOpenRefused (const juce::ValueTree& before, const juce::File& file, const juce::String& reason)
        {
            // The count is compared with 0 and not with an earlier value, so this helper fits only
            // tests that have replaced nothing on this rig before.
            expectSameTree (project, before);
            EXPECT_EQ (replacedCount, 0);
            // A failed ASSERT leaves this helper but not the test that called it. Callers check
            // HasFatalFailure() after the call, since the message window may then still be open or
            // may never have existed.
            ASSERT_EQ (alertTitle(), "Could not open project");
            EXPECT_TRUE (files.getAlertWindow()->isCurrentlyModal());
            const auto message = files.getLastWarningMessage();
            EXPECT_TRUE (message.contains (file.getFullPathName())) << message;
            // An empty reason is contained in every message, so a case that passes one checks the
            // title and the file name alone.
            EXPECT_TRUE (message.contains (reason)) << message;
            files.getAlertWindow()->exitModalState (1);

            files.showWarning ("reset", "");
            files.getAlertWindow()->exitModalState (0);
        }
    };

    // Sets three of the values a save is expected to put back: the two flags to false and the key
    // to "none".
    void markSampleEncrypted (juce::ValueTree sample)
    {
        sample.setProperty (IDs::hasBeenCopied, true, nullptr);
        sample.setProperty (IDs::sampleIsEncrypted, true, nullptr);
        sample.setProperty (IDs::sampleEncryptionKey, "secret-key", nullptr);
    }

    // The root is STATE with a version attribute, where a current project has VELMORA_STATE with
    // velmoraVersion. The returned tree is empty and is there for no caller to use; what counts is
    // the file.
    juce::ValueTree oldFormatFile (const juce::File& file)
    {
        file.replaceWithText ("<?xml version=\"1.0\"?>\n<STATE version=\"1.3\"><INSTRUMENT/></STATE>\n");
        return {};
    }
}

TEST (ProjectFiles, NewSaveAndOpenAgainGiveTheSameTreeWithTheSampleKeysReset)
{
    ProjectFilesRig rig;
    rig.files.newProject();

    // A new project counts as unsaved at once, which lets the check after writeProject show that
    // the save cleared the flag.
    EXPECT_EQ (rig.project[IDs::velmoraVersion].toString(), "2.5.0");
    EXPECT_TRUE (rig.settings.hasUnsavedChanges());
    EXPECT_EQ (rig.replacedCount, 1);

    // The marks are set after newProject, which would otherwise have replaced the tree that
    // carries them.
    markSampleEncrypted (rig.firstSample());
    rig.project.getChildWithName (IDs::INSTRUMENT).setProperty (IDs::encryptedSamples, true, nullptr);

    const auto file = rig.folder / "x.vlmra";
    ASSERT_TRUE (rig.files.writeProject (file));
    EXPECT_FALSE (rig.settings.hasUnsavedChanges());

    EXPECT_FALSE (file.loadFileAsString().contains ("secret-key"));
    // The save resets the open project as well as the file, so the same values are checked in the
    // tree in memory and not just in the text on disk.
    EXPECT_EQ (rig.firstSample()[IDs::sampleEncryptionKey].toString(), "none");
    EXPECT_FALSE ((bool) rig.firstSample()[IDs::hasBeenCopied]);
    EXPECT_FALSE ((bool) rig.firstSample()[IDs::sampleIsEncrypted]);
    EXPECT_FALSE ((bool) rig.project.getChildWithName (IDs::INSTRUMENT)[IDs::encryptedSamples]);

    // Copied after the save, because the save itself changed the tree; a copy from before it would
    // still hold the encrypted marks and differ from what is read back. The newProject that
    // follows clears the tree, so a match can come from the file alone.
    const auto saved = rig.project.createCopy();
    rig.files.newProject();
    rig.files.openChosenProject (file);

    expectSameTree (rig.project, saved);
    EXPECT_EQ (rig.settings.getCurrentProjectFile(), file);
    // Two calls of newProject and one open make three replacements; the save in between adds none.
    EXPECT_EQ (rig.replacedCount, 3);
    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
}

TEST (ProjectFiles, CloseKeepsTheTreeObjectAndLeavesAnEmptyUntitledProject)
{
    ProjectFilesRig rig;
    // Copying a ValueTree gives a second handle to the same node, and == on two of them compares
    // the node and not its contents. That is how the test tells a tree that was refilled from one
    // that was swapped.
    auto handleBefore = rig.project;
    bool expansionRestored = false;
    rig.files.hooks.restoreExpansion = [&] { expansionRestored = true; };

    rig.files.closeProject();

    EXPECT_EQ (rig.project, handleBefore); // the same object, new contents
    EXPECT_EQ (rig.project[IDs::velmoraVersion].toString(), "2.5.0");
    EXPECT_EQ (rig.project.getChildWithName (IDs::GUI)[IDs::bgImagePath].toString(), "");
    // A closed project has neither a background path nor the background switched on.
    EXPECT_FALSE ((bool) rig.project.getChildWithName (IDs::GUI)[IDs::bgImageOnOff]);
    EXPECT_TRUE (expansionRestored);
    EXPECT_FALSE (rig.settings.isProjectLoaded());
}

TEST (ProjectFiles, NewOpenAndCloseClearTheUndoHistory)
{
    ProjectFilesRig rig;
    const auto file = rig.folder / "p.vlmra";
    ASSERT_TRUE (ProjectFileIO::saveValueTree (createProjectState(), file, true));

    // The desktop program keeps a history; this process starts without one.
    struct ScopedHistory
    {
        // The setting is shared by the whole process. The destructor switches it off again even
        // when an ASSERT leaves the test early, so the tests that follow start without a history
        // as before.
        ScopedHistory() { VUndoManager::setHistoryEnabled (true); }
        ~ScopedHistory() { VUndoManager::setHistoryEnabled (false); }
    } history;

    const std::vector<std::pair<const char*, std::function<void()>>> loads {
        { "new", [&] { rig.files.newProject(); } },
        { "open", [&] { rig.files.openChosenProject (file); } },
        { "open recent", [&] { rig.files.openRecentProject (file); } },
        { "open from home", [&] { rig.files.loadProjectFromFile (file); } },
        { "close", [&] { rig.files.closeProject(); } },
    };

    // Each pass first makes a change that can be undone and then loads. Without that change
    // canUndo() would be false before the load and the check after it would prove nothing.
    for (const auto& [name, load] : loads)
    {
        SCOPED_TRACE (name);
        auto* undo = VUndoManager::get();
        undo->beginNewTransaction ("Rename");
        // A fresh Uuid gives a different name in each pass. Setting a property to the value it
        // already has records no undo step, so a fixed name could leave canUndo() false here.
        rig.project.getChildWithName (IDs::INSTRUMENT).setProperty (IDs::instrumentName, juce::Uuid().toString(), undo);
        ASSERT_TRUE (undo->canUndo());

        load();
        EXPECT_FALSE (undo->canUndo());
    }
}

TEST (ProjectFiles, AnOldFormatProjectIsRefusedWithAWarningAndChangesNothing)
{
    ProjectFilesRig rig;
    const auto file = rig.folder / "old.vlmra";
    oldFormatFile (file);
    // The copy keeps the contents and the handle below keeps the identity: a refused file must
    // change neither.
    const auto before = rig.project.createCopy();
    const auto handle = rig.project;

    const std::vector<std::pair<const char*, std::function<void()>>> opens {
        { "chooser", [&] { rig.files.openChosenProject (file); } },
        { "recent", [&] { rig.files.openRecentProject (file); } },
        { "home page", [&] { rig.files.loadProjectFromFile (file); } },
    };

    for (const auto& [name, open] : opens)
    {
        SCOPED_TRACE (name);
        open();
        EXPECT_EQ (rig.alertTitle(), "Project not Compatible:");
        EXPECT_TRUE (rig.files.getAlertWindow()->isCurrentlyModal());
        EXPECT_EQ (rig.project, handle);
        expectSameTree (rig.project, before);
        EXPECT_EQ (rig.replacedCount, 0);
        // The window is closed before the next way is tried, so that isCurrentlyModal() there
        // speaks of the window that way opened.
        rig.files.getAlertWindow()->exitModalState (1);
    }
}

TEST (ProjectFiles, UnreadableOrForeignFilesSayWhyAndLeaveTheProjectAlone)
{
    ProjectFilesRig rig;
    const auto before = rig.project.createCopy();

    // A real project, cut short, and random bytes.
    const auto good = rig.folder / "good.vlmra";
    // A complete project is written first, so that the truncated case is half of a real file and
    // fails for being cut and not for what it holds.
    ASSERT_TRUE (ProjectFileIO::saveValueTree (createProjectState(), good, true));
    const auto goodText = good.loadFileAsString();
    juce::MemoryBlock noise;
    // The fixed seed gives the same 4096 bytes in each run, so a failure can be repeated.
    juce::Random random (31);

    for (int i = 0; i < 4096; ++i)
    {
        const auto byte = (char) random.nextInt (256);
        noise.append (&byte, 1);
    }

    // The writer puts the bad content at the path it is given, and the reason is a piece of text
    // the message must contain.
    struct Case { const char* label; std::function<void (const juce::File&)> write; const char* reason; };
    // Each case is refused at its own stage: no file, no content, text that does not parse, a
    // foreign root, and a right root without its INSTRUMENT child. The random bytes have no
    // expected reason, so there only the refusal itself is checked. The named pipe case merely
    // clears the path, as the pipe itself is made in the loop, and it is expected to be reported
    // as if there were no file.
    const Case cases[] = {
        { "empty", [] (const juce::File& f) { f.replaceWithText (""); }, "empty" },
        { "not XML", [] (const juce::File& f) { f.replaceWithText ("not xml at all"); }, "not readable XML" },
        { "another root", [] (const juce::File& f) { f.replaceWithText ("<OTHER/>"); }, "not a Velmora project" },
        { "no instrument", [] (const juce::File& f) { f.replaceWithText ("<VELMORA_STATE><GUI/></VELMORA_STATE>"); }, "INSTRUMENT" },
        { "truncated", [&] (const juce::File& f) { f.replaceWithText (goodText.substring (0, goodText.length() / 2)); }, "not readable XML" },
        { "random bytes", [&] (const juce::File& f) { f.replaceWithData (noise.getData(), noise.getSize()); }, "" },
        { "missing", [] (const juce::File& f) { f.deleteFile(); }, "does not exist" },
        { "a named pipe", [] (const juce::File& f) { f.deleteFile(); }, "does not exist" },
    };

    const auto opens = rig.opens();

    for (const auto& c : cases)
    {
        // The file is written again for each way of opening, so that no way depends on what the
        // one before left behind.
        for (const auto& [way, open] : opens)
        {
            SCOPED_TRACE (juce::String (c.label) + " through the " + way);
            const auto file = rig.folder / "bad.vlmra";
            c.write (file);

            // Opening a pipe would wait for a writer: the trap frees such an open and counts it.
            std::unique_ptr<NamedPipeTrap> pipe;

            if (juce::String (c.label) == "a named pipe")
                pipe = std::make_unique<NamedPipeTrap> (file);

            open (file);

            // The pipe has to be recognised from its file type. The count must be 0, because even
            // an open that the trap frees at once would have hung in the program.
            if (pipe != nullptr)
            {
                EXPECT_EQ (pipe->timesOpened(), 0) << "the pipe was opened";
            }

            rig.expectOpenRefused (before, file, c.reason);

            // The ASSERTs in expectOpenRefused end that function only, so the test has to stop
            // itself. Going on could leave a message window open for the next case.
            if (HasFatalFailure())
                return;
        }
    }
}

// A project larger than any real one (a damaged file, or a sparse one of 50 GB that begins as a
// project does) was read whole into memory: the program took gigabytes and seconds, or ended
// with a failed allocation. It is refused by its size, unread, and one there is no memory for
// fails alone; the message says which, the open project stays.
TEST (ProjectFiles, AProjectLargerThanAnyOrWithoutMemoryForItSaysWhyAndLeavesTheProjectAlone)
{
    ProjectFilesRig rig;
    const auto before = rig.project.createCopy();
    // The beginning is that of a real project, so a refusal cannot come from the first bytes.
    // VELMORA_STATE is left open here; the case without memory adds the rest and makes it a
    // complete file.
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VELMORA_STATE velmoraVersion=\"2.5.0\"><INSTRUMENT/>";
    // Taken from the program's own constant, so the case one byte past it stays at the edge if the
    // limit is changed.
    const auto limit = (std::int64_t) Velmora::FileSizeLimits::project;
    const auto file = rig.folder / "Huge.vlmra";

    struct Case
    {
        const char* label;
        std::int64_t size;       ///< a sparse file of this size; 0: a project there is no memory for
        juce::String reason;
    };

    // 50 << 30 is 53,687,091,200, the number of bytes the first message must spell out. The second
    // case is just one byte over the limit and so checks that the comparison is exact.
    const Case cases[] = {
        { "50 GB", std::int64_t (50) << 30, "is 50.0 GB (53,687,091,200 bytes), more than the limit of "
                                               + Velmora::Platform::describeSize (limit) + " for projects" },
        { "one byte past the limit", limit + 1, "is " + Velmora::Platform::describeSize (limit + 1) },
        { "no memory for it", 0, "not enough memory" },
    };

    const auto opens = rig.opens();

    for (const auto& c : cases)
    {
        const bool outOfMemory = c.size == 0;

        if (outOfMemory && ! ScopedFailingAllocations::isAvailable())
            continue; // a sanitizer build: the sanitizer ends the process on a failed request

        if (outOfMemory)
        {
            // The name attribute is 3 << 20 = 3,145,728 characters long, well over the 1 << 20 =
            // 1,048,576 bytes given to ScopedFailingAllocations below. The text is well-formed to
            // its end, so memory is what the open fails on.
            const auto text = head + "<GUI name=\"" + std::string (3 << 20, 'x') + "\"/></VELMORA_STATE>";
            ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));
        }
        else
        {
            // A sparse file reports its full size but takes up hardly any disk space, which makes
            // a 50 GB case possible on an ordinary machine.
            ASSERT_TRUE (makeSparseFile (file, head, c.size));
        }

        for (const auto& [way, open] : opens)
        {
            SCOPED_TRACE (juce::String (c.label) + " through the " + way);
            // The reads of this thread are counted from here, so the difference after the open is
            // what that open cost.
            const auto readBefore = bytesReadByThisThread();

            {
                // The optional lives in this block alone: allocations work normally again before
                // the checks below, which build strings and messages of their own.
                std::optional<ScopedFailingAllocations> failing;

                if (outOfMemory)
                    failing.emplace ((size_t) 1 << 20);

                open (file);
            }

            if (! outOfMemory)
            {
                // Less than 1 MiB may be read in the whole open. This shows that the size is
                // looked at before the content, because the file itself is far larger than that.
                EXPECT_LT (bytesReadByThisThread() - readBefore, 1 << 20) << "bytes read of a project refused by its size";
            }

            // The message must name the file and the reason also when memory ran out, so building
            // it has to work after the failed request.
            rig.expectOpenRefused (before, file, c.reason);

            if (HasFatalFailure())
                return;
        }
    }
}

TEST (ProjectFiles, SaveAsStartsInTheProjectsFolderAndGivesTypedNamesTheExtension)
{
    struct Case { const char* typed; const char* written; };
    // The extension is added unless the name already ends in it, whatever its case: Piano.VLMRA
    // stays as typed. Something else after a dot is part of the name and is not replaced, so Piano
    // v1.2 becomes Piano v1.2.vlmra and Piano.xml becomes Piano.xml.vlmra.
    const Case cases[] = {
        { "Piano", "Piano.vlmra" }, { "Piano.vlmra", "Piano.vlmra" }, { "Piano.VLMRA", "Piano.VLMRA" },
        { "Piano v1.2", "Piano v1.2.vlmra" }, { "Piano.xml", "Piano.xml.vlmra" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        // A new rig for each name, because a project that has been saved once knows its file and a
        // chosen folder may be remembered.
        ProjectFilesRig rig;
        rig.files.newProject();
        rig.nextChoice = rig.folder / c.typed;
        bool written = false;
        // Read before the save, since afterwards the chosen file is the current project and the
        // name may follow it.
        const auto offered = rig.files.getProjectName() + ".vlmra";
        rig.files.saveProjectAs ([&] (bool w) { written = w; });

        ASSERT_EQ (rig.choices.size(), 1u);
        // The projects folder (no project chooser was answered elsewhere yet), with the
        // project's name offered.
        EXPECT_EQ (rig.choices[0].initialLocation.getParentDirectory(), ProjectScan::getDefaultProjectsFolder());
        EXPECT_TRUE (rig.choices[0].initialLocation.getParentDirectory().isDirectory());
        EXPECT_EQ (rig.choices[0].initialLocation.getFileName(), offered);
        EXPECT_TRUE (written);
        EXPECT_TRUE ((rig.folder / c.written).existsAsFile());
        EXPECT_EQ (rig.settings.getCurrentProjectFile(), rig.folder / c.written);

        // The home page lists it, and the next Save writes there without asking.
        EXPECT_TRUE ((rig.folder / c.written).hasFileExtension (".vlmra"));
        // The save before has cleared the unsaved flag. Reporting a change here makes the cleared
        // flag below the work of the second save.
        rig.settings.projectDataChanged();
        rig.files.saveProject();
        // Still one request: the second save took the file that the first one recorded.
        EXPECT_EQ (rig.choices.size(), 1u);
        EXPECT_FALSE (rig.settings.hasUnsavedChanges());
    }
}


TEST (ProjectFiles, OpeningFromTheHomePageTracesEachStepInOrder)
{
    ProjectFilesRig rig;
    const auto file = rig.folder / "traced.vlmra";
    ASSERT_TRUE (ProjectFileIO::saveValueTree (createProjectState(), file, true));

    // The absent file comes first, so the trace also shows that a load which finds no file stops
    // after two lines and does not disturb the next one.
    rig.files.loadProjectFromFile (rig.folder / "absent.vlmra");
    rig.files.loadProjectFromFile (file);

    // What stands before the first " - " of a trace line is dropped and the rest is kept, even if
    // a path in it holds another " - ". A line without that separator would give an empty string
    // and fail the comparison.
    juce::StringArray messages;
    for (const auto& line : readLines (rig.traces / projectOpenTraceFileName))
        messages.add (line.fromFirstOccurrenceOf (" - ", false, false));

    juce::StringArray expected;
    expected.add ("loadProjectFromFile begin: " + (rig.folder / "absent.vlmra").getFullPathName());
    expected.add ("loadProjectFromFile file missing");
    expected.add ("loadProjectFromFile begin: " + file.getFullPathName());

    // These steps must follow each other in just this order with nothing between them, because the
    // whole list is compared. A step added to the trace has to be added here too.
    for (const auto* step : { "loaded tree: VELMORA_STATE", "loading instrument from disk", "instrument loaded",
                              "expansion runtime applied", "loadProjectFlag set", "imported fonts loaded" })
        expected.add ("loadProjectFromFile " + juce::String (step));

    EXPECT_EQ (messages, expected);
}

TEST (ProjectFiles, ATemplateIsWrittenUnderTheTemplateExtensionWhateverTheChosenName)
{
    // Unlike a project name, a template name has its extension replaced: t.xml becomes
    // t.vlmraTemplate and not t.xml.vlmraTemplate. An extension in other letter case is rewritten
    // to the one spelling.
    const std::vector<std::pair<const char*, const char*>> cases {
        { "t.VLMRATEMPLATE", "t.vlmraTemplate" },
        { "t", "t.vlmraTemplate" },
        { "t.xml", "t.vlmraTemplate" },
        { "t.vlmraTemplate", "t.vlmraTemplate" },
    };

    for (const auto& [chosen, written] : cases)
    {
        SCOPED_TRACE (chosen);
        ProjectFilesRig rig;
        // A width set just for this test, so that the value read back from the template can only
        // have come from this design.
        rig.project.getChildWithName (IDs::GUI).setProperty (IDs::guiW, 777, nullptr);
        rig.nextChoice = rig.folder / chosen;

        rig.files.saveProjectAsTemplate();

        const auto file = rig.folder / written;
        ASSERT_TRUE (file.existsAsFile());
        EXPECT_TRUE (file.getFileName() == juce::String (written)); // exact case
        // The root of a template is the GUI tree itself, without the project around it.
        const auto gui = juce::ValueTree::fromXml (file.loadFileAsString());
        EXPECT_TRUE (gui.hasType (IDs::GUI));
        EXPECT_EQ ((int) gui[IDs::guiW], 777);
        EXPECT_EQ (rig.choices.back().title, "Choose a location to save your GUI Template...");
        // Writing a template must not make it the current project, or the next Save would write a
        // project over the template.
        EXPECT_FALSE (rig.settings.isProjectLoaded());
    }
}

TEST (ProjectFiles, ALicenceTextIsStoredAsBase64OfItsBytesAndAZero)
{
    ProjectFilesRig rig;
    const auto file = rig.folder / "eula.txt";

    file.replaceWithText ("Hi");
    rig.files.importEula (file);
    // The bytes are 48 69 00. In groups of six bits they are 010010 000110 100100 000000, that is
    // 18, 6, 36 and 0, which Base64 writes as S, G, k and A. The closing zero byte is part of what
    // is stored.
    EXPECT_EQ (rig.project[IDs::eula].toString(), "SGkA"); // 'H' 'i' 0

    file.replaceWithText (juce::String::fromUTF8 ("Lizenz \xc3\xbc"));
    rig.files.importEula (file);
    EXPECT_EQ (ProjectFileIO::decodeEula (rig.project[IDs::eula].toString()), juce::String::fromUTF8 ("Lizenz \xc3\xbc"));
    EXPECT_FALSE (rig.settings.hasUnsavedChanges());

    // An empty file has no licence to give, so the one stored before stays.
    file.replaceWithText ("");
    rig.files.importEula (file);
    EXPECT_EQ (ProjectFileIO::decodeEula (rig.project[IDs::eula].toString()), juce::String::fromUTF8 ("Lizenz \xc3\xbc"));

    // A licence that is not UTF-8 is read all the same, and what is stored reads back through
    // the strict decoding: no overlong form reaches the project. Stored bytes that are not
    // UTF-8 (from an edited project) are no licence text.
    for (const auto& form : invalidUtf8Forms())
    {
        SCOPED_TRACE (form.label);
        const auto bytes = "Lizenz " + form.bytes;
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
        // An earlier licence is stored first, so that a file that was not read would show up as
        // the text "earlier" and not as the result of the pass before.
        rig.project.setProperty (IDs::eula, ProjectFileIO::encodeEula ("earlier"), nullptr);
        rig.files.importEula (file);
        const auto stored = ProjectFileIO::decodeEula (rig.project[IDs::eula].toString());
        EXPECT_TRUE (stored.startsWith ("Lizenz ")) << stored;
        // "Lizenz " has seven characters, so a longer text means that the odd bytes after it were
        // turned into something and not dropped.
        EXPECT_GT (stored.length(), 7);

        // The size plus one takes in the zero that ends a std::string, which gives the same layout
        // the import stores. What is refused is then the bytes themselves and not a missing zero.
        EXPECT_EQ (ProjectFileIO::decodeEula (juce::Base64::toBase64 (bytes.data(), bytes.size() + 1)), juce::String());
    }

    // A licence saved as UTF-16 (as some editors save text) reads as before.
    const std::string utf16 ("\xff\xfe" "L\0i\0" "\xfc\0", 8);
    // The mark FF FE is followed by L, i and ü, each as two bytes with the lower one first, eight
    // bytes in all. The length is given to the string because it holds zero bytes at which it
    // would otherwise end.
    ASSERT_TRUE (file.replaceWithData (utf16.data(), utf16.size()));
    rig.files.importEula (file);
    EXPECT_EQ (ProjectFileIO::decodeEula (rig.project[IDs::eula].toString()), juce::String::fromUTF8 ("Li\xc3\xbc"));
}

TEST (ProjectFiles, ALicenceIsReadAsUtf8OrElseAsWindows1252)
{
    ProjectFilesRig rig;
    const auto file = rig.folder / "eula.txt";
    const auto utf8 = [] (const char* bytes) { return juce::String::fromUTF8 (bytes); };
    const juce::String earlier ("earlier licence");

    // An expected text of nothing: the licence is not read and the earlier one stays.
    struct Case { const char* label; std::string bytes; juce::String expected; };
    // Text that is not valid UTF-8 as a whole is read byte by byte as Windows-1252, so the
    // overlong E0 80 AF becomes à, € and ¯, and the cut-off E2 82 becomes â and a low quotation
    // mark. The pair 3D D8 is the surrogate D83D with no partner, so the text marked as UTF-16 is
    // not read at all. Literals are split where the next letter is a hex digit, as before "fair",
    // because the escape would take it in.
    const Case cases[] = {
        { "UTF-8", "Lizenz f\xc3\xbcr M\xc3\xbcller \xc2\xa9 2024", utf8 ("Lizenz f\xc3\xbcr M\xc3\xbcller \xc2\xa9 2024") },
        { "UTF-8 behind a byte-order mark", "\xef\xbb\xbf" "f\xc3\xbcr", utf8 ("f\xc3\xbcr") },
        { "UTF-16 behind a byte-order mark", std::string ("\xff\xfe" "f\0" "\xfc\0" "r\0", 8), utf8 ("f\xc3\xbcr") },
        { "Windows-1252", "Lizenz f\xfcr M\xfcller \xa9 2024, \x80 5, \x93" "fair\x94 \x96 ok",
          utf8 ("Lizenz f\xc3\xbcr M\xc3\xbcller \xc2\xa9 2024, \xe2\x82\xac 5, \xe2\x80\x9c" "fair\xe2\x80\x9d \xe2\x80\x93 ok") },
        { "Windows-1252 behind a UTF-8 byte-order mark", "\xef\xbb\xbf" "f\xfcr", utf8 ("f\xc3\xbcr") },
        { "the bytes Windows-1252 leaves undefined", "a\x81\x8d\x8f\x90\x9d" "b", utf8 ("a\xc2\x81\xc2\x8d\xc2\x8f\xc2\x90\xc2\x9d" "b") },
        { "overlong forms", "a\xc0\xaf" "b\xe0\x80\xaf", utf8 ("a\xc3\x80\xc2\xaf" "b\xc3\xa0\xe2\x82\xac\xc2\xaf") },
        { "a sequence cut short", "ab\xe2\x82", utf8 ("ab\xc3\xa2\xe2\x80\x9a") },
        { "ends at a NUL byte", std::string ("f\xfcr\0rest", 8), utf8 ("f\xc3\xbcr") },
        { "marked as UTF-16 and is not", std::string ("\xff\xfe" "a\0" "\x3d\xd8" "b\0", 8), {} },
        { "only a NUL byte", std::string ("\0\xfc", 2), {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The earlier licence is put back before each case, so a file that is not read can be told
        // from one that gives the text of the case before.
        rig.project.setProperty (IDs::eula, ProjectFileIO::encodeEula (earlier), nullptr);
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));
        rig.files.importEula (file);
        // An empty expected text stands for a refusal, and then the earlier licence must still be
        // there.
        EXPECT_EQ (ProjectFileIO::decodeEula (rig.project[IDs::eula].toString()), c.expected.isNotEmpty() ? c.expected : earlier);
    }

    EXPECT_FALSE (rig.settings.hasUnsavedChanges());
}

TEST (ProjectFiles, AFailedSaveSaysSoKeepsTheUnsavedFlagAndTheOldFile)
{
    struct Case
    {
        const char* name;
        // A function and not a file, because each case runs on a rig of its own whose temporary
        // folder is not known when the table is built.
        std::function<juce::File (ProjectFilesRig&)> target;
    };

    // No file can be created in /proc, whatever the rights of the account, so the first case fails
    // for root too. /dev/full is there as a device, and writes to it fail as on a full disk. The
    // second case also shows that a save does not create a missing folder.
    const std::vector<Case> cases {
        { "folder that cannot be written", [] (ProjectFilesRig&) { return juce::File ("/proc/velmora-test.vlmra"); } },
        { "folder that does not exist", [] (ProjectFilesRig& r) { return r.folder / "gone/x.vlmra"; } },
        { "device", [] (ProjectFilesRig&) { return juce::File ("/dev/full"); } },
    };

    // A write past the file-size limit is tested on the program itself, started under one
    // (DesktopProgram.ASavePastTheFileSizeLimitSaysItFailedAndTheProgramGoesOn): only there is
    // the signal the system sends handled as the program handles it.

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProjectFilesRig rig;
        // The new project raises the unsaved flag, which the failed write must then leave raised.
        rig.files.newProject();
        const auto target = c.target (rig);
        const auto written = rig.files.writeProject (target);

        EXPECT_FALSE (written);
        EXPECT_TRUE (rig.settings.hasUnsavedChanges());
        ASSERT_EQ (rig.alertTitle(), "Save Failed");
        EXPECT_TRUE (rig.files.getLastWarningMessage().startsWith ("Could not save project to:\n" + target.getFullPathName()));
        rig.files.getAlertWindow()->exitModalState (1);
    }
}

TEST (ProjectFiles, SaveReplacesTheProjectWhereItIsThroughItsLinkKeepingItsModeAndNeverOneMadeReadOnly)
{
    struct Case
    {
        const char* label;
        bool throughLink;
        int mode;
        bool saved;
    };

    // The last field says whether the save may go through: both cases of mode 0444 must be
    // refused, directly and through the link.
    const Case cases[] = {
        { "a project opened through a link", true, 0644, true },
        { "a project of mode 0600", false, 0600, true },
        { "a project of mode 0600 opened through a link", true, 0600, true },
        { "a read-only project", false, 0444, false },
        { "a read-only project opened through a link", true, 0444, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ProjectFilesRig rig;
        rig.files.newProject();
        const auto real = rig.folder / "projects/Song.vlmra";
        ASSERT_TRUE (real.getParentDirectory().createDirectory());
        ASSERT_TRUE (rig.files.writeProject (real));
        const auto link = rig.folder / "Song link.vlmra";

        if (c.throughLink)
        {
            // The target is relative and is resolved from the folder the link is in. A save that
            // treated it as relative to somewhere else would write the wrong file.
            ASSERT_EQ (::symlink ("projects/Song.vlmra", link.getFullPathName().toRawUTF8()), 0);
        }

        // The mode is set after the first write, which would itself be refused on a file of mode
        // 0444.
        ASSERT_EQ (::chmod (real.getFullPathName().toRawUTF8(), (mode_t) c.mode), 0);
        const auto opened = c.throughLink ? link : real;
        rig.files.openChosenProject (opened);
        // The settings keep the path the user opened. If it were resolved to the real file, the
        // link would disappear from what the program shows and remembers.
        ASSERT_EQ (rig.settings.getCurrentProjectFile(), opened);
        const auto before = real.loadFileAsString();

        rig.project.getChildWithName (IDs::INSTRUMENT).setProperty (IDs::instrumentName, "Edited Piano", nullptr);
        // Empty until the callback runs, so a callback that was never called is told apart from
        // one that reported a failure.
        std::optional<bool> saved;
        rig.files.saveProject ([&saved] (bool written) { saved = written; });

        ASSERT_TRUE (saved.has_value());
        EXPECT_EQ (*saved, c.saved);
        // In the cases without a link nothing exists at that path, so isLink is expected to be
        // false there.
        EXPECT_EQ (Velmora::Platform::isLink (link), c.throughLink) << "the link stays a link";
        EXPECT_EQ (real.loadFileAsString().contains ("Edited Piano"), c.saved);
        struct stat info {};
        ASSERT_EQ (::stat (real.getFullPathName().toRawUTF8(), &info), 0);
        // The mask takes in the permission bits and the three special bits above them. A file
        // replaced by a newly made one would get a default mode unless the old one is carried
        // over.
        EXPECT_EQ ((int) (info.st_mode & 07777), c.mode);
        EXPECT_EQ (rig.settings.getCurrentProjectFile(), opened);

        if (c.saved)
            continue;

        // The file system alone would not stop such a save: replacing a file through a temporary
        // one beside it needs rights on the folder and not on the file. The read-only mode has to
        // be looked at before the replacement.
        EXPECT_EQ (real.loadFileAsString(), before);
        ASSERT_EQ (rig.alertTitle(), "Save Failed");
        const auto message = rig.files.getLastWarningMessage();
        EXPECT_TRUE (message.startsWith ("Could not save project to:\n" + opened.getFullPathName())) << message;
        EXPECT_TRUE (message.contains ("is read-only")) << message;
        rig.files.getAlertWindow()->exitModalState (1);
    }
}

TEST (ProjectFiles, AProjectOrTemplateHoldingATextItsReaderRefusesIsNotSavedAndTheTextIsNamed)
{
    // ED A0 80 is what U+D800 would be in UTF-8, and UTF-8 does not allow surrogates. The string
    // is made from the raw bytes so that they reach the tree unchanged.
    const auto surrogate = stringHolding ("Kick \xED\xA0\x80 Audio");
    // The message writes the refused bytes as escapes, so that it is itself valid text and can be
    // shown.
    const juce::String named ("holds \"Kick \\xED\\xA0\\x80 Audio\", which is not valid UTF-8 text");

    {
        SCOPED_TRACE ("a project with a sample named with a surrogate");
        ProjectFilesRig rig;
        rig.files.newProject();
        const auto target = rig.folder / "Song.vlmra";
        // A sound version is saved first, so that there is an old file whose text must survive the
        // refused save.
        ASSERT_TRUE (rig.files.writeProject (target));
        const auto before = target.loadFileAsString();
        rig.firstSample().setProperty (IDs::sampleName, surrogate, nullptr);

        EXPECT_FALSE (rig.files.writeProject (target));
        ASSERT_EQ (rig.alertTitle(), "Save Failed");
        const auto message = rig.files.getLastWarningMessage();
        EXPECT_TRUE (message.startsWith ("Could not save project to:\n" + target.getFullPathName())) << message;
        // The text is located by its attribute, its element and the path from the root down, which
        // lets the user find the one sample among many.
        EXPECT_TRUE (message.contains ("Nothing was written to " + target.getFullPathName() + " (a file there stays as it was): "
                                       "the attribute sampleName of SAMPLE (VELMORA_STATE > INSTRUMENT > PRESET > LAYER > SAMPLE) " + named))
            << message;
        EXPECT_EQ (target.loadFileAsString(), before);
        rig.files.getAlertWindow()->exitModalState (1);
    }

    {
        SCOPED_TRACE ("a GUI template with a label's text holding a surrogate");
        ProjectFilesRig rig;
        rig.files.newProject();
        // The text is the label's, so it sits in the GUI tree, which is the part a template
        // writes.
        rig.project.getChildWithName (IDs::GUI).appendChild (createLabelState (0, 1, 10, 10, 800, 600, 15.0, surrogate), nullptr);
        rig.nextChoice = rig.folder / "Face.vlmraTemplate";

        rig.files.saveProjectAsTemplate();

        ASSERT_EQ (rig.alertTitle(), "Save Failed");
        const auto message = rig.files.getLastWarningMessage();
        EXPECT_TRUE (message.startsWith ("Could not save the GUI template to:\n" + rig.nextChoice.getFullPathName())) << message;
        EXPECT_TRUE (message.contains ("the attribute text of LABEL (GUI > LABEL")) << message;
        EXPECT_TRUE (message.contains (named)) << message;
        // There was no file of that name before, so the refused save must not leave one behind,
        // not even an empty one.
        EXPECT_FALSE (rig.nextChoice.exists());
        rig.files.getAlertWindow()->exitModalState (1);
    }
}

TEST (ProjectFiles, SaveAsRecordsTheFileOnlyAfterItWasWritten)
{
    ProjectFilesRig rig;
    rig.files.newProject();

    // Starts as true, so that the false checked below must have come from the callback.
    bool reported = true;
    rig.nextChoice = juce::File ("/proc/velmora-test.vlmra");
    rig.files.saveProject ([&] (bool written) { reported = written; });

    ASSERT_EQ (rig.choices.size(), 1u); // nothing loaded yet: Save asks where
    EXPECT_EQ (rig.choices[0].title, "Choose a location to save your Velmora Project As...");
    EXPECT_EQ (rig.choices[0].initialLocation.getParentDirectory(), ProjectScan::getDefaultProjectsFolder());
    EXPECT_TRUE (rig.choices[0].initialLocation.getParentDirectory().isDirectory());
    EXPECT_FALSE (reported);
    EXPECT_EQ (rig.settings.getChooserFolder (ChooserFolders::projects), juce::File()) << "a folder that took no project is not remembered";
    EXPECT_TRUE (rig.settings.hasUnsavedChanges());
    // The file is recorded after the write and not when it is chosen. A failed save must not leave
    // an entry that leads nowhere.
    EXPECT_TRUE (rig.settings.getRecentlyOpened().isEmpty());
    rig.files.getAlertWindow()->exitModalState (1);

    // The same project is saved again, now to a folder that takes it, and everything the failed
    // attempt held back must happen.
    rig.nextChoice = rig.folder / "mine.vlmra";
    rig.files.saveProjectAs ([&] (bool written) { reported = written; });
    EXPECT_TRUE (reported);
    EXPECT_FALSE (rig.settings.hasUnsavedChanges());
    EXPECT_EQ (rig.settings.getCurrentProjectFile(), rig.folder / "mine.vlmra");
    ASSERT_EQ (rig.settings.getRecentlyOpened().size(), 1);

    // Once a file is known, Save writes there without asking.
    rig.settings.loadProjectFile (rig.folder / "mine.vlmra");
    // Raises the need for a save again, so that the flag checked below is cleared by this Save.
    rig.settings.projectDataChanged();
    rig.files.saveProject();
    EXPECT_EQ (rig.choices.size(), 2u);
    EXPECT_FALSE (rig.settings.hasUnsavedChanges());

    // A project file deleted from disk is written again once the user says so: someone may have
    // removed it on purpose, so the save asks first, and Overwrite makes it again.
    (rig.folder / "mine.vlmra").deleteFile();
    rig.files.saveProject();
    auto* question = rig.files.getChangedOnDiskQuestion().getDialog();
    ASSERT_NE (question, nullptr);
    // While the question is open nothing has been written: saveProject has returned, and the
    // answer decides.
    EXPECT_FALSE ((rig.folder / "mine.vlmra").exists());
    question->triggerButtonClick ("Overwrite");
    // The button click is carried out through the message loop, so messages have to be handled
    // before the file can appear.
    EXPECT_TRUE (pumpMessagesUntil ([&rig] { return (rig.folder / "mine.vlmra").existsAsFile(); }));
    // Overwrite goes back to the known file and does not ask for a place, so the number of
    // requests stays at 2.
    EXPECT_EQ (rig.choices.size(), 2u);
}

// A file name may be as long as the system allows (255 bytes, whatever its characters): a
// project so named is saved, and saved again, through a temporary file beside it that fits
// too and is gone afterwards.
TEST (ProjectFiles, AProjectNamedAsLongAsTheSystemAllowsIsSavedAgainAndAgain)
{
    struct Case
    {
        const char* label;
        const char* character;   ///< UTF-8, repeated to fill the name
    };

    const Case cases[] {
        { "ASCII", "a" },
        { "two-byte characters", "\xC3\xBC" },
        { "three-byte characters", "\xE6\x97\xA5" },
        { "four-byte characters", "\xF0\x9F\x8E\xB9" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ProjectFilesRig rig;
        rig.files.newProject();

        // As many whole characters as fit beside the extension, then ASCII up to 255 bytes.
        const juce::String character (juce::CharPointer_UTF8 (c.character));
        juce::String stem;

        // 6 is the length of ".vlmra", which leaves 249 bytes for the name. That is 124 characters
        // of two bytes (248), 83 of three (249) or 62 of four (248). The length is measured in
        // bytes because the system's limit is in bytes.
        while (stem.getNumBytesAsUTF8() + character.getNumBytesAsUTF8() <= 255 - 6)
            stem += character;

        // Fills the rest so that each case ends at 255 exactly: one x for the characters of two
        // and four bytes, none for the others.
        stem += juce::String::repeatedString ("x", (int) (255 - 6 - stem.getNumBytesAsUTF8()));
        const auto target = rig.folder / (stem + ".vlmra");
        ASSERT_EQ (target.getFileName().getNumBytesAsUTF8(), 255u);

        EXPECT_TRUE (rig.files.writeProject (target)) << rig.files.getLastWarningMessage();

        // Saved twice more, because now the file is already there and has to be replaced. A
        // temporary name made by adding to the full name would be longer than the system allows.
        for (int save = 0; save < 2; ++save)
        {
            rig.firstSample().setProperty (IDs::sampleName, "save " + juce::String (save), nullptr);
            rig.settings.projectDataChanged();
            rig.files.saveProject();
            EXPECT_FALSE (rig.settings.hasUnsavedChanges()) << rig.files.getLastWarningMessage();
            EXPECT_TRUE (target.loadFileAsString().contains ("save " + juce::String (save)));
        }

        EXPECT_TRUE (rig.choices.empty());
        // The project is the one entry left in the folder, so no temporary file stayed behind.
        EXPECT_EQ (Velmora::Platform::listFolder (rig.folder.getFile(), juce::File::findFilesAndDirectories).size(), 1);
    }
}

// A name the settings file cannot hold (a character XML does not allow) still names a file the
// project is saved to; it only cannot join the recent projects. Save As says both, and why,
// once for that file; a name it can hold is listed and nothing is said.
TEST (ProjectFiles, SaveAsToANameTheSettingsCannotHoldSaysItIsSavedButNotInTheRecentProjects)
{
    struct Case
    {
        const char* label;
        const char* name;          ///< UTF-8
        const char* character;     ///< as the message names it; empty when the name is listed
    };

    // XML 1.0 allows neither U+FFFE nor U+0001, while the file system takes both in a name. The
    // third case shows that letters beyond ASCII are no reason for the message.
    const Case cases[] {
        { "U+FFFE", "Song \xEF\xBF\xBE.vlmra", "U+FFFE" },
        { "U+0001", "Song \x01.vlmra", "U+0001" },
        { "letters beyond ASCII", "Gr\xC3\xBCn \xE6\x97\xA5.vlmra", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ProjectFilesRig rig;
        rig.files.newProject();
        rig.nextChoice = rig.folder / juce::String (juce::CharPointer_UTF8 (c.name));

        bool written = false;
        rig.files.saveProjectAs ([&written] (bool w) { written = w; });

        EXPECT_TRUE (written);
        EXPECT_TRUE (rig.nextChoice.existsAsFile());
        EXPECT_FALSE (rig.settings.hasUnsavedChanges());

        // A project whose pictures cannot be read here says that in the same window.
        const juce::String title (rig.files.getFilesLeftOut().isEmpty() ? "Saved, Not in Recent Projects" : "Saved Without Some Files");
        const auto message = rig.files.getLastWarningMessage();

        // A name that can be listed must not bring up the note, though the window about missing
        // pictures may still have been shown for another reason.
        if (juce::String (c.character).isEmpty())
        {
            EXPECT_EQ (rig.settings.getRecentlyOpened().size(), 1);
            EXPECT_FALSE (message.contains ("recent projects")) << message;
            continue;
        }

        EXPECT_TRUE (rig.settings.getRecentlyOpened().isEmpty());
        ASSERT_EQ (rig.alertTitle(), title);
        // The message begins with the success, so that the user does not take the note about the
        // list for a failed save.
        EXPECT_TRUE (message.startsWith ("The project was saved to:\n" + rig.nextChoice.getFullPathName() + "\n\n")) << message;
        EXPECT_TRUE (message.contains ("It could not be added to the recent projects")) << message;
        EXPECT_TRUE (message.contains (juce::String ("character ") + c.character)) << message;
        rig.files.getAlertWindow()->exitModalState (1);

        // Said once for that file: a Save to it again does not say it again.
        rig.files.showWarning ("Earlier", "a warning shown before the Save");
        // The second save is made with a change pending, so it really writes and has the chance to
        // repeat the note.
        rig.settings.projectDataChanged();
        rig.files.saveProject();
        EXPECT_FALSE (rig.settings.hasUnsavedChanges());
        EXPECT_FALSE (rig.files.getLastWarningMessage().contains ("recent projects")) << rig.files.getLastWarningMessage();
        rig.files.getAlertWindow()->exitModalState (1);
    }
}

TEST (ProjectFiles, NewFromTemplateTakesTheTemplatesGUIAndReloadsAtOnce)
{
    ProjectFilesRig rig;
    int reloads = 0;
    rig.files.hooks.reloadNow = [&] { ++reloads; };

    const auto templateFile = rig.folder / "face.vlmraTemplate";
    juce::ValueTree gui (IDs::GUI);
    gui.setProperty (IDs::guiW, 1234, nullptr);
    ASSERT_TRUE (ProjectFileIO::saveValueTree (gui, templateFile, true));

    rig.files.newProjectFromTemplate (templateFile);
    EXPECT_EQ ((int) rig.project.getChildWithName (IDs::GUI)[IDs::guiW], 1234);
    EXPECT_EQ (reloads, 1);
    EXPECT_TRUE (rig.settings.hasUnsavedChanges());

    // A file that is no GUI tree still gives the new empty project.
    const auto notATemplate = rig.folder / "other.xml";
    // This file is readable XML with another root. It is not refused as an unreadable template is;
    // the new project is made and keeps its own design.
    notATemplate.replaceWithText ("<INSTRUMENT/>");
    rig.files.newProjectFromTemplate (notATemplate);
    // 1000 is the width of a new project's own design, so the 1234 taken from the first template
    // is gone as well.
    EXPECT_EQ ((int) rig.project.getChildWithName (IDs::GUI)[IDs::guiW], 1000);
    // The count stays at 1: the reload at once belongs to a design taken from a template, and none
    // was taken here.
    EXPECT_EQ (reloads, 1);
}

TEST (ProjectFiles, ATemplateThatCannotBeReadIsRefusedAsAProjectIsAndChangesNothing)
{
    ProjectFilesRig rig;
    int reloads = 0;
    rig.files.hooks.reloadNow = [&] { ++reloads; };

    // A face with a label, whose text the cases replace with bytes that are not UTF-8.
    juce::ValueTree gui (IDs::GUI);
    juce::ValueTree label (IDs::LABEL);
    label.setProperty (IDs::text, "PLACE", nullptr);
    gui.appendChild (label, nullptr);
    const auto good = rig.folder / "good.vlmraTemplate";
    ASSERT_TRUE (ProjectFileIO::saveValueTree (gui, good, true));
    // Worked on as bytes, because the cases put in sequences that a string of characters could not
    // hold as they are.
    const auto goodText = good.loadFileAsString().toStdString();
    // The position of the marker is a byte offset into the file, where each case puts its own
    // bytes.
    const auto place = goodText.find ("PLACE");
    ASSERT_NE (place, std::string::npos);

    struct Case { juce::String label; std::string bytes; juce::String reason; };
    std::vector<Case> cases;

    for (const auto& form : invalidUtf8Forms())
    {
        auto bytes = goodText;
        bytes.replace (place, 5, form.bytes);
        // The offset is worked out on the same bytes that are written, so the message must give
        // the position within the whole file and not within the label's text. The 5 replaced above
        // is the length of "PLACE".
        const auto firstBad = Velmora::Utf8::findInvalid (bytes.data(), bytes.size());
        cases.push_back ({ form.label, bytes, "is not readable XML: the text is not valid UTF-8 (at byte " + juce::String (firstBad) + ")." });
    }

    cases.push_back ({ "not XML", "not xml at all", "is not readable XML: " });
    cases.push_back ({ "cut short", goodText.substr (0, goodText.size() / 2), "is not readable XML: " });
    cases.push_back ({ "empty", "", "is empty." });

    rig.project.getChildWithName (IDs::INSTRUMENT).setProperty (IDs::instrumentName, "The open one", nullptr);
    // The rename above makes the open project differ from a new one, so a project that had been
    // reset by mistake would not compare equal.
    const auto before = rig.project.createCopy();
    const auto handle = rig.project;

    const auto write = [] (const juce::File& file, const std::string& bytes)
    {
        // By hand: the framework deletes a file it is asked to replace with no bytes.
        file.deleteFile();
        // A FileOutputStream writes at the end of a file that is already there. The deletion
        // before it therefore also keeps the content of the last case out of this one.
        juce::FileOutputStream out (file);
        return out.openedOk() && out.write (bytes.data(), bytes.size());
    };

    // Cuts out the rest of the line after "The project " or "The template ", so the two messages
    // can be compared without the words in which they differ. The template's message is checked in
    // full first, so two empty results cannot pass as equal.
    const auto reasonIn = [] (const juce::String& message, const juce::String& kind)
    {
        return message.fromFirstOccurrenceOf ("\n\nThe " + kind + " ", false, false).upToFirstOccurrenceOf ("\n", false, false);
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto file = rig.folder / "face.vlmraTemplate";
        ASSERT_TRUE (write (file, c.bytes));
        rig.files.newProjectFromTemplate (file);

        EXPECT_EQ (rig.project, handle);
        // The file is checked before anything is replaced. If the new project were made first, a
        // bad template would cost the user the open one.
        expectSameTree (rig.project, before);
        EXPECT_EQ (rig.replacedCount, 0);
        EXPECT_EQ (reloads, 0);
        EXPECT_FALSE (rig.settings.hasUnsavedChanges());

        ASSERT_EQ (rig.alertTitle(), "Could not open template");
        const auto message = rig.files.getLastWarningMessage();
        EXPECT_TRUE (message.startsWith ("Could not open the template:\n" + file.getFullPathName() + "\n\nThe template " + c.reason)) << message;
        EXPECT_TRUE (message.endsWith ("\n\nThe open project was left as it was.")) << message;
        rig.files.getAlertWindow()->exitModalState (1);

        // The same bytes opened as a project are refused for the same reason.
        const auto asProject = rig.folder / "face.vlmra";
        ASSERT_TRUE (write (asProject, c.bytes));
        rig.files.openChosenProject (asProject);
        ASSERT_EQ (rig.alertTitle(), "Could not open project");
        EXPECT_EQ (reasonIn (rig.files.getLastWarningMessage(), "project"), reasonIn (message, "template"));
        rig.files.getAlertWindow()->exitModalState (1);
    }
}

TEST (ProjectFiles, StartUpReopensTheLastEditedProjectIntoTheSameTree)
{
    ProjectFilesRig rig;
    // With no project on record there is nothing to reopen, and the call reports that without a
    // message being expected.
    EXPECT_FALSE (rig.files.autoLoadRecentProject()); // nothing edited yet

    auto saved = createProjectState();
    saved.getChildWithName (IDs::INSTRUMENT).setProperty (IDs::instrumentName, "Last One", nullptr);
    const auto file = rig.folder / "last.vlmra";
    ASSERT_TRUE (ProjectFileIO::saveValueTree (saved, file, true));
    // Puts the file on record as the last edited project, which is where autoLoadRecentProject
    // finds it.
    rig.settings.loadProjectFile (file);

    const auto handle = rig.project;
    EXPECT_TRUE (rig.files.autoLoadRecentProject());
    EXPECT_EQ (rig.project, handle);
    EXPECT_EQ (rig.project.getChildWithName (IDs::INSTRUMENT)[IDs::instrumentName].toString(), "Last One");
    EXPECT_EQ (rig.replacedCount, 0); // the caller decides how the engine follows

    file.replaceWithText ("<STATE/>");
    // The file is still on record but is no longer a project, so the start goes on without it.
    EXPECT_FALSE (rig.files.autoLoadRecentProject());
}

// In a folder two accounts share, a save of the owner's project by the other account was killed
// once its whole copy was named. Every way of opening the project, the start that reopens it and
// New From Template ask what to open, naming both files and how to be rid of the copy, and change
// nothing meanwhile. Cancel opens nothing; "Open This File As It Is" opens the file as it is;
// "Open the Copy" opens the copy's content as the file's project, unsaved, so that Save writes
// the file whole: then it opens at once, and the copy is still there.
TEST (ProjectFiles, AProjectWhoseSaveWasInterruptedAsksWhatToOpenAndEachAnswerOpensIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another account's file needs root to make";

    const auto* daemon = ::getpwnam ("daemon");
    ASSERT_NE (daemon, nullptr) << "there is no account daemon";
    // The id is copied at once, because getpwnam returns a pointer to storage that a later call
    // may overwrite.
    const auto owner = daemon->pw_uid;
    // Folder and file are given to this group, and their modes 0775 and 0664 let its members
    // write. That is how an account that is not the owner can save the project.
    constexpr gid_t nogroup = 65534;

    ProjectFilesRig rig;
    OpenFolder base ("velmora-projects");
    ASSERT_NE (base.folder, juce::File());
    const auto team = base.make ("team", owner, nogroup, 0775);
    const auto file = team.getChildFile ("Song.vlmra");
    const auto copy = team.getChildFile ("Song (interrupted save).vlmra");

    const auto projectNamed = [] (const juce::String& name)
    {
        auto project = createProjectState();
        project.getChildWithName (IDs::INSTRUMENT).setProperty (IDs::instrumentName, name, nullptr);
        return project;
    };

    // Reads the open project each time it is called, so it shows whichever content the last answer
    // put there.
    const auto nameOfProject = [&rig] { return rig.project.getChildWithName (IDs::INSTRUMENT)[IDs::instrumentName].toString(); };

    ASSERT_TRUE (ProjectFileIO::saveValueTree (projectNamed ("Old"), file, true));
    ASSERT_EQ (::chown (file.getFullPathName().toRawUTF8(), owner, nogroup), 0);
    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0664), 0);

    // The save runs as another account and is killed right after its renameat2 call, when the
    // finished copy has its name but the file still has its old content. The lambda returns the
    // error if the write failed, and the check below prints it when the process was not killed as
    // planned.
    const auto ended = runAsNobodyKilledAfterCall ([&]
    {
        const auto written = ProjectFileIO::writeTree (projectNamed ("New"), file, true);
        return written.wasOk() ? std::string() : written.getErrorMessage().toStdString();
    }, SYS_renameat2);
    ASSERT_TRUE (ended.killed) << ended.said;
    // The rest of the test rests on this state: "Old" in the file and "New" in the copy beside it.
    ASSERT_TRUE (copy.existsAsFile());

    auto& question = rig.files.getInterruptedSaveQuestion();

    // The question is up, says what happened, and nothing changed; `answer` answers it.
    const auto expectAsked = [&] (const juce::String& kind)
    {
        auto* dialog = question.getDialog();
        ASSERT_NE (dialog, nullptr);
        ASSERT_TRUE (dialog->isCurrentlyModal());
        EXPECT_EQ (dialog->getName(), "A save of this " + kind + " was interrupted");
        // The optional is used without a check, so the copy must still be waiting when this is
        // called.
        const auto message = InterruptedSaveQuestion::messageFor (kind, file, *Velmora::FileReplacement::findInterruptedSave (file));
        EXPECT_TRUE (message.contains (file.getFullPathName()) && message.contains (copy.getFullPathName())) << message;
        EXPECT_TRUE (message.contains ("may be deleted once the work is safe")) << message;
        EXPECT_TRUE (message.contains ("by another account (nobody, user id 65534) was interrupted")) << message;
    };

    // The answer is acted on through the message loop. Waiting until the dialog has gone lets the
    // checks that follow see the result.
    const auto answer = [&] (int chosen)
    {
        auto* dialog = question.getDialog();
        dialog->exitModalState (chosen);
        EXPECT_TRUE (pumpMessagesUntil ([dialog] { return ! dialog->isVisible(); }));
    };

    for (const auto& [how, open] : rig.opens())
    {
        SCOPED_TRACE (how);
        const auto before = rig.project.createCopy();
        // The count goes on rising through the loop, so each way is measured from its own starting
        // value.
        const auto replacedBefore = rig.replacedCount;
        open (file);
        expectAsked ("project");
        expectSameTree (rig.project, before);
        EXPECT_EQ (rig.replacedCount, replacedBefore);

        // Cancel must be the same as never having opened the file. The question is asked again
        // afterwards, since nothing was settled.
        answer (InterruptedSaveQuestion::cancelled);
        expectSameTree (rig.project, before);
        EXPECT_EQ (rig.replacedCount, replacedBefore);

        open (file);
        answer (InterruptedSaveQuestion::openAsItIs);
        EXPECT_EQ (nameOfProject(), "Old");
        EXPECT_FALSE (rig.settings.hasUnsavedChanges());

        open (file);
        answer (InterruptedSaveQuestion::openCopy);
        EXPECT_EQ (nameOfProject(), "New");
        // The current project is the file and not the copy, so the next Save goes to the right
        // place.
        EXPECT_EQ (rig.settings.getCurrentProjectFile(), file);
        EXPECT_TRUE (rig.settings.hasUnsavedChanges()) << "the copy's content is not yet saved to the file";
        // Two answers in this pass opened something, the file as it is and then the copy; the
        // cancelled one adds nothing.
        EXPECT_EQ (rig.replacedCount, replacedBefore + 2);
    }

    // A start that would reopen it asks once the program is up, and opens what is chosen.
    rig.settings.loadProjectFile (file);
    const auto replacedBefore = rig.replacedCount;
    // False, because at this point nothing has been opened. The question comes later through the
    // message loop, and the project follows from the answer.
    EXPECT_FALSE (rig.files.autoLoadRecentProject());
    ASSERT_TRUE (pumpMessagesUntil ([&question] { return question.getDialog() != nullptr && question.getDialog()->isCurrentlyModal(); }));
    expectAsked ("project");
    answer (InterruptedSaveQuestion::openCopy);
    EXPECT_EQ (nameOfProject(), "New");
    EXPECT_EQ (rig.replacedCount, replacedBefore + 1);

    // A template is asked about as a project is.
    {
        const auto before = rig.project.createCopy();
        // The file holds a whole project and no GUI tree, yet the question comes up: it is asked
        // before the content is looked at.
        rig.files.newProjectFromTemplate (file);
        ASSERT_NE (question.getDialog(), nullptr);
        EXPECT_EQ (question.getDialog()->getName(), "A save of this template was interrupted");
        answer (InterruptedSaveQuestion::cancelled);
        expectSameTree (rig.project, before);
    }

    // Saved from the copy, the file is whole and opens at once; the copy stays.
    rig.files.openChosenProject (file);
    answer (InterruptedSaveQuestion::openCopy);
    rig.files.saveProject();
    EXPECT_EQ (rig.files.getLastWarningMessage(), "");
    EXPECT_FALSE (rig.settings.hasUnsavedChanges());
    // The copy is still on disk but no longer counts as an interrupted save once the file has been
    // saved again. Otherwise the question would come back with each open until the user deleted
    // the copy.
    EXPECT_FALSE (Velmora::FileReplacement::findInterruptedSave (file).has_value());
    rig.files.openChosenProject (file);
    EXPECT_TRUE (question.getDialog() == nullptr || ! question.getDialog()->isCurrentlyModal());
    EXPECT_EQ (nameOfProject(), "New");
    EXPECT_TRUE (copy.existsAsFile());
}

// A project saved where a save of it that was cut short before its copy was named left its
// staged file: the save removes it and says so in its message.
TEST (ProjectFiles, ASaveRemovesWhatASaveOfTheFileCutShortLeftAndSaysSo)
{
    ProjectFilesRig rig;
    const auto file = rig.folder / "Song.vlmra";
    ASSERT_TRUE (rig.files.writeProject (file));
    // The name follows the pattern of the staged files: a dot, the name of the project, eight hex
    // digits and .tmp. A file named differently would not be taken for a leftover of this project.
    const auto leftover = rig.folder / ".Song.vlmra.0badf00d.tmp";
    ASSERT_TRUE (leftover.replaceWithText ("half a project"));

    ASSERT_TRUE (rig.files.writeProject (file));
    EXPECT_FALSE (leftover.exists());
    // A save without anything to report shows no window; this one does, because it deleted a file
    // in the user's folder.
    ASSERT_EQ (rig.alertTitle(), "Saved");
    const auto message = rig.files.getLastWarningMessage();
    EXPECT_TRUE (message.contains ("Removed " + leftover.getFullPathName())) << message;
    rig.files.getAlertWindow()->exitModalState (1);
}

namespace
{
    /** A project whose design has a tabbed container (active tab 1) with two elements on it
        that belong to no tab yet, written as it is (without the preparation a save does). */
    struct TabbedProjectFile
    {
        juce::File file;
        // The tabId of the container's active tab, which elements lying on the container are
        // expected to get as their parentTabId.
        juce::String activeTab;

        explicit TabbedProjectFile (const juce::File& target) : file (target)
        {
            auto project = createProjectState (createBlankGUIState());
            auto gui = project.getChildWithName (IDs::GUI);
            gui.setProperty (IDs::bgImageName, "", nullptr);   // no background file to embed
            auto container = createTabbedContainerState (0, 1, 0, 0, 400, 300);
            container.setProperty (IDs::activeTabIndex, 1, nullptr);
            // Child 1 is the tab that activeTabIndex 1 points at, the second one. With the first
            // tab active, a load that always took tab 0 would pass unnoticed.
            activeTab = container.getChildWithName (IDs::TABS).getChild (1)[IDs::tabId].toString();
            gui.appendChild (container, nullptr);
            // The two elements lie at 20, 20 and 200, 100 and are 40 x 40, well inside the
            // container of 400 x 300. They have no parentTabId, so a load has to find their tab
            // from where they lie.
            gui.appendChild (placed (IDs::KNOB, 20, 20), nullptr);
            gui.appendChild (placed (IDs::BUTTON, 200, 100), nullptr);
            // EXPECT and not ASSERT, because an ASSERT returns from the function and cannot be
            // used in a constructor.
            EXPECT_TRUE (ProjectFileIO::saveValueTree (project, file, true));
        }

        // Gives an element its place and size and nothing else, in particular no parentTabId.
        // Other tests use it as the base of their knobs and set the rest themselves.
        static juce::ValueTree placed (const juce::Identifier& type, int x, int y)
        {
            juce::ValueTree element (type);
            element.setProperty (IDs::x, x, nullptr);
            element.setProperty (IDs::y, y, nullptr);
            element.setProperty (IDs::w, 40, nullptr);
            element.setProperty (IDs::h, 40, nullptr);
            return element;
        }
    };

    // Goes through the direct children of the design in their order. An element without a tab
    // gives an empty string, so it shows up in the comparison and is not passed over.
    juce::StringArray tabsOfElements (const juce::ValueTree& project, const juce::Identifier& type)
    {
        juce::StringArray tabs;

        for (const auto& element : project.getChildWithName (IDs::GUI))
            if (element.hasType (type))
                tabs.add (element[IDs::parentTabId].toString());

        return tabs;
    }

    // Reads the file apart from the rig, so a test can look at what was saved without changing the
    // open project.
    juce::ValueTree readProject (const juce::File& file)
    {
        return ProjectFileIO::loadInstrumentFromDisk (file);
    }
}

TEST (ProjectFiles, EveryLoadGivesTheElementsOnATabbedContainerTheirTab)
{
    struct Case { const char* label; std::function<void (ProjectFilesRig&, const juce::File&)> load; };
    const Case cases[] = {
        { "chooser", [] (ProjectFilesRig& rig, const juce::File& f) { rig.files.openChosenProject (f); } },
        { "home page", [] (ProjectFilesRig& rig, const juce::File& f) { rig.files.loadProjectFromFile (f); } },
        { "recent entry", [] (ProjectFilesRig& rig, const juce::File& f) { rig.files.openRecentProject (f); } },
        { "start-up", [] (ProjectFilesRig& rig, const juce::File& f) { rig.settings.loadProjectFile (f);
                                                                          EXPECT_TRUE (rig.files.autoLoadRecentProject()); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ProjectFilesRig rig;
        const TabbedProjectFile fixture (rig.folder / "tabs.vlmra");

        c.load (rig, fixture.file);

        // The expected list has one entry, so the check also fails if the load lost or doubled the
        // knob.
        EXPECT_EQ (tabsOfElements (rig.project, IDs::KNOB), juce::StringArray (fixture.activeTab));
        EXPECT_EQ (tabsOfElements (rig.project, IDs::BUTTON), juce::StringArray (fixture.activeTab));
        // The tabs are filled in as part of the load. If that counted as an edit, the program
        // would ask to save a project the user had merely opened.
        EXPECT_FALSE (rig.settings.hasUnsavedChanges());
    }
}

TEST (ProjectFiles, ASaveWritesTheTabsOfElementsAddedSinceTheLoad)
{
    ProjectFilesRig rig;
    const TabbedProjectFile fixture (rig.folder / "tabs.vlmra");
    rig.files.openChosenProject (fixture.file);

    // A new element on the container, after a panel: it takes the active tab.
    auto gui = rig.project.getChildWithName (IDs::GUI);
    gui.appendChild (createPanelContainerState (0, 600, 0, {}), nullptr);
    // At 300, 200 with a size of 40 x 40 the label ends at 340, 240, still inside the container.
    // It is added to the open project directly, so no load has given it a tab and the save must.
    gui.appendChild (TabbedProjectFile::placed (IDs::LABEL, 300, 200), nullptr);

    const auto target = rig.folder / "saved.vlmra";
    ASSERT_TRUE (rig.files.writeProject (target));

    const auto saved = readProject (target);
    EXPECT_EQ (tabsOfElements (saved, IDs::KNOB), juce::StringArray (fixture.activeTab));
    EXPECT_EQ (tabsOfElements (saved, IDs::LABEL), juce::StringArray (fixture.activeTab));
    EXPECT_TRUE (rig.files.getFilesLeftOut().isEmpty());
    EXPECT_EQ (rig.alertTitle(), "");
}

TEST (ProjectFiles, ImagesThatCannotBeReadAreLeftOutOfASaveAndListed)
{
    ProjectFilesRig rig;
    const auto png = rig.folder / "knob.png";
    {
        juce::Image image (juce::Image::ARGB, 50, 500, true);   // ten frames of 50 x 50
        image.clear (image.getBounds(), juce::Colours::crimson);
        ASSERT_TRUE (writeImageFile (image, png));
    }

    const auto corrupt = rig.folder / "corrupt.png";
    corrupt.replaceWithText ("not an image at all");
    const auto empty = rig.folder / "empty.png";
    ASSERT_TRUE (empty.create());
    const auto folderNamedAsImage = rig.folder / "folder.png";
    ASSERT_TRUE (folderNamedAsImage.createDirectory());

    // The name is used both as the picture's name in the design and as the name under which its
    // copy would be found in the saved file.
    struct Named { const char* name; juce::String path; };
    const Named images[] = {
        { "good", png.getFullPathName() },
        { "missing", (rig.folder / "gone.png").getFullPathName() },
        { "corrupt", corrupt.getFullPathName() },
        { "empty", empty.getFullPathName() },
        { "folder", folderNamedAsImage.getFullPathName() },
    };

    rig.files.newProject();
    auto gui = rig.project.getChildWithName (IDs::GUI);
    gui.setProperty (IDs::bgImageName, "", nullptr);

    for (const auto& named : images)
    {
        auto knob = TabbedProjectFile::placed (IDs::KNOB, 0, 0);
        // The strip is 50 pixels wide and the knob is 25, so it is shown at 25 / 50 = 0.5 of its
        // size.
        knob.setProperty (IDs::w, 25, nullptr);
        knob.setProperty (IDs::frameHeight, 50, nullptr);
        knob.setProperty (IDs::stripImagePath, named.path, nullptr);
        knob.setProperty (IDs::stripImageName, named.name, nullptr);
        gui.appendChild (knob, nullptr);
    }

    const auto target = rig.folder / "with-images.vlmra";
    // Pictures that cannot be read do not make the save fail: the project is written, and the
    // unsaved flag is cleared.
    ASSERT_TRUE (rig.files.writeProject (target));
    EXPECT_FALSE (rig.settings.hasUnsavedChanges());

    const auto savedImages = readProject (target).getChildWithName (IDs::GUI).getChildWithName (IDs::IMAGES);
    const auto good = savedImages.getChildWithName ("good");
    ASSERT_TRUE (good.isValid());
    EXPECT_DOUBLE_EQ ((double) good[IDs::imageScale], 0.5);

    juce::MemoryBlock data;
    ASSERT_TRUE (data.fromBase64Encoding (good[IDs::imageData].toString()));
    // The picture is stored at the size it is shown in and not at its own: 50 x 500 times 0.5
    // gives 25 x 250.
    EXPECT_EQ (juce::ImageFileFormat::loadFrom (data.getData(), data.getSize()).getBounds(), juce::Rectangle<int> (25, 250));

    const auto& leftOut = rig.files.getFilesLeftOut();
    // Four of the five: the missing file, the one with text in it, the empty one and the folder.
    // Each has its own way to fail, and none may stop the others from being looked at.
    EXPECT_EQ (leftOut.size(), 4) << leftOut.joinIntoString ("\n");

    for (const auto& named : images)
    {
        SCOPED_TRACE (named.name);
        const auto isGood = juce::String (named.name) == "good";
        // A picture that was left out has no entry at all under IMAGES, not one without data.
        EXPECT_EQ (savedImages.getChildWithName (named.name).isValid(), isGood);
        EXPECT_EQ (rig.files.getLastWarningMessage().contains (named.path), ! isGood);
    }

    EXPECT_EQ (rig.alertTitle(), "Saved Without Some Files");
}

TEST (ProjectFiles, AnImageNamedAsNoXmlNameIsSavedUnderAValidNameAndOpensAgain)
{
    ProjectFilesRig rig;
    const auto png = rig.folder / "Knob 1.png";
    {
        juce::Image image (juce::Image::ARGB, 40, 400, true);
        image.clear (image.getBounds(), juce::Colours::orange);
        ASSERT_TRUE (writeImageFile (image, png));
    }

    struct Case { const char* name; const char* stored; };
    // The name becomes the name of an XML element. A space is not allowed there and becomes an
    // underscore, a digit may not come first and gets an underscore before it, and a dot is
    // allowed and stays.
    const Case cases[] = { { "Knob 1", "Knob_1" }, { "01knob", "_1knob" }, { "knob.alt", "knob.alt" } };

    rig.files.newProject();
    auto gui = rig.project.getChildWithName (IDs::GUI);
    gui.setProperty (IDs::bgImageName, "My Background", nullptr);
    gui.setProperty (IDs::bgImagePath, png.getFullPathName(), nullptr);

    for (const auto& c : cases)
    {
        auto knob = TabbedProjectFile::placed (IDs::KNOB, 0, 0);
        knob.setProperty (IDs::w, 40, nullptr);
        knob.setProperty (IDs::frameHeight, 40, nullptr);
        knob.setProperty (IDs::stripImagePath, png.getFullPathName(), nullptr);
        knob.setProperty (IDs::stripImageName, c.name, nullptr);
        gui.appendChild (knob, nullptr);
    }

    // An older project or a skin may also carry an embedded image under such a name.
    auto images = gui.getChildWithName (IDs::IMAGES);

    if (! images.isValid())
    {
        images = juce::ValueTree (IDs::IMAGES);
        gui.appendChild (images, nullptr);
    }

    juce::ValueTree embedded ("Old Pad");
    // The data is no picture, and the test does not decode it. The entry is there to show that a
    // copy no element uses is renamed as well and does not make the file unreadable.
    embedded.setProperty (IDs::imageData, "12.abc", nullptr);
    images.appendChild (embedded, nullptr);

    const auto target = rig.folder / "names.vlmra";
    ASSERT_TRUE (rig.files.writeProject (target));
    // Asks the XML parser alone first, so that a bad element name is seen here as such and not as
    // a refusal by the project's own checks.
    ASSERT_NE (juce::parseXML (target.loadFileAsString()), nullptr);

    const auto reopened = ProjectFile::load (target);
    ASSERT_TRUE (reopened.wasOk()) << reopened.result.getErrorMessage();
    const auto savedGui = reopened.tree.getChildWithName (IDs::GUI);
    const auto savedImages = savedGui.getChildWithName (IDs::IMAGES);
    EXPECT_EQ (savedGui[IDs::bgImageName].toString(), "My_Background");
    EXPECT_TRUE (savedImages.getChildWithName ("My_Background").isValid());
    EXPECT_TRUE (savedImages.getChildWithName ("Old_Pad").isValid());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The element must carry the new name too. If just the entry under IMAGES were renamed,
        // the knob would no longer find its picture.
        EXPECT_TRUE (savedGui.getChildWithProperty (IDs::stripImageName, c.stored).isValid());
        const auto image = savedImages.getChildWithName (c.stored);
        ASSERT_TRUE (image.isValid());
        juce::MemoryBlock data;
        ASSERT_TRUE (data.fromBase64Encoding (image[IDs::imageData].toString()));
        EXPECT_TRUE (juce::ImageFileFormat::loadFrom (data.getData(), data.getSize()).isValid());
    }

    // Opened again through the program, the project is whole.
    const auto replacedBefore = rig.replacedCount;
    rig.files.openChosenProject (target);
    EXPECT_EQ (rig.replacedCount, replacedBefore + 1);
    EXPECT_EQ (rig.alertTitle(), "");
}

TEST (ProjectFiles, EachPictureKeepsAnEmbeddedCopyOfItsOwnThatFollowsItsFile)
{
    // Each picture is of one colour, so a single pixel tells later which file a copy was made
    // from. The path is returned so that the call can stand where a knob needs one.
    const auto writeColour = [] (const juce::File& file, juce::Colour colour)
    {
        file.getParentDirectory().createDirectory();
        juce::Image image (juce::Image::ARGB, 40, 400, true);   // ten frames of 40 x 40
        image.clear (image.getBounds(), colour);
        EXPECT_TRUE (writeImageFile (image, file));
        return file.getFullPathName();
    };

    const auto knobShowing = [] (const juce::String& path, const juce::String& name)
    {
        auto knob = TabbedProjectFile::placed (IDs::KNOB, 0, 0);
        knob.setProperty (IDs::w, 40, nullptr);
        knob.setProperty (IDs::frameHeight, 40, nullptr);
        knob.setProperty (IDs::stripImagePath, path, nullptr);
        knob.setProperty (IDs::stripImageName, name, nullptr);
        return knob;
    };

    const auto colourNames = [] (std::initializer_list<juce::Colour> colours)
    {
        juce::StringArray names;

        for (const auto& colour : colours)
            names.add (colour.toString());

        return names;
    };

    // The colour each saved knob shows from the file's embedded copy alone.
    const auto savedColours = [] (const juce::File& file)
    {
        const auto gui = readProject (file).getChildWithName (IDs::GUI);
        juce::StringArray colours;

        // Each knob's copy is looked up by the name the saved file gives it. The original files
        // are not touched, so a knob that lost its copy gives a transparent pixel and fails the
        // comparison.
        for (const auto& knob : gui)
            if (knob.hasType (IDs::KNOB))
                colours.add (EmbeddedImages::decode (gui.getChildWithName (IDs::IMAGES)
                                                         .getChildWithName (knob[IDs::stripImageName].toString()))
                                 .getPixelAt (5, 5).toString());

        return colours;
    };

    ProjectFilesRig rig;
    rig.files.newProject();
    auto gui = rig.project.getChildWithName (IDs::GUI);
    gui.setProperty (IDs::bgImageName, "", nullptr);
    const auto target = rig.folder / "wheels.vlmra";

    // Two film strips of one file name in two folders.
    gui.appendChild (knobShowing (writeColour (rig.folder / "A/wheel.png", juce::Colours::blue), "wheel"), nullptr);
    // Both knobs start out with the name "wheel". If the save went by name alone, the second would
    // show the first one's blue picture.
    gui.appendChild (knobShowing (writeColour (rig.folder / "B/wheel.png", juce::Colours::green), "wheel"), nullptr);
    ASSERT_TRUE (rig.files.writeProject (target));
    EXPECT_EQ (savedColours (target), colourNames ({ juce::Colours::blue, juce::Colours::green }));

    // A file changed in place: the next save carries its new picture.
    writeColour (rig.folder / "A/wheel.png", juce::Colours::red);
    // The path and the name are the same as before and just the content has changed, so a copy
    // that is already there must not keep the save from reading the file again.
    ASSERT_TRUE (rig.files.writeProject (target));
    EXPECT_EQ (savedColours (target), colourNames ({ juce::Colours::red, juce::Colours::green }));

    // Files moved away: the file alone still shows each knob its own picture, also once more
    // saved without them.
    ASSERT_TRUE (Velmora::Platform::deleteRecursively (rig.folder / "A"));
    ASSERT_TRUE (Velmora::Platform::deleteRecursively (rig.folder / "B"));
    ASSERT_TRUE (rig.files.writeProject (target));
    EXPECT_EQ (savedColours (target), colourNames ({ juce::Colours::red, juce::Colours::green }));
    // A picture whose file is gone but whose copy is still held counts as saved, so the user is
    // not warned about it.
    EXPECT_TRUE (rig.files.getFilesLeftOut().isEmpty()) << rig.files.getFilesLeftOut().joinIntoString ("\n");

    // A name whose file is gone keeps its data (the only copy there is), and a file of that
    // name found here gets a name of its own instead of taking the data's place.
    gui.appendChild (knobShowing (writeColour (rig.folder / "C/wheel.png", juce::Colours::yellow), "wheel"), nullptr);
    ASSERT_TRUE (rig.files.writeProject (target));
    EXPECT_EQ (savedColours (target), colourNames ({ juce::Colours::red, juce::Colours::green, juce::Colours::yellow }));

    // The same picture found in another folder (a project moved with its images) keeps its
    // name and its one copy.
    auto third = gui.getChild (gui.getNumChildren() - 1);
    // Read after the save, because that save gave the third knob a name of its own. The handle
    // points into the open project and so shows the name the save put there.
    const auto name = third[IDs::stripImageName].toString();
    // The number of copies before the move; a picture taken for a new one would raise it.
    const auto copies = readProject (target).getChildWithName (IDs::GUI).getChildWithName (IDs::IMAGES).getNumChildren();
    ASSERT_TRUE ((rig.folder / "C").moveFileTo (rig.folder / "Moved"));
    third.setProperty (IDs::stripImagePath, (rig.folder / "Moved/wheel.png").getFullPathName(), nullptr);
    ASSERT_TRUE (rig.files.writeProject (target));
    // The path is new but the picture is the same, so it is recognised by its content and needs no
    // further name.
    EXPECT_EQ (third[IDs::stripImageName].toString(), name);
    EXPECT_EQ (readProject (target).getChildWithName (IDs::GUI).getChildWithName (IDs::IMAGES).getNumChildren(), copies);
    EXPECT_EQ (savedColours (target), colourNames ({ juce::Colours::red, juce::Colours::green, juce::Colours::yellow }));
}

TEST (ProjectFiles, InAnOlderProjectElementsWhoseFilesAreGoneKeepTheSharedPictureTheirNameHolds)
{
    // A project written before the embedded copies recorded their files: IMAGES/wheel holds a
    // red picture of unknown origin that knobs of that name share. Each knob names A/wheel.png
    // or B/wheel.png (present, blue, or gone) or no file at all.
    struct Knob { const char* folder; bool present; };
    // Names and colours are those of the knobs in design order, joined by spaces, as they are read
    // back from the saved file.
    struct Case { const char* what; std::vector<Knob> knobs; const char* names; const char* colours; };
    const auto red = juce::Colours::red.toString(), blue = juce::Colours::blue.toString();
    const Case cases[] = {
        { "two files gone", { { "A", false }, { "B", false } }, "wheel wheel", "red red" },
        { "no path, then a file gone", { { "", false }, { "B", false } }, "wheel wheel", "red red" },
        { "a file gone, then no path", { { "B", false }, { "", false } }, "wheel wheel", "red red" },
        { "no path and two files gone", { { "", false }, { "A", false }, { "B", false } }, "wheel wheel wheel", "red red red" },
        // A file that is there is embedded under a name of its own; the old data stays.
        { "a file there, then a file gone", { { "A", true }, { "B", false } }, "wheel_2 wheel", "blue red" },
    };

    const auto pngData = [] (juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, 40, 400, true);
        image.clear (image.getBounds(), colour);
        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream (image, png);
        return png.getMemoryBlock();
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ProjectFilesRig rig;
        auto project = createProjectState (createBlankGUI());
        auto gui = project.getChildWithName (IDs::GUI);
        gui.setProperty (IDs::bgImageName, "", nullptr);
        juce::ValueTree wheel ("wheel");
        // The entry has a scale and data but no imageSource, which is what makes its origin
        // unknown to the save.
        wheel.setProperty (IDs::imageScale, 1.0, nullptr);
        wheel.setProperty (IDs::imageData, pngData (juce::Colours::red).toBase64Encoding(), nullptr);
        gui.getChildWithName (IDs::IMAGES).appendChild (wheel, nullptr);

        for (const auto& k : c.knobs)
        {
            auto knob = TabbedProjectFile::placed (IDs::KNOB, 0, 0);
            knob.setProperty (IDs::frameHeight, 40, nullptr);
            knob.setProperty (IDs::stripImageName, "wheel", nullptr);

            // An empty folder stands for a knob that names no file: the path property is then not
            // set at all, which is not the same as a path to a file that is gone.
            if (juce::String (k.folder).isNotEmpty())
            {
                const auto file = (rig.folder / k.folder).getChildFile ("wheel.png");
                knob.setProperty (IDs::stripImagePath, file.getFullPathName(), nullptr);

                // Only a file marked as present is created. It is blue while the old copy is red,
                // so the colour tells which of the two a knob ended up with.
                if (k.present)
                {
                    ASSERT_TRUE (file.getParentDirectory().createDirectory());
                    ASSERT_TRUE (file.replaceWithData (pngData (juce::Colours::blue).getData(), pngData (juce::Colours::blue).getSize()));
                }
            }

            gui.appendChild (knob, nullptr);
        }

        const auto target = rig.folder / "older.vlmra";
        ASSERT_TRUE (ProjectFileIO::saveValueTree (project, target, true));
        rig.files.openChosenProject (target);
        // The save follows a real open, so the result covers what the load does to the names as
        // well as what the save does.
        ASSERT_TRUE (rig.files.writeProject (target));
        EXPECT_TRUE (rig.files.getFilesLeftOut().isEmpty()) << rig.files.getFilesLeftOut().joinIntoString ("\n");

        // What each knob shows from the file's copies alone, by its name there.
        const auto saved = readProject (target).getChildWithName (IDs::GUI);
        juce::StringArray names, colours;

        for (const auto& knob : saved)
        {
            if (! knob.hasType (IDs::KNOB))
                continue;

            names.add (knob[IDs::stripImageName].toString());
            const auto colour = EmbeddedImages::decode (saved.getChildWithName (IDs::IMAGES).getChildWithName (names[names.size() - 1]))
                                    .getPixelAt (5, 5).toString();
            // An entry that is missing or cannot be decoded gives an invalid image, whose pixel is
            // transparent black and reads as "0". A colour that is none of these is kept as its
            // number, so that a failure shows it.
            colours.add (colour == red ? "red" : colour == blue ? "blue" : colour == "0" ? "none" : colour);
        }

        EXPECT_EQ (names.joinIntoString (" "), juce::String (c.names));
        EXPECT_EQ (colours.joinIntoString (" "), juce::String (c.colours));
    }
}

TEST (ProjectFiles, AFaceWithoutAPlaceForPicturesKeepsTheCopiesASaveEmbedsOnceTheFilesAreGone)
{
    // A face without IMAGES, as the copy of the project a pack kept (written by an earlier
    // build) gives back when the pack is taken away.
    ProjectFilesRig rig;
    rig.files.newProject();
    auto gui = rig.project.getChildWithName (IDs::GUI);
    gui.setProperty (IDs::bgImageName, "", nullptr);
    // Taken out of the open project, so the first save has to make the place for pictures itself.
    gui.removeChild (gui.getChildWithName (IDs::IMAGES), nullptr);

    const auto picture = rig.folder / "B/wheel.png";
    {
        ASSERT_TRUE (picture.getParentDirectory().createDirectory());
        juce::Image image (juce::Image::ARGB, 40, 400, true);
        image.clear (image.getBounds(), juce::Colours::green);
        ASSERT_TRUE (writeImageFile (image, picture));
    }

    auto knob = TabbedProjectFile::placed (IDs::KNOB, 0, 0);
    knob.setProperty (IDs::frameHeight, 40, nullptr);
    knob.setProperty (IDs::stripImagePath, picture.getFullPathName(), nullptr);
    knob.setProperty (IDs::stripImageName, "wheel", nullptr);
    gui.appendChild (knob, nullptr);

    const auto target = rig.folder / "wheel.vlmra";
    const auto shown = [&target]
    {
        const auto images = readProject (target).getChildWithName (IDs::GUI).getChildWithName (IDs::IMAGES);
        return EmbeddedImages::decode (images.getChildWithName ("wheel")).getPixelAt (5, 5).toString();
    };

    // The place must be made in the open project and not just in the file. The second save starts
    // from that project, and by then the picture's file has been moved away.
    ASSERT_TRUE (rig.files.writeProject (target));
    EXPECT_EQ (shown(), juce::Colours::green.toString());

    ASSERT_TRUE ((rig.folder / "B").moveFileTo (rig.folder / "B moved"));
    ASSERT_TRUE (rig.files.writeProject (target));
    EXPECT_EQ (shown(), juce::Colours::green.toString());
    EXPECT_TRUE (rig.files.getFilesLeftOut().isEmpty()) << rig.files.getFilesLeftOut().joinIntoString ("\n");
    EXPECT_EQ (rig.alertTitle(), "");
}

TEST (ProjectFiles, PictureNamesBeyondASCIIFromATemplateAreSavedUnderNamesThatOpenAgain)
{
    // A template from an earlier build: a knob showing "Grün", a second knob "Grön" (the same
    // name once only ASCII is kept) and the background "Äpfel", with the pictures' files there
    // or only with the copies the template carries.
    struct Picture { const char* name; juce::Colour colour; int w, h; };
    // The first two names differ in one letter that is not ASCII, so they meet once such letters
    // are replaced. The third is for the background, and its height of 50 is how the loop below
    // recognises it.
    const Picture pictures[] = {
        { "Gr\xc3\xbcn", juce::Colours::green, 40, 400 },
        { "Gr\xc3\xb6n", juce::Colours::blue, 40, 400 },
        { "\xc3\x84pfel", juce::Colours::orange, 100, 50 },
    };

    struct Case { const char* what; bool filesThere; };
    const Case cases[] = { { "the files are there", true }, { "only the template's copies are left", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ProjectFilesRig rig;
        auto gui = createBlankGUI();
        auto images = gui.getChildWithName (IDs::IMAGES);
        juce::Array<juce::File> files;

        for (const auto& picture : pictures)
        {
            const auto name = juce::String (juce::CharPointer_UTF8 (picture.name));
            const auto file = rig.folder / (name + ".png");
            juce::Image image (juce::Image::ARGB, picture.w, picture.h, true);
            image.clear (image.getBounds(), picture.colour);
            ASSERT_TRUE (writeImageFile (image, file));
            files.add (file);

            juce::MemoryBlock bytes;
            ASSERT_TRUE (file.loadFileAsData (bytes));
            juce::ValueTree embedded (name);
            embedded.setProperty (IDs::imageScale, 1.0, nullptr);
            // The copy holds the file's own bytes in the encoding that MemoryBlock uses, so with
            // the files deleted the design can still show the right colours.
            embedded.setProperty (IDs::imageData, bytes.toBase64Encoding(), nullptr);
            images.appendChild (embedded, nullptr);

            // The background keeps its name, path and switch on the design itself, so no knob is
            // made for it.
            if (picture.h == 50)
            {
                gui.setProperty (IDs::bgImageName, name, nullptr);
                gui.setProperty (IDs::bgImagePath, file.getFullPathName(), nullptr);
                gui.setProperty (IDs::bgImageOnOff, true, nullptr);
                continue;
            }

            auto knob = TabbedProjectFile::placed (IDs::KNOB, 0, 0);
            knob.setProperty (IDs::frameHeight, 40, nullptr);
            knob.setProperty (IDs::stripImagePath, file.getFullPathName(), nullptr);
            knob.setProperty (IDs::stripImageName, name, nullptr);
            gui.appendChild (knob, nullptr);
        }

        const auto templateFile = rig.folder / "Fruit.vlmraTemplate";
        // Written as plain text, past the program's own save, because that save would already have
        // changed the names this test is about.
        ASSERT_TRUE (templateFile.replaceWithText (gui.toXmlString()));

        if (! c.filesThere)
        {
            for (const auto& file : files)
                ASSERT_TRUE (file.deleteFile());
        }

        rig.files.newProjectFromTemplate (templateFile);
        const auto target = rig.folder / "Fruit.vlmra";
        // The names are changed by this save. Before it the open project still has them as the
        // template gave them.
        ASSERT_TRUE (rig.files.writeProject (target)) << rig.files.getLastWarningMessage();
        EXPECT_TRUE (rig.files.getFilesLeftOut().isEmpty()) << rig.files.getFilesLeftOut().joinIntoString ("\n");

        // Every picture under a name of the characters every reader takes, each element
        // following its picture's new name, in the file and in the open project alike.
        const auto reopened = ProjectFile::load (target);
        ASSERT_TRUE (reopened.wasOk()) << reopened.result.getErrorMessage();

        for (const auto& design : { reopened.tree.getChildWithName (IDs::GUI), rig.project.getChildWithName (IDs::GUI) })
        {
            juce::StringArray names;
            names.add (design[IDs::bgImageName].toString());

            for (const auto& element : design)
                if (element.hasType (IDs::KNOB))
                    names.add (element[IDs::stripImageName].toString());

            // Each letter beyond ASCII becomes one underscore: Äpfel gives _pfel and Grün gives
            // Gr_n. Grön gives Gr_n as well, which is taken by then, so it becomes Gr_n_2.
            EXPECT_EQ (names.joinIntoString (" "), "_pfel Gr_n Gr_n_2");
            juce::StringArray shown, own;

            for (int i = 0; i < names.size(); ++i)
            {
                shown.add (EmbeddedImages::decode (design.getChildWithName (IDs::IMAGES).getChildWithName (names[i]))
                               .getPixelAt (5, 5).toString());
                // The names start with the background, which is last in the table, so the index is
                // shifted: 0 gives picture 2 (orange), 1 gives 0 (green) and 2 gives 1 (blue).
                own.add (pictures[(i + 2) % 3].colour.toString());
            }

            EXPECT_EQ (shown.joinIntoString (" "), own.joinIntoString (" "));

            for (const auto& image : design.getChildWithName (IDs::IMAGES))
                EXPECT_TRUE (image.getType().toString().containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_.-"))
                    << image.getType().toString();
        }

        // Opened again through the program, the project is whole.
        const auto replacedBefore = rig.replacedCount;
        rig.files.openChosenProject (target);
        EXPECT_EQ (rig.replacedCount, replacedBefore + 1);
        EXPECT_EQ (rig.alertTitle(), "");
        EXPECT_EQ (rig.project.getChildWithName (IDs::GUI)[IDs::bgImageName].toString(), "_pfel");
    }
}

namespace
{
    /** A film strip of ten 40 x 40 frames in one colour, as PNG bytes. */
    juce::MemoryBlock stripOf (juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, 40, 400, true);
        image.clear (image.getBounds(), colour);
        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream (image, png);
        return png.getMemoryBlock();
    }

    // Makes the folder too, so a test can name a file in a folder of its own without preparing it.
    // The ASSERTs end this helper alone, and the caller goes on.
    void writeStrip (const juce::File& file, juce::Colour colour)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        const auto bytes = stripOf (colour);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    }

    /** A copy under IMAGES as an earlier build embedded it, with the file it was read from
        when `source` is given. */
    juce::ValueTree embeddedStrip (const juce::String& name, juce::Colour colour, const juce::File& source)
    {
        juce::ValueTree image (name);
        image.setProperty (IDs::imageScale, 1.0, nullptr);
        image.setProperty (IDs::imageData, stripOf (colour).toBase64Encoding(), nullptr);

        // Without a source the entry gets no imageSource at all, as in a project from a build that
        // kept no record of it.
        if (source != juce::File())
            image.setProperty (IDs::imageSource, source.getFullPathName(), nullptr);

        return image;
    }

    // Just sets the path and does not look at the file, so it can also name one that was never
    // written.
    juce::ValueTree knobShowing (const juce::String& name, const juce::File& file)
    {
        auto knob = TabbedProjectFile::placed (IDs::KNOB, 0, 0);
        knob.setProperty (IDs::frameHeight, 40, nullptr);
        knob.setProperty (IDs::stripImagePath, file.getFullPathName(), nullptr);
        knob.setProperty (IDs::stripImageName, name, nullptr);
        return knob;
    }

    /** The colour of the copy the design holds under `name` ("none" without one). */
    juce::String colourUnder (const juce::ValueTree& design, const juce::String& name)
    {
        // A name without an entry, or with data that is no picture, decodes to an invalid image.
        // Its pixel is transparent, which is reported as "none" below.
        const auto colour = EmbeddedImages::decode (design.getChildWithName (IDs::IMAGES).getChildWithName (name)).getPixelAt (5, 5);

        for (const auto& [known, word] : { std::pair { juce::Colours::red, "red" }, std::pair { juce::Colours::blue, "blue" },
                                           std::pair { juce::Colours::green, "green" } })
            if (colour == known)
                return word;

        return colour.isTransparent() ? "none" : colour.toString();
    }

    /** Each knob's picture name and the colour of its copy, in design order. */
    std::pair<juce::String, juce::String> knobPictures (const juce::ValueTree& design)
    {
        // The two lists have one entry for each knob, in the same order, so a name and its colour
        // can be read off at the same place.
        juce::StringArray names, colours;

        for (const auto& element : design)
        {
            if (! element.hasType (IDs::KNOB))
                continue;

            names.add (element[IDs::stripImageName].toString());
            colours.add (colourUnder (design, names[names.size() - 1]));
        }

        return { names.joinIntoString (" "), colours.joinIntoString (" ") };
    }
}

TEST (ProjectFiles, ANameMadeLikeAHeldNameJoinsItOnlyWithItsPicture)
{
    // A template from an earlier build: knob "Gr_n" shows red (its file is there, its copy
    // under IMAGES), knob "Grün" names "Gr_n" once only ASCII is kept. Its picture is its own
    // blue copy, or it has none and names a file that is gone, or Gr_n's own file.
    struct Case { const char* what; bool recorded, ownCopy, namesRedFile; const char* names; const char* colours; };
    // Just the last case may share the name, because there both knobs mean the same file. In the
    // third nothing shows what the picture was, so the knob gets a name of its own and shows
    // nothing; joining the other name would make it show red, a picture it never had.
    const Case cases[] = {
        { "its blue copy, recorded", true, true, false, "Gr_n Gr_n_2", "red blue" },
        { "its blue copy, in a file without records", false, true, false, "Gr_n Gr_n_2", "red blue" },
        { "no copy and its file gone, without records", false, false, false, "Gr_n Gr_n_2", "red none" },
        { "no copy, showing Gr_n's file (a name an undo brought back)", true, false, true, "Gr_n Gr_n", "red red" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ProjectFilesRig rig;
        const auto red = rig.folder / "A/Gr_n.png";
        const auto blue = rig.folder / juce::String (juce::CharPointer_UTF8 ("B/Gr\xc3\xbcn.png"));
        const auto gruen = juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xbcn"));
        // The red file is the only one written. The blue path is never created, so blue can come
        // from the template's copy and from nowhere else.
        writeStrip (red, juce::Colours::red);

        auto gui = createBlankGUI();
        gui.setProperty (IDs::bgImageName, "", nullptr);
        auto images = gui.getChildWithName (IDs::IMAGES);
        images.appendChild (embeddedStrip ("Gr_n", juce::Colours::red, c.recorded ? red : juce::File()), nullptr);

        if (c.ownCopy)
            images.appendChild (embeddedStrip (gruen, juce::Colours::blue, c.recorded ? blue : juce::File()), nullptr);

        gui.appendChild (knobShowing ("Gr_n", red), nullptr);
        // The second knob always has the name with the ü; what varies is the file it names and
        // whether a copy is held under that name.
        gui.appendChild (knobShowing (gruen, c.namesRedFile ? red : blue), nullptr);

        const auto templateFile = rig.folder / "Skin.vlmraTemplate";
        ASSERT_TRUE (templateFile.replaceWithText (gui.toXmlString()));
        rig.files.newProjectFromTemplate (templateFile);

        // Saved twice, the second time from the project as the first save left it.
        const auto target = rig.folder / "Skin.vlmra";

        // The second pass starts from names that are already changed. A rule that is not stable
        // would then move on to Gr_n_3 or join the two pictures after all.
        for (int save = 1; save <= 2; ++save)
        {
            SCOPED_TRACE ("save " + juce::String (save));
            ASSERT_TRUE (rig.files.writeProject (target)) << rig.files.getLastWarningMessage();
            const auto reopened = ProjectFile::load (target);
            ASSERT_TRUE (reopened.wasOk()) << reopened.result.getErrorMessage();

            // The file and the open project are both checked, because a difference between them
            // would appear only at the next save.
            for (const auto& design : { reopened.tree.getChildWithName (IDs::GUI), rig.project.getChildWithName (IDs::GUI) })
            {
                const auto [names, colours] = knobPictures (design);
                EXPECT_EQ (names, juce::String (c.names));
                EXPECT_EQ (colours, juce::String (c.colours));

                // No copy is lost: the blue one stays, under whichever name.
                juce::StringArray held;

                for (const auto& image : design.getChildWithName (IDs::IMAGES))
                    held.add (colourUnder (design, image.getType().toString()));

                EXPECT_EQ (held.contains ("blue"), c.ownCopy) << held.joinIntoString (" ");
            }
        }
    }
}

TEST (ProjectFiles, AFileFoundForAMissingPictureNeverTakesTheCopyTheProjectWasSavedWith)
{
    // A project from a build that kept no records: knob "wheel" names a file that is gone and
    // shows the blue copy under IMAGES. After opening, the repair points it at a file of the
    // same name in the assets folder or near the project; a save then embeds that file.
    struct Case { const char* what; bool inAssets; juce::Colour found; const char* name; const char* colour; };
    // The folder the file is found in, its colour, and then the name and colour the knob is
    // expected to have after the save.
    const Case cases[] = {
        { "another picture in the assets folder", true, juce::Colours::green, "wheel_2", "green" },
        { "another picture near the project", false, juce::Colours::green, "wheel_2", "green" },
        { "the same picture in the assets folder", true, juce::Colours::blue, "wheel", "blue" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ProjectFilesRig rig;
        const auto assets = rig.folder / "Assets";
        const auto target = rig.folder / "Older/older.vlmra";
        // The file is put in just one of the two places the repair looks in, so each case shows
        // one way of finding it.
        writeStrip (c.inAssets ? assets.getChildFile ("wheel.png") : rig.folder / "Older/Images/wheel.png", c.found);
        // An empty folder that is given as the assets folder in the case where the file lies near
        // the project.
        ASSERT_TRUE ((rig.folder / "Nothing").createDirectory());
        ASSERT_TRUE (target.getParentDirectory().createDirectory());

        auto project = createProjectState (createBlankGUI());
        auto gui = project.getChildWithName (IDs::GUI);
        gui.setProperty (IDs::bgImageName, "", nullptr);
        gui.getChildWithName (IDs::IMAGES).appendChild (embeddedStrip ("wheel", juce::Colours::blue, {}), nullptr);
        // The path leads into a folder that is never made, so the picture counts as missing when
        // the project is opened.
        gui.appendChild (knobShowing ("wheel", rig.folder / "Elsewhere/Images/wheel.png"), nullptr);
        ASSERT_TRUE (ProjectFileIO::saveValueTree (project, target, true));

        rig.files.openChosenProject (target);
        // This step changes the knob's path in the open project. From here on the save sees a file
        // that exists under the name "wheel", while the copy of that name came from another file.
        MissingAssetCheck::run (rig.project, c.inAssets ? assets : rig.folder / "Nothing", target.getParentDirectory());
        const auto knob = rig.project.getChildWithName (IDs::GUI).getChildWithName (IDs::KNOB);
        // Makes sure the repair did find a file. Otherwise the save would just keep the old copy,
        // and the case would not test what it is meant to.
        ASSERT_TRUE (juce::File (knob[IDs::stripImagePath].toString()).existsAsFile()) << knob[IDs::stripImagePath].toString();

        ASSERT_TRUE (rig.files.writeProject (target)) << rig.files.getLastWarningMessage();
        const auto saved = readProject (target).getChildWithName (IDs::GUI);
        const auto [names, colours] = knobPictures (saved);
        EXPECT_EQ (names, juce::String (c.name));
        EXPECT_EQ (colours, juce::String (c.colour));

        // The copy the project was saved with is still there under its name.
        EXPECT_EQ (colourUnder (saved, "wheel"), juce::String ("blue"));
        // A different picture is added beside the old copy, which makes two entries. The same
        // picture is recognised by its content and shares the one that is there.
        EXPECT_EQ (saved.getChildWithName (IDs::IMAGES).getNumChildren(), c.found == juce::Colours::blue ? 1 : 2);
    }
}
}
