// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/ProjectTestSupport.h"
#include "Support/ImageFiles.h"

#include "shell/EmbeddedImages.h"

#include "Parameters/FileUtil.h"
#include "Parameters/Identifiers.h"

namespace EmbeddedImagesTests
{
using namespace Velmora::Testing;

namespace
{
    // Returns the file so that a test can create and name it in one expression. A failed write is
    // reported by EXPECT_TRUE, but the test goes on.
    juce::File writePng (const juce::File& file, int width, int height)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        image.clear (image.getBounds(), juce::Colours::orange);
        EXPECT_TRUE (writeImageFile (image, file));
        return file;
    }

    // The frame height is left out altogether when it is 0, so plain picture elements do not carry
    // the property at all.
    juce::ValueTree element (int w, int h, int frameHeight = 0)
    {
        juce::ValueTree knob (IDs::KNOB);
        knob.setProperty (IDs::w, w, nullptr);
        knob.setProperty (IDs::h, h, nullptr);
        if (frameHeight > 0)
            knob.setProperty (IDs::frameHeight, frameHeight, nullptr);
        return knob;
    }
}

TEST (EmbeddedImages, ImagesAreScaledToTheirElementAndKeptWhenLargeEnough)
{
    TempFolder temp;
    const auto strip = writePng (temp / "strip.png", 100, 1000);  // ten frames of 100 x 100
    const auto picture = writePng (temp / "picture.png", 200, 100);

    struct Case { const char* name; juce::ValueTree element; bool strip, fitHeight; double scale; int width, height; };
    // A strip is scaled by the element's size over the frame's: 33 / 100 = 0.33, giving 33 x 330,
    // still ten whole frames. Fitting to height gives 50 / 100 = 0.5 and ignores the width of 10;
    // fitting to width gives 400 / 200 = 2.0 and ignores the height of 10.
    const std::vector<Case> cases {
        { "strip keeps whole frames", element (50, 50, 100), true, false, 0.5, 50, 500 },
        { "strip of odd frames", element (33, 33, 100), true, false, 0.33, 33, 330 },
        { "fit to height", element (10, 50), false, true, 0.5, 100, 50 },
        { "fit to width", element (400, 10), false, false, 2.0, 400, 200 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh tree for each case, because an "img" entry left by an earlier case could be kept
        // if it were large enough.
        juce::ValueTree images (IDs::IMAGES);
        EmbeddedImages::ensureBase64Image (images, (c.strip ? strip : picture).getFullPathName(), "img", c.element,
                                           c.strip, c.fitHeight, {});

        const auto node = images.getChildWithName ("img");
        ASSERT_TRUE (node.isValid());
        EXPECT_NEAR ((double) node[IDs::imageScale], c.scale, 1.0e-9);
        const auto image = EmbeddedImages::decode (node);
        EXPECT_EQ (image.getWidth(), c.width);
        EXPECT_EQ (image.getHeight(), c.height);
    }

    // Large enough already: left alone; too small for a grown element: embedded again.
    juce::ValueTree images (IDs::IMAGES);
    EmbeddedImages::ensureBase64Image (images, picture.getFullPathName(), "img", element (100, 50), false, false, {});
    const auto first = images.getChildWithName ("img")[IDs::imageData].toString();
    // The stored image is 100 wide and the element now needs 80, so the encoded data must stay
    // identical, not be scaled down again.
    EmbeddedImages::ensureBase64Image (images, picture.getFullPathName(), "img", element (80, 40), false, false, {});
    EXPECT_EQ (images.getChildWithName ("img")[IDs::imageData].toString(), first);
    EmbeddedImages::ensureBase64Image (images, picture.getFullPathName(), "img", element (300, 150), false, false, {});
    // Embedding again for 300 pixels replaces the entry under the same name; a second "img" child
    // would leave the lookup by name returning the old one.
    EXPECT_EQ (images.getNumChildren(), 1);
    EXPECT_EQ (EmbeddedImages::decode (images.getChildWithName ("img")).getWidth(), 300);
}

TEST (EmbeddedImages, AMissingFileFallsBackToDataTheProjectAlreadyHolds)
{
    TempFolder temp;
    const auto background = writePng (temp / "bg.png", 40, 20);

    juce::ValueTree old (IDs::IMAGES);
    EmbeddedImages::saveBase64BackgroundImage (old, background.getFullPathName(), "bg", {});
    ASSERT_TRUE (old.getChildWithName ("bg").isValid());
    // A background is given no element to fit, so it is stored at its own size with scale 1.
    EXPECT_EQ ((double) old.getChildWithName ("bg")[IDs::imageScale], 1.0);

    // With the file gone, the data in the old tree is the one source left. The File object still
    // supplies the path to look for.
    background.deleteFile();
    juce::ValueTree images (IDs::IMAGES);
    EmbeddedImages::saveBase64BackgroundImage (images, background.getFullPathName(), "bg", old);
    EXPECT_EQ (EmbeddedImages::decode (images.getChildWithName ("bg")).getWidth(), 40);

    // Neither file nor fallback, or no usable name: nothing is added.
    EmbeddedImages::saveBase64BackgroundImage (images, "/gone/none.png", "none", old);
    EmbeddedImages::saveBase64BackgroundImage (images, background.getFullPathName(), "", old);
    // The one child is the "bg" entry recovered above.
    EXPECT_EQ (images.getNumChildren(), 1);
}

TEST (EmbeddedImages, OnlyTheFileAStoredPathNamesIsRead)
{
    // Points the user's application data at a temporary folder for the length of the test, so the
    // assets tree can be built there without touching the real one.
    RedirectedFolder appData (Velmora::Platform::Folder::userApplicationData);

    const auto assets = appData / "Velmora/Assets";
    ASSERT_TRUE (assets.createDirectory().wasOk());

    // The relative cases are resolved against the assets folder, so their expected results hold
    // only if it is the one created here.
    if (FileUtil::getAssetsFile() != assets)
        GTEST_SKIP() << "an assets folder near the test binary takes precedence";

    // create() also makes the missing parent folders, so Knobs needs no separate step.
    const auto knob = assets.getChildFile ("Knobs/Knob.png");
    ASSERT_TRUE (knob.create());
    ASSERT_TRUE (assets.getChildFile ("top.png").create());
    const auto outside = appData / "elsewhere.png";
    ASSERT_TRUE (outside.create());
    const auto upper = appData / "Upper/Case.png";
    ASSERT_TRUE (upper.create());

    struct Case { const char* label; juce::String path; juce::File expected; };
    // An empty File as the expected result means nothing was found. The two gone paths end in
    // names that do exist in the assets, which shows there is no search by file name.
    // "Knobs/../../../elsewhere.png" leads from Velmora/Assets up to the existing elsewhere.png,
    // so it is refused for leaving the folder, not for lack of a file.
    const Case cases[] = {
        { "empty", "", {} },
        { "an absolute path", outside.getFullPathName(), outside },
        { "an absolute path in other letter case", (appData / "upper/case.PNG").getFullPathName(), upper },
        { "relative to the assets", "Knobs/Knob.png", knob },
        { "a gone path whose name is in the assets", "C:\\Old\\Machine\\top.png", {} },
        { "a gone path whose name is deeper in the assets", "/gone/Knob.png", {} },
        { "a relative path that climbs out", "../elsewhere.png", {} },
        { "a relative path that climbs out and back", "Knobs/../../../elsewhere.png", {} },
        { "a folder", assets.getFullPathName(), {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_EQ (EmbeddedImages::findNamedFile (c.path), c.expected);
    }
}
}
