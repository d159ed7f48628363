// SPDX-License-Identifier: GPL-3.0-or-later
#include "Support/ForeignNames.h"
#include "Support/InvalidUtf8.h"
#include "Support/PastedTexts.h"
#include "Support/ProgramStarts.h"
#include "Support/SparseFiles.h"
#include "Support/StandInChoosers.h"
#include "Support/TestEnvironment.h"
#include "Support/XSelections.h"

#include "Utils/FolderListing.h"
#include "Utils/Platform.h"
#include "Utils/TraceFile.h"

#include <gtest/gtest.h>

// After the test framework: the X headers define macros (None, Bool) that clash with it.
#include "Support/DesktopInput.h"
#include "Support/DesktopWindows.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>

namespace DesktopProgramTests
{
TEST (DesktopProgram, StartsAndShowsItsWindow)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    const Velmora::Testing::ScopedDisplayLock displayLock;
    const auto startupLog = Velmora::TraceFile::locate ("Velmora_startup.log");
    const auto logSizeBefore = startupLog.getSize();
    juce::ChildProcess program;
    ASSERT_TRUE (program.start (juce::String (VELMORA_APP_PATH), 0));

    EXPECT_TRUE (Velmora::Testing::waitForWindowNamed (program, "Velmora"));
    EXPECT_TRUE (Velmora::Testing::isStillRunning (program));

    // The application's own steps around the window's, in order (the window may show before
    // the last of them is written). Ten seconds bound a hang in a plain build.
    juce::String text;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) (10000 * Velmora::Testing::sanitizerSlowdown());

    while (! text.contains ("MainWindow ctor done") && Velmora::Testing::isStillRunning (program)
           && juce::Time::getMillisecondCounter() < deadline)
    {
        juce::Thread::sleep (100);
        juce::FileInputStream log (startupLog);

        if (log.openedOk() && log.setPosition (logSizeBefore))
            text = log.readEntireStreamAsString();
    }

    int from = 0;

    for (const auto* step : { "Main::initialise begin", "FontLibrary::addRef done", "createGreenDefaultAppState done",
                              "MainWindow ctor begin", "MainComponent::MainComponent end", "MainWindow ctor done" })
    {
        const auto at = text.indexOf (from, juce::String (" ") + step + "\r\n");
        EXPECT_GE (at, 0) << "missing or out of order: " << step << "\n" << text;
        from = juce::jmax (from, at + 1);
    }

    program.kill();
    XCloseDisplay (display);
}

// Names that are not valid UTF-8 (Latin-1, overlong forms) in the folders the program lists as
// it starts: the projects folder, the sample library and the user's font folders. Any one of
// them used to stop the program at start (a string written past its block).
TEST (DesktopProgram, StartsWithNamesThatAreNotUtf8InTheUsersFolders)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    const auto home = Velmora::Testing::getSandboxHome();
    const auto samples = Velmora::Platform::getFolder (Velmora::Platform::Folder::userApplicationData)
                             .getChildFile ("Velmora/GuiAssets/Samples");
    const juce::File folders[] = { home.getChildFile ("Documents/VelmoraProjects"), samples, home.getChildFile (".fonts"),
                                   home.getChildFile (".local/share/fonts") };

    for (const auto& folder : folders)
    {
        ASSERT_TRUE (folder.isAChildOf (home)) << folder.getFullPathName();
        ASSERT_TRUE (folder.createDirectory().wasOk()) << folder.getFullPathName();

        for (const auto& foreign : Velmora::Testing::namesThatAreNotUtf8())
        {
            ASSERT_TRUE (Velmora::Testing::makeRawFile (folder, foreign.bytes + ".vlmra", "<VELMORA_STATE/>")) << foreign.label;
            ASSERT_TRUE (Velmora::Testing::makeRawFile (folder, foreign.bytes + ".ttf")) << foreign.label;
            ASSERT_TRUE (Velmora::Testing::makeRawFolder (folder, foreign.bytes)) << foreign.label;
        }
    }

    const Velmora::Testing::ScopedDisplayLock displayLock;
    juce::ChildProcess program;
    ASSERT_TRUE (program.start (juce::String (VELMORA_APP_PATH), 0));

    EXPECT_TRUE (Velmora::Testing::waitForWindowNamed (program, "Velmora"));
    EXPECT_TRUE (Velmora::Testing::isStillRunning (program)) << program.readAllProcessOutput();

    program.kill();
    XCloseDisplay (display);

    for (const auto& folder : folders)
        EXPECT_TRUE (Velmora::Platform::deleteRecursively (folder));
}

TEST (DesktopProgram, StartsWithArgumentsThatAreNotUtf8)
{
    // The framework makes a string of every word of the command line before the program
    // runs; words from another system (a Latin-1 file name) never reach it. A juce::String
    // cannot carry such bytes to the program (it would re-encode them), so a shell writes each
    // word from octal escapes and then becomes the program.
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    juce::String script ("exec \"$0\"");

    for (const auto& form : Velmora::Testing::invalidUtf8Forms())
    {
        script << " \"$(printf '";

        for (const auto byte : form.bytes)
            script << "\\" << juce::String::formatted ("%03o", (unsigned) (unsigned char) byte);

        script << "')\"";
    }

    const Velmora::Testing::ScopedDisplayLock displayLock;
    juce::ChildProcess program;
    ASSERT_TRUE (program.start (juce::StringArray { "/bin/sh", "-c", script, VELMORA_APP_PATH }, 0));
    EXPECT_TRUE (Velmora::Testing::waitForWindowNamed (program, "Velmora"));
    EXPECT_TRUE (Velmora::Testing::isStillRunning (program));

    program.kill();
    XCloseDisplay (display);
}

// Texts the program takes from the system as it starts: its own name (through a link, or
// the name it is called by), its working folder, the font folder variables, the user's folders
// file (read again and again from the first seconds on) and the audio devices' descriptions.
// The framework made a string of each unchecked and wrote past its block; such a text now
// counts as unset (the working folder as the home folder, a line of the folders file as
// missing, a description as missing).
TEST (DesktopProgram, StartsWithSystemTextsThatAreNotUtf8)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    const auto starts = Velmora::Testing::programStarts ("ABCDFG");

    for (size_t i = 0; i < starts.size(); ++i)
    {
        const auto& start = starts[i];
        const auto& form = Velmora::Testing::formForStart (start, i);
        SCOPED_TRACE (juce::String::charToString (start.letter) + ": " + start.which + ", " + form.label);

        const Velmora::Testing::TempFolder folder;
        const Velmora::Testing::ScopedHomeFile homeFile (start, form.bytes);
        ASSERT_TRUE (homeFile.isReady());

        const Velmora::Testing::ScopedDisplayLock displayLock;
        juce::ChildProcess program;
        ASSERT_TRUE (Velmora::Testing::startThroughShell (program, VELMORA_APP_PATH, start, form.bytes, folder.getFile()));
        EXPECT_TRUE (Velmora::Testing::waitForPaintedWindowNamed ("Velmora"));
        EXPECT_TRUE (Velmora::Testing::isStillRunning (program));
        program.kill();
        program.waitForProcessToFinish (10000);
        EXPECT_TRUE (Velmora::Testing::waitForNoWindowNamed ("Velmora"));
    }

    XCloseDisplay (display);
}

// A program whose own path is not UTF-8 can name nothing beside it (its assets, templates and
// expansions were not found, and Publish failed): it says so and stops before the framework
// starts. So does one the system does not tell where it is: without /proc (a container or a
// chroot that does not mount it) the framework took "/proc/self" for the program's folder and
// looked for its assets there without a word.
TEST (DesktopProgram, StopsWithAMessageWhenItsOwnPathCannotBeNamed)
{
    const auto& forms = Velmora::Testing::systemTextForms();
    const auto programName = juce::File (VELMORA_APP_PATH).getFileName();

    const auto& withoutProc = Velmora::Testing::startWithoutProc();
    const auto& fromAFolderOfThatName = Velmora::Testing::startFromAFolderOfThatName();

    struct Case { const Velmora::Testing::ProgramStart* start; const Velmora::Testing::SystemTextForm* form; };
    const Case cases[] = { { &fromAFolderOfThatName, &forms[0] }, { &fromAFolderOfThatName, &forms[2] }, { &withoutProc, &forms[0] } };
    const bool procCanBeHidden = Velmora::Testing::canStartWithoutProc();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.start->which) + ", " + c.form->label);

        if (c.start == &withoutProc && ! procCanBeHidden)
            continue;

        // Beside the build's output, so the program can be linked rather than copied there.
        const auto folder = Velmora::Testing::createArtefactsFolder ("own-path");
        ASSERT_TRUE (folder.isDirectory());
        const juce::ScopeGuard removeFolder { [&] { Velmora::Platform::deleteRecursively (folder); } };

        const auto startupLog = Velmora::TraceFile::locate ("Velmora_startup.log");
        const auto logSizeBefore = startupLog.getSize();

        juce::ChildProcess program;
        ASSERT_TRUE (Velmora::Testing::startThroughShell (program, VELMORA_APP_PATH, *c.start, c.form->bytes, folder,
                                                          juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
        const bool ended = program.waitForProcessToFinish ((int) (30000 * Velmora::Testing::sanitizerSlowdown()));
        program.kill();
        const auto output = program.readAllProcessOutput();

        ASSERT_TRUE (ended) << "the program did not stop";
        EXPECT_EQ (program.getExitCode(), 1u) << output;

        const auto why = c.start == &withoutProc ? juce::String ("/proc/self/exe cannot be read")
                                                 : folder.getFullPathName() + "/" + c.form->shown + "/" + programName;
        EXPECT_TRUE (output.contains (why) && (c.start == &withoutProc || output.contains ("not valid UTF-8"))) << output;

        juce::FileInputStream log (startupLog);
        ASSERT_TRUE (log.openedOk() && log.setPosition (logSizeBefore));
        EXPECT_TRUE (log.readEntireStreamAsString().contains (why)) << "the start-up log says why too";
    }

    if (! procCanBeHidden)
        GTEST_SKIP() << "no mount namespace could be made here (unshare --map-root-user --mount): the case without /proc was not run";
}

namespace
{
    constexpr const char* loadProjectChooser = "Choose an existing Velmora Project";

    /** The program started with the stand-in choosers first on its PATH, its window shown;
        ended with the object. */
    struct ProgramWithStandIns
    {
        ProgramWithStandIns()
        {
            started = program.start (juce::StringArray { "/usr/bin/env", "PATH=" + standIns.getPath(), VELMORA_APP_PATH }, 0)
                   && Velmora::Testing::waitForPaintedWindowNamed ("Velmora");
        }

        ~ProgramWithStandIns()
        {
            program.kill();
            program.waitForProcessToFinish (10000);
        }

        const Velmora::Testing::StandInChoosers standIns;
        const Velmora::Testing::ScopedDisplayLock displayLock;
        juce::ChildProcess program;
        bool started = false;
    };

    /** Load Project by its key (Ctrl+L), sent again while no chooser shows: a key that comes
        before the window takes keys is lost. */
    bool openLoadProjectChooser (juce::ChildProcess& program)
    {
        for (int attempt = 0; attempt < 5 && Velmora::Testing::isStillRunning (program); ++attempt)
            if (Velmora::Testing::typeInto ("Velmora", { "ctrl+l" })
                && Velmora::Testing::waitForWindowNamedWithin (loadProjectChooser, 10000))
                return true;

        return false;
    }
}

// Load Project by its key opens the framework's own file browser; a zenity and a kdialog on the
// program's PATH are never run (the framework ran the first it found, and a path holding an
// overlong form in its answer was written past its block).
TEST (DesktopProgram, ChoosersAreTheFrameworksBrowserAndNoProgramOnPathIsRun)
{
    if (! Velmora::Testing::hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    ProgramWithStandIns running;
    ASSERT_TRUE (running.started);

    EXPECT_TRUE (openLoadProjectChooser (running.program));
    EXPECT_TRUE (Velmora::Testing::isStillRunning (running.program));
    EXPECT_EQ (running.standIns.whatRan(), juce::String());
}

// Text another program offers as UTF8_STRING, pasted into the chooser's name box (one of the
// framework's own editors) by its keys: UTF-8 arrives as it is, other bytes as Windows-1252.
// What arrived is read back through the clipboard, copied from the same box.
TEST (DesktopProgram, PastedTextThatIsNotUtf8ArrivesAsWindows1252)
{
    if (! Velmora::Testing::hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    ProgramWithStandIns running;
    auto& program = running.program;
    ASSERT_TRUE (running.started);
    ASSERT_TRUE (openLoadProjectChooser (program));

    // The name box runs along the browser's foot, above the dialog's buttons.
    ASSERT_TRUE (Velmora::Testing::clickInto (loadProjectChooser, -100, -65));
    Velmora::Testing::SelectionOwner owner;

    for (const auto& pasted : Velmora::Testing::pastedTexts())
    {
        SCOPED_TRACE (pasted.label);
        std::optional<std::string> arrived;

        // Offered, pasted over the box's text and copied back; once more when a key or the
        // framework's bounded wait for the owner's answer was lost on a busy machine.
        for (int attempt = 0; attempt < 3 && arrived != pasted.expected && Velmora::Testing::isStillRunning (program); ++attempt)
        {
            ASSERT_TRUE (owner.offer (pasted.offered));
            ASSERT_TRUE (Velmora::Testing::typeInto (loadProjectChooser, { "ctrl+a", "BackSpace", "ctrl+v", "ctrl+a", "ctrl+c" }));

            const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) (10000 * Velmora::Testing::sanitizerSlowdown());

            while (owner.ownsClipboard() && juce::Time::getMillisecondCounter() < deadline)
                juce::Thread::sleep (20);

            arrived = owner.ownsClipboard() ? std::optional<std::string>() : Velmora::Testing::readClipboard();
        }

        EXPECT_EQ (arrived.value_or ("(nothing)"), pasted.expected);
    }

    EXPECT_TRUE (Velmora::Testing::isStillRunning (program));
}

// Load Project of a project larger than any real one (a sparse file of 50 GB that begins as a
// project does) read the file whole: the program took memory and seconds until an allocation
// failed, and that ended it. It is refused by its size with a message, and the program goes on.
TEST (DesktopProgram, LoadProjectOfAFileLargerThanAnyProjectSaysWhyAndTheProgramGoesOn)
{
    if (! Velmora::Testing::hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    const Velmora::Testing::TempFolder folder;
    const auto file = folder / "Huge.vlmra";
    ASSERT_TRUE (Velmora::Testing::makeSparseFile (file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VELMORA_STATE><INSTRUMENT/>",
                                                   std::int64_t (50) << 30));

    ProgramWithStandIns running;
    auto& program = running.program;
    ASSERT_TRUE (running.started);
    ASSERT_TRUE (openLoadProjectChooser (program));

    // The path typed into the browser's name box, and Return twice: once to go to its folder
    // and take the file, once to open it.
    ASSERT_TRUE (Velmora::Testing::clickInto (loadProjectChooser, -100, -65));
    const auto chooser = Velmora::Testing::windowIdNamed (loadProjectChooser);
    ASSERT_TRUE (Velmora::Testing::runXdotool ({ "windowfocus", "--sync", juce::String (chooser), "key", "--clearmodifiers", "ctrl+a",
                                                 "type", "--clearmodifiers", file.getFullPathName() }));
    ASSERT_TRUE (Velmora::Testing::typeInto (loadProjectChooser, { "Return" }));
    ASSERT_TRUE (Velmora::Testing::typeInto (loadProjectChooser, { "Return" }));

    EXPECT_TRUE (Velmora::Testing::waitForWindowNamedWithin ("Could not open project", 30000))
        << (Velmora::Testing::isStillRunning (program) ? juce::String ("no message") : program.readAllProcessOutput());
    EXPECT_TRUE (Velmora::Testing::isStillRunning (program));

    // It still answers: the message goes with its key, and Load Project opens again.
    ASSERT_TRUE (Velmora::Testing::typeInto ("Could not open project", { "Return" }));
    EXPECT_TRUE (openLoadProjectChooser (program));
    EXPECT_TRUE (Velmora::Testing::isStillRunning (program));
}
}
