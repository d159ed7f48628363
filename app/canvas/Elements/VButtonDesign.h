// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "canvas/ElementBase/DesignElement.h"

class VButton;

/** The design of a BUTTON node: the plug-in's two-image button (`VButton`) with the node's on
    and off images, the button's actions menu ("Button Actions:") and the undo step "Moving
    button". Without both images there is no control and the grey "Missing Button Images"
    shows.

    In preview and test mode a click records the button's new state in `toggleState` (joining
    the open undo step) and tells the canvas (`toggleClicked`), which shows or hides panels and
    browsers or passes the click on to the linked parameter. The parameter reaches the button
    the other way through `componentValue` (above 0.5 is on). Message thread only; owned by the
    canvas.
*/
class VButtonDesign final : public DesignElement
{
public:
    /** What the canvas hears from a button. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void duplicateRequested (int compIndex) = 0;
        virtual void toggleClicked (int compIndex, bool newState) = 0;
    };

    explicit VButtonDesign (const juce::ValueTree& node);
    ~VButtonDesign() override;

    /** The registry's maker: a button with the canvas as its listener. */
    static std::unique_ptr<DesignElement> make (const juce::ValueTree& node, GUIView& canvas);

    void addListener (Listener* listener)    { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    /** Rebuilds the button from the node (images, toggle mode, opacity, state) and writes its
        bounds (legacy `width` and `height` become `w` and `h`, without undo). */
    void update() override;
    void updateButton() { update(); }

    /** Shows the node's `toggleState` without a click. */
    void updateToggleState();

    void setButtonIndex (int index) { setKindIndex (index); }
    juce::String getOnImageName() const;
    juce::String getOffImageName() const;

    /** The inner button, or null while an image is missing. */
    VButton* getButton() const;

protected:
    void nodePropertyChanged (const juce::Identifier& property) override;
    void sendDuplicateRequest (int compIndex) override;
    void replaceAsset() override;
    void paintPlaceholder (juce::Graphics& g) override;

private:
    void buttonClicked();
    void applyAsset (const juce::File& file);

    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VButtonDesign)
};
