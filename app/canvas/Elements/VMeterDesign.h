// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "canvas/ElementBase/DesignElement.h"

class VMeter;

/** The design of a METER node: the plug-in's two-image level meter (`VMeter`), with the
    meter's actions menu ("Meter Actions:") and the undo step "Move meter".

    There is no live level at design time: the meter is fed its own `maxReading`, so in preview
    it shows full scale, and in design it shows the whole on image. It follows the preview only
    (test mode leaves it selectable and movable), and a right press also selects it. Images
    missing everywhere give an empty meter; the grey "Missing Meter Images" shows only before
    the first update. Message thread only; owned by the canvas.
*/
class VMeterDesign final : public DesignElement
{
public:
    /** What the canvas hears from a meter. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void duplicateRequested (int compIndex) = 0;
    };

    explicit VMeterDesign (const juce::ValueTree& node);
    ~VMeterDesign() override;

    /** The registry's maker: a meter with the canvas as its listener. */
    static std::unique_ptr<DesignElement> make (const juce::ValueTree& node, GUIView& canvas);

    void addListener (Listener* listener)    { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    /** Rebuilds the meter from the node and writes its bounds. */
    void update() override;
    void updateMeter() { update(); }

    /** Stores the flag (the canvas's preview); a change rebuilds the meter. */
    void setInteractive (bool shouldBeInteractive) override;
    void applyCanvasModes (bool previewMode, bool testMode) override;

    void setMeterIndex (int index) { setKindIndex (index); }

    /** The inner meter, or null before the first update. */
    VMeter* getMeter() const;

protected:
    void nodePropertyChanged (const juce::Identifier& property) override;
    void sendDuplicateRequest (int compIndex) override;
    void paintPlaceholder (juce::Graphics& g) override;

private:
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VMeterDesign)
};
