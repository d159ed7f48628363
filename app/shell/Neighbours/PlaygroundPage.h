// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class AudioModuleManager;

/** What the hub needs of the Playground test page: its component (page 6), and its engine,
    which renders the open project by calling the engine host's block function from its own
    audio callback. Message thread only. */
class PlaygroundPage
{
public:
    virtual ~PlaygroundPage() = default;

    virtual juce::Component& getComponent() = 0;

    /** The engine host the page's engine renders through (not owned; null to detach). */
    virtual void setEngineHost (AudioModuleManager* engineHost) = 0;
};
