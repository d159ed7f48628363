// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "designer/Modules/ModuleSetCatalogue.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** One module set of the Modules tab: name, description, component count and a "C" badge for
    sets meant for a container. Dragging it onto the canvas creates all its controls. Message
    thread. */
class ModuleListItem final : public juce::Component
{
public:
    explicit ModuleListItem (const ModuleSetInfo& info);

    const ModuleSetInfo& getInfo() const noexcept { return info; }

    /** What a drag carries: "source" "FXModuleBrowser", "moduleId" (the set's name),
        "category", "hasContainer" and "components" (an array of parameter identifiers). */
    juce::var createDragDescription() const;

    void paint (juce::Graphics&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override  { repaint(); }

private:
    ModuleSetInfo info;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModuleListItem)
};
