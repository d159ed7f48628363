// SPDX-License-Identifier: GPL-3.0-or-later
// The knob's design: its node, its image, its mouse gestures and its menu.
#include "App/Canvas/CanvasTestSupport.h"

#include "shell/Services/FileChooserService.h"

#include "GUI/VKnob.h"
#include "Parameters/FileUtil.h"
#include "Utils/FolderListing.h"

namespace VKnobDesignTests
{
using namespace CanvasTests;

namespace
{
    // Puts the given node into a fresh project's gui. The tests read the knob back as child 1, so
    // it has to follow the one child that makeProject has already put there. The null undo manager
    // keeps the insertion out of the undo history, which several tests expect to be empty.
    juce::ValueTree oneKnob (juce::ValueTree node)
    {
        auto project = makeProject();
        guiOf (project).appendChild (node, nullptr);
        return project;
    }

    /** Answers every open request with one file. */
    struct FixedChooser final : FileChooserService
    {
        explicit FixedChooser (juce::File f) : file (std::move (f)) {}

        // A save request is dropped and its callback is not called.
        void chooseFileToSave (const juce::String&, const juce::File&, const juce::String&, Callback) override {}

        // Calls back before returning, so a test can check the node straight after the menu
        // action. Title and patterns are kept as one string, joined by a space.
        void chooseFileToOpen (const juce::String& title, const juce::File&, const juce::String& patterns, Callback callback) override
        {
            titles.add (title + " " + patterns);
            callback (file);
        }

        juce::File file;
        juce::StringArray titles;
    };
}

TEST (VKnobDesign, LegacySizeBecomesWAndHWithoutAnUndoStep)
{
    // Removing w and h leaves width and height as the only source of the size, so 80 by 60 can
    // only come from the conversion.
    auto legacy = knob (0, 20, 30);
    legacy.removeProperty (IDs::w, nullptr);
    legacy.removeProperty (IDs::h, nullptr);
    legacy.setProperty (IDs::width, 80, nullptr);
    legacy.setProperty (IDs::height, 60, nullptr);
    CanvasRig rig (oneKnob (legacy));
    rig.build();

    EXPECT_EQ ((int) rig.child (1)[IDs::w], 80);
    EXPECT_EQ ((int) rig.child (1)[IDs::h], 60);
    // The conversion happens while the canvas is built, so a user who has changed nothing must
    // find nothing to undo.
    EXPECT_FALSE (VUndoManager::getInstance()->canUndo());
    EXPECT_EQ (knobDesign (*rig.canvas, 0)->getBounds(), juce::Rectangle<int> (20, 30, 80, 60));
}

TEST (VKnobDesign, IsKeptInsideTheCanvas)
{
    struct Case { int x, w, expectedX, expectedW; };
    // The canvas is 1000 wide. A 54 wide knob at 990 would end at 1044, so it moves back to 1000 -
    // 54 = 946. One that is 1200 wide is first cut to 1000, which leaves 0 as its only possible x.
    const Case cases[] = { { 990, 54, 946, 54 }, { -5, 54, 0, 54 }, { 10, 1200, 0, 1000 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + " wide " + juce::String (c.w));
        auto node = knob (0, c.x, 10);
        node.setProperty (IDs::w, c.w, nullptr);
        CanvasRig rig (oneKnob (node));
        rig.build();

        EXPECT_EQ ((int) rig.child (1)[IDs::x], c.expectedX);
        EXPECT_EQ ((int) rig.child (1)[IDs::w], c.expectedW);
    }
}

TEST (VKnobDesign, ACanvasWithoutAreaLeavesTheNodeAlone)
{
    CanvasRig rig (oneKnob (knob (0, 700, 300)));
    auto& canvas = rig.build();

    // Fitting the knob into an area of zero would pull x to 0 and shrink the width to nothing, and
    // the stored layout would be lost. The rebuild below must therefore skip the fitting.
    canvas.setSize (0, 0);
    rig.child (1).setProperty (IDs::opacity, 0.5, nullptr);   // rebuilds the knob

    EXPECT_EQ ((int) rig.child (1)[IDs::x], 700);
    EXPECT_EQ ((int) rig.child (1)[IDs::w], 54);
}

TEST (VKnobDesign, MissingImageShowsTheOrangePlaceholder)
{
    CanvasRig rig (oneKnob (knob (0, 100, 100)));
    auto& canvas = rig.build();
    auto* design = knobDesign (canvas, 0);

    EXPECT_EQ (design->getKnob(), nullptr);
    const auto picture = pictureOf (canvas);
    // The knob covers 100 to 153 in both directions, so (104, 104) lies just inside the
    // placeholder and (99, 99) is canvas background one pixel outside it.
    EXPECT_TRUE (near (picture.getPixelAt (104, 104), juce::Colour (0xffffa500), 4));
    EXPECT_TRUE (near (picture.getPixelAt (99, 99), juce::Colour (0xff202020), 4));
}

TEST (VKnobDesign, ShowsItsStripThroughThePluginsKnob)
{
    Velmora::Testing::TempFolder folder;
    const auto strip = writeStripImage (folder.getFile(), "blue_strip", juce::Colours::blue);
    CanvasRig rig (oneKnob (knobWithImage (0, 100, 100, strip)));
    auto& canvas = rig.build();
    auto* knob = knobDesign (canvas, 0)->getKnob();

    // Stops the test here, since the lines below dereference the pointer.
    ASSERT_NE (knob, nullptr);
    EXPECT_EQ (knob->getNumFrames(), 2);
    // These bounds are relative to the design element, which itself sits at (100, 100).
    EXPECT_EQ (knob->getBounds(), juce::Rectangle<int> (0, 0, 54, 54));
    // The inner knob has to let clicks through, or presses would turn it instead of reaching the
    // design element that handles selecting and dragging.
    EXPECT_FALSE (interceptsClicks (*knob));
    EXPECT_TRUE (near (pictureOf (canvas).getPixelAt (127, 127), juce::Colours::blue, 4));
}

TEST (VKnobDesign, FindsAMovedStripInTheImagesFolderAndRepairsThePath)
{
    const auto images = FileUtil::getImagesFile();
    ASSERT_TRUE (images.createDirectory());
    const auto moved = writeStripImage (images, "moved_strip", juce::Colours::green);
    auto node = knobWithImage (0, 10, 10, moved);
    // The stored folder does not exist, but the file name matches the strip just written, so the
    // knob can only be found by looking that name up in the images folder.
    node.setProperty (IDs::stripImagePath, "C:\\Old\\Place\\moved_strip.png", nullptr);
    CanvasRig rig (oneKnob (node));
    rig.build();

    EXPECT_NE (knobDesign (*rig.canvas, 0)->getKnob(), nullptr);
    EXPECT_EQ (rig.child (1)[IDs::stripImagePath].toString(), moved.getFullPathName());
    // Repairing the path is housekeeping during the build and must not show up as a user's change.
    EXPECT_FALSE (VUndoManager::getInstance()->canUndo());
    // Removes the whole folder, because the default image test requires that no default_knob.png
    // is in it.
    Velmora::Platform::deleteRecursively (images);
}

TEST (VKnobDesign, TheShippedDefaultImageIsFoundInTheAssetsFolderItself)
{
    // The program ships its default images in the assets folder, not in an Images folder inside it.
    const auto assets = FileUtil::getAssetsFile();
    ASSERT_TRUE (assets.createDirectory());
    // A copy in the images folder would satisfy the lookup there, and the test would say nothing
    // about the assets folder.
    ASSERT_FALSE (FileUtil::getImagesFile().getChildFile ("default_knob.png").existsAsFile());
    const auto shipped = assets.getChildFile ("default_knob.png");
    // Remembers whether the image was already there, so that the end of the test deletes only a
    // file it wrote itself.
    const auto placedHere = ! shipped.existsAsFile();

    if (placedHere)
        writeStripImage (assets, "default_knob", juce::Colours::green);

    CanvasRig rig (oneKnob (knob (0, 10, 10, "default_knob")));
    rig.build();
    EXPECT_NE (knobDesign (*rig.canvas, 0)->getKnob(), nullptr) << "the stand-in is shown instead";

    if (placedHere)
        shipped.deleteFile();
}

TEST (VKnobDesign, LinkedMeansALinkOtherThanNoLink)
{
    struct Case { const char* link; bool linked; };
    // An empty link and the text "No Link" both count as unlinked.
    const Case cases[] = { { "Gain", true }, { "No Link", false }, { "", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.link);
        Velmora::Testing::TempFolder folder;
        // A real strip is needed because getKnob() is dereferenced below and returns null without
        // an image.
        auto node = knobWithImage (0, 100, 100, writeStripImage (folder.getFile(), "strip", juce::Colours::blue));
        node.setProperty (IDs::linkID, c.link, nullptr);
        CanvasRig rig (oneKnob (node));
        auto& canvas = rig.build();
        auto* design = knobDesign (canvas, 0);

        EXPECT_EQ (design->isLinked(), c.linked);
        // The probe lies two pixels below the knob's top edge, where orange marks a linked knob.
        // The wide tolerance still separates it from the blue strip.
        EXPECT_EQ (near (pictureOf (canvas).getPixelAt (110, 102), juce::Colour (0xffffa500), 30), c.linked);

        // A turn in test mode reaches the node only from a linked knob.
        design->setInteractive (true);
        // Synchronous notification runs the listeners before setValue returns, so the node can be
        // checked on the next line.
        design->getKnob()->setValue (0.7, juce::sendNotificationSync);
        EXPECT_EQ (rig.child (1).hasProperty (IDs::componentValue), c.linked);

        // The way back sets the knob without echoing into the node.
        rig.child (1).setProperty (IDs::componentValue, 0.3f, nullptr);
        EXPECT_NEAR (design->getKnob()->getValue(), 0.3, 0.01);
        // The knob may be off by 0.01 but the node only by a millionth, so a value written back
        // after rounding by the knob would be noticed. This holds for unlinked knobs too.
        EXPECT_NEAR ((float) rig.child (1)[IDs::componentValue], 0.3f, 1.0e-6f);
    }
}

TEST (VKnobDesign, ADragWritesItsBoundsInOneUndoStep)
{
    if (! Velmora::Testing::hasDisplay())
        GTEST_SKIP() << "needs a display";

    const Velmora::Testing::ScopedDisplayLock display;

    struct Case { const char* name; juce::Point<float> press; juce::Rectangle<int> expected; };
    // Each drag ends 10 right and 5 down from its press. Moving turns (100, 100) into (110, 105).
    // The bottom band, pressed two pixels above the edge at 154, changes only the height, 54 + 5 =
    // 59, and ignores the sideways part.
    const Case cases[] = {
        { "middle moves",      { 127.0f, 127.0f }, { 110, 105, 54, 54 } },
        { "side band moves",   { 102.0f, 127.0f }, { 110, 105, 54, 54 } },
        { "top band moves",    { 127.0f, 101.0f }, { 110, 105, 54, 54 } },
        { "bottom band sizes", { 127.0f, 152.0f }, { 100, 100, 54, 59 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CanvasRig rig (oneKnob (knob (0, 100, 100)));
        auto& canvas = rig.build();
        rig.putOnScreen();

        // The middle point checks that offsets count from the press: adding up both would give 14
        // and 7 instead of 10 and 5.
        rig.drag ({ c.press, c.press + juce::Point<float> (4.0f, 2.0f), c.press + juce::Point<float> (10.0f, 5.0f) });

        // A ValueTree is a handle to shared data, so this same variable shows the restored values
        // after the undo below.
        const auto node = rig.child (1);
        EXPECT_EQ (juce::Rectangle<int> (node[IDs::x], node[IDs::y], node[IDs::w], node[IDs::h]), c.expected);
        EXPECT_EQ (knobDesign (canvas, 0)->getBounds(), c.expected);
        EXPECT_EQ (canvas.getSelection(), juce::Array<int> ({ 1 }));
        EXPECT_EQ (VUndoManager::getInstance()->getUndoDescription(), "Moving knob");

        VUndoManager::undoLast();
        EXPECT_EQ (juce::Rectangle<int> (node[IDs::x], node[IDs::y], node[IDs::w], node[IDs::h]),
                   juce::Rectangle<int> (100, 100, 54, 54));
        // Nothing is left to undo, so neither the selection nor the intermediate position made a
        // step of its own.
        EXPECT_FALSE (VUndoManager::getInstance()->canUndo());
    }
}

TEST (VKnobDesign, ActionsMenuOffersTheKnobsItemsAndTheLayers)
{
    CanvasRig rig (oneKnob (knob (0, 10, 10)));
    auto& canvas = rig.build();
    canvas.addLayer ("Back");
    auto* design = knobDesign (canvas, 0);

    // Built twice to show that a second menu has the same items and does not add to the first.
    for (int shown = 0; shown < 2; ++shown)
    {
        const auto menu = design->createActionsMenu();
        EXPECT_EQ (AppTests::menuTexts (menu).joinIntoString ("|"),
                   "Knob Actions:|Duplicate Knob|Disconnect|Remove Knob|Replace Image/Asset|Move to Layer");
        EXPECT_EQ (AppTests::menuTexts (*AppTests::subMenu (menu, "Move to Layer")).joinIntoString ("|"), "Layer 1|Back");
    }

    rig.child (1).setProperty (IDs::linkID, "Gain", nullptr);
    // Starts a new transaction, so the menu actions are not merged with earlier changes.
    VUndoManager::newTransaction ("Test");
    design->handleMenuResult (DesignElement::actionDisconnect, 1);
    // Disconnecting stores an empty link, not the text "No Link".
    EXPECT_EQ (rig.child (1)[IDs::linkID].toString(), "");

    // The layer's index is added to the base id, so base + 1 means the second layer, "Back".
    design->handleMenuResult (DesignElement::actionMoveToLayerBase + 1, 1);
    EXPECT_EQ (rig.child (1)[IDs::layerID].toString(), canvas.getLayerID (1));

    design->handleMenuResult (DesignElement::actionRemove, 1);
    // Removal has to reach both the canvas's elements and the project tree.
    EXPECT_EQ (canvas.getNumElements (ElementKind::knob), 0);
    EXPECT_FALSE (rig.gui().getChildWithName (IDs::KNOB).isValid());
}

TEST (VKnobDesign, ReplacingTheDefaultImageNamesTheFileAsTheFaceStoresIt)
{
    Velmora::Testing::TempFolder folder;
    // The space and both brackets each become an underscore in the stored name, which gives
    // my_knob__2_, while the path keeps the file's real name.
    const auto chosen = writeStripImage (folder.getFile(), "my knob (2)", juce::Colours::red);
    auto node = knob (0, 10, 10, "default_knob");
    CanvasRig rig (oneKnob (node));
    auto& canvas = rig.build();
    FixedChooser chooser (chosen);
    canvas.setFileChooser (&chooser);

    knobDesign (canvas, 0)->handleMenuResult (DesignElement::actionReplaceAsset, 1);
    // Closes any modal component the replacement has opened, since nobody is there to dismiss it.
    // The closing is finished through the message loop, which is why messages are pumped at the
    // end.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();

    EXPECT_EQ (chooser.titles.joinIntoString ("|"), "Select replacement asset... *.png;*.jpg;*.jpeg;*.bmp;*.gif");
    EXPECT_EQ (rig.child (1)[IDs::stripImageName].toString(), "my_knob__2_");
    EXPECT_EQ (rig.child (1)[IDs::stripImagePath].toString(), chosen.getFullPathName());
    EXPECT_NE (knobDesign (canvas, 0)->getKnob(), nullptr);
    AppTests::pumpMessages();
}
}
