// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "canvas/ElementBase/DesignElement.h"

#include "Parameters/Expansion.h"

#include <functional>

class AppPresetBrowser;
class InstrumentParameters;

/** The design of an ASSETBROWSER node: the area where the finished face shows its preset
    browser or its expansion browser, chosen by the node's `browserMode` (exactly "preset"
    means the preset browser, anything else the expansion browser).

    As a preset browser it embeds the program's own preset browser (AppPresetBrowser) on the
    open project's presets, styled by the project's DIALOGSTYLES node, so the designer sees the
    real list; it finds the engine's instrument through the hub around the canvas
    (DesignerHost) and paints a framed placeholder without one. As an expansion browser it
    lists the packs installed on this machine, one button per pack, forty pixels a row, with a
    scroll bar over the rows that do not fit.

    It places itself from the node's `x`, `y`, `w`, `h` and writes them back, without undo,
    after a move or resize through its 5 px border (no minimum, no snapping, no clamping). The
    buttons and the embedded browser take clicks only in test mode; a right click opens the
    element's own actions menu in every mode. Owned by the canvas; message thread only.
*/
class VExpansionBrowserDesign final : public DesignElement,
                                      private juce::Button::Listener,
                                      private juce::ScrollBar::Listener,
                                      private ExpansionManager::Listener
{
public:
    /** What the canvas hears from a browser. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void duplicateRequested (int compIndex) = 0;
    };

    enum MenuItem
    {
        itemDuplicate = 0x20001,
        itemRemove = 0x20002
    };

    static constexpr int rowHeight = 40, headerHeight = 30, contentMargin = 8, scrollBarWidth = 16;

    /** `expansionsFolder` is where the packs are looked for; by default the folder next to the
        program, else the user's expansions folder. */
    explicit VExpansionBrowserDesign (const juce::ValueTree& node, const juce::File& expansionsFolder = {});
    ~VExpansionBrowserDesign() override;

    /** The registry's maker: a browser with the canvas as its listener. */
    static std::unique_ptr<DesignElement> make (const juce::ValueTree& node, GUIView& canvas);

    /** The folder searched when none is given: the program's own expansions folder
        (FileUtil::getProgramExpansionsFolder). */
    static juce::File findExpansionsFolder();

    /** How a preset-mode element finds the engine's instrument from its canvas: by default
        through the program's hub above the canvas; null without one. Tests swap it. */
    using InstrumentFinder = std::function<InstrumentParameters* (juce::Component& canvas)>;
    static InstrumentFinder& instrumentFinder();

    void addListener (Listener* listener)    { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    /** True when `browserMode` is exactly "preset". */
    bool getBrowserMode() const;

    /** Preset mode: shows the embedded browser, creating it once an engine is reachable.
        Expansion mode: hides it (it is kept for the way back). */
    void updatePresetBrowser();

    /** Rebuilds the entry buttons (expansion mode) or places the embedded browser. */
    void rebuildItems();

    /** Entry buttons and the embedded browser take clicks exactly while this is on. */
    void setTestMode (bool shouldBeInTestMode);
    bool isInTestMode() const noexcept { return testMode; }

    void update() override;
    void applyCanvasModes (bool previewMode, bool testMode) override;
    void setInteractive (bool shouldBeInteractive) override { setTestMode (shouldBeInteractive); }
    void setClickable (bool clickable) override;

    juce::PopupMenu createBrowserMenu() const;
    void handleBrowserMenuResult (int result, int compIndex);
    void showPopupMenu();

    // What the element shows, for tests and tools.
    ExpansionManager& getExpansionManager() noexcept { return expansionManager; }
    int getNumEntries() const noexcept { return entryButtons.size(); }
    juce::TextButton* getEntry (int index) const noexcept { return entryButtons[index]; }
    juce::ScrollBar& getScrollBar() noexcept { return scrollBar; }
    int getScrollPosition() const noexcept { return scrollPosition; }
    int getSelectedEntry() const noexcept { return selectedEntry; }
    int getVisibleRows() const noexcept { return visibleRows; }
    AppPresetBrowser* getPresetBrowser() const noexcept { return presetBrowser.get(); }
    const juce::ValueTree& getStyleNode() const noexcept { return styleNode; }

    void mouseMove (const juce::MouseEvent&) override {}
    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void parentHierarchyChanged() override;

protected:
    void nodePropertyChanged (const juce::Identifier& property) override;
    void sendDuplicateRequest (int compIndex) override;

private:
    void buttonClicked (juce::Button*) override;
    void scrollBarMoved (juce::ScrollBar*, double newRangeStart) override;
    void expansionListChanged() override;

    void setBoundsFromNode();
    void placePresetBrowser();
    void applyChildRouting();

    juce::ListenerList<Listener> listeners;
    std::unique_ptr<Listener> canvasListener;
    juce::ValueTree styleNode;
    juce::ResizableBorderComponent resizer { this, nullptr };
    juce::Rectangle<int> boundsAtPress;
    bool testMode = false;
    ExpansionManager expansionManager;
    juce::OwnedArray<juce::TextButton> entryButtons;
    int selectedEntry = -1;
    int scrollPosition = 0;
    int visibleRows = 0;
    juce::ScrollBar scrollBar { true };
    std::unique_ptr<AppPresetBrowser> presetBrowser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VExpansionBrowserDesign)
};
