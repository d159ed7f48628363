// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ProjectTree.h"
#include "shell/ComponentParentTabs.h"
#include "Support/ImageFiles.h"
#include "Support/TestEnvironment.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <iterator>

namespace ComponentParentTabsTests
{
using namespace Velmora::Testing;

namespace
{
    // Builds a 20 x 20 element, so its centre lies 10 to the right of and below the given corner:
    // (100, 100) has its centre at (110, 110). The tests choose corners with that centre in mind,
    // since it decides whether an element is on a container.
    juce::ValueTree element (const juce::Identifier& type, int x, int y, const juce::String& parentTab = {})
    {
        juce::ValueTree node (type);
        node.setProperty (IDs::x, x, nullptr);
        node.setProperty (IDs::y, y, nullptr);
        node.setProperty (IDs::w, 20, nullptr);
        node.setProperty (IDs::h, 20, nullptr);

        // Without a tab the property stays absent instead of being set empty, so a new element
        // looks like one that was never assigned.
        if (parentTab.isNotEmpty())
            node.setProperty (IDs::parentTabId, parentTab, nullptr);

        return node;
    }

    // A missing property reads as an empty string too, so an expected "" means that no tab was
    // assigned, whether the property is absent or empty.
    juce::String tabOf (const juce::ValueTree& node) { return node[IDs::parentTabId].toString(); }
}

// The elements are taken in child order, and the tab carries over from one to the next. The order
// of the appendChild calls is therefore part of the test: moving one changes which tab the later
// elements should get.
TEST (ComponentParentTabs, ElementsOnATabbedContainerJoinATab)
{
    auto project = createProjectState (createBlankGUIState());
    auto gui = project.getChildWithName (IDs::GUI);

    auto container = createTabbedContainerState (0, 1, 0, 0, 300, 200);
    container.setProperty (IDs::activeTabIndex, 7, nullptr);   // limited to the last tab
    const auto tabs = container.getChildWithName (IDs::TABS);
    ASSERT_EQ (tabs.getNumChildren(), 3);
    const auto first = tabs.getChild (0)[IDs::tabId].toString();
    const auto last = tabs.getChild (2)[IDs::tabId].toString();

    gui.appendChild (container, nullptr);
    // This knob already has the first tab while the container's active tab is the last one. The
    // follower can only get the first tab from this knob, which tells the two sources apart.
    gui.appendChild (element (IDs::KNOB, 10, 10, first), nullptr);
    auto follower = element (IDs::KNOB, 100, 100);
    gui.appendChild (follower, nullptr);
    // Its centre (510, 510) is outside the 300 x 200 container. It stands between two elements
    // that are inside, to show that it neither gets a tab nor resets the one carried over.
    auto outside = element (IDs::LABEL, 500, 500);
    gui.appendChild (outside, nullptr);
    auto stillFollowing = element (IDs::BUTTON, 150, 50);
    gui.appendChild (stillFollowing, nullptr);
    gui.appendChild (createPanelContainerState (0, 600, 0, {}), nullptr);
    auto afterPanel = element (IDs::KNOB, 40, 40);
    gui.appendChild (afterPanel, nullptr);
    auto edge = element (IDs::KNOB, 290, 190);   // centre at (300, 200): just outside
    gui.appendChild (edge, nullptr);

    // The variables above are handles to the nodes in the tree, so the tabs set here can be read
    // through them without looking the elements up again.
    assignComponentParentTabs (project);

    EXPECT_EQ (tabOf (follower), first) << "follows the tab of the element before it";
    EXPECT_EQ (tabOf (outside), "");
    EXPECT_EQ (tabOf (stillFollowing), first) << "an element outside leaves the last tab as it was";
    EXPECT_EQ (tabOf (afterPanel), last) << "after a panel the active tab is taken again";
    EXPECT_EQ (tabOf (edge), "");
}

TEST (ComponentParentTabs, ADesignWithoutTabbedContainersKeepsItsElements)
{
    auto project = createProjectState (createBlankGUIState());
    auto gui = project.getChildWithName (IDs::GUI);
    auto knob = element (IDs::KNOB, 10, 10);
    gui.appendChild (knob, nullptr);
    // A ValueTree variable only refers to its node, so a deep copy is needed: a plain assignment
    // would change together with the knob and the comparison could not fail.
    const auto before = knob.createCopy();

    assignComponentParentTabs (project);
    EXPECT_TRUE (knob.isEquivalentTo (before));
}

TEST (ComponentParentTabs, TheBackgroundAndElementImagesAreEmbedded)
{
    TempFolder folder;
    // The check inside is EXPECT, as a fatal ASSERT returns without a value and can't be used in a
    // lambda that returns the file.
    const auto writePng = [&folder] (const juce::String& name, int w, int h)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        image.clear (image.getBounds(), juce::Colours::teal);
        const auto file = folder / name;
        EXPECT_TRUE (writeImageFile (image, file));
        return file;
    };

    auto project = createProjectState (createBlankGUIState());
    auto gui = project.getChildWithName (IDs::GUI);
    gui.setProperty (IDs::bgImageName, "backdrop", nullptr);
    gui.setProperty (IDs::bgImagePath, writePng ("backdrop.png", 120, 90).getFullPathName(), nullptr);

    const auto strip = writePng ("strip.png", 80, 800);   // ten frames of 80 x 80

    // The first two numbers and the frame height are input, the rest is the expected result. For
    // the first case, an 80 wide strip on a 40 wide element gives 40 / 80 = 0.5, so 800 becomes
    // 400 high and a frame of 80 becomes 40, still ten whole frames.
    struct Case { const char* label; int w, frameHeight; double scale; int width, height; };
    const Case cases[] = {
        { "strip to the element's width, whole frames", 40, 80, 0.5, 40, 400 },
        { "an element without a size keeps the image",   0,  0, 1.0, 80, 800 },
    };

    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        auto knob = element (IDs::KNOB, 500 + i * 50, 500);
        // Replaces the width of 20 that the helper set; 0 stands for an element without a size.
        knob.setProperty (IDs::w, cases[i].w, nullptr);
        knob.setProperty (IDs::frameHeight, cases[i].frameHeight, nullptr);
        knob.setProperty (IDs::stripImagePath, strip.getFullPathName(), nullptr);
        // Both knobs use the same file under different names, so each gets its own entry in
        // IMAGES, with its own scale.
        knob.setProperty (IDs::stripImageName, "strip" + juce::String (i), nullptr);
        gui.appendChild (knob, nullptr);
    }

    assignComponentParentTabs (project);
    const auto images = gui.getChildWithName (IDs::IMAGES);
    ASSERT_TRUE (images.isValid());

    // Reads an embedded image back. The text is in the format of JUCE's MemoryBlock, which differs
    // from standard Base64, so it must be decoded by the same class. Data that can't be decoded
    // gives a null image with empty bounds, and the size comparison fails.
    const auto decoded = [&images] (const juce::String& name)
    {
        juce::MemoryBlock data;
        data.fromBase64Encoding (images.getChildWithName (name)[IDs::imageData].toString());
        return juce::ImageFileFormat::loadFrom (data.getData(), data.getSize());
    };

    EXPECT_EQ (decoded ("backdrop").getBounds(), juce::Rectangle<int> (120, 90));
    EXPECT_EQ ((double) images.getChildWithName ("backdrop")[IDs::imageScale], 1.0);

    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        SCOPED_TRACE (cases[i].label);
        const auto name = "strip" + juce::String (i);
        EXPECT_DOUBLE_EQ ((double) images.getChildWithName (name)[IDs::imageScale], cases[i].scale);
        EXPECT_EQ (decoded (name).getBounds(), juce::Rectangle<int> (cases[i].width, cases[i].height));
    }

    // A second run with the files gone keeps what is embedded.
    ASSERT_TRUE (strip.deleteFile());
    // The copy is detached from the project, so it holds the state after the first run whatever
    // the second one does.
    const auto before = images.createCopy();
    assignComponentParentTabs (project);
    EXPECT_TRUE (images.isEquivalentTo (before));
}

TEST (ComponentParentTabs, SizesFallBackToWidthAndHeight)
{
    auto project = createProjectState (createBlankGUIState());
    auto gui = project.getChildWithName (IDs::GUI);

    // Moves the size from w and h to width and height. The node is passed by value but still
    // refers to the same data, so the caller's tree is changed and the returned one is that same
    // node.
    const auto sizedByWidth = [] (juce::ValueTree node, int width, int height)
    {
        node.removeProperty (IDs::w, nullptr);
        node.removeProperty (IDs::h, nullptr);
        node.setProperty (IDs::width, width, nullptr);
        node.setProperty (IDs::height, height, nullptr);
        return node;
    };

    auto container = sizedByWidth (createTabbedContainerState (0, 1, 0, 0, 300, 200), 300, 200);
    // The active index is left as the container was created, so the expected tab is looked up
    // through it instead of being assumed.
    const auto active = container.getChildWithName (IDs::TABS).getChild (container[IDs::activeTabIndex])[IDs::tabId].toString();
    gui.appendChild (container, nullptr);

    auto inside = element (IDs::KNOB, 10, 10);
    gui.appendChild (inside, nullptr);
    // The size matters here: if it were read as 0, the centre would be (290, 190), inside the
    // container, and the knob would get a tab.
    auto centreOutside = sizedByWidth (element (IDs::KNOB, 290, 190), 30, 30);   // centre (305, 205)
    gui.appendChild (centreOutside, nullptr);

    assignComponentParentTabs (project);

    EXPECT_EQ (tabOf (inside), active);
    EXPECT_EQ (tabOf (centreOutside), "");
}

// Having no tabbed container must only skip the assignment of tabs; the embedding still has to
// run, and the elements themselves must stay unchanged.
TEST (ComponentParentTabs, WithoutContainersFontsAndImagesAreStillEmbedded)
{
    TempFolder folder;
    const auto png = folder / "picture.png";
    ASSERT_TRUE (writeImageFile (juce::Image (juce::Image::ARGB, 30, 30, true), png));

    auto project = createProjectState (createBlankGUIState());
    auto gui = project.getChildWithName (IDs::GUI);
    gui.setProperty (IDs::bgImageName, "", nullptr);

    auto picture = element (IDs::STATICIMAGE, 10, 10);
    picture.setProperty (IDs::staticImagePath, png.getFullPathName(), nullptr);
    picture.setProperty (IDs::staticImageName, "picture", nullptr);
    gui.appendChild (picture, nullptr);

    auto label = element (IDs::LABEL, 50, 50);
    label.setProperty (IDs::labelTypeface, "Some Typeface", nullptr);
    gui.appendChild (label, nullptr);

    // Taken before the run and of the whole design, so that the elements can be compared by their
    // position afterwards.
    const auto elementsBefore = juce::ValueTree (gui).createCopy();
    const auto leftOut = assignComponentParentTabs (project);

    EXPECT_TRUE (leftOut.isEmpty()) << leftOut.joinIntoString ("\n");
    // The index comes from the design after the run but is used in the copy from before it. This
    // holds only while embedding leaves the elements at their positions.
    EXPECT_TRUE (picture.isEquivalentTo (elementsBefore.getChild (gui.indexOf (picture))));
    EXPECT_TRUE (label.isEquivalentTo (elementsBefore.getChild (gui.indexOf (label))));
    EXPECT_TRUE (gui.getChildWithName (IDs::IMAGES).getChildWithName ("picture").isValid());
    // The typeface has no imported font entry and so no file to read. It is still recorded by
    // name, and the empty list above shows that this isn't reported.
    EXPECT_EQ (gui.getChildWithName (IDs::FONT)[IDs::fontName].toString(), "Some Typeface");
}

TEST (ComponentParentTabs, FontsThatCannotBeReadKeepTheirDataOrAreListed)
{
    TempFolder folder;
    auto project = createProjectState (createBlankGUIState());
    auto gui = project.getChildWithName (IDs::GUI);
    gui.setProperty (IDs::bgImageName, "", nullptr);

    // Embedded by an earlier save, its file gone since.
    const char fontBytes[] = { 0, 1, 2, 3 };
    // The bytes are not a real font. The test compares the encoded text only, so it needs data
    // that would be noticed if it were dropped or replaced.
    const auto carriedData = juce::MemoryBlock (fontBytes, sizeof (fontBytes)).toBase64Encoding();
    juce::ValueTree embedded (IDs::FONT);
    embedded.setProperty (IDs::fontName, "Carried Font", nullptr);
    embedded.setProperty (IDs::fontData, carriedData, nullptr);
    embedded.setProperty (IDs::fontFileExtension, ".ttf", nullptr);
    gui.appendChild (embedded, nullptr);

    // Adds an imported font entry that points to a path. Neither of the two files named below is
    // created, so reading them fails.
    const auto imported = [&gui] (const juce::String& name, const juce::String& path)
    {
        juce::ValueTree entry (IDs::IMPORTEDFONT);
        entry.setProperty (IDs::importedFontName, name, nullptr);
        entry.setProperty (IDs::importedFontPath, path, nullptr);
        gui.appendChild (entry, nullptr);
    };

    imported ("Carried Font", (folder / "carried.ttf").getFullPathName());
    imported ("Lost Font", (folder / "lost.ttf").getFullPathName());

    // The label puts the carried font in use. No element uses the lost one, which is listed
    // nonetheless.
    auto label = element (IDs::LABEL, 50, 50);
    label.setProperty (IDs::labelTypeface, "Carried Font", nullptr);
    gui.appendChild (label, nullptr);

    const auto leftOut = assignComponentParentTabs (project);

    const auto font = gui.getChildWithName (IDs::FONT);
    EXPECT_EQ (font[IDs::fontName].toString(), "Carried Font");
    EXPECT_EQ (font[IDs::fontData].toString(), carriedData);
    EXPECT_EQ (font[IDs::fontFileExtension].toString(), ".ttf");

    // One entry means that the carried font is not reported although its file is missing too: its
    // embedded data is enough.
    ASSERT_EQ (leftOut.size(), 1) << leftOut.joinIntoString ("\n");
    EXPECT_TRUE (leftOut[0].contains ("Lost Font"));
    EXPECT_TRUE (leftOut[0].contains ((folder / "lost.ttf").getFullPathName()));
}
}
