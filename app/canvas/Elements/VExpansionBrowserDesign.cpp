// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/WrapperListenerCalls.h"   // first: the listener list's calls
#include "canvas/Elements/VExpansionBrowserDesign.h"
#include "canvas/Canvas/GUIView.h"

#include "editors/Presets/AppPresetBrowser.h"
#include "shell/Services/DesignerHost.h"

#include "Parameters/DesignCoordinates.h"
#include "Parameters/FileUtil.h"
#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"
#include "Parameters/VUndoManager.h"

namespace
{
    DesignElement::Traits browserTraits()
    {
        // The element has its own menu and moves without undo.
        return { ElementKind::browser, {}, {}, {} };
    }

    // Climbs two levels, from the node past its parent to the tree that holds the DIALOGSTYLES
    // child. A missing child is created at once and without undo, so making a browser design can
    // add an empty style node to the project.
    juce::ValueTree takeStyleNode (const juce::ValueTree& node)
    {
        auto root = node.getParent().getParent();

        // The parent of an invalid tree is again invalid, so a detached node gets through both
        // steps above and ends here with an invalid style node.
        if (! root.isValid())
            return {};

        return root.getOrCreateChildWithName (IDs::DIALOGSTYLES, nullptr);
    }

    /** Hands the element's requests to the canvas that made it. */
    struct CanvasListener final : VExpansionBrowserDesign::Listener
    {
        explicit CanvasListener (GUIView& c) : canvas (c) {}
        void duplicateRequested (int compIndex) override { canvas.duplicateRequested (compIndex); }
        GUIView& canvas;
    };
}

VExpansionBrowserDesign::VExpansionBrowserDesign (const juce::ValueTree& browserNode, const juce::File& expansionsFolder)
    : DesignElement (browserNode, browserTraits()),
      styleNode (takeStyleNode (browserNode))
{
    // The resizer is never added as a child. The mouse handlers pass their events to it by hand,
    // and this thickness decides which presses resize and which move the element.
    resizer.setBorderThickness (juce::BorderSize<int> (5));

    // The folder is set before the listener is added, so nothing this call reports can reach
    // expansionListChanged() during construction. rebuildItems() below reads the list itself.
    expansionManager.setExpansionsFolder (expansionsFolder != juce::File() ? expansionsFolder : findExpansionsFolder());
    expansionManager.addListener (this);

    // Added hidden. resized() shows it in expansion mode and hides it in preset mode.
    addChildComponent (scrollBar);
    scrollBar.addListener (this);
    // Presses on the bar fall through to this element, which handles them like presses on its
    // background.
    scrollBar.setInterceptsMouseClicks (false, false);

    setBoundsFromNode();
    // The element has no parent yet, so in preset mode no canvas is found and no browser is made
    // here. parentHierarchyChanged() tries again once the element has been added.
    updatePresetBrowser();
    rebuildItems();
}

VExpansionBrowserDesign::~VExpansionBrowserDesign()
{
    // The listeners are taken off first, so neither the manager nor the scroll bar can call into
    // an element that is being taken apart. The child components then go while the element is
    // still whole.
    expansionManager.removeListener (this);
    scrollBar.removeListener (this);
    presetBrowser.reset();
    entryButtons.clear();
}

std::unique_ptr<DesignElement> VExpansionBrowserDesign::make (const juce::ValueTree& node, GUIView& canvas)
{
    auto design = std::make_unique<VExpansionBrowserDesign> (node);
    // The listener list holds only plain pointers, so the design owns the adapter itself. The
    // adapter refers to the canvas, which has to outlive the design.
    design->canvasListener = std::make_unique<CanvasListener> (canvas);
    design->addListener (design->canvasListener.get());
    return design;
}

VExpansionBrowserDesign::InstrumentFinder& VExpansionBrowserDesign::instrumentFinder()
{
    // One function object serves all elements. Assigning through the returned reference changes
    // each later lookup, and an empty function is allowed because updatePresetBrowser() tests for
    // it before calling.
    static InstrumentFinder finder = [] (juce::Component& canvas) -> InstrumentParameters*
    {
        auto* host = canvas.findParentComponentOfClass<DesignerHost>();
        return host != nullptr ? host->getDesignerInstrument() : nullptr;
    };

    return finder;
}

juce::File VExpansionBrowserDesign::findExpansionsFolder()
{
    return FileUtil::getProgramExpansionsFolder();
}

bool VExpansionBrowserDesign::getBrowserMode() const
{
    // A missing property reads as "expansion". The comparison is exact, so "Preset" with a capital
    // also gives the expansion browser.
    return TreeValues::getString (node, IDs::browserMode, "expansion") == "preset";
}

void VExpansionBrowserDesign::setBoundsFromNode()
{
    setBounds (DesignCoordinates::get (node, IDs::x), DesignCoordinates::get (node, IDs::y),
               DesignCoordinates::get (node, IDs::w), DesignCoordinates::get (node, IDs::h));
}

//==============================================================================
void VExpansionBrowserDesign::updatePresetBrowser()
{
    if (! getBrowserMode())
    {
        if (presetBrowser != nullptr)
            presetBrowser->setVisible (false);

        return;
    }

    // An existing browser is shown again and not remade, so switching modes back and forth keeps
    // the same object.
    if (presetBrowser != nullptr)
    {
        presetBrowser->setVisible (true);
        return;
    }

    // The search goes up through the parents, so it needs an element that is already inside a
    // canvas. Without a canvas, a finder or an instrument nothing is made and paint() draws the
    // placeholder. The next resized(), rebuildItems() or change of parent tries again.
    auto* canvas = findParentComponentOfClass<GUIView>();
    auto* instrument = canvas != nullptr && instrumentFinder() ? instrumentFinder() (*canvas) : nullptr;

    if (instrument == nullptr)
        return;

    presetBrowser = std::make_unique<AppPresetBrowser> (*instrument, styleNode);
    // Must follow the creation: a new component takes clicks by default, and outside test mode the
    // browser would catch the presses meant to select or drag the element.
    applyChildRouting();
    addAndMakeVisible (*presetBrowser);
    // Placed by hand because adding a child does not cause a resized() of this element.
    placePresetBrowser();
}

void VExpansionBrowserDesign::placePresetBrowser()
{
    if (presetBrowser != nullptr)
    {
        // Leaves two pixels free on each side: an element of 300 x 200 gives a browser of 296 x
        // 196 at (2, 2).
        auto area = getLocalBounds().reduced (2);
        presetBrowser->setBounds (area.getX(), area.getY(), juce::jmax (0, area.getWidth()), juce::jmax (0, area.getHeight()));
    }
}

void VExpansionBrowserDesign::rebuildItems()
{
    // Deletes the buttons, so a pointer obtained from getEntry() is dead after a rebuild. In
    // preset mode the list then stays empty.
    entryButtons.clear();

    if (getBrowserMode())
    {
        updatePresetBrowser();
        scrollBar.setVisible (false);
        placePresetBrowser();
        resizer.setBounds (getLocalBounds());
        return;
    }

    for (int i = 0; i < expansionManager.getNumExpansions(); ++i)
    {
        auto* expansion = expansionManager.getExpansion (i);
        // The array owns the button and returns a plain pointer to it. Packs are added in the
        // manager's order, so button i stands for pack i.
        auto* button = entryButtons.add (std::make_unique<juce::TextButton> (expansion->name));
        button->setTooltip (expansion->description);
        button->addListener (this);
        addAndMakeVisible (button);
    }

    // New buttons take clicks by default, so the routing has to be applied again after each
    // rebuild.
    applyChildRouting();
    // The element's size has not changed, so JUCE would not lay out the new buttons without this
    // call.
    resized();
}

void VExpansionBrowserDesign::resized()
{
    // The resizer works out the pressed zone from its own bounds, so these have to match the
    // element's for the border to lie where the user sees it.
    resizer.setBounds (getLocalBounds());

    if (getBrowserMode())
    {
        updatePresetBrowser();
        scrollBar.setVisible (false);
        placePresetBrowser();
        return;
    }

    scrollBar.setVisible (true);

    // The margins come off in order: an element of 300 x 200 gives a content area of 284 x 184 at
    // (8, 8). Without the 30 pixel header the list is 154 high and starts at y 38, and the 16
    // pixel scroll bar leaves rows 268 wide. The jmin calls keep a tiny element from giving away
    // more than it has.
    auto content = getLocalBounds().reduced (contentMargin);
    content.setSize (juce::jmax (0, content.getWidth()), juce::jmax (0, content.getHeight()));
    auto list = content;
    list.removeFromTop (juce::jmin (headerHeight, content.getHeight()));
    auto rows = list;
    scrollBar.setBounds (rows.removeFromRight (juce::jmin (scrollBarWidth, list.getWidth())));

    // Only whole rows count: a list 154 high holds 154 / 40 = 3 rows, and the last 34 pixels stay
    // empty.
    visibleRows = list.getHeight() / rowHeight;
    // Neither call notifies, because a notification would reach scrollBarMoved(), which calls
    // resized() again.
    scrollBar.setRangeLimits (0.0, (double) juce::jmax (0, entryButtons.size() - visibleRows), juce::dontSendNotification);
    scrollBar.setCurrentRange ((double) scrollPosition, (double) visibleRows, juce::dontSendNotification);

    auto remaining = list;

    for (int i = 0; i < entryButtons.size(); ++i)
    {
        auto row = remaining.removeFromTop (juce::jmin (rowHeight, remaining.getHeight()));
        auto* button = entryButtons[i];

        if (i >= scrollPosition && i < scrollPosition + visibleRows)
        {
            // Two pixels of gap on each side: a row of 268 x 40 holds a button of 264 x 36.
            button->setBounds (content.getX() + 2, row.getY() + 2, juce::jmax (0, rows.getWidth() - 4),
                               juce::jmax (0, row.getHeight() - 4));
            button->setVisible (true);
        }
        else
        {
            button->setVisible (false);
        }
    }
}

//==============================================================================
void VExpansionBrowserDesign::update()
{
    setBoundsFromNode();
    // In expansion mode this call hides the embedded browser, which rebuildItems() does not do in
    // that mode.
    updatePresetBrowser();
    rebuildItems();
}

void VExpansionBrowserDesign::parentHierarchyChanged()
{
    // The canvas often joins the hub after the element was made: look for the engine again.
    if (getBrowserMode() && presetBrowser == nullptr)
        updatePresetBrowser();
}

void VExpansionBrowserDesign::setTestMode (bool shouldBeInTestMode)
{
    testMode = shouldBeInTestMode;
    applyChildRouting();
}

void VExpansionBrowserDesign::applyCanvasModes (bool previewMode, bool canvasTestMode)
{
    // Preview and test mode count the same here: either one lets the children take clicks.
    setTestMode (previewMode || canvasTestMode);
}

void VExpansionBrowserDesign::setClickable (bool clickable)
{
    // The second argument covers the children as a group. When it is false they get no clicks,
    // whatever applyChildRouting() gives each of them.
    setInterceptsMouseClicks (clickable, clickable);
    applyChildRouting();
}

void VExpansionBrowserDesign::applyChildRouting()
{
    // With both flags false a press passes through the child to this element, where mouseDown()
    // can select and drag it. With both true the child keeps the press.
    for (auto* button : entryButtons)
        button->setInterceptsMouseClicks (testMode, testMode);

    if (presetBrowser != nullptr)
        presetBrowser->setInterceptsMouseClicks (testMode, testMode);
}

//==============================================================================
void VExpansionBrowserDesign::paint (juce::Graphics& g)
{
    const auto presetMode = getBrowserMode();

    // The embedded browser fills the element up to two pixels from the edge and paints itself, so
    // the frame and title would only show around it.
    if (presetMode && presetBrowser != nullptr)
        return;

    const auto bounds = getLocalBounds();
    g.setColour (juce::Colour (0xff555555));
    g.fillRoundedRectangle (bounds.toFloat(), 8.0f);

    g.setColour (juce::Colours::white.withAlpha (0.3f));
    // A line two pixels thick reaches one pixel to each side of its path, so the path is set in by
    // one pixel to keep the line inside the element.
    g.drawRoundedRectangle (juce::Rectangle<int> (1, 1, juce::jmax (0, getWidth() - 2), juce::jmax (0, getHeight() - 2)).toFloat(),
                            8.0f, 2.0f);

    // In an element lower than the header the title takes the whole height, and the hints begin
    // below the visible area.
    const auto titleHeight = juce::jmin (headerHeight, getHeight());
    g.setColour (juce::Colours::white.withAlpha (0.9f));
    g.setFont (16.0f);
    g.drawText (presetMode ? "Preset Browser" : "Expansion Browser", 0, 0, getWidth(), titleHeight,
                juce::Justification::centred, true);

    const auto drawHints = [&] (float alpha, const juce::String& first, const juce::String& second)
    {
        g.setColour (juce::Colours::white.withAlpha (alpha));
        g.setFont (12.0f);
        // Under a full header the first hint starts at y 30 and the second at y 55, each 20 high,
        // with five pixels between them.
        g.drawText (first, 0, titleHeight, getWidth(), 20, juce::Justification::centred, true);
        g.drawText (second, 0, titleHeight + 25, getWidth(), 20, juce::Justification::centred, true);
    };

    if (presetMode)
        drawHints (0.6f, "Real preset browser asset", "Assign panel ID PRESET_BROWSER to a button or label to open it");
    else if (expansionManager.getNumExpansions() == 0)
        drawHints (0.5f, "No expansions installed", "Use Expansions page to install");
}

//==============================================================================
void VExpansionBrowserDesign::mouseDown (const juce::MouseEvent& event)
{
    // Leaves before the resizer hears of the press. mouseDrag() and mouseUp() have to skip the
    // same button, or they would work with the start values of an earlier press.
    if (event.mods.isPopupMenu())
    {
        showPopupMenu();
        return;
    }

    if (! testMode)
    {
        const auto compIndex = TreeValues::getInt (node, IDs::compIndex);

        // Only a canvas that is the direct parent is asked to select. In other parents the
        // selection is written to the node's parent tree, without undo.
        if (auto* canvas = dynamic_cast<GUIView*> (getParentComponent()))
        {
            canvas->selectComponent (compIndex, event.mods.isCtrlDown());
        }
        else
        {
            auto gui = node.getParent();

            if (gui.isValid())
                gui.setProperty (IDs::selectedComp, compIndex, nullptr);
        }
    }

    // Kept before the resizer can move anything, so that mouseUp() can tell a drag from a plain
    // click.
    boundsAtPress = getBounds();
    // The cast is needed because the resizer's own mouse methods are protected, while those of
    // juce::Component are public.
    static_cast<juce::Component&> (resizer).mouseDown (event);
}

void VExpansionBrowserDesign::mouseDrag (const juce::MouseEvent& event)
{
    if (event.mods.isPopupMenu())
        return;

    // The resizer moves this component directly. The node keeps the old bounds until the button is
    // released.
    static_cast<juce::Component&> (resizer).mouseDrag (event);
}

void VExpansionBrowserDesign::mouseUp (const juce::MouseEvent& event)
{
    if (event.mods.isPopupMenu())
        return;

    static_cast<juce::Component&> (resizer).mouseUp (event);

    // A copy is needed, because each write below can come back through nodePropertyChanged() and
    // place the element from a half-written node. Dragged from (10, 10) to (30, 40), it stands at
    // (30, 10) once `x` is written, and reading getBounds() then would store 10 for `y`.
    const auto bounds = getBounds();

    // A click without movement opens no undo step and writes nothing.
    if (bounds == boundsAtPress)
        return;

    // The whole drag is one undo step.
    const VUndoManager::ScopedStep step (getBrowserMode() ? "Moving preset browser" : "Moving expansion browser");
    auto* undo = VUndoManager::get();
    node.setProperty (IDs::x, bounds.getX(), undo);
    node.setProperty (IDs::y, bounds.getY(), undo);
    node.setProperty (IDs::w, bounds.getWidth(), undo);
    node.setProperty (IDs::h, bounds.getHeight(), undo);
}

//==============================================================================
juce::PopupMenu VExpansionBrowserDesign::createBrowserMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader (getBrowserMode() ? "Preset Browser Actions:" : "Expansion Browser Actions:");
    menu.addItem (itemDuplicate, "Duplicate");
    menu.addItem (itemRemove, "Remove");
    return menu;
}

void VExpansionBrowserDesign::showPopupMenu()
{
    // The menu is asynchronous, so the element may be deleted while it is open. The safe pointer
    // is then null and the choice is dropped. The index is read when the choice arrives, so it is
    // the node's current one.
    createBrowserMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                                       [safe = juce::Component::SafePointer<VExpansionBrowserDesign> (this)] (int result)
                                       {
                                           if (safe != nullptr)
                                               safe->handleBrowserMenuResult (result, TreeValues::getInt (safe->node, IDs::compIndex));
                                       });
}

void VExpansionBrowserDesign::handleBrowserMenuResult (int result, int compIndex)
{
    // A menu closed without a choice gives 0, which matches neither item.
    if (result == itemDuplicate)
    {
        sendDuplicateRequest (compIndex);
    }
    else if (result == itemRemove)
    {
        // The canvas deletes this design while the node leaves the tree: touch nothing after.
        auto removed = node;
        // The node and its parent are held in locals. ValueTree handles share one counted node, so
        // both stay valid when this design and its `node` member are gone.
        auto parent = removed.getParent();

        // A parent that is no canvas cannot be relied on to drop the element, so it takes itself
        // out first.
        if (auto* owner = getParentComponent(); owner != nullptr && dynamic_cast<GUIView*> (owner) == nullptr)
            owner->removeChildComponent (this);

        const VUndoManager::ScopedStep step ("Remove Browser");
        // Removed through the undo history, so undoing the step puts the node back into the tree.
        parent.removeChild (removed, VUndoManager::get());
    }
}

void VExpansionBrowserDesign::sendDuplicateRequest (int compIndex)
{
    listeners.call ([compIndex] (Listener& l) { l.duplicateRequested (compIndex); });
}

//==============================================================================
void VExpansionBrowserDesign::nodePropertyChanged (const juce::Identifier& property)
{
    if (property == IDs::browserMode)
    {
        // The embedded browser is shown or hidden first. rebuildItems() then fills the list for
        // expansion mode, or empties it and hides the scroll bar for preset mode.
        updatePresetBrowser();
        rebuildItems();
        repaint();
    }
    else if (property == IDs::x || property == IDs::y || property == IDs::w || property == IDs::h)
    {
        setBoundsFromNode();
        // Setting the bounds calls resized() only when the size changes, so the layout is renewed
        // here for a pure move as well.
        resized();
        repaint();
    }
}

void VExpansionBrowserDesign::buttonClicked (juce::Button* button)
{
    // Gives the pack's index, since the buttons stand in the manager's order, or -1 for a button
    // that is not in the list.
    selectedEntry = entryButtons.indexOf (dynamic_cast<juce::TextButton*> (button));
    repaint();
}

void VExpansionBrowserDesign::scrollBarMoved (juce::ScrollBar*, double newRangeStart)
{
    // Scrolling goes by whole rows: a start of 2.7 becomes 2, and resized() sets the bar itself to
    // 2.0.
    scrollPosition = (int) newRangeStart;
    resized();
}

void VExpansionBrowserDesign::expansionListChanged()
{
    rebuildItems();
    // The painted hint depends on the number of packs, so the background has to be redrawn when
    // the first pack arrives or the last one goes.
    repaint();
}
