// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/Neighbours/CenterCanvas.h"
#include "shell/Theme/AppTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The working area in the middle of the FX and synth editor pages: a sketch surface,
    unrelated to the GUI tree, on which the user adds knobs, sliders, faders and buttons from a
    right-click menu, selects one with a click and drags it around. The owning page hears of
    every addition and selection (the hub's `CenterCanvas` callbacks) and shows the item's
    properties. Nothing placed here is stored.

    Items lie over the canvas; presses on an item's own area reach the canvas, which selects
    and drags them, while presses on an item's control (slider, button) work that control.
    Where items overlap, a press selects the one drawn on top.

    Owned by the editor page that asked the designer for it; message thread only.
*/
class CenterCanvasView final : public CenterCanvas,
                               private ThemeChangeListener
{
public:
    /** One item: its type text, its name and whether it is selected. Items of types without a
        control draw their type. */
    class PlacedComponent : public juce::Component,
                            public CenterCanvas::PlacedComponent
    {
    public:
        PlacedComponent (const juce::String& type, const juce::String& name);

        juce::String getTypeName() const override { return type; }
        juce::Rectangle<int> getPlacedBounds() const override { return getBounds(); }
        const juce::String& getItemName() const noexcept { return itemName; }

        bool isSelected() const noexcept { return selected; }
        void setSelected (bool shouldBeSelected);

        void paint (juce::Graphics&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;

    protected:
        void paintFrame (juce::Graphics&);

    private:
        juce::String type, itemName;
        bool selected = false;
    };

    /** An item with one framework control as its child, inset from its edge. */
    class PlacedControl : public PlacedComponent
    {
    public:
        PlacedControl (const juce::String& type, const juce::String& name, std::unique_ptr<juce::Component> control, int inset);

        juce::Component& getControl() noexcept { return *control; }

        void paint (juce::Graphics&) override;
        void resized() override;

    private:
        std::unique_ptr<juce::Component> control;
        int inset;
    };

    /** "Knob": a rotary slider 0..100 in steps of 1 at 50, no text box, inset 10 px. */
    class PlacedKnob final : public PlacedControl
    {
    public:
        explicit PlacedKnob (const juce::String& name);
    };

    /** "Slider" and "Fader": a horizontal slider 0..100 in steps of 1 at 50, inset 10 px. */
    class PlacedSlider final : public PlacedControl
    {
    public:
        PlacedSlider (const juce::String& type, const juce::String& name);
    };

    /** "Button": a text button "Button", inset 5 px. */
    class PlacedButton final : public PlacedControl
    {
    public:
        explicit PlacedButton (const juce::String& name);
    };

    static constexpr int itemSize = 80;
    static constexpr int gridSpacing = 20;

    CenterCanvasView();
    ~CenterCanvasView() override;

    /** The add menu ("Knob", "Slider", "Fader", "Button"), shown over the canvas; the position
        is not used. */
    void showAddComponentMenu (juce::Point<int> screenPosition);
    juce::PopupMenu createAddComponentMenu();

    /** Makes an item of `type` named `name`, places it 80 x 80 at the canvas centre, selects
        it and reports it as added. */
    void addComponent (const juce::String& type, const juce::String& name);

    /** The item for a type (by exact name; any other type gives a plain item). */
    static std::unique_ptr<PlacedComponent> createPlacedComponent (const juce::String& type, const juce::String& name);

    void selectComponent (PlacedComponent* item);
    void deselectAll();

    int getNumItems() const noexcept { return items.size(); }
    PlacedComponent* getItem (int index) const noexcept { return items[index]; }
    PlacedComponent* getSelectedItem() const noexcept { return selectedItem; }

    /** The topmost item whose bounds hold `position` (canvas coordinates), or null. */
    PlacedComponent* findItemAt (juce::Point<int> position) const;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void themeChanged() override { repaint(); }

    juce::OwnedArray<PlacedComponent> items;
    PlacedComponent* selectedItem = nullptr;
    juce::Point<int> dragOffset;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CenterCanvasView)
};
