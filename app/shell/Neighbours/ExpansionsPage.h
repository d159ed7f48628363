// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class Expansion;

/** What the hub needs of the Expansions page: the expansion browser, built over the hub's
    expansion manager and the engine's instrument parameters, shown in the hub's expansions
    container. Message thread only. */
class ExpansionsPage
{
public:
    virtual ~ExpansionsPage() = default;

    virtual juce::Component& getComponent() = 0;

    /** Raised with the chosen expansion, or null for none, after the page has set the
        manager's selected index. */
    std::function<void (Expansion* chosen)> onExpansionChosen;
};
