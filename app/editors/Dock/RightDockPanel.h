// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editors/Dock/DockColumnLayout.h"
#include "editors/FxPanel/FXEditorPanel.h"
#include "editors/SynthPanel/SynthEditorPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The column at the right edge of the program's window: one tab component with the pages
    "Layers", "UI Editor", "Sample Editor", "FX Editor" and "Synth Editor" (indices 0 to 4).

    The dock owns the FX and synth editor panels; everything else it shows belongs to its caller
    (the hub), which hands in the page contents, the PRESET tree being edited, and selects tabs
    through `tabs`. It also holds the editors' connect mode: a "Connect" toggle under each editor
    panel arms it for that panel, and row clicks of either panel are reported through
    `onParameterSelected`. At most one toggle is lit, and none while disarmed.

    Message thread only.
*/
class RightDockPanel : public juce::Component,
                       private juce::ChangeListener
{
public:
    enum class ConnectMode : int { none = 0, fxEditor = 1, synthEditor = 2 };

    enum TabIndex : int { layersTab = 0, uiEditorTab, sampleEditorTab, fxEditorTab, synthEditorTab };

    /** A page filled with one colour. */
    class SolidPage : public juce::Component
    {
    public:
        explicit SolidPage (juce::Colour fill) : colour (fill) { setOpaque (true); }
        void paint (juce::Graphics& g) override { g.fillAll (colour); }

        juce::Colour colour;
    };

    RightDockPanel();
    ~RightDockPanel() override;

    std::function<void (int newTabIndex)> onDockTabChanged;
    /** Assigned by the hub (hides the dock); the dock itself has no control that raises it. */
    std::function<void()> onToggleVisibility;
    std::function<void (const juce::Identifier& parameter)> onParameterSelected;
    std::function<void (bool armed, ConnectMode mode)> onConnectModeChanged;

    /** Arms or disarms connect mode; raises `onConnectModeChanged` when the state changes. */
    void setConnectArmed (bool shouldBeArmed);
    /** Chooses which panel's toggle shows the armed state; raises nothing. */
    void setConnectMode (ConnectMode newMode);
    bool isConnectArmed() const noexcept { return connectArmed; }
    ConnectMode getConnectMode() const noexcept { return connectMode; }

    void setFXEditorPreset (const juce::ValueTree& presetTree);
    void setSynthEditorPreset (const juce::ValueTree& presetTree);

    void setUIEditorContent (juce::Component* top, int topHeight, juce::Component* second, int secondHeight,
                             juce::Component* centre, juce::Component* bottom, int bottomHeight);
    /** As the UI Editor's; with all four null the page shows "SELECT A SAMPLE TO EDIT PROPERTIES". */
    void setSampleEditorContent (juce::Component* top, int topHeight, juce::Component* second, int secondHeight,
                                 juce::Component* centre, juce::Component* bottom, int bottomHeight);
    /** Shows `content` on the Layers page. The component shown before stays where it is until
        its owner deletes it. */
    void setLayersContent (juce::Component* content);
    /** The UI Editor columns show only in mode 2. */
    void setLayoutMode (int mode);

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int initialPreferredWidth = 460;

    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtTop };
    SolidPage uiEditorPage, sampleEditorPage, fxEditorPage, synthEditorPage, layersPage;
    DockColumnLayout uiEditorColumns, sampleEditorColumns;
    int layoutMode = 0;
    int preferredWidth = initialPreferredWidth;
    FXEditorPanel fxEditorPanel;
    SynthEditorPanel synthEditorPanel;
    juce::ToggleButton fxConnectButton, synthConnectButton;
    juce::Label sampleEditorPlaceholder;

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void handleConnectToggle (juce::Button& clicked);
    void refreshConnectButtons();
    void layOutEditorPage (SolidPage& page, juce::Component& panel, juce::Button& connectButton);

    juce::Component::SafePointer<juce::Component> layersContent;
    bool connectArmed = false;
    ConnectMode connectMode = ConnectMode::none;
    bool updatingConnectButtons = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RightDockPanel)
};
