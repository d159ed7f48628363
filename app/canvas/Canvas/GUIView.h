// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "canvas/ElementBase/DesignElement.h"
#include "canvas/ElementBase/ElementKind.h"
#include "canvas/ElementBase/ElementMakers.h"
#include "canvas/Canvas/TestModePreset.h"
#include "canvas/Containers/VPanelContainerDesign.h"
#include "canvas/Containers/VTabbedContainerDesign.h"
#include "canvas/Elements/VButtonDesign.h"
#include "canvas/Elements/VDropDownDesign.h"
#include "canvas/Elements/VDrumPadDesign.h"
#include "canvas/Elements/VFaderDesign.h"
#include "canvas/Elements/VKeyboardDesign.h"
#include "canvas/Elements/VKnobDesign.h"
#include "canvas/Elements/VLabelDesign.h"
#include "canvas/Elements/VMeterDesign.h"
#include "canvas/Elements/VMidiMeterDesign.h"
#include "canvas/Elements/VSpectrumAnalyzerDesign.h"
#include "canvas/Elements/VStaticImageDesign.h"
#include "canvas/Elements/VVUMeterDesign.h"
#include "canvas/Elements/VVendorButtonDesign.h"
#include "canvas/Elements/VisualEQDesign.h"
#include "canvas/Layers/LayerIndex.h"
#include "canvas/Layers/StackingOrder.h"

#include "shell/Neighbours/GuiDesignerPage.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <vector>

class FileChooserService;

/** The design canvas: the editable face of the plug-in.

    It shows one design element per element node of the project's GUI tree, in the order of the
    GUI children, and keeps one owned list of designs per element kind (the registry): a design's
    place in its list equals its node's per-kind index (`knobIndex` ...). Elements are addressed
    by their 1-based position among the GUI children, which the canvas mirrors into each node's
    `compIndex`.

    The GUI tree is the single source of truth. The canvas builds its designs from the nodes,
    places them from node properties and follows every change of the tree through its
    value-tree callbacks, whoever made it (inspector, undo and redo, the elements, its own
    operations): a node that arrives gets its design, a node that leaves takes its design with
    it. Changes that alter the set of elements are gathered into a change set: numbering,
    placement and the layer refresh run once when the outermost change ends, and only over the
    elements the change touched, so adding hundreds of elements one by one stays linear.

    Besides, the canvas keeps the layers of the face (GUI/LAYERS, see the layer operations),
    moves a panel container's members and the rest of a multiple selection along with a moved
    element, springs elements on a locked layer back, and paints the background, the editor grid
    and the selection outlines. It implements the hub's `GuiDesignerPage::Canvas`.

    Owned by the GUI designer page (which sizes it); every operation runs on the message thread.
*/
class GUIView : public juce::Component,
                public GuiDesignerPage::Canvas,
                public VKnobDesign::Listener,
                public VFaderDesign::Listener,
                public VButtonDesign::Listener,
                public VDropDownDesign::Listener,
                public VLabelDesign::Listener,
                public VMeterDesign::Listener,
                public VVUMeterDesign::Listener,
                public VSpectrumAnalyzerDesign::Listener,
                public VKeyboardDesign::Listener,
                public VDrumPadDesign::Listener,
                public VMidiMeterDesign::Listener,
                public VVendorButtonDesign::Listener,
                public VStaticImageDesign::Listener,
                public VPanelContainerDesign::Listener,
                public VTabbedContainerDesign::Listener,
                public juce::DragAndDropTarget,
                public VisualEQDesign::Listener,
                private juce::ValueTree::Listener
{
public:
    /** Builds the canvas for the project tree `state` (its GUI child) at the face's size. */
    GUIView (juce::ValueTree state, juce::MidiKeyboardState& keyboardState);
    ~GUIView() override;

    bool previewMode = false;
    bool testMode = false;

    juce::ValueTree getGuiTree() const { return guiTree; }
    juce::MidiKeyboardState& getKeyboardState() noexcept { return keyboardState; }

    /** The chooser the elements ask for files (the platform's own unless one is given). */
    void setFileChooser (FileChooserService* chooser) noexcept { fileChooser = chooser; }
    FileChooserService& getFileChooser();

    //==============================================================================
    // The element registry.

    const juce::OwnedArray<DesignElement>& getElements (ElementKind kind) const;
    int getNumElements (ElementKind kind) const { return getElements (kind).size(); }

    /** Builds and shows the design of a node that is a GUI child, through its kind's maker;
        returns the existing design when the node has one, null for a kind without designs.
        The numbering, placement and layer refresh follow when the change ends. */
    DesignElement* addDesign (const juce::ValueTree& node);
    DesignElement* addKnobDesign (const juce::ValueTree& node) { return addDesign (node); }

    /** The design shown for a GUI child (panels and tabbed containers only with
        `includeContainers`; visual EQs never), or null. */
    DesignElement* findDesignForNode (const juce::ValueTree& node, bool includeContainers) const;

    /** The design holding exactly this node, whatever its kind, or null. */
    DesignElement* getDesignOf (const juce::ValueTree& node) const;

    /** The numbering pass: every GUI child's `compIndex` becomes its 1-based position and
        `selectedComp` 0, without undo. */
    void updateCompIndices() override;

    /** Deletes every design and empties the GUI tree, without undo (the designer page has
        removed the children in its "Clear GUI" step before). */
    void clearAllComponents();

    //==============================================================================
    // Adding elements: each builds the kind's node at (x, y) (limited to the canvas), gives it
    // a layer of its own named after it (made active), appends it to the GUI tree and shows its
    // design, as one undo step ("Add Knob" ...) that takes node and layer away again.

    void addKnob (int x, int y);
    void addFader (int x, int y);
    void addButton (int x, int y);
    void addDropDown (int x, int y);
    void addLabel (int x, int y);
    void addMeter (int x, int y);
    void addVUMeter (int x, int y);
    void addAnalyzer (int x, int y);
    void addKeyboard (int x, int y);
    void addDrumPad (int x, int y);
    void addMidiMeter (int x, int y);
    void addVendorButton (int x, int y);
    void addStaticImage (int x, int y);
    void addTabbedContainer (int x, int y);
    void addPanelContainer (int x, int y);
    void addVisualEQ (int x, int y);
    void addExpansionBrowser (int x, int y);
    void addPresetBrowser (int x, int y);

    /** An LED node, without a layer, appended under an undo step of its own ("Add LED"). */
    void addLed (int x, int y);

    /** The "Add Components:" menu of the empty canvas and what its items do at the last
        mouse-down point. */
    const juce::PopupMenu& getAddComponentsMenu() const noexcept { return addComponentsMenu; }
    void showAddComponentsMenu();
    void handleAddComponentsMenuResult (int itemId);
    juce::Point<int> getLastMouseDownPoint() const noexcept { return lastMouseDown; }

    //==============================================================================
    // Layout and painting.

    /** The layout pass: every design placed from its node. */
    void resized() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;

    /** Draws the whole canvas (background, elements, outlines) into `image`, scaled to the
        image's size when that is not the canvas's. */
    void paintToImage (juce::Image& image) override;

    /** A picture of `area` of the canvas, drawn smaller when a side would exceed largestPicture;
        invalid when the area and the canvas do not meet. */
    juce::Image pictureOf (juce::Rectangle<int> area);
    void repaintCanvas() override { repaint(); }

    /** Places the design of one node from `x`, `y`, `w`, `h` (no legacy fallback). */
    void applyNodeBounds (const juce::ValueTree& node);

    /** (`x`, `y`, `w` or else `width`, `h` or else `height`), 0 for what is absent. */
    static juce::Rectangle<int> getNodeBounds (const juce::ValueTree& node);

    /** getNodeBounds, but (`x`, `y`, `width`, `height`) for a panel and empty for no node. */
    static juce::Rectangle<int> getElementBounds (const juce::ValueTree& node);


    //==============================================================================
    // Layers (GUI/LAYERS). Layers are addressed by their flat index (the document order of all
    // LAYER nodes, those inside groups included), groups by `layerGroupID`. Flat layer 0 lies
    // in front. Adding a layer or a group and `setComponentLayer` are undo steps; the other
    // layer operations write without undo.

    void addLayer (const juce::String& name);
    juce::String addLayerForComponent (const juce::String& name);
    void addLayerGroup (const juce::String& name);
    void removeLayer (int flatIndex);
    void removeLayerGroup (const juce::String& groupID);
    void moveLayer (int flatIndex, int position);
    void moveLayerToGroup (int flatIndex, const juce::String& groupID);
    void renameLayer (int flatIndex, const juce::String& name);
    void setLayerVisible (int flatIndex, bool visible);
    void setLayerLocked (int flatIndex, bool locked);
    void setLayerOpacity (int flatIndex, float opacity);
    void setLayerGroupVisible (const juce::String& groupID, bool visible);
    void setLayerGroupLocked (const juce::String& groupID, bool locked);
    void setLayerGroupOpacity (const juce::String& groupID, float opacity);
    void setLayerGroupExpanded (const juce::String& groupID, bool expanded);
    int getNumLayers() const;
    juce::String getLayerName (int flatIndex) const;
    juce::String getLayerID (int flatIndex) const;
    int getActiveLayerIndex() const;
    void setActiveLayerIndex (int flatIndex);

    /** Puts the element at `compIndex` on a layer, through the undo history (joining the open step). */
    void setComponentLayer (int compIndex, int flatIndex);

    /** Applies layer, group, tab-page and panel state to the designs: visibility, opacity,
        click handling and stacking (flat layer 0 in front, container members above the rest). */
    void refreshLayers() override;

    //==============================================================================
    // Selection: positions (1-based) of the selected elements; `selectedComp` in the GUI tree
    // is the current one.

    void selectComponent (int compIndex, bool toggle) override;
    bool isComponentSelected (int compIndex) const { return selection.contains (compIndex); }
    int getNumSelected() const noexcept { return selection.size(); }
    juce::Array<int> getSelection() const override { return selection; }
    void selectAll() override;
    void deselectAll() override;
    void setComponentLinkID (int compIndex, const juce::String& linkID) override;

    /** Replaces the selection list as given (positions in order; `selectedComp` unchanged). */
    void setSelection (const juce::Array<int>& positions) { selection = positions; repaint(); }

    //==============================================================================
    // Editing operations built on the canvas by later parts of the designer.

    /** Duplicates the GUI child at a 0-based index as one undo step ("Duplicating
        component"): the copy lands right of the original (a panel 20 px beyond its `width`,
        titled "... Copy", with a panel id of its own), gets the next number of its kind and
        keeps layer, link and container membership. A tabbed container's copy gets tab ids of
        its own. Browsers and LEDs are not duplicated. */
    void duplicateComponent (int childIndex);

    /** Replaces the canvas's clipboard by deep copies of the selected elements, in selection
        order (no undo step: the clipboard is no part of the project). */
    void copySelectedComponents() override;

    /** Removes the selected elements (or the `selectedComp` one) as one undo step, highest
        position first, and clears the selection. */
    void deleteSelectedComponents() override;

    /** Inserts the clipboard's elements so that their common top-left corner lands on (x, y),
        as one undo step ("Paste components"). Every copy gets the next number of its kind, a
        pasted panel a panel id of its own and a pasted tabbed container tab ids of its own;
        elements pasted with the container they sit in follow its new ids. */
    void pasteComponents (int x, int y) override;

    /** The clipboard of copy and paste (a "Clipboard" tree of element copies). */
    const juce::ValueTree& getClipboard() const noexcept { return clipboard; }

    void componentMoved (int compIndex, juce::Point<int> delta, bool commandDown) override;
    void showSelectionContextMenu (juce::Point<int> screenPosition);

    /** Points every element image named `oldName` (knob strips, button states, static and drum
        pad images, any `assetName`) at the file `newFilePath`, as one undo step ("Global Asset
        Replacement: " + oldName). Nothing when either text is empty. */
    void replaceAssetGlobally (const juce::String& oldName, const juce::String& newFilePath);

    /** Loads the background image the GUI tree names and returns `bgImageOnOff`. "default_bg"
        is the shipped background of the backgrounds folder (or of the assets folder itself,
        where the program installs it); any other image is read from `bgImagePath` (an absolute
        path, or one relative to the assets folder that stays inside it); when no file is
        there, from a file of the same name directly in the backgrounds folder (which then
        becomes `bgImagePath`, without undo); an unreadable file leaves no background and is
        reported once. */
    bool loadBackgroundImage();

    /** The assets folder's "Backgrounds", else its "Images/Backgrounds" when that exists. */
    static juce::File getBackgroundsFolder();

    /** The background image as loaded (invalid when there is none). */
    juce::Image getBackgroundImage() const { return backgroundImage != nullptr ? *backgroundImage : juce::Image(); }

    /** Applies the GUI tree's hue, saturation and lightness to a picture of the face. */
    void filterSnapshot (juce::Image& image);

    /** How many times the hue/saturation picture of the face was rebuilt (tests, benchmarks). */
    int getSnapshotRebuildCount() const noexcept { return snapshotRebuilds; }

    // Element listeners
    void duplicateRequested (int compIndex) override;

    //==============================================================================
    // Mouse and keys on the canvas itself (presses on an element go to the element).

    /** A press on empty canvas clears the selection and starts a rubber band; a press inside
        the selection's box (grown by 2 px) starts moving the selection ("Move selection"); a
        right press opens the "Add Components:" menu, or the selection menu while elements are
        selected. Nothing but remembering the point in test mode. */
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    /** Ctrl+C, Ctrl+V (at the last press), Ctrl+D, Delete or Backspace, and the arrows (1 px, 10
        with Shift) on the selection; false for keys it leaves to the page around it. */
    bool keyPressed (const juce::KeyPress& key) override;

    /** The rubber band while the user drags one out (empty otherwise). */
    juce::Rectangle<int> getRubberBand() const noexcept { return rubberBand; }
    // Containers and the selection menu.

    /** A panel or tabbed container moved by `delta`: a tabbed container's page members move
        with it through the undo history (joining the open step); panels' members follow their
        panel's `x` and `y` instead. Members on a locked layer stay. */
    void containerMoved (int compIndex, juce::Point<int> delta, bool ctrlDown) override;

    /** One step of a container's drag: the container's new position and the move it reports
        after (`containerMoved`) are one move, so an element that follows both (a selected page
        member) moves once. A design keeps one alive from writing its bounds to reporting. */
    class DragStep
    {
    public:
        explicit DragStep (GUIView* canvas);
        ~DragStep();

    private:
        juce::Component::SafePointer<GUIView> view;
        JUCE_DECLARE_NON_COPYABLE (DragStep)
    };

    /** Adds an element of `kind` (0 knob ... 11 MIDI meter, the panel menu's order) at (x, y)
        as a member of the panel. */
    void addComponentToPanel (const juce::String& panelId, int kind, int x, int y) override;

    /** Adds an element (`kind`: an "Add Components:" item id) on page `tabIndex` of the tabbed
        container at `compIndex`, 20 px right of and 50 px below the container's corner. */
    void addComponentToTab (int compIndex, int tabIndex, int kind) override;

    /** A tabbed container shows another page: its members show and hide. */
    void tabChanged (int tabbedContainerIndex, int tabIndex, const juce::String& tabId) override;

    /** Writes a panel's bounds through the undo history (the panel's drag step); its members
        follow in the same step. */
    void writePanelBounds (juce::ValueTree panel, juce::Rectangle<int> bounds);

    /** The "Selection Actions:" menu; the tab items remember their page ids until the next
        menu is built. */
    juce::PopupMenu createSelectionContextMenu();
    void handleSelectionMenuResult (int itemId);

    //==============================================================================
    // Selection templates.

    /** Asks for a name (the canvas's pending dialog), then saves the selection as a template
        with a 256 x 256 thumbnail in the templates folder. */
    void saveSelectionAsTemplate() override;

    /** The name window's answer: 1 saves under the typed name. */
    void writeSelectionTemplate (int result);

    /** Saves the selection under `typedName` (made a legal file name). When a template of that
        name exists the canvas first asks whether to replace it (a pending dialog). A selection
        holding a text the template reader would refuse writes nothing and says so, naming the
        text (a pending dialog "Template Not Saved"). */
    void saveSelectionTemplateAs (const juce::String& typedName);

    /** Inserts a Template tree's elements with their common top-left corner at `position`, as
        one undo step "Paste Template"; panel and tab ids are renewed. */
    void pasteTemplate (const juce::ValueTree& templateTree, juce::Point<int> position);

    /** The part of the canvas a template's thumbnail shows: the saved elements' union widened
        by 8 px on each side and kept on the canvas (the whole canvas when nothing is left). */
    static juce::Rectangle<int> templateCaptureArea (juce::Rectangle<int> elementsUnion, juce::Rectangle<int> canvasBounds);

    /** The open name or question window, or null. */
    juce::Component* getPendingDialog() const noexcept { return pendingDialog.get(); }

    //==============================================================================
    // Drops from the designer's browsers.

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    //==============================================================================
    // Preview and test mode.

    /** Preview: the elements behave as on the finished face (their controls take the mouse).
        Every design follows the two modes (see DesignElement::applyCanvasModes); locked
        layers unlock while either mode is on. */
    void setPreviewMode (bool on);

    /** Test mode: as preview for the operable elements, the canvas's own gestures stop, and
        the current preset of the hub around the canvas (DesignerHost) gets the sound settings
        of TestModePreset as trial writes (no undo, no unsaved mark); the toggles clicked while
        testing are trial writes too. Leaving gives back what the user left alone and keeps
        what the user changed meanwhile, so trying a face alone changes nothing. */
    void setTestMode (bool on);

    /** The project as leaving test mode would leave it: `project` itself when nothing is being
        tried, else a copy with the untouched trial values given back (what a save writes). */
    juce::ValueTree withTrialValuesGivenBack (const juce::ValueTree& project) const;

    /** A button, label or static image on the tried face was clicked: its `toggleState`
        becomes `state`, as a trial write in test mode. In preview the click opens a step of its
        own, which the panels and browsers it shows or hides join; a button's state is part of
        that step, a label's or image's is written without undo. */
    void switchToggle (juce::ValueTree element, bool state);

    /** A click in preview or test mode on a button or label (either mode) or a static image
        (preview) switched its toggle to `state`: its panel (`panelId`) is shown or hidden, and
        a button's or label's `linkID` shows or hides the browsers ("toggleExpansionBrowser",
        "togglePresetBrowser" and their older spellings) or goes to `onParameterToggled`. */
    void toggleClicked (int compIndex, bool state) override;

    /** Shows or hides the panels with that `panelId` ("PRESET_BROWSER": the preset browsers),
        through the undo history joining the open step; showing a panel of a toggle group hides
        the group's other panels and turns their buttons off. */
    void togglePanel (const juce::String& panelId, bool show);

    /** True while togglePanel runs: it hides the other panels of a toggle group itself, in the
        undo step of the toggle, so the panels' own group rule stays out of the way. */
    bool isTogglingPanels() const noexcept { return togglingPanels; }

private:
    class ChangeSet;
    friend class ChangeSet;

    //==============================================================================
    // Tree synchronisation
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex) override;

    void followMove (juce::ValueTree& element);
    bool isOnLockedLayer (const juce::ValueTree& element) const;
    bool wasMovedInOperation (const juce::ValueTree& node, bool horizontally) const;
    void markMovedInOperation (const juce::ValueTree& node, juce::Point<int> delta);
    void moveFollower (juce::ValueTree follower, juce::Point<int> delta);
    void reportComponentValue (const juce::ValueTree& element);
    void removeDesignOf (const juce::ValueTree& removed, int index);
    void renumberKind (ElementKind kind);
    void removeUnusedImages (const juce::ValueTree& removed);
    void restoreDesignOf (const juce::ValueTree& node);
    bool isElementNode (const juce::ValueTree& tree) const;
    bool isInLayersTree (const juce::ValueTree& tree) const;
    bool affectsLayerState (const juce::ValueTree& tree) const;
    void markLayersChanged();

    //==============================================================================
    // Registry, numbering and placement
    void buildComponentsFromTree();
    void createDesign (const juce::ValueTree& node, const ElementMaker& maker, int listIndex);
    DesignElement* elementAt (ElementKind kind, int index) const;
    void renumberFrom (int position);
    void placeDesignOf (const juce::ValueTree& node);
    void beginChange();
    void endChange();
    void requestNumberingFrom (int position);

    //==============================================================================
    // Creation
    void addElement (ElementKind kind, int x, int y);
    void addElementNode (juce::ValueTree node, const juce::String& layerName);
    void appendElementNode (juce::ValueTree node);
    int nextKindIndex (ElementKind kind) const;
    juce::String makeUniqueLayerID (const juce::String& prefix);

    //==============================================================================
    // Layers
    void ensureLayers();
    juce::ValueTree getLayersTree() const;
    juce::ValueTree getLayerAt (int flatIndex) const;
    void renumberLayers();
    const LayerIndex& layers() const;
    void refreshLayersIfNeeded();
    void refreshAllLayers();
    void refreshNewDesigns();
    void applyShownState (DesignElement& design, bool shown, float alpha, bool locked);
    StackingOrder::Key stackingKeyOf (const juce::ValueTree& element, int position) const;
    void stackNewDesign (DesignElement& design);

    void applyModesToDesigns();
    void setBrowsersShown (bool presetBrowsersOnly, bool show);
    void writeTriedProperty (juce::ValueTree node, const juce::Identifier& property, const juce::var& value);
    class ScopedTrialWrites;

    void buildAddComponentsMenu();

    // Editing (GUIViewEditing.cpp) and keys (GUIViewMouse.cpp)
    juce::Array<int> selectedPositions() const;
    void appendCopy (juce::ValueTree copy);
    void removeElementsAt (juce::Array<int> positions, const juce::String& stepName);
    bool nudgeSelection (juce::Point<int> step);
    bool duplicateSelection();
    // Templates
    void writeTemplateFile (const juce::File& target, const juce::Array<int>& positions);
    void writeTemplateThumbnail (const juce::File& thumbnail, const juce::Array<int>& positions,
                                 juce::Rectangle<int> area);
    juce::Array<int> templateSelection() const;
    void appendTemplateNodes (const std::vector<juce::ValueTree>& nodes);

    // Drops
    void dropComponent (const juce::var& description, juce::Point<int> at);
    void dropEffectComponent (const juce::var& description, juce::Point<int> at);
    void dropEffectModule (const juce::var& description, juce::Point<int> at);
    void dropAsset (const juce::var& description, juce::Point<int> at);
    void dropTemplate (const juce::var& description, juce::Point<int> at);
    void addDropLabel (const juce::String& text, int x, int y, double fontHeight, int w, int h,
                       const juce::String& typeface = {});
    void linkNewElement (int childrenBefore, const juce::String& parameter);
    void refreshHueSaturationSnapshot();
    void paintGrid (juce::Graphics& g);

    //==============================================================================
    juce::MidiKeyboardState& keyboardState;

    // Hue/saturation snapshot of the whole canvas (drawn instead of the canvas while the face's
    // colour filter is on).
    bool renderingSnapshot = false;
    juce::Image snapshot;
    int snapshotWidth = 0, snapshotHeight = 0;
    std::atomic<bool> snapshotDirty { false };

    juce::ValueTree stateTree, guiTree, imagesTree;
    std::unique_ptr<juce::Image> backgroundImage;

    std::array<juce::OwnedArray<DesignElement>, numElementKinds> elements;

    juce::PopupMenu addComponentsMenu;
    juce::Point<int> lastMouseDown;
    juce::Rectangle<int> rubberBand;            // drawn while the user drags one out
    juce::Array<int> selection;
    bool movingElements = false;                // a locked element's way back is being written

    // One move and everything that follows it (a panel's members, the rest of a selection, the
    // pages of a tabbed container, the elements a nudge moves): who has moved already, per axis,
    // so that nothing moves twice and nothing that belongs to a moved element stays behind.
    struct MoveOperation
    {
        int depth = 0;
        int dragSteps = 0;     // open DragSteps: the record lasts until the last one ends
        std::vector<juce::ValueTree> movedX, movedY;

        void endIfDone()
        {
            if (depth == 0 && dragSteps == 0)
            {
                movedX.clear();
                movedY.clear();
            }
        }
    };

    MoveOperation moveOperation;

    class ScopedMoveOperation
    {
    public:
        explicit ScopedMoveOperation (GUIView& canvas) : view (canvas) { ++view.moveOperation.depth; }

        ~ScopedMoveOperation()
        {
            --view.moveOperation.depth;
            view.moveOperation.endIfDone();
        }

    private:
        GUIView& view;
        JUCE_DECLARE_NON_COPYABLE (ScopedMoveOperation)
    };

    // The canvas's own pointer gestures: moving the selection by its first entry, or a rubber band.
    bool movingSelection = false, rubberBandActive = false;
    int moveAnchor = 0;
    juce::Point<int> anchorStart, mouseStart;
    int snapshotRebuilds = 0;
    std::vector<juce::Point<int>> positions;   // [position - 1]: last known (x, y)
    juce::ValueTree clipboard { "Clipboard" };
    std::unique_ptr<juce::Component> pendingDialog;
    std::map<int, juce::String> selectionMenuTabIds;     // tab item id -> tabId
    bool togglingPanels = false;

    TestModePreset testModePreset;

    FileChooserService* fileChooser = nullptr;
    std::unique_ptr<FileChooserService> ownFileChooser;

    // Change sets
    int changeDepth = 0;
    int numberFrom = -1;                                 // 0-based child index, -1: none
    std::vector<juce::ValueTree> nodesToPlace;
    bool numbering = false;

    // Layer state applied to the designs
    mutable LayerIndex layerIndex;
    bool layersChanged = true;
    std::vector<juce::Component::SafePointer<DesignElement>> newDesigns;
    bool appendingFreshLayer = false;
    std::map<juce::String, juce::uint32> lastLayerNumbers;   // per id prefix: the last number given out

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GUIView)
};

/** Gathers the changes made while it lives; the numbering, placement and layer refresh they
    need run once when the outermost one ends. */
class GUIView::ChangeSet
{
public:
    explicit ChangeSet (GUIView& canvas) : view (canvas) { view.beginChange(); }
    ~ChangeSet() { view.endChange(); }

private:
    GUIView& view;

    JUCE_DECLARE_NON_COPYABLE (ChangeSet)
};
