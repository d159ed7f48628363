// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "canvas/ElementBase/DesignElement.h"

namespace Velmora::DSP { class VisualEQProcessor; }
namespace Velmora::GUI { class VisualEQComponentGL; }

/** The design of a VisualEQ node: the visual EQ display (`VisualEQComponentGL`) bound to the
    visual EQ of the engine the program runs, so the designer sees the real response curve and
    spectra and, in preview or test mode, drags band handles and double-clicks to add bands
    that the engine hears at once.

    It reads its display options and colours from the node, moves and resizes itself (no undo,
    no snapping, at least 100 x 80 px) and offers its own actions menu ("Visual EQ Actions:"),
    without a layer submenu. Every band the user edits or adds keeps its record under the node
    (VisualEQ > ParametricEQ > Band), so the bands come back when the project opens again.

    The canvas places nothing here: the element writes its own bounds. It finds the engine
    through the hub around the canvas (DesignerHost) whenever it lands in a new parent, and
    stays unbound without one. Owned by the canvas; message thread only.
*/
class VisualEQDesign final : public DesignElement
{
public:
    /** What the canvas hears from a visual EQ. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void duplicateRequested (int compIndex) = 0;
    };

    /** Menu item ids. */
    enum MenuItem
    {
        itemDuplicate = 1, itemRemove, itemToggleOpenGL, itemToggleSpectrum, itemToggleSpectrogram,
        itemToggleGlow, itemToggleGradient, itemParametricMode, itemGraphicMode, itemBothModes
    };

    static constexpr int minimumWidth = 100, minimumHeight = 80;

    explicit VisualEQDesign (const juce::ValueTree& node);
    ~VisualEQDesign() override;

    /** The registry's maker: a visual EQ with the canvas as its listener. */
    static std::unique_ptr<DesignElement> make (const juce::ValueTree& node, GUIView& canvas);

    void addListener (Listener* listener)    { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    /** Creates the display on first use (options, OpenGL switch and bounds from the node),
        otherwise applies the mouse routing, the processor and the options again. */
    void updateVisualEQ();
    void update() override { updateVisualEQ(); }
    void initialiseOnCanvas() override;

    /** In test mode the display takes the mouse (band handles, double-clicks) and the element
        none; otherwise the element takes every click on its area. */
    void setTestMode (bool shouldBeInTestMode);
    bool isInTestMode() const noexcept { return testMode; }
    void applyCanvasModes (bool previewMode, bool testMode) override;
    void setClickable (bool clickable) override;

    /** Binds the display to the processor's parametric and graphic EQs and both analysers
        (null unbinds). The processor must outlive the element or be unbound first. */
    void setVisualEQProcessor (Velmora::DSP::VisualEQProcessor* processor);
    Velmora::DSP::VisualEQProcessor* getVisualEQProcessor() const noexcept { return processor; }

    /** The thirteen display options from the node (defaults where absent), then the colours. */
    void updateOptions();
    /** The four colour texts of the node that are not empty. */
    void updateColours();

    /** Clamps to the parent, keeps at least 100 x 80 px, writes `x`, `y`, `w`, `h` without
        undo and takes the bounds. */
    void applyBounds (juce::Rectangle<int> bounds, juce::UndoManager* undo = nullptr);

    /** The display's double-click: appends a bell band (frequency and gain limited to the
        display's range, q 1) and its record. Nothing without a processor. */
    void addBandAt (juce::Point<float> frequencyAndGain);

    /** The display's drag of band `bandIndex`: brings the band records in line with the EQ. */
    void bandChanged (int bandIndex);

    juce::PopupMenu createVisualEQMenu() const;
    void handleVisualEQMenuResult (int result, int compIndex);

    Velmora::GUI::VisualEQComponentGL* getDisplay() const;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void parentHierarchyChanged() override;

protected:
    void nodePropertyChanged (const juce::Identifier& property) override;
    void sendDuplicateRequest (int compIndex) override;
    bool innerControlTakesMouse() const override { return testMode; }

private:
    void applyMouseRouting();
    void bindProcessorFromHost();
    void toggleFlag (const juce::Identifier& property, bool defaultValue);

    juce::ListenerList<Listener> listeners;
    Velmora::DSP::VisualEQProcessor* processor = nullptr;
    bool testMode = false;
    bool layerClickable = true;
    juce::Rectangle<int> boundsAtPress;
    juce::Point<int> pressPosition;
    juce::ResizableBorderComponent::Zone zoneAtPress;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VisualEQDesign)
};
