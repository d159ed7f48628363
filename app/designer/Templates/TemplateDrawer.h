// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "designer/Templates/TemplateBrowser.h"

/** The collapsible strip at the foot of the GUI designer page that holds the template browser.
    Whether it is open survives restarts in "template_drawer_state.txt" ("1" or "0") in the
    folder GuiDesigner of the per-user Velmora folder. Message thread only. */
class TemplateDrawer final : public juce::Component
{
public:
    TemplateDrawer();
    ~TemplateDrawer() override;

    /** Opens or closes the drawer, stores the state and tells `onExpandedChanged`. */
    void toggle();

    bool isExpanded() const noexcept { return expanded; }
    TemplateBrowser& getBrowser() noexcept { return browser; }
    juce::TextButton& getToggleButton() noexcept { return toggleButton; }

    std::function<void (bool expanded)> onExpandedChanged;

    static juce::File getStateFile();

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void updateButtonText();

    juce::TextButton toggleButton;
    TemplateBrowser browser;
    bool expanded = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TemplateDrawer)
};
