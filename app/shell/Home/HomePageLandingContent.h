// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/Home/ProjectScan.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** What the home page scrolls: the hero card with the three buttons, and the card of recent
    projects found in the projects folder (read once, when built). A double click on a
    project's card raises `onProjectChosen` with its path. Paints with the current theme.
    Message thread. */
class HomePageLandingContent final : public juce::Component
{
public:
    explicit HomePageLandingContent (const juce::File& projectsFolder = ProjectScan::getDefaultProjectsFolder());

    /** Rescans the projects folder. */
    void refreshProjects();

    const std::vector<ProjectEntry>& getProjects() const noexcept { return projects; }

    std::function<void (const juce::String& path)> onProjectChosen;

    juce::TextButton newProjectButton { "New Project" }, openProjectButton { "Open Project" },
                     browseProjectsButton { "Browse Projects" };

    /** Where everything goes for content bounds `bounds`. */
    struct Layout
    {
        juce::Rectangle<int> hero, inner, projectsCard, projectsArea, newButton, openButton, browseButton;
        int gridTop = 0, columns = 1;

        juce::Rectangle<int> cardBounds (int index) const;
    };

    static Layout computeLayout (juce::Rectangle<int> bounds);

    static constexpr int cardWidth = 180, cardHeight = 120, columnPitch = 192, rowPitch = 132;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    void paintHero (juce::Graphics&, const Layout&);
    void paintProjects (juce::Graphics&, const Layout&);

    juce::File projectsFolder;
    std::vector<ProjectEntry> projects;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HomePageLandingContent)
};
