// SPDX-License-Identifier: GPL-3.0-or-later
// The fader and button designs: their controls, images, placeholders and value flow.
#include "App/Canvas/ElementsTestSupport.h"

#include "GUI/VButton.h"
#include "GUI/VFader.h"

namespace FaderButtonDesignTests
{
using namespace ElementTests;

namespace
{
    // The tests depend on these bounds: x 114 is the middle of the fader (100 + 28 / 2), and the
    // rows they sample lie between its top at 50 and its bottom at 206.
    juce::ValueTree fader (const juce::String& imageName, const juce::String& path)
    {
        return node (IDs::FADER, { 100, 50, 28, 156 }, { { &IDs::faderIndex, 0 }, { &IDs::faderImageName, imageName },
                                                         { &IDs::faderImagePath, path }, { &IDs::linkID, "" } });
    }

    // Only the names and paths of the files are used, so a file need not exist. The point (230,
    // 115) sampled by the tests is the centre of these bounds.
    juce::ValueTree button (const juce::File& on, const juce::File& off)
    {
        return node (IDs::BUTTON, { 200, 100, 60, 30 }, { { &IDs::buttonIndex, 0 }, { &IDs::toggle, true }, { &IDs::opacity, 1.0 },
                                                          { &IDs::onImageName, on.getFileNameWithoutExtension() },
                                                          { &IDs::onImagePath, on.getFullPathName() },
                                                          { &IDs::offImageName, off.getFileNameWithoutExtension() },
                                                          { &IDs::offImagePath, off.getFullPathName() } });
    }

    // The colour of the empty face in the pictures, against which the tests tell whether an
    // element has painted anything.
    const juce::Colour background { 0xff202020 };
}

TEST (VFaderDesign, AnImageFoundNowhereGivesThePlainFaderNotThePlaceholder)
{
    CanvasRig rig (projectWith ({ fader ("gone", "/nowhere/gone.png") }));
    auto& canvas = rig.build();
    auto* design = designAt<VFaderDesign> (canvas, ElementKind::fader);
    ASSERT_NE (design, nullptr);

    ASSERT_NE (design->getFader(), nullptr);
    EXPECT_FALSE (design->getFader()->getCapImage().isValid());
    EXPECT_EQ (design->getName(), "Fader0");
    EXPECT_EQ (design->getBounds(), juce::Rectangle<int> (100, 50, 28, 156));

    // The fader draws its own track: something other than the grey placeholder and the face.
    const auto picture = pictureOf (canvas);
    // The fader's bounds with a margin of 10 on each side: 28 + 20 = 48 wide and 156 + 20 = 176
    // high.
    Velmora::Testing::saveImage (picture.getClippedImage ({ 90, 40, 48, 176 }), "fader-without-image.png");
    bool drawn = false;

    // Samples the middle column at every third row from 55 to 199. A single pixel that differs
    // from the face by more than the tolerance is enough, so the test does not depend on how the
    // track looks.
    for (int y = 55; y < 200; y += 3)
        drawn = drawn || ! near (picture.getPixelAt (114, y), background, 6);

    EXPECT_TRUE (drawn);
}

TEST (VFaderDesign, KeepsALegacyNodeAsItIsAndIgnoresFrameHeight)
{
    auto legacy = fader ("gone", "/nowhere/gone.png");
    // A legacy node gives its size as width and height instead of w and h. The design must read it
    // from there without writing w and h back, which would change a project merely by opening it.
    legacy.removeProperty (IDs::w, nullptr);
    legacy.removeProperty (IDs::h, nullptr);
    legacy.setProperty (IDs::width, 30, nullptr);
    legacy.setProperty (IDs::height, 120, nullptr);
    CanvasRig rig (projectWith ({ legacy }));
    auto& canvas = rig.build();
    auto* design = designAt<VFaderDesign> (canvas, ElementKind::fader);
    // Kept to show that the frameHeight change below does not rebuild the control: the same fader
    // object must still be there afterwards.
    auto* before = design->getFader();

    EXPECT_FALSE (rig.child (1).hasProperty (IDs::w));
    EXPECT_EQ (design->getBounds(), juce::Rectangle<int> (100, 50, 30, 120));

    rig.child (1).setProperty (IDs::frameHeight, 64, nullptr);
    EXPECT_EQ (design->getFader(), before);
}

TEST (VFaderDesign, ALinkedFaderWritesItsMovesAndTakesValuesWithoutEcho)
{
    CanvasRig rig (projectWith ({ fader ("gone", "/nowhere/gone.png") }));
    auto& canvas = rig.build();
    auto* design = designAt<VFaderDesign> (canvas, ElementKind::fader);

    // Unlinked: moves reach nobody.
    design->getFader()->setValue (0.4, juce::sendNotificationSync);
    // The value was sent synchronously, so a write to the node would already have happened by now.
    EXPECT_FALSE (rig.child (1).hasProperty (IDs::componentValue));

    rig.child (1).setProperty (IDs::linkID, "Gain", nullptr);
    canvas.setPreviewMode (true);
    EXPECT_TRUE (interceptsClicks (*design->getFader()));
    design->getFader()->setValue (0.7, juce::sendNotificationSync);
    EXPECT_NEAR ((float) rig.child (1)[IDs::componentValue], 0.7f, 1.0e-6f);

    rig.child (1).setProperty (IDs::componentValue, 0.25f, nullptr);
    EXPECT_NEAR (design->getFader()->getValue(), 0.25, 0.01);
    // The fader may round what it is given, hence the wider tolerance of 0.01 above. The node must
    // keep exactly what was written, which fails if the fader sends its own value back.
    EXPECT_NEAR ((float) rig.child (1)[IDs::componentValue], 0.25f, 1.0e-6f);
    EXPECT_FALSE (VUndoManager::getInstance()->canUndo());
}

TEST (VButtonDesign, AMissingImageShowsThePlaceholder)
{
    Velmora::Testing::TempFolder folder;
    const auto on = writeImage (folder.getFile(), "on_red", juce::Colours::red);
    // Only a path at this point. The file is written later in the test, after the placeholder has
    // been checked.
    const auto missingOff = folder / "off_gone.png";
    CanvasRig rig (projectWith ({ button (on, missingOff) }));
    auto& canvas = rig.build();
    auto* design = designAt<VButtonDesign> (canvas, ElementKind::button);

    EXPECT_EQ (design->getButton(), nullptr);
    const auto picture = pictureOf (canvas);
    Velmora::Testing::saveImage (picture.getClippedImage ({ 190, 90, 80, 50 }), "button-missing-image.png");
    // The placeholder is grey at 30 percent over the face: 32 + 0.3 * (128 - 32) is about 61 in
    // each channel.
    EXPECT_TRUE (near (picture.getPixelAt (205, 105), background.interpolatedWith (juce::Colour (0xff808080), 0.3f), 6));

    // With both images the button is drawn from them.
    writeImage (folder.getFile(), "off_gone", juce::Colours::blue);
    // The path equals the one already stored, and juce::ValueTree reports no change for an equal
    // value. It takes the new opacity on the next line to make the design look for the file again.
    rig.child (1).setProperty (IDs::offImagePath, missingOff.getFullPathName() + "", nullptr);
    rig.child (1).setProperty (IDs::opacity, 0.99, nullptr);   // any change of the node rebuilds it
    ASSERT_NE (design->getButton(), nullptr);
    EXPECT_TRUE (near (pictureOf (canvas).getPixelAt (230, 115), juce::Colours::blue, 4));
}

TEST (VButtonDesign, ComponentValueAboveOneHalfTurnsItOn)
{
    Velmora::Testing::TempFolder folder;
    CanvasRig rig (projectWith ({ button (writeImage (folder.getFile(), "on_red", juce::Colours::red),
                                          writeImage (folder.getFile(), "off_blue", juce::Colours::blue)) }));
    auto& canvas = rig.build();
    auto* design = designAt<VButtonDesign> (canvas, ElementKind::button);

    struct Case { float value; bool on; juce::Colour shown; };
    // The limit itself counts as off: 0.5 shows the blue image and 0.6 the red one. On and off
    // alternate, so every case has to change the state left by the one before.
    const Case cases[] = { { 0.6f, true, juce::Colours::red }, { 0.5f, false, juce::Colours::blue }, { 1.0f, true, juce::Colours::red } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        rig.child (1).setProperty (IDs::componentValue, c.value, nullptr);
        EXPECT_EQ ((bool) rig.child (1)[IDs::toggleState], c.on);
        EXPECT_EQ (design->getButton()->getToggleState(), c.on);
        EXPECT_TRUE (near (pictureOf (canvas).getPixelAt (230, 115), c.shown, 4));
    }

    EXPECT_FALSE (VUndoManager::getInstance()->canUndo());
}

TEST (VButtonDesign, AClickIsATrialInTestModeAndAnUndoStepInPreviewThatTheCanvasHears)
{
    Velmora::Testing::TempFolder folder;
    CanvasRig rig (projectWith ({ button (writeImage (folder.getFile(), "on_red", juce::Colours::red),
                                          writeImage (folder.getFile(), "off_blue", juce::Colours::blue)) }));
    auto& canvas = rig.build();
    rig.child (1).setProperty (IDs::linkID, "filterCutoff", nullptr);
    juce::StringArray heard;
    // Link and value are joined into one string, so a single comparison later checks what was
    // reported, how often and in which order.
    canvas.onParameterToggled = [&heard] (const juce::String& link, float value) { heard.add (link + "=" + juce::String (value)); };
    auto* design = designAt<VButtonDesign> (canvas, ElementKind::button);

    // Designing: the control ignores the mouse and a click does nothing.
    EXPECT_FALSE (interceptsClicks (*design->getButton()));
    design->getButton()->triggerClick();
    // triggerClick only posts the click, so the messages must be run before the state is read.
    // Without this, the check that nothing happened would pass too early.
    AppTests::pumpMessages();
    EXPECT_FALSE ((bool) rig.child (1)[IDs::toggleState]);
    EXPECT_TRUE (heard.isEmpty());

    canvas.setTestMode (true);
    VUndoManager::newTransaction ("Try the face");
    EXPECT_TRUE (interceptsClicks (*design->getButton()));

    // An odd number of clicks leaves the button on, so that leaving test mode has a change to take
    // back.
    for (const auto expected : { true, false, true })
    {
        design->getButton()->triggerClick();
        AppTests::pumpMessages();
        EXPECT_EQ ((bool) rig.child (1)[IDs::toggleState], expected);
    }

    EXPECT_EQ (heard, juce::StringArray ({ "filterCutoff=1", "filterCutoff=0", "filterCutoff=1" }));

    // In test mode a click is a trial: no undo step, and leaving test mode gives it back.
    EXPECT_FALSE (VUndoManager::getInstance()->canUndo());
    canvas.setTestMode (false);
    EXPECT_FALSE (interceptsClicks (*design->getButton()));
    EXPECT_FALSE ((bool) rig.child (1)[IDs::toggleState]);

    // In preview a click is an undo step of its own.
    canvas.setPreviewMode (true);
    design->getButton()->triggerClick();
    AppTests::pumpMessages();
    EXPECT_TRUE ((bool) rig.child (1)[IDs::toggleState]);
    // The step named Try the face is not in the list, because no change was recorded under it
    // during the trial.
    EXPECT_EQ (VUndoManager::getInstance()->getUndoDescriptions(), juce::StringArray ({ "Switch Button" }));
    VUndoManager::undoLast();
    EXPECT_FALSE ((bool) rig.child (1)[IDs::toggleState]);
}
}
