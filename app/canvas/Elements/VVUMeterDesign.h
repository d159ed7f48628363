// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "canvas/ElementBase/DesignElement.h"

class VVUMeter;

/** The design of a VUMETER node: the plug-in's film-strip meter (`VVUMeter`), with the VU
    meter's actions menu ("VU Meter Actions:") and the undo step "Move VU Meter".

    There is no live level at design time: the meter is fed its own `maxReading`, so in preview
    it shows the last frame and in design the first. A `frameHeight` of 0 or less, as a damaged
    file may hold, is taken as one pixel, as the face takes it, so nothing divides by it. It
    follows the preview only, and a right press also selects it. A strip missing everywhere
    gives an empty meter; the grey "Missing VU Meter Image" shows only before the first update.
    Message thread only; owned by the canvas.
*/
class VVUMeterDesign final : public DesignElement
{
public:
    /** What the canvas hears from a VU meter. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void duplicateRequested (int compIndex) = 0;
    };

    explicit VVUMeterDesign (const juce::ValueTree& node);
    ~VVUMeterDesign() override;

    /** The registry's maker: a VU meter with the canvas as its listener. */
    static std::unique_ptr<DesignElement> make (const juce::ValueTree& node, GUIView& canvas);

    void addListener (Listener* listener)    { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    /** Rebuilds the meter from the node and writes its bounds. */
    void update() override;
    void updateMeter() { update(); }

    /** Stores the flag (the canvas's preview); a change rebuilds the meter. */
    void setInteractive (bool shouldBeInteractive) override;
    void applyCanvasModes (bool previewMode, bool testMode) override;

    void setVUMeterIndex (int index) { setKindIndex (index); }

    /** The inner meter, or null before the first update. */
    VVUMeter* getMeter() const;

protected:
    void nodePropertyChanged (const juce::Identifier& property) override;
    void sendDuplicateRequest (int compIndex) override;
    void paintPlaceholder (juce::Graphics& g) override;

private:
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VVUMeterDesign)
};
