// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "canvas/ElementBase/DesignElement.h"

class VKnob;

/** The design of a KNOB node: the plug-in's film-strip knob (`VKnob`) over the node's strip
    image, with the knob's actions menu ("Knob Actions:") and the orange "KNOB" placeholder
    while no image is found. A drag opens the undo step "Moving knob".

    A linked knob (`linkID` other than empty and "No Link") writes its turns in preview and test
    mode into `componentValue`, without undo; a `componentValue` written from outside only sets
    the knob, so the two never echo. Message thread only; owned by the canvas.
*/
class VKnobDesign final : public DesignElement
{
public:
    /** What the canvas hears from a knob. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void duplicateRequested (int compIndex) = 0;
        virtual void componentMoved (int compIndex, juce::Point<int> delta, bool commandDown) = 0;
    };

    explicit VKnobDesign (const juce::ValueTree& node);
    ~VKnobDesign() override;

    /** The registry's maker: a knob with the canvas as its listener. */
    static std::unique_ptr<DesignElement> make (const juce::ValueTree& node, GUIView& canvas);

    void addListener (Listener* listener)    { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    /** Rebuilds the knob from the node: image, opacity, link, and bounds (legacy `width` and
        `height` become `w` and `h`, without undo). */
    void update() override;
    void updateKnob() { update(); }

    /** Shows a value without telling anyone (the way back from the linked parameter). */
    void setSliderValue (float value);

    void setKnobIndex (int index) { setKindIndex (index); }
    juce::String getStripImageName() const;

    /** The inner knob, or null while no image was found. */
    VKnob* getKnob() const;

protected:
    void nodePropertyChanged (const juce::Identifier& property) override;
    void sendDuplicateRequest (int compIndex) override;
    void sendMoved (int compIndex, juce::Point<int> delta, bool commandDown) override;
    void replaceAsset() override;
    void paintPlaceholder (juce::Graphics& g) override;

private:
    void applyAsset (const juce::File& file);

    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VKnobDesign)
};
