// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/Theme/AppTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The band at the top of the window: the program's name and version, and the "New", "Open",
    "Save" and "Export Plugin" buttons. Each button raises its callback when set. Message
    thread. */
class AppTopBar final : public juce::Component,
                        private ThemeChangeListener
{
public:
    AppTopBar();
    ~AppTopBar() override;

    std::function<void()> onNew, onOpen, onSave, onExport;

    /** What "Export Plugin" raises while `onExport` is not set (the hub opens its export form). */
    std::function<void()> onExportForm;

    juce::Label& getVersionLabel() noexcept { return versionLabel; }
    juce::TextButton& getNewButton() noexcept    { return newButton; }
    juce::TextButton& getOpenButton() noexcept   { return openButton; }
    juce::TextButton& getSaveButton() noexcept   { return saveButton; }
    juce::TextButton& getExportButton() noexcept { return exportButton; }

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    void themeChanged() override { repaint(); }

    juce::Label versionLabel;
    juce::TextButton newButton { "New" }, openButton { "Open" }, saveButton { "Save" }, exportButton { "Export Plugin" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppTopBar)
};
