// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas/Center/CenterCanvasView.h"

namespace
{
    /** Each colour channel divided by 1 + amount, alpha kept (the framework's darker). */
    juce::Colour darkened (juce::Colour colour, float amount) { return colour.darker (amount); }

    // The range is set before the value because a slider clips its value to the current range: in
    // the 0 to 10 of a fresh slider, 50 would end up as 10. The asynchronous notification reaches
    // listeners from the message loop, after the caller has the slider.
    std::unique_ptr<juce::Slider> makeSlider (juce::Slider::SliderStyle style)
    {
        auto slider = std::make_unique<juce::Slider> (style, juce::Slider::NoTextBox);
        slider->setRange (0.0, 100.0, 1.0);
        slider->setValue (50.0, juce::sendNotificationAsync);
        return slider;
    }
}

//==============================================================================
CenterCanvasView::PlacedComponent::PlacedComponent (const juce::String& itemType, const juce::String& name)
    : type (itemType), itemName (name)
{
}

void CenterCanvasView::PlacedComponent::mouseDown (const juce::MouseEvent& event)
{
    // Presses on the item's own area (not on its control) go to the canvas, which selects and
    // drags items.
    if (auto* canvas = findParentComponentOfClass<CenterCanvasView>())
        canvas->mouseDown (event.getEventRelativeTo (canvas));
}

// The framework sends a drag to the component that took the press, so an item has to pass on its
// drags as well as its presses. The canvas then moves its selected item by the offset it kept from
// the press.
void CenterCanvasView::PlacedComponent::mouseDrag (const juce::MouseEvent& event)
{
    if (auto* canvas = findParentComponentOfClass<CenterCanvasView>())
        canvas->mouseDrag (event.getEventRelativeTo (canvas));
}

// Changes this item's mark only. The canvas keeps the rule that one item at a time is selected, so
// selection goes through `selectComponent`, which also sets the canvas's own pointer.
void CenterCanvasView::PlacedComponent::setSelected (bool shouldBeSelected)
{
    selected = shouldBeSelected;
    repaint();
}

// Shared by the plain item and the items with a control. The fill covers the whole area, so it
// comes first, and the 2 px selection frame lies inside the bounds.
void CenterCanvasView::PlacedComponent::paintFrame (juce::Graphics& g)
{
    g.fillAll (themeColour (ThemeColour::text));

    if (selected)
    {
        g.setColour (themeColour (ThemeColour::navigationIcon).withAlpha (0.8f));
        g.drawRect (getLocalBounds(), 2);
    }
}

void CenterCanvasView::PlacedComponent::paint (juce::Graphics& g)
{
    paintFrame (g);
    g.setColour (themeColour (ThemeColour::navigationIcon));
    g.setFont (12.0f);
    g.drawText (type, getLocalBounds(), juce::Justification::centred, true);
}

// The item owns the control through `control`; adding it as a child only shows it and does not
// pass ownership to the framework.
CenterCanvasView::PlacedControl::PlacedControl (const juce::String& itemType, const juce::String& name,
                                                std::unique_ptr<juce::Component> child, int childInset)
    : PlacedComponent (itemType, name), control (std::move (child)), inset (childInset)
{
    addAndMakeVisible (*control);
}

// Leaves out the type text of the plain item, which would lie beneath the control. The control
// paints itself afterwards, over the frame.
void CenterCanvasView::PlacedControl::paint (juce::Graphics& g)
{
    paintFrame (g);
}

// With the default 80 x 80 item, an inset of 10 leaves a 60 x 60 control at (10, 10). An item 15
// px wide would give 15 - 20 = -5, which becomes 0.
void CenterCanvasView::PlacedControl::resized()
{
    // An inset larger than the item leaves the control without area, never a negative size.
    const auto w = juce::jmax (0, getWidth() - 2 * inset);
    const auto h = juce::jmax (0, getHeight() - 2 * inset);
    control->setBounds (inset, inset, w, h);
}

CenterCanvasView::PlacedKnob::PlacedKnob (const juce::String& name)
    : PlacedControl ("Knob", name, makeSlider (juce::Slider::RotaryHorizontalVerticalDrag), 10)
{
}

// Both types get the same control; the type text is handed on so that `getTypeName` still tells a
// fader from a slider.
CenterCanvasView::PlacedSlider::PlacedSlider (const juce::String& itemType, const juce::String& name)
    : PlacedControl (itemType, name, makeSlider (juce::Slider::LinearHorizontal), 10)
{
}

CenterCanvasView::PlacedButton::PlacedButton (const juce::String& name)
    : PlacedControl ("Button", name, std::make_unique<juce::TextButton> ("Button"), 5)
{
}

//==============================================================================
CenterCanvasView::CenterCanvasView()
{
    // The colours are looked up on each paint, so a theme change needs no more than the repaint in
    // `themeChanged`.
    AppTheme::get().addListener (this);
    setInterceptsMouseClicks (true, true);
}

CenterCanvasView::~CenterCanvasView()
{
    // Leaves the theme's listeners first, so no theme change can reach a canvas being taken apart.
    // The selection is cleared before the items it points into are deleted.
    AppTheme::get().removeListener (this);
    selectedItem = nullptr;
    items.clear();
}

// The comparison is case-sensitive: "knob" gives a plain item that draws the text "knob".
std::unique_ptr<CenterCanvasView::PlacedComponent> CenterCanvasView::createPlacedComponent (const juce::String& type,
                                                                                            const juce::String& name)
{
    if (type == "Knob")
        return std::make_unique<PlacedKnob> (name);

    if (type == "Slider" || type == "Fader")
        return std::make_unique<PlacedSlider> (type, name);

    if (type == "Button")
        return std::make_unique<PlacedButton> (name);

    return std::make_unique<PlacedComponent> (type, name);
}

juce::PopupMenu CenterCanvasView::createAddComponentMenu()
{
    juce::PopupMenu menu;

    // The choice arrives after this method has returned, when the canvas may be gone, hence the
    // safe pointer. `word` points to a string literal, which lives as long as the program, so
    // capturing the bare pointer is enough.
    for (const auto* word : { "Knob", "Slider", "Fader", "Button" })
        menu.addItem (word, [safe = juce::Component::SafePointer<CenterCanvasView> (this), word]
                            {
                                if (safe != nullptr)
                                    safe->addComponent (word, word);
                            });

    return menu;
}

void CenterCanvasView::showAddComponentMenu (juce::Point<int>)
{
    createAddComponentMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this));
}

void CenterCanvasView::addComponent (const juce::String& type, const juce::String& name)
{
    auto item = createPlacedComponent (type, name);

    if (item == nullptr)
        return;

    // On a 400 x 300 canvas the item goes to (200 - 40, 150 - 40) = (160, 110). Items added one
    // after another land on the same spot, the newest on top.
    item->setBounds (getWidth() / 2 - itemSize / 2, getHeight() / 2 - itemSize / 2, itemSize, itemSize);
    // The array takes ownership; `added` stays usable for as long as the item is in it.
    auto* added = items.add (std::move (item));
    addAndMakeVisible (*added);
    resized();
    repaint();   // the hint leaves with the first item

    // Selecting comes before the report of the addition, so a page hears `onComponentSelected`
    // first and `onComponentAdded` second.
    selectComponent (items.getLast());

    if (onComponentAdded)
        onComponentAdded (added);
}

// Null only clears the selection and calls nobody. Selecting the item that is already selected
// runs the callback again.
void CenterCanvasView::selectComponent (PlacedComponent* item)
{
    deselectAll();
    selectedItem = item;

    if (item == nullptr)
        return;

    item->setSelected (true);

    if (onComponentSelected)
        onComponentSelected (item);
}

void CenterCanvasView::deselectAll()
{
    for (auto* item : items)
        item->setSelected (false);

    selectedItem = nullptr;
}

// The array order matches the drawing order because `addComponent` appends to both the array and
// the children. Item bounds are relative to the canvas, as `position` must be.
CenterCanvasView::PlacedComponent* CenterCanvasView::findItemAt (juce::Point<int> position) const
{
    // Later items lie on top of earlier ones: the press belongs to the one the user sees.
    for (int i = items.size(); --i >= 0;)
        if (items.getUnchecked (i)->getBounds().contains (position))
            return items.getUnchecked (i);

    return nullptr;
}

//==============================================================================
void CenterCanvasView::mouseDown (const juce::MouseEvent& event)
{
    const auto position = event.getEventRelativeTo (this).getPosition();

    if (auto* item = findItemAt (position))
    {
        // The offset keeps the grabbed point under the mouse. An item at (160, 110) pressed at
        // (200, 130) gives (40, 20); dragging to (210, 150) then puts its corner at (170, 130).
        // The menu is not shown for a press on an item, whichever button is used.
        selectComponent (item);
        dragOffset = position - item->getPosition();
        return;
    }

    deselectAll();

    if (event.mods.isPopupMenu())
        showAddComponentMenu (event.getScreenPosition());
}

void CenterCanvasView::mouseDrag (const juce::MouseEvent& event)
{
    // A press on the empty canvas has cleared the selection, so a drag that starts there moves
    // nothing.
    if (selectedItem == nullptr || ! event.mods.isLeftButtonDown())
        return;

    selectedItem->setTopLeftPosition (event.getEventRelativeTo (this).getPosition() - dragOffset);
    repaint();
}

void CenterCanvasView::resized()
{
    // Items keep their own bounds.
}

void CenterCanvasView::paint (juce::Graphics& g)
{
    g.fillAll (darkened (themeColour (ThemeColour::text), 0.3f));

    g.setColour (themeColour (ThemeColour::selection).withAlpha (0.1f));

    for (int x = 0; x < getWidth(); x += gridSpacing)
        g.drawVerticalLine (x, 0.0f, (float) getHeight());

    for (int y = 0; y < getHeight(); y += gridSpacing)
        g.drawHorizontalLine (y, 0.0f, (float) getWidth());

    // The hint is drawn last, over the grid, and only while there are no items.
    if (items.isEmpty())
    {
        g.setColour (themeColour (ThemeColour::navigationIcon).withAlpha (0.3f));
        g.setFont (20.0f);
        g.drawText ("Drag components from browser", getLocalBounds(), juce::Justification::centred, true);
    }
}
