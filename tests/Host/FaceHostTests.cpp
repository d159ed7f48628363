// SPDX-License-Identifier: GPL-3.0-or-later
// The plug-in's editor in a VST3 host, on an X display: the rendered default face and the
// missing-data message. Screenshots are kept among the test artefacts.
#include "FaceTestSupport.h"
#include "PluginTestSupport.h"
#include "Shared/VView.h"
#include "Support/PluginHost.h"
#include "Support/ImageFiles.h"
#include "Support/MessagePump.h"
#include "Support/TestEnvironment.h"

#include "Parameters/ColourText.h"
#include "Sampler/SamplerTestSupport.h"

#include <gtest/gtest.h>

namespace FaceHostTests
{
using namespace Velmora::Testing;

namespace
{
    // Sums the differences of red, green and blue and leaves alpha out. Eight steps in each
    // channel give 24 and still count as the same colour; nine give 27 and count as different, so
    // slight rounding in the drawing passes.
    bool differs (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
               + std::abs (a.getBlue() - b.getBlue()) > 24;
    }
}

// The project tree written to the container also supplies the expected size, background and
// bounds, so the checks follow the default face except where they name fixed numbers.
TEST (FaceInHost, DefaultFaceIsDrawnAtDesignSizeWithEveryElementWhereItsNodeSays)
{
    // GTEST_SKIP returns from the test body, so nothing below is set up without a display.
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    // Declared first so that it is destroyed last: window, plug-in and host go before the folder
    // their bundle lies in.
    TempFolder folder;
    const auto project = makeDefaultFaceProject();
    const auto bundle = copyBundle (builtInstrumentModule(), folder.getFile(), "FaceTest");
    ASSERT_TRUE (writeContainer (bundle.getChildFile ("Contents/Resources/PluginData.rom"), project));

    PluginHost host;
    juce::String error;
    auto plugin = host.load (bundle, error);
    ASSERT_NE (plugin, nullptr) << error;

    // Declared after the plug-in and so destroyed before it, as an editor has to be gone before
    // its processor.
    EditorWindow window (*plugin);
    ASSERT_NE (window.getEditor(), nullptr);

    const auto gui = project.getChildWithName (IDs::GUI);
    EXPECT_EQ (window.getEditor()->getWidth(), (int) gui[IDs::guiW]);
    EXPECT_EQ (window.getEditor()->getHeight(), (int) gui[IDs::guiH]);
    // Stops the test at another width, since the fixed point read further down belongs to a face
    // 1000 wide.
    ASSERT_EQ (window.getEditor()->getWidth(), 1000);

    const auto shot = window.snapshot();
    ASSERT_TRUE (shot.isValid());
    saveImage (shot, "face-default.png");

    const auto background = ColourText::toColour (gui[IDs::bgColor].toString());
    // A point that the default face leaves uncovered. Were the ground itself drawn wrongly, the
    // loop below would count bare ground as changed and take missing elements for drawn ones.
    EXPECT_FALSE (differs (shot.getPixelAt (620, 250), background));

    int elements = 0;

    for (const auto& node : gui)
    {
        if (node.hasType (IDs::LAYERS) || node.hasType (IDs::IMAGES))
            continue;

        // Clipped to the picture, so the pixel loops stay inside it and an element that overhangs
        // the edge is measured by its visible part.
        const auto bounds = VView::getNodeBounds (node).getIntersection (shot.getBounds());
        SCOPED_TRACE ((node.getType().toString() + " " + node[IDs::linkID].toString() + node[IDs::text].toString()
                       + " at " + bounds.toString()).toStdString());
        // Without this, most kinds would pass with no area at all: they would need 0 / 2 = 0
        // changed pixels and have 0.
        ASSERT_FALSE (bounds.isEmpty());
        ++elements;

        int changed = 0;

        for (int y = bounds.getY(); y < bounds.getBottom(); ++y)
            for (int x = bounds.getX(); x < bounds.getRight(); ++x)
                if (differs (shot.getPixelAt (x, y), background))
                    ++changed;

        // Text covers only part of a label; the keyboard, the analyser and the drop-downs have
        // six-digit (transparent) default colours and show their lines, keys and text over the
        // face; everything else fills most of its bounds.
        const auto area = bounds.getWidth() * bounds.getHeight();
        const auto seeThrough = node.hasType (IDs::LABEL) || node.hasType (IDs::KEYBOARD)
                             || node.hasType (IDs::ANALYZER) || node.hasType (IDs::DROPDOWN);
        // A 64 x 64 knob has 4096 pixels and needs 2048. A 120 x 24 label has 2880 and needs 28;
        // one of 10 x 20 would need 2, so the floor of 8 applies.
        const auto needed = seeThrough ? juce::jmax (8, area / 100) : area / 2;
        EXPECT_GE (changed, needed);
    }

    // Guards against a face with few or no children, for which the loop would pass with next to
    // nothing checked.
    EXPECT_GT (elements, 50);

    // The analyser's six-digit background is transparent: the face's colour shows through.
    const auto analyser = gui.getChildWithName (IDs::ANALYZER);
    // One point 20 pixels above the centre. The loop asked for some changed pixels within the
    // analyser; this asks that the space between its lines stays unchanged.
    const auto inside = VView::getNodeBounds (analyser).getCentre().translated (0, -20);
    EXPECT_FALSE (differs (shot.getPixelAt (inside.x, inside.y), background));
}

// Both cases must end alike: the plug-in loads, and its editor opens at a fixed size with a
// message in place of a face.
TEST (FaceInHost, WithoutAContainerTheEditorNamesTheDataFolder)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    TempFolder folder;

    // The flag shares its name with the helper function: c.writeContainer is the flag, the bare
    // call below is the function.
    struct Case { const char* label; bool writeContainer; };
    const Case cases[] = { { "no container", false }, { "container without a project", true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // NoFaceA and NoFaceB keep the two bundle copies apart in the one folder, and the two
        // screenshots as well.
        const auto name = juce::String ("NoFace") + (c.writeContainer ? "B" : "A");
        const auto bundle = copyBundle (builtInstrumentModule(), folder.getFile(), name);

        if (c.writeContainer)
        {
            // The root has a type other than a project's, so this case has a container to open but
            // no face to find in it.
            ASSERT_TRUE (writeContainer (bundle.getChildFile ("Contents/Resources/PluginData.rom"),
                                         juce::ValueTree ("NOT_A_PROJECT")));
        }

        // Made anew in each pass, so the first case's window, plug-in and host are gone before the
        // second bundle loads.
        PluginHost host;
        juce::String error;
        auto plugin = host.load (bundle, error);
        ASSERT_NE (plugin, nullptr) << error;

        EditorWindow window (*plugin);
        ASSERT_NE (window.getEditor(), nullptr);
        // The scan below is laid out around the middle of this size, (400, 300).
        EXPECT_EQ (window.getEditor()->getWidth(), 800);
        EXPECT_EQ (window.getEditor()->getHeight(), 600);

        const auto shot = window.snapshot();
        ASSERT_TRUE (shot.isValid());
        saveImage (shot, "face-missing-data-" + name + ".png");

        // Two lines of white text in the middle.
        int bright = 0;

        // Covers 600 x 80 pixels. Brightness is the strongest channel over 255, so 230 counts and
        // 229 does not, which leaves out the dimmer edges of the letters.
        for (int y = 260; y < 340; ++y)
            for (int x = 100; x < 700; ++x)
                if (shot.getPixelAt (x, y).getBrightness() > 0.9f)
                    ++bright;

        EXPECT_GT (bright, 100);
    }
}

// Plays one held note into a face built by hand, then polls pictures until meter, lamp, pad and
// analyser show it. The other elements are drawn for the saved picture and have no check of their
// own here.
TEST (FaceInHost, EveryRuntimeKindShowsWhatTheInstrumentPlays)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    TempFolder folder;
    const auto sampleFile = folder / "sine.wav";
    // One second of 1 kHz at half scale. 20 log10 (0.5) is about -6 dB, the level the meter check
    // counts on, and the pitch decides where the analyser's peak lies.
    ASSERT_TRUE (writeAudioFile (sampleFile, makeSine (1000.0, 48000.0, 48000, 1, 0.5f), 48000.0, 24));

    auto gui = createGUIState();
    gui.setProperty (IDs::guiW, 900, nullptr);
    gui.setProperty (IDs::guiH, 600, nullptr);
    gui.setProperty (IDs::bgImageOnOff, false, nullptr);
    gui.setProperty (IDs::bgColor, "ff202428", nullptr);

    const auto fill = [] (int w, int h, juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        image.clear (image.getBounds(), colour);
        return image;
    };

    // A strip meter of 10 frames, each lit a tenth more.
    juce::Image vu (juce::Image::ARGB, 30, 1500, true);
    {
        // The braces end g before the image is embedded, so the drawing is finished by then.
        juce::Graphics g (vu);
        g.fillAll (juce::Colour (0xff101010));
        g.setColour (juce::Colour (0xff00c0ff));

        // The bar of frame f stands on the frame's bottom edge. Frame 3 starts at 450, and its bar
        // runs from 555 to 600, 45 of 150 rows; frame 0 stays dark.
        for (int f = 0; f < 10; ++f)
            g.fillRect (4, f * 150 + 150 - f * 15, 22, f * 15);
    }

    juce::Image pad (juce::Image::ARGB, 200, 100, true);
    // Two 100 x 100 halves, dark and yellow. The pad check wants red above 200 and green above
    // 150, which the yellow half (255, 208) meets and the dark one (64, 64) does not.
    pad.clear ({ 0, 0, 100, 100 }, juce::Colour (0xff404040));
    pad.clear ({ 100, 0, 100, 100 }, juce::Colour (0xffffd000));

    // The nodes below refer to the images by these names, so a name changed here has to change
    // there too.
    embedImage (gui, "strip", makeKnobStrip (64, 32));
    embedImage (gui, "cap", makeSolidImage (30, 20, juce::Colours::lightgrey));
    embedImage (gui, "on", makeSolidImage (40, 40, juce::Colours::orange));
    embedImage (gui, "off", makeSolidImage (40, 40, juce::Colours::darkgrey));
    embedImage (gui, "meterOn", fill (30, 150, juce::Colour (0xff00ff00)));
    embedImage (gui, "meterOff", fill (30, 150, juce::Colour (0xff003000)));
    embedImage (gui, "lampOn", fill (40, 40, juce::Colour (0xffff2020)));
    embedImage (gui, "lampOff", fill (40, 40, juce::Colour (0xff301010)));
    embedImage (gui, "vu", vu);
    embedImage (gui, "pad", pad);

    // A ValueTree is a handle to shared data, so this changes the node passed in; returning it
    // lets the calls nest. The bounds set here replace those from the create functions.
    const auto at = [] (juce::ValueTree node, int x, int y, int w, int h)
    {
        node.setProperty (IDs::x, x, nullptr);
        node.setProperty (IDs::y, y, nullptr);
        node.setProperty (IDs::w, w, nullptr);
        node.setProperty (IDs::h, h, nullptr);
        return node;
    };
    // Runs outside at() in the nested calls, so its values are written last and win over both
    // earlier steps.
    const auto set = [] (juce::ValueTree node, std::initializer_list<std::pair<juce::Identifier, juce::var>> properties)
    {
        for (const auto& [name, value] : properties)
            node.setProperty (name, value, nullptr);

        return node;
    };

    gui.appendChild (at (createCustomKnobState (0, 0, 0, 0, 64, 64, {}, "strip", 64, 64, "Delay Mix", false), 20, 20, 64, 64), nullptr);
    gui.appendChild (at (createCustomFaderState (0, 0, 0, 0, 30, 150, "cap", {}, "Attack", false), 100, 20, 30, 150), nullptr);
    gui.appendChild (set (at (createButtonState (0, 0, 0, 0, 900, 600), 150, 20, 40, 40),
                          { { IDs::onImageName, "on" }, { IDs::offImageName, "off" }, { IDs::linkID, "Limiter On/Off" } }), nullptr);
    gui.appendChild (at (createLabelState (0, 0, 0, 0, 900, 600, 18.0, "Velmora"), 200, 20, 120, 24), nullptr);
    gui.appendChild (set (at (createStaticImageState (0, 0, 0, 0, 60, 60), 340, 20, 60, 60), { { IDs::staticImageName, "strip" } }), nullptr);
    gui.appendChild (set (at (createVendorButtonState (0, 0, 0, 0, 900, 600), 420, 20, 80, 30),
                          { { IDs::vendorName, "Thornquill" }, { IDs::vendorUrl, "https://thornquill.example" } }), nullptr);
    gui.appendChild (at (createCustomDropDownState (0, 0, 0, 0, 150, 24, "ffffffff", "263238", "ff8e989b", "ffffffff", "Preset Select"),
                         520, 20, 150, 24), nullptr);
    gui.appendChild (at (createCustomDropDownState (1, 0, 0, 0, 150, 24, "ffffffff", "263238", "ff8e989b", "ffffffff", "Synth Mode"),
                         520, 60, 150, 24), nullptr);
    gui.appendChild (set (at (createCustomDropDownState (2, 0, 0, 0, 150, 24, "ffffffff", "263238", "ff8e989b", "ffffffff", ""),
                              520, 100, 150, 24), { { IDs::presetType, 1 } }), nullptr);
    // Spans rows 200 to 349 and 60 dB. A level of -6 dB is 54 / 60 = 90 % of the range, which is
    // 135 lit rows, from 215 down.
    gui.appendChild (set (at (createMeterState (0, 0, 0, 0, 900, 600), 20, 200, 30, 150),
                          { { IDs::onImageName, "meterOn" }, { IDs::offImageName, "meterOff" }, { IDs::linkID, "R Out" },
                            { IDs::minReading, -60.0 }, { IDs::maxReading, 0.0 } }), nullptr);
    // The frame height has to match the strip drawn above: 1500 / 150 gives its 10 frames.
    gui.appendChild (set (at (createVUMeterState (0, 0, 0, 0, 900, 600), 60, 200, 30, 150),
                          { { IDs::stripImageName, "vu" }, { IDs::frameHeight, 150 }, { IDs::linkID, "Midi Monitor" },
                            { IDs::minReading, -60.0 }, { IDs::maxReading, 0.0 } }), nullptr);
    gui.appendChild (set (at (createMidiMeterState (0, 0, 0, 0, 900, 600), 110, 200, 40, 40),
                          { { IDs::onImageName, "lampOn" }, { IDs::offImageName, "lampOff" } }), nullptr);
    // The pad answers to note 60, the one played below.
    gui.appendChild (set (at (createDrumPadState (0, 0, 0, 0, 900, 600), 100, 270, 80, 80),
                          { { IDs::drumImageName, "pad" }, { IDs::midiNote, 60 }, { IDs::colorizeDrumPad, false } }), nullptr);
    // The scan in read uses this same rectangle, 511 x 200 at (200, 200), and looks for this pure
    // green.
    gui.appendChild (set (at (createSpectrumAnalyzerState (0, 0, 0, 0, 900, 600), 200, 200, 511, 200),
                          { { IDs::bgColor, "ff000000" }, { IDs::freqColor, "ff00ff00" } }), nullptr);
    gui.appendChild (set (at (createKeyboardState (0, 0, 0, 0, 900, 600), 0, 480, 900, 100),
                          { { IDs::keyRangeStart, 36 }, { IDs::keyRangeEnd, 84 }, { IDs::keyWidth, 0.25 },
                            { IDs::keynotMappedColor, "a0000000" } }), nullptr);

    auto project = createProjectState (gui);
    auto preset = project.getChildWithName (IDs::INSTRUMENT).getChildWithName (IDs::PRESET);
    // No attack, full sustain and no limiter, so the note stands at the sample's own level when
    // the meters read it.
    preset.setProperty (IDs::attack, 0.0, nullptr);
    preset.setProperty (IDs::sustain, 1.0, nullptr);
    preset.setProperty (IDs::limiterOnOff, 0, nullptr);
    auto sample = createSampleState (0, sampleFile, 60, 48, 72, 0, 127);
    // Length and ends equal the 48000 samples written to the file above.
    sample.setProperty (IDs::sampleLength, 48000, nullptr);
    sample.setProperty (IDs::sampleEnd, 48000.0, nullptr);
    sample.setProperty (IDs::loopEnd, 48000.0, nullptr);
    preset.getChildWithName (IDs::LAYER).appendChild (sample, nullptr);

    const auto bundle = copyBundle (builtInstrumentModule(), folder.getFile(), "EveryKind");

    {
        // The block ends the writer before the host loads the bundle that holds its container.
        Dadaduzo::Writer writer;
        juce::String error;
        ASSERT_TRUE (writer.open (bundle.getChildFile ("Contents/Resources/PluginData.rom"), 0x5eed1234u, false));
        ASSERT_TRUE (writer.addInstrument (project));
        ASSERT_TRUE (writer.addInstrumentSamples (project, error, {})) << error;
    }

    PluginHost host;
    juce::String error;
    auto plugin = host.load (bundle, error);
    ASSERT_NE (plugin, nullptr) << error;

    // The face is open (its meters reading) before the note starts; the note is held.
    EditorWindow window (*plugin);
    ASSERT_NE (window.getEditor(), nullptr);
    juce::MidiBuffer midi;
    // The cast picks the overload with a velocity of 0 to 127; the other takes a float from 0 to
    // 1.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);
    // The polling below renders no more audio, so the face has to show what this call left behind.
    PluginHost::render (*plugin, 20, midi);

    // The face reads the meters, lamps, pads and the analyser's capture on its own timer: the
    // picture that counts is the first that shows them, taken within a bound.
    struct Seen
    {
        bool meterBottom = false, meterHigh = false, lamp = false, pad = false;
        // 200 is one past the last row and means that no green was found, which fails both
        // analyser checks.
        int highest = 200, highestX = -1;   // the analyser line's top, and where
    };

    // Tells the lit meter (green 255) from the unlit one (green 48), and finds the analyser's
    // line.
    const auto isGreen = [] (juce::Colour c) { return c.getGreen() > 200 && c.getRed() < 80 && c.getBlue() < 80; };
    const auto read = [&isGreen] (const juce::Image& shot)
    {
        Seen seen;
        seen.meterBottom = isGreen (shot.getPixelAt (35, 345));
        // Row 230 is lit once 120 of the 150 rows are, which takes -12 dB, so the expected -6 dB
        // has room to spare.
        seen.meterHigh = isGreen (shot.getPixelAt (35, 230));   // 0.5 peak: about -6 dB, 90 % lit
        seen.lamp = shot.getPixelAt (130, 220).getRed() > 200;
        seen.pad = shot.getPixelAt (140, 310).getRed() > 200 && shot.getPixelAt (140, 310).getGreen() > 150;

        // Columns run from left to right and a row must be strictly higher to replace the last, so
        // a flat peak reports its leftmost column.
        for (int x = 0; x < 511; ++x)
            for (int y = 0; y < 200; ++y)
                if (isGreen (shot.getPixelAt (200 + x, 200 + y)) && y < seen.highest)
                {
                    seen.highest = y;
                    seen.highestX = x;
                }

        return seen;
    };

    // Declared outside the lambda so that after a timeout they hold the last attempt, and the
    // expectations tell which part was missing.
    juce::Image shot;
    Seen seen;
    // The face's timer runs on the message thread, so messages have to be dispatched while
    // waiting; a plain sleep would hold it up.
    pumpMessagesUntil ([&]
    {
        shot = window.snapshot();

        if (! shot.isValid())
            return false;

        seen = read (shot);
        // The same limits as in the expectations below, all met in one picture. Change them
        // together, or polling may stop at a picture the expectations refuse.
        return seen.meterBottom && seen.meterHigh && seen.lamp && seen.pad
               && seen.highest < 40 && std::abs (seen.highestX - 98) <= 6;
    }, 20000);

    ASSERT_TRUE (shot.isValid());
    saveImage (shot, "face-every-kind.png");

    // The meter is lit from the bottom, the lamp and the pad are on.
    EXPECT_TRUE (seen.meterBottom);
    EXPECT_TRUE (seen.meterHigh);
    EXPECT_TRUE (seen.lamp);
    EXPECT_TRUE (seen.pad);

    // The analyser's line rises well above its bottom somewhere near the left fifth (1 kHz).
    EXPECT_LT (seen.highest, 40);
    EXPECT_NEAR (seen.highestX, 98, 6);
}
}
