// SPDX-License-Identifier: GPL-3.0-or-later
// The static image element: where its picture comes from, the colour filter, the toggle of the
// tried face and the asset replacement.
#include "App/Canvas/ElementsTestSupport.h"

#include "canvas/Elements/VStaticImageDesign.h"
#include "shell/Services/FileChooserService.h"

#include "GUI/VStaticImage.h"
#include "Parameters/FileUtil.h"
#include "Parameters/GUITree.h"
#include "Support/ShippedAssets.h"

namespace StaticImageDesignTests
{
using namespace ElementTests;

namespace
{
    using P = std::pair<const juce::Identifier*, juce::var>;

    // The name and the path are separate properties and may disagree, which the tests use to see
    // which of the two finds the picture.
    juce::ValueTree image (int index, juce::Rectangle<int> bounds, const juce::String& name, const juce::String& path)
    {
        return node (IDs::STATICIMAGE, bounds, { P { &IDs::staticImageIndex, index }, P { &IDs::staticImageName, name },
                                                  P { &IDs::staticImagePath, path } });
    }

    VStaticImageDesign* imageDesign (GUIView& canvas, int index = 0)
    {
        return designAt<VStaticImageDesign> (canvas, ElementKind::staticImage, index);
    }

    /** A picture with a dark, a mid-grey and a light band, so the filter's ramp shows. */
    juce::File writeBands (const juce::File& folder, const juce::String& name)
    {
        juce::Image picture (juce::Image::ARGB, 120, 60, true);
        juce::Graphics g (picture);
        // Each band is 40 px wide, so x = 20, 60 and 100 are the middles of the dark, the mid-grey
        // and the light band. The filter test samples the picture there, away from the edges
        // between bands.
        g.setColour (juce::Colour (0xff202020)); g.fillRect (0, 0, 40, 60);
        g.setColour (juce::Colour (0xff7f7f7f)); g.fillRect (40, 0, 40, 60);
        g.setColour (juce::Colour (0xffe0e0e0)); g.fillRect (80, 0, 40, 60);
        const auto file = folder.getChildFile (name + ".png");
        EXPECT_TRUE (Velmora::Testing::writeImageFile (picture, file));
        return file;
    }

    // Answers an open request at once, inside the call, with the file it was given. A test can
    // therefore check the result on the next line without pumping messages. A save request is
    // dropped and its callback never runs.
    struct FixedChooser final : FileChooserService
    {
        explicit FixedChooser (juce::File f) : file (std::move (f)) {}
        void chooseFileToSave (const juce::String&, const juce::File&, const juce::String&, Callback) override {}
        void chooseFileToOpen (const juce::String&, const juce::File&, const juce::String&, Callback callback) override { callback (file); }
        juce::File file;
    };
}

TEST (VStaticImageDesign, ReadsItsPictureFromItsPathOrByNameOnlyInItsFolders)
{
    Velmora::Testing::installShippedAssets();
    const auto assets = FileUtil::getAssetsFile();
    const auto images = FileUtil::getImagesFile();
    ASSERT_TRUE (images.createDirectory());
    ASSERT_TRUE (assets.getChildFile ("Pictures").createDirectory());
    // This folder lies outside both the images and the assets, so a picture in it can be reached
    // by its absolute path but must not be found by name.
    Velmora::Testing::TempFolder elsewhere;

    // The pictures are 50, 51, 52 and 53 px wide, so the loaded width alone tells which file was
    // read.
    const auto absolute = writeImage (elsewhere.getFile(), "photo", juce::Colours::orange, 50, 30);
    writeImage (assets.getChildFile ("Pictures"), "inside", juce::Colours::blue, 51, 30);
    const auto moved = writeImage (images, "moved", juce::Colours::green, 52, 30);
    writeImage (assets, "loose", juce::Colours::red, 53, 30);
    // The link has a matching name inside the images folder, but its target is the orange picture
    // outside. The row "linked" expects nothing to load, so finding the name is not enough.
    ASSERT_TRUE (absolute.createSymbolicLink (images.getChildFile ("linked.png"), true));

    const auto defaultWidth = juce::ImageFileFormat::loadFrom (Velmora::Testing::shippedAssetsFolder().getChildFile ("default_static.png")).getWidth();
    // A width of 0 stands for "nothing loaded" in the table below, so the default picture must
    // have a real width for its row to mean anything.
    ASSERT_GT (defaultWidth, 0);

    struct Case { const char* label; juce::String name, path; int expectedWidth; juce::String expectedPath; };
    // The name "default_static" wins over whatever path is stored. A stale path leads to a search
    // by name in the images and assets folders themselves, not in their subfolders: "inside.png"
    // lies in Pictures and is not found. A find in the images rewrites the stored path, while a
    // find in the assets leaves it as it was.
    const Case cases[] = {
        { "the shipped default",                 "default_static", "/ignored.png", defaultWidth, "/ignored.png" },
        { "an absolute path",                    "photo", absolute.getFullPathName(), 50, absolute.getFullPathName() },
        { "a relative path inside the assets",   "inside", "Pictures/inside.png", 51, "Pictures/inside.png" },
        { "a moved file found in the images",    "moved", "C:\\Old\\Place\\moved.png", 52, moved.getFullPathName() },
        { "found in the assets, path kept",      "loose", "/old/place/loose.png", 53, "/old/place/loose.png" },
        { "by name only in those folders",       "inside", "/old/place/inside.png", 0, "/old/place/inside.png" },
        { "no link out of the images",           "linked", "/old/place/linked.png", 0, "/old/place/linked.png" },
        { "no leaving the assets folder",        "photo", "../../photo.png", 0, "../../photo.png" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        CanvasRig rig (projectWith ({ image (0, { 10, 10, 100, 60 }, c.name, c.path) }));
        auto& canvas = rig.build();
        auto* design = imageDesign (canvas);
        ASSERT_NE (design, nullptr);
        EXPECT_EQ (design->getLoadedImage().getWidth(), c.expectedWidth);
        EXPECT_EQ (design->getStaticImage() != nullptr, c.expectedWidth > 0);
        EXPECT_EQ (rig.child (1)[IDs::staticImagePath].toString(), c.expectedPath);
        EXPECT_EQ (design->getLoadCount(), 1) << "the repaired path is not read again";
        // The path repair changes the project tree during the build, but it must not leave a step
        // that the user could undo.
        EXPECT_FALSE (VUndoManager::getInstance()->canUndo());
        EXPECT_EQ (design->getBounds(), juce::Rectangle<int> (10, 10, 100, 60));
    }
}

TEST (VStaticImageDesign, FilterEditsWithinFiftyMillisecondsRebuildOnceWithoutReadingTheFileAgain)
{
    Velmora::Testing::TempFolder folder;
    const auto file = writeBands (folder.getFile(), "bands");
    auto node = image (0, { 20, 20, 240, 120 }, "bands", file.getFullPathName());
    // The filter starts switched off, so the counts taken after the build do not include any of
    // the edits below.
    node.setProperty (IDs::hueSaturationOn, false, nullptr);
    CanvasRig rig (projectWith ({ node }, 300, 180));
    auto& canvas = rig.build();
    auto* design = imageDesign (canvas);
    ASSERT_NE (design, nullptr);
    const auto loads = design->getLoadCount(), rebuilds = design->getRebuildCount();

    auto n = rig.child (1);
    // Three edits in a row without a message loop between them. The rebuild is deferred, so the
    // count has not moved when it is checked directly afterwards.
    n.setProperty (IDs::hueSaturationOn, true, nullptr);
    n.setProperty (IDs::hue, 0.0f, nullptr);
    n.setProperty (IDs::saturation, 100.0f, nullptr);
    EXPECT_EQ (design->getRebuildCount(), rebuilds);

    ASSERT_TRUE (AppTests::pumpUntil ([&] { return design->getRebuildCount() > rebuilds; }));
    // Waiting stops at the first rebuild. Pumping once more gives a second one, if it were queued,
    // the chance to run before the count is checked for exactly one.
    AppTests::pumpMessages();
    EXPECT_EQ (design->getRebuildCount(), rebuilds + 1);
    EXPECT_EQ (design->getLoadCount(), loads);

    // The mid-grey band takes the pure hue; dark and light bands stay dark and light.
    const auto shown = design->getStaticImage()->getImage();
    // Hue 0 at full saturation is red, and 0x7f is about half lightness, where the pure colour
    // shows. The dark band at 0x20 keeps its red below 80, and the light band at 0xe0 keeps its
    // green above 150, although pure red has no green at all.
    EXPECT_TRUE (near (shown.getPixelAt (60, 30), juce::Colour (0xffff0000), 2));
    EXPECT_LT (shown.getPixelAt (20, 30).getRed(), 80);
    EXPECT_GT (shown.getPixelAt (100, 30).getGreen(), 150);
    // The file's picture itself is never changed.
    EXPECT_EQ (design->getLoadedImage().getPixelAt (60, 30), juce::Colour (0xff7f7f7f));

    Velmora::Testing::saveImage (pictureOf (canvas), "static-image-filtered.png");

    // A new path is read again, even when it names the same file.
    n.setProperty (IDs::staticImagePath, folder.getFile().getFullPathName() + "//bands.png", nullptr);
    EXPECT_EQ (design->getLoadCount(), loads + 1);
    EXPECT_EQ (design->getLoadedImage().getWidth(), 120);
}

TEST (VStaticImageDesign, AMissingPictureShowsThePlaceholder)
{
    CanvasRig rig (projectWith ({ image (0, { 10, 10, 120, 50 }, "gone", "/no/such/gone.png") }, 200, 100));
    auto& canvas = rig.build();
    EXPECT_EQ (imageDesign (canvas)->getStaticImage(), nullptr);

    const auto picture = pictureOf (canvas);
    Velmora::Testing::saveImage (picture, "static-image-missing.png");
    // The element starts at (10, 10), so this pixel is its top-left corner. The wide tolerance of
    // 40 allows for an outline that is not pure white.
    EXPECT_TRUE (near (picture.getPixelAt (10, 10), juce::Colours::white, 40));   // the outline
}

TEST (VStaticImageDesign, APreviewClickTogglesItsPanelOnRelease)
{
    if (! Velmora::Testing::hasDisplay())
        GTEST_SKIP() << "no display";

    // Held until the end of the test, because it sends real mouse events to a window on the
    // display.
    const Velmora::Testing::ScopedDisplayLock display;
    auto withPanel = image (0, { 10, 10, 80, 60 }, "gone", "/no/gone.png");
    // The image and the panel are tied by the same id. The panel starts hidden, so the first click
    // has to show it.
    withPanel.setProperty (IDs::panelId, "P1", nullptr);
    auto withoutPanel = image (1, { 200, 10, 80, 60 }, "gone", "/no/gone.png");
    auto panel = createPanelContainerState (0, 300, 200, {});
    panel.setProperty (IDs::panelId, "P1", nullptr);
    panel.setProperty (IDs::visible, false, nullptr);

    CanvasRig rig (projectWith ({ withPanel, withoutPanel, panel }));
    auto& canvas = rig.build();
    rig.putOnScreen();
    canvas.setPreviewMode (true);

    const auto held = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    // One click in three steps: the pointer arrives without a button, the button goes down, the
    // button comes up. The state is checked between the last two, as the press alone must not
    // toggle anything.
    rig.mouse ({ 40.0f, 40.0f }, {});
    rig.mouse ({ 40.0f, 40.0f }, held);
    EXPECT_FALSE ((bool) rig.child (1)[IDs::toggleState]);
    rig.mouse ({ 40.0f, 40.0f }, {});
    EXPECT_TRUE ((bool) rig.child (1)[IDs::toggleState]);
    EXPECT_TRUE ((bool) rig.child (3)[IDs::visible]);

    // The panel it showed is a step of its own; the image's state is no edit of the face.
    EXPECT_EQ (VUndoManager::getInstance()->getUndoDescription(), "Switch Image");
    // Undo hides the panel again but leaves the image's toggle state on, so the two may differ
    // after an undo.
    VUndoManager::undoLast();
    EXPECT_FALSE ((bool) rig.child (3)[IDs::visible]);
    EXPECT_TRUE ((bool) rig.child (1)[IDs::toggleState]);

    // A right press on the tried face opens no menu and selects nothing.
    rig.mouse ({ 40.0f, 40.0f }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    // JUCE returns true here if a menu was open to be dismissed, so false shows that the right
    // press opened none.
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_EQ (canvas.getNumSelected(), 0);
    rig.mouse ({ 40.0f, 40.0f }, {});

    // Dragging in preview does not move it; an image without a panel does nothing.
    rig.drag ({ { 40.0f, 40.0f }, { 70.0f, 60.0f } });
    EXPECT_EQ ((int) rig.child (1)[IDs::x], 10);
    // Both points are the same, so this is a press and release in place on the second image.
    // Without a panel id, the toggle property is not even created.
    rig.drag ({ { 230.0f, 40.0f }, { 230.0f, 40.0f } });
    EXPECT_FALSE (rig.child (2).hasProperty (IDs::toggleState));
}

TEST (VStaticImageDesign, ReplacingAnImageReplacesItsNameEverywhereButTheDefaultBackgroundsOrNone)
{
    Velmora::Testing::TempFolder folder;
    const auto chosen = writeImage (folder.getFile(), "new picture", juce::Colours::cyan, 40, 40);

    struct Case { const char* name; bool everywhere; };
    // A shared name is replaced in all elements that carry it, except for "default_bg" and the
    // empty name. With those two, just the element whose menu was used changes.
    const Case cases[] = { { "default_static", true }, { "pic1", true }, { "default_bg", false }, { "", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The first two images share the name under test and the third has another one, so each
        // row shows both how far the replacement reaches and where it stops.
        CanvasRig rig (projectWith ({ image (0, { 0, 0, 40, 40 }, c.name, "/a.png"),
                                      image (1, { 50, 0, 40, 40 }, c.name, "/a.png"),
                                      image (2, { 100, 0, 40, 40 }, "other", "/other.png") }));
        auto& canvas = rig.build();
        FixedChooser chooser (chosen);
        canvas.setFileChooser (&chooser);

        imageDesign (canvas, 0)->handleMenuResult (DesignElement::actionReplaceAsset, 1);
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();

        // The new name comes from the chosen file, with the space in "new picture" turned into an
        // underscore. The stored path keeps the real file name.
        EXPECT_EQ (rig.child (1)[IDs::staticImageName].toString(), "new_picture");
        EXPECT_EQ (rig.child (1)[IDs::staticImagePath].toString(), chosen.getFullPathName());
        EXPECT_EQ (rig.child (2)[IDs::staticImageName].toString(), c.everywhere ? "new_picture" : c.name);
        EXPECT_EQ (rig.child (3)[IDs::staticImageName].toString(), "other");
        EXPECT_EQ (imageDesign (canvas, 0)->getLoadedImage().getWidth(), 40);
        EXPECT_EQ (VUndoManager::getInstance()->getUndoDescription(),
                   c.everywhere ? "Global Asset Replacement: " + juce::String (c.name) : juce::String ("Replace Image"));
        // Messages left over from the cancelled modal components are handled here, while the rig
        // of this row still exists.
        AppTests::pumpMessages();
    }
}

TEST (VStaticImageDesign, DuplicateAndTheActionsMenu)
{
    CanvasRig rig (projectWith ({ image (0, { 30, 10, 80, 60 }, "gone", "/gone.png") }));
    auto& canvas = rig.build();
    auto* design = imageDesign (canvas);

    const auto menu = design->createActionsMenu();
    juce::StringArray texts;
    // The iterator does not descend into submenus by default, so the expected text lists the top
    // level, with the section header as its first entry.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        texts.add (it.getItem().text);
    EXPECT_EQ (texts.joinIntoString ("|"), "Image Actions:|Duplicate Image|Remove Image|Replace Image/Asset|Move to Layer");

    design->handleMenuResult (DesignElement::actionDuplicate, 1);
    ASSERT_EQ (canvas.getNumElements (ElementKind::staticImage), 2);
    // The copy stands directly to the right of the original: 30 + 80 = 110. It takes the next
    // index, 1, so the two images stay distinct.
    EXPECT_EQ ((int) rig.child (2)[IDs::x], 110);
    EXPECT_EQ ((int) rig.child (2)[IDs::staticImageIndex], 1);
}
}
