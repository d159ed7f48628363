// SPDX-License-Identifier: GPL-3.0-or-later
// One element of every control and display kind on one face, as designed and as tried in
// preview: the pictures are kept among the test artefacts.
#include "App/Canvas/ElementsTestSupport.h"

#include "GUI/VDropDown.h"

namespace ElementGalleryTests
{
using namespace ElementTests;

namespace
{
    using P = std::pair<const juce::Identifier*, juce::var>;

    // Sets the name and the path together, the name being the file's without its extension. The
    // node is a shared handle, so the caller's tree changes too, and returning it lets calls be
    // nested to give one node both an on and an off image.
    juce::ValueTree withImage (juce::ValueTree n, const juce::Identifier& name, const juce::Identifier& path, const juce::File& file)
    {
        n.setProperty (name, file.getFileNameWithoutExtension(), nullptr);
        n.setProperty (path, file.getFullPathName(), nullptr);
        return n;
    }

    /** A round knob strip of `frames` frames, each a dial pointing further round. */
    juce::File writeKnobStrip (const juce::File& folder)
    {
        // The frames are stacked downwards, so the strip is 54 wide and 16 * 54 = 864 high. The
        // knob's node below is 54 by 54, the size of one frame.
        constexpr int size = 54, frames = 16;
        juce::Image strip (juce::Image::ARGB, size, size * frames, true);
        juce::Graphics g (strip);

        for (int i = 0; i < frames; ++i)
        {
            // Frame i starts at row i * 54. Taking 4 off each side leaves a dial 46 across, so
            // neighbouring frames never touch.
            const auto area = juce::Rectangle<float> (0.0f, (float) (i * size), (float) size, (float) size).reduced (4.0f);
            g.setColour (juce::Colour (0xff3a4a5a));
            g.fillEllipse (area);
            g.setColour (juce::Colours::orange);
            // The factor runs from -0.75 in frame 0 to 0.75 in frame 15, which turns the pointer
            // from -135 to 135 degrees in steps of 270 / 15 = 18. Dividing by frames - 1 is what
            // makes the last frame reach the end of the range.
            const auto angle = juce::MathConstants<float>::pi * (-0.75f + 1.5f * (float) i / (float) (frames - 1));
            const auto centre = area.getCentre();
            g.drawLine ({ centre, centre.getPointOnCircumference (area.getWidth() * 0.4f, angle) }, 3.0f);
        }

        const auto file = folder.getChildFile ("gallery_knob.png");
        // An ASSERT macro returns without a value and can't be used in a function that returns a
        // file, so a failed write is recorded with EXPECT and the path is still handed back.
        EXPECT_TRUE (Velmora::Testing::writeImageFile (strip, file));
        return file;
    }

    // Writes the pictures first and then builds nodes that refer to them by full path, so the
    // files must stay in the folder for as long as a canvas may load them. Some nodes point at a
    // file that does not exist, to have that state in the pictures as well.
    juce::ValueTree galleryFace (const juce::File& folder)
    {
        const auto on = writeImage (folder, "gallery_on", juce::Colour (0xff40c040), 60, 30);
        const auto off = writeImage (folder, "gallery_off", juce::Colour (0xff305030), 60, 30);
        // The preview check at the end of the test looks for this same green, so the two values
        // must be changed together.
        const auto meterOn = writeImage (folder, "gallery_meter_on", juce::Colour (0xff30e030), 20, 120);
        const auto meterOff = writeImage (folder, "gallery_meter_off", juce::Colour (0xff203020), 20, 120);
        // Eight frames of 60 rows make an image 90 wide and 480 high. The VU meter's node repeats
        // the 60 as its frameHeight and is itself 90 by 60, one frame in size.
        const auto vu = writeFrames (folder, "gallery_vu", 8, 60, 90);
        const auto pad = writeImage (folder, "gallery_pad", juce::Colour (0xff909090), 160, 80);

        auto knob = withImage (node (IDs::KNOB, { 30, 40, 54, 54 }, { P { &IDs::knobIndex, 0 }, P { &IDs::linkID, "Gain" }, P { &IDs::opacity, 1.0 } }),
                               IDs::stripImageName, IDs::stripImagePath, writeKnobStrip (folder));
        auto fader = node (IDs::FADER, { 110, 30, 28, 156 }, { P { &IDs::faderIndex, 0 }, P { &IDs::faderImageName, "none" }, P { &IDs::opacity, 1.0 } });
        auto button = withImage (withImage (node (IDs::BUTTON, { 170, 40, 60, 30 }, { P { &IDs::buttonIndex, 0 }, P { &IDs::toggle, true }, P { &IDs::opacity, 1.0 } }),
                                            IDs::onImageName, IDs::onImagePath, on),
                                 IDs::offImageName, IDs::offImagePath, off);
        // This is the second button in the list and so carries buttonIndex 1. The second drum pad
        // and the second VU meter follow the same rule.
        auto missingButton = node (IDs::BUTTON, { 150, 90, 150, 40 }, { P { &IDs::buttonIndex, 1 }, P { &IDs::onImageName, "missing" },
                                                                        P { &IDs::onImagePath, "/nowhere/missing.png" } });
        // componentValue 0 stands for the first choice, which the test expects to be still
        // selected after the switch to preview.
        auto dropDown = node (IDs::DROPDOWN, { 310, 40, 150, 26 }, { P { &IDs::dropDownIndex, 0 }, P { &IDs::linkID, "Filter Type" },
                                                                     P { &IDs::bgColor, "ff263238" }, P { &IDs::textColor, "ffffffff" },
                                                                     P { &IDs::outlineColor, "ff8e989b" }, P { &IDs::arrowColor, "ffffffff" },
                                                                     P { &IDs::componentValue, 0.0f } });
        auto label = node (IDs::LABEL, { 310, 90, 150, 30 }, { P { &IDs::labelIndex, 0 }, P { &IDs::text, "Velmora Gallery" },
                                                               P { &IDs::textColor, "ffffffff" }, P { &IDs::fontHeight, 18.0 } });
        // The meter covers x 490 to 509 and y 30 to 149. The pixel tested in preview, (500, 40),
        // lies only ten rows below its top, so it shows the on image only when the meter is nearly
        // full. Moving the meter means moving that pixel.
        auto meter = withImage (withImage (node (IDs::METER, { 490, 30, 20, 120 }, { P { &IDs::meterIndex, 0 }, P { &IDs::opacity, 1.0 }, P { &IDs::minReading, -60.0 },
                                                                                     P { &IDs::maxReading, 6.0 } }),
                                           IDs::onImageName, IDs::onImagePath, meterOn),
                                IDs::offImageName, IDs::offImagePath, meterOff);
        auto vuMeter = withImage (node (IDs::VUMETER, { 530, 30, 90, 60 }, { P { &IDs::vuMeterIndex, 0 }, P { &IDs::opacity, 1.0 }, P { &IDs::frameHeight, 60 },
                                                                             P { &IDs::minReading, -60.0 }, P { &IDs::maxReading, 12.0 } }),
                                  IDs::stripImageName, IDs::stripImagePath, vu);
        auto analyzer = node (IDs::ANALYZER, { 640, 30, 220, 100 }, { P { &IDs::analyzerIndex, 0 }, P { &IDs::bgColor, "ff263238" },
                                                                      P { &IDs::freqColor, "ffffffff" } });
        auto keyboard = node (IDs::KEYBOARD, { 30, 220, 316, 50 }, { P { &IDs::keyboardIndex, 0 }, P { &IDs::keyWidth, 0.25 },
                                                                     P { &IDs::keyRangeStart, 36.0 }, P { &IDs::keyRangeEnd, 96.0 },
                                                                     P { &IDs::whiteNoteColor, "ffffffff" }, P { &IDs::blackNoteColor, "ff000000" },
                                                                     P { &IDs::lineColor, "66000000" }, P { &IDs::keyOverColor, "80ffff00" },
                                                                     P { &IDs::keyDownColor, "ffb6b600" } });
        auto drumPad = withImage (node (IDs::DRUMPAD, { 380, 200, 80, 80 }, { P { &IDs::drumIndex, 0 }, P { &IDs::opacity, 1.0 }, P { &IDs::midiNote, 36 },
                                                                               P { &IDs::drumPadOffColor, "ff000000" },
                                                                               P { &IDs::drumPadOnColor, "ffffff00" } }),
                                  IDs::drumImageName, IDs::drumImagePath, pad);
        auto missingPad = node (IDs::DRUMPAD, { 480, 200, 80, 80 }, { P { &IDs::drumIndex, 1 }, P { &IDs::drumImageName, "missing" },
                                                                       P { &IDs::drumImagePath, "/nowhere/missing.png" } });
        auto midiMeter = withImage (withImage (node (IDs::MIDIMETER, { 590, 210, 40, 40 }, { P { &IDs::midiMeterIndex, 0 }, P { &IDs::toggleState, true }, P { &IDs::opacity, 1.0 } }),
                                               IDs::onImageName, IDs::onImagePath, on),
                                    IDs::offImageName, IDs::offImagePath, off);
        auto vendor = node (IDs::VENDORBUTTON, { 660, 210, 60, 26 }, { P { &IDs::vendorButtonIndex, 0 }, P { &IDs::buttonOffColor, "ff263238" },
                                                                       P { &IDs::buttonOnColor, "ff181f22" }, P { &IDs::textOffColor, "ffffffff" },
                                                                       P { &IDs::textOnColor, "ffffffff" }, P { &IDs::borderColor, "ffffffff" },
                                                                       P { &IDs::vendorName, "Thornquill" }, P { &IDs::vendorUrl, "example.org" } });
        auto led = node (IDs::LED, { 750, 210, 24, 24 }, { P { &IDs::isOn, true }, P { &IDs::ledColour, "red" } });
        auto ledOff = node (IDs::LED, { 790, 210, 24, 24 }, { P { &IDs::isOn, false } });
        // Joins a file that does not exist with a frameHeight of 0, so the canvas has to build and
        // paint a VU meter that has neither a picture nor a usable frame size.
        auto missingVu = node (IDs::VUMETER, { 640, 300, 100, 80 }, { P { &IDs::vuMeterIndex, 1 }, P { &IDs::stripImageName, "missing" },
                                                                      P { &IDs::stripImagePath, "/nowhere/missing.png" }, P { &IDs::frameHeight, 0 } });

        // The order here becomes the order of the GUI's children, and nodes of one kind must
        // appear in the order of their index. The face is large enough for all of them: the
        // analyzer reaches furthest right, to 640 + 220 = 860, and the last VU meter lowest, to
        // 300 + 80 = 380.
        return projectWith ({ knob, fader, button, missingButton, dropDown, label, meter, vuMeter, analyzer, keyboard, drumPad,
                              missingPad, midiMeter, vendor, led, ledOff, missingVu },
                            900, 400);
    }
}

TEST (ElementGallery, EveryKindAsDesignedAndAsTriedInPreview)
{
    // Declared before the rig so that it is destroyed after it: the canvas is gone before the
    // folder that holds its images.
    Velmora::Testing::TempFolder folder;
    CanvasRig rig (galleryFace (folder.getFile()));
    auto& canvas = rig.build();

    // A node that the canvas did not turn into an element would just be absent from the picture,
    // so each kind is counted first. The node type is printed to tell which kind failed.
    for (const auto kind : { ElementKind::knob, ElementKind::fader, ElementKind::button, ElementKind::dropDown, ElementKind::label,
                             ElementKind::meter, ElementKind::vuMeter, ElementKind::analyzer, ElementKind::keyboard,
                             ElementKind::drumPad, ElementKind::midiMeter, ElementKind::vendorButton, ElementKind::led })
        EXPECT_GE (canvas.getNumElements (kind), 1) << ElementKinds::get (kind).nodeTypes[0].toString();

    // Every element lies on the face, none cut by its edge.
    for (const auto& child : rig.gui())
        EXPECT_TRUE (canvas.getLocalBounds().contains (GUIView::getNodeBounds (child).withSizeKeepingCentre (1, 1)))
            << child.getType().toString();

    // Taken before preview is switched on, since the same canvas is used for both pictures.
    const auto designed = pictureOf (canvas);
    Velmora::Testing::saveImage (designed, "canvas-elements-design.png");

    canvas.setPreviewMode (true);

    // The timer callback is called by hand, so the meters take their preview reading at once and
    // the test need not wait for the message loop. A control that is null or not a timer makes the
    // cast give null and is skipped.
    for (auto* meter : canvas.getElements (ElementKind::meter))
        if (auto* timer = dynamic_cast<juce::Timer*> (meter->getInnerControl()))
            timer->timerCallback();

    // This list also holds the VU meter whose strip is missing, so the null check matters here
    // too.
    for (auto* meter : canvas.getElements (ElementKind::vuMeter))
        if (auto* timer = dynamic_cast<juce::Timer*> (meter->getInnerControl()))
            timer->timerCallback();

    // Must follow the callbacks above, or the picture would show the meters as they were before
    // their first tick.
    const auto tried = pictureOf (canvas);
    Velmora::Testing::saveImage (tried, "canvas-elements-preview.png");

    // The meter is full in preview (its on image lights the whole height) and the drop-down
    // still shows its first choice.
    EXPECT_TRUE (near (tried.getPixelAt (500, 40), juce::Colour (0xff30e030), 10));
    EXPECT_EQ (designAt<VDropDownDesign> (canvas, ElementKind::dropDown)->getDropDown()->getSelectedItemIndex(), 0);
}
}
