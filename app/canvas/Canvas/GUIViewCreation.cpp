// SPDX-License-Identifier: GPL-3.0-or-later
// Adding elements: one node per add with the kind's defaults, on a layer of its own, each add
// one undo step.
#include "canvas/Canvas/GUIView.h"

#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"
#include "Parameters/VUndoManager.h"

#include <map>

namespace
{
    using NodeMaker = juce::ValueTree (*) (int index, int x, int y, int parentWidth, int parentHeight);

    /** How one kind's add builds its node and names its layer. */
    struct Recipe
    {
        // Gets the kind's next number, the point of the add and the size of the canvas. Makers
        // that have a fixed size of their own ignore the last two.
        NodeMaker makeNode;
        const char* layerName;      // followed by the element's number among its kind
        // When false the layer takes layerName as it stands. In the table below only the visual EQ
        // does so.
        bool numberedLayer = true;
    };

    // The label's builder also takes a font height and a text, so it can't go through standard()
    // like the plain kinds.
    juce::ValueTree makeLabel (int n, int x, int y, int w, int h)          { return createLabelState (n, 0, x, y, w, h, 15.0, "Label"); }
    // A new image starts at 300 by 300, whatever the size of the canvas.
    juce::ValueTree makeStaticImage (int n, int x, int y, int, int)       { return createStaticImageState (n, 0, x, y, 300, 300); }
    juce::ValueTree makeTabbedContainer (int n, int x, int y, int, int)   { return createTabbedContainerState (n, 0, x, y, 400, 300); }

    // Sets two extra properties on top of the builder's defaults. They are set without undo
    // because the node is not in the tree yet: the later append is what the undo step records, and
    // it carries the finished node.
    juce::ValueTree makeVisualEQ (int n, int x, int y, int w, int h)
    {
        auto node = createVisualEQState (n, 0, x, y, w, h);
        node.setProperty (IDs::linkID, "visualEQEnabled", nullptr);
        node.setProperty (IDs::useOpenGL, false, nullptr);
        return node;
    }

    // The mode is a template argument so that each browser maker stays a plain function with the
    // NodeMaker signature. The argument must be an array with static storage, such as the two
    // constants below, since a string literal is not allowed there.
    template <const char* mode>
    juce::ValueTree makeBrowser (int, int x, int y, int w, int h)
    {
        // Every browser is number 0 of its kind.
        auto node = createExpansionBrowserState (0, 0, x, y, w, h);
        node.setProperty (IDs::browserMode, mode, nullptr);
        return node;
    }

    // Turns a builder of six ints into a NodeMaker by filling in 0 as its second argument. Being a
    // template over the function, it needs no captured state, so the table can hold it as a bare
    // function pointer.
    template <juce::ValueTree (*create) (int, int, int, int, int, int)>
    juce::ValueTree standard (int n, int x, int y, int w, int h) { return create (n, 0, x, y, w, h); }

    constexpr char expansionMode[] = "expansion", presetMode[] = "preset";

    // The kind must have an entry here: at() throws std::out_of_range for one without. Panels,
    // LEDs and browsers have none, which is why their adds below don't go through addElement.
    const Recipe& recipeFor (ElementKind kind)
    {
        // Built once, on the first call, and never changed afterwards, so the reference handed out
        // stays valid.
        static const std::map<ElementKind, Recipe> recipes {
            { ElementKind::knob,            { standard<createKnobState>, "Knob" } },
            { ElementKind::fader,           { standard<createFaderState>, "Fader" } },
            { ElementKind::button,          { standard<createButtonState>, "Button" } },
            { ElementKind::dropDown,        { standard<createDropDownState>, "DropDown" } },
            { ElementKind::label,           { makeLabel, "Label" } },
            { ElementKind::meter,           { standard<createMeterState>, "Meter" } },
            { ElementKind::vuMeter,         { standard<createVUMeterState>, "VU Meter" } },
            { ElementKind::analyzer,        { standard<createSpectrumAnalyzerState>, "Analyzer" } },
            { ElementKind::keyboard,        { standard<createKeyboardState>, "Keyboard" } },
            { ElementKind::drumPad,         { standard<createDrumPadState>, "DrumPad" } },
            { ElementKind::midiMeter,       { standard<createMidiMeterState>, "MIDI Meter" } },
            { ElementKind::vendorButton,    { standard<createVendorButtonState>, "Vendor Button" } },
            { ElementKind::staticImage,     { makeStaticImage, "Image" } },
            { ElementKind::tabbedContainer, { makeTabbedContainer, "Tabbed Container" } },
            { ElementKind::visualEQ,        { makeVisualEQ, "Visual EQ", false } },
        };

        return recipes.at (kind);
    }
}

//==============================================================================
void GUIView::addKnob (int x, int y)            { addElement (ElementKind::knob, x, y); }
void GUIView::addFader (int x, int y)           { addElement (ElementKind::fader, x, y); }
void GUIView::addButton (int x, int y)          { addElement (ElementKind::button, x, y); }
void GUIView::addDropDown (int x, int y)        { addElement (ElementKind::dropDown, x, y); }
void GUIView::addLabel (int x, int y)           { addElement (ElementKind::label, x, y); }
void GUIView::addMeter (int x, int y)           { addElement (ElementKind::meter, x, y); }
void GUIView::addVUMeter (int x, int y)         { addElement (ElementKind::vuMeter, x, y); }
void GUIView::addAnalyzer (int x, int y)        { addElement (ElementKind::analyzer, x, y); }
void GUIView::addKeyboard (int x, int y)        { addElement (ElementKind::keyboard, x, y); }
void GUIView::addDrumPad (int x, int y)         { addElement (ElementKind::drumPad, x, y); }
void GUIView::addMidiMeter (int x, int y)       { addElement (ElementKind::midiMeter, x, y); }
void GUIView::addVendorButton (int x, int y)    { addElement (ElementKind::vendorButton, x, y); }
void GUIView::addStaticImage (int x, int y)     { addElement (ElementKind::staticImage, x, y); }
void GUIView::addTabbedContainer (int x, int y) { addElement (ElementKind::tabbedContainer, x, y); }
void GUIView::addVisualEQ (int x, int y)        { addElement (ElementKind::visualEQ, x, y); }

// Passes 0 as the number, which makeBrowser ignores, and gives the layer a name without a number.
void GUIView::addExpansionBrowser (int x, int y)
{
    // Opened before the layer is made, so that one undo takes back both the layer and the node.
    const VUndoManager::ScopedStep step ("Add Expansion Browser");
    addElementNode (makeBrowser<expansionMode> (0, x, y, getWidth(), getHeight()), "Expansion Browser");
}

void GUIView::addPresetBrowser (int x, int y)
{
    const VUndoManager::ScopedStep step ("Add Preset Browser");
    addElementNode (makeBrowser<presetMode> (0, x, y, getWidth(), getHeight()), "Preset Browser");
}

// Unlike the other kinds, a panel's builder takes the layer ID itself, so the layer has to be made
// before the node.
void GUIView::addPanelContainer (int x, int y)
{
    const VUndoManager::ScopedStep step ("Add Panel");
    const ChangeSet changes (*this);
    // Taken before the append, so the new panel is not counted. Numbers start at 0 and layer names
    // at 1: the first panel has number 0 and the layer "Panel 1".
    const auto n = nextKindIndex (ElementKind::panelContainer);
    const auto layerID = addLayerForComponent ("Panel " + juce::String (n + 1));
    auto node = createPanelContainerState (n, x, y, layerID);

    // Without a layer the node carries no layerID at all, rather than an empty one.
    if (layerID.isEmpty())
        node.removeProperty (IDs::layerID, nullptr);

    appendElementNode (node);
}

// Appends straight to the tree, so an LED gets no layer, unlike the elements that go through
// addElementNode.
void GUIView::addLed (int x, int y)
{
    if (! guiTree.isValid())
        return;

    // An LED is one undo step of its own: it never joins whatever step happens to be open.
    const VUndoManager::ScopedStep step ("Add LED");
    guiTree.appendChild (createLEDState (nextKindIndex (ElementKind::led), guiTree.getNumChildren(), x, y),
                         VUndoManager::get());
}

//==============================================================================
int GUIView::nextKindIndex (ElementKind kind) const
{
    // Kinds whose designs are built count their designs; until then their nodes are counted,
    // so the numbers in the tree stay distinct.
    if (ElementMakers::get (kind))
        return getNumElements (kind);

    // A kind can own several node types, and a child of any of them counts. Only direct children
    // of the root are looked at.
    const auto& types = ElementKinds::get (kind).nodeTypes;
    int count = 0;

    for (const auto& child : guiTree)
        if (std::find (types.begin(), types.end(), child.getType()) != types.end())
            ++count;

    // The count serves as the next free number because numbers start at 0: with two nodes present
    // (0 and 1) the new one becomes 2.
    return count;
}

// The common path of the kinds in the recipe table: pick the number, open the undo step, build the
// node, then let addElementNode make the layer and append.
void GUIView::addElement (ElementKind kind, int x, int y)
{
    const auto& recipe = recipeFor (kind);
    const auto n = nextKindIndex (kind);
    auto layerName = juce::String (recipe.layerName);

    // Uses the plain name without the number, so the third knob is undone as "Add Knob" while its
    // layer is called "Knob 3".
    const VUndoManager::ScopedStep step ("Add " + juce::String (recipe.layerName));

    if (recipe.numberedLayer)
        layerName << " " << (n + 1);

    addElementNode (recipe.makeNode (n, x, y, getWidth(), getHeight()), layerName);
}

// Expects the caller to have opened the undo step. The layer comes first, so the node already
// carries its layerID when the tree listener sees it arrive.
void GUIView::addElementNode (juce::ValueTree node, const juce::String& layerName)
{
    const ChangeSet changes (*this);

    // No undo here: the node is still outside the tree, and undoing the append removes it with all
    // its properties.
    if (const auto layerID = addLayerForComponent (layerName); layerID.isNotEmpty())
        node.setProperty (IDs::layerID, layerID, nullptr);

    appendElementNode (node);
}

void GUIView::appendElementNode (juce::ValueTree node)
{
    if (! guiTree.isValid())
        return;

    // The add is an undo step (opened by the add operation), and undoing it takes the node and
    // its layer away again. The tree listener builds the design as the node arrives (also when
    // a redo brings it back); numbering, placement and the layer state follow when the change
    // ends.
    guiTree.appendChild (node, VUndoManager::get());
    addDesign (node);
}
