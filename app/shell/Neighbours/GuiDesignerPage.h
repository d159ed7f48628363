// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/Neighbours/CenterCanvas.h"
#include "shell/Neighbours/ModuleBrowser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class PresetParameters;

/** What the hub needs of the GUI designer page and its design canvas.

    The designer is built by the hub over the project tree, the engine's instrument parameters
    and the shared keyboard state; the hub shows its component as page 1, hands it the current
    preset, lets its canvas draw itself into an image (the export screenshot) and sets the
    canvas callbacks it wires to the engine. Message thread only.
*/
class GuiDesignerPage
{
public:
    /** The design canvas of the page (GUIView). Each callback is raised only when set. */
    class Canvas
    {
    public:
        virtual ~Canvas() = default;

        /** The element numbers currently selected (1-based positions in the design). */
        virtual juce::Array<int> getSelection() const = 0;
        virtual void deselectAll() = 0;
        virtual void selectComponent (int elementNumber, bool toggle) = 0;
        virtual void updateCompIndices() = 0;
        virtual void refreshLayers() = 0;
        /** Draws the whole canvas into `target`, scaled when the picture's size is not the
            canvas's. */
        virtual void paintToImage (juce::Image& target) = 0;

        /** The largest side of a picture made of the canvas (the export's, a template's, the
            colour filter's): a face may be as large as design coordinates allow, a picture of
            it is drawn smaller instead of taking gigabytes. */
        static constexpr int largestPicture = 4096;
        virtual void setComponentLinkID (int elementNumber, const juce::String& linkText) = 0;
        virtual void copySelectedComponents() = 0;
        virtual void deleteSelectedComponents() = 0;
        virtual void selectAll() = 0;
        virtual void pasteComponents (int xOffset, int yOffset) = 0;

        /** Saves the selected elements as a GUI template; a canvas without templates does nothing. */
        virtual void saveSelectionAsTemplate() {}
        virtual void repaintCanvas() {}

        std::function<void (const juce::String& linkID, int elementNumber)> onComponentSelected;
        std::function<void (const juce::String& link, float value)> onKnobValueChanged;
        std::function<void (const juce::String& link, float value)> onFaderValueChanged;
        std::function<void (const juce::String& link, float value)> onParameterToggled;
        std::function<void (int presetIndex)> onPresetSelected;
        std::function<void (const juce::File&)> onFXPresetSelected;
    };

    virtual ~GuiDesignerPage() = default;

    virtual juce::Component& getComponent() = 0;

    /** The design canvas; null before the page has made one. */
    virtual Canvas* getCanvas() = 0;

    /** The project's GUI tree that the page edits. */
    virtual juce::ValueTree getGuiTree() = 0;

    /** Binds the page's parameter links to the preset (null for none) and repaints. */
    virtual void setCurrentPreset (PresetParameters* preset) = 0;

    /** The page's own command target, registered after the hub's; null when it has none. */
    virtual juce::ApplicationCommandTarget* getCommandTarget() = 0;

    /** The "Preview GUI Design" and "Test Mode" toggles, set together with notification. */
    virtual void setPreviewAndTestMode (bool on) = 0;

    /** Whether the face is being tried in test mode; a page made for a project starts without. */
    virtual bool isTestModeOn() const { return false; }

    // What the commands, the FX templates and the page switching ask of the page. A page
    // that lacks one of these does nothing for it.

    /** Duplicates the element numbered `selectedComp`. */
    virtual void duplicateSelectedComponent() {}

    /** Multiplies the canvas scale by `factor`, within 0.1 to 6. */
    virtual void zoomBy (float factor) { juce::ignoreUnused (factor); }
    virtual void zoomToFit() {}

    /** Asks the user, then removes every element of the design. */
    virtual void clearEverything() {}

    /** Removes every element of the design now, as one undo step (the caller has asked). */
    virtual void clearDesign() {}

    /** The project as the page would leave it when the face stops being tried: `project`
        itself, or a copy with test mode's untouched trial values given back (what saves write). */
    virtual juce::ValueTree withTrialValuesGivenBack (const juce::ValueTree& project) const { return project; }

    /** Add an element at (x, y); the linked ones get `linkName` and, when `caption` is not
        empty, a caption label below them. */
    virtual void addTextLabel (int x, int y, const juce::String& text) { juce::ignoreUnused (x, y, text); }
    virtual void addLinkedKnob (int x, int y, const juce::String& linkName, const juce::String& caption)   { juce::ignoreUnused (x, y, linkName, caption); }
    virtual void addLinkedFader (int x, int y, const juce::String& linkName, const juce::String& caption)  { juce::ignoreUnused (x, y, linkName, caption); }
    virtual void addLinkedButton (int x, int y, const juce::String& linkName, const juce::String& caption) { juce::ignoreUnused (x, y, linkName, caption); }

    /** Set while one of the pages that show the design (GUI Designer, FX Editor, Synth
        Editor) is shown, and whether the page lays out its own inspector column. */
    virtual void setPageShown (bool shown) { juce::ignoreUnused (shown); }
    virtual void setOwnInspectorShown (bool shown) { juce::ignoreUnused (shown); }
    /** The side area (where the page has one) shows its main content again instead of its
        alternate view; the hub asks for it whenever the dock's tab changes. */
    virtual void showSideAreaMainContent() {}

    /** A new centre canvas for an editor page, owned by that page; null when none is offered. */
    virtual std::unique_ptr<CenterCanvas> createCenterCanvas() { return nullptr; }

    /** A new tree of effect modules for the FX editor page, owned by it; null when none is offered. */
    virtual std::unique_ptr<ModuleBrowser> createModuleBrowser() { return nullptr; }
};
