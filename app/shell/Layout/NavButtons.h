// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/Theme/AppTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A page button of the navigation bar: an icon whose black parts take the theme's icon (or,
    while on, accent) colour, and its text. Paints with the current theme. Message thread. */
class NavButton final : public juce::Button,   // the framework's button is already a tooltip client
                        private ThemeChangeListener
{
public:
    /** `iconSvg` may be null (no icon). */
    NavButton (const juce::String& text, const void* iconSvg, size_t iconSize);
    ~NavButton() override;

    bool hasIcon() const noexcept { return icon != nullptr; }

private:
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    void themeChanged() override { repaint(); }

    std::unique_ptr<juce::Drawable> icon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NavButton)
};

/** A text toggle of the navigation bar ("Test"). */
class NavToggleButton : public juce::ToggleButton,
                        private ThemeChangeListener
{
public:
    explicit NavToggleButton (const juce::String& text);
    ~NavToggleButton() override;

protected:
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    void paintToggle (juce::Graphics&, bool highlighted);

private:
    void themeChanged() override { repaint(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NavToggleButton)
};

/** The navigation bar's "Connect" toggle: a NavToggleButton outlined in green while armed. */
class ConnectArmButton final : public NavToggleButton
{
public:
    using NavToggleButton::NavToggleButton;

private:
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
};
