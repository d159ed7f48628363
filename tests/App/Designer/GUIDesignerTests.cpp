// SPDX-License-Identifier: GPL-3.0-or-later
// The designer page: what it builds, its toggles, clearing the design, the linked controls the
// hub's module faces are made of, zoom and its layout with or without its own column.

#include "App/Designer/PropertyPanelTestSupport.h"
#include "App/ShellRig.h"

#include "designer/Page/GUIDesigner.h"
#include "GUI/VFader.h"
#include "shell/Commands/CommandTable.h"
#include "shell/Commands/FXTemplates.h"

#include "Parameters/InstrumentParameters.h"
#include "Parameters/ProjectTree.h"
#include "Parameters/TreeValues.h"
#include "Support/ImageFiles.h"
#include "Support/TestEnvironment.h"

namespace GUIDesignerTests
{
using namespace InspectorTests;

namespace
{
    /** A project with one preset and a face holding a knob and a button. */
    juce::ValueTree fixtureProject()
    {
        juce::ValueTree root (IDs::VELMORA_STATE);
        root.appendChild (createInstrumentState(), nullptr);
        auto gui = createBlankGUI();
        gui.removeAllChildren (nullptr);   // the canvas adds the layers after the elements
        // The second argument is the element's one-based place among the children: 1 for the knob,
        // 2 for the button. The tests select by the same numbering, so an element inserted here
        // shifts the numbers of those after it.
        gui.appendChild (createKnobState (0, 1, 20, 20, 1000, 600), nullptr);
        gui.appendChild (createButtonState (0, 2, 100, 20, 1000, 600), nullptr);
        root.appendChild (gui, nullptr);
        return root;
    }

    // Owns everything a page needs. The member order matters: the instrument is initialised from a
    // child of state, and page is declared last so that it is destroyed before the state,
    // instrument and keyboard it was built with.
    struct PageRig
    {
        // A ValueTree is a handle to shared data, so a test that passes its own project can go on
        // editing it through its own handles. The 1600 x 900 size is the basis of the zoom and
        // layout numbers checked further down.
        explicit PageRig (juce::ValueTree project = fixtureProject())
            : state (std::move (project)), instrument (state.getChildWithName (IDs::INSTRUMENT))
        {
            page = std::make_unique<GUIDesigner> (state, instrument, false, keyboard);
            page->setSize (1600, 900);
        }

        juce::ValueTree gui() const { return state.getChildWithName (IDs::GUI); }
        GUIView& canvas() { return *page->getGUIView(); }

        juce::StringArray sectionNames()
        {
            // Collects just the section names. Callers compare the whole list or look for one
            // name, so the rows themselves are left out.
            juce::StringArray names;

            for (const auto& [name, rows] : rowsBySection (page->getUIEditor()->getPanel()))
                names.add (name);

            return names;
        }

        /** Answers the alert the page shows with `result`. */
        static void answerAlert (int result)
        {
            // JUCE runs a modal component's callback asynchronously after exitModalState, so the
            // messages are pumped before the caller looks at the outcome. A failed ASSERT leaves
            // only this helper, and the test that called it runs on.
            auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
            ASSERT_NE (alert, nullptr);
            alert->exitModalState (result);
            AppTests::pumpMessages();
        }

        juce::ValueTree state;
        InstrumentParameters instrument;
        juce::MidiKeyboardState keyboard;
        std::unique_ptr<GUIDesigner> page;
    };
}

TEST (GUIDesigner, BuildsCanvasInspectorAndControlsAndShowsTheSelectionInTheInspector)
{
    // Declared before the rig, here and in the tests below, so that it is destroyed after the page
    // and canvas.
    AppTests::ScopedUndoHistory history;
    PageRig rig;
    auto& page = *rig.page;

    ASSERT_NE (page.getGUIView(), nullptr);
    ASSERT_NE (page.getUIEditor(), nullptr);
    EXPECT_EQ (page.getCanvas(), static_cast<GuiDesignerPage::Canvas*> (page.getGUIView()));
    EXPECT_EQ (rig.canvas().getNumElements (ElementKind::knob), 1);
    EXPECT_EQ (rig.canvas().getNumElements (ElementKind::button), 1);
    EXPECT_EQ (page.getPreviewToggle().getButtonText(), "Preview GUI Design");
    EXPECT_EQ (page.getTestModeToggle().getButtonText(), "Test Mode");
    EXPECT_EQ (page.getSendButton().getButtonText(), "Send to Playground");
    // Comparing two ValueTrees with == asks whether they refer to the same node, so this proves
    // that the page works on the project's own GUI tree. A copy with equal contents would fail.
    EXPECT_TRUE (page.getGuiTree() == rig.gui());
    EXPECT_NE (page.getLinkHandler(), nullptr) << "the instrument has a current preset";
    EXPECT_EQ (page.getCommandTarget(), static_cast<juce::ApplicationCommandTarget*> (&page));

    auto* inspector = page.getUIEditor();
    // The inspector rebuilds later, from the message loop. Its first rebuild has to be over before
    // the count is taken, or it would be mistaken for the one caused by the selection below.
    ASSERT_TRUE (AppTests::pumpUntil ([&] { return inspector->getRefreshCount() >= 1; }));
    const auto before = inspector->getRefreshCount();

    ASSERT_TRUE (rig.gui().getChild (1).hasType (IDs::BUTTON));

    // Two changes within one tick: one rebuild, for the last.
    rig.gui().setProperty (IDs::selectedComp, 1, nullptr);
    // selectedComp is one-based, so 2 means child 1, the button asserted above.
    rig.gui().setProperty (IDs::selectedComp, 2, nullptr);
    ASSERT_TRUE (AppTests::pumpUntil ([&] { return inspector->getRefreshCount() > before; }));
    // The wait above ends at the first new rebuild. This extra time gives a second one the chance
    // to happen, so that the exact count below can catch it.
    AppTests::pumpMessages (120);
    EXPECT_EQ (inspector->getRefreshCount(), before + 1);

    const auto names = rig.sectionNames();

    for (auto* expected : { "Editor Settings", "GUI Settings", "Button - General", "Button - Style", "Button - Control" })
        EXPECT_TRUE (names.contains (expected)) << expected;

    // Counts over the whole panel, not section by section, so rows left behind by an earlier
    // rebuild would raise the total and fail the check.
    int panelIdRows = 0;

    for (auto* row : AppTests::findRows (inspector->getPanel()))
        panelIdRows += row->getName() == "Panel ID" ? 1 : 0;

    EXPECT_EQ (panelIdRows, 2);
}

TEST (GUIDesigner, AnElementTakenAwayByUndoTakesItsRowsAlong)
{
    AppTests::ScopedUndoHistory history;
    PageRig rig;
    auto gui = rig.gui();
    rig.canvas().addKnob (300, 200);
    // This handle keeps the node alive after the undo has removed it from the face, which is why
    // its missing parent can be checked below.
    const auto knob = gui.getChild (gui.getNumChildren() - 1);
    ASSERT_TRUE (knob.hasType (IDs::KNOB));
    // The number is worked out from indexOf because other nodes, such as the layers, take up child
    // positions too. A fixed number would break as soon as the fixture changed.
    rig.canvas().selectComponent (gui.indexOf (knob) + 1, false);
    ASSERT_TRUE (AppTests::pumpUntil ([&] { return rig.sectionNames().contains ("Knob - General"); }));

    // The canvas clears the selection as the undo takes the knob: no row is left on it.
    VUndoManager::undoLast();
    ASSERT_FALSE (knob.getParent().isValid());
    // Compares the complete list, so even one leftover knob section keeps the condition false
    // until the wait gives up.
    EXPECT_TRUE (AppTests::pumpUntil ([&] { return rig.sectionNames() == juce::StringArray ({ "Editor Settings", "GUI Settings" }); }));
}

TEST (GUIDesigner, ClearingIsOneUndoStepThatAlsoClearsTheFacesBackground)
{
    AppTests::ScopedUndoHistory history;
    PageRig rig;
    auto gui = rig.gui();
    // The properties are set with a null undo manager, so they leave no step in the history. The
    // canUndo check after the cancel depends on that.
    gui.setProperty (IDs::bgImageName, "wood", nullptr);
    gui.setProperty (IDs::bgImagePath, "/images/wood.png", nullptr);
    gui.setProperty (IDs::bgImageOnOff, true, nullptr);
    gui.setProperty (IDs::bgColor, "ff336699", nullptr);
    const auto before = gui.createCopy();
    const auto childrenBefore = gui.getNumChildren();
    ASSERT_GE (childrenBefore, 2);

    // Cancel: nothing changes and no undo step is added.
    rig.page->clearEverything();
    {
        // The braces keep this pointer from being used after answerAlert has dismissed the alert.
        // The name is read first, while the alert is still open.
        auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getName(), "Clear GUI");
        EXPECT_FALSE (juce::String (GUIDesigner::clearQuestion).containsIgnoreCase ("cannot be undone"));
    }
    PageRig::answerAlert (0);
    EXPECT_TRUE (gui.isEquivalentTo (before));
    EXPECT_FALSE (VUndoManager::getInstance()->canUndo());

    // Clear: the children go, an empty place for pictures stays, and every background
    // property the face reads goes too.
    rig.page->clearEverything();
    PageRig::answerAlert (1);
    // The one remaining child also shows that the layers went with the elements. The face's size
    // is not part of the design being cleared, so guiW is compared with its old value below.
    ASSERT_EQ (gui.getNumChildren(), 1);
    EXPECT_TRUE (gui.getChild (0).hasType (IDs::IMAGES));
    EXPECT_EQ (gui.getChild (0).getNumChildren(), 0);
    EXPECT_EQ (rig.canvas().getNumElements (ElementKind::knob), 0);
    EXPECT_EQ (gui[IDs::bgColor].toString(), "ff000000");
    EXPECT_EQ (gui[IDs::bgImageName].toString(), "");
    EXPECT_EQ (gui[IDs::bgImagePath].toString(), "");
    // The fallback is true, so a property that was merely removed would fail here. Clearing has to
    // leave a stored false.
    EXPECT_FALSE (TreeValues::getBool (gui, IDs::bgImageOnOff, true));
    EXPECT_EQ (gui[IDs::guiW], before[IDs::guiW]);
    EXPECT_EQ (VUndoManager::getInstance()->getUndoDescription(), "Clear GUI");

    // One undo brings the face back, shown on the canvas.
    VUndoManager::undoLast();
    EXPECT_TRUE (gui.isEquivalentTo (before));
    EXPECT_EQ (rig.canvas().getNumElements (ElementKind::knob), 1);
    EXPECT_EQ (rig.canvas().getNumElements (ElementKind::button), 1);

    // The count alone would not show that the restored knob can be seen, so its visibility and its
    // parent are checked as well.
    auto* knob = rig.canvas().getElements (ElementKind::knob)[0];
    ASSERT_NE (knob, nullptr);
    EXPECT_TRUE (knob->isVisible());
    EXPECT_EQ (knob->getParentComponent(), &rig.canvas());
}

TEST (GUIDesigner, UndoingAClearAfterLaterAddsBringsBackTheFaceWithOneLayersNodeAndItsImages)
{
    AppTests::ScopedUndoHistory history;
    PageRig rig;
    auto& canvas = rig.canvas();
    auto gui = rig.gui();

    // The face carries its layers and the knob's picture (the only copy on this machine).
    juce::ValueTree images (IDs::IMAGES);
    juce::ValueTree picture ("strip_only_here");
    picture.setProperty (IDs::imageData, "iVBORw0KGgo=", nullptr);
    images.appendChild (picture, nullptr);
    // Inserted at index 0, ahead of the knob and the button, so undoing has to restore the child
    // order as well as the contents. isEquivalentTo compares children in order.
    gui.addChild (images, 0, nullptr);
    gui.getChildWithName (IDs::KNOB).setProperty (IDs::stripImageName, "strip_only_here", nullptr);
    canvas.addLayer ("Base");
    // Adding the layer may have left a step of its own. Emptying the history here makes the three
    // steps listed below the only ones, and the copy taken next is the state that three undos must
    // reach.
    VUndoManager::getInstance()->clearUndoHistory();
    const auto before = gui.createCopy();

    rig.page->clearDesign();
    canvas.addKnob (40, 40);
    canvas.addFader (120, 40);
    // The newest step comes first. Clearing through clearDesign skips the question, so no alert
    // has to be answered here.
    EXPECT_EQ (VUndoManager::getInstance()->getUndoDescriptions(), juce::StringArray ({ "Add Fader", "Add Knob", "Clear GUI" }));

    // Counts by hand because getChildWithName returns only the first match and would hide a second
    // LAYERS node.
    const auto countLayersNodes = [&gui]
    {
        int count = 0;

        for (const auto& child : gui)
            count += child.hasType (IDs::LAYERS) ? 1 : 0;

        return count;
    };

    EXPECT_EQ (countLayersNodes(), 1);

    // Undone back to before the clear: the face as it was, one LAYERS node, every number once.
    for (int i = 0; i < 3; ++i)
        VUndoManager::undoLast();

    EXPECT_EQ (countLayersNodes(), 1);
    EXPECT_TRUE (gui.isEquivalentTo (before));
    EXPECT_TRUE (gui.getChildWithName (IDs::IMAGES).getChildWithName ("strip_only_here").isValid());
    EXPECT_EQ (canvas.getNumElements (ElementKind::knob), 1);
    EXPECT_EQ (canvas.getNumElements (ElementKind::fader), 0);

    // And forwards again: the cleared face with its two new elements on a layer each.
    for (int i = 0; i < 3; ++i)
        VUndoManager::redoLast();

    EXPECT_EQ (countLayersNodes(), 1);
    EXPECT_EQ (canvas.getNumElements (ElementKind::knob), 1);
    EXPECT_EQ (canvas.getNumElements (ElementKind::fader), 1);
    EXPECT_EQ (canvas.getNumElements (ElementKind::button), 0);
    EXPECT_EQ (canvas.getNumLayers(), 3);
}

TEST (GUIDesigner, AnFXTemplateIsOneUndoStep)
{
    AppTests::ScopedUndoHistory history;
    PageRig rig;
    const auto before = rig.gui().createCopy();

    ASSERT_TRUE (FXTemplates::addControls (*rig.page, "Simple Delay"));
    // A template adds more than four nodes, yet the history below holds a single description.
    // Adding them as separate steps would make the user undo a template piece by piece.
    EXPECT_GT (rig.gui().getNumChildren(), before.getNumChildren() + 4);
    EXPECT_EQ (VUndoManager::getInstance()->getUndoDescriptions(), juce::StringArray ({ "Add FX Template" }));

    VUndoManager::undoLast();
    EXPECT_TRUE (rig.gui().isEquivalentTo (before));
}

TEST (GUIDesigner, LinkedControlsGetTheirLinkAndANumberedCaption)
{
    AppTests::ScopedUndoHistory history;
    juce::ValueTree project (IDs::VELMORA_STATE);
    project.appendChild (createInstrumentState(), nullptr);
    project.appendChild (createBlankGUI(), nullptr);
    // The project has no elements of its own, so the labels made below are numbered from 0.
    PageRig rig (project);
    auto gui = rig.gui();
    // Taken after the page is built, so whatever nodes the canvas adds for itself are already
    // counted and the first control lands exactly at this index.
    const auto firstElement = gui.getNumChildren();   // LAYERS and IMAGES come first

    rig.page->addLinkedKnob (40, 50, "Gain", "");
    ASSERT_EQ (gui.getNumChildren(), firstElement + 1) << "no caption for an empty caption text";
    auto knob = gui.getChild (firstElement);
    EXPECT_TRUE (knob.hasType (IDs::KNOB));
    EXPECT_EQ (knob[IDs::linkID].toString(), "Gain");
    EXPECT_EQ (VUndoManager::getInstance()->getUndoDescriptions(), juce::StringArray ({ "Add Linked Control" }))
        << "adding is one undo step";

    // offsetBelow is the distance from the control's y to its caption's y before snapping, and w
    // and h are the caption's size. A knob placed at y = 100 has its caption at about 156, a fader
    // at about 222 and a button at about 132.
    struct Case { const char* kind; int offsetBelow, w, h; juce::Identifier type; };
    const Case cases[] = { { "knob", 56, 54, 14, IDs::KNOB }, { "fader", 122, 40, 14, IDs::FADER },
                           { "button", 32, 50, 14, IDs::BUTTON } };
    int labels = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        const juce::String kind (c.kind);

        if (kind == "knob")        rig.page->addLinkedKnob (300, 100, "Filter Cutoff", "Cutoff");
        else if (kind == "fader")  rig.page->addLinkedFader (300, 100, "Gain", "Output");
        else                       rig.page->addLinkedButton (300, 100, "Bypass", "On");

        // The control is appended first and its caption after it, so they are the last two
        // children, in that order.
        auto control = gui.getChild (gui.getNumChildren() - 2);
        auto caption = gui.getChild (gui.getNumChildren() - 1);
        EXPECT_TRUE (control.hasType (c.type));
        ASSERT_TRUE (caption.hasType (IDs::LABEL));
        EXPECT_EQ (TreeValues::getInt (caption, IDs::labelIndex, -1), labels) << "numbered among the labels";
        EXPECT_NEAR (TreeValues::getInt (caption, IDs::y), 100 + c.offsetBelow, 30) << "below, snapped to the grid";
        EXPECT_EQ (TreeValues::getInt (caption, IDs::w), c.w);
        EXPECT_EQ (TreeValues::getInt (caption, IDs::h), c.h);
        // The caption is the last child, so its one-based number equals the number of children.
        EXPECT_EQ (TreeValues::getInt (caption, IDs::compIndex), gui.getNumChildren());

        auto* design = rig.canvas().getElements (ElementKind::label)[labels];
        ASSERT_NE (design, nullptr) << "the canvas finds the caption at its index";
        EXPECT_TRUE (rig.canvas().getDesignOf (caption) == design);
        ++labels;
    }

    // Removing a caption takes its design along and leaves the other labels numbered in order.
    gui.removeChild (gui.getNumChildren() - 3, nullptr);   // the fader's caption
    // The node was removed straight from the tree, without a call to the canvas, so the canvas has
    // to notice it by itself. Pumping lets any deferred work finish before the count is checked,
    // which falls from three labels to two.
    AppTests::pumpMessages();
    EXPECT_EQ (rig.canvas().getNumElements (ElementKind::label), 2);
}

TEST (GUIDesigner, TextLabelsGetTheirTextInATitleFont)
{
    AppTests::ScopedUndoHistory history;
    PageRig rig;
    auto gui = rig.gui();

    rig.page->addTextLabel (120, 40, "Reverb Section");
    auto label = gui.getChild (gui.getNumChildren() - 1);
    ASSERT_TRUE (label.hasType (IDs::LABEL));
    EXPECT_EQ (label[IDs::text].toString(), "Reverb Section");
    // Read back from the node and not from the design, so the size is known to be stored with the
    // project.
    EXPECT_DOUBLE_EQ (TreeValues::getDouble (label, IDs::fontHeight), 18.0);

    auto* design = rig.canvas().getDesignOf (label);
    ASSERT_NE (design, nullptr);
    EXPECT_TRUE (design->isVisible());
}

TEST (GUIDesigner, TogglesReachTheCanvasAndTestModeTicksGreen)
{
    AppTests::ScopedUndoHistory history;
    PageRig rig;
    auto& test = rig.page->getTestModeToggle();
    // Read before anything is changed. It is the colour the toggle should fall back to once it has
    // no colour of its own.
    const auto defaultTick = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ToggleButton::tickColourId);

    // sendNotificationSync runs the toggle's listeners before the call returns, so the canvas can
    // be checked on the next line without pumping messages.
    rig.page->getPreviewToggle().setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (rig.canvas().previewMode);

    // A colour that is neither the default nor the green. With it the test can tell whether
    // switching test mode off goes back to the default or restores what was set before.
    test.setColour (juce::ToggleButton::tickColourId, juce::Colours::hotpink);
    test.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (rig.canvas().testMode);
    EXPECT_EQ (test.findColour (juce::ToggleButton::tickColourId), juce::Colour (0xff008000));
    EXPECT_EQ (test.findColour (juce::ToggleButton::tickDisabledColourId), juce::Colour (0xff008000));

    test.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (rig.canvas().testMode);
    EXPECT_EQ (test.findColour (juce::ToggleButton::tickColourId), defaultTick) << "not the earlier custom colour";

    rig.page->setPreviewAndTestMode (false);
    EXPECT_FALSE (rig.canvas().previewMode);
}

TEST (GUIDesigner, SendNamePrefersTheInstrumentThenThePreset)
{
    // A preset without a name property reads as an empty string, which leads to the last fallback.
    // The three calls then add one better source at a time: no name, the preset's name, the
    // instrument's name.
    juce::ValueTree preset (IDs::PRESET);
    EXPECT_EQ (GUIDesigner::getSendName ("", preset), "Untitled GUI");
    preset.setProperty (IDs::presetName, "Warm Pad", nullptr);
    EXPECT_EQ (GUIDesigner::getSendName ("", preset), "Warm Pad");
    EXPECT_EQ (GUIDesigner::getSendName ("Strings", preset), "Strings");
}

TEST (GUIDesigner, ZoomStaysWithinItsLimitsAndTheColumnIsLaidOutOnlyWhenAsked)
{
    AppTests::ScopedUndoHistory history;
    PageRig rig;
    auto& page = *rig.page;

    // Forty steps of 1.1 multiply the scale by about 45, far past the limit, so the result depends
    // on the clamp and not on the starting zoom. The factor in the second loop is about 1 / 1.1,
    // and its eighty steps are enough to come down from the top limit to the bottom one.
    for (int i = 0; i < 40; ++i)
        page.zoomBy (1.1f);

    EXPECT_FLOAT_EQ (page.getZoomScale(), GUIDesigner::maxZoom);

    for (int i = 0; i < 80; ++i)
        page.zoomBy (0.9090909f);

    EXPECT_FLOAT_EQ (page.getZoomScale(), GUIDesigner::minZoom);

    EXPECT_TRUE (page.keyPressed (juce::KeyPress ('0', juce::ModifierKeys::ctrlModifier, '0')));
    const auto& canvas = *page.getGUIView();
    // The smaller ratio wins, so that both sides fit. For the fixture's 1000 x 600 face this is
    // min (1.6, 1.5) = 1.5, and the height decides.
    EXPECT_NEAR (page.getZoomScale(), juce::jmin (1600.0f / (float) canvas.getWidth(), 900.0f / (float) canvas.getHeight()), 1.0e-4f)
        << "fits the canvas";
    // Returning false leaves the key free for other handlers. A page that took every Ctrl key
    // would swallow the program's shortcuts.
    EXPECT_FALSE (page.keyPressed (juce::KeyPress ('q', juce::ModifierKeys::ctrlModifier, 'q')));

    // Without its own column the page hides the inspector and the controls and the canvas
    // takes the whole page; with it, a 460 px column on the right.
    page.resized();
    EXPECT_FALSE (page.getUIEditor()->isVisible());
    EXPECT_EQ (page.getCanvasArea(), page.getLocalBounds());

    page.setOwnInspectorShown (true);
    EXPECT_TRUE (page.getUIEditor()->isVisible());
    EXPECT_EQ (page.getCanvasArea().getWidth(), 1600 - GUIDesigner::sideColumnWidth);
    // The column starts at 1600 - 460 = 1140. The inspector takes the height left under the send
    // button: 145 + 35 = 180, and 900 - 180 = 720.
    EXPECT_EQ (page.getPresetManager().getBounds(), juce::Rectangle<int> (1140, 0, 460, 75));
    EXPECT_EQ (page.getSendButton().getBounds(), juce::Rectangle<int> (1140, 145, 460, 35));
    EXPECT_EQ (page.getUIEditor()->getBounds(), juce::Rectangle<int> (1140, 180, 460, 720));
}

TEST (GUIDesigner, ShowsTheLinkedParameterOnTheDesignAndNudgesUnderOneStep)
{
    AppTests::ScopedUndoHistory history;
    auto project = fixtureProject();
    auto gui = project.getChildWithName (IDs::GUI);
    // Appended before the rig is made, so the canvas builds the fader together with the rest of
    // the face. It is the third child, hence the number 3.
    gui.appendChild (createFaderState (0, 3, 400, 40, 1000, 600), nullptr);
    PageRig rig (project);
    auto faderNode = rig.gui().getChildWithName (IDs::FADER);
    auto* fader = dynamic_cast<VFaderDesign*> (rig.canvas().getElements (ElementKind::fader)[0]);
    ASSERT_NE (fader, nullptr);
    ASSERT_NE (fader->getFader(), nullptr);
    auto& slider = *fader->getFader();

    rig.page->updateComponentFromParameter (faderNode, 0.25f);
    EXPECT_NEAR (slider.getValue(), 0.25, 1.0e-3);

    // An index past the canvas's list changes nothing.
    auto stray = faderNode.createCopy();
    stray.setProperty (IDs::faderIndex, 7, nullptr);
    rig.page->updateComponentFromParameter (stray, 0.9f);
    EXPECT_NEAR (slider.getValue(), 0.25, 1.0e-3);

    // The nudge acts on the selection stored in the tree, so setting this property is enough and
    // no click on the canvas is needed.
    rig.gui().setProperty (IDs::selectedComp, rig.gui().indexOf (faderNode) + 1, nullptr);
    const auto x = TreeValues::getInt (faderNode, IDs::x);
    juce::ApplicationCommandTarget::InvocationInfo info (CommandIDs::nudgeRight);
    EXPECT_TRUE (rig.page->perform (info));
    EXPECT_EQ (TreeValues::getInt (faderNode, IDs::x), x + 1);
    EXPECT_EQ (VUndoManager::getInstance()->getUndoDescription(), "Nudging component");
    VUndoManager::undoLast();
    EXPECT_EQ (TreeValues::getInt (faderNode, IDs::x), x);
}

TEST (GUIDesigner, AnswersUndoRedoAndTheNudgesWithTheirKeys)
{
    AppTests::ScopedUndoHistory history;
    PageRig rig;
    auto& page = *rig.page;

    // The page ends its own chain of command targets, so a command it does not handle is not
    // passed on from here.
    EXPECT_EQ (page.getNextCommandTarget(), nullptr);

    juce::Array<juce::CommandID> ids;
    page.getAllCommands (ids);
    // The comparison covers the order and the exact numbers. Written as literals, here and in the
    // table below, they make the test fail if a command is renumbered.
    EXPECT_EQ (ids, juce::Array<juce::CommandID> ({ 21, 22, 29, 30, 31, 32 }));

    // JUCE's commandModifier is Ctrl on Windows and Linux and Cmd on macOS.
    const auto ctrl = juce::ModifierKeys::commandModifier;
    const struct { juce::CommandID id; const char* name; const char* description; const char* category; juce::KeyPress key; juce::KeyPress alternative; } rows[] = {
        { 21, "Undo", "Undo last change", "Menu", juce::KeyPress ('z', ctrl, 0), {} },
        { 22, "Redo", "Redo last change", "Menu", juce::KeyPress ('z', ctrl | juce::ModifierKeys::shiftModifier, 0), juce::KeyPress ('y', ctrl, 0) },
        { 29, "NudgeUp", "Nudge the selected component up by 1 pixel", "Nudges", juce::KeyPress (juce::KeyPress::upKey), {} },
        { 30, "NudgeDown", "Nudge the selected component down by 1 pixel", "Nudges", juce::KeyPress (juce::KeyPress::downKey), {} },
        { 31, "NudgeLeft", "Nudge the selected component left by 1 pixel", "Nudges", juce::KeyPress (juce::KeyPress::leftKey), {} },
        { 32, "NudgeRight", "Nudge the selected component right by 1 pixel", "Nudges", juce::KeyPress (juce::KeyPress::rightKey), {} },
    };

    for (const auto& row : rows)
    {
        juce::ApplicationCommandInfo info (row.id);
        page.getCommandInfo (row.id, info);
        EXPECT_EQ (info.shortName, juce::String (row.name)) << row.id;
        EXPECT_EQ (info.description, juce::String (row.description)) << row.id;
        EXPECT_EQ (info.categoryName, juce::String (row.category)) << row.id;
        // No flag set means that the command is neither disabled nor ticked, even though nothing
        // is selected and nothing can be undone yet.
        EXPECT_EQ (info.flags, 0) << row.id;
        // An empty KeyPress is not valid, so a row without an alternative expects exactly one key.
        // ASSERT stops the test before a missing entry is indexed.
        ASSERT_EQ (info.defaultKeypresses.size(), row.alternative.isValid() ? 2 : 1) << row.id;
        EXPECT_EQ (info.defaultKeypresses[0], row.key) << row.id;

        if (row.alternative.isValid())
        {
            EXPECT_EQ (info.defaultKeypresses[1], row.alternative) << row.id;
        }
    }
}

TEST (GUIDesigner, NudgesOnlyASelectedElementOnePixelAtATimeAndStaysOnTheFace)
{
    AppTests::ScopedUndoHistory history;
    PageRig rig;
    auto& page = *rig.page;
    auto knob = rig.gui().getChildWithName (IDs::KNOB);
    const auto perform = [&] (juce::CommandID id)
    {
        return page.perform (juce::ApplicationCommandTarget::InvocationInfo (id));
    };

    // Nothing selected, or a number past the last child: refused, and no undo step begun.
    const auto before = VUndoManager::getInstance()->getUndoDescription();

    // Selection numbers run from 1 to the number of children, so these are the nearest values
    // outside the range on either side.
    for (const int selected : { 0, rig.gui().getNumChildren() + 1 })
    {
        rig.gui().setProperty (IDs::selectedComp, selected, nullptr);
        EXPECT_FALSE (perform (CommandIDs::nudgeUp)) << selected;
        EXPECT_EQ (VUndoManager::getInstance()->getUndoDescription(), before) << selected;
    }

    rig.gui().setProperty (IDs::selectedComp, rig.gui().indexOf (knob) + 1, nullptr);
    // Set without an undo manager, so the nudge is the only step that the undo and redo commands
    // below can act on: 20 becomes 19, then 20, then 19 again.
    knob.setProperty (IDs::x, 20, nullptr);
    knob.setProperty (IDs::y, 20, nullptr);

    EXPECT_TRUE (perform (CommandIDs::nudgeUp));
    EXPECT_EQ (TreeValues::getInt (knob, IDs::y), 19);
    EXPECT_EQ (VUndoManager::getInstance()->getUndoDescription(), "Nudging component");
    EXPECT_TRUE (perform (CommandIDs::undo));
    EXPECT_EQ (TreeValues::getInt (knob, IDs::y), 20);
    EXPECT_TRUE (perform (CommandIDs::redo));
    EXPECT_EQ (TreeValues::getInt (knob, IDs::y), 19);

    // The position and the limit are both canvas coordinates: the face's 1000 x 600 pixels,
    // whatever the zoom and wherever the canvas sits on the page.
    page.zoomBy (2.0f);
    // The limit applies to the element's top left corner, not to its far edge: x runs from 0 to
    // 999 and y from 0 to 599. An element at the limit may therefore hang over the right or bottom
    // side of the face.
    const struct { const char* name; int x, y; juce::CommandID command; int wantX, wantY; } cases[] = {
        { "left at the left edge",    0, 50,   CommandIDs::nudgeLeft,  0, 50 },
        { "up at the top edge",       50, 0,   CommandIDs::nudgeUp,    50, 0 },
        { "right at the last column", 999, 50, CommandIDs::nudgeRight, 999, 50 },
        { "down at the last row",     50, 599, CommandIDs::nudgeDown,  50, 599 },
        { "right inside",             998, 50, CommandIDs::nudgeRight, 999, 50 },
        { "down inside",              50, 598, CommandIDs::nudgeDown,  50, 599 },
        { "left inside",              1, 50,   CommandIDs::nudgeLeft,  0, 50 },
    };

    for (const auto& c : cases)
    {
        knob.setProperty (IDs::x, c.x, nullptr);
        knob.setProperty (IDs::y, c.y, nullptr);
        // A nudge that is stopped at the edge still counts as performed. Only a missing selection
        // makes perform return false.
        EXPECT_TRUE (perform (c.command)) << c.name;
        EXPECT_EQ (TreeValues::getInt (knob, IDs::x), c.wantX) << c.name;
        EXPECT_EQ (TreeValues::getInt (knob, IDs::y), c.wantY) << c.name;
    }
}

TEST (GUIDesigner, ZoomKeysStopAtTheLimitFitTheFaceAndTheWheelZoomsOnlyWithCtrl)
{
    AppTests::ScopedUndoHistory history;
    auto project = fixtureProject();
    auto gui = project.getChildWithName (IDs::GUI);
    // Both ratios are then the same, 1000 / 1500 and 600 / 900, so fitting gives 0.6667 whichever
    // side is used. The size is set before the page is built.
    gui.setProperty (IDs::guiW, 1500, nullptr);
    gui.setProperty (IDs::guiH, 900, nullptr);
    PageRig rig (project);
    auto& page = *rig.page;
    page.setSize (1000, 600);
    ASSERT_EQ (page.getCanvasArea(), juce::Rectangle<int> (0, 0, 1000, 600));

    page.zoomToFit();
    EXPECT_NEAR (page.getZoomScale(), 0.6667f, 1.0e-4f);

    const auto ctrl = juce::ModifierKeys::commandModifier;
    const juce::KeyPress zoomIn ('=', ctrl, '='), zoomOut ('-', ctrl, '-');

    // zoomBy multiplies the current scale, so dividing the wanted scale by the current one sets it
    // exactly. The same form with 1.0f returns the page to 1:1 further down.
    page.zoomBy (5.8f / page.getZoomScale());
    EXPECT_NEAR (page.getZoomScale(), 5.8f, 1.0e-4f);
    // A full step would overshoot, as 5.8 * 1.1 = 6.38, so the scale stops at 6.0. The second
    // press changes nothing but is still taken, and the saved transform shows that the canvas
    // stayed where it was.
    EXPECT_TRUE (page.keyPressed (zoomIn));
    EXPECT_FLOAT_EQ (page.getZoomScale(), 6.0f);
    const auto placed = page.getGUIView()->getTransform();
    EXPECT_TRUE (page.keyPressed (zoomIn));
    EXPECT_FLOAT_EQ (page.getZoomScale(), 6.0f);
    EXPECT_TRUE (page.getGUIView()->getTransform() == placed) << "not placed again";

    // Every press has to return true, including those made after the lower limit is reached, so
    // the key does not fall through to another handler.
    for (int i = 0; i < 60; ++i)
        EXPECT_TRUE (page.keyPressed (zoomOut));

    EXPECT_FLOAT_EQ (page.getZoomScale(), GUIDesigner::minZoom);

    // The keys are Ctrl and exactly these: with another modifier, or "+", they are not the page's.
    const auto shift = juce::ModifierKeys::shiftModifier, alt = juce::ModifierKeys::altModifier;
    const struct { const char* label; juce::KeyPress key; bool taken; float scale; } keys[] = {
        { "Ctrl+Shift+= (+)", juce::KeyPress ('=', ctrl | shift, '+'), false, 1.0f },
        { "Ctrl++",           juce::KeyPress ('+', ctrl, '+'), false, 1.0f },
        { "Ctrl+Shift+-",     juce::KeyPress ('-', ctrl | shift, '_'), false, 1.0f },
        { "Ctrl+Alt+0",       juce::KeyPress ('0', ctrl | alt, '0'), false, 1.0f },
        { "= alone",          juce::KeyPress ('=', {}, '='), false, 1.0f },
        { "Ctrl+0",           juce::KeyPress ('0', ctrl, '0'), true, 0.6667f },
    };

    for (const auto& k : keys)
    {
        // Each key starts from 1:1, so a refused key shows as an unchanged 1.0 and the result does
        // not depend on the rows before it.
        page.zoomBy (1.0f / page.getZoomScale());
        EXPECT_EQ (page.keyPressed (k.key), k.taken) << k.label;
        EXPECT_NEAR (page.getZoomScale(), k.scale, 1.0e-4f) << k.label;
    }

    // A face without a size has nothing to fit, whatever size the canvas had before.
    gui.setProperty (IDs::guiW, 0, nullptr);
    // At 1:1 a fit that divided by the zero width, or used the old 1500, would show as a changed
    // scale. The key is still taken, although there is nothing to fit.
    page.zoomBy (1.0f / page.getZoomScale());
    EXPECT_TRUE (page.keyPressed (juce::KeyPress ('0', ctrl, '0')));
    EXPECT_FLOAT_EQ (page.getZoomScale(), 1.0f);
    gui.setProperty (IDs::guiW, 1500, nullptr);

    // The wheel over the canvas, through the page's window.
    page.zoomBy (1.0f / page.getZoomScale());
    // A component gets a native peer only once it is on the desktop, and the wheel events below
    // are sent through that peer so that they take the normal route to the canvas.
    page.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    page.setVisible (true);
    auto* peer = page.getPeer();
    ASSERT_NE (peer, nullptr);

    const auto wheel = [&] (float deltaY, juce::ModifierKeys mods)
    {
        // JUCE keeps the held modifiers in this global and the event handling reads them from
        // there. It is cleared again after the event, or Ctrl would seem to be held in the calls
        // and tests that follow.
        juce::ModifierKeys::currentModifiers = mods;
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, page.getLocalBounds().getCentre().toFloat(),
                                juce::Time::currentTimeMillis(), details);
        juce::ModifierKeys::currentModifiers = {};
        return page.getZoomScale();
    };

    EXPECT_FLOAT_EQ (wheel (0.00005f, ctrl), 1.0f) << "a tiny step is ignored";
    EXPECT_FLOAT_EQ (wheel (0.5f, {}), 1.0f) << "no Ctrl, no zoom";
    // The calls build on each other: the two ignored ones leave 1.0, this one gives 1.1, and the
    // opposite turn brings it back to 1.0. Changing their order changes the expected values.
    EXPECT_NEAR (wheel (0.5f, ctrl), 1.1f, 1.0e-4f);
    EXPECT_NEAR (wheel (-0.5f, ctrl), 1.0f, 1.0e-4f);

    page.removeFromDesktop();
}

TEST (GUIDesignerInHub, TheProgramShowsThePageWithTheSelectedElementsRowsInTheDock)
{
    ShellServices services;
    // Only the designer's factory is supplied. It is what makes the page available in the hub, as
    // the first assertion checks.
    services.makeGuiDesigner = GUIDesigner::create;
    Velmora::Testing::ShellRig rig ({}, std::move (services));
    auto& hub = rig.hub();

    ASSERT_TRUE (hub.isPageAvailable (MainComponent::guiDesignerPage)) << "the navigation entry and menus are enabled";
    hub.setPage (MainComponent::guiDesignerPage);
    auto* page = dynamic_cast<GUIDesigner*> (hub.getGuiDesigner());
    ASSERT_NE (page, nullptr);
    ASSERT_TRUE (page->isShowing());

    // The hub keeps the page's column in its dock.
    auto* inspector = page->getUIEditor();
    EXPECT_NE (inspector->getParentComponent(), page);
    EXPECT_TRUE (inspector->isShowing());
    EXPECT_TRUE (page->getPresetManager().isShowing());
    EXPECT_TRUE (page->getGUIView()->isShowing());

    // A knob linked to "Filter Cutoff", selected: its rows show in the inspector.
    auto& canvas = *page->getGUIView();
    auto gui = page->getGuiTree();
    page->addLinkedKnob (560, 330, "Filter Cutoff", "Cutoff");
    // The caption is appended after its knob, so the knob is the last child but one.
    auto knob = gui.getChild (gui.getNumChildren() - 2);
    ASSERT_TRUE (knob.hasType (IDs::KNOB));
    canvas.selectComponent (gui.indexOf (knob) + 1, false);
    ASSERT_TRUE (AppTests::pumpUntil ([&]
    {
        // Looks at each row's parent, since the section's name is held by the component that
        // contains the row. The search starts afresh on every try because a rebuild may have
        // replaced the rows.
        for (auto* row : AppTests::findRows (inspector->getPanel()))
            if (auto* section = row->getParentComponent(); section != nullptr && section->getName() == "Knob - General")
                return true;

        return false;
    }, 3000));
    AppTests::pumpMessages (100);

    Velmora::Testing::saveImage (hub.createComponentSnapshot (hub.getLocalBounds()), "designer-page-selection.png");

    // The Edit menu's "Nudge" commands are the hub's, and do nothing; the canvas moves its
    // selection by the cursor keys itself.
    const auto x = TreeValues::getInt (knob, IDs::x);
    // The false asks for a synchronous call, so the command has finished before the position is
    // compared on the next line.
    EXPECT_TRUE (hub.getCommandManager().invokeDirectly (CommandIDs::nudgeRight, false));
    EXPECT_EQ (TreeValues::getInt (knob, IDs::x), x);
    EXPECT_TRUE (canvas.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_EQ (TreeValues::getInt (knob, IDs::x), x + 1);
}
}
