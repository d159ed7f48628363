// SPDX-License-Identifier: GPL-3.0-or-later
// The Playground page under Xvfb: the plug-in tester's loads and test note, the views' own
// behaviour (tracks, project filter, playhead, file drags) and the page's layout.
#include "App/Playground/PlaygroundTestSupport.h"
#include "App/ShellRig.h"

#include "playground/Playground.h"
#include "playground/Tester/PluginPanel.h"
#include "playground/Views/ArrangementView.h"
#include "playground/Views/HeaderBar.h"
#include "playground/Views/InstrumentRack.h"
#include "playground/Views/MixerPanel.h"
#include "playground/Views/ProjectSidebar.h"
#include "playground/Views/TransportBar.h"

#include "Support/ImageFiles.h"
#include "Support/InvalidUtf8.h"
#include "Utils/Platform.h"

#include <gtest/gtest.h>

namespace PlaygroundPageTests
{
using namespace Velmora::Testing;

namespace
{
    /** A page on its own, 1400 x 800, with a fake chooser and plug-in loader. */
    struct PageRig
    {
        // The page owns the chooser and the engine takes over the loader; the rig keeps a raw
        // pointer to each so a test can steer them afterwards. Both pointers are good only while
        // `page` lives.
        PageRig()
        {
            auto chooserToUse = std::make_unique<FakeFileChooser>();
            // Taken before the move, because the unique_ptr is empty once the page has been given
            // it.
            chooser = chooserToUse.get();
            page = std::make_unique<Playground> (std::move (chooserToUse));

            auto loaderToUse = std::make_unique<FakePluginLoader>();
            loader = loaderToUse.get();
            page->getEngine().setPluginLoader (std::move (loaderToUse));
            // Sizing the page runs its layout, so buttons, lanes and strips have real bounds
            // before a test looks at them.
            page->setSize (1400, 800);
        }

        Playground::PluginPanel& tester() { return page->getTester(); }

        /** "Load Plugin", then the chooser answers with `file`. */
        void load (const juce::File& file)
        {
            // The click opens the chooser asynchronously, hence the pump before asking whether it
            // is pending. A failed ASSERT here returns from `load` alone, so the calling test
            // carries on and its own checks fail as well.
            press (tester().getLoadButton());
            pump (5);
            ASSERT_TRUE (chooser->isPending());
            EXPECT_EQ (tester().getStatus(), "Opening file browser...");
            chooser->answer (file);
        }

        FakeFileChooser* chooser = nullptr;
        FakePluginLoader* loader = nullptr;
        std::unique_ptr<Playground> page;
    };
}

// One page goes through the whole table, so each row starts from what the row before it left
// behind. That is how the test shows that a failed or cancelled load changes the status and leaves
// the info text alone.
TEST (PlaygroundPage, TheTesterLoadsPluginsAndSamplesAndSaysWhatFailed)
{
    TempFolder folder;
    PageRig rig;
    EXPECT_EQ (rig.tester().getStatus(), "No plugin loaded");
    EXPECT_EQ (rig.tester().getInfo(), "Load a Velmora plugin and test it with\nsampled audio straight from the DAW.");

    const auto bundle = folder / "Reverb.vst3";
    ASSERT_TRUE (bundle.createDirectory());
    // The upper-case extension checks that the file type is matched without regard to case.
    const auto kick = writeTestSample (folder / "kick.WAV");
    const auto garbage = folder / "noise.flac";
    // The extension is an accepted one but the content is no audio, so this file gets past the
    // type check and fails in the reader. The .ogg below is turned away by its extension instead.
    ASSERT_TRUE (garbage.replaceWithText ("not audio"));
    const auto ogg = folder / "loop.ogg";
    ASSERT_TRUE (ogg.replaceWithText ("OggS"));
    const auto component = folder / "Mac.component";
    ASSERT_TRUE (component.createDirectory());

    // `failure` is the error the fake loader reports for that row; empty lets the load succeed.
    struct Case { const char* label; juce::File file; juce::String failure, status, info; };
    // The order of the rows matters. The plug-in sets "Type: FX", the sample changes it to "Type:
    // Instrument", and the five rows after that must still show the sample's type because none of
    // them loads anything. A chosen file that does not exist ends like a cancelled chooser.
    const Case cases[] = {
        { "plug-in",        bundle,         {},               "Loaded: Reverb",       "Type: FX" },
        { "sample",         kick,           {},               "Loaded sample: kick.WAV", "Type: Instrument" },
        { "broken plug-in", bundle,         "no VST3 plug-in found in Reverb.vst3",
                                                              "Failed to load plugin: no VST3 plug-in found in Reverb.vst3", "Type: Instrument" },
        { "broken sample",  garbage,        {},               "Failed to load sample: no audio format reads noise.flac", "Type: Instrument" },
        { "other type",     ogg,            {},               "Unsupported file type", "Type: Instrument" },
        { "cancelled",      juce::File(),   {},               "No file selected",     "Type: Instrument" },
        { "gone",           folder / "gone.wav", {},          "No file selected",     "Type: Instrument" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Set on each pass, before the load that reads it, so the error of the "broken plug-in"
        // row does not leak into the rows after it.
        rig.loader->failure = c.failure;
        rig.load (c.file);
        EXPECT_EQ (rig.tester().getStatus(), c.status);
        EXPECT_EQ (rig.tester().getInfo(), c.info);
    }

    EXPECT_EQ (rig.chooser->title, "Load Plugin or Sample");
    EXPECT_EQ (rig.chooser->patterns, "*.vst3;*.vst;*.dll;*.component;*.wav;*.aiff;*.mp3;*.flac");
    // Two loads from the temp folder have succeeded by now, and the chooser still starts in the
    // home folder.
    EXPECT_EQ (rig.chooser->initialFile, juce::File::getSpecialLocation (juce::File::userHomeDirectory));

    // What the page hands the engine: name from the file, format from the extension.
    rig.loader->failure = {};
    rig.load (component);
    // The fake loader records a description before it decides to fail, so the broken plug-in
    // counts too: Reverb at 0, the failed Reverb at 1, Mac.component at 2. Samples, the
    // unsupported file and the two empty choices never reach it. The ASSERT keeps the indexing
    // below in range.
    ASSERT_EQ (rig.loader->descriptions.size(), 3u);
    EXPECT_EQ (rig.loader->descriptions[0].name, "Reverb");
    EXPECT_EQ (rig.loader->descriptions[0].pluginFormatName, "VST3");
    EXPECT_EQ (rig.loader->descriptions[0].fileOrIdentifier, bundle.getFullPathName());
    // An extension the page has no format name for is still passed on to the loader, which has the
    // last word on whether it loads.
    EXPECT_EQ (rig.loader->descriptions[2].pluginFormatName, "Unknown");
    EXPECT_EQ (rig.tester().getStatus(), "Loaded: Mac");

    // The state still describes kick.WAV from the second row: neither the unreadable sample nor
    // the plug-in loaded since then has replaced it. The name drops the extension, while the
    // status line showed it.
    const auto& sample = rig.page->getEngine().getSampleState();
    EXPECT_EQ (sample.getType().toString(), "SamplePlugin");
    EXPECT_EQ (sample["sampleFile"].toString(), kick.getFullPathName());
    EXPECT_EQ (sample["sampleName"].toString(), "kick");
}

// This account's VST3 folder (~/.vst3), where hosts find its plug-ins and a published plug-in
// goes, is hidden, and the program's file browser lists no hidden folder: "Load Plugin" starts
// there while it exists (until a load was chosen elsewhere), so a bundle in it is one click away.
TEST (PlaygroundPage, LoadPluginStartsInThisAccountsPlugInFolder)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto plugins = Velmora::Platform::getFolder (Velmora::Platform::Folder::commonVST3);
    ASSERT_EQ (plugins, home.getChildFile (".vst3"));
    // The first row needs the folder to be absent, so a leftover one must stop the test here
    // rather than make that row fail for the wrong reason.
    ASSERT_FALSE (plugins.exists()) << "every test has a fresh HOME";

    // The row without the folder has to come first, since the second row creates it and it stays
    // until the end of the test.
    const struct { const char* label; bool hasPluginFolder; juce::File start; } cases[] {
        { "no VST3 folder", false, home },
        { "a VST3 folder",  true,  plugins },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);

        if (c.hasPluginFolder)
        {
            ASSERT_TRUE (plugins.getChildFile ("Reverb.vst3").createDirectory().wasOk());
        }

        // Built after the folder is in place and anew for each row, so no earlier choice can
        // influence where the chooser starts.
        PageRig rig;
        press (rig.tester().getLoadButton());
        pump (5);
        ASSERT_TRUE (rig.chooser->isPending());
        EXPECT_EQ (rig.chooser->initialFile.getFullPathName(), c.start.getFullPathName());

        if (! c.hasPluginFolder)
        {
            // An empty file is the answer of a cancelled chooser; it ends the request before the
            // rig is destroyed.
            rig.chooser->answer ({});
            continue;
        }

        // What the chooser shows there is what the page loads.
        rig.chooser->answer (plugins.getChildFile ("Reverb.vst3"));
        EXPECT_EQ (rig.tester().getStatus(), "Loaded: Reverb");
        ASSERT_EQ (rig.loader->descriptions.size(), 1u);
        EXPECT_EQ (rig.loader->descriptions[0].fileOrIdentifier, plugins.getChildFile ("Reverb.vst3").getFullPathName());
    }

    // The folder lies under home and not in a TempFolder, so the test removes it itself.
    plugins.deleteRecursively();
}

TEST (PlaygroundPage, TestAudioSendsMiddleCAndItsNoteOffOnlyWhileThePageLives)
{
    TempFolder folder;
    // Declared outside the inner scope so that the device and the buffers outlive the page and its
    // engine. One block of 512 samples at 44100 Hz lasts about 11.6 ms.
    RateDevice device (44100.0, 512);
    Block block (2, 2, 512);

    {
        PageRig rig;
        auto& engine = rig.page->getEngine();
        // Gives the engine its rate and block size, which it needs before a sample is loaded and
        // blocks are run.
        engine.audioDeviceAboutToStart (&device);

        press (rig.tester().getTestButton());
        EXPECT_EQ (rig.tester().getStatus(), "No plugin loaded to test");

        rig.load (writeTestSample (folder / "tone.wav"));
        press (rig.tester().getTestButton());
        EXPECT_EQ (rig.tester().getStatus(), "Testing plugin audio...");

        // Looks through the MIDI of the latest block for note 60 on channel 1. For a note-on the
        // velocity must be 0.8 as well: MIDI stores it in steps of 1/127, so 0.8 comes back as
        // about 0.803, and the 0.01 tolerance covers that rounding.
        const auto hasNote = [&engine] (bool on)
        {
            for (const auto metadata : engine.getBlockMidi())
                if (metadata.getMessage().getNoteNumber() == 60 && metadata.getMessage().getChannel() == 1
                    && (on ? metadata.getMessage().isNoteOn() : metadata.getMessage().isNoteOff()))
                    return on ? std::abs (metadata.getMessage().getFloatVelocity() - 0.8f) < 0.01f : true;

            return false;
        };

        // Blocks run as a device runs them while the test waits: a note lands in a block as far
        // in as the time it was sent, so the block that takes it may hold only its first samples.
        bool noteOn = false, noteOff = false;
        // The flags stay set once a note was seen, because the block that carried it can be an
        // earlier one than the block that ends the wait.
        const auto runBlock = [&]
        {
            block.run (engine);
            noteOn = noteOn || hasNote (true);
            noteOff = noteOff || hasNote (false);
        };

        EXPECT_TRUE (pumpUntil ([&] { runBlock(); return block.outputs.getMagnitude (0, 0, 512) > 0.05f; }, 500))
            << "the loaded sample plays";
        EXPECT_TRUE (noteOn);

        // No blocks run during this wait, as the status changes on the message thread. The next
        // wait runs them again until one has held the note-off.
        ASSERT_TRUE (pumpUntil ([&] { return rig.tester().getStatus() == "Test note sent"; }, 500));
        EXPECT_TRUE (pumpUntil ([&] { runBlock(); return noteOff; }, 500));

        // The page goes while its note-off is pending.
        press (rig.tester().getTestButton());
    }

    // Longer than the 500 allowed above for the same delay, so the moment at which the pending
    // note-off would fire falls inside this wait. There is no value to compare: a callback that
    // touched the destroyed page would show as a crash.
    pump (700);
    SUCCEED() << "no delayed note-off ran after the page was gone";
}

// Each press must add a lane and a mixer strip that agree on name and colour. The number continues
// from the four default tracks.
TEST (PlaygroundPage, NewTracksAreNumberedFromFiveAndCycleTheirColours)
{
    PageRig rig;
    auto& arrangement = rig.page->getArrangement();
    auto& mixer = rig.page->getMixer();

    const juce::StringArray defaults { "Drums", "Bass", "Keys", "Lead" };
    ASSERT_EQ (arrangement.getLanes().size(), 4);
    ASSERT_EQ (mixer.getStrips().size(), 4);

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (arrangement.getLanes()[i]->getTrackName(), defaults[i]);
        EXPECT_EQ (mixer.getStrips()[i]->getStripName(), defaults[i]);
    }

    EXPECT_EQ (mixer.getMasterStrip().getStripName(), "MASTER");

    // Five rows for a cycle of four colours: Track 9 is there to show the wrap back to the colour
    // of Track 5.
    const std::pair<const char*, juce::uint32> expected[] = { { "Track 5", 0xff00ffff }, { "Track 6", 0xffffc0cb },
                                                              { "Track 7", 0xff00ff00 }, { "Track 8", 0xff800080 },
                                                              { "Track 9", 0xff00ffff } };

    for (const auto& [name, argb] : expected)
    {
        press (arrangement.getAddTrackButton());
        auto* lane = arrangement.getLanes().getLast();
        auto* strip = mixer.getStrips().getLast();
        EXPECT_EQ (lane->getTrackName(), name);
        EXPECT_EQ (lane->getTrackColour().getARGB(), argb) << name;
        EXPECT_EQ (strip->getStripName(), name);
        EXPECT_EQ (strip->getStripColour().getARGB(), argb) << name;
        EXPECT_TRUE (lane->isVisible() && strip->isVisible());
    }

    // Lanes stack below the toolbar and ruler, scrolled once there are more than fit, with the
    // newest in view; strips run from the left, the master at the right.
    auto& viewport = arrangement.getLaneViewport();
    // The 64 pixels above the lanes are a 36 pixel toolbar and a 28 pixel ruler.
    EXPECT_EQ (viewport.getBounds(), juce::Rectangle<int> (0, 64, arrangement.getWidth(), arrangement.getHeight() - 64));
    // Guards the scroll checks below: nine lanes of 60 pixels make 540, and if that fitted into
    // the viewport there would be nothing to scroll.
    ASSERT_GT (9 * 60, viewport.getHeight());
    // These bounds are relative to the scrolled content, so the sixth lane is at 300 wherever the
    // view stands. `getLocalArea` below converts to the arrangement's own coordinates, which do
    // depend on the scroll position.
    EXPECT_EQ (arrangement.getLanes()[5]->getBounds(), juce::Rectangle<int> (0, 5 * 60, arrangement.getWidth() - 8, 60));
    const auto newest = arrangement.getLocalArea (arrangement.getLanes()[8], arrangement.getLanes()[8]->getLocalBounds());
    EXPECT_EQ (newest.getBottom(), arrangement.getHeight());
    viewport.setViewPosition (0, 0);
    EXPECT_EQ (arrangement.getLocalArea (arrangement.getLanes()[0], arrangement.getLanes()[0]->getLocalBounds()).getY(), 64);
    // Strips sit in slots of 70 pixels with a margin of 2 on each side, which leaves 66; the
    // second one starts at 8 + 70 + 2 = 80. The master has a slot of 80 with margins of 5, which
    // leaves 70.
    EXPECT_EQ (mixer.getStrips()[1]->getBounds(), juce::Rectangle<int> (8 + 70 + 2, 28 + 4, 66, mixer.getHeight() - 28 - 8));
    EXPECT_EQ (mixer.getMasterStrip().getBounds(),
               juce::Rectangle<int> (mixer.getWidth() - 80 + 5, 28 + 10, 70, mixer.getHeight() - 28 - 20));
}

TEST (PlaygroundPage, TheSidebarFiltersProjectsAndTheChoiceTitlesTheHeader)
{
    PageRig rig;
    auto& sidebar = rig.page->getSidebar();
    auto& title = rig.page->getHeader().getTitleLabel();
    EXPECT_EQ (title.getText(), "Velmora Playground");

    // The match ignores case and may be anywhere in the name. The empty search follows two narrow
    // ones, so it also shows that each search starts from the full list and not from the previous
    // result.
    const std::pair<const char*, juce::StringArray> searches[] = {
        { "SET", { "Chill Set" } },
        { "x",   { "FX Sandbox" } },
        { "",    { "Velmora Demo", "Granular Study", "FX Sandbox", "Hybrid Keys", "Chill Set" } },
        { "zzz", {} },
    };

    for (const auto& [text, names] : searches)
    {
        sidebar.getSearchField().setText (text, true);
        pump (10); // the field reports its change asynchronously
        EXPECT_EQ (sidebar.getFilteredNames(), names) << text;
        EXPECT_EQ (sidebar.getListBox().getModel()->getNumRows(), names.size()) << text;
    }

    // A row chosen after a search is the filtered row.
    sidebar.getSearchField().setText ("x", true);
    pump (10);
    // Row 0 is "FX Sandbox" under this search but "Velmora Demo" in the full list, so a row number
    // looked up in the wrong list would give the wrong title.
    sidebar.getListBox().selectRow (0);
    EXPECT_EQ (title.getText(), "FX Sandbox");

    // The browsing view hides the list and keeps the rest.
    press (sidebar.getBrowseButton());
    EXPECT_TRUE (sidebar.isBrowsing());
    EXPECT_EQ (sidebar.getTitleLabel().getText(), "File Browser");
    EXPECT_EQ (sidebar.getBrowseButton().getButtonText(), "Show Projects");
    EXPECT_FALSE (sidebar.getListBox().isVisible());
    EXPECT_TRUE (sidebar.getSearchField().isVisible() && sidebar.getInfoLabels()[2]->isVisible());

    press (sidebar.getBrowseButton());
    EXPECT_EQ (sidebar.getTitleLabel().getText(), "Projects");
    EXPECT_EQ (sidebar.getBrowseButton().getButtonText(), "Browse Files");
    EXPECT_TRUE (sidebar.getListBox().isVisible());
    EXPECT_EQ (title.getText(), "FX Sandbox") << "the header keeps the chosen name";
}

TEST (PlaygroundPage, ThePlayheadMovesFifteenPixelsASecondWhilePlaying)
{
    PageRig rig;
    auto& arrangement = rig.page->getArrangement();
    auto& transport = rig.page->getTransport();
    int plays = 0, stops = 0;
    rig.page->onPlay = [&] { ++plays; };
    rig.page->onStop = [&] { ++stops; };

    // Calls the timer callback by hand, so the distance depends on the number of ticks and not on
    // how fast the test runs.
    const auto tick = [&arrangement] (int ticks)
    {
        for (int i = 0; i < ticks; ++i)
            arrangement.timerCallback();
    };

    tick (30);
    EXPECT_EQ (arrangement.getPlayheadPosition(), 0.0) << "still while stopped";

    press (transport.getPlayButton());
    EXPECT_TRUE (arrangement.isPlaying());
    tick (60); // two seconds of the 30 Hz timer
    // Each tick moves half a pixel (15 a second at 30 ticks a second), so 60 ticks make 30. Halves
    // are exact in a double, which is why the comparison needs no tolerance.
    EXPECT_EQ (arrangement.getPlayheadPosition(), 30.0);

    press (transport.getPlayButton()); // Play also pauses
    EXPECT_FALSE (arrangement.isPlaying());
    tick (30);
    EXPECT_EQ (arrangement.getPlayheadPosition(), 30.0);

    press (transport.getStopButton());
    EXPECT_EQ (arrangement.getPlayheadPosition(), 0.0);
    // Both presses of Play count, the one that started and the one that paused.
    EXPECT_EQ (plays, 2);
    EXPECT_EQ (stops, 1);

    // Drawn 30 pixels right of the lane headers.
    press (transport.getPlayButton());
    tick (60);
    arrangement.setSize (600, 400);
    const auto image = arrangement.createComponentSnapshot (arrangement.getLocalBounds());
    // The lane headers take 140 pixels, so the playhead at 30 is drawn at x = 170. The pixel just
    // left of it must not be white, which pins the line's left edge.
    EXPECT_EQ (image.getPixelAt (170, 200), juce::Colour (juce::Colours::white));
    EXPECT_NE (image.getPixelAt (169, 200), juce::Colour (juce::Colours::white));

    // Bar numbers only once the timeline has room.
    arrangement.setSize (100, 200);
    const auto narrow = arrangement.createComponentSnapshot (arrangement.getLocalBounds());
    const auto ruler = juce::Colour (0xff181d25);

    for (int x = 0; x < 100; ++x)
        EXPECT_EQ (narrow.getPixelAt (x, 36 + 14), ruler) << x;
}

TEST (PlaygroundPage, TheArrangementAcceptsDragsHoldingAnAudioFile)
{
    PageRig rig;
    auto& arrangement = rig.page->getArrangement();
    const Velmora::Testing::TempFolder temp;
    const auto a = temp.getFile().getFullPathName() + "/";

    // The files have to exist, since a path that names nothing is ignored. "snare.wav" is left out
    // on purpose for the check further down.
    for (const auto* name : { "notes.txt", "readme.txt", "LOOP.OGG", "kick.wav" })
        ASSERT_TRUE (temp.getFile().getChildFile (name).create().wasOk()) << name;

    EXPECT_FALSE (arrangement.isInterestedInFileDrag ({ a + "notes.txt", a + "readme.txt" }));
    // One audio file among others is enough, and its extension may be in capitals. Ogg counts
    // here, although the tester's "Load Plugin" refuses it.
    EXPECT_TRUE (arrangement.isInterestedInFileDrag ({ a + "notes.txt", a + "LOOP.OGG" }));
    EXPECT_TRUE (arrangement.isInterestedInFileDrag ({ a + "kick.wav" }));

    // A path dropped from another program whose bytes are not UTF-8, or that names nothing,
    // is left out.
    EXPECT_FALSE (arrangement.isInterestedInFileDrag ({ a + "snare.wav" }));

    // Each of these paths ends in ".wav", so the refusal cannot come from the extension.
    for (const auto& form : Velmora::Testing::invalidUtf8Forms())
        EXPECT_FALSE (arrangement.isInterestedInFileDrag ({ Velmora::Testing::stringHolding (a.toStdString() + form.bytes + ".wav") }))
            << form.label;

    arrangement.filesDropped ({ a + "kick.wav" }, 300, 100);
    EXPECT_EQ (arrangement.getLanes().size(), 4) << "a drop adds nothing";
}

// The button changes the info text and nothing else the tester shows: the status must still be the
// initial one after both presses.
TEST (PlaygroundPage, LoopOnlyRetitlesTheInfo)
{
    PageRig rig;
    auto& loop = rig.tester().getLoopButton();
    press (loop);
    EXPECT_EQ (rig.tester().getInfo(), "Loop enabled for preview");
    press (loop);
    EXPECT_EQ (rig.tester().getInfo(), "Loop disabled");
    EXPECT_EQ (rig.tester().getStatus(), "No plugin loaded");
}

TEST (PlaygroundPage, ThePageAndItsPanelsAreLaidOutInBands)
{
    PageRig rig;
    auto& page = *rig.page;
    page.setSize (1400, 900);

    // Header 52, transport 56, mixer at the bottom; tester right, rack and sidebar left.
    const std::pair<juce::Component*, juce::Rectangle<int>> expected[] = {
        { &page.getHeader(),      { 0, 0, 1400, 52 } },
        { &page.getTransport(),   { 0, 52, 1400, 56 } },
        { &page.getMixer(),       { 10, 686, 1380, 208 } },
        { &page.getTester(),      { 1140, 128, 240, 532 } },
        { &page.getRack(),        { 14, 454, 252, 212 } },
        { &page.getSidebar(),     { 14, 122, 252, 324 } },
        { &page.getArrangement(), { 270, 118, 860, 552 } },
    };

    for (const auto& [component, bounds] : expected)
        EXPECT_EQ (component->getBounds(), bounds) << component->getName();

    auto& tester = page.getTester();
    // The sums follow the rows from the top down: this button is at 60, and the loop button comes
    // after another row of 34 with gaps of 6, at 140.
    EXPECT_EQ (tester.getLoadButton().getBounds(), juce::Rectangle<int> (10, 10 + 24 + 20 + 6, 220, 34));
    EXPECT_EQ (tester.getLoopButton().getBounds(), juce::Rectangle<int> (10, 10 + 24 + 20 + 6 + 34 + 6 + 34 + 6, 220, 24));

    auto& transport = page.getTransport();
    EXPECT_EQ (transport.getRewindButton().getBounds(), juce::Rectangle<int> (10, 6, 28, 44));
    // Transport buttons are 28 wide in slots of 32. Four slots make the 128 that precedes the loop
    // button, and 8 is the margin before and after them.
    EXPECT_EQ (transport.getLoopButton().getBounds(), juce::Rectangle<int> (8 + 128 + 8 + 2, 6, 28, 44));
    EXPECT_EQ (transport.getTempoSlider().getBounds(), juce::Rectangle<int> (8 + 128 + 8 + 32 + 20 + 30, 4, 140, 48));
    EXPECT_EQ (transport.getTimeLabel().getBounds(), juce::Rectangle<int> (1392 - 200, 4, 120, 48));

    auto& header = page.getHeader();
    EXPECT_EQ (header.getToolbarButtons()[0]->getBounds(), juce::Rectangle<int> (1384 - 40 + 4, 8, 32, 36));
    EXPECT_EQ (header.getTitleLabel().getBounds(), juce::Rectangle<int> (16, 4, 300, 44));

    auto& sidebar = page.getSidebar();
    // The rows above the list take 56, the info labels and button below it 90 and the margins 16,
    // which leaves 162 of the sidebar's 324. The three labels share the inner width: 236 / 3 gives
    // slots of 78, less 2 on each side.
    EXPECT_EQ (sidebar.getListBox().getBounds(), juce::Rectangle<int> (8, 8 + 24 + 26 + 6, 236, 324 - 16 - 56 - 90));
    EXPECT_EQ (sidebar.getInfoLabels()[1]->getBounds(), juce::Rectangle<int> (8 + 78 + 2, 324 - 8 - 90 + 2, 74, 48));

    EXPECT_TRUE (page.isOpaque());

    // On the program's default window the rack gives way, so the project list keeps its rows.
    page.setSize (1400, 702);
    // The left column is 354 high here instead of 552, and the rack's share of it drops from 220
    // to 72, each less a margin of 8.
    EXPECT_EQ (page.getRack().getBounds(), juce::Rectangle<int> (14, 118 + 354 - 72 + 4, 252, 64));
    EXPECT_EQ (page.getSidebar().getBounds(), juce::Rectangle<int> (14, 122, 252, 354 - 72 - 8));
    // The sidebar is 274 high now; taking off the same 162 of fixed parts leaves the list 112
    // pixels, which must hold four rows.
    EXPECT_GE (sidebar.getListBox().getHeight(), 4 * Playground::ProjectSidebar::rowHeight);

    // Shorter still, the info labels give way to the button instead of covering it.
    page.setSize (1400, 500);
    EXPECT_FALSE (sidebar.getInfoLabels()[0]->getBounds().intersects (sidebar.getBrowseButton().getBounds()));
}

// Compares no pixels; it brings the page into a busy state and saves a picture of it.
TEST (PlaygroundPage, Screenshots)
{
    TempFolder folder;
    PageRig rig;
    auto& page = *rig.page;
    page.setSize (1500, 900);

    ASSERT_TRUE ((folder / "Reverb.vst3").createDirectory());
    rig.load (folder / "Reverb.vst3");
    press (page.getArrangement().getAddTrackButton());
    page.getSidebar().getSearchField().setText ("s", true);
    pump (10);
    // "s" leaves Granular Study, FX Sandbox, Hybrid Keys and Chill Set, so row 1 puts "FX Sandbox"
    // in the header.
    page.getSidebar().getListBox().selectRow (1);
    press (page.getTransport().getPlayButton());

    // 150 ticks are five seconds, which puts the playhead 75 pixels into the timeline, clear of
    // the lane headers.
    for (int i = 0; i < 150; ++i)
        page.getArrangement().timerCallback();

    saveScreenshot (page, "playground-page.png");
}
}
