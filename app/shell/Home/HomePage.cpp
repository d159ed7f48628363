// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Home/HomePage.h"

#include "shell/Theme/AppTheme.h"

// Wraps the landing content in a viewport and passes its button clicks on through `onNewProject`
// and `onOpenProject`, which are looked up at click time and may be unset.
HomePage::HomePage (const juce::File& projectsFolder) : content (projectsFolder)
{
    setOpaque (true);
    viewport.setScrollBarsShown (true, false, false, false);
    viewport.setScrollBarThickness (10);
    // False: `content` is a member, so the viewport must not delete it.
    viewport.setViewedComponent (&content, false);
    addAndMakeVisible (viewport);

    content.newProjectButton.onClick = [this]
    {
        if (onNewProject)
            onNewProject();
    };

    for (auto* button : { &content.openProjectButton, &content.browseProjectsButton })
        button->onClick = [this]
        {
            if (onOpenProject)
                onOpenProject();
        };
}

void HomePage::paint (juce::Graphics& g)
{
    g.fillAll (AppTheme::get().getColour (ThemeColour::background));
}

void HomePage::resized()
{
    viewport.setBounds (getLocalBounds());
    content.setBounds (0, 0, viewport.getWidth(), contentHeight);
}
