// SPDX-License-Identifier: GPL-3.0-or-later
// The alignment toolbar: its layout, and its buttons acting on the real canvas through the hub.
#include "App/Canvas/ElementsTestSupport.h"
#include "App/ShellRig.h"

#include "canvas/Toolbar/AlignmentToolbar.h"

namespace AlignmentToolbarTests
{
using namespace ElementTests;
using Velmora::Testing::ShellRig;

namespace
{
    /** A designer page holding a real canvas over the hub's project. */
    struct CanvasPage final : GuiDesignerPage
    {
        // The canvas is a member and addAndMakeVisible() takes no ownership, so the page frees it,
        // not the component tree.
        CanvasPage (juce::ValueTree state, juce::MidiKeyboardState& keyboard) : canvas (state, keyboard)
        {
            component.addAndMakeVisible (canvas);
        }

        // Members are destroyed in reverse order, the canvas before component, so the canvas is
        // taken out of its parent first.
        ~CanvasPage() override { component.removeAllChildren(); }

        juce::Component& getComponent() override { return component; }
        Canvas* getCanvas() override { return &canvas; }
        juce::ValueTree getGuiTree() override { return canvas.getGuiTree(); }
        void setCurrentPreset (PresetParameters*) override {}
        juce::ApplicationCommandTarget* getCommandTarget() override { return nullptr; }
        void setPreviewAndTestMode (bool) override {}

        juce::Component component;
        GUIView canvas;
    };

    // Button::triggerClick() only posts a message, so the click is handled later, on the message
    // loop. This wraps the button's handler to raise a flag, then pumps the loop until the flag is
    // up, so callers can check the effect on the next line.
    void click (juce::Button& button)
    {
        bool clicked = false;
        const auto previous = button.onClick;
        // The button must already have a handler: calling an empty std::function throws.
        button.onClick = [&] { previous(); clicked = true; };
        button.triggerClick();
        EXPECT_TRUE (AppTests::pumpUntil ([&] { return clicked; }));
        // The wrapper refers to locals of this function, so it has to be off the button before
        // they go out of scope. This runs after a timeout too, since EXPECT_TRUE does not return.
        button.onClick = previous;
    }
}

TEST (AlignmentToolbar, LaysOutThirteenButtonsInFourGroups)
{
    AlignmentToolbar toolbar;
    toolbar.setSize (700, 36);
    // An ASSERT, so that a wrong count ends the test before the loop asks for a button that is not
    // there.
    ASSERT_EQ (toolbar.getNumButtons(), 13);

    // Within a group the step is 32 px, a 28 px button and a 4 px gap. Between groups it is 44 px,
    // as from 164 to 208, which gives groups of 6, 2, 4 and 1.
    const int xs[] = { 4, 36, 68, 100, 132, 164, 208, 240, 284, 316, 348, 380, 424 };
    const char* const tips[] = { "Align Left", "Align Center Horizontally", "Align Right", "Align Top", "Align Center Vertically",
                                 "Align Bottom", "Distribute Horizontally", "Distribute Vertically", "Bring to Front",
                                 "Send to Back", "Bring Forward", "Send Backward", "Save as Template" };

    for (int i = 0; i < 13; ++i)
    {
        SCOPED_TRACE (tips[i]);
        EXPECT_EQ (toolbar.getButton (i).getBounds(), juce::Rectangle<int> (xs[i], 4, 28, 28));
        EXPECT_EQ (toolbar.getButton (i).getTooltip(), tips[i]);
    }

    // Each value is the x of a group's last button plus 26: 164 gives 190, 240 gives 266 and 380
    // gives 406.
    EXPECT_EQ (AlignmentToolbar::getSeparatorPositions(), (std::vector<int> { 190, 266, 406 }));

    // Without an owner a click does nothing.
    click (toolbar.getButton (8));

    juce::Array<int> reported;
    toolbar.onAction = [&] (AlignmentToolbar::ActionType a) { reported.add ((int) a); };
    click (toolbar.getButton (0));
    click (toolbar.getButton (12));
    // Action values count from 1 and button indices from 0, so button 0 reports 1 and button 12
    // reports 13.
    EXPECT_EQ (reported, juce::Array<int> ({ 1, 13 }));

    Velmora::Testing::saveImage (toolbar.createComponentSnapshot (toolbar.getLocalBounds()), "alignment-toolbar.png");
}

TEST (AlignmentToolbar, ItsButtonsActOnTheCanvasOfTheDesignerPage)
{
    CanvasPage* page = nullptr;
    ShellServices services;
    // The hub gets ownership of the page through the returned pointer. The test keeps a plain
    // pointer beside it, valid only while the rig holds the page.
    services.makeGuiDesigner = [&page] (juce::ValueTree state, InstrumentParameters&, juce::MidiKeyboardState& keyboard)
    {
        auto made = std::make_unique<CanvasPage> (state, keyboard);
        page = made.get();
        return made;
    };

    ShellRig rig ({}, std::move (services));
    auto& hub = rig.hub();
    // Fails unless building the rig and its hub has already called the factory above.
    ASSERT_NE (page, nullptr);
    auto* toolbar = hub.getAlignmentToolbar();
    ASSERT_NE (toolbar, nullptr);

    hub.setPage (MainComponent::guiDesignerPage);
    hub.resized();
    EXPECT_TRUE (toolbar->isVisible());
    EXPECT_EQ (toolbar->getHeight(), 36);
    EXPECT_EQ (page->component.getY(), toolbar->getBottom());

    auto& canvas = page->canvas;
    auto gui = canvas.getGuiTree();
    // These edits pass no undo manager, so they leave no steps in the history. The three knobs
    // differ in both x and y, so each alignment has something to change.
    gui.removeAllChildren (nullptr);
    gui.appendChild (knob (0, 100, 50), nullptr);
    gui.appendChild (knob (1, 220, 90), nullptr);
    gui.appendChild (knob (2, 160, 300), nullptr);
    // The nodes were added behind the canvas's back, so their component indices are refreshed
    // before anything is selected by index.
    canvas.updateCompIndices();
    // Starts from an empty history, so undoLast() below can only meet steps made by the toolbar.
    VUndoManager::getInstance()->clearUndoHistory();

    canvas.selectAll();
    click (toolbar->getButton (0));   // Align Left
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ ((int) gui.getChild (i)[IDs::x], 100) << i;
    // The selection survives the action. It holds component indices, which start at 1, while
    // getChild() starts at 0.
    EXPECT_EQ (canvas.getSelection(), juce::Array<int> ({ 1, 2, 3 }));

    click (toolbar->getButton (3));   // Align Top
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ ((int) gui.getChild (i)[IDs::y], 50) << i;

    VUndoManager::undoLast();
    // One undo takes back the whole Align Top step: the third knob returns from 50 to its own 300.
    EXPECT_EQ ((int) gui.getChild (2)[IDs::y], 300);

    canvas.deselectAll();
    canvas.selectComponent (1, false);
    // A ValueTree is a handle to a shared node, so this one still finds the knob after it has
    // changed place.
    const auto first = gui.getChild (0);
    click (toolbar->getButton (8));   // Bring to Front
    // The front is the end of the child list: the first of three knobs moves from position 0 to 2.
    EXPECT_EQ (gui.indexOf (first), 2);

    hub.setPage (MainComponent::homePage);
    EXPECT_FALSE (toolbar->isVisible());
}
}
