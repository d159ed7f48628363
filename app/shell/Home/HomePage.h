// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/Home/HomePageLandingContent.h"

/** Page 0: the landing content, 700 pixels high, in a vertically scrolling viewport. The hub
    builds it again after every project load, which rescans the projects folder. Message
    thread. */
class HomePage final : public juce::Component
{
public:
    static constexpr int contentHeight = 700;

    explicit HomePage (const juce::File& projectsFolder = ProjectScan::getDefaultProjectsFolder());

    std::function<void()> onNewProject, onOpenProject;

    HomePageLandingContent& getContent() noexcept { return content; }
    juce::Viewport& getViewport() noexcept { return viewport; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::Viewport viewport;
    HomePageLandingContent content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HomePage)
};
