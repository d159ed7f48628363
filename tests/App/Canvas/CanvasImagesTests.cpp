// SPDX-License-Identifier: GPL-3.0-or-later
// The canvas's images: the background, replacing an image asset everywhere, and the colour
// filter over the picture of the face.
#include "App/Canvas/ElementsTestSupport.h"

#include "canvas/ElementBase/ProjectImageFile.h"
#include "canvas/Elements/VStaticImageDesign.h"
#include "shell/EmbeddedImages.h"

#include "Parameters/FileUtil.h"
#include "Support/ShippedAssets.h"
#include "Utils/FolderListing.h"

namespace CanvasImagesTests
{
using namespace ElementTests;

namespace
{
    using P = std::pair<const juce::Identifier*, juce::var>;
    // The label's reference to its asset in the replacement test. It takes the new file's full
    // path, where the image name properties take only the bare name.
    const juce::Identifier assetName { "assetName" };

    // Writes without an undo manager, so a rig built on the project starts with an empty history
    // and canUndo() speaks only for what the canvas did. The gui handle shares its node with the
    // project, so the returned project carries the settings.
    juce::ValueTree withBackground (const juce::String& name, const juce::String& path, bool on = true)
    {
        auto project = makeProject (200, 100);
        auto gui = guiOf (project);
        gui.setProperty (IDs::bgImageName, name, nullptr);
        gui.setProperty (IDs::bgImagePath, path, nullptr);
        gui.setProperty (IDs::bgImageOnOff, on, nullptr);
        return project;
    }
}

TEST (CanvasImages, TheBackgroundIsReadFromItsPathOrByNameOnlyInTheBackgroundsFolder)
{
    const auto assets = FileUtil::getAssetsFile();
    const auto backgrounds = assets.getChildFile ("Backgrounds");
    ASSERT_TRUE (backgrounds.createDirectory());
    ASSERT_TRUE (assets.getChildFile ("Skins").createDirectory());
    // Lies outside the assets folder, for the cases that must tell an allowed absolute path from a
    // forbidden way out.
    Velmora::Testing::TempFolder elsewhere;

    // Each picture has a width of its own, from 30 to 34, so the width alone tells which file was
    // loaded. A width of 0 is an invalid image, meaning that none was.
    writeImage (backgrounds, "default_bg", juce::Colours::red, 30, 20);
    const auto moved = writeImage (backgrounds, "moved", juce::Colours::green, 31, 20);
    writeImage (assets.getChildFile ("Skins"), "skin", juce::Colours::blue, 32, 20);
    const auto absolute = writeImage (elsewhere.getFile(), "absolute", juce::Colours::yellow, 33, 20);
    // Sits one level above the assets folder, where "../outside.png" would lead. Because the file
    // exists, a width of 0 shows that the path was refused, not that the file was missing.
    writeImage (assets.getParentDirectory(), "outside", juce::Colours::white, 34, 20);
    // Puts a link named linked.png into the backgrounds that points at the file outside. Following
    // it would give width 33.
    ASSERT_TRUE (absolute.createSymbolicLink (backgrounds.getChildFile ("linked.png"), true));

    // expectedPath is the property after loading. It differs from the path given only where the
    // picture was found by name in the backgrounds; then the found file's full path replaces the
    // stale one.
    struct Case { const char* label; juce::String name, path; int expectedWidth; juce::String expectedPath; };
    const Case cases[] = {
        { "the shipped default",                   "default_bg", "/ignored.png", 30, "/ignored.png" },
        { "an absolute path",                      "absolute", absolute.getFullPathName(), 33, absolute.getFullPathName() },
        { "a relative path inside the assets",     "skin", "Skins/skin.png", 32, "Skins/skin.png" },
        { "a Windows relative path",               "skin", "Skins\\skin.png", 32, "Skins\\skin.png" },
        { "a relative path may not leave them",    "outside", "../outside.png", 0, "../outside.png" },
        { "a moved file found by its name",        "moved", "/gone/away/moved.png", 31, moved.getFullPathName() },
        { "a Windows path found by its name",      "moved", "C:\\Old\\moved.png", 31, moved.getFullPathName() },
        { "by name only in the backgrounds",       "skin", "/gone/away/skin.png", 0, "/gone/away/skin.png" },
        { "no link out of the backgrounds",        "linked", "/gone/away/linked.png", 0, "/gone/away/linked.png" },
        { "no name that leaves the folder",        "Backgrounds", "/gone/away/..", 0, "/gone/away/.." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // A rig per case, so a path rewritten by one case cannot carry over into the next.
        CanvasRig rig (withBackground (c.name, c.path));
        auto& canvas = rig.build();
        // True even in the cases that end with width 0: the result says that the background is
        // switched on, not that a picture was read. The switched-off project at the end returns
        // false.
        EXPECT_TRUE (canvas.loadBackgroundImage());
        EXPECT_EQ (canvas.getBackgroundImage().getWidth(), c.expectedWidth);
        // Refused and missing files leave the path as it was, so the user's reference is not lost.
        // The relative path with a backslash is understood but also stays as written.
        EXPECT_EQ (rig.gui()[IDs::bgImagePath].toString(), c.expectedPath);
        EXPECT_FALSE (VUndoManager::getInstance()->canUndo()) << "a found path is written without undo";
    }

    // An unreadable file is reported once, not on every load.
    EXPECT_FALSE (ProjectImageFile::reportUnreadable ("/gone/away/skin.png"));
    // The first report of a path returns true and later ones false. The skin path was already
    // reported inside the loop, by a rig that no longer exists, so the memory of reported paths is
    // not tied to one canvas.
    EXPECT_TRUE (ProjectImageFile::reportUnreadable ("/never/seen.png"));

    CanvasRig off (withBackground ("default_bg", {}, false));
    EXPECT_FALSE (off.build().loadBackgroundImage());
}

TEST (CanvasImages, TheShippedDefaultsAreFoundInTheAssetsFolderItself)
{
    // Where an installation puts them: the assets folder holds no images folder.
    ASSERT_EQ (Velmora::Testing::installShippedAssets(), FileUtil::getAssetsFile());
    // Guards the setup: with an images folder present, the defaults could be found there and the
    // test would prove nothing about the assets folder itself.
    ASSERT_FALSE (FileUtil::getImagesFile().isDirectory());

    // The path leads nowhere, so the picture can only come through the name default_bg.
    auto project = withBackground ("default_bg", "/anywhere/default_bg.png");
    guiOf (project).appendChild (knob (0, 10, 10, "default_knob"), nullptr);
    guiOf (project).appendChild (node (IDs::STATICIMAGE, { 80, 10, 40, 40 }, { P { &IDs::staticImageIndex, 0 },
                                                                               P { &IDs::staticImageName, "default_static" } }),
                                 nullptr);
    CanvasRig rig (project);
    auto& canvas = rig.build();

    EXPECT_TRUE (canvas.getBackgroundImage().isValid());
    // An inner control exists only when the strip picture was loaded; the next test shows the null
    // that a missing file leaves.
    EXPECT_NE (knobDesign (canvas, 0)->getInnerControl(), nullptr);
    EXPECT_NE (designAt<VStaticImageDesign> (canvas, ElementKind::staticImage)->getStaticImage(), nullptr);
}

TEST (CanvasImages, AFileThatIsGoneShowsNoPictureEvenWhenTheFaceCarriesACopy)
{
    // A project from another machine: the face's IMAGES hold the pictures, the files are gone.
    // The designs show their placeholders and no background; the copies stay for the save and
    // the export.
    Velmora::Testing::TempFolder folder;
    // The file must exist at first, because the embedded copy is made from it; it is deleted
    // before the canvas is built.
    const auto file = writeStripImage (folder.getFile(), "gone", juce::Colours::orange);
    auto project = withBackground ("gone", file.getFullPathName());
    auto gui = guiOf (project);
    // This handle keeps referring to the node after it joins the face, so it can be filled below
    // and looked into again at the end.
    juce::ValueTree images (IDs::IMAGES);
    gui.appendChild (images, nullptr);
    const auto strip = knobWithImage (0, 10, 10, file);
    gui.appendChild (strip, nullptr);
    gui.appendChild (node (IDs::STATICIMAGE, { 80, 10, 40, 40 }, { P { &IDs::staticImageIndex, 0 }, P { &IDs::staticImageName, "gone" },
                                                                   P { &IDs::staticImagePath, file.getFullPathName() } }),
                     nullptr);
    // Must run before the file is deleted. The copy is stored as a child of IMAGES under the name
    // "gone", the same name that the knob, the background and the static image use.
    ASSERT_TRUE (EmbeddedImages::saveBase64Image (images, file, "gone", strip, false, true, false, {}));
    ASSERT_TRUE (file.deleteFile());

    CanvasRig rig (project);
    auto& canvas = rig.build();

    // All three uses stay empty although a matching copy lies in IMAGES: the canvas does not fall
    // back to it.
    EXPECT_FALSE (canvas.getBackgroundImage().isValid());
    EXPECT_EQ (knobDesign (canvas, 0)->getInnerControl(), nullptr);
    EXPECT_EQ (designAt<VStaticImageDesign> (canvas, ElementKind::staticImage)->getStaticImage(), nullptr);
    // Building the canvas must not drop the copy as unused just because its file cannot be found.
    EXPECT_TRUE (images.getChildWithName ("gone").isValid());
}

TEST (CanvasImages, TheBackgroundsFolderFallsBackToImagesBackgrounds)
{
    const auto assets = FileUtil::getAssetsFile();
    // Removes what another test may have created in the same assets folder, since the fallback
    // applies only while this folder is missing.
    Velmora::Platform::deleteRecursively (assets.getChildFile ("Backgrounds"));
    // With neither folder present the answer is still the first one, so callers get a definite
    // place even before it exists.
    EXPECT_EQ (GUIView::getBackgroundsFolder(), assets.getChildFile ("Backgrounds"));

    ASSERT_TRUE (assets.getChildFile ("Images/Backgrounds").createDirectory());
    EXPECT_EQ (GUIView::getBackgroundsFolder(), assets.getChildFile ("Images/Backgrounds"));
    // Removed again so that the folder does not outlive this test: the test of the shipped
    // defaults requires that there is no images folder.
    Velmora::Platform::deleteRecursively (assets.getChildFile ("Images"));
}

TEST (CanvasImages, ReplacingAnAssetPointsEveryUseAtTheNewFileInOneStep)
{
    // Builds a node with the same 40 by 40 bounds each time, since only the image properties
    // matter here.
    const auto named = [] (const juce::Identifier& type, std::initializer_list<P> properties) { return node (type, { 0, 0, 40, 40 }, properties); };
    CanvasRig rig (projectWith ({
        named (IDs::KNOB,        { P { &IDs::knobIndex, 0 }, P { &IDs::stripImageName, "knob1" }, P { &IDs::stripImagePath, "/a/knob1.png" } }),
        named (IDs::KNOB,        { P { &IDs::knobIndex, 1 }, P { &IDs::stripImageName, "knob1" }, P { &IDs::stripImagePath, "/b/knob1.png" } }),
        named (IDs::KNOB,        { P { &IDs::knobIndex, 2 }, P { &IDs::stripImageName, "other" }, P { &IDs::stripImagePath, "/a/other.png" } }),
        named (IDs::BUTTON,      { P { &IDs::buttonIndex, 0 }, P { &IDs::onImageName, "knob1" }, P { &IDs::offImageName, "other" } }),
        named (IDs::STATICIMAGE, { P { &IDs::staticImageIndex, 0 }, P { &IDs::staticImageName, "knob1" } }),
        named (IDs::DRUMPAD,     { P { &IDs::drumIndex, 0 }, P { &IDs::drumImageName, "knob1" } }),
        named (IDs::FADER,       { P { &IDs::faderIndex, 0 }, P { &IDs::faderImageName, "knob1" } }),
        named (IDs::LABEL,       { P { &IDs::labelIndex, 0 }, P { &assetName, "knob1" } }),
    }));
    auto& canvas = rig.build();
    // A deep copy. A plain handle would change together with the face, and the comparison after
    // the undo would always hold.
    const auto before = rig.gui().createCopy();
    const juce::String newPath = "/new/place/knob2.png";

    // Matches by name, not by path: the knobs from /a and /b both carry "knob1" and both change.
    // The new name is the file name without its extension, so /new/place/knob2.png gives "knob2".
    canvas.replaceAssetGlobally ("knob1", newPath);
    EXPECT_EQ (VUndoManager::getInstance()->getUndoDescription(), "Global Asset Replacement: knob1");

    struct Expectation { int position; const juce::Identifier& property; juce::String value; };
    // The button, the static image and the drum pad had no path at first and receive one together
    // with the name. The button's other picture stays, and so does the fader's faderImageName,
    // which is not among the replaced properties.
    const Expectation expected[] = {
        { 1, IDs::stripImageName, "knob2" }, { 1, IDs::stripImagePath, newPath },
        { 2, IDs::stripImageName, "knob2" }, { 2, IDs::stripImagePath, newPath },
        { 3, IDs::stripImageName, "other" }, { 3, IDs::stripImagePath, "/a/other.png" },
        { 4, IDs::onImageName, "knob2" },    { 4, IDs::onImagePath, newPath }, { 4, IDs::offImageName, "other" },
        { 5, IDs::staticImageName, "knob2" }, { 5, IDs::staticImagePath, newPath },
        { 6, IDs::drumImageName, "knob2" },  { 6, IDs::drumImagePath, newPath },
        { 7, IDs::faderImageName, "knob1" },
        { 8, assetName, newPath },
    };

    // Positions are 1-based, in the order of the list the project was built from.
    for (const auto& e : expected)
        EXPECT_EQ (rig.child (e.position)[e.property].toString(), e.value) << e.position << " " << e.property.toString();

    VUndoManager::undoLast();
    // Equivalence covers all properties, so the undo must also take away the paths that were
    // added, not merely restore the names.
    for (int i = 0; i < before.getNumChildren(); ++i)
        EXPECT_TRUE (rig.gui().getChild (i).isEquivalentTo (before.getChild (i))) << i + 1;

    // Nothing to replace with: no step.
    VUndoManager::getInstance()->clearUndoHistory();
    // An empty new path or an empty old name ends the call before a step is opened, so no
    // reference is blanked by accident.
    canvas.replaceAssetGlobally ("knob1", {});
    canvas.replaceAssetGlobally ({}, newPath);
    EXPECT_FALSE (VUndoManager::getInstance()->canUndo());
    EXPECT_EQ (rig.child (1)[IDs::stripImageName].toString(), "knob1");
}

TEST (CanvasImages, TheColourFilterTintsThePictureOfTheFaceAndIsRebuiltOnlyAfterAChange)
{
    auto project = makeProject (120, 80);
    auto gui = guiOf (project);
    // Mid grey has lightness one half and no colour of its own, so the tint alone decides the
    // result.
    gui.setProperty (IDs::bgColor, "ff7f7f7f", nullptr);
    gui.setProperty (IDs::hueSaturationOn, true, nullptr);
    gui.setProperty (IDs::hue, 0.0f, nullptr);
    // Full saturation at lightness one half gives a pure colour; at hue 0 that is red.
    gui.setProperty (IDs::saturation, 100.0f, nullptr);
    gui.setProperty (IDs::lightness, 0.0f, nullptr);
    CanvasRig rig (project);
    auto& canvas = rig.build();

    auto picture = pictureOf (canvas);
    EXPECT_TRUE (near (picture.getPixelAt (60, 40), juce::Colour (0xffff0000), 2));
    // Taken after the first drawing, so the checks below count only the rebuilds that follow.
    const auto rebuilds = canvas.getSnapshotRebuildCount();

    // Nothing changed since the last drawing, so the stored snapshot must serve again.
    pictureOf (canvas);
    EXPECT_EQ (canvas.getSnapshotRebuildCount(), rebuilds);

    // The hue runs from 0 to 100 around the colour circle: 66.667 percent of 360 degrees is 240
    // degrees, which is blue.
    gui.setProperty (IDs::hue, 66.667f, nullptr);
    picture = pictureOf (canvas);
    // Exactly one more: the change makes the snapshot stale, and one drawing renews it.
    EXPECT_EQ (canvas.getSnapshotRebuildCount(), rebuilds + 1);
    EXPECT_TRUE (near (picture.getPixelAt (60, 40), juce::Colour (0xff0000ff), 2));

    gui.setProperty (IDs::hueSaturationOn, false, nullptr);
    // Without the filter the plain grey shows again, so the tint was never written into the
    // background colour.
    EXPECT_TRUE (near (pictureOf (canvas).getPixelAt (60, 40), juce::Colour (0xff7f7f7f), 1));
}
}
