// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "designer/Panels/FXTemplateItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A tile of the Templates tab: preview (or a "Preview" placeholder), name and description.
    A click reports its template; tiles are not dragged. Message thread. */
class TemplateGridItem final : public juce::Component
{
public:
    explicit TemplateGridItem (const FXTemplateItem& item);

    const FXTemplateItem& getTemplate() const noexcept { return item; }

    std::function<void (const FXTemplateItem&)> onClick;

    void paint (juce::Graphics&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override  { repaint(); }

private:
    FXTemplateItem item;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TemplateGridItem)
};
