// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/Layout/NavButtons.h"

#include <functional>

/** The navigation bar under the top bar: one radio button per page, and the "Connect" and
    "Test" toggles at its right end. The lit page button is the page shown, whoever showed it:
    the hub tells the bar through `showPage`, which raises no callback. A page without a
    button of its own lights none. Message thread. */
class AppNavigation final : public juce::Component,
                            private ThemeChangeListener
{
public:
    AppNavigation();
    ~AppNavigation() override;

    std::function<void (int page)> onPageSelected;
    std::function<void (bool armed)> onConnectToggled;
    std::function<void (bool on)> onTestToggled;

    /** The page button for `page`, or null when the bar has none. */
    NavButton* getButtonForPage (int page) const;

    /** Lights the button of `page` and no other (none when the bar has no button for it),
        without raising `onPageSelected`. */
    void showPage (int page);

    /** Enables or disables the page's button (pages whose subsystem is missing). */
    void setPageAvailable (int page, bool available);

    juce::ToggleButton& getConnectButton() noexcept { return connectButton; }
    juce::ToggleButton& getTestButton() noexcept    { return testButton; }

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    void addNavButton (const juce::String& text, int page, const void* iconData, size_t iconSize);
    void themeChanged() override { repaint(); }

    juce::OwnedArray<NavButton> navButtons;
    juce::Array<int> buttonPages;   // the page of each button, in button order
    ConnectArmButton connectButton { "Connect" };
    NavToggleButton testButton { "Test" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppNavigation)
};
