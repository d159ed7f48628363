// SPDX-License-Identifier: GPL-3.0-or-later
// The rendered face built in this process: containers, tab assignment, panel groups, images,
// the colour filter, and the editor that holds it.
#include "FaceTestFixture.h"
#include "Shared/PluginEditor.h"

#include "Parameters/TreeValues.h"

namespace RenderedFaceTests
{
using namespace Velmora::Testing;

namespace
{
    using RenderedFace = FaceFixture;

    // Element n of a test, counted from zero in order of appending, is child firstElement + n of
    // the gui tree. The trailing numbers beside the appendChild calls are these child indexes, so
    // inserting an element shifts every index after it.
    constexpr int firstElement = 2; // after LAYERS and IMAGES
}

TEST_F (RenderedFace, ContainersAreBuiltFirstAndHoldTheControlsThatNameThem)
{
    auto gui = makeGui();
    auto inner = knob ("Gain", 120, 130);
    // The knob is child 2 and its panel child 3, so finding "p1" as a parent works only if the
    // panels are built in a pass before the controls.
    inner.setProperty (IDs::parentPanelId, "p1", nullptr);
    gui.appendChild (inner, nullptr);                                    // 2: before its panel
    gui.appendChild (panel ("p1", 100, 100, 200, 150), nullptr);         // 3
    // Panels are resolved against each other in child order. "early" names "outer" before that
    // panel exists and so falls back to the face, while "late" finds it. "early" also lies within
    // the rectangle of p1, which shows that position alone does not make a panel the parent.
    auto nestedEarly = panel ("early", 110, 110, 20, 20);
    nestedEarly.setProperty (IDs::parentPanelId, "outer", nullptr);
    gui.appendChild (nestedEarly, nullptr);                              // 4: its outer panel comes later
    gui.appendChild (panel ("outer", 400, 100, 200, 150), nullptr);      // 5
    auto nestedLate = panel ("late", 450, 150, 20, 20);
    nestedLate.setProperty (IDs::parentPanelId, "outer", nullptr);
    gui.appendChild (nestedLate, nullptr);                               // 6
    auto toggle = createButtonState (0, 0, 150, 120, 800, 500);
    toggle.setProperty (IDs::onImageName, "on", nullptr);
    toggle.setProperty (IDs::offImageName, "off", nullptr);
    toggle.setProperty (IDs::panelId, "p1", nullptr);
    gui.appendChild (toggle, nullptr);                                   // 7

    // The view is built on the processor, so the processor is declared first and is destroyed
    // after the view.
    auto processor = load (projectWith (gui));
    VView view (*processor);
    ASSERT_TRUE (view.isConstructed());
    EXPECT_EQ (view.getWidth(), 800);
    EXPECT_EQ (view.getHeight(), 500);

    auto* panelP1 = view.getContainer ("p1");
    // Components are looked up by the node the processor holds, with faceNode turning a child
    // index into that node.
    auto* knobControl = view.getComponentForNode (faceNode (*processor, firstElement));
    ASSERT_NE (panelP1, nullptr);
    ASSERT_NE (knobControl, nullptr);
    EXPECT_EQ (knobControl->getParentComponent(), panelP1);
    // Nodes store face coordinates, whereas a nested control needs coordinates relative to its
    // panel: 120 - 100 = 20 and 130 - 100 = 30.
    EXPECT_EQ (knobControl->getBounds(), juce::Rectangle<int> (20, 30, 40, 40));
    EXPECT_EQ (view.getContainerOf (knobControl), "p1");
    EXPECT_EQ (knobControl->getName(), "Knob: Gain (Layer: false)");

    // The fallback for an outer panel that is not built yet is the face itself; the panel is
    // neither dropped nor moved later.
    EXPECT_EQ (view.getContainer ("early")->getParentComponent(), &view);
    EXPECT_EQ (view.getContainer ("late")->getParentComponent(), view.getContainer ("outer"));
    // The same conversion holds between panels: 450 - 400 = 50 and 150 - 100 = 50.
    EXPECT_EQ (view.getContainer ("late")->getPosition(), juce::Point<int> (50, 50));

    // A panel toggle stays on the face, out of the panel it shows and hides.
    auto* button = view.getComponentForNode (faceNode (*processor, firstElement + 5));
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->getParentComponent(), &view);

    // Layout follows the nodes: moving a node and laying out again moves its control.
    faceNode (*processor, firstElement).setProperty (IDs::x, 140, nullptr);
    // Setting a property does not change the size of the view, and JUCE calls resized() by itself
    // only when the size changes, so the layout is asked for directly.
    view.resized();
    // The new x of 140 is again taken relative to the panel at 100, which gives 40.
    EXPECT_EQ (knobControl->getX(), 40);
}

TEST_F (RenderedFace, LooseControlsOverATabbedContainerJoinOneOfItsPages)
{
    auto gui = makeGui();
    auto tabs = createTabbedContainerState (0, 0, 0, 0, 400, 300);
    // Tab indexes count from zero, so index 1 is the second page, whose id is "container_0_tab_1".
    tabs.setProperty (IDs::activeTabIndex, 1, nullptr);
    gui.appendChild (tabs, nullptr);                           // 2
    gui.appendChild (knob ("Gain", 30, 40), nullptr);          // 3: centre (50, 60), loose
    auto named = knob ("Gain", 100, 100);
    named.setProperty (IDs::parentTabId, "container_0_tab_2", nullptr);
    gui.appendChild (named, nullptr);                          // 4: names the third page
    // This knob's centre is (220, 120), over the container, and it names no page. It joins the
    // page of the control just before it, not the active one, so the order of children decides the
    // result here.
    gui.appendChild (knob ("Gain", 200, 100), nullptr);        // 5: follows the named page
    gui.appendChild (panel ("p", 600, 400, 50, 50), nullptr);  // 6: breaks the run
    gui.appendChild (knob ("Gain", 200, 200), nullptr);        // 7: back to the active page
    // The knobs are 40 px wide, so the centre is at 380 + 20 = 400. The right edge counts as
    // outside, and the knob stays loose.
    gui.appendChild (knob ("Gain", 380, 10), nullptr);         // 8: centre on the right edge (400)
    // Here the centre is at -20 + 20 = 0. The left edge counts as inside, so this knob joins the
    // active page although half of it hangs outside the container.
    gui.appendChild (knob ("Gain", -20, 10), nullptr);         // 9: centre on the left edge (0)

    auto processor = load (projectWith (gui));
    VView view (*processor);
    ASSERT_TRUE (view.isConstructed());

    // `child` is an index into the gui tree and `tab` the page id expected on that node. An empty
    // id stands for a control left on the face, since an absent property also converts to an empty
    // string.
    struct Case { int child; const char* tab; };
    const Case cases[] = { { 3, "container_0_tab_1" }, { 4, "container_0_tab_2" }, { 5, "container_0_tab_2" },
                           { 7, "container_0_tab_1" }, { 8, "" }, { 9, "container_0_tab_1" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.child);
        // The page is read back from the node, so the assignment has to be written into the tree
        // and not just expressed through component parents.
        EXPECT_EQ (faceNode (*processor, c.child)[IDs::parentTabId].toString(), c.tab);
    }

    // The container covers (0, 0), where the layers and images "lie": they are not elements.
    EXPECT_FALSE (faceNode (*processor, 0).hasProperty (IDs::parentTabId));
    // Child 1 gets its own check because a node without x and y reads as (0, 0), which an
    // assignment that went by position alone would place inside the container.
    EXPECT_FALSE (faceNode (*processor, 1).hasProperty (IDs::parentTabId));

    // The first loose knob sits on the active page, below the 30 px tab bar.
    auto* first = view.getComponentForNode (faceNode (*processor, 3));
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getParentComponent(), view.getContainer ("container_0_tab_1"));
    // The page begins below the tab bar, so y is 40 - 30 = 10, while x keeps its 30 because the
    // container starts at 0.
    EXPECT_EQ (first->getPosition(), juce::Point<int> (30, 10));
    ASSERT_EQ (view.getTabbedContainers().size(), 1u);
    EXPECT_EQ (view.getTabbedContainers()[0]->getCurrentTabIndex(), 1);
    EXPECT_EQ (view.getTabbedContainers()[0]->getParentComponent(), &view);
}

TEST_F (RenderedFace, GroupedPanelsStartInTheirDesignVisibility)
{
    // Builds a button tied to a panel, with `on` as its design state. The buttons sit at x 700,
    // clear of the panels, and are appended a first, so getButtons()[0] belongs to panel a and
    // getButtons()[1] to panel b.
    const auto button = [] (const juce::String& panelId, bool on)
    {
        auto node = createButtonState (0, 0, 700, 10, 800, 500);
        node.setProperty (IDs::onImageName, "on", nullptr);
        node.setProperty (IDs::offImageName, "off", nullptr);
        node.setProperty (IDs::panelId, panelId, nullptr);
        node.setProperty (IDs::isOn, on, nullptr);
        return node;
    };

    struct Case { const char* label; bool aOn, bOn; bool aShown, bShown; };
    const Case cases[] = { { "no button on: the earlier panel", false, false, true, false },
                           { "b's button on", false, true, false, true },
                           { "both buttons on", true, true, true, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto gui = makeGui();
        // Panel b is appended before a, so a fallback that sorted by id would pick the wrong panel
        // and fail the first case.
        gui.appendChild (panel ("b", 10, 10, 100, 100, "g"), nullptr);   // text order differs from child order
        gui.appendChild (panel ("a", 10, 10, 100, 100, "g"), nullptr);
        // This panel has no group, so it must stay visible whatever the buttons of group "g" say.
        gui.appendChild (panel ("loose", 300, 10, 100, 100), nullptr);
        gui.appendChild (button ("a", c.aOn), nullptr);
        gui.appendChild (button ("b", c.bOn), nullptr);

        // "b" is the earlier child of the group.
        const auto expectB = c.aOn || c.bOn ? c.bShown : true;
        // With no button on, the group falls back to its first child, so b shows and a does not.
        // Once a button is on, the buttons decide: b's alone shows b, and both together show both
        // panels, because the design state is not reduced to one panel per group.
        const auto expectA = c.aOn || c.bOn ? c.aShown : false;

        auto processor = load (projectWith (gui));
        VView view (*processor);
        ASSERT_TRUE (view.isConstructed());

        EXPECT_EQ (view.getContainer ("a")->isVisible(), expectA);
        EXPECT_EQ (view.getContainer ("b")->isVisible(), expectB);
        EXPECT_TRUE (view.getContainer ("loose")->isVisible());
        EXPECT_EQ (view.getButtons()[0]->getToggleState(), expectA);
        // The buttons are brought in line with the panels. In the first case b's node has isOn
        // false, yet its button must end up on because the fallback shows b.
        EXPECT_EQ (view.getButtons()[1]->getToggleState(), expectB);

        // Showing one panel of the group hides the others and switches their buttons off;
        // hiding it changes nothing else; the design state comes back on request.
        view.togglePanel ("a", true);
        EXPECT_TRUE (view.getContainer ("a")->isVisible());
        EXPECT_FALSE (view.getContainer ("b")->isVisible());
        EXPECT_FALSE (view.getButtons()[1]->getToggleState());

        // Hiding the shown panel leaves the group with nothing visible. The fallback to the first
        // child belongs to the design state and is not applied by togglePanel.
        view.togglePanel ("a", false);
        EXPECT_FALSE (view.getContainer ("a")->isVisible());
        EXPECT_FALSE (view.getContainer ("b")->isVisible());

        // Visibility is worked out afresh from the design state, which discards the toggles above.
        // In the third case this brings both panels back, although togglePanel had left at most
        // one showing.
        view.updatePanelVisibility();
        EXPECT_EQ (view.getContainer ("a")->isVisible(), expectA);
        EXPECT_EQ (view.getContainer ("b")->isVisible(), expectB);
    }
}

TEST_F (RenderedFace, ImagesAreDrawnAtTheNodesOpacityAndAMissingOneReadsZero)
{
    auto gui = makeGui();
    auto plain = knob ("Gain");
    // The builder writes an opacity, so it has to be removed to get a node without one. An absent
    // value converts to 0, not 1, and the strip becomes fully transparent.
    plain.removeProperty (IDs::opacity, nullptr);
    gui.appendChild (plain, nullptr);
    auto faded = knob ("Gain");
    faded.setProperty (IDs::opacity, 0.5, nullptr);
    gui.appendChild (faded, nullptr);
    auto fader = createCustomFaderState (0, 0, 300, 10, 30, 150, "cap", {}, "Attack", false);
    fader.removeProperty (IDs::opacity, nullptr);
    gui.appendChild (fader, nullptr);

    auto processor = load (projectWith (gui));
    VView view (*processor);
    // Both knobs must exist before their pixels are read: zero opacity makes the image transparent
    // but does not stop the control from being built.
    ASSERT_EQ (view.getKnobs().size(), 2u);
    ASSERT_EQ (view.getFaders().size(), 1u);

    const auto centreAlpha = [] (const juce::Image& image) { return image.getPixelAt (32, 32).getAlpha(); };
    EXPECT_EQ (centreAlpha (view.getKnobs()[0]->getFilmStrip()), 0);
    // Half of 255 is 127.5, so the alpha may land on either side of 0x80; the tolerance of 2
    // covers that rounding.
    EXPECT_NEAR (centreAlpha (view.getKnobs()[1]->getFilmStrip()), 0x80, 2);
    EXPECT_EQ (view.getFaders()[0]->getCapImage().getPixelAt (15, 10).getAlpha(), 0);

    // The element builders always write it: a new knob shows at full opacity.
    auto built = createKnobState (0, 0, 10, 10, 800, 500);
    built.setProperty (IDs::stripImageName, "strip", nullptr);
    ASSERT_EQ ((double) built[IDs::opacity], 1.0);
}

TEST_F (RenderedFace, ALabelTakesItsTextColourFromItsNodeAndHasTransparentBlackWithoutOne)
{
    auto gui = makeGui();
    auto given = createLabelState (0, 0, 10, 10, 800, 500, 15.0, "Given");
    // The colour is stored as eight hex digits in the order alpha, red, green, blue, so this is
    // opaque green. The alpha digits matter: a fully transparent colour hides the text.
    given.setProperty (IDs::textColor, "ff00ff00", nullptr);
    gui.appendChild (given, nullptr);
    auto absent = createLabelState (1, 1, 10, 100, 800, 500, 15.0, "Absent");
    absent.removeProperty (IDs::textColor, nullptr);
    gui.appendChild (absent, nullptr);

    auto processor = load (projectWith (gui));
    VView view (*processor);
    ASSERT_EQ (view.getLabels().size(), 2u);

    // The designer's label draws the same colours (its own tests hold the same two cases).
    EXPECT_EQ (view.getLabels()[0]->findColour (juce::Label::textColourId), juce::Colour (0xff00ff00));
    // A label without a colour is still built but its text cannot be seen. It does not fall back
    // to the look-and-feel's default text colour.
    EXPECT_EQ (view.getLabels()[1]->findColour (juce::Label::textColourId), juce::Colours::transparentBlack);
}

TEST_F (RenderedFace, ColourFilterMapsBrightnessOntoABlackTintWhiteRamp)
{
    struct Case { const char* label; float lightness; juce::Colour pixel; juce::Colour expected; };
    // This is the colour the filter should give at the middle of the ramp for the hue 0 and
    // saturation 100 passed below.
    const auto tint = juce::Colour::fromFloatRGBA (1.0f, 0.0f, 0.0f, 1.0f); // hue 0, full saturation
    // The first row uses a half-transparent pixel to show that the filter changes colour but keeps
    // alpha. The last row uses 0x80, which is 128/255 and a hair above half, so on a linear ramp
    // green and blue come out near 1 instead of 0.
    const Case cases[] = {
        { "lightness 100: white", 100.0f, juce::Colour (0x80336699), juce::Colour (0x80ffffff) },
        { "lightness -100: black", -100.0f, juce::Colour (0xff336699), juce::Colour (0xff000000) },
        { "black stays black", 0.0f, juce::Colour (0xff000000), juce::Colour (0xff000000) },
        { "white stays white", 0.0f, juce::Colour (0xffffffff), juce::Colour (0xffffffff) },
        { "half brightness takes the tint", 0.0f, juce::Colour (0xff808080), tint },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        juce::Image image (juce::Image::ARGB, 2, 2, true);
        image.clear (image.getBounds(), c.pixel);
        // The filter works in place on the image. Hue and saturation stay fixed over the cases, so
        // just the lightness and the pixel vary.
        applyHueSaturationToImage (image, 0.0f, 100.0f, c.lightness);

        // The last pixel of the 2 x 2 image is read, so a loop that stopped one row or column
        // short would show up here.
        const auto out = image.getPixelAt (1, 1);
        EXPECT_NEAR (out.getAlpha(), c.expected.getAlpha(), 1);
        // The colour channels get a wider tolerance than alpha because ARGB images hold
        // premultiplied colour, which loses precision when alpha is low, on top of the ramp's own
        // rounding.
        EXPECT_NEAR (out.getRed(), c.expected.getRed(), 3);
        EXPECT_NEAR (out.getGreen(), c.expected.getGreen(), 3);
        EXPECT_NEAR (out.getBlue(), c.expected.getBlue(), 3);
    }
}

TEST_F (RenderedFace, ElementsWithoutTheirImagesBuildNothingAndTheRestStays)
{
    auto gui = makeGui();
    // No image called "missing" is embedded, so this knob, child 2, must be skipped without
    // stopping the elements after it.
    gui.appendChild (createCustomKnobState (0, 0, 10, 10, 40, 40, {}, "missing", 64, 64, "Gain", false), nullptr);
    gui.appendChild (knob ("Gain", 60, 10), nullptr);
    gui.appendChild (createVisualEQState (0, 0, 0, 0, 800, 500), nullptr);
    auto browser = createExpansionBrowserState (0, 0, 0, 0, 800, 500);
    gui.appendChild (browser, nullptr);                                   // "expansion": nothing

    // The log size is taken before loading, so stepLogSince returns just the lines written by this
    // load and this view, not those of earlier tests in the same process.
    const auto before = stepLogSize();
    auto processor = load (projectWith (gui));
    VView view (*processor);
    EXPECT_TRUE (view.isConstructed());
    EXPECT_EQ (view.getKnobs().size(), 1u);
    // Child 5 is the browser in its default mode. An element that builds nothing has no component,
    // and the lookup answers with null.
    EXPECT_EQ (view.getComponentForNode (faceNode (*processor, 5)), nullptr);

    const auto log = stepLogSince (before);
    // The log line contains an em dash, given as its three UTF-8 bytes. CharPointer_UTF8 is needed
    // because a plain char pointer is taken as ASCII by juce::String. The comparison is against a
    // whole entry, so the leading spaces count too.
    EXPECT_TRUE (log.contains (juce::String (juce::CharPointer_UTF8 ("    loadKnob: SKIPPED \xe2\x80\x94 image 'missing' NOT FOUND"))));
    // The number in brackets is the child index: the two knobs are 2 and 3, so the VisualEQ is 4.
    EXPECT_TRUE (log.contains ("  Pass2[4]: UNKNOWN type='VisualEQ'"));
    EXPECT_TRUE (log.contains ("VView constructor (try block) successful."));
    EXPECT_EQ (log[log.size() - 1], "VView Constructor Finished");
}

TEST_F (RenderedFace, WithoutAProjectItShowsTheWarning)
{
    // The processor is constructed directly instead of through load(), so it holds no project when
    // the view is built.
    VelmorAudioProcessor processor (PluginVariant::instrument);
    VView view (processor);
    EXPECT_FALSE (view.isConstructed());
    // Without a project there is no face size to take, so the view uses a fixed 600 x 300.
    EXPECT_EQ (view.getWidth(), 600);
    EXPECT_EQ (view.getHeight(), 300);

    juce::Image image (juce::Image::ARGB, 600, 300, true);
    juce::Graphics g (image);
    // The view is painted straight into an image, which needs neither a window nor a message loop.
    // The sampled pixel near the corner must be opaque yellow.
    view.paintEntireComponent (g, false);
    EXPECT_EQ (image.getPixelAt (2, 2), juce::Colour (0xffffff00));
}

TEST_F (RenderedFace, EditorTakesTheFacesSizeAndStretchesIt)
{
    auto gui = makeGui (640, 360);
    gui.appendChild (knob ("Gain"), nullptr);
    auto processor = load (projectWith (gui));

    // createEditor() hands ownership to the caller. The editor is declared after the processor, so
    // it is also destroyed first, as it refers to the processor.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    auto* ours = dynamic_cast<VelmorAudioProcessorEditor*> (editor.get());
    ASSERT_NE (ours, nullptr);
    ASSERT_NE (ours->getView(), nullptr);
    EXPECT_EQ (editor->getWidth(), 640);
    EXPECT_EQ (editor->getHeight(), 360);

    editor->setSize (700, 400);
    // Resizing the editor must pass the new size on to the view, which fills the editor from (0,
    // 0) and does not stay at 640 x 360.
    EXPECT_EQ (ours->getView()->getBounds(), juce::Rectangle<int> (0, 0, 700, 400));
    // JUCE's editor destructor asserts that the processor no longer has it as the active editor,
    // so the processor is told before the unique_ptr goes out of scope.
    processor->editorBeingDeleted (editor.get());
}

TEST_F (RenderedFace, EveryKindOfElementIsBuiltNamedAndPlaced)
{
    auto gui = makeGui (900, 600);
    embedImage (gui, "vu", makeSolidImage (100, 1000, juce::Colours::green), 0.5);
    embedImage (gui, "pad", makeSolidImage (200, 100, juce::Colours::grey));

    // A ValueTree is a handle to shared data, so taking it by value still changes the caller's
    // node. Returning it lets the call sit inside appendChild.
    const auto withImages = [] (juce::ValueTree node, const char* on, const char* off)
    {
        node.setProperty (IDs::onImageName, on, nullptr);
        node.setProperty (IDs::offImageName, off, nullptr);
        return node;
    };

    auto meter = withImages (createMeterState (0, 0, 10, 10, 900, 600), "on", "off");
    meter.setProperty (IDs::linkID, "R Out", nullptr);
    gui.appendChild (meter, nullptr);
    auto stillMeter = withImages (createMeterState (1, 0, 60, 10, 900, 600), "on", "off");
    // A meter linked to nothing is still built. Its name then ends after the colon, which the
    // "Meter: " row below relies on.
    stillMeter.setProperty (IDs::linkID, juce::String(), nullptr);
    gui.appendChild (stillMeter, nullptr);
    // A meter needs both of its images, and "absent" is not embedded, so one valid name is not
    // enough.
    gui.appendChild (withImages (createMeterState (2, 0, 110, 10, 900, 600), "on", "absent"), nullptr);   // skipped

    auto vu = createVUMeterState (0, 0, 200, 10, 900, 600);
    vu.setProperty (IDs::stripImageName, "vu", nullptr);
    // The node gives the frame height in unscaled pixels, while the embedded strip is already at
    // half scale. 200 * 0.5 = 100, and the 1000 px strip then holds 1000 / 100 = 10 frames.
    vu.setProperty (IDs::frameHeight, 200, nullptr);   // at scale 0.5: frames of 100 px
    vu.setProperty (IDs::linkID, "Midi Monitor", nullptr);
    gui.appendChild (vu, nullptr);
    auto lostVu = createVUMeterState (1, 0, 200, 300, 900, 600);
    lostVu.setProperty (IDs::stripImageName, "nowhere", nullptr);
    gui.appendChild (lostVu, nullptr);                                                               // skipped

    gui.appendChild (withImages (createMidiMeterState (0, 0, 450, 10, 900, 600), "on", "off"), nullptr);
    gui.appendChild (createSpectrumAnalyzerState (0, 0, 10, 200, 900, 600), nullptr);
    gui.appendChild (createKeyboardState (0, 0, 10, 500, 900, 600), nullptr);

    auto pad = createDrumPadState (0, 0, 600, 10, 900, 600);
    pad.setProperty (IDs::drumImageName, "pad", nullptr);
    gui.appendChild (pad, nullptr);

    auto vendor = createVendorButtonState (0, 0, 600, 200, 900, 600);
    vendor.setProperty (IDs::vendorName, "Thornquill", nullptr);
    gui.appendChild (vendor, nullptr);

    auto image = createStaticImageState (0, 0, 700, 200, 50, 50);
    image.setProperty (IDs::staticImageName, "strip", nullptr);
    image.setProperty (IDs::hueSaturationOn, true, nullptr);
    // Lightness 100 turns the strip white whatever its colours are, so one pixel is enough to
    // prove that the filter ran.
    image.setProperty (IDs::lightness, 100.0, nullptr);
    gui.appendChild (image, nullptr);

    gui.appendChild (createLEDState (0, 0, 800, 300), nullptr);

    auto browser = createExpansionBrowserState (0, 0, 300, 300, 900, 600);
    // The mode decides whether a browser is built: "preset" gives a component, while the default
    // mode, used in the test above, gives none.
    browser.setProperty (IDs::browserMode, "preset", nullptr);
    gui.appendChild (browser, nullptr);

    auto toggleLabel = createLabelState (0, 0, 500, 300, 900, 600, 15.0, "Open");
    // No panel has this id. The label must take clicks merely because it names a panel.
    toggleLabel.setProperty (IDs::panelId, "somewhere", nullptr);
    gui.appendChild (toggleLabel, nullptr);

    auto button = withImages (createButtonState (0, 0, 700, 400, 900, 600), "on", "off");
    button.setProperty (IDs::linkID, "Limiter On/Off", nullptr);
    gui.appendChild (button, nullptr);

    const auto before = stepLogSize();
    auto processor = load (projectWith (gui));
    VView view (*processor);
    ASSERT_TRUE (view.isConstructed());

    // emplace keeps the first component found under a name and ignores later ones. The walk is
    // recursive because a control may sit inside a container instead of directly on the face.
    std::map<juce::String, juce::Component*> byName;
    std::function<void (juce::Component&)> collect = [&] (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            byName.emplace (child->getName(), child);
            collect (*child);
        }
    };
    collect (view);

    struct Case { const char* name; juce::Rectangle<int> bounds; };
    const Case cases[] = {
        { "Meter: R Out", { 10, 10, 39, 149 } },     { "Meter: ", { 60, 10, 39, 149 } },
        { "VUMeter: Midi Monitor", { 200, 10, 216, 182 } }, { "MidiMeter", { 450, 10, 84, 84 } },
        { "Analyzer", {} },                          { "Keyboard", {} },
        { "DrumPad: 36", {} },                       { "VendorButton: Thornquill", {} },
        { "StaticImage: strip", { 700, 200, 50, 50 } }, { "PresetBrowserAsset", {} },
        { "Label[Open]", {} },                       { "Button: Limiter On/Off", { 700, 400, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto found = byName.find (c.name);
        ASSERT_NE (found, byName.end());
        EXPECT_TRUE (found->second->isVisible());

        // JUCE treats a rectangle with zero width or height as empty, so rows with such bounds
        // check just the name and the visibility.
        if (! c.bounds.isEmpty())
        {
            EXPECT_EQ (found->second->getBounds(), c.bounds);
        }
    }

    EXPECT_EQ (byName.count ("Meter: R Out") + byName.count ("Meter: "), 2u);
    EXPECT_EQ (view.getNumButtonAttachments(), 1);

    // If the name were absent, operator[] would insert a null pointer and the cast would pass it
    // on, so the assertion below still catches it.
    auto* vuMeter = dynamic_cast<VVUMeter*> (byName["VUMeter: Midi Monitor"]);
    ASSERT_NE (vuMeter, nullptr);
    EXPECT_EQ (vuMeter->getFrameHeight(), 100);
    EXPECT_EQ (vuMeter->getNumFrames(), 10);

    // A label that toggles a panel takes clicks; the recoloured image is white.
    bool takesClicks = false, childrenTakeClicks = true;
    // This pointer is used unchecked because the loop over the cases has already asserted that the
    // name exists. The flag starts as false, so the test passes only if the label really reports
    // true.
    byName["Label[Open]"]->getInterceptsMouseClicks (takesClicks, childrenTakeClicks);
    EXPECT_TRUE (takesClicks);
    auto* recoloured = dynamic_cast<VStaticImage*> (byName["StaticImage: strip"]);
    ASSERT_NE (recoloured, nullptr);
    EXPECT_EQ (recoloured->getImage().getPixelAt (32, 32), juce::Colours::white);

    // The LED is a plain panel in its off colour.
    auto* led = dynamic_cast<PanelComponent*> (view.getComponentForNode (faceNode (*processor, gui.getNumChildren() - 4)));
    // Counted from the end, the LED is followed by the browser, the label and the button, hence
    // the 4 above. With 15 elements after the two leading children that is 17 - 4 = 13; an element
    // appended after the LED changes this offset.
    ASSERT_NE (led, nullptr);
    EXPECT_EQ (led->bgColour, juce::Colour (0xff444444));

    const auto log = stepLogSince (before);
    EXPECT_TRUE (log.contains (juce::String (juce::CharPointer_UTF8 ("  loadVUMeter: SKIPPING \xe2\x80\x94 imageTree not found for 'nowhere'"))));
    // The logged frame height is the scaled one, 100, not the 200 stored in the node.
    EXPECT_TRUE (log.contains ("  loadVUMeter: linkID='Midi Monitor' frameH=100 scale=0.5"));
}
}
