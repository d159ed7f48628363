// SPDX-License-Identifier: GPL-3.0-or-later
// The drum pad and keyboard designs: grid snapping, key width, note range and playing notes.
#include "App/Canvas/ElementsTestSupport.h"

#include "GUI/VDrumPad.h"
#include "GUI/VKeyboard.h"

namespace DrumPadKeyboardDesignTests
{
using namespace ElementTests;

namespace
{
    // The image path leads nowhere on purpose, so the pads are built without a picture unless a
    // test sets one. The side of 102 is no multiple of the 30-pixel grid, so a snapped size can be
    // told from an untouched one.
    juce::ValueTree drumPad (int x, int y)
    {
        return node (IDs::DRUMPAD, { x, y, 102, 102 }, { { &IDs::drumIndex, 0 }, { &IDs::drumImageName, "gone" },
                                                         { &IDs::drumImagePath, "/nowhere/gone.png" }, { &IDs::midiNote, 40 } });
    }

    // The key width is a fraction and not pixels. The range ends are stored as doubles and may
    // come reversed or out of range, which the damaged-file test uses.
    juce::ValueTree keyboard (double keyWidth, int first, int last)
    {
        return node (IDs::KEYBOARD, { 50, 300, 316, 50 }, { { &IDs::keyboardIndex, 0 }, { &IDs::keyWidth, keyWidth },
                                                            { &IDs::keyRangeStart, (double) first }, { &IDs::keyRangeEnd, (double) last },
                                                            { &IDs::whiteNoteColor, "ffffffff" }, { &IDs::blackNoteColor, "ff000000" } });
    }

    /** A face snapping to a 30-pixel grid. */
    juce::ValueTree snappingProject (std::initializer_list<juce::ValueTree> nodes)
    {
        // The face is a handle into the project, so properties set on it are in the tree that is
        // returned.
        auto project = projectWith (nodes);
        auto gui = guiOf (project);
        gui.setProperty (IDs::editorSnapToGrid, true, nullptr);
        gui.setProperty (IDs::editorGridW, 30, nullptr);
        gui.setProperty (IDs::editorGridH, 30, nullptr);
        return project;
    }
}

TEST (VDrumPadDesign, SnapsToTheGridUnlessAltIsHeld)
{
    // Real mouse input needs a window on a screen, so without a display the test is skipped and
    // not failed.
    if (! Velmora::Testing::hasDisplay())
        GTEST_SKIP() << "needs a display";

    const Velmora::Testing::ScopedDisplayLock display;
    CanvasRig rig (snappingProject ({ drumPad (60, 60) }));
    rig.build();
    rig.putOnScreen();

    // Dragged so that its left edge would be at 44: on the grid at 30; with Alt it stays at 44.
    struct Case { juce::ModifierKeys extra; int expectedX; };
    const Case cases[] = { { {}, 30 }, { juce::ModifierKeys (juce::ModifierKeys::altModifier), 44 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expectedX);
        // Both cases share one canvas, so the position the previous drag left has to be put back,
        // or the second drag would start from 30.
        rig.child (1).setProperty (IDs::x, 60, nullptr);
        rig.child (1).setProperty (IDs::y, 60, nullptr);
        const auto held = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier).withFlags (c.extra.getRawFlags());
        // The pointer arrives without a button, presses, drags in two steps and lets go. Alt is
        // part of every event, so it is held from before the press until after the release.
        rig.mouse ({ 110.0f, 110.0f }, c.extra);
        rig.mouse ({ 110.0f, 110.0f }, held);
        rig.mouse ({ 100.0f, 110.0f }, held);
        rig.mouse ({ 94.0f, 110.0f }, held);
        rig.mouse ({ 94.0f, 110.0f }, c.extra);
        EXPECT_EQ ((int) rig.child (1)[IDs::x], c.expectedX);
        EXPECT_EQ ((int) rig.child (1)[IDs::y], 60);
    }

    // The current modifiers are global to the process. Left as they are, Alt would still count as
    // held in the tests that follow.
    juce::ModifierKeys::currentModifiers = {};
}

TEST (VDrumPadDesign, SnappedDesignsKeepTheirSizeOnlyWhenDraggedFromInsideTheBorder)
{
    if (! Velmora::Testing::hasDisplay())
        GTEST_SKIP() << "needs a display";

    // A pad of 102 x 102 at (60, 60) and a label of 100 x 40 at (120, 90), dragged 16 px to the
    // left: on the grid at 30 and 90. A drag that starts in a border band (where the cursor shows
    // a resize) snaps the size to the grid as well; only the bottom band resizes.
    struct Case { const char* label; bool isPad; juce::Point<float> press; int expectedX, expectedW, expectedH; };
    // Sizes go to the nearest grid multiple: 102 to 90, 100 to 90 and 40 to 30. The pad covers 60
    // to 162, so a press at 62 is 2 pixels inside its left edge; the label ends at 220, so 217 is
    // 3 inside its right. A true resize from the pad's left band would give 118 and snap to 120,
    // so the expected 90 shows that the drag only moves it.
    const Case cases[] = {
        { "pad from inside", true, { 110.0f, 110.0f }, 30, 102, 102 },
        { "pad from its left band", true, { 62.0f, 110.0f }, 30, 90, 90 },
        { "pad from its top band", true, { 110.0f, 62.0f }, 30, 90, 90 },
        { "label from inside", false, { 170.0f, 110.0f }, 90, 100, 40 },
        { "label from its right band", false, { 217.0f, 110.0f }, 90, 90, 30 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const Velmora::Testing::ScopedDisplayLock display;
        const auto label = node (IDs::LABEL, { 120, 90, 100, 40 }, { { &IDs::labelIndex, 0 }, { &IDs::text, "Cutoff" },
                                                                    { &IDs::textColor, "ffffffff" }, { &IDs::fontHeight, 15.0 } });
        // Only the dragged element is in the face, so it is child 1 in both kinds of case.
        CanvasRig rig (snappingProject ({ c.isPad ? drumPad (60, 60) : label }));
        rig.build();
        rig.putOnScreen();

        const auto held = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        rig.mouse (c.press, {});
        rig.mouse (c.press, held);
        // The drag runs to the left only and y starts on a grid line, so a changed height can come
        // from nothing but the snapping of the size.
        rig.mouse (c.press - juce::Point<float> (8.0f, 0.0f), held);
        rig.mouse (c.press - juce::Point<float> (16.0f, 0.0f), held);
        rig.mouse (c.press - juce::Point<float> (16.0f, 0.0f), {});

        EXPECT_EQ ((int) rig.child (1)[IDs::x], c.expectedX);
        EXPECT_EQ ((int) rig.child (1)[IDs::w], c.expectedW);
        EXPECT_EQ ((int) rig.child (1)[IDs::h], c.expectedH);
    }
}

TEST (VDrumPadDesign, AnUpdateSnapsTheNodeAndNothingKeepsItOnTheCanvas)
{
    // The pad starts off the grid and no mouse is involved: building the canvas is enough to write
    // the snapped position into the node.
    CanvasRig rig (snappingProject ({ drumPad (44, 44) }));
    auto& canvas = rig.build();

    EXPECT_EQ ((int) rig.child (1)[IDs::x], 30);
    EXPECT_EQ ((int) rig.child (1)[IDs::y], 30);

    // 1200 is a multiple of 30, so snapping leaves it alone, and only a limit to the canvas could
    // change it.
    rig.child (1).setProperty (IDs::x, 1200, nullptr);
    rig.child (1).setProperty (IDs::opacity, 0.5, nullptr);   // rebuilds the pad
    EXPECT_EQ ((int) rig.child (1)[IDs::x], 1200);

    // Without an image anywhere the pad is built and says what it is.
    auto* design = designAt<VDrumPadDesign> (canvas, ElementKind::drumPad);
    // An assertion, because the next line uses the pointer.
    ASSERT_NE (design->getDrumPad(), nullptr);
    EXPECT_FALSE (design->getDrumPad()->hasValidImage());
}

TEST (VDrumPadDesign, ShowsToggleStateAndPlaysItsNoteOnTheTriedFace)
{
    // Declared before the rig and so destroyed after it, which keeps the image file in place for
    // as long as the canvas exists.
    Velmora::Testing::TempFolder folder;
    auto pad = drumPad (60, 60);
    const auto image = writeImage (folder.getFile(), "pad", juce::Colours::white, 80, 40);
    pad.setProperty (IDs::drumImageName, "pad", nullptr);
    pad.setProperty (IDs::drumImagePath, image.getFullPathName(), nullptr);
    CanvasRig rig (projectWith ({ pad }));
    auto& canvas = rig.build();
    auto* design = designAt<VDrumPadDesign> (canvas, ElementKind::drumPad);

    EXPECT_FALSE (design->getDrumPad()->isLit());
    rig.child (1).setProperty (IDs::toggleState, true, nullptr);
    EXPECT_TRUE (design->getDrumPad()->isLit());
    // Switched off again so that the light checked below can only come from the press.
    rig.child (1).setProperty (IDs::toggleState, false, nullptr);

    canvas.setPreviewMode (true);
    auto* control = design->getDrumPad();
    EXPECT_TRUE (interceptsClicks (*control));

    // Built by hand and given straight to the pad, so this test needs no window or display. The
    // same event serves for the release.
    const juce::MouseEvent press (juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys::leftButtonModifier,
                                  0.0f, 0.0f, 0.0f, 0.0f, 0.0f, control, control, juce::Time::getCurrentTime(), {},
                                  juce::Time::getCurrentTime(), 1, false);
    control->mouseDown (press);
    // 40 is the note the helper gives the pad, on channel 1. The pad stays lit just as long as the
    // note sounds.
    EXPECT_TRUE (rig.keyboard.isNoteOn (1, 40));
    EXPECT_TRUE (control->isLit());
    control->mouseUp (press);
    EXPECT_FALSE (rig.keyboard.isNoteOn (1, 40));
    EXPECT_FALSE (control->isLit());
}

TEST (VKeyboardDesign, KeyWidthIsAFractionOfNinetyFivePixelsAboveFive)
{
    struct Case { double keyWidth; float pixels; };
    // The width in pixels is 5 + 95 times the fraction: 0.25 gives 5 + 23.75 = 28.75, and the ends
    // 0 and 1 give 5 and 100.
    const Case cases[] = { { 0.25, 28.75f }, { 0.0, 5.0f }, { 1.0, 100.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.keyWidth);
        CanvasRig rig (projectWith ({ keyboard (c.keyWidth, 36, 96) }));
        auto& canvas = rig.build();
        auto* design = designAt<VKeyboardDesign> (canvas, ElementKind::keyboard);

        EXPECT_FLOAT_EQ (design->getKeyboard()->getKeyWidth(), c.pixels);
        // The node must keep the fraction. Were the width in pixels written back, the next build
        // would take it for a fraction again.
        EXPECT_NEAR ((double) rig.child (1)[IDs::keyWidth], c.keyWidth, 1.0e-6);
        EXPECT_EQ (design->getKeyboard()->getRangeStart(), 36);
        EXPECT_EQ (design->getKeyboard()->getRangeEnd(), 96);
        // Building the canvas must not count as an edit.
        EXPECT_FALSE (VUndoManager::getInstance()->canUndo());
    }
}

TEST (VKeyboardDesign, ARangeFromADamagedFileIsShownTurnedRound)
{
    struct Case { int first, last, low, high; };
    // The ends are limited to the MIDI notes 0 to 127 and put in ascending order, so -20..300
    // becomes 0..127 and 96..36 becomes 36..96. A range of a single note is valid and stays as it
    // is.
    const Case cases[] = { { 96, 36, 36, 96 }, { -20, 300, 0, 127 }, { 60, 60, 60, 60 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.first) + ".." + juce::String (c.last));
        CanvasRig rig (projectWith ({ keyboard (0.25, c.first, c.last) }));
        auto& canvas = rig.build();
        auto* design = designAt<VKeyboardDesign> (canvas, ElementKind::keyboard);

        EXPECT_EQ (design->getKeyboard()->getRangeStart(), c.low);
        EXPECT_EQ (design->getKeyboard()->getRangeEnd(), c.high);
        // Saves the keyboard with a margin of at least 10 pixels for a look by eye; nothing is
        // compared with the picture.
        Velmora::Testing::saveImage (pictureOf (canvas).getClippedImage ({ 40, 290, 340, 70 }),
                                     "keyboard-range-" + juce::String (c.first) + "-" + juce::String (c.last) + ".png");
    }
}

TEST (VKeyboardDesign, PlaysOnChannelOneOnlyOnTheTriedFace)
{
    if (! Velmora::Testing::hasDisplay())
        GTEST_SKIP() << "needs a display";

    const Velmora::Testing::ScopedDisplayLock display;
    CanvasRig rig (projectWith ({ keyboard (0.25, 48, 72) }));
    auto& canvas = rig.build();
    rig.putOnScreen();
    auto* design = designAt<VKeyboardDesign> (canvas, ElementKind::keyboard);
    // The keyboard starts at (50, 300), so this is 150 pixels along and 45 of its 50 pixels down,
    // near the lower edge where the black keys do not reach.
    const juce::Point<float> key { 50.0f + 150.0f, 300.0f + 45.0f };   // a white key, in canvas coordinates
    const auto held = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);

    // Designing, a press selects the keyboard and plays nothing.
    EXPECT_FALSE (interceptsClicks (*design->getKeyboard()));
    rig.mouse (key, {});
    rig.mouse (key, held);
    rig.mouse (key, {});
    // The selection counts from 1, so this is the keyboard, the only element in the face.
    EXPECT_EQ ((int) rig.gui()[IDs::selectedComp], 1);

    // Goes through every MIDI note, since at this point the test does not yet know which one the
    // key would play.
    for (int note = 0; note < 128; ++note)
        EXPECT_FALSE (rig.keyboard.isNoteOn (1, note));

    canvas.setTestMode (true);
    auto* keys = design->getKeyboard();
    EXPECT_TRUE (interceptsClicks (*keys));
    // Asks the keyboard which note lies under the point, after converting it from canvas to
    // keyboard coordinates, so the test does not depend on how the keys are laid out.
    const auto note = keys->getNoteAndVelocityAtPosition (keys->getLocalPoint (&canvas, key)).note;
    // A note below the start of the range would mean that the point missed the keys, and the
    // checks below would prove nothing.
    ASSERT_GE (note, 48);

    rig.mouse (key, held);
    EXPECT_TRUE (rig.keyboard.isNoteOn (1, note));
    rig.mouse (key, {});
    EXPECT_FALSE (rig.keyboard.isNoteOn (1, note));

    // Leaving test mode has to hand the mouse back to the canvas, or the keyboard could no longer
    // be selected by a click.
    canvas.setTestMode (false);
    EXPECT_FALSE (interceptsClicks (*design->getKeyboard()));
}
}
