// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** What the hub needs of the side panel on the left of the editor pages ("Assets /
    Components"): it frames one content component at a time, which the hub picks on every page
    switch, can show a notice that a page's panel is unfinished, and asks its owner to hide it.
    Message thread only. */
class AssetBrowserPanel
{
public:
    virtual ~AssetBrowserPanel() = default;

    virtual juce::Component& getComponent() = 0;

    /** Shows `content` (null for none) in the panel; the previous content is taken out of it. */
    virtual void setContent (juce::Component* content) = 0;

    /** Adds or removes the beta-notice line under the panel's header. */
    virtual void setBetaNotice (bool shown) = 0;
    virtual bool hasBetaNotice() const = 0;

    /** Raised by the panel's "Hide" button. */
    std::function<void()> onToggleVisibility;
};
