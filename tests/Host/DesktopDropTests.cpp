// SPDX-License-Identifier: GPL-3.0-or-later
// Files dropped onto the running program from another program, as a file manager drops them:
// the test is that other program and speaks X's drag and drop protocol itself.
#include "Support/BoundSocket.h"
#include "Support/NameSwappedWithPipe.h"
#include "Support/NamedPipeTrap.h"
#include "Support/SanitizerSlowdown.h"
#include "Support/TestEnvironment.h"
#include "Support/XdndSource.h"

#include "Utils/DroppedPaths.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

// After the test framework: the X headers define macros (None, Bool) that clash with it.
#include "Support/DesktopInput.h"
#include "Support/DesktopWindows.h"

#include <X11/Xlib.h>

namespace DesktopDropTests
{
namespace
{
    /** A bound on a hang of the program, which is built with the tests' sanitizer too. */
    int programBoundMs (int plainMs)
    {
        return (int) (plainMs * Velmora::Testing::sanitizerSlowdown());
    }

    bool writeSample (const juce::File& file)
    {
        juce::AudioBuffer<float> tone (1, 4410);

        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, 0.5f * std::sin ((float) i * 0.06f));

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 44100.0, 1, 16, {}, 0));

        if (writer == nullptr)
            return false;

        stream.release(); // the writer owns it now
        return writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
    }

    /** Runs xdotool and waits (bounded) for it to end. */
    bool xdotool (const juce::StringArray& arguments)
    {
        juce::StringArray command { "xdotool" };
        command.addArray (arguments);
        juce::ChildProcess process;
        return process.start (command, 0) && process.waitForProcessToFinish (20000) && process.getExitCode() == 0;
    }

    /** The on-screen bounds of the viewable window of that title (empty when there is none). */
    juce::Rectangle<int> screenBoundsOf (const juce::String& name)
    {
        juce::Rectangle<int> bounds;

        if (auto* display = XOpenDisplay (nullptr))
        {
            const auto window = Velmora::Testing::findWindowNamed (display, DefaultRootWindow (display), name);
            XWindowAttributes attributes;
            int x = 0, y = 0;
            Window child;

            if (window != None && XGetWindowAttributes (display, window, &attributes) != 0
                && XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child) != 0)
                bounds = { x, y, attributes.width, attributes.height };

            XCloseDisplay (display);
        }

        return bounds;
    }

    /** What the screen shows in `area`, pixel by pixel. */
    std::vector<unsigned long> pixelsIn (juce::Rectangle<int> area)
    {
        std::vector<unsigned long> pixels;

        if (auto* display = XOpenDisplay (nullptr))
        {
            if (auto* image = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(), (unsigned int) area.getWidth(),
                                         (unsigned int) area.getHeight(), AllPlanes, ZPixmap))
            {
                for (int y = 0; y < area.getHeight(); ++y)
                    for (int x = 0; x < area.getWidth(); ++x)
                        pixels.push_back (XGetPixel (image, x, y));

                XDestroyImage (image);
            }

            XCloseDisplay (display);
        }

        return pixels;
    }

    /** The program's main window, found by its first title; None until openMappingPage. */
    Window programWindow = None;

    /** The title of the program's main window: "Velmora" at first; it names the project, and
        marks unsaved changes, once the project changed. Empty when it is not shown. */
    juce::String mainWindowTitle()
    {
        juce::String title;

        if (auto* display = XOpenDisplay (nullptr))
        {
            XTextProperty property {};
            XWindowAttributes attributes;

            if (programWindow != None && XGetWindowAttributes (display, programWindow, &attributes) != 0
                && attributes.map_state == IsViewable && XGetWMName (display, programWindow, &property) != 0
                && property.value != nullptr)
            {
                title = juce::String::fromUTF8 (reinterpret_cast<const char*> (property.value), static_cast<int> (property.nitems));
                XFree (property.value);
            }

            XCloseDisplay (display);
        }

        return title;
    }

    /** Polls until a viewable window of that title is shown (or gone), thirty seconds at most in
        a plain build, nudging the program so that it sends what it asked of the X server. */
    bool waitForWindow (const juce::String& name, bool shown)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) programBoundMs (30000);

        while (juce::Time::getMillisecondCounter() < deadline)
        {
            Velmora::Testing::nudge (mainWindowTitle());

            if (screenBoundsOf (name).isEmpty() != shown)
                return true;

            juce::Thread::sleep (100);
        }

        return false;
    }

    /** Polls until the screen shows something else in `area` than `before`, `plainMs` at most in
        a plain build. */
    bool waitForChangeIn (juce::Rectangle<int> area, const std::vector<unsigned long>& before, int plainMs)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) programBoundMs (plainMs);

        while (juce::Time::getMillisecondCounter() < deadline)
        {
            if (pixelsIn (area) != before)
                return true;

            juce::Thread::sleep (100);
        }

        return false;
    }

    /** Shows the running program's mapping page, by its key; the point (in the window) where
        files are dropped on it, or nothing when the page did not open. */
    std::optional<juce::Point<int>> openMappingPage (juce::ChildProcess& program)
    {
        const auto window = screenBoundsOf ("Velmora");

        if (window.isEmpty())
            return std::nullopt;

        if (auto* display = XOpenDisplay (nullptr))
        {
            programWindow = Velmora::Testing::findWindowNamed (display, DefaultRootWindow (display), "Velmora");
            XCloseDisplay (display);
        }

        const juce::Point<int> dropPoint (window.getWidth() * 45 / 100, window.getHeight() * 42 / 100);
        const auto dropArea = juce::Rectangle<int> (120, 80).withCentre (window.getPosition() + dropPoint);
        const auto homePage = pixelsIn (dropArea);

        // A key that comes before the window takes keys is lost: it is sent again, to the focused
        // window, while the page has not changed.
        for (int attempt = 0; attempt < 5 && Velmora::Testing::isStillRunning (program); ++attempt)
            if (Velmora::Testing::typeInto ("Velmora", { "ctrl+1" }) && waitForChangeIn (dropArea, homePage, 10000))
                return dropPoint;

        return std::nullopt;
    }

    /** Types Return over the message window of that title (no window manager hands it the
        keys), and waits for it to go. The server moves the pointer before it takes the key, so
        xdotool need not wait for the move: its --sync waits fifteen seconds for a move where the
        pointer is already there. */
    bool dismiss (const juce::String& title)
    {
        if (const auto message = screenBoundsOf (title); ! message.isEmpty())
            xdotool ({ "mousemove", juce::String (message.getCentreX()), juce::String (message.getCentreY()), "key", "Return" });

        return waitForWindow (title, false);
    }
}

// The program takes the samples among the files dropped onto its mapping page, and names the
// paths it refuses. The framework used to decode a dropped path into bytes that are not UTF-8
// (a string written past its block) and trimmed a last Latin-1 byte as white space, so that
// ".../kick.wav%E9" arrived as ".../kick.wav", another file, and was imported; it trimmed a
// name's own last space, tab or carriage return the same way, read file://localhost/... and
// file:/... as no local files, and named a comment line of the list as a refused path.
TEST (DesktopDrop, TheMappingPageTakesDroppedSamplesAndNamesThePathsItRefuses)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    XCloseDisplay (display);

    const Velmora::Testing::TempFolder folder;
    ASSERT_TRUE (writeSample (folder / "kick.wav"));
    ASSERT_TRUE ((folder / "Broken.wav").replaceWithText ("RIFF this is no audio at all"));
    // A named pipe named like a sample: opening it waits for a writer, and the program would
    // stop answering. The trap frees and counts such an opening.
    const Velmora::Testing::NamedPipeTrap pipe (folder / "fifo.wav");
    ASSERT_TRUE (pipe.isReady());
    // A socket: its type holds the folder bit, and it was taken for a folder, then skipped
    // without a word.
    const Velmora::Testing::BoundSocket socket (folder / "sock.wav");
    ASSERT_TRUE (socket.isReady());

    const Velmora::Testing::ScopedDisplayLock displayLock;
    juce::ChildProcess program;
    ASSERT_TRUE (program.start (juce::String (VELMORA_APP_PATH), juce::ChildProcess::wantStdErr));
    const juce::ScopeGuard stop { [&program] { program.kill(); } };
    ASSERT_TRUE (Velmora::Testing::waitForPaintedWindowNamed ("Velmora"));

    const auto dropPoint = openMappingPage (program);
    ASSERT_TRUE (dropPoint.has_value()) << "the mapping page did not open";

    struct Case
    {
        const char* label;
        std::string list;  ///< the lines of the text/uri-list, with $F for the folder as a file URL writes it
        const char* title; ///< of the message the drop brings up
        bool asTheFirst;   ///< whether that message says what the first case's says (it is as large)
    };

    const char* const notImported = "Some files were not imported";
    const char* const refused = Velmora::DroppedPaths::refusedTitle;
    const Case cases[] = {
        { "a file that holds no audio: taken, then skipped", "file://$F/Broken.wav", notImported, false },
        { "nothing there", "file://$F/missing.wav", refused, false },
        { "Latin-1 e acute before a space", "file://$F/caf%E9%20noir.wav", refused, false },
        { "an overlong slash", "file://$F/%C0%AF.wav", refused, false },
        { "Latin-1 e acute after the name of a sample", "file://$F/kick.wav%E9", refused, false },
        { "the same as a raw byte", "file://$F/kick.wav\xE9", refused, false },
        { "Latin-1 a grave in a long name", "file://$F/voil%E0%20du%20salon%20principal.wav", refused, false },
        { "a space after the name of a sample is another name", "file://$F/kick.wav%20", refused, false },
        { "so is a tab", "file://$F/kick.wav%09", refused, false },
        { "and a carriage return", "file://$F/kick.wav%0D", refused, false },
        { "the local host", "file://localhost$F/Broken.wav", notImported, false },
        { "a file URL without a host", "file:$F/Broken.wav", notImported, false },
        { "a comment is not named", "# the files to take\r\nfile://$F/Broken.wav", notImported, true },
        { "a named pipe named like a sample: refused, never opened", "file://$F/fifo.wav", refused, false },
        { "a socket named like a sample, beside a sample: refused and named", "file://$F/kick.wav\r\nfile://$F/sock.wav", refused, false },
    };

    // The folder as a file URL writes it, after "file://".
    const auto escapedFolder = Velmora::Testing::fileUrl (folder.getFile().getFullPathName()).substr (std::strlen ("file://"));
    juce::Rectangle<int> firstMessage;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The program may be busy for a while (opening the page, closing the last message).
        ASSERT_TRUE (Velmora::Testing::answersDrag ("Velmora", *dropPoint, programBoundMs (120000)))
            << (Velmora::Testing::isStillRunning (program) ? juce::String ("the program stays busy") : program.readAllProcessOutput());
        auto uriList = c.list + "\r\n";

        for (auto at = uriList.find ("$F"); at != std::string::npos; at = uriList.find ("$F", at))
            uriList.replace (at, 2, escapedFolder);

        EXPECT_EQ (Velmora::Testing::dropUriList ("Velmora", *dropPoint, uriList, programBoundMs (60000)), juce::String());
        EXPECT_TRUE (waitForWindow (c.title, true)) << "no message \"" << c.title << "\"";
        ASSERT_TRUE (Velmora::Testing::isStillRunning (program)) << program.readAllProcessOutput();

        const auto message = screenBoundsOf (c.title);

        if (firstMessage.isEmpty())
        {
            firstMessage = message;
        }
        else if (c.asTheFirst)
        {
            EXPECT_EQ (message.getHeight(), firstMessage.getHeight()) << "the message says more than the first case's";
        }

        // The message goes with Return typed over it.
        ASSERT_TRUE (dismiss (c.title)) << "the message stayed";
    }

    EXPECT_EQ (pipe.timesOpened(), 0) << "the program opened the named pipe";
}

// The look at a dropped name and the opens of it were separate questions: a name that led to a
// named pipe by the time of an open (exchanged with one meanwhile, as another program may) was
// opened by its name, and the program's message thread waited in that open for a writer that
// never came. Each open now never waits and judges what it opened. The name is dropped forty
// times while a loop exchanges it with a pipe, beside a missing file so that every drop brings a
// message; the program answers after each.
TEST (DesktopDrop, ANameSwappedWithANamedPipeAsItIsDroppedNeverStopsTheProgram)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    XCloseDisplay (display);

    const Velmora::Testing::TempFolder folder;
    Velmora::Testing::NameSwappedWithPipe swapped (folder / "swap.wav", writeSample);
    ASSERT_TRUE (swapped.isReady());

    const Velmora::Testing::ScopedDisplayLock displayLock;
    juce::ChildProcess program;
    ASSERT_TRUE (program.start (juce::String (VELMORA_APP_PATH), juce::ChildProcess::wantStdErr));
    const juce::ScopeGuard stop { [&program] { program.kill(); } };
    ASSERT_TRUE (Velmora::Testing::waitForPaintedWindowNamed ("Velmora"));
    const auto dropPoint = openMappingPage (program);
    ASSERT_TRUE (dropPoint.has_value()) << "the mapping page did not open";

    const auto escapedFolder = Velmora::Testing::fileUrl (folder.getFile().getFullPathName());
    const auto uriList = escapedFolder + "/swap.wav\r\n" + escapedFolder + "/missing.wav\r\n";
    const char* const titles[] = { Velmora::DroppedPaths::refusedTitle, "Some files were not imported" };
    const auto swapsBefore = swapped.swaps();

    for (int drop = 1; drop <= 40; ++drop)
    {
        SCOPED_TRACE ("drop " + std::to_string (drop));
        // The window's title names the project once a sample was taken.
        const auto title = mainWindowTitle();
        ASSERT_TRUE (title.isNotEmpty());
        ASSERT_TRUE (Velmora::Testing::answersDrag (title, *dropPoint, programBoundMs (30000)))
            << (Velmora::Testing::isStillRunning (program) ? juce::String ("the program stopped answering") : program.readAllProcessOutput());
        ASSERT_EQ (Velmora::Testing::dropUriList (title, *dropPoint, uriList, programBoundMs (30000)), juce::String());

        // The missing file is named whatever became of the swapped name: in one message.
        juce::String shown;
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) programBoundMs (30000);

        while (shown.isEmpty() && juce::Time::getMillisecondCounter() < deadline)
        {
            Velmora::Testing::nudge (mainWindowTitle());

            for (const auto* message : titles)
                if (! screenBoundsOf (message).isEmpty())
                    shown = message;

            if (shown.isEmpty())
                juce::Thread::sleep (50);
        }

        ASSERT_TRUE (shown.isNotEmpty()) << "no message came: the program stopped answering";
        ASSERT_TRUE (dismiss (shown)) << "the message stayed";
        ASSERT_TRUE (Velmora::Testing::isStillRunning (program)) << program.readAllProcessOutput();
    }

    EXPECT_GT (swapped.swaps(), swapsBefore) << "the name was swapped while it was dropped";
    EXPECT_TRUE (Velmora::Testing::answersDrag (mainWindowTitle(), *dropPoint, programBoundMs (30000)));
}
}
