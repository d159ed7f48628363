// SPDX-License-Identifier: GPL-3.0-or-later
// Adding elements to the canvas: their nodes, numbers and layers.
#include "App/Canvas/CanvasTestSupport.h"

namespace ElementCreationTests
{
using namespace CanvasTests;

// Every case adds one element through a member function pointer and reads back what its node was
// given. At the right edge the limit is the canvas width less the element's own, 1000 - 54 = 946,
// so a request for 990 ends there. Negative requests become 0.
TEST (ElementCreation, NewElementsArePlacedInsideTheCanvas)
{
    using Add = void (GUIView::*) (int, int);

    // On the 60 wide face the fader asks for 55 and gets 50, although 60 - 28 would give 32. On
    // the 40 wide face the knob is narrowed from 54 to 40, which leaves 0 as the one x that fits.
    struct Case { const char* name; Add add; int width, x, y, expectedX, expectedY, expectedW; };
    const Case cases[] = {
        { "knob at the right edge", &GUIView::addKnob, 1000, 990, 10, 946, 10, 54 },
        { "knob above the left",    &GUIView::addKnob, 1000, -5, -5, 0, 0, 54 },
        // The node's limit never falls below 50 (a fader has no design to move it again yet)...
        { "fader on a narrow face", &GUIView::addFader, 60, 55, 10, 50, 10, 28 },
        // ...while a knob's design keeps the knob inside the canvas.
        { "knob on a narrow face",  &GUIView::addKnob, 40, 10, 10, 0, 10, 40 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CanvasRig rig (makeProject (c.width, 492));
        auto& canvas = rig.build();

        (canvas.*c.add) (c.x, c.y);

        // The new element is looked up as the last child, so this relies on an add appending its
        // node after anything else it puts into the GUI.
        const auto node = rig.gui().getChild (rig.gui().getNumChildren() - 1);
        EXPECT_EQ ((int) node[IDs::x], c.expectedX);
        EXPECT_EQ ((int) node[IDs::y], c.expectedY);
        EXPECT_EQ ((int) node[IDs::w], c.expectedW);
    }
}

TEST (ElementCreation, FirstAddMakesLayerOneForWhatIsThereThenALayerOfItsOwn)
{
    auto project = makeProject();
    guiOf (project).appendChild (element (IDs::LABEL, 5, 5), nullptr);
    CanvasRig rig (project);
    auto& canvas = rig.build();

    canvas.addKnob (100, 100);

    EXPECT_EQ (layerNames (canvas).joinIntoString ("|"), "Layer 1|Knob 1");
    // Elements refer to their layer by ID, not by position or name, so both nodes are compared
    // with the ID the canvas reports for layers 0 and 1.
    EXPECT_EQ (rig.child (1)[IDs::layerID].toString(), canvas.getLayerID (0));
    EXPECT_EQ (rig.gui().getChildWithName (IDs::KNOB)[IDs::layerID].toString(), canvas.getLayerID (1));
    EXPECT_EQ (canvas.getActiveLayerIndex(), 1);
}

TEST (ElementCreation, TheThirdKnobIsNumberTwoOnLayerKnobThree)
{
    CanvasRig rig (makeProject());
    auto& canvas = rig.build();

    for (int i = 0; i < 3; ++i)
        canvas.addKnob (10 + 70 * i, 10);

    const auto third = rig.gui().getChild (rig.gui().getNumChildren() - 1);
    // The counts start differently: knobIndex runs from 0 within the kind, the layer name from 1,
    // and compIndex from 1 over all children of the GUI. The third knob is therefore index 2, on
    // layer Knob 3, with a compIndex equal to the child count.
    EXPECT_EQ ((int) third[IDs::knobIndex], 2);
    EXPECT_EQ ((int) third[IDs::compIndex], rig.gui().getNumChildren());
    EXPECT_EQ (canvas.getLayerName (canvas.getActiveLayerIndex()), "Knob 3");
    EXPECT_EQ (third[IDs::layerID].toString(), canvas.getLayerID (canvas.getActiveLayerIndex()));
    // Comparing juce::ValueTree objects asks whether they share one node, not whether their
    // contents match, so this proves that the element at position 2 really belongs to the third
    // node.
    EXPECT_EQ (canvas.getElements (ElementKind::knob)[2]->getNode(), third);

    // Each add is an undo step of its own, which takes the element and its layer away again.
    EXPECT_EQ (VUndoManager::getInstance()->getUndoDescriptions(), juce::StringArray ({ "Add Knob", "Add Knob", "Add Knob" }));
    VUndoManager::undoLast();
    EXPECT_EQ (canvas.getNumElements (ElementKind::knob), 2);
    // Layer 1 stays because it came with the first add, and only the third add has been undone.
    EXPECT_EQ (layerNames (canvas).joinIntoString ("|"), "Layer 1|Knob 1|Knob 2");
}

TEST (ElementCreation, RemovingAKnobRenumbersTheRestAndDropsItsUnsharedImage)
{
    // With strip_b the removed knob was the image's only user, so the image goes. With strip_a the
    // first knob still uses it, so it must stay.
    struct Case { const char* secondImage; bool imageStays; };
    const Case cases[] = { { "strip_b", false }, { "strip_a", true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.secondImage);
        auto project = makeProject();
        // A juce::ValueTree is a handle to shared data, so gui and images go on showing what the
        // canvas changes after the rig is built.
        auto gui = guiOf (project);
        juce::ValueTree images (IDs::IMAGES);

        for (auto* name : { "strip_a", "strip_b", "strip_c" })
            images.appendChild (juce::ValueTree (juce::Identifier (name)), nullptr);

        gui.appendChild (images, nullptr);
        gui.appendChild (knob (0, 10, 10, "strip_a"), nullptr);
        gui.appendChild (knob (1, 80, 10, c.secondImage), nullptr);
        gui.appendChild (knob (2, 150, 10, "strip_c"), nullptr);
        CanvasRig rig (project);
        auto& canvas = rig.build();

        // IMAGES is child 0 and the knobs are children 1 to 3, so index 2 is the middle knob. It
        // is taken out of the tree directly, which means the canvas has to renumber and drop the
        // image in response to the tree change.
        gui.removeChild (2, nullptr);

        ASSERT_EQ (canvas.getNumElements (ElementKind::knob), 2);
        // The last knob moves from child 3 to child 2, so its knobIndex falls from 2 to 1 and its
        // compIndex, which counts from 1 and includes IMAGES, becomes 3.
        EXPECT_EQ ((int) gui.getChild (2)[IDs::knobIndex], 1);
        EXPECT_EQ ((int) gui.getChild (2)[IDs::compIndex], 3);
        EXPECT_EQ (canvas.getElements (ElementKind::knob)[1]->getNode(), gui.getChild (2));
        EXPECT_EQ (images.getChildWithName (c.secondImage).isValid(), c.imageStays);
        EXPECT_TRUE (images.getChildWithName ("strip_a").isValid());
        EXPECT_TRUE (images.getChildWithName ("strip_c").isValid());
    }
}

TEST (ElementCreation, EveryKindGetsItsNodeItsNumberAndItsLayer)
{
    using Add = void (GUIView::*) (int, int);

    struct Case { Add add; const char* type; const char* indexProperty; int secondIndex; const char* layer; bool limited; };
    // The second Visual EQ is numbered 1 but its layer name carries no number, and a second preset
    // browser keeps index 0. The last column tells whether a negative x is moved to 0 or kept.
    const Case cases[] = {
        { &GUIView::addFader, "FADER", "faderIndex", 1, "Fader 2", true },
        { &GUIView::addButton, "BUTTON", "buttonIndex", 1, "Button 2", true },
        { &GUIView::addDropDown, "DROPDOWN", "dropDownIndex", 1, "DropDown 2", true },
        { &GUIView::addLabel, "LABEL", "labelIndex", 1, "Label 2", true },
        { &GUIView::addMeter, "METER", "meterIndex", 1, "Meter 2", true },
        { &GUIView::addVUMeter, "VUMETER", "vuMeterIndex", 1, "VU Meter 2", true },
        { &GUIView::addAnalyzer, "ANALYZER", "analyzerIndex", 1, "Analyzer 2", true },
        { &GUIView::addKeyboard, "KEYBOARD", "keyboardIndex", 1, "Keyboard 2", true },
        { &GUIView::addDrumPad, "DRUMPAD", "drumIndex", 1, "DrumPad 2", true },
        { &GUIView::addMidiMeter, "MIDIMETER", "midiMeterIndex", 1, "MIDI Meter 2", true },
        { &GUIView::addVendorButton, "VENDORBUTTON", "vendorButtonIndex", 1, "Vendor Button 2", true },
        { &GUIView::addStaticImage, "STATICIMAGE", "staticImageIndex", 1, "Image 2", false },
        { &GUIView::addTabbedContainer, "TABBEDCONTAINER", "tabbedContainerIndex", 1, "Tabbed Container 2", true },
        { &GUIView::addPanelContainer, "PanelContainer", "index", 1, "Panel 2", false },
        { &GUIView::addVisualEQ, "VisualEQ", "visualEQIndex", 1, "Visual EQ", true },
        { &GUIView::addPresetBrowser, "ASSETBROWSER", "browserIndex", 0, "Preset Browser", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        CanvasRig rig (makeProject());
        auto& canvas = rig.build();

        (canvas.*c.add) (20, 30);
        (canvas.*c.add) (-20, 40);

        // The first add used x 20 and the second -20, so the 0 or -20 expected below can only come
        // from the second element.
        const auto second = rig.gui().getChild (rig.gui().getNumChildren() - 1);
        EXPECT_EQ (second.getType().toString(), c.type);
        EXPECT_EQ ((int) second[juce::Identifier (c.indexProperty)], c.secondIndex);
        EXPECT_EQ ((int) second[IDs::compIndex], rig.gui().getNumChildren());
        EXPECT_EQ (second[IDs::layerID].toString(), canvas.getLayerID (canvas.getActiveLayerIndex()));
        EXPECT_EQ (canvas.getLayerName (canvas.getActiveLayerIndex()), c.layer);
        EXPECT_EQ ((int) second[IDs::x], c.limited ? 0 : -20);
    }
}

TEST (ElementCreation, SpecialKindsCarryTheirExtraSettings)
{
    CanvasRig rig (makeProject());
    auto& canvas = rig.build();

    canvas.addVisualEQ (10, 10);
    canvas.addExpansionBrowser (10, 10);
    canvas.addTabbedContainer (10, 10);
    canvas.addTabbedContainer (10, 10);
    canvas.addPanelContainer (990, 490);
    canvas.addKeyboard (10, 480);

    const auto gui = rig.gui();
    const auto eq = gui.getChildWithName (IDs::VisualEQ);
    EXPECT_EQ (eq[IDs::linkID].toString(), "visualEQEnabled");
    EXPECT_FALSE ((bool) eq[IDs::useOpenGL]);
    EXPECT_EQ (gui.getChildWithName (IDs::ASSETBROWSER)[IDs::browserMode].toString(), "expansion");

    // Finding by name gives the first tabbed container. The second was added straight after it, so
    // it is the next child.
    const auto secondTabs = gui.getChild (gui.indexOf (gui.getChildWithName (IDs::TABBEDCONTAINER)) + 1);
    // Both numbers in the tab's ID count from 0: container 1 is the second container and tab 2 its
    // third tab.
    EXPECT_EQ (secondTabs.getChildWithName (IDs::TABS).getChild (2)[IDs::tabId].toString(), "container_1_tab_2");
    EXPECT_EQ ((int) secondTabs[IDs::w], 400);

    const auto panel = gui.getChildWithName (IDs::PanelContainer);
    EXPECT_EQ ((int) panel[IDs::x], 990);   // panels are not limited to the canvas
    EXPECT_EQ (panel[IDs::title].toString(), "Panel 1");
    EXPECT_EQ (panel[IDs::panelId].toString().length(), 32);
    // The keyboard was added after the panel and took the last layer, which leaves the panel's own
    // layer second from the end.
    EXPECT_EQ (panel[IDs::layerID].toString(), canvas.getLayerID (canvas.getNumLayers() - 2));

    const auto keyboard = gui.getChildWithName (IDs::KEYBOARD);
    EXPECT_EQ ((int) keyboard[IDs::h], 50);
    // The requested 480 is moved up to 442, so that with its height of 50 the keyboard ends at
    // 492.
    EXPECT_EQ ((int) keyboard[IDs::y], 442);
}

TEST (ElementCreation, AnLedIsOneUndoStepOfItsOwn)
{
    // The LED add used to join whatever step was open: undoing a knob move took the LED too.
    auto project = makeProject();
    guiOf (project).appendChild (knob (0, 10, 10), nullptr);
    CanvasRig rig (project);
    auto& canvas = rig.build();

    // The knob move leaves this step open when the LED is added, so the add has to begin a new one
    // or the first undo below would take back both.
    VUndoManager::newTransaction ("Moving knob");
    rig.child (1).setProperty (IDs::x, 60, VUndoManager::get());
    canvas.addLed (200, 100);

    const auto led = rig.gui().getChildWithName (IDs::LED);
    ASSERT_TRUE (led.isValid());
    EXPECT_EQ ((int) led[IDs::w], 50);
    // Unlike the kinds in the table test, an LED is given no layer.
    EXPECT_FALSE (led.hasProperty (IDs::layerID));

    VUndoManager::undoLast();
    EXPECT_FALSE (rig.gui().getChildWithName (IDs::LED).isValid());
    EXPECT_EQ ((int) rig.child (1)[IDs::x], 60);

    VUndoManager::undoLast();
    EXPECT_EQ ((int) rig.child (1)[IDs::x], 10);
}

// Renumbering every child at each add would cost at least 1 + 2 + ... + 200 = 20100 writes.
// Numbering only the new node costs 200, plus one for LAYERS.
TEST (ElementCreation, AddingHundredsOfElementsNumbersEachOnce)
{
    CanvasRig rig (makeProject());
    auto& canvas = rig.build();
    int numberWrites = 0;

    struct Counter : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override
        {
            if (property == IDs::compIndex)
                ++*count;
        }
        // A local struct can't use the local variables of the function around it, so the total is
        // reached through a pointer, which must be set before the listener is added.
        int* count;
    } counter;

    counter.count = &numberWrites;
    rig.gui().addListener (&counter);

    for (int i = 0; i < 200; ++i)
        canvas.addKnob (i % 900, (i * 7) % 400);

    // The counter is declared after the rig and so is destroyed first. Taking it off here keeps
    // the GUI from calling a listener that is gone.
    rig.gui().removeListener (&counter);

    // Each add numbers its own node (and LAYERS once): no pass renumbers the whole face.
    EXPECT_LE (numberWrites, 201);

    for (int position = 1; position <= rig.gui().getNumChildren(); ++position)
        ASSERT_EQ ((int) rig.child (position)[IDs::compIndex], position);
}
}
