// SPDX-License-Identifier: GPL-3.0-or-later
// The visual EQ on the design canvas: its size rules, its own menu, the mouse in design and in
// test mode, and the band records it keeps on its node.
#include "App/Canvas/ElementsTestSupport.h"
#include "App/DesktopMouse.h"

#include "canvas/VisualEQ/VisualEQComponentGL.h"

#include "DSP/VisualEQBandRecords.h"
#include "DSP/VisualEQProcessor.h"

namespace VisualEQDesignTests
{
using namespace ElementTests;
using Velmora::DSP::EQBandParameters;
using Velmora::DSP::EQBandType;

namespace
{
    // Sets just the properties it is given, on top of the index. One left out stays missing on the
    // node, which lets a test see the design's own default, such as 400 by 200 when there is no
    // size.
    juce::ValueTree visualEQNode (std::initializer_list<std::pair<const juce::Identifier*, juce::var>> properties)
    {
        juce::ValueTree n (IDs::VisualEQ);
        n.setProperty (IDs::visualEQIndex, 0, nullptr);

        for (const auto& [id, value] : properties)
            n.setProperty (*id, value, nullptr);

        return n;
    }

    /** A canvas holding one visual EQ inside a fake hub whose engine has a visual EQ (unless
        told otherwise), the hub on the desktop so the mouse reaches it. */
    struct Rig
    {
        // The hub gets its engine before it takes the canvas, because the design looks the engine
        // up when it joins the hub. Without an engine the processor still exists but nothing
        // points to it, so a test can check that it was left alone.
        explicit Rig (juce::ValueTree eq = visualEQNode ({ { &IDs::x, 100 }, { &IDs::y, 50 } }), bool withEngine = true)
            : canvasRig (projectWith ({ eq }))
        {
            processor.prepare (48000.0, 256);
            hub.visualEQ = withEngine ? &processor : nullptr;
            hub.hold (canvasRig.build());
            design = designAt<VisualEQDesign> (*canvasRig.canvas, ElementKind::visualEQ);
            mouse = std::make_unique<DesignerTests::DesktopMouse> (hub, 1200, 800);
        }

        // The mouse was built on the hub, so it goes first. The canvas then leaves the page while
        // both it and the hub are still alive.
        ~Rig()
        {
            mouse.reset();
            hub.page.removeAllChildren();
        }

        juce::ValueTree node() { return canvasRig.child (1); }
        Velmora::GUI::VisualEQComponentGL& display() { return *design->getDisplay(); }

        // Sends a move with no button, then press and release twice at one point, which JUCE
        // counts as a double click. The point is given in the target's coordinates and converted
        // to the hub's, where the mouse works.
        void doubleClick (juce::Component& target, juce::Point<float> where)
        {
            const auto p = hub.getLocalPoint (&target, where);
            const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
            mouse->send (p, {});
            mouse->send (p, left);
            mouse->send (p, {});
            mouse->send (p, left);
            mouse->send (p, {});
        }

        // Declared first so that it is destroyed last: the hub keeps a plain pointer to it, and
        // the display points at its EQ and analyzers.
        Velmora::DSP::VisualEQProcessor processor;
        FakeHub hub;
        CanvasRig canvasRig;
        VisualEQDesign* design = nullptr;
        std::unique_ptr<DesignerTests::DesktopMouse> mouse;
    };

    // A missing property reads as 0 here, so an unplaced or unsized node doesn't fail by itself;
    // the comparison with the expected bounds shows it.
    juce::Rectangle<int> nodeBounds (const juce::ValueTree& n)
    {
        return { (int) n[IDs::x], (int) n[IDs::y], (int) n[IDs::w], (int) n[IDs::h] };
    }
}

TEST (VisualEQDesign, OpensAtItsNodesPlaceWithADefaultAndAMinimumSize)
{
    struct Case
    {
        const char* what;
        juce::ValueTree eq;
        juce::Rectangle<int> expected;
    };

    // The canvas is 1000 by 492. A box that sticks out is pushed back before it is cut: 1000 - 300
    // = 700 and 492 - 150 = 342 with its size kept. One larger than the canvas is cut to fill it.
    const Case cases[] = {
        { "no size", visualEQNode ({ { &IDs::x, 100 }, { &IDs::y, 50 } }), { 100, 50, 400, 200 } },
        { "too small", visualEQNode ({ { &IDs::x, 10 }, { &IDs::y, 20 }, { &IDs::w, 50 }, { &IDs::h, 50 } }), { 10, 20, 100, 80 } },
        { "past the canvas", visualEQNode ({ { &IDs::x, 900 }, { &IDs::y, 400 }, { &IDs::w, 300 }, { &IDs::h, 150 } }),
          { 700, 342, 300, 150 } },
        { "bigger than the canvas", visualEQNode ({ { &IDs::w, 5000 }, { &IDs::h, 5000 } }), { 0, 0, 1000, 492 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Rig rig (c.eq);
        ASSERT_NE (rig.design, nullptr);
        EXPECT_EQ (rig.design->getBounds(), c.expected);
        // The corrected bounds are also written back, so the node without a size ends up holding
        // 400 by 200.
        EXPECT_EQ (nodeBounds (rig.node()), c.expected);
        EXPECT_EQ (rig.display().getBounds(), rig.design->getLocalBounds());
    }
}

TEST (VisualEQDesign, ResizesAndMovesWithTheMouseOneUndoStepPerDrag)
{
    // Stands ahead of the rig so that the list of undo steps read at the end holds the three drags
    // and nothing else.
    AppTests::ScopedUndoHistory history;
    Rig rig;
    auto& design = *rig.design;

    // The bottom-right corner dragged far inwards: the minimum size holds.
    rig.mouse->drag (design, { 398.0f, 198.0f }, { { 300.0f, 100.0f }, { 48.0f, 48.0f } });
    // The pointer goes from 398 to 48 and from 198 to 48, which would leave 400 - 350 = 50 by 200
    // - 150 = 50. The limit raises that to 100 by 80, and the top left corner stays at 100, 50.
    EXPECT_EQ (design.getBounds(), juce::Rectangle<int> (100, 50, 100, 80));

    // The left edge dragged past the right edge: a width of 0 becomes the minimum, the right
    // edge stays where it was.
    rig.mouse->drag (design, { 1.0f, 40.0f }, { { 60.0f, 40.0f }, { 300.0f, 40.0f } });
    // The box now starts at x 200, the former right edge (100 + 100), and the minimum width runs
    // on from there to 300.
    EXPECT_EQ (design.getBounds(), juce::Rectangle<int> (200, 50, 100, 80));

    // A press inside moves it; a click selects it.
    rig.mouse->drag (design, { 50.0f, 40.0f }, { { 60.0f, 45.0f }, { 80.0f, 60.0f } });
    // The move is measured from the press to the last point: 80 - 50 = 30 across and 60 - 40 = 20
    // down, so 200, 50 becomes 230, 70. The stop in between adds nothing.
    EXPECT_EQ (design.getBounds(), juce::Rectangle<int> (230, 70, 100, 80));
    EXPECT_EQ (nodeBounds (rig.node()), design.getBounds());
    EXPECT_EQ ((int) rig.canvasRig.project.getChildWithName (IDs::GUI)[IDs::selectedComp], 1);

    // Each drag had two moves yet left one step, and resizing goes under the same name as moving.
    EXPECT_EQ (VUndoManager::getInstance()->getUndoDescriptions(),
               juce::StringArray ({ "Moving visual EQ", "Moving visual EQ", "Moving visual EQ" }));
    // Takes back the last drag alone, so the box returns to where the second one left it.
    VUndoManager::undoLast();
    EXPECT_EQ (nodeBounds (rig.node()), juce::Rectangle<int> (200, 50, 100, 80));
}

TEST (VisualEQDesign, LeavesTheMouseToTheDisplayInPreviewAndTestMode)
{
    Rig rig;
    auto& canvas = *rig.canvasRig.canvas;

    // While designing, the element itself must get the mouse. If the display took it, a drag would
    // edit bands and not move the box.
    EXPECT_TRUE (interceptsClicks (*rig.design));
    EXPECT_FALSE (interceptsClicks (rig.display()));

    // Each pass sets both modes, so the second one switches preview off again and shows that test
    // mode is enough by itself.
    for (const auto& [preview, test] : { std::pair { true, false }, std::pair { false, true } })
    {
        canvas.setPreviewMode (preview);
        canvas.setTestMode (test);
        EXPECT_TRUE (rig.design->isInTestMode());
        EXPECT_TRUE (interceptsClicks (rig.display()));

        // Both flags start at the opposite of what is expected, so a call that left them unwritten
        // would fail the checks.
        bool selfClicks = true, childClicks = false;
        rig.design->getInterceptsMouseClicks (selfClicks, childClicks);
        EXPECT_FALSE (selfClicks);
        EXPECT_TRUE (childClicks);

        // A drag on the display moves nothing.
        const auto before = rig.design->getBounds();
        rig.mouse->drag (rig.display(), { 200.0f, 30.0f }, { { 260.0f, 60.0f } });
        EXPECT_EQ (rig.design->getBounds(), before);
    }

    canvas.setPreviewMode (false);
    canvas.setTestMode (false);
    EXPECT_FALSE (rig.design->isInTestMode());
    EXPECT_FALSE (interceptsClicks (rig.display()));
}

TEST (VisualEQDesign, DoubleClickAddsABandThatTheEngineHearsAndTheNodeKeeps)
{
    Rig rig;
    ASSERT_EQ (rig.design->getVisualEQProcessor(), &rig.processor);
    rig.canvasRig.canvas->setTestMode (true);
    auto& display = rig.display();
    // Taken from the display's own scales, so the test doesn't depend on the size of the display.
    const juce::Point<float> at { display.frequencyToX (1000.0f), display.dbToY (6.0f) };
    // The child that holds the records is made with the first band; a fresh node has none.
    ASSERT_FALSE (rig.node().getChildWithName (IDs::ParametricEQ).isValid());

    rig.doubleClick (display, at);

    auto& eq = rig.processor.getParametricEQ();
    ASSERT_EQ (eq.getNumBands(), 1);
    const auto band = eq.getBandParameters (0);
    EXPECT_EQ (band.type, EQBandType::Bell);
    EXPECT_NEAR (band.frequency, 1000.0, 40.0);
    EXPECT_NEAR (band.gain, 6.0, 0.5);
    EXPECT_DOUBLE_EQ (band.q, 1.0);
    EXPECT_EQ ((int) display.getNodes().size(), 1);

    const auto records = rig.node().getChildWithName (IDs::ParametricEQ);
    ASSERT_EQ (records.getNumChildren(), 1);
    // Compares the whole band, not just the gain, so every value has to survive being written to
    // the node and read back.
    EXPECT_EQ (Velmora::DSP::VisualEQBandRecords::read (records.getChild (0)), band);

    // Out of the display's range: limited to 20 kHz and +24 dB.
    rig.design->addBandAt ({ 50000.0f, 40.0f });
    ASSERT_EQ (eq.getNumBands(), 2);
    EXPECT_DOUBLE_EQ (eq.getBandParameters (1).frequency, 20000.0);
    EXPECT_DOUBLE_EQ (eq.getBandParameters (1).gain, 24.0);
    // `records` was fetched before the second band was added, so the new record must have gone
    // into the same child.
    EXPECT_EQ (records.getNumChildren(), 2);
}

TEST (VisualEQDesign, DoubleClickWithoutAnEngineAddsNothing)
{
    // Preview mode is still switched on below, so the double click does reach the display; it is
    // the absent engine that stops the band.
    Rig rig (visualEQNode ({}), false);
    EXPECT_EQ (rig.design->getVisualEQProcessor(), nullptr);
    rig.canvasRig.canvas->setPreviewMode (true);

    rig.doubleClick (rig.display(), { 200.0f, 80.0f });

    EXPECT_FALSE (rig.node().getChildWithName (IDs::ParametricEQ).isValid());
    EXPECT_EQ (rig.processor.getParametricEQ().getNumBands(), 0);
}

TEST (VisualEQDesign, ADraggedBandGetsItsRecordEvenWhenNoneWasThere)
{
    Rig rig;
    auto& eq = rig.processor.getParametricEQ();
    // Added straight to the EQ, past the design, so there is neither a handle nor a record for it
    // yet.
    eq.addBand ({ true, EQBandType::Bell, 1000.0, 0.0, 1.0 });
    rig.design->setVisualEQProcessor (&rig.processor);   // rebuilds the handles
    rig.canvasRig.canvas->setTestMode (true);
    auto& display = rig.display();
    ASSERT_EQ ((int) display.getNodes().size(), 1);
    const auto handle = display.getNodes()[0].position;

    // 40 pixels upwards in two moves, which raises the gain from 0 dB.
    rig.mouse->drag (display, handle, { handle.translated (0.0f, -20.0f), handle.translated (0.0f, -40.0f) });

    const auto gain = eq.getBandParameters (0).gain;
    EXPECT_GT (gain, 3.0);
    const auto records = rig.node().getChildWithName (IDs::ParametricEQ);
    ASSERT_EQ (records.getNumChildren(), 1);
    // The record must hold the gain reached at the end of the drag; one written at the press or
    // the first move would differ.
    EXPECT_DOUBLE_EQ (Velmora::DSP::VisualEQBandRecords::read (records.getChild (0)).gain, gain);
}

TEST (VisualEQDesign, MenuActionsWriteTheNodeWithoutUndo)
{
    AppTests::ScopedUndoHistory history;
    Rig rig;
    auto& design = *rig.design;

    EXPECT_EQ (AppTests::menuTexts (design.createVisualEQMenu()),
               juce::StringArray ({ "Visual EQ Actions:", "Duplicate Visual EQ", "Remove Visual EQ", "Toggle OpenGL Rendering",
                                    "Toggle Spectrum Display", "Toggle Spectrogram", "Toggle Glow Effect", "Toggle Gradient Fill",
                                    "Parametric Mode", "Graphic Mode", "Both Modes" }));

    struct Case
    {
        int item;
        const juce::Identifier* property;
        juce::var written;
    };

    // The values show the starting state: spectrum, glow and gradient are on and turn false, the
    // spectrogram is off and turns true. The cases share one rig and run in order, so the last one
    // decides the display mode checked afterwards.
    const Case cases[] = {
        { VisualEQDesign::itemToggleSpectrum, &IDs::showSpectrum, false },
        { VisualEQDesign::itemToggleSpectrogram, &IDs::showSpectrogram, true },
        { VisualEQDesign::itemToggleGlow, &IDs::enableGlow, false },
        { VisualEQDesign::itemToggleGradient, &IDs::enableGradient, false },
        { VisualEQDesign::itemGraphicMode, &IDs::displayMode, 1 },
        { VisualEQDesign::itemBothModes, &IDs::displayMode, 2 },
    };

    for (const auto& c : cases)
    {
        design.handleVisualEQMenuResult (c.item, 1);
        EXPECT_EQ (rig.node()[*c.property], c.written) << c.property->toString();
    }

    const auto& options = rig.display().getOptions();
    EXPECT_FALSE (options.showSpectrum);
    EXPECT_TRUE (options.showSpectrogram);
    EXPECT_FALSE (options.enableGlow);
    EXPECT_EQ (options.displayMode, Velmora::GUI::EQDisplayMode::Both);

    // A node without `useOpenGL` reads false: the toggle writes true.
    ASSERT_FALSE (rig.node().hasProperty (IDs::useOpenGL));
    design.handleVisualEQMenuResult (VisualEQDesign::itemToggleOpenGL, 1);
    EXPECT_EQ (rig.node()[IDs::useOpenGL], juce::var (true));
    design.handleVisualEQMenuResult (VisualEQDesign::itemToggleOpenGL, 1);
    EXPECT_EQ (rig.node()[IDs::useOpenGL], juce::var (false));
    EXPECT_FALSE (rig.display().isOpenGLEnabled());

    // Asked before the removal, so it speaks for the property changes alone.
    EXPECT_FALSE (VUndoManager::getInstance()->canUndo());

    // Removes the element from the canvas and its node from the project. What follows asks those
    // two and no longer touches `design`.
    design.handleVisualEQMenuResult (VisualEQDesign::itemRemove, 1);
    EXPECT_EQ (rig.canvasRig.canvas->getNumElements (ElementKind::visualEQ), 0);
    EXPECT_EQ (guiOf (rig.canvasRig.project).getNumChildren(), 0);
}

TEST (VisualEQDesign, FollowsOnlyTheListenedPropertiesAtOnce)
{
    Rig rig;
    auto node = rig.node();
    auto& display = rig.display();

    // The colour is kept as text, alpha first in hex, and reaches the display with no further
    // call.
    node.setProperty ("curveColor", "ff112233", nullptr);
    EXPECT_EQ (display.getOptions().curveColour, juce::Colour (0xff112233));

    // The opacity waits for the next change of a listened property.
    node.setProperty (IDs::spectrumOpacity, 0.9f, nullptr);
    EXPECT_FLOAT_EQ (display.getOptions().spectrumOpacity, 0.5f);
    // A change to a listened property makes the design read its options again, and that brings in
    // the opacity set earlier. The colour survives because it is read from the node too.
    node.setProperty (IDs::showSpectrogram, true, nullptr);
    EXPECT_FLOAT_EQ (display.getOptions().spectrumOpacity, 0.9f);
    EXPECT_TRUE (display.getOptions().showSpectrogram);
    EXPECT_EQ (display.getOptions().curveColour, juce::Colour (0xff112233));
}

TEST (VisualEQDesign, FindsTheEngineWhenTheCanvasJoinsTheHubLater)
{
    Velmora::DSP::VisualEQProcessor processor;
    FakeHub hub;
    hub.visualEQ = &processor;
    CanvasRig canvasRig (projectWith ({ visualEQNode ({}) }));
    // Built while still outside the hub, so there is no engine to be found yet.
    auto& canvas = canvasRig.build();
    auto* design = designAt<VisualEQDesign> (canvas, ElementKind::visualEQ);
    ASSERT_NE (design, nullptr);
    EXPECT_EQ (design->getVisualEQProcessor(), nullptr);

    // Joining the hub sets off the search again, and the display is then connected to the same EQ
    // and to the analyzer after it.
    hub.hold (canvas);
    EXPECT_EQ (design->getVisualEQProcessor(), &processor);
    EXPECT_EQ (design->getDisplay()->getParametricEQ(), &processor.getParametricEQ());
    EXPECT_EQ (design->getDisplay()->getSpectrumAnalyzer(), &processor.getPostAnalyzer());
    hub.page.removeAllChildren();
}
}
