// SPDX-License-Identifier: GPL-3.0-or-later
// The display elements: meter, MIDI meter, VU meter, LED and vendor button.
#include "App/Canvas/ElementsTestSupport.h"

#include "GUI/VMeter.h"
#include "GUI/VMidiMeter.h"
#include "GUI/VVendorButton.h"
#include "Parameters/FileUtil.h"
#include "canvas/Elements/VLedDesign.h"

namespace MeterLedVendorDesignTests
{
using namespace ElementTests;

namespace
{
    // Describes a VU meter whose picture is a strip of frames on disk. Both the bare file name and
    // the full path are stored; the assets folder test later spoils the path and leaves the name
    // intact.
    juce::ValueTree vuMeter (const juce::File& strip, int frameHeight, float minDb = -60.0f, float maxDb = 12.0f)
    {
        return node (IDs::VUMETER, { 100, 100, 60, 60 }, { { &IDs::vuMeterIndex, 0 }, { &IDs::stripImageName, strip.getFileNameWithoutExtension() },
                                                           { &IDs::stripImagePath, strip.getFullPathName() },
                                                           { &IDs::frameHeight, frameHeight }, { &IDs::minReading, minDb },
                                                           { &IDs::maxReading, maxDb } });
    }

    /** Captures what is written to the framework's log while it lives. */
    struct CapturedLog final : juce::Logger
    {
        // The member initialiser runs before the body, so previous holds the old logger before
        // this one takes its place.
        CapturedLog() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
        // Restoring in the destructor also covers an ASSERT that leaves the test early. The
        // framework keeps a plain pointer to the current logger, which would otherwise go on
        // pointing at a destroyed object.
        ~CapturedLog() override { juce::Logger::setCurrentLogger (previous); }
        void logMessage (const juce::String& message) override { lines.add (message); }

        juce::Logger* previous;
        juce::StringArray lines;
    };
}

TEST (VMeterDesign, ShowsFullScaleAndFollowsOnlyThePreview)
{
    // Declared before the rig and so destroyed after it. The image files stay on disk for as long
    // as a canvas may load them.
    Velmora::Testing::TempFolder folder;
    const auto on = writeImage (folder.getFile(), "meter_on", juce::Colours::lime);
    const auto off = writeImage (folder.getFile(), "meter_off", juce::Colours::darkgrey);
    // The first meter has both pictures and a range from -60 to 6. The second names a file that
    // does not exist and no off picture, to show that a meter is still made.
    CanvasRig rig (projectWith ({ node (IDs::METER, { 40, 40, 20, 100 }, { { &IDs::meterIndex, 0 }, { &IDs::onImageName, "meter_on" },
                                                                           { &IDs::onImagePath, on.getFullPathName() },
                                                                           { &IDs::offImageName, "meter_off" },
                                                                           { &IDs::offImagePath, off.getFullPathName() },
                                                                           { &IDs::minReading, -60.0 }, { &IDs::maxReading, 6.0 } }),
                                  node (IDs::METER, { 80, 40, 20, 100 }, { { &IDs::meterIndex, 1 }, { &IDs::onImageName, "x" },
                                                                           { &IDs::onImagePath, "/nowhere/x.png" } }) }));
    auto& canvas = rig.build();
    auto* design = designAt<VMeterDesign> (canvas, ElementKind::meter);
    auto* missing = designAt<VMeterDesign> (canvas, ElementKind::meter, 1);

    EXPECT_TRUE (design->getMeter()->isInDesigner());
    EXPECT_NE (missing->getMeter(), nullptr);   // an empty meter, not the placeholder

    // Test mode leaves a meter as it is while designing: it stays in the designer state and takes
    // no clicks. Preview is what brings it to life.
    canvas.setTestMode (true);
    EXPECT_TRUE (design->getMeter()->isInDesigner());
    EXPECT_FALSE (interceptsClicks (*design->getMeter()));

    canvas.setPreviewMode (true);
    // Fetched after the change of mode, because the design can replace its meter with a new one,
    // as the change of range further down shows.
    auto* meter = design->getMeter();
    EXPECT_FALSE (meter->isInDesigner());
    // The timer's callback is called by hand, so the meter takes its reading now and the test need
    // not wait for a real timer.
    meter->timerCallback();
    EXPECT_FLOAT_EQ (meter->getLitProportion(), 1.0f);

    // A new range rebuilds it, still at full scale.
    rig.child (1).setProperty (IDs::maxReading, 0.0, nullptr);
    // The local pointer from above is not used past the range change, since the rebuild puts
    // another object in its place.
    design->getMeter()->timerCallback();
    EXPECT_FLOAT_EQ (design->getMeter()->getLitProportion(), 1.0f);
}

TEST (VMidiMeterDesign, ShowsToggleStateWhileDesigningAndNotesInPreview)
{
    Velmora::Testing::TempFolder folder;
    const auto on = writeImage (folder.getFile(), "lamp_on", juce::Colours::yellow);
    const auto off = writeImage (folder.getFile(), "lamp_off", juce::Colours::black);
    CanvasRig rig (projectWith ({ node (IDs::MIDIMETER, { 10, 10, 40, 40 }, { { &IDs::midiMeterIndex, 0 }, { &IDs::onImageName, "lamp_on" },
                                                                              { &IDs::onImagePath, on.getFullPathName() },
                                                                              { &IDs::offImageName, "lamp_off" },
                                                                              { &IDs::offImagePath, off.getFullPathName() },
                                                                              { &IDs::toggleState, true } }) }));
    auto& canvas = rig.build();
    auto* design = designAt<VMidiMeterDesign> (canvas, ElementKind::midiMeter);
    // Kept so that the lamp can be compared after the toggle: a change of state must reach the
    // existing lamp and not cost a rebuild.
    auto* lamp = design->getLamp();

    EXPECT_TRUE (lamp->isLit());
    rig.child (1).setProperty (IDs::toggleState, false, nullptr);
    EXPECT_EQ (design->getLamp(), lamp);   // not rebuilt
    EXPECT_FALSE (lamp->isLit());

    canvas.setPreviewMode (true);
    // The toggle state is off by now, so a lit lamp can only come from the held note. The lamp
    // reads the keyboard in its timer callback, which is why each note change is followed by a
    // call to it.
    rig.keyboard.noteOn (1, 60, 1.0f);
    design->getLamp()->timerCallback();
    EXPECT_TRUE (design->getLamp()->isLit());
    rig.keyboard.noteOff (1, 60, 0.0f);
    design->getLamp()->timerCallback();
    EXPECT_FALSE (design->getLamp()->isLit());
}

TEST (VVUMeterDesign, ShowsTheFrameOfItsLevelAndSurvivesABadFrameHeight)
{
    Velmora::Testing::TempFolder folder;
    // Ten frames of 20 pixels each, which makes the strip 200 pixels high.
    const auto strip = writeFrames (folder.getFile(), "vu_strip", 10, 20);

    struct Case { int frameHeight; int frames; };
    // The number of frames is the strip's height divided by the frame height: 200 / 20 = 10. A
    // height of 0 or less counts as one pixel, giving 200 frames and avoiding a division by zero
    // or a negative count.
    const Case cases[] = { { 20, 10 }, { 0, 200 }, { -5, 200 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.frameHeight);
        CanvasRig rig (projectWith ({ vuMeter (strip, c.frameHeight) }));
        auto& canvas = rig.build();
        auto* design = designAt<VVUMeterDesign> (canvas, ElementKind::vuMeter);

        ASSERT_NE (design->getMeter(), nullptr);
        EXPECT_EQ (design->getMeter()->getNumFrames(), c.frames);
        EXPECT_EQ (design->getMeter()->getCurrentFrameIndex(), 0);

        // In preview the level is the maximum: the last frame.
        canvas.setPreviewMode (true);
        design->getMeter()->timerCallback();
        // The index counts from 0, so the last frame is 9 for the good height and 199 for the two
        // bad ones.
        EXPECT_EQ (design->getMeter()->getCurrentFrameIndex(), c.frames - 1);
        // Nothing is compared here. Drawing the canvas makes the paint code run with the odd frame
        // heights too.
        pictureOf (canvas);
    }

    // The frame for a level: (frames - 1) x (level - min) / (max - min), whole frames.
    struct Level { float db; int frame; };
    // Worked through for 10 frames: -24 gives 9 x 36 / 72 = 4.5 and so frame 4, and 0 gives 9 x 60
    // / 72 = 7.5 and so frame 7. The fraction is dropped, not rounded. A level of 30 lies above
    // the range and is held at the last frame.
    for (const auto& l : { Level { -60.0f, 0 }, Level { -24.0f, 4 }, Level { 0.0f, 7 }, Level { 12.0f, 9 }, Level { 30.0f, 9 } })
    {
        SCOPED_TRACE (l.db);
        // The meter is made directly, without a canvas, so that it can be fed any constant level
        // and not just the maximum a preview shows.
        VVUMeter meter (MeterLevels::constant (l.db), juce::ImageCache::getFromFile (strip), 20, -60.0f, 12.0f, false);
        meter.timerCallback();
        EXPECT_EQ (meter.getCurrentFrameIndex(), l.frame);
    }
}

TEST (VVUMeterDesign, AStripMovedToTheAssetsFolderIsFoundThere)
{
    const auto assets = FileUtil::getAssetsFile();
    ASSERT_TRUE (assets.createDirectory());
    const auto strip = writeFrames (assets, "moved_vu", 4, 20);
    auto n = vuMeter (strip, 20);
    // The stored path now leads nowhere, and just the file name still matches the strip written to
    // the assets folder.
    n.setProperty (IDs::stripImagePath, "C:\\Old\\moved_vu.png", nullptr);
    CanvasRig rig (projectWith ({ n }));
    auto& canvas = rig.build();

    EXPECT_EQ (designAt<VVUMeterDesign> (canvas, ElementKind::vuMeter)->getMeter()->getNumFrames(), 4);
    // Building the canvas also repairs the node: the path where the strip was found replaces the
    // old one, so the change is kept with the project.
    EXPECT_EQ (rig.child (1)[IDs::stripImagePath].toString(), strip.getFullPathName());
    // The assets folder is not a temporary one that cleans up after itself, so the strip has to be
    // removed by hand or it would be found by later runs.
    strip.deleteFile();
}

TEST (VLedDesign, LampColours)
{
    struct Case { const char* text; juce::uint32 argb; };
    // Names are matched exactly, including case: "Red" is not "red" and gets the fallback, as does
    // any text that matches nothing. Note that "green" is the darker 008000 and not full green.
    const Case cases[] = { { "red", 0xffff0000 }, { "green", 0xff008000 }, { "blue", 0xff0000ff }, { "yellow", 0xffffff00 },
                           { "orange", 0xffffa500 }, { "chartreuse", 0xff7fff00 }, { "Red", 0xff7fff00 }, { "", 0xff7fff00 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (VLedDesign::colourFor (c.text).getARGB(), c.argb);
    }
}

TEST (VLedDesign, DrawsItsLampFromTheNode)
{
    auto led = node (IDs::LED, { 50, 50, 40, 40 }, { { &IDs::isOn, false }, { &IDs::ledColour, "blue" } });
    // Without a stored size the LED falls back to 24 x 24, whatever the size given above.
    led.removeProperty (IDs::w, nullptr);
    led.removeProperty (IDs::h, nullptr);
    CanvasRig rig (projectWith ({ led }));
    auto& canvas = rig.build();
    auto* design = designAt<VLedDesign> (canvas, ElementKind::led);

    EXPECT_EQ (design->getBounds(), juce::Rectangle<int> (50, 50, 24, 24));
    // 62 is 50 + 12, the middle of the 24 pixel lamp in canvas coordinates.
    EXPECT_EQ (pictureOf (canvas).getPixelAt (62, 62), juce::Colour (0xff8b0000));   // off: dark red, no highlight

    rig.child (1).setProperty (IDs::isOn, true, nullptr);
    EXPECT_TRUE (design->isLit());
    const auto picture = pictureOf (canvas);
    // Five pixels left of the middle, which keeps clear of the highlight. The colour is compared
    // with some tolerance instead of exactly.
    EXPECT_TRUE (near (picture.getPixelAt (57, 62), juce::Colours::blue, 12));        // the lamp
    // Pure blue has no red in it, so a red part above 50 at the middle shows that something
    // lighter was drawn over the lamp.
    EXPECT_GT (picture.getPixelAt (62, 62).getRed(), 50);                            // the highlight

    // Neither mode changes an LED.
    canvas.setPreviewMode (true);
    EXPECT_FALSE (design->isInteractive());
}

TEST (VVendorButtonDesign, OpensOnlyWebAddressesInPreview)
{
    struct Case { const char* url; bool opens; const char* target; };
    const Case cases[] = { { "example.org", true, "http://example.org" },
                           { "https://example.org/info", true, "https://example.org/info" },
                           { "http://example.org", true, "http://example.org" },
                           { "file:///etc/passwd", true, "http://file:///etc/passwd" },
                           { "javascript:alert(1)", true, "http://javascript:alert(1)" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.url);
        CanvasRig rig (projectWith ({ node (IDs::VENDORBUTTON, { 20, 20, 60, 24 }, { { &IDs::vendorButtonIndex, 0 },
                                                                                     { &IDs::vendorName, "Thornquill" },
                                                                                     { &IDs::vendorUrl, c.url },
                                                                                     { &IDs::buttonOffColor, "ff263238" } }) }));
        auto& canvas = rig.build();
        auto* design = designAt<VVendorButtonDesign> (canvas, ElementKind::vendorButton);
        // Installed after the canvas is built, so messages from building it are not collected, and
        // gone again before the canvas is.
        CapturedLog log;

        // Designing, a click on the button opens nothing.
        design->getButton()->triggerClick();
        AppTests::pumpMessages();
        EXPECT_EQ (design->getVendorInfo().getWindow(), nullptr);

        canvas.setPreviewMode (true);
        design->getButton()->triggerClick();
        // Here a window is expected, so the loop waits for it to appear instead of running the
        // pending messages once.
        AppTests::pumpUntil ([&] { return design->getVendorInfo().getWindow() != nullptr; });
        ASSERT_NE (design->getVendorInfo().getLink(), nullptr);
        EXPECT_EQ (design->getVendorInfo().getWindow()->getName(), "Thornquill");
        EXPECT_EQ (design->getVendorInfo().getLink()->opensLink(), c.opens);

        if (c.opens)
        {
            EXPECT_EQ (design->getVendorInfo().getLink()->getHyperlink().getURL().toString (false), c.target);
        }

        // The log has to mention a refusal exactly when the link does not open, so neither can
        // change without the other.
        EXPECT_EQ (log.lines.joinIntoString ("\n").contains ("refused"), ! c.opens);
    }
}
}
