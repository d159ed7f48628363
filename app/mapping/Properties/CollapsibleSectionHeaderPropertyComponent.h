// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A clickable sub-section title inside a property panel section: an arrow (right when
    collapsed, down when open) at the right end of an orange title on a dark brown bar. A single
    click flips `collapsed`; every click then reports the title and the state to `onToggle`,
    which may delete this header (the panel rebuilds its rows): nothing of the header is used
    after the callback. Message thread. */
class CollapsibleSectionHeaderPropertyComponent : public juce::PropertyComponent
{
public:
    explicit CollapsibleSectionHeaderPropertyComponent (const juce::String& title);

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void refresh() override {}

    bool collapsed = false;
    std::function<void (const juce::String& title, bool isCollapsed)> onToggle;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CollapsibleSectionHeaderPropertyComponent)
};
