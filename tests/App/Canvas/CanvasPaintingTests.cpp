// SPDX-License-Identifier: GPL-3.0-or-later
// What the canvas draws: background, designs, link outlines, the editor grid and the selection.
// The pictures are kept among the test artefacts.
#include "App/Canvas/CanvasTestSupport.h"

namespace CanvasPaintingTests
{
using namespace CanvasTests;

namespace
{
    const juce::Colour background { 0xff202020 };
    const juce::Colour orange { 0xffffa500 };
    const juce::Colour lightGreen { 0xff90ee90 };

    /** Three knobs with a blue strip at x 40, 160 and 280 (y 60) on a 400 x 200 face. */
    juce::ValueTree threeKnobs (const juce::File& folder)
    {
        auto project = makeProject (400, 200);
        const auto strip = writeStripImage (folder, "blue_strip", juce::Colours::blue);

        for (int i = 0; i < 3; ++i)
            guiOf (project).appendChild (knobWithImage (i, 40 + 120 * i, 60, strip), nullptr);

        return project;
    }

    int brightness (juce::Colour c) { return c.getRed() + c.getGreen() + c.getBlue(); }
}

TEST (CanvasPainting, ThreeKnobsOneLinked)
{
    Velmora::Testing::TempFolder folder;
    CanvasRig rig (threeKnobs (folder.getFile()));
    auto& canvas = rig.build();
    rig.child (2).setProperty (IDs::linkID, "Gain", nullptr);

    const auto picture = pictureOf (canvas);
    Velmora::Testing::saveImage (picture, "canvas-three-knobs.png");

    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        const auto x = 40 + 120 * i;
        EXPECT_TRUE (near (picture.getPixelAt (x + 27, 87), juce::Colours::blue, 8));
        EXPECT_EQ (near (picture.getPixelAt (x + 10, 62), orange, 30), i == 1);
        EXPECT_EQ (near (picture.getPixelAt (x + 10, 62), background, 4), i != 1);
    }

    EXPECT_TRUE (near (picture.getPixelAt (10, 10), background, 2));
}

TEST (CanvasPainting, GridAndTwoSelectedElements)
{
    Velmora::Testing::TempFolder folder;
    CanvasRig rig (threeKnobs (folder.getFile()));
    auto& canvas = rig.build();
    auto gui = rig.gui();
    gui.setProperty (IDs::editorShowGrid, true, nullptr);
    gui.setProperty (IDs::editorGridW, 20, nullptr);
    gui.setProperty (IDs::editorGridH, 20, nullptr);
    gui.setProperty (IDs::editorGridOffsetX, -5, nullptr);
    canvas.selectComponent (1, true);
    canvas.selectComponent (3, true);

    const auto picture = pictureOf (canvas);
    Velmora::Testing::saveImage (picture, "canvas-grid-two-selected.png");

    // Selected knobs (1 and 3) are outlined just outside their bounds; knob 2 is not.
    EXPECT_TRUE (near (picture.getPixelAt (39, 70), lightGreen, 4));
    EXPECT_TRUE (near (picture.getPixelAt (280 + 54, 70), lightGreen, 4));
    EXPECT_FALSE (near (picture.getPixelAt (159, 70), lightGreen, 40));

    // Vertical lines every 20 pixels starting at 15 (offset -5); the first row is a line too.
    EXPECT_GT (brightness (picture.getPixelAt (15, 5)), brightness (picture.getPixelAt (14, 5)) + 30);
    EXPECT_GT (brightness (picture.getPixelAt (35, 5)), brightness (picture.getPixelAt (36, 5)) + 30);
    EXPECT_TRUE (near (picture.getPixelAt (5, 5), background, 2));
    EXPECT_GT (brightness (picture.getPixelAt (5, 0)), brightness (picture.getPixelAt (5, 1)) + 30);

    // Preview mode shows the face without the grid.
    canvas.previewMode = true;
    EXPECT_TRUE (near (pictureOf (canvas).getPixelAt (15, 5), background, 2));
}

TEST (CanvasPainting, DarkGridAndBackgroundColour)
{
    auto project = makeProject (100, 100);
    auto gui = guiOf (project);
    gui.setProperty (IDs::bgColor, "ffe0e0e0", nullptr);
    gui.setProperty (IDs::editorShowGrid, true, nullptr);
    gui.setProperty (IDs::editorDarkGrid, true, nullptr);
    CanvasRig rig (project);
    auto& canvas = rig.build();

    const auto picture = pictureOf (canvas);

    // Defaults: a 20-pixel grid from 0, black at 0.22 over the background.
    EXPECT_TRUE (near (picture.getPixelAt (20, 7), juce::Colour (0xffe0e0e0).interpolatedWith (juce::Colours::black, 0.22f), 3));
    EXPECT_TRUE (near (picture.getPixelAt (21, 7), juce::Colour (0xffe0e0e0), 2));
}
}
