// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Layout/ClosedWindowRepaint.h"

#include <algorithm>

// Keeps a list of the program's other visible windows and listens to each one until it hides or is
// deleted. A focus change adds newly shown windows to the list; a hide or deletion takes the
// window off it and repaints the windows that lay under its area. The main window is only compared
// against, so that it is never followed.
ClosedWindowRepaint::ClosedWindowRepaint (juce::Component& mainWindow) : window (mainWindow)
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

ClosedWindowRepaint::~ClosedWindowRepaint()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);

    // Windows may have gone already, which leaves their safe pointers null.
    for (auto& other : followed)
        if (other != nullptr)
            other->removeComponentListener (this);
}

void ClosedWindowRepaint::followOtherWindows()
{
    followed.removeIf ([] (const auto& other) { return other == nullptr; });

    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* other = desktop.getComponent (i);

        // Skipping windows already in the list keeps one entry for each, however often the focus
        // changes.
        if (other == nullptr || other == &window || ! other->isVisible()
            || std::any_of (followed.begin(), followed.end(), [other] (const auto& entry) { return entry == other; }))
            continue;

        other->addComponentListener (this);
        followed.add (other);
    }
}

void ClosedWindowRepaint::componentVisibilityChanged (juce::Component& other)
{
    // This is called for showing as well as hiding; only hiding uncovers anything.
    if (! other.isVisible())
        uncovered (other);
}

void ClosedWindowRepaint::componentBeingDeleted (juce::Component& other)
{
    uncovered (other);
}

void ClosedWindowRepaint::uncovered (juce::Component& other)
{
    // A window that is merely hidden is dropped too; once shown again, it is picked up at the next
    // focus change.
    other.removeComponentListener (this);
    followed.removeIf ([&other] (const auto& entry) { return entry == &other || entry == nullptr; });

    // Whichever windows lay beneath it (the main window, a dialog under its progress window).
    const auto area = other.getScreenBounds();
    auto& desktop = juce::Desktop::getInstance();

    // The area is in screen coordinates and is converted for each window: one at (100, 100)
    // repaints an area at (300, 200) from its own (200, 100).
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* beneath = desktop.getComponent (i); beneath != nullptr && beneath != &other && beneath->isShowing())
            beneath->repaint (beneath->getLocalArea (nullptr, area));
}
