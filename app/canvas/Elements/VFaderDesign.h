// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "canvas/ElementBase/DesignElement.h"

class VFader;

/** The design of a FADER node: the plug-in's vertical fader (`VFader`) with the node's cap
    image, the fader's actions menu ("Fader Actions:") and the undo step "Moving fader".

    A fader is built whether or not its image is found: without one the control draws its own
    plain fader, so the grey "Missing Fader Image" shows only while no control exists. A linked
    fader writes its moves in preview and test mode into `componentValue` without undo; a value
    written from outside only sets the fader. The canvas places the element (the update writes
    no bounds). Message thread only; owned by the canvas.
*/
class VFaderDesign final : public DesignElement
{
public:
    /** What the canvas hears from a fader. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void duplicateRequested (int compIndex) = 0;
        virtual void componentMoved (int compIndex, juce::Point<int> delta, bool commandDown) = 0;
    };

    explicit VFaderDesign (const juce::ValueTree& node);
    ~VFaderDesign() override;

    /** The registry's maker: a fader with the canvas as its listener. */
    static std::unique_ptr<DesignElement> make (const juce::ValueTree& node, GUIView& canvas);

    void addListener (Listener* listener)    { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    /** Rebuilds the fader from the node: image, opacity and link. */
    void update() override;
    void updateFader() { update(); }

    /** Shows a value without telling anyone (the way back from the linked parameter). */
    void setSliderValue (float value);

    void setFaderIndex (int index) { setKindIndex (index); }
    juce::String getFaderImageName() const;

    /** The inner fader, or null before the first update. */
    VFader* getFader() const;

protected:
    void nodePropertyChanged (const juce::Identifier& property) override;
    void sendDuplicateRequest (int compIndex) override;
    void sendMoved (int compIndex, juce::Point<int> delta, bool commandDown) override;
    void paintPlaceholder (juce::Graphics& g) override;

private:
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VFaderDesign)
};
