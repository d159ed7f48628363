// SPDX-License-Identifier: GPL-3.0-or-later
// The rendered face in use: an instrument with real samples, its face in a window, driven by
// synthesised mouse input. Notes from pads and keys reach the engine, knobs move parameters,
// drop-downs select presets and load FX chain presets, toggles show panels and the preset
// browser, and the meters and analysers draw what the processor plays.
#include "FaceTestFixture.h"
#include "FaceWindow.h"
#include "Sampler/SamplerTestSupport.h"
#include "Support/TestEnvironment.h"

#include "GUI/SpectrumAnalysis.h"
#include "Parameters/FXPresetFile.h"
#include "Parameters/TreeValues.h"
#include "Utils/FolderListing.h"

namespace FaceBehaviourTests
{
using namespace Velmora::Testing;

namespace
{
    constexpr double sampleRate = 48000.0;
    // One block lasts 512 / 48000 s, about 10.7 ms. The sample file, prepareToPlay and the
    // expected levels and frequencies below are all worked out from these four constants, so the
    // numbers in the tests change with them.
    constexpr int blockSize = 512;
    constexpr float sineLevel = 0.5f;
    constexpr double sineFrequency = 1000.0;

    juce::Image plainImage (int width, int height, juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        image.clear (image.getBounds(), colour);
        return image;
    }

    // A juce::ValueTree is a handle to a shared node, so this changes the node passed in and hands
    // the same one back, ready to be nested inside an appendChild call. The bounds set here
    // replace the zeros that callers pass to the create...State functions.
    juce::ValueTree withBounds (juce::ValueTree node, int x, int y, int w, int h)
    {
        node.setProperty (IDs::x, x, nullptr);
        node.setProperty (IDs::y, y, nullptr);
        node.setProperty (IDs::w, w, nullptr);
        node.setProperty (IDs::h, h, nullptr);
        return node;
    }

    // Two kinds of toggle are made through this. With an empty link and a panel id the button
    // switches that panel; with the link "presetBrowserToggle" and an empty panel id it switches
    // the preset browser.
    juce::ValueTree imageButton (const juce::String& link, const juce::String& panelId, int x, int y)
    {
        auto node = withBounds (createButtonState (0, 0, 0, 0, 800, 500), x, y, 40, 40);
        node.setProperty (IDs::onImageName, "on", nullptr);
        node.setProperty (IDs::offImageName, "off", nullptr);
        node.setProperty (IDs::linkID, link, nullptr);
        node.setProperty (IDs::panelId, panelId, nullptr);
        node.setProperty (IDs::toggle, true, nullptr);
        return node;
    }

    // The panel id is either that of a panel in the face, such as "p2", or the special id
    // "PRESET_BROWSER", which makes the label open the browser.
    juce::ValueTree toggleLabel (const juce::String& text, const juce::String& panelId, int x, int y)
    {
        auto node = withBounds (createLabelState (0, 0, 0, 0, 800, 500, 14.0, text), x, y, 80, 20);
        node.setProperty (IDs::panelId, panelId, nullptr);
        return node;
    }

    juce::ValueTree dropDown (const juce::String& link, int x, int y)
    {
        return withBounds (createCustomDropDownState (0, 0, 0, 0, 150, 24, "ffffffff", "263238", "ff8e989b", "ffffffff", link),
                           x, y, 150, 24);
    }

    // Stands in for the host's audio callback, on the test's own thread, and returns numBlocks *
    // 512 stereo samples joined end to end. The processor keeps its voices between calls, so a
    // note started before one call goes on through the next until it is released.
    juce::AudioBuffer<float> renderBlocks (VelmorAudioProcessor& processor, int numBlocks)
    {
        juce::AudioBuffer<float> output (2, numBlocks * blockSize);
        juce::AudioBuffer<float> block (2, blockSize);

        for (int i = 0; i < numBlocks; ++i)
        {
            // processBlock works in place, so without the clear the last block's output would go
            // in again as input. The MIDI buffer is new and empty in each round: what sounds can
            // only come from notes already held in the processor, such as those in its
            // keyboardState.
            block.clear();
            juce::MidiBuffer midi;
            processor.processBlock (block, midi);

            for (int ch = 0; ch < 2; ++ch)
                output.copyFrom (ch, i * blockSize, block, ch, 0, blockSize);
        }

        return output;
    }

    // This is the folder the FX drop-down itself reads, not one below the fixture's temporary
    // folder. The fixture deletes whatever the path resolves to, before and after each test.
    juce::File userFxFolder() { return VView::getFXPresetsUserFolder(); }

    // Returns void because ASSERT_TRUE needs that. A failed write ends only this helper; the
    // calling test runs on and then fails at its own checks. The parent folder is made first, so a
    // path such as "More/Lush.FXPRESET" works in an empty folder.
    void writeFxPreset (const juce::File& file, double delayMix)
    {
        auto preset = createPresetState ("fx");
        preset.setProperty (juce::Identifier (VView::getCanonicalParameterID ("Delay Mix")), delayMix, nullptr);
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (FXPresetFile::write (preset, file).wasOk());
    }

    /** The face under test, element by element (child positions after LAYERS and IMAGES). */
    enum Element
    {
        // The order has to match the appendChild calls in makeFace exactly, since control() looks
        // an element up by this position. Counting on from 2 gives panelKnob 6, drumPad 9,
        // fxDropDown 12 and analyser 16. An element added in the middle of the face needs its name
        // at the same place here.
        delayKnob = 2, attackFader, panelOne, panelTwo, panelKnob, panelOneButton, panelTwoLabel,
        drumPad, keyboard, presetDropDown, fxDropDown, browserButton, browserLabel, meter, analyser
    };

    // Supplies the project, the container and the prepared processor for the tests below. The
    // usual path is makeFace, then makeProject to give the presets something to play, then
    // loadWithSamples to store it all and load it back; the test then builds a VView on the
    // processor.
    class FaceBehaviour : public FaceFixture
    {
    protected:
        // Holds the sine file, which has to exist until loadWithSamples has packed it into the
        // container. As a member it lives as long as the test does.
        TempFolder folder;

        // The wipe makes the FX lists predictable: presets left by an earlier run would add items
        // and shift the indices the tests choose by.
        void SetUp() override
        {
            FaceFixture::SetUp();
            Velmora::Platform::deleteRecursively (userFxFolder());
        }

        void TearDown() override
        {
            Velmora::Platform::deleteRecursively (userFxFolder());
            FaceFixture::TearDown();
        }

        /** "Warm" plays a 1 kHz sine (level 0.5, root 60) on keys 36 to 72, "Bright" on keys
            60 to 84. */
        juce::ValueTree makeProject (const juce::ValueTree& gui)
        {
            const auto sampleFile = folder / "sine.wav";
            writeAudioFile (sampleFile, makeSine (sineFrequency, sampleRate, 48000, 1, sineLevel), sampleRate, 24);

            auto project = projectWith (gui);
            auto instrument = project.getChildWithName (IDs::INSTRUMENT);
            int presetIndex = 0;

            // Children of other types are skipped without counting, so presetIndex numbers the
            // presets alone: the first gets keys 36 to 72 and any later one keys 60 to 84. The two
            // ranges overlap from 60 to 72, so note 60 plays in both.
            for (auto preset : instrument)
            {
                if (! preset.hasType (IDs::PRESET))
                    continue;

                // An instant attack, full sustain and no limiter keep a held note at one steady
                // level, which the meter test needs in order to compare a reading with the samples
                // it rendered.
                preset.setProperty (IDs::attack, 0.0, nullptr);
                preset.setProperty (IDs::sustain, 1.0, nullptr);
                preset.setProperty (IDs::limiterOnOff, 0, nullptr);

                auto sample = presetIndex == 0 ? createSampleState (0, sampleFile, 60, 36, 72, 0, 127)
                                               : createSampleState (0, sampleFile, 60, 60, 84, 0, 127);
                // These lengths repeat the 48000 samples written to the file above and have to
                // change with it. At 48 samples a cycle the file holds exactly 1000 cycles, so it
                // ends at a cycle boundary; with no fades the level is the same from start to end.
                sample.setProperty (IDs::sampleLength, 48000, nullptr);
                sample.setProperty (IDs::sampleEnd, 48000.0, nullptr);
                sample.setProperty (IDs::loopEnd, 48000.0, nullptr);
                sample.setProperty (IDs::sampleFadein, 0.0, nullptr);
                sample.setProperty (IDs::sampleFadeout, 0.0, nullptr);
                preset.getChildWithName (IDs::LAYER).appendChild (sample, nullptr);
                ++presetIndex;
            }

            return project;
        }

        // The project reaches the processor only through the container file: it is written here,
        // and the processor built afterwards is given no project or path. Samples therefore pass
        // through the same packing and loading that an instrument in use goes through.
        std::unique_ptr<VelmorAudioProcessor> loadWithSamples (const juce::ValueTree& project)
        {
            {
                // The inner braces destroy the writer before the processor is built, so the
                // container is no longer held by it when it is to be read.
                Dadaduzo::Writer writer;
                juce::String error;
                container.getParentDirectory().createDirectory();
                // EXPECT is used here because ASSERT cannot be used in a function that returns a
                // value. After a failure the code goes on and still returns a processor, so the
                // first message in the log is the one to look at.
                EXPECT_TRUE (writer.open (container, 0x1234abcdu, false));
                EXPECT_TRUE (writer.addInstrument (project));
                EXPECT_TRUE (writer.addInstrumentSamples (project, error, {})) << error;
            }

            auto processor = std::make_unique<VelmorAudioProcessor> (PluginVariant::instrument);
            // Sample rate and block size have to be announced before the first processBlock, and
            // match the blocks that renderBlocks sends.
            processor->prepareToPlay (sampleRate, blockSize);
            return processor;
        }

        // Builds the 800 x 500 face that most tests share. Children are appended in the order of
        // Element, and elements that are clicked while they show are kept apart, so a click at the
        // centre of one does not land on another.
        static juce::ValueTree makeFace()
        {
            auto gui = makeGui (800, 500);
            // The meter images have the meter's own size and differ clearly in the green channel,
            // 255 when lit and 0 when not. The meter test tells lit rows from dark ones by that
            // alone.
            embedImage (gui, "pad", makeSolidImage (200, 100, juce::Colours::grey));
            embedImage (gui, "meterOn", plainImage (30, 150, juce::Colour (0xff00ff00)));
            embedImage (gui, "meterOff", plainImage (30, 150, juce::Colour (0xff000080)));

            gui.appendChild (withBounds (knob ("Delay Mix"), 20, 20, 60, 60), nullptr);
            gui.appendChild (withBounds (createCustomFaderState (0, 0, 0, 0, 30, 150, "cap", {}, "Attack", false), 100, 20, 30, 150), nullptr);
            // Both panels have the same bounds and the same group "g", so at most one of them is
            // meant to show at a time. The toggle test relies on the group.
            gui.appendChild (panel ("p1", 200, 20, 200, 150, "g"), nullptr);
            gui.appendChild (panel ("p2", 200, 20, 200, 150, "g"), nullptr);

            // The position is in the coordinates of the face, not of the panel; parentPanelId is
            // what puts the knob inside "p1".
            auto inPanel = withBounds (knob ("Layer 0 Gain", 0, 0, true), 220, 40, 60, 60);
            inPanel.setProperty (IDs::parentPanelId, "p1", nullptr);
            gui.appendChild (inPanel, nullptr);

            gui.appendChild (imageButton ({}, "p1", 420, 20), nullptr);
            gui.appendChild (toggleLabel ("Two", "p2", 420, 70), nullptr);

            auto pad = withBounds (createDrumPadState (0, 0, 0, 0, 800, 500), 20, 200, 80, 80);
            pad.setProperty (IDs::drumImageName, "pad", nullptr);
            pad.setProperty (IDs::midiNote, 60, nullptr);
            gui.appendChild (pad, nullptr);

            auto keys = withBounds (createKeyboardState (0, 0, 0, 0, 800, 500), 0, 420, 800, 80);
            // The keyboard spans the ranges of both presets, 36 to 72 and 60 to 84, so there are
            // keys outside the current preset's range whichever is selected. The colour for
            // unmapped keys is set so that any shading would show.
            keys.setProperty (IDs::keyRangeStart, 36, nullptr);
            keys.setProperty (IDs::keyRangeEnd, 84, nullptr);
            keys.setProperty (IDs::keyWidth, 0.2, nullptr);
            keys.setProperty (IDs::keynotMappedColor, "c0000000", nullptr);
            gui.appendChild (keys, nullptr);

            gui.appendChild (dropDown ("Preset Select", 500, 20), nullptr);
            auto fx = dropDown ({}, 500, 60);
            // With no link, it is this property that makes the drop-down list FX chain presets;
            // the one above lists the instrument's own presets through its link.
            fx.setProperty (IDs::presetType, 1, nullptr);
            gui.appendChild (fx, nullptr);

            gui.appendChild (imageButton ("presetBrowserToggle", {}, 700, 20), nullptr);
            gui.appendChild (toggleLabel ("Browse", "PRESET_BROWSER", 700, 70), nullptr);

            auto levelMeter = withBounds (createMeterState (0, 0, 0, 0, 800, 500), 130, 200, 30, 150);
            levelMeter.setProperty (IDs::onImageName, "meterOn", nullptr);
            levelMeter.setProperty (IDs::offImageName, "meterOff", nullptr);
            levelMeter.setProperty (IDs::linkID, "R Out", nullptr);
            // A range of 60 dB over a height of 150 px gives 2.5 px for each dB.
            levelMeter.setProperty (IDs::minReading, -60.0, nullptr);
            levelMeter.setProperty (IDs::maxReading, 0.0, nullptr);
            gui.appendChild (levelMeter, nullptr);

            auto spectrum = withBounds (createSpectrumAnalyzerState (0, 0, 0, 0, 800, 500), 200, 200, 511, 200);
            // Black behind a pure green line lets the test find the curve by looking at the green
            // channel only.
            spectrum.setProperty (IDs::bgColor, "ff000000", nullptr);
            spectrum.setProperty (IDs::freqColor, "ff00ff00", nullptr);
            gui.appendChild (spectrum, nullptr);
            return gui;
        }
    };
}

TEST_F (FaceBehaviour, APressedPadOrKeyPlaysInTheNextBlock)
{
    // Mouse input needs the face in a real window, so the tests that click or drag are skipped
    // without a display. Those that only build a view and take snapshots of it run anywhere.
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    auto processor = loadWithSamples (makeProject (makeFace()));
    VView view (*processor);
    ASSERT_TRUE (view.isConstructed());
    // Locals are destroyed in reverse order, so the mouse and window go before the view and the
    // view before the processor. Keep the declarations in this order, as each one refers to those
    // above it.
    FaceWindow window (view);
    Mouse mouse;

    // The silence is checked first, so that sound found later can only come from the click.
    EXPECT_LT (renderBlocks (*processor, 2).getMagnitude (0, 2 * blockSize), 1.0e-6f);

    ASSERT_EQ (view.getDrumPads().size(), 1u);
    auto& pad = *view.getDrumPads()[0];
    auto& pianoKeys = *view.getKeyboards()[0];
    const auto keyCentre = pianoKeys.getRectangleForKey (64).getCentre().toInt().translated (0, 10);

    // The notes differ, so one case cannot pass on the other's note, and both lie within 36 to 72,
    // the range of the preset selected at the start.
    struct Case { const char* label; juce::Component* target; juce::Point<int> where; int note; };
    const Case cases[] = { { "drum pad", &pad, pad.getLocalBounds().getCentre(), 60 },
                           { "keyboard key", &pianoKeys, keyCentre, 64 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        mouse.move (*c.target, c.where);
        mouse.down (*c.target, c.where);
        EXPECT_TRUE (processor->keyboardState.isNoteOn (1, c.note));

        const auto sounding = renderBlocks (*processor, 2);
        // Two blocks are rendered but only the first 512 samples of the left channel are measured:
        // the note has to be heard in the very next block. The threshold is a tenth of the sine's
        // level, which leaves room for gain changes along the way.
        EXPECT_GT (sounding.getMagnitude (0, 0, blockSize), 0.05f);

        mouse.up (*c.target, c.where);
        // The press is checked on channel 1, the release on all sixteen: the mask 0xffff has one
        // bit for each channel, so a note left hanging on any of them is found.
        EXPECT_FALSE (processor->keyboardState.isNoteOnForChannels (0xffff, c.note));

        // Let the release finish before the next case.
        renderBlocks (*processor, 200);
        pumpMessages (50);
    }
}

TEST_F (FaceBehaviour, DraggingAKnobOrFaderMovesItsParameter)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    auto processor = loadWithSamples (makeProject (makeFace()));
    VView view (*processor);
    FaceWindow window (view);
    Mouse mouse;

    struct Case { const char* label; Element element; const char* link; };
    const Case cases[] = { { "rotary knob, dragged upwards", delayKnob, "Delay Mix" },
                           { "vertical fader, dragged upwards", attackFader, "Attack" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Asking for the base class juce::Slider lets one loop handle the rotary knob and the
        // fader alike.
        auto& slider = control<juce::Slider> (view, *processor, c.element);
        auto* parameter = processor->parameters.getParameter (VView::getCanonicalParameterID (c.link));
        ASSERT_NE (parameter, nullptr);

        // Starting low leaves room to move up. The pump lets the slider follow the parameter
        // before the drag begins, and the value is read back rather than taken as 0.1, so any
        // rounding by the parameter's range is allowed for.
        parameter->setValueNotifyingHost (0.1f);
        pumpMessages (50);
        const auto before = parameter->getValue();

        const auto centre = slider.getLocalBounds().getCentre();
        // The y axis points down, so -60 is a drag of 60 px upwards.
        mouse.drag (slider, centre, centre.translated (0, -60));
        pumpMessages (50);

        EXPECT_GT (parameter->getValue(), before + 0.1f);
        // Both sides are proportions from 0 to 1, not values in units. They agree only if the
        // slider has the same range and skew as the parameter, so this checks the binding as well
        // as the movement.
        EXPECT_NEAR (slider.valueToProportionOfLength (slider.getValue()), parameter->getValue(), 0.01);

        // The preset holds what the parameter says.
        const auto stored = TreeValues::getFloat (processor->getCurrentPreset()->getPresetState(),
                                                  juce::Identifier (VView::getCanonicalParameterID (c.link)));
        // The preset stores real units, hence the conversion. The tolerance grows with the value:
        // 0.01 at 0, but 0.51 at 50, since a normalised float loses more when it is scaled to a
        // wide range.
        EXPECT_NEAR (stored, parameter->convertFrom0to1 (parameter->getValue()), 0.01f * (1.0f + std::abs (stored)));
    }
}

TEST_F (FaceBehaviour, ChoosingAPresetInTheDropDownRebuildsTheControlsForIt)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    auto processor = loadWithSamples (makeProject (makeFace()));
    VView view (*processor);
    FaceWindow window (view);
    Mouse mouse;

    auto& presets = control<VDropDown> (view, *processor, presetDropDown);
    ASSERT_EQ (presets.getNumItems(), 2);
    EXPECT_EQ (presets.getText(), "Warm");

    // "Warm" maps keys 36 to 72, but the processor's list of mapped notes stays empty: no key
    // is shaded, whatever the keyboard's colour for unmapped keys says.
    auto& pianoKeys = *view.getKeyboards()[0];
    EXPECT_FALSE (pianoKeys.isShadedAsNotMapped (40));
    EXPECT_FALSE (pianoKeys.isShadedAsNotMapped (80));

    // Watched rather than compared by address: the new knob may well be built where the old
    // one was freed.
    const juce::Component::SafePointer<juce::Component> oldKnob (view.getKnobs()[0].get());
    // The counts are compared after the change: a higher number would mean that old controls or
    // attachments were left behind, a lower one that some were not rebuilt.
    const auto knobsBefore = view.getKnobs().size();
    const auto attachmentsBefore = view.getNumSliderAttachments();

    // The index counts from 0, so 1 is the second item, "Bright".
    chooseFromDropDown (mouse, presets, 1);
    EXPECT_EQ (processor->getInstrumentParameters()->getSelectedPresetIndex(), 1);
    EXPECT_EQ (presets.getText(), "Bright");

    // Knobs and faders are made again and bound to the new preset; the one in the panel is
    // back inside it, and the panels are in their design state.
    EXPECT_EQ (view.getKnobs().size(), knobsBefore);
    EXPECT_EQ (view.getNumSliderAttachments(), attachmentsBefore);
    EXPECT_EQ (oldKnob.getComponent(), nullptr) << "the old knob is gone";
    EXPECT_NE (view.getKnobs()[0].get(), nullptr);
    auto& rebuilt = control<VKnob> (view, *processor, panelKnob);
    EXPECT_EQ (rebuilt.getParentComponent(), view.getContainer ("p1"));
    EXPECT_EQ (view.getContainerOf (&rebuilt), "p1");
    // Bounds are relative to the parent. The knob was designed at (220, 40) on the face and its
    // panel at (200, 20), which leaves (20, 20) inside the panel. A rebuild that forgot the offset
    // would give (220, 40).
    EXPECT_EQ (rebuilt.getBounds(), juce::Rectangle<int> (20, 20, 60, 60));
    EXPECT_TRUE (view.getContainer ("p1")->isVisible());

    // The rebuilt knob moves the new preset.
    auto& delay = control<VKnob> (view, *processor, delayKnob);
    // The notification is sent synchronously, so listeners have heard of the change when this
    // returns; the pump serves whatever is passed on through the message queue.
    delay.setValue (33.0, juce::sendNotificationSync);
    pumpMessages (50);
    EXPECT_NEAR (TreeValues::getDouble (processor->getCurrentPreset()->getPresetState(),
                                        juce::Identifier (VView::getCanonicalParameterID ("Delay Mix"))), 33.0, 0.5);

    // "Bright" maps keys 60 to 84: still nothing is shaded, and the white keys look alike.
    EXPECT_FALSE (pianoKeys.isShadedAsNotMapped (40));
    EXPECT_FALSE (pianoKeys.isShadedAsNotMapped (80));

    // The picture covers just the keyboard, so its pixels have the same origin as the key
    // rectangles and need no offset.
    const auto shot = view.createComponentSnapshot (pianoKeys.getBoundsInParent());
    const auto whiteKeyPixel = [&] (int note)
    {
        const auto centre = pianoKeys.getRectangleForKey (note).getCentre().toInt();
        // Reading 8 px above the bottom edge, row 72 of 80, stays clear of the black keys and of
        // the label area in the middle of a key.
        return shot.getPixelAt (centre.x, pianoKeys.getHeight() - 8).getBrightness();
    };
    // Under "Bright" note 40 lies outside the mapped range and note 79 inside it, and both are
    // white keys. Any shading of unmapped keys would show as a difference in brightness.
    EXPECT_NEAR (whiteKeyPixel (40), whiteKeyPixel (79), 0.05f);
}

TEST_F (FaceBehaviour, AnFxPresetChoiceLoadsTheListedFileIntoTheSelectedPreset)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    // Only FX chain presets are offered, from subfolders too, although the instrument has
    // presets of its own.
    writeFxPreset (userFxFolder().getChildFile ("Airy.fxpreset"), 12.0);
    // The subfolder and the upper-case extension are deliberate: the listing has to go down into
    // folders and ignore case. The text file below must be left out, which makes two items in all.
    writeFxPreset (userFxFolder().getChildFile ("More/Lush.FXPRESET"), 77.0);
    userFxFolder().getChildFile ("notes.txt").replaceWithText ("not a preset");

    auto processor = loadWithSamples (makeProject (makeFace()));
    VView view (*processor);
    FaceWindow window (view);
    Mouse mouse;

    auto& fx = control<VDropDown> (view, *processor, fxDropDown);
    ASSERT_EQ (fx.getNumItems(), 2);
    EXPECT_EQ (fx.getItemText (0), "Airy");
    EXPECT_EQ (fx.getItemText (1), "Lush");
    // In a juce::ComboBox the id 0 means that nothing is selected, which is when the placeholder
    // text shows.
    EXPECT_EQ (fx.getSelectedId(), 0);
    EXPECT_EQ (fx.getTextWhenNothingSelected(), "Select FX Preset");

    // The second preset is selected first, so that a load that went to the first preset by mistake
    // would be noticed.
    processor->getInstrumentParameters()->selectPreset (1);
    pumpMessages (50);

    chooseFromDropDown (mouse, fx, 1);
    const auto delayMixId = juce::Identifier (VView::getCanonicalParameterID ("Delay Mix"));
    // The stored value comes straight from the file, so the tolerance is tiny. The parameter and
    // knob checks below allow 0.5, because those values have been through a normalised float and
    // the control's own steps.
    EXPECT_NEAR (TreeValues::getDouble (processor->getCurrentPreset()->getPresetState(), delayMixId), 77.0, 1.0e-6);
    EXPECT_EQ (processor->getInstrumentParameters()->getSelectedPresetIndex(), 1);

    // The other preset is untouched; the host parameter and the knob show the loaded value.
    EXPECT_NE (TreeValues::getDouble (processor->getInstrumentParameters()->getAllPresets()[0]->getPresetState(), delayMixId), 77.0);
    auto* parameter = processor->parameters.getParameter (delayMixId.toString());
    EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValue()), 77.0f, 0.5f);
    EXPECT_NEAR (control<VKnob> (view, *processor, delayKnob).getValue(), 77.0, 0.5);
}

TEST_F (FaceBehaviour, AnFxSelectorWithoutUserPresetsListsTheFactoryFolder)
{
    const auto factory = VView::getFXPresetsFactoryFolder ("Thornquill", "Velmora");
    // The loop below deletes this folder with all it holds, so the test stops here if the path
    // does not lie under the user's documents. Keep this check ahead of the first deletion.
    ASSERT_TRUE (factory.isAChildOf (Velmora::Platform::getFolder (Velmora::Platform::Folder::userDocuments)));

    struct Case { const char* label; bool withFactoryPreset; int items; const char* firstItem; };
    const Case cases[] = { { "a factory preset", true, 1, "Deep" },
                           { "no preset anywhere", false, 1, "No FX Presets" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Both cases start from a fresh folder, or "Deep" from the first would still be listed in
        // the second. The text file keeps the folder from being empty while offering nothing to
        // load. The user folder is already gone, deleted in SetUp, which is what brings the
        // factory folder into play.
        Velmora::Platform::deleteRecursively (factory);
        factory.createDirectory();
        factory.getChildFile ("readme.txt").replaceWithText ("not a preset");

        if (c.withFactoryPreset)
            writeFxPreset (factory.getChildFile ("Deep.fxpreset"), 64.0);

        auto processor = loadWithSamples (makeProject (makeFace()));
        VView view (*processor);
        auto& fx = control<VDropDown> (view, *processor, fxDropDown);
        // Both cases expect one item, so the count alone does not tell them apart; the text does.
        // Without presets the single item is a notice, not a file.
        ASSERT_EQ (fx.getNumItems(), c.items);
        EXPECT_EQ (fx.getItemText (0), c.firstItem);

        // In the second case this chooses the notice itself, which must load nothing: the delay
        // mix does not become 64 and the selected preset stays the first.
        fx.setSelectedItemIndex (0, juce::sendNotificationSync);
        const auto delayMix = TreeValues::getDouble (processor->getCurrentPreset()->getPresetState(),
                                                     juce::Identifier (VView::getCanonicalParameterID ("Delay Mix")));
        EXPECT_EQ (delayMix == 64.0, c.withFactoryPreset);
        EXPECT_EQ (processor->getInstrumentParameters()->getSelectedPresetIndex(), 0);
    }

    // TearDown deletes only the user folder, so the factory folder has to be removed here.
    Velmora::Platform::deleteRecursively (factory);
}

TEST_F (FaceBehaviour, TogglesShowAndHidePanelsAndTheBrowser)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    auto processor = loadWithSamples (makeProject (makeFace()));
    VView view (*processor);
    FaceWindow window (view);
    Mouse mouse;

    auto* one = view.getContainer ("p1");
    auto* two = view.getContainer ("p2");
    auto& oneButton = control<VButton> (view, *processor, panelOneButton);
    auto& twoLabel = control<VLabel> (view, *processor, panelTwoLabel);
    auto& knobInOne = control<VKnob> (view, *processor, panelKnob);
    ASSERT_NE (one, nullptr);
    ASSERT_NE (two, nullptr);

    // No button of the group is on in the design: the group's first panel shows, its button on.
    EXPECT_TRUE (one->isVisible());
    EXPECT_FALSE (two->isVisible());
    EXPECT_TRUE (oneButton.getToggleState());

    // The steps run on from one another, each starting in the state the last one left, so they
    // cannot be reordered alone. The last step shows that a group may end with no panel showing:
    // the label hides "p2" and "p1" does not come back.
    struct Step { const char* label; juce::Component* target; bool oneShown, twoShown, buttonOn; };
    const Step steps[] = {
        { "the button switches its panel off", &oneButton, false, false, false },
        { "and on", &oneButton, true, false, true },
        { "the label flips its panel on, hiding the group's other", &twoLabel, false, true, false },
        { "the button shows its panel and hides the label's", &oneButton, true, false, true },
        { "the label again", &twoLabel, false, true, false },
        { "and once more", &twoLabel, false, false, false },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.label);
        mouse.click (*step.target, step.target->getLocalBounds().getCentre());
        pumpMessages (20);
        EXPECT_EQ (one->isVisible(), step.oneShown);
        EXPECT_EQ (two->isVisible(), step.twoShown);
        // isShowing is true only if the component and all its parents are visible, so the knob is
        // seen to follow its panel without being switched itself.
        EXPECT_EQ (knobInOne.isShowing(), step.oneShown);
        EXPECT_EQ (oneButton.getToggleState(), step.buttonOn);
    }

    // The pop-over browser: opened by its toggle, over the whole face.
    auto& toggle = control<VButton> (view, *processor, browserButton);
    // The browser is made on the first request, so the pointer is null until then. Later openings
    // show the same object again, which is why the pointer taken below can be used to the end of
    // the test.
    EXPECT_EQ (view.getPresetBrowser(), nullptr);
    mouse.click (toggle, toggle.getLocalBounds().getCentre());
    auto* browser = view.getPresetBrowser();
    ASSERT_NE (browser, nullptr);
    EXPECT_TRUE (browser->isVisible());
    EXPECT_EQ (browser->getBounds(), view.getLocalBounds());
    EXPECT_TRUE (toggle.getToggleState());

    // Asked again while it shows, it stays.
    view.showPresetBrowser (&toggle);
    EXPECT_TRUE (browser->isVisible());

    // A click beside its panel (over the toggle) closes it and switches the toggle off; that
    // switch does not open it again.
    const auto besideThePanel = view.getLocalPoint (&toggle, toggle.getLocalBounds().getCentre());
    // The browser has the bounds of the whole view, so a point in the view's coordinates is also
    // one in the browser's. If the layout ever put the toggle under the panel, the click would not
    // count as beside it, and the test stops here.
    ASSERT_FALSE (browser->getPanelBounds().contains (besideThePanel));
    mouse.click (view, besideThePanel);
    pumpMessages (50);
    EXPECT_FALSE (browser->isVisible());
    EXPECT_FALSE (toggle.getToggleState());

    // The label opens the same browser; a double click on a preset selects it and closes it.
    auto& label = control<VLabel> (view, *processor, browserLabel);
    mouse.click (label, label.getLocalBounds().getCentre());
    EXPECT_EQ (view.getPresetBrowser(), browser);
    EXPECT_TRUE (browser->isVisible());

    auto& list = browser->getPresetList();
    ASSERT_EQ (list.getModel()->getNumRows(), 2);
    // With true, the row's position is given relative to the list's own top left corner, which is
    // what a click aimed at the list needs. Row 1 is the preset with index 1.
    const auto row = list.getRowPosition (1, true).getCentre();
    mouse.doubleClick (list, row);
    pumpMessages (50);
    EXPECT_EQ (processor->getInstrumentParameters()->getSelectedPresetIndex(), 1);
    EXPECT_FALSE (browser->isVisible());
}

TEST_F (FaceBehaviour, EveryBrowserToggleFollowsTheBrowserWhicheverOpenedIt)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    auto processor = loadWithSamples (makeProject (makeFace()));
    VView view (*processor);
    FaceWindow window (view);
    Mouse mouse;

    auto& toggle = control<VButton> (view, *processor, browserButton);
    auto& label = control<VLabel> (view, *processor, browserLabel);

    // The label opens the browser first; the toggle shows it open.
    mouse.click (label, label.getLocalBounds().getCentre());
    auto* browser = view.getPresetBrowser();
    ASSERT_NE (browser, nullptr);
    EXPECT_TRUE (browser->isVisible());
    // The toggle was never clicked here; it has to learn of the opening from the browser.
    EXPECT_TRUE (toggle.getToggleState());

    const auto besideThePanel = view.getLocalPoint (&toggle, toggle.getLocalBounds().getCentre());

    // Each round: closed beside its panel (the toggle goes off), then one click opens it.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        mouse.click (view, besideThePanel);
        pumpMessages (50);
        EXPECT_FALSE (browser->isVisible());
        EXPECT_FALSE (toggle.getToggleState());

        // A toggle whose state had stayed on after the browser closed would use up this click on
        // switching itself off. The second round checks that the state is still in step after the
        // toggle itself has opened the browser.
        mouse.click (toggle, toggle.getLocalBounds().getCentre());
        pumpMessages (20);
        EXPECT_TRUE (browser->isVisible());
        EXPECT_TRUE (toggle.getToggleState());
    }
}

TEST_F (FaceBehaviour, MetersAndAnalysersDrawTheLevelAndFrequencyPlayed)
{
    // No window is needed: audio is rendered by hand, the message loop is pumped so that the
    // meters and analyser pick it up, and their pixels are read from a snapshot. The order
    // matters, since what is drawn must be the steady part of the note.
    auto processor = loadWithSamples (makeProject (makeFace()));
    VView view (*processor);
    ASSERT_EQ (view.getMeters().size(), 1u);
    ASSERT_EQ (view.getAnalyzers().size(), 1u);

    const auto meterBounds = view.getMeters()[0]->getBoundsInParent();
    const auto analyserBounds = view.getAnalyzers()[0]->getBoundsInParent();

    // The meters' first reads size the processor's level window; only then are whole blocks kept.
    pumpMessages (50);

    // Note 60 is the sample's root, so the sine plays at its recorded 1000 Hz. The note is set
    // directly on the keyboard state and is held to the end of the test.
    processor->keyboardState.noteOn (1, 60, 1.0f);
    const auto output = renderBlocks (*processor, 8);

    // The first capture holds the note's start: hand it back unseen and take a steady one.
    processor->analyser.releaseBlock();
    renderBlocks (*processor, 8);
    const auto steady = renderBlocks (*processor, 1);

    float peak = 0.0f;

    // A cycle of 1 kHz is 48 samples long at 48 kHz, so the last 50 samples contain a whole cycle
    // and with it the true peak, as late in the note as possible.
    for (int i = blockSize - 50; i < blockSize; ++i)
        peak = std::max (peak, std::abs (steady.getSample (0, i)));

    const auto levelDb = juce::Decibels::gainToDecibels (peak);

    // The meters poll on a timer: on a busy machine the last block may take many ticks to show.
    pumpMessages (150);
    const auto deadline = juce::Time::getMillisecondCounter() + 15000;

    // The loop ends as soon as the meter agrees, or after 15 s. Running out of time is not
    // reported here but by the check of the peak level below.
    while (std::abs (view.getMeters()[0]->getPeakLevel() - levelDb) > 0.1f && juce::Time::getMillisecondCounter() < deadline)
        pumpMessages (50);

    // No capture is left waiting, so the analyser has taken the steady one and the snapshot shows
    // it.
    ASSERT_EQ (processor->analyser.getReadyBlock(), nullptr);
    // The level has to lie inside the meter's range, away from both ends; at an end, a clamped
    // reading could pass for a correct one.
    ASSERT_GT (levelDb, -30.0f);
    ASSERT_LT (levelDb, 0.0f);
    EXPECT_NEAR (measurePeakFrequency (output.getReadPointer (0), 1024, sampleRate, 12), sineFrequency, 15.0);

    const auto shot = view.createComponentSnapshot (view.getLocalBounds());

    // Meter: the lit share (green) is the level's share of -60..0 dB, from the bottom.
    int lit = 0;

    for (int y = meterBounds.getY(); y < meterBounds.getBottom(); ++y)
        if (shot.getPixelAt (meterBounds.getCentreX(), y).getGreen() > 200)
            ++lit;

    EXPECT_NEAR (view.getMeters()[0]->getPeakLevel(), levelDb, 0.1f);
    // A level of -6 dB, for example, is 54 / 60 of the range and lights 135 of the 150 rows.
    EXPECT_NEAR (lit, (levelDb + 60.0f) / 60.0f * (float) meterBounds.getHeight(), 3.0f);
    // The count does not say where the lit rows are; a lit pixel near the bottom edge shows that
    // the bar grows upwards.
    EXPECT_GT (shot.getPixelAt (meterBounds.getCentreX(), meterBounds.getBottom() - 2).getGreen(), 200);

    // Analyser: the highest point of the line lies over the bins nearest 1 kHz, at the sine's
    // level (a sine of amplitude A reads 20 log10 (A / 2) dB with the normalised window).
    int peakX = -1, peakY = analyserBounds.getHeight();

    for (int x = 0; x < analyserBounds.getWidth(); ++x)
    {
        for (int y = 0; y < analyserBounds.getHeight(); ++y)
        {
            const auto pixel = shot.getPixelAt (analyserBounds.getX() + x, analyserBounds.getY() + y);

            // Smaller y is higher up. As rows are read from the top, the first green pixel in a
            // column is its highest, and the strict comparison keeps the leftmost column when
            // several reach the same height.
            if (pixel.getGreen() > 100 && y < peakY)
            {
                peakX = x;
                peakY = y;
            }
        }
    }

    // A bin's frequency is its number times sampleRate / fftSize, so 1 kHz lies at fftSize / 48,
    // in general between two bins. That is why points up to one bin away on either side are
    // accepted.
    const auto exactBin = sineFrequency / sampleRate * SpectrumBlockSource::fftSize;
    int firstPoint = -1, lastPoint = -1;

    for (int point = 0; point < VSpectrumAnalyzer::numPoints; ++point)
    {
        if (std::abs (SpectrumFrameComputer::binForPoint (point) - exactBin) < 1.0)
        {
            // Several neighbouring points can fall on the same few bins, so the first and last of
            // them are kept as a range. The assertion below makes sure there was at least one.
            if (firstPoint < 0)
                firstPoint = point;

            lastPoint = point;
        }
    }

    ASSERT_GE (firstPoint, 0);
    EXPECT_GE (peakX, firstPoint - 2);   // the analyser is 511 px wide: one point per pixel
    EXPECT_LE (peakX, lastPoint + 2);

    const auto expectedDb = juce::Decibels::gainToDecibels (peak / 2.0f);
    const auto height = (float) analyserBounds.getHeight();
    // The scale runs from -100 dB at the bottom to 0 dB at the top. An amplitude of 0.5 reads 20
    // log10 (0.25), about -12 dB, and so lies 88 % of the way up: y is about 24 in a height of
    // 200.
    const auto expectedY = height - (expectedDb + 100.0f) / 100.0f * height;
    EXPECT_NEAR ((float) peakY, expectedY, 0.02f * height + 2.0f);   // within about 2 dB
}

TEST_F (FaceBehaviour, ImpossibleNodeValuesAreDrawnWithoutFault)
{
    auto gui = makeGui();
    embedImage (gui, "vu", plainImage (20, 100, juce::Colours::green));

    // A meter whose range has no width lights fully at or above its one reading.
    auto flatMeter = withBounds (createMeterState (0, 0, 0, 0, 800, 500), 10, 10, 20, 100);
    flatMeter.setProperty (IDs::onImageName, "on", nullptr);
    flatMeter.setProperty (IDs::offImageName, "off", nullptr);
    flatMeter.setProperty (IDs::linkID, "R Out", nullptr);
    flatMeter.setProperty (IDs::minReading, -20.0, nullptr);
    flatMeter.setProperty (IDs::maxReading, -20.0, nullptr);
    gui.appendChild (flatMeter, nullptr);

    // A strip meter asking for frames 0 px high, stored at a scale of 0.
    auto vu = withBounds (createVUMeterState (0, 0, 0, 0, 800, 500), 40, 10, 20, 100);
    vu.setProperty (IDs::stripImageName, "vu", nullptr);
    vu.setProperty (IDs::frameHeight, 0, nullptr);
    vu.setProperty (IDs::linkID, "R Out", nullptr);
    gui.appendChild (vu, nullptr);
    // The scale is spoilt after embedding, directly on the image's own node below IMAGES, where
    // the face will read it.
    gui.getChildWithName (IDs::IMAGES).getChildWithName ("vu").setProperty (IDs::imageScale, 0.0, nullptr);

    // A keyboard range given the wrong way round, a knob with frames of 0 px.
    auto keys = withBounds (createKeyboardState (0, 0, 0, 0, 800, 500), 0, 300, 800, 80);
    keys.setProperty (IDs::keyRangeStart, 84, nullptr);
    keys.setProperty (IDs::keyRangeEnd, 48, nullptr);
    gui.appendChild (keys, nullptr);
    auto flatKnob = knob ("Gain", 100, 10);
    flatKnob.setProperty (IDs::frameHeight, 0, nullptr);
    gui.appendChild (flatKnob, nullptr);

    auto processor = load (projectWith (gui));
    processor->prepareToPlay (sampleRate, blockSize);
    VView view (*processor);
    ASSERT_TRUE (view.isConstructed());
    ASSERT_EQ (view.getMeters().size(), 1u);
    ASSERT_EQ (view.getVUMeters().size(), 1u);
    ASSERT_EQ (view.getKeyboards().size(), 1u);

    // A frame height of 0 is raised to 1, so dividing the strip by it is possible: 100 px of strip
    // make 100 frames. The reversed key range comes out in order, 48 to 84.
    EXPECT_EQ (view.getVUMeters()[0]->getFrameHeight(), 1);
    EXPECT_EQ (view.getVUMeters()[0]->getNumFrames(), 100);
    EXPECT_EQ (view.getKeyboards()[0]->getRangeStart(), 48);
    EXPECT_EQ (view.getKeyboards()[0]->getRangeEnd(), 84);
    EXPECT_EQ (view.getKnobs().size(), 1u);

    pumpMessages (100);   // the meters poll the (silent) output
    // Nothing has been rendered, so the level lies below the single reading of -20 dB and nothing
    // is lit. An exact 0 also rules out a NaN from dividing by the range's width of 0.
    EXPECT_FLOAT_EQ (view.getMeters()[0]->getLitProportion(), 0.0f);
    EXPECT_GE (view.getVUMeters()[0]->getCurrentFrameIndex(), 0);

    // Taking the snapshot paints the elements, so the odd values go through the drawing code as
    // well as the constructors.
    const auto shot = view.createComponentSnapshot (view.getLocalBounds());
    EXPECT_TRUE (shot.isValid());
}

TEST_F (FaceBehaviour, TheVendorButtonOpensWebLinksOnly)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    struct Case { const char* url; const char* shown; bool opens; };
    const Case cases[] = {
        { "https://thornquill.example/Velmora", "https://thornquill.example/Velmora", true },
        { "HTTPS://Thornquill.example/Velmora", "http://HTTPS://Thornquill.example/Velmora", true },
        { "thornquill.example", "http://thornquill.example", true },
        { "file:///etc/passwd", "http://file:///etc/passwd", true },
        { "javascript:alert(1)", "http://javascript:alert(1)", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.url);
        auto gui = makeGui();
        auto vendor = withBounds (createVendorButtonState (0, 0, 0, 0, 800, 500), 10, 10, 80, 30);
        vendor.setProperty (IDs::vendorName, "Thornquill", nullptr);
        vendor.setProperty (IDs::vendorUrl, c.url, nullptr);
        gui.appendChild (vendor, nullptr);

        auto processor = load (projectWith (gui));
        VView view (*processor);
        FaceWindow window (view);
        Mouse mouse;
        ASSERT_EQ (view.getVendorButtons().size(), 1u);
        auto& button = *view.getVendorButtons()[0];

        mouse.click (button, button.getLocalBounds().getCentre());
        pumpMessages (50);
        // Window and link are fetched after the click, because it is the click that brings them
        // up.
        auto* alert = view.getVendorInfo().getWindow();
        auto* link = view.getVendorInfo().getLink();
        ASSERT_NE (alert, nullptr);
        ASSERT_NE (link, nullptr);
        EXPECT_TRUE (alert->isVisible());
        EXPECT_EQ (alert->getName(), "Thornquill");
        EXPECT_EQ (link->getHyperlink().getButtonText(), c.shown);
        EXPECT_EQ (link->opensLink(), c.opens);
        EXPECT_EQ (link->getHyperlink().isEnabled(), c.opens);

        if (! c.opens)
        {
            EXPECT_TRUE (link->getHyperlink().getURL().isEmpty());
        }

        // "Ok" closes the window; a second click replaces it: one window, one link.
        juce::Button* ok = nullptr;

        // The button is found by its text among the window's children, and the assertion below
        // guards the pointer before it is used.
        for (auto* child : alert->getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == "Ok")
                ok = b;

        ASSERT_NE (ok, nullptr);
        mouse.click (*ok, ok->getLocalBounds().getCentre());
        pumpMessages (50);
        EXPECT_FALSE (alert->isVisible());

        // From here on the old window pointer must not be used, since this click replaces the
        // window; the check below asks for the current one again.
        mouse.click (button, button.getLocalBounds().getCentre());
        pumpMessages (50);
        EXPECT_NE (view.getVendorInfo().getWindow(), nullptr);

        int windows = 0;

        // Other top-level windows, such as the one holding the face, are on the desktop too, so
        // only those of the alert's type are counted.
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (dynamic_cast<SafeAlertWindow*> (juce::Desktop::getInstance().getComponent (i)) != nullptr)
                ++windows;

        EXPECT_EQ (windows, 1);
        // The window still showing is dismissed before the view goes and the next case opens its
        // own.
        view.getVendorInfo().getWindow()->exitModalState (0);
    }
}

TEST_F (FaceBehaviour, TheBackgroundFollowsTheStateNodeAndTheImagesProperty)
{
    auto gui = makeGui();
    embedImage (gui, "red", plainImage (8, 8, juce::Colours::red));
    embedImage (gui, "blue", plainImage (8, 8, juce::Colours::blue));
    gui.setProperty (IDs::bgImageOnOff, true, nullptr);
    gui.setProperty (IDs::bgImageName, "red", nullptr);

    // The store holds the images the face uses: a small element uses the other one.
    auto other = withBounds (createStaticImageState (0, 0, 0, 0, 8, 8), 100, 100, 8, 8);
    other.setProperty (IDs::staticImageName, "blue", nullptr);
    gui.appendChild (other, nullptr);

    auto processor = load (projectWith (gui));
    VView view (*processor);
    ASSERT_TRUE (view.isConstructed());

    auto state = processor->parameters.state.getChildWithName (IDs::VELMORA_STATE);
    auto face = state.getChildWithName (IDs::GUI);
    // Reads one pixel in the top left corner, well away from the small blue element at (100, 100),
    // so only the background decides. Of the two images only the blue one has a high blue channel.
    const auto shownIsBlue = [&view]
    {
        return view.createComponentSnapshot ({ 0, 0, 4, 4 }).getPixelAt (2, 2).getBlue() > 200;
    };

    // Another image name alone changes nothing until the state node or the face's IMAGES
    // property says so; element nodes and presets never do.
    struct Step { const char* label; juce::ValueTree node; juce::Identifier property; bool blue; };
    // The new image name is pending through the first three steps, and the last one applies it.
    // The state node therefore has to come last, or the others would find the background already
    // blue.
    const Step steps[] = {
        { "the face's other properties", face, IDs::hue, false },
        { "an element node", face.getChildWithName (IDs::IMAGES), IDs::imageScale, false },
        { "a preset", processor->getCurrentPreset()->getPresetState(), IDs::delaySync, false },
        { "the state node", state, juce::Identifier ("touched"), true },
    };

    face.setProperty (IDs::bgImageName, "blue", nullptr);
    EXPECT_FALSE (shownIsBlue());
    int change = 1000;

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.label);
        auto node = step.node;
        // A ValueTree tells its listeners only when a value really changes, so the counter gives a
        // new number at each step.
        node.setProperty (step.property, ++change, nullptr);
        EXPECT_EQ (shownIsBlue(), step.blue);
    }

    face.setProperty (IDs::bgImageName, "red", nullptr);
    EXPECT_TRUE (shownIsBlue());
    // Here IMAGES is set as a property of the face, which is separate from its child node of the
    // same name. The step runs the other way, from blue to red, so the change is seen in both
    // directions.
    face.setProperty (IDs::IMAGES, "changed", nullptr);
    EXPECT_FALSE (shownIsBlue());
}
}
