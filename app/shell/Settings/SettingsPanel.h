// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/Theme/AppTheme.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <memory>

/** The Settings page: eight tabs, of which only the first acts. "AUDIO/MIDI" holds the
    framework's device selector over the program's one device manager, so a chosen device,
    channel pair, rate, buffer size or MIDI input takes effect at once (the hub stores the
    device state when the program closes). The selector exists only while the page is visible:
    it polls the input level even when nobody sees it. The other tabs show their controls but change and
    store nothing. Message thread.
*/
class SettingsPanel final : public juce::Component,
                            private juce::ChangeListener,
                            private ThemeChangeListener
{
public:
    static constexpr int numTabs = 8;
    static constexpr int selectorDelayMilliseconds = 50;

    explicit SettingsPanel (juce::AudioDeviceManager& deviceManager);
    ~SettingsPanel() override;

    juce::TabbedComponent& getTabs() noexcept { return tabs; }

    /** Null until the selector has been made (shortly after construction, once the panel is
        visible) and again while the panel is hidden. */
    juce::AudioDeviceSelectorComponent* getDeviceSelector() noexcept { return deviceSelector.get(); }

    /** Makes the device selector now if it has not been made yet. */
    void createDeviceSelector();

    juce::ToggleButton& getAdvancedModeToggle() noexcept { return advancedModeToggle; }
    bool isAdvancedMode() const noexcept { return advancedMode; }
    juce::Array<juce::ToggleButton*> getSampleEditorToggles();

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;

    /** The title of the online preset and sample service's tab. */
    static constexpr const char* serviceTabTitle = "SOUND LIBRARY";

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void themeChanged() override { repaint(); }

    juce::AudioDeviceManager& deviceManager;
    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtTop };
    /** A tab's page: lays the panel out again whenever the tabs give it its size. */
    struct TabPage final : juce::Component
    {
        std::function<void()> onResize;
        void resized() override { if (onResize) onResize(); }
    };

    void layOutPages();

    std::array<TabPage, numTabs> pages;
    std::unique_ptr<juce::AudioDeviceSelectorComponent> deviceSelector;
    bool selectorDelayPassed = false;

    juce::ToggleButton advancedModeToggle { "Advanced Mode" };
    bool advancedMode = false;

    juce::ComboBox themeChoice;
    juce::Slider scaleSlider;

    juce::TextEditor apiKeyEditor;
    juce::ToggleButton autoDownloadToggle { "Auto-download samples" };
    juce::ToggleButton cachePreviewToggle { "Cache preview files" };

    juce::ToggleButton advancedMapperToggle { "Show Advanced Sample Mapper" };
    juce::ToggleButton multiSelectToggle { "Enable Multi-Select (Ctrl+Drag)" };
    juce::ToggleButton zoomControlsToggle { "Show Zoom Controls" };

    std::array<juce::Label, 4> underDevelopment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsPanel)
};
