// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "designer/Components/ComponentCatalogue.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** One entry of the Components tab: an icon for its kind, its name and its parameter. Dragging
    it onto the design canvas creates that control linked to the parameter. Message thread. */
class DraggableComponentItem final : public juce::Component
{
public:
    explicit DraggableComponentItem (const ComponentInfo& info);

    const ComponentInfo& getInfo() const noexcept { return info; }

    /** What a drag of this entry carries: "source" "FXComponentBrowser", "componentType",
        "linkedParameter", "name" and "category". */
    juce::var createDragDescription() const;

    void paint (juce::Graphics&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override  { repaint(); }

private:
    ComponentInfo info;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DraggableComponentItem)
};
