// SPDX-License-Identifier: GPL-3.0-or-later
// The preset and expansion browser element: its rows of packs, its modes, its moves, and how it
// looks on the canvas as designed and as tried in preview.
#include "App/Canvas/ElementsTestSupport.h"

#include "canvas/Elements/VExpansionBrowserDesign.h"
#include "editors/Presets/AppPresetBrowser.h"

#include "Parameters/Expansion.h"
#include "Parameters/InstrumentParameters.h"
#include "Parameters/ProjectTree.h"

namespace BrowserDesignTests
{
using namespace ElementTests;

namespace
{
    using P = std::pair<const juce::Identifier*, juce::var>;

    // The mode is stored exactly as given, so a test can also pass a word that is not a known
    // mode.
    juce::ValueTree browserNode (const juce::String& mode, juce::Rectangle<int> bounds)
    {
        return node (IDs::ASSETBROWSER, bounds, { P { &IDs::browserIndex, 0 }, P { &IDs::browserMode, mode } });
    }

    /** A folder holding `count` packs named "Pack 1", "Pack 2", ... */
    void writePacks (const juce::File& folder, int count)
    {
        // Numbering starts at 1, so entry 0 is "Pack 1". The last argument comes back as the
        // entry's tooltip.
        for (int i = 1; i <= count; ++i)
            EXPECT_TRUE (Expansion::createExpansionFolder (folder, "Pack " + juce::String (i), "Thornquill", "1.0",
                                                           "Pack number " + juce::String (i))
                             .isDirectory());
    }

    /** One browser element outside any canvas, on a project of its own. */
    struct LoneBrowser
    {
        LoneBrowser (const juce::String& mode, int packs, juce::Rectangle<int> bounds)
        {
            // The packs are on disk before the design is given their folder.
            writePacks (folder.getFile(), packs);
            auto n = browserNode (mode, bounds);
            // There is no canvas here to number the element, so it gets its index by hand.
            // Selecting it writes this 1 to selectedComp.
            n.setProperty (IDs::compIndex, 1, nullptr);
            project = projectWith ({ n });
            // Built on the node inside the project, not on a loose one, because the design looks
            // for its style node in the project around it.
            design = std::make_unique<VExpansionBrowserDesign> (guiOf (project).getChild (0), folder.getFile());
        }

        // Returns a handle to the node the design uses, so a property set through it reaches the
        // design.
        juce::ValueTree elementNode() const { return guiOf (project).getChild (0); }

        Velmora::Testing::TempFolder folder;
        juce::ValueTree project;
        // Declared last and so destroyed first, while the project and the folder still exist.
        std::unique_ptr<VExpansionBrowserDesign> design;
    };

    // isVisible() reads only the entry's own flag, not that of its parents, so this works for a
    // browser that was never put on screen.
    juce::Array<int> shownEntries (VExpansionBrowserDesign& browser)
    {
        juce::Array<int> shown;

        for (int i = 0; i < browser.getNumEntries(); ++i)
            if (browser.getEntry (i)->isVisible())
                shown.add (i);

        return shown;
    }
}

TEST (BrowserDesign, ExpansionRowsFitTheListAndScrollOverTheRest)
{
    // The list area is the height less 8 px margins and the 30 px header.
    struct Case { int packs; int listHeight; int rows; int maxScroll; };

    // Only whole 40 px rows count: 100 px holds 2, 200 px holds 5 and 39 px holds none. The scroll
    // limit is the number of packs left over, never below 0: 3 - 2 = 1, 3 - 5 gives 0 and 5 - 0 =
    // 5.
    for (const auto& c : { Case { 3, 100, 2, 1 }, Case { 3, 200, 5, 0 }, Case { 0, 100, 2, 0 }, Case { 5, 39, 0, 5 } })
    {
        SCOPED_TRACE (juce::String (c.packs) + " packs in " + juce::String (c.listHeight) + " px");
        // Adds back the margins and the header, so a list of 100 px needs an element of 146 px.
        LoneBrowser lone ("expansion", c.packs, { 10, 20, 220, c.listHeight + 2 * 8 + 30 });
        auto& browser = *lone.design;

        ASSERT_EQ (browser.getNumEntries(), c.packs);
        EXPECT_EQ (browser.getVisibleRows(), c.rows);
        EXPECT_EQ (browser.getScrollBar().getMinimumRangeLimit(), 0.0);
        // The scroll range counts rows, not pixels.
        EXPECT_EQ (browser.getScrollBar().getMaximumRangeLimit(), (double) c.maxScroll);
        // The bar stands against the right margin, at x 196, and starts below the header, at y 38.
        EXPECT_EQ (browser.getScrollBar().getBounds(), juce::Rectangle<int> (220 - 8 - 16, 8 + 30, 16, c.listHeight));
        EXPECT_EQ (shownEntries (browser).size(), juce::jmin (c.packs, c.rows));
    }

    // Three packs in 100 px: the first two rows show, each a 40 px row less 2 px all round,
    // beside the 16 px scroll bar.
    LoneBrowser lone ("expansion", 3, { 0, 0, 220, 146 });
    auto& browser = *lone.design;
    EXPECT_EQ (shownEntries (browser), (juce::Array<int> { 0, 1 }));
    // The list starts at (8, 38) and is 220 - 16 - 16 = 188 px wide. Taking 2 px off each side of
    // a 40 px row leaves 184 by 36 at (10, 40), and the next row starts 40 px lower.
    EXPECT_EQ (browser.getEntry (0)->getBounds(), juce::Rectangle<int> (10, 40, 184, 36));
    EXPECT_EQ (browser.getEntry (1)->getBounds(), juce::Rectangle<int> (10, 80, 184, 36));
    EXPECT_EQ (browser.getEntry (0)->getButtonText(), "Pack 1");
    EXPECT_EQ (browser.getEntry (0)->getTooltip(), "Pack number 1");

    EXPECT_EQ (browser.getScrollPosition(), 0);
}

TEST (BrowserDesign, ModeFollowsTheNodeAndOnlyTestModeLetsClicksThrough)
{
    LoneBrowser lone ("Preset", 2, { 0, 0, 220, 200 });
    auto& browser = *lone.design;

    // Only the exact word selects the preset browser.
    EXPECT_FALSE (browser.getBrowserMode());
    // With its capital letter "Preset" does not match, so the element acts as an expansion browser
    // and lists both packs.
    EXPECT_EQ (browser.getNumEntries(), 2);

    // While designing, entries let the mouse through, so a press on one reaches the element
    // itself, which can then be selected or moved.
    for (int i = 0; i < browser.getNumEntries(); ++i)
        EXPECT_FALSE (interceptsClicks (*browser.getEntry (i)));

    browser.setTestMode (true);
    EXPECT_TRUE (interceptsClicks (*browser.getEntry (0)));
    browser.getEntry (1)->triggerClick();
    // triggerClick() only posts the click, so the loop has to run before the selection can be
    // checked.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (browser.getSelectedEntry(), 1);

    // Preset mode without an engine around: no entries, no bar, the placeholder.
    lone.elementNode().setProperty (IDs::browserMode, "preset", nullptr);
    // True stands for preset mode, false for expansion mode. ValueTree listeners are called during
    // setProperty(), so no pumping is needed before these checks.
    EXPECT_TRUE (browser.getBrowserMode());
    EXPECT_EQ (browser.getNumEntries(), 0);
    EXPECT_FALSE (browser.getScrollBar().isVisible());
    EXPECT_EQ (browser.getPresetBrowser(), nullptr);

    // The node places the element; the style node is the project's, made when missing.
    lone.elementNode().setProperty (IDs::x, 40, nullptr);
    EXPECT_EQ (browser.getX(), 40);
    EXPECT_TRUE (browser.getStyleNode().isAChildOf (lone.project));
    EXPECT_TRUE (browser.getStyleNode().hasType (IDs::DIALOGSTYLES));
}

TEST (BrowserDesign, MovesThroughItsBorderAndWritesOnlyRealChanges)
{
    LoneBrowser lone ("expansion", 0, { 100, 100, 200, 150 });
    auto& browser = *lone.design;
    juce::Component parent;
    parent.setSize (800, 600);
    parent.addAndMakeVisible (browser);

    // Calls the three mouse handlers directly with hand-made events, so no real pointer is
    // involved. Both points are relative to the browser, and `from` is also passed as the
    // mouse-down position, from which a drag distance is measured.
    const auto press = [&] (juce::Point<float> from, juce::Point<float> to)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        const juce::MouseEvent down (source, from, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &browser, &browser, now, from, now, 1, false);
        browser.mouseDown (down);
        // The event is marked as a drag even when both points are equal, so a still press differs
        // from a move only in its positions.
        const juce::MouseEvent drag (source, to, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &browser, &browser, now, from, now, 1, true);
        browser.mouseDrag (drag);
        const juce::MouseEvent up (source, to, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &browser, &browser, now, from, now, 1, true);
        browser.mouseUp (up);
    };

    // A press inside the border with no movement selects the element and writes no bounds.
    struct Writes final : juce::ValueTree::Listener
    {
        // Counts a change of any property of the node, not only of its bounds.
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++count; }
        int count = 0;
    } writes;
    // A listener belongs to the ValueTree object it was added to, not to the shared node. Added to
    // the temporary that elementNode() returns, it would be lost at once, so a named handle is
    // kept.
    auto watched = lone.elementNode();
    watched.addListener (&writes);
    press ({ 50, 50 }, { 50, 50 });
    EXPECT_EQ (writes.count, 0);
    watched.removeListener (&writes);
    // The selection is stored on the GUI node, the element's parent. A listener on the element is
    // not told of changes there, so the count above stays 0.
    EXPECT_EQ ((int) guiOf (lone.project)[IDs::selectedComp], 1);

    // Inside: the whole element moves; on the right edge: only the width changes.
    press ({ 50, 50 }, { 80, 60 });
    // Dragged by (30, 10): the position goes from (100, 100) to (130, 110) and the size stays.
    EXPECT_EQ (GUIView::getNodeBounds (lone.elementNode()), juce::Rectangle<int> (130, 110, 200, 150));
    // x 198 is 2 px from the right edge of the 200 px element, so this grabs the edge. Moving it
    // by -40 makes the width 160 and leaves the position alone.
    press ({ 198, 75 }, { 158, 75 });
    EXPECT_EQ (GUIView::getNodeBounds (lone.elementNode()), juce::Rectangle<int> (130, 110, 160, 150));

    // The browser belongs to `lone`; the parent only shows it, so it is handed back before either
    // goes.
    parent.removeChildComponent (&browser);
}

TEST (BrowserDesign, DrawnOnTheCanvasAndAsTriedInPreview)
{
    juce::ValueTree instrumentTree (IDs::INSTRUMENT);

    for (const auto* name : { "Warm Pad", "Glass Keys", "Low Drone" })
    {
        auto preset = createPresetState (name);
        preset.setProperty (IDs::presetCategory, "Pads", nullptr);
        preset.setProperty (IDs::presetTags, "soft, wide", nullptr);
        instrumentTree.appendChild (preset, nullptr);
    }

    auto project = projectWith ({ browserNode ("preset", { 20, 20, 620, 420 }), browserNode ("expansion", { 660, 20, 300, 200 }) },
                                1000, 492);
    // The project and `instrument` share this one node, so the presets in the project are those
    // the browser lists.
    project.appendChild (instrumentTree, nullptr);
    InstrumentParameters instrument (instrumentTree);

    FakeHub hub;
    // The finder is shared by all browser designs, so the old one is kept and put back at the end.
    const auto previousFinder = VExpansionBrowserDesign::instrumentFinder();
    // Set before the canvas is built, so it is in place when the elements look for their
    // instrument.
    VExpansionBrowserDesign::instrumentFinder() = [&] (juce::Component& canvas) -> InstrumentParameters*
    {
        // Gives the instrument only to a canvas that already sits inside the fake hub; before
        // hub.hold() the answer is null.
        return canvas.findParentComponentOfClass<FakeHub>() != nullptr ? &instrument : nullptr;
    };
    CanvasRig rig (project);
    hub.hold (rig.build());
    auto& canvas = *rig.canvas;

    ASSERT_EQ (canvas.getNumElements (ElementKind::browser), 2);
    auto* presets = designAt<VExpansionBrowserDesign> (canvas, ElementKind::browser, 0);
    auto* packs = designAt<VExpansionBrowserDesign> (canvas, ElementKind::browser, 1);
    ASSERT_NE (presets, nullptr);
    ASSERT_NE (packs, nullptr);
    EXPECT_EQ (presets->getName(), "Preset Browser");
    EXPECT_EQ (packs->getName(), "Expansion Browser");
    EXPECT_EQ (presets->getBounds(), juce::Rectangle<int> (20, 20, 620, 420));

    // The real preset browser sits inside, 2 px in, on the project's presets and styles.
    auto* embedded = presets->getPresetBrowser();
    ASSERT_NE (embedded, nullptr);
    // 2 px off each side of 620 by 420 leaves 616 by 416.
    EXPECT_EQ (embedded->getBounds(), juce::Rectangle<int> (2, 2, 616, 416));
    EXPECT_TRUE (embedded->getCategories().contains ("Pads"));
    EXPECT_FALSE (interceptsClicks (*embedded));

    const auto designed = pictureOf (canvas);
    Velmora::Testing::saveImage (designed, "canvas-browsers-design.png");

    // Without packs the expansion browser shows its dark placeholder frame.
    if (packs->getNumEntries() == 0)
    {
        // The test does not choose the pack folder for this canvas, so the frame is checked only
        // when no packs were found. The point lies inside the second element, 20 px from its left
        // edge and 180 px down.
        EXPECT_TRUE (near (designed.getPixelAt (680, 200), juce::Colour (0xff555555), 12));
    }

    canvas.setPreviewMode (true);
    EXPECT_TRUE (interceptsClicks (*embedded));
    EXPECT_TRUE (presets->isInTestMode());
    const auto tried = pictureOf (canvas);
    Velmora::Testing::saveImage (tried, "canvas-preset-browser-preview.png");

    // Switching to expansion mode hides the browser (kept for the way back) and paints the frame.
    rig.child (1).setProperty (IDs::browserMode, "expansion", nullptr);
    // child(1) is the first element, the preset browser.
    EXPECT_FALSE (embedded->isVisible());
    rig.child (1).setProperty (IDs::browserMode, "preset", nullptr);
    // The same pointer shows that the browser was hidden and shown again, not made anew.
    EXPECT_EQ (presets->getPresetBrowser(), embedded);
    EXPECT_TRUE (embedded->isVisible());

    canvas.setPreviewMode (false);
    EXPECT_FALSE (interceptsClicks (*embedded));
    hub.page.removeAllChildren();
    // The lambda refers to the local `instrument`, so it must not stay installed after this test.
    VExpansionBrowserDesign::instrumentFinder() = previousFinder;
}

TEST (BrowserDesign, PresetModeWithoutAnEnginePaintsTheHints)
{
    FakeHub hub;
    CanvasRig rig (projectWith ({ browserNode ("preset", { 20, 20, 400, 200 }) }));
    hub.hold (rig.build());

    auto* browser = designAt<VExpansionBrowserDesign> (*rig.canvas, ElementKind::browser);
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (browser->getPresetBrowser(), nullptr);
    // The point is 10 px from the element's left edge and 180 px down, where the grey placeholder
    // fill shows.
    EXPECT_TRUE (near (pictureOf (*rig.canvas).getPixelAt (30, 200), juce::Colour (0xff555555), 12));
    // The canvas leaves the hub's page before rig, declared after hub, is destroyed.
    hub.page.removeAllChildren();
}
}
