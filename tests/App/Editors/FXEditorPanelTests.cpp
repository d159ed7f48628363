// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/AppTestSupport.h"
#include "App/Editors/EditorPanelTestSupport.h"
#include "Host/FaceWindow.h"

#include "editors/FxPanel/FXEditorPanel.h"
#include "editors/Rows/SliderRows.h"

#include "Parameters/Identifiers.h"
#include "Parameters/ProjectTree.h"

#include <gtest/gtest.h>

namespace FXEditorPanelTests
{
using namespace AppTests;

namespace
{
    // The titles in the order the panel shows them. The order matters: one test compares it with
    // the section names and another uses a title's position here as the section index.
    const juce::StringArray allTitles { "DRIVE", "FILTER", "CHORUS", "PHASER", "DELAY", "REVERB", "CONVOLUTION REVERB",
                                        "EQUALIZER", "DISTORTION", "LIMITER", "COMPRESSOR", "OUTPUT GAIN" };

    /** A preset where only chorus, reverb and the output gain are in use. */
    juce::ValueTree makeQuietPreset()
    {
        // On/off properties are set to false and amounts to zero, which is how an effect counts as
        // unused. OUTPUT GAIN needs no value here because its section is expected open anyway.
        auto preset = createPresetState ("Quiet");

        for (const auto* id : { "driveOnOff", "limiterOnOff" })
            preset.setProperty (id, false, nullptr);

        for (const auto* id : { "filterType", "phaserMix", "delayMix", "convReverbMix", "eqLowGain", "eqMidGain",
                                "eqHighGain", "distInputGain", "distOutputGain", "distFilterGain", "compressorMix" })
            preset.setProperty (id, 0, nullptr);

        preset.setProperty (IDs::chorusMix, 20.0, nullptr);
        preset.setProperty (IDs::reverbMix, 30.0, nullptr);
        return preset;
    }

    // googletest builds a new fixture for each test, so the constructor runs before every test
    // body.
    struct FXPanelFixture : public ::testing::Test
    {
        FXPanelFixture()
        {
            // The panel keeps its open and closed sections in this file. Left over from an earlier
            // test, it would override the defaults that depend on the preset.
            FXEditorPanel::getSectionStateFile().deleteFile();
        }

        std::unique_ptr<FXEditorPanel> makePanel()
        {
            auto made = std::make_unique<FXEditorPanel>();
            // The panel has no parent to size it, so it gets its bounds, and with them its layout,
            // from here.
            made->setSize (400, 1600);
            return made;
        }

        // As a member of the fixture it outlives the panels and presets that the test bodies
        // create.
        ScopedUndoHistory history;
    };
}

// With no remembered state, the preset's values alone decide which sections start open.
TEST_F (FXPanelFixture, SectionsStartOpenWhereTheirEffectIsInUse)
{
    auto panel = makePanel();
    EXPECT_TRUE (panel->getPropertyPanel().getSectionNames().isEmpty()); // nothing before a preset

    auto preset = makeQuietPreset();
    panel->setPresetState (preset);
    EXPECT_EQ (panel->getPropertyPanel().getSectionNames(), allTitles);
    EXPECT_EQ (openSections (panel->getPropertyPanel()), juce::StringArray ({ "CHORUS", "REVERB", "OUTPUT GAIN" }));

    // Each effect in use opens its section at the next build.
    const struct { const char* property; juce::var value; const char* title; } cases[] {
        { "driveOnOff", true, "DRIVE" },
        { "filterType", 2, "FILTER" },
        { "phaserMix", 1.0, "PHASER" },
        { "delayMix", 5.0, "DELAY" },
        { "convReverbMix", 5.0, "CONVOLUTION REVERB" },
        { "eqMidGain", -3.0, "EQUALIZER" },
        { "distFilterGain", 2.0, "DISTORTION" },
        { "limiterOnOff", true, "LIMITER" },
        { "compressorMix", 100.0, "COMPRESSOR" },
    };

    // Each case changes one property of a quiet preset and uses a new panel, so states carried
    // over from another build cannot open the section. The eqMidGain case of -3 shows that a
    // negative gain counts as in use too.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.property);
        auto other = makeQuietPreset();
        other.setProperty (c.property, c.value, nullptr);
        auto fresh = makePanel();
        fresh->setPresetState (other);
        EXPECT_TRUE (isOpen (fresh->getPropertyPanel(), c.title));
    }

    // chorusMix 0 and no remembered state: CHORUS is closed.
    auto noChorus = makeQuietPreset();
    // The quiet preset has a chorus mix of 20, so it must be set to zero to make CHORUS unused.
    noChorus.setProperty (IDs::chorusMix, 0.0, nullptr);
    auto fresh = makePanel();
    fresh->setPresetState (noChorus);
    EXPECT_FALSE (isOpen (fresh->getPropertyPanel(), "CHORUS"));
}

// Checks the rows' labels and ranges, then follows a slider change and a choice into the preset,
// with an undo of the slider change in between.
TEST_F (FXPanelFixture, SectionsHoldTheirRowsBoundToThePresetWithUndo)
{
    auto panel = makePanel();
    auto preset = makeQuietPreset();
    panel->setPresetState (preset);

    EXPECT_EQ (rowLabels (*panel, "DELAY"), juce::StringArray ({ "Mix", "Time", "Feedback", "Sync", "Division" }));
    EXPECT_EQ (rowLabels (*panel, "EQUALIZER").size(), 9);
    EXPECT_EQ (rowLabels (*panel, "COMPRESSOR").size(), 7);
    EXPECT_EQ (findRows (*panel).size(), 45); // every effect property of a chain preset but the visual EQ switch

    auto* time = dynamic_cast<ThumbSliderPropertyComponent*> (findRow (*panel, "DELAY", "Time"));
    // findRow returns null for a missing row and the cast returns null for another row type, so
    // this one check covers both.
    ASSERT_NE (time, nullptr);
    EXPECT_EQ (time->getSlider().getMaximum(), 3000.0);
    EXPECT_EQ (time->getSlider().getTextValueSuffix(), "mSecs");

    // The cutoff row is linear over the audible range, whatever the engine's mapping.
    auto* cutoff = dynamic_cast<ThumbSliderPropertyComponent*> (findRow (*panel, "FILTER", "Filter Cutoff"));
    ASSERT_NE (cutoff, nullptr);
    // 10010 lies midway between 20 and 20000: (10010 - 20) / (20000 - 20) = 9990 / 19980 = 0.5. A
    // skewed slider would put it elsewhere.
    EXPECT_NEAR (cutoff->getSlider().valueToProportionOfLength (10010.0), 0.5, 1.0e-6);

    const auto before = preset[IDs::delayTimeMSec];
    // Starts a transaction of its own, so that the undo below takes back this change and nothing
    // before it.
    VUndoManager::newTransaction ("Drag");
    // The synchronous notification runs the slider's listeners before setValue returns, so the
    // preset can be checked on the next line without pumping messages.
    time->getSlider().setValue (1234.5, juce::sendNotificationSync);
    EXPECT_NEAR (static_cast<double> (preset[IDs::delayTimeMSec]), 1234.5, 1.0e-3);
    VUndoManager::undoLast();
    EXPECT_EQ (preset[IDs::delayTimeMSec], before);

    auto* division = findRow (*panel, "DELAY", "Division");
    ASSERT_NE (division, nullptr);
    selectChoice (*division, 4);
    EXPECT_EQ (static_cast<int> (preset[IDs::delayDivision]), 4);
}

// Covers three kinds of row: a choice reports its parameter when its value changes, a toggle stays
// silent, and a slider reports when a drag starts.
TEST_F (FXPanelFixture, ChoiceRowsReportChangesAndToggleRowsDoNot)
{
    auto panel = makePanel();
    auto preset = makeQuietPreset();
    panel->setPresetState (preset);

    juce::Array<juce::Identifier> clicked;
    panel->onParameterClicked = [&clicked] (const juce::Identifier& id) { clicked.add (id); };

    auto* slope = findRow (*panel, "FILTER", "Filter Slope");
    ASSERT_NE (slope, nullptr);
    selectChoice (*slope, 2);
    EXPECT_EQ (clicked, juce::Array<juce::Identifier> ({ IDs::filterSlope }));
    EXPECT_EQ (static_cast<int> (preset[IDs::filterSlope]), 2);

    auto* sync = dynamic_cast<juce::BooleanPropertyComponent*> (findRow (*panel, "DELAY", "Sync"));
    ASSERT_NE (sync, nullptr);
    // The first child of JUCE's BooleanPropertyComponent is its toggle button.
    auto* button = dynamic_cast<juce::Button*> (sync->getChildComponent (0));
    ASSERT_NE (button, nullptr);
    // triggerClick only posts a message, so the click takes effect once messages are pumped.
    button->triggerClick();
    pumpMessages();
    // The one entry is still the filter slope from above.
    EXPECT_EQ (clicked.size(), 1);

    auto* drive = dynamic_cast<ThumbSliderPropertyComponent*> (findRow (*panel, "DRIVE", "Drive"));
    ASSERT_NE (drive, nullptr);
    // Calling an empty std::function would throw, so the handler is checked first.
    ASSERT_TRUE (drive->getSlider().onDragStart != nullptr);
    drive->getSlider().onDragStart();
    EXPECT_EQ (clicked.getLast(), IDs::drive);
}

TEST_F (FXPanelFixture, ExpandAllOpensEverySectionAndSavesTwelveLines)
{
    auto panel = makePanel();
    panel->setPresetState (makeQuietPreset());

    panel->getExpandAllButton().triggerClick();
    // The fixture deleted the file, so its appearance shows that the click was handled and the
    // states were saved.
    ASSERT_TRUE (pumpUntil ([&] { return FXEditorPanel::getSectionStateFile().existsAsFile(); }));
    EXPECT_EQ (openSections (panel->getPropertyPanel()), allTitles);

    juce::MemoryBlock bytes;
    ASSERT_TRUE (FXEditorPanel::getSectionStateFile().loadFileAsData (bytes));
    const auto text = bytes.toString();
    EXPECT_EQ (text.length(), (int) bytes.getSize()); // 8-bit text, no byte-order mark

    juce::StringArray lines;
    // Both characters act as separators, so every "\r\n" yields an empty token between them, and
    // removeEmptyStrings drops those before the lines are counted.
    lines.addTokens (text, "\r\n", {});
    lines.removeEmptyStrings();
    ASSERT_EQ (lines.size(), 12);
    // With the "\r\n" pairs removed, a remaining "\n" would be a line that ends without its "\r".
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    EXPECT_TRUE (text.endsWith ("\r\n"));

    for (const auto& title : allTitles)
        EXPECT_TRUE (lines.contains (title + "=1")) << title;

    panel->getCollapseAllButton().triggerClick();
    // The file already exists from the first click, so waiting for it would prove nothing. The
    // wait is on the sections instead.
    ASSERT_TRUE (pumpUntil ([&] { return openSections (panel->getPropertyPanel()).isEmpty(); }));
    EXPECT_TRUE (FXEditorPanel::getSectionStateFile().loadFileAsString().contains ("CHORUS=0"));
}

TEST_F (FXPanelFixture, RemembersSectionsFromItsFileAndSkipsLinesItCannotRead)
{
    // Written before the panel is made, so the states are there to be read. Spaces around a name
    // or value are ignored: "CHORUS = 0" still closes its section.
    writeSectionState (FXEditorPanel::getSectionStateFile(),
                       "CHORUS = 0\n"
                       "  DELAY=yes  \r\n"
                       "=0\n"
                       "OUTPUT GAIN\n"
                       "\n"
                       "REVERB=\xff\xfe\x01\n"
                       "LIMITER==1\n"
                       "garbage with no equals sign\n");

    auto panel = makePanel();
    panel->setPresetState (makeQuietPreset());

    const auto& props = panel->getPropertyPanel();
    EXPECT_FALSE (isOpen (props, "CHORUS"));     // "0" closes
    // DELAY and LIMITER are unused in the quiet preset and would start closed, so only the file
    // can have opened them. REVERB is in use, so its check shows that the odd bytes did not close
    // it.
    EXPECT_TRUE (isOpen (props, "DELAY"));       // anything else opens
    EXPECT_TRUE (isOpen (props, "REVERB"));      // even unreadable bytes
    EXPECT_TRUE (isOpen (props, "LIMITER"));     // "=1" after the first "="
    EXPECT_TRUE (isOpen (props, "OUTPUT GAIN")); // no "=": left at its default
    // Lines with an empty or unknown name add no sections.
    EXPECT_EQ (props.getSectionNames().size(), 12);
}

TEST_F (FXPanelFixture, ShownPresetIsNotRebuiltAndOpenStatesSurviveARebuild)
{
    auto panel = makePanel();
    auto preset = makeQuietPreset();
    panel->setPresetState (preset);

    // A SafePointer turns null when its component is deleted. With raw pointers, a rebuilt row
    // that happened to reuse an old address would look like the same row.
    juce::Array<juce::Component::SafePointer<juce::PropertyComponent>> before;
    for (auto* row : findRows (*panel))
        before.add (row);

    panel->setPresetState (preset);
    const auto after = findRows (*panel);
    // The loop below indexes both lists, so their sizes must match first.
    ASSERT_EQ (after.size(), before.size());

    for (int i = 0; i < before.size(); ++i)
        EXPECT_EQ (before[i].getComponent(), after[i]);

    // A section closed by hand stays closed when another preset is shown.
    auto& props = panel->getPropertyPanel();
    props.setSectionOpen (allTitles.indexOf ("CHORUS"), false);
    panel->setPresetState (makeQuietPreset());
    // The new preset has chorus in use and would open CHORUS by default, so the closed state must
    // have been carried over from the previous build.
    EXPECT_FALSE (isOpen (props, "CHORUS"));
    EXPECT_TRUE (isOpen (props, "REVERB"));

    // An invalid tree empties the panel.
    panel->setPresetState ({});
    EXPECT_TRUE (findRows (*panel).isEmpty());
}

TEST_F (FXPanelFixture, OpenSectionForParameterOpensTheSectionByKeyword)
{
    // The section follows from words in the parameter's name, in any letter case, and not from the
    // section that holds its row: distInputGain goes to OUTPUT GAIN and distFilterFrequency to
    // FILTER. convReverbMix also contains "reverb" but must reach the convolution section. An
    // empty title means that no section opens.
    const struct { const char* parameter; const char* title; } cases[] {
        { "distInputGain", "OUTPUT GAIN" },
        { "distFilterFrequency", "FILTER" },
        { "visualEQEnabled", "EQUALIZER" },
        { "ReverbMix", "REVERB" },
        { "REVERBSIZE", "REVERB" },
        { "convReverbMix", "CONVOLUTION REVERB" },
        { "phaserCenterFreq", "PHASER" },
        { "compressorKnee", "COMPRESSOR" },
        { "limiterOnOff", "LIMITER" },
        { "flangerMix", "" },
        { "tremoloRate", "" },
        { "autoPanDepth", "" },
        { "keyStart", "" },
    };

    auto panel = makePanel();
    panel->setPresetState (makeQuietPreset());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.parameter);
        // Closing everything first means that the list of open sections shows exactly what the
        // next call opened.
        panel->setAllSectionsOpen (false);
        panel->openSectionForParameter (c.parameter);

        const juce::String expected (c.title);
        // A StringArray made from an empty string would hold one empty entry and never equal an
        // empty list, hence the separate case.
        EXPECT_EQ (openSections (panel->getPropertyPanel()),
                   expected.isEmpty() ? juce::StringArray() : juce::StringArray (expected));

        if (expected.isNotEmpty())
        {
            // Opening a section this way also saves its state to the file.
            EXPECT_TRUE (FXEditorPanel::getSectionStateFile().loadFileAsString().contains (expected + "=1"));
        }
    }
}

TEST_F (FXPanelFixture, ButtonsAreLaidOutAroundThePanel)
{
    auto panel = makePanel();
    panel->setSize (300, 500);

    // From the top, 28 px of buttons and a 4 px gap put the property panel at 32. From the bottom,
    // two 30 px buttons start at 470 and 440, which leaves 440 - 32 = 408 px between them.
    EXPECT_EQ (panel->getExpandAllButton().getBounds(), juce::Rectangle<int> (4, 0, 100, 28));
    EXPECT_EQ (panel->getCollapseAllButton().getBounds(), juce::Rectangle<int> (110, 0, 100, 28));
    EXPECT_EQ (panel->getSendToPlaygroundButton().getBounds(), juce::Rectangle<int> (0, 470, 300, 30));
    EXPECT_EQ (panel->getSavePresetButton().getBounds(), juce::Rectangle<int> (0, 440, 300, 30));
    EXPECT_EQ (panel->getPropertyPanel().getBounds(), juce::Rectangle<int> (0, 32, 300, 408));

    // Narrow: the buttons shrink to what is left inside the 4-px margins.
    panel->setSize (150, 20);
    EXPECT_EQ (panel->getExpandAllButton().getBounds(), juce::Rectangle<int> (4, 0, 100, 20));
    // The button starts at x = 110 and must end 4 px before the right edge: 150 - 4 - 110 = 36.
    EXPECT_EQ (panel->getCollapseAllButton().getWidth(), 36);
    // The fixed parts need more than the 20 px available, so the height stops at zero and does not
    // go negative.
    EXPECT_EQ (panel->getPropertyPanel().getHeight(), 0);
}

TEST_F (FXPanelFixture, PressesOnSliderAndChoiceRowsReportTheirParameter)
{
    // The simulated mouse clicks go to a window on screen, so the test is skipped where there is
    // no display.
    if (! Velmora::Testing::hasDisplay())
        GTEST_SKIP() << "needs a display";

    auto panel = makePanel();
    panel->setSize (400, 700);
    auto preset = makeQuietPreset();
    panel->setPresetState (preset);
    // Only the two sections under test are opened again, which keeps their rows near the top of
    // the 700 px panel.
    panel->setAllSectionsOpen (false);
    panel->openSectionForParameter ("drive");
    panel->openSectionForParameter ("filterType");

    juce::Array<juce::Identifier> clicked;
    panel->onParameterClicked = [&clicked] (const juce::Identifier& id) { clicked.add (id); };

    auto* drive = dynamic_cast<ThumbSliderPropertyComponent*> (findRow (*panel, "DRIVE", "Drive"));
    auto* enabled = findRow (*panel, "DRIVE", "Enabled");
    auto* type = findRow (*panel, "FILTER", "Filter Type");
    ASSERT_TRUE (drive != nullptr && enabled != nullptr && type != nullptr);

    // Declared after the panel, so the window is gone before the panel it shows is destroyed.
    Velmora::Testing::FaceWindow window (*panel);
    Velmora::Testing::Mouse mouse;

    // On the slider: its drag start and the row's click listener.
    auto& slider = drive->getSlider();
    mouse.click (slider, slider.getLocalBounds().getCentre());
    pumpMessages();
    EXPECT_EQ (clicked, juce::Array<juce::Identifier> ({ IDs::drive, IDs::drive }));

    // On the row's label: the click listener only.
    clicked.clear();
    // x = 10 falls on the label at the left of the row, away from the slider.
    mouse.click (*drive, { 10, drive->getHeight() / 2 });
    mouse.click (*type, { 10, type->getHeight() / 2 });
    pumpMessages();
    EXPECT_EQ (clicked, juce::Array<juce::Identifier> ({ IDs::drive, IDs::filterType }));

    // Toggle rows report nothing, wherever they are pressed.
    clicked.clear();
    mouse.click (*enabled, { 10, enabled->getHeight() / 2 });
    // A quarter of the width right of the centre is three quarters across the row, on the side of
    // the toggle and not its label.
    mouse.click (*enabled, enabled->getLocalBounds().getCentre().translated (enabled->getWidth() / 4, 0));
    pumpMessages();
    EXPECT_TRUE (clicked.isEmpty());
}

TEST_F (FXPanelFixture, SendToPlaygroundHandsOverACopyOfTheChain)
{
    auto panel = makePanel();

    int sent = 0;
    juce::ValueTree received;
    juce::String receivedName;
    panel->onSendToPlayground = [&] (const juce::ValueTree& chain, const juce::String& name, bool flag)
    {
        ++sent;
        received = chain;
        receivedName = name;
        EXPECT_TRUE (flag);
    };

    panel->getSendToPlaygroundButton().triggerClick();
    // An event that should not happen cannot be waited for, so the queue is pumped once and the
    // count must still be zero.
    pumpMessages();
    EXPECT_EQ (sent, 0); // nothing shown, nothing sent

    auto preset = makeQuietPreset();
    panel->setPresetState (preset);
    panel->getSendToPlaygroundButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return sent == 1; }));
    EXPECT_EQ (receivedName, "Untitled FX");
    EXPECT_TRUE (received.isEquivalentTo (preset));
    // ValueTree's comparison asks whether both handles refer to the same data, while
    // isEquivalentTo compares content. Together the two checks show a separate copy with equal
    // values, so edits to one do not reach the other.
    EXPECT_NE (received, preset);
}
}
