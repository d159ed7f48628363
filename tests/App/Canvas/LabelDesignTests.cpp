// SPDX-License-Identifier: GPL-3.0-or-later
// The label design: its font, its text editing, its snapping and its toggle on the tried face.
#include "App/Canvas/ElementsTestSupport.h"

#include "GUI/VLabel.h"

namespace LabelDesignTests
{
using namespace ElementTests;

namespace
{
    // Builds a label node at 120, 90 with working defaults. The extra properties are written
    // afterwards, so a value given by the caller replaces the default of the same name, as panelId
    // "fx" does in the toggle test.
    juce::ValueTree label (std::initializer_list<std::pair<const juce::Identifier*, juce::var>> extra = {})
    {
        auto n = node (IDs::LABEL, { 120, 90, 150, 40 }, { { &IDs::labelIndex, 0 }, { &IDs::text, "Cutoff" },
                                                           { &IDs::textColor, "ffffffff" }, { &IDs::fontHeight, 15.0 },
                                                           { &IDs::labelTypeface, "" }, { &IDs::panelId, "" },
                                                           { &IDs::toggleState, false } });

        for (const auto& [id, value] : extra)
            n.setProperty (*id, value, nullptr);

        return n;
    }

    // Looks the design up anew on each call. Tests that change mode or finish an edit call it
    // again instead of relying on a pointer taken earlier.
    VLabelDesign* onlyLabel (GUIView& canvas) { return designAt<VLabelDesign> (canvas, ElementKind::label); }

    // Hands the event straight to the component's handler, at its centre, without any hit testing.
    // It therefore works even on a component that lets clicks through, and whether clicks are
    // taken has to be checked separately. A count of 2 sends the double click alone, with no press
    // before it, and no release follows in either case.
    void press (juce::Component& target, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
    {
        const auto at = target.getLocalBounds().getCentre().toFloat();
        const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                      &target, &target, juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), clicks, false);

        if (clicks == 2)
            target.mouseDoubleClick (event);
        else
            target.mouseDown (event);
    }
}

TEST (VLabelDesign, FontHeightAndTypefaceFallBack)
{
    struct Case { juce::var fontHeight; juce::String typeface; float expectedHeight; };
    // Zero, a negative height and a missing height all fall back to 24, while a usable height such
    // as 15 is kept.
    const Case cases[] = { { 0.0, "", 24.0f }, { -3.0, "", 24.0f }, { juce::var(), "", 24.0f }, { 15.0, "", 15.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fontHeight.toString());
        auto n = label ({ { &IDs::labelTypeface, c.typeface } });

        // A void value stands for a property that is not there at all, so it is removed from the
        // node instead of being set to void.
        if (c.fontHeight.isVoid())
            n.removeProperty (IDs::fontHeight, nullptr);
        else
            n.setProperty (IDs::fontHeight, c.fontHeight, nullptr);

        CanvasRig rig (projectWith ({ n }));
        auto& canvas = rig.build();
        const auto font = onlyLabel (canvas)->getLabel()->getFont();
        EXPECT_FLOAT_EQ (font.getHeight(), c.expectedHeight);
        // Without a typeface of its own the label must use the same font as one that names
        // Roboto-Regular, whatever its height.
        EXPECT_EQ (font.getTypefaceName(), VLabelDesign::fontFor (label ({ { &IDs::labelTypeface, "Roboto-Regular" } })).getTypefaceName());
    }
}

TEST (VLabelDesign, AClickOnThePreviewedFaceFlipsItsToggleWithoutUndoAndShowsItsPanelInAStepOfItsOwn)
{
    // The panel is child 3 and starts hidden. It shares the id "fx" with the first label, while
    // the second label names no panel and serves as the counterexample.
    auto panel = node (IDs::PanelContainer, { 400, 100, 200, 150 }, { { &IDs::panelId, "fx" }, { &IDs::visible, false } });
    CanvasRig rig (projectWith ({ label ({ { &IDs::panelId, "fx" } }), label(), panel }));
    auto& canvas = rig.build();
    auto* withPanel = onlyLabel (canvas);
    auto* plain = designAt<VLabelDesign> (canvas, ElementKind::label, 1);

    // Designing: a press selects.
    press (*withPanel);
    EXPECT_EQ ((int) rig.gui()[IDs::selectedComp], 1);
    EXPECT_FALSE ((bool) rig.child (1)[IDs::toggleState]);
    // Empties the history after the designing press, so that the list of steps checked further
    // down holds nothing but what the preview clicks add.
    VUndoManager::getInstance()->clearUndoHistory();

    canvas.setPreviewMode (true);

    // Starting from off, three presses give on, off and on. The panel must follow the label each
    // time, and both end switched on for the undo check.
    for (const auto expected : { true, false, true })
    {
        press (*withPanel);
        EXPECT_EQ ((bool) rig.child (1)[IDs::toggleState], expected);
        EXPECT_EQ ((bool) rig.child (3)[IDs::visible], expected);
    }

    // A label that belongs to no panel has nothing to switch, so a press leaves its toggle state
    // as it was.
    press (*plain);
    EXPECT_FALSE ((bool) rig.child (2)[IDs::toggleState]);

    // Each click's panel is a step of its own; the label's state is no edit of the face.
    EXPECT_EQ (VUndoManager::getInstance()->getUndoDescriptions(), juce::StringArray ({ "Switch Label", "Switch Label", "Switch Label" }));
    // Takes back the third click's step, which hides the panel again. The label stays on, because
    // its toggle state was written outside the undo history.
    VUndoManager::undoLast();
    EXPECT_FALSE ((bool) rig.child (3)[IDs::visible]);
    EXPECT_TRUE ((bool) rig.child (1)[IDs::toggleState]);

    // The label never takes the mouse itself, whatever the mode.
    EXPECT_FALSE (interceptsClicks (*withPanel->getLabel()));
}

TEST (VLabelDesign, ALabelWithoutATextColourDrawsTransparentBlackAsTheFaceDoes)
{
    struct Case { const char* name; juce::var colour; juce::Colour expected; };
    // Colours are stored as hex text with alpha first: ff00ff00 is fully opaque green. With no
    // colour stored the label must come out invisible and not in a default colour of the
    // framework.
    const Case cases[] = { { "absent", juce::var(), juce::Colours::transparentBlack },
                           { "given", "ff00ff00", juce::Colour (0xff00ff00) } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto n = label();

        if (c.colour.isVoid())
            n.removeProperty (IDs::textColor, nullptr);
        else
            n.setProperty (IDs::textColor, c.colour, nullptr);

        CanvasRig rig (projectWith ({ n }));
        auto& canvas = rig.build();
        EXPECT_EQ (onlyLabel (canvas)->getLabel()->findColour (juce::Label::textColourId), c.expected);
    }
}

TEST (VLabelDesign, ADoubleClickEditsTheTextAsAnUndoableStep)
{
    CanvasRig rig (projectWith ({ label() }));
    auto& canvas = rig.build();
    auto* design = onlyLabel (canvas);

    press (*design, juce::ModifierKeys::leftButtonModifier, 2);
    auto* window = design->getEditWindow();
    // An assertion, because every line that follows works on the window and would go through a
    // null pointer if none had opened.
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Edit Label");
    EXPECT_EQ (window->getTextEditorContents ("text"), "Cutoff");
    window->getTextEditor ("text")->setText ("Resonance");
    // Result 1 accepts the text and 0, used further down, cancels. JUCE delivers the result of a
    // modal window later through the message loop, so the node has to be waited for before it is
    // checked.
    window->exitModalState (1);
    AppTests::pumpUntil ([&] { return rig.child (1)[IDs::text].toString() == "Resonance"; });

    EXPECT_EQ (design->getLabel()->getText(), "Resonance");
    // One undo is enough to bring the old text back, which shows that the edit was a single step.
    VUndoManager::getInstance()->undo();
    EXPECT_EQ (rig.child (1)[IDs::text].toString(), "Cutoff");

    // Cancelled, nothing changes; on the tried face no window opens.
    press (*onlyLabel (canvas), juce::ModifierKeys::leftButtonModifier, 2);
    onlyLabel (canvas)->getEditWindow()->exitModalState (0);
    // After a cancel there is no change to wait for, so the pending messages are simply run before
    // looking at the text.
    AppTests::pumpMessages();
    EXPECT_EQ (rig.child (1)[IDs::text].toString(), "Cutoff");

    canvas.setPreviewMode (true);
    press (*onlyLabel (canvas), juce::ModifierKeys::leftButtonModifier, 2);
    EXPECT_EQ (onlyLabel (canvas)->getEditWindow(), nullptr);
}

TEST (VLabelDesign, AnUpdateSnapsAnOffGridLabelOntoTheGrid)
{
    auto project = projectWith ({ label() });
    auto gui = guiOf (project);
    gui.setProperty (IDs::editorSnapToGrid, true, nullptr);
    gui.setProperty (IDs::editorGridW, 30, nullptr);
    gui.setProperty (IDs::editorGridH, 30, nullptr);
    CanvasRig rig (project);
    rig.build();

    // 120 and 90 are multiples of 30, so the build leaves the label where it is. The height of 40
    // is no multiple and stays as well: snapping moves a label but does not resize it.
    EXPECT_EQ (GUIView::getNodeBounds (rig.child (1)), juce::Rectangle<int> (120, 90, 150, 40));
    rig.child (1).setProperty (IDs::x, 1010, nullptr);
    rig.child (1).setProperty (IDs::text, "Moved", nullptr);
    EXPECT_EQ ((int) rig.child (1)[IDs::x], 1020);   // snapped, and not kept on the canvas
}
}
