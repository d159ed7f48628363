// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Settings/SettingsPanel.h"

namespace
{
    // Builds the settings tabs, fills their pages with controls and lays them out by hand. These
    // values index both the pages array and the titles, so the three must keep one order. A resize
    // of the panel or of a page ends in layOutPages, which places every page's controls. The
    // device selector comes and goes with the panel's visibility, but is first made only after a
    // short delay.
    enum Tab : int { audioMidiTab = 0, uiTab, serviceTab, playgroundTab, sampleEditorTab, guiDesignerTab, fxEditorTab, synthEditorTab };

    const juce::Colour settingsTabColour (0xff222222);

    /** `area` reduced by `inset` on every side, or itself when that leaves nothing. */
    juce::Rectangle<int> insetOrWhole (juce::Rectangle<int> area, int inset)
    {
        // With an inset of 20, a 100 by 100 area becomes 60 by 60, while a 30 by 30 area would
        // shrink to nothing and is returned whole.
        const auto reduced = area.reduced (inset);
        return reduced.isEmpty() ? area : reduced;
    }
}

SettingsPanel::SettingsPanel (juce::AudioDeviceManager& manager)
    : deviceManager (manager)
{
    // 1-2. The tabs.
    tabs.setTabBarDepth (32);
    tabs.getTabbedButtonBar().setMinimumTabScaleFactor (0.7);
    tabs.setColour (juce::TabbedComponent::outlineColourId, juce::Colour (0xff3a3a3a));
    tabs.setColour (juce::TabbedButtonBar::frontOutlineColourId, juce::Colour (0xffff9500));
    tabs.setColour (juce::TabbedButtonBar::tabTextColourId, juce::Colour (0xffaaaaaa));
    tabs.setColour (juce::TabbedButtonBar::frontTextColourId, juce::Colour (0xffff9500));
    tabs.getTabbedButtonBar().addChangeListener (this);

    const char* titles[numTabs] = { "AUDIO/MIDI", "UI", serviceTabTitle, "Playground", "Sample Editor",
                                    "GUI Designer", "FX Editor", "Synth Editor" };

    for (int i = 0; i < numTabs; ++i)
    {
        // The callback is set before the page joins the tabs, so the first size they give it
        // already triggers a layout. The final false leaves ownership with the pages array; the
        // tabs must not delete members of this panel.
        pages[(size_t) i].onResize = [this] { layOutPages(); };
        tabs.addTab (titles[i], settingsTabColour, &pages[(size_t) i], false);
    }

    addAndMakeVisible (tabs);

    // 3. The placeholder tabs' controls.
    themeChoice.addItem ("Dark Theme", 1);
    themeChoice.addItem ("Light Theme", 2);
    themeChoice.addItem ("Custom", 3);
    pages[uiTab].addAndMakeVisible (themeChoice);

    scaleSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    scaleSlider.setRange (0.8, 1.5, 0.1);
    scaleSlider.setValue (1.0, juce::dontSendNotification);
    scaleSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 60, 20);
    pages[uiTab].addAndMakeVisible (scaleSlider);

    apiKeyEditor.setMultiLine (false);
    apiKeyEditor.setText ("Enter API Key...", false);
    apiKeyEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff2a2a2a));
    apiKeyEditor.setColour (juce::TextEditor::textColourId, juce::Colour (0xffcccccc));
    pages[serviceTab].addAndMakeVisible (apiKeyEditor);
    pages[serviceTab].addAndMakeVisible (autoDownloadToggle);
    pages[serviceTab].addAndMakeVisible (cachePreviewToggle);

    const int labelTabs[] = { playgroundTab, guiDesignerTab, fxEditorTab, synthEditorTab };

    // Label i belongs to the tab at labelTabs[i]; layOutPages relies on the same pairing when it
    // places the labels by index.
    for (size_t i = 0; i < underDevelopment.size(); ++i)
    {
        auto& label = underDevelopment[i];
        label.setText ("UNDER DEVELOPMENT", juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centred);
        label.setColour (juce::Label::textColourId, juce::Colour (0xff888888));
        pages[(size_t) labelTabs[i]].addAndMakeVisible (label);
    }

    // addChildComponent does not show the toggles, which matches advancedMode starting as false.
    for (auto* toggle : getSampleEditorToggles())
        pages[sampleEditorTab].addChildComponent (toggle);

    // 4. Advanced Mode shows the Sample Editor tab's toggles.
    advancedModeToggle.setColour (juce::ToggleButton::tickColourId, juce::Colour (0xffff9500));
    advancedModeToggle.onClick = [this]
    {
        advancedMode = advancedModeToggle.getToggleState();

        for (auto* toggle : getSampleEditorToggles())
            toggle->setVisible (advancedMode);

        // layOutPages skips hidden toggles, so ones that have just appeared need a new layout to
        // get their bounds.
        resized();
    };
    addAndMakeVisible (advancedModeToggle);

    AppTheme::get().addListener (this);

    // 5. The device selector comes a moment later, when the window is up, and only while the
    // page is shown (see visibilityChanged).
    juce::Timer::callAfterDelay (selectorDelayMilliseconds,
                                 [safe = juce::Component::SafePointer<SettingsPanel> (this)]
                                 {
                                     // The delayed call cannot be withdrawn, so the panel may be
                                     // deleted before it runs; the safe pointer is then null.
                                     if (safe == nullptr)
                                         return;

                                     // Recorded even while the panel is hidden, so that
                                     // visibilityChanged may make the selector at the next
                                     // showing. Before this point, showing the panel leaves that
                                     // to the timer.
                                     safe->selectorDelayPassed = true;

                                     if (safe->isVisible())
                                         safe->createDeviceSelector();
                                 });
}

void SettingsPanel::visibilityChanged()
{
    // The framework's selector polls the input level twenty times a second even while nobody
    // sees it: a hidden page has none, and gets a new one (showing the device as it is then)
    // when it is shown again.
    if (! isVisible())
        deviceSelector = nullptr;
    else if (selectorDelayPassed)
        createDeviceSelector();
}

// Both listener registrations are undone while the members still exist, so no theme or tab change
// can reach a half-destroyed panel. The selector goes while its page and the device manager it
// refers to are still there.
SettingsPanel::~SettingsPanel()
{
    AppTheme::get().removeListener (this);
    tabs.getTabbedButtonBar().removeChangeListener (this);
    setLookAndFeel (nullptr);
    deviceSelector = nullptr;
}

juce::Array<juce::ToggleButton*> SettingsPanel::getSampleEditorToggles()
{
    return { &advancedMapperToggle, &multiSelectToggle, &zoomControlsToggle };
}

// Does nothing when a selector exists, so the timer, visibilityChanged and outside callers may all
// call it in any order.
void SettingsPanel::createDeviceSelector()
{
    if (deviceSelector != nullptr)
        return;

    // Allows 0 to 2 inputs and exactly 2 outputs. The four flags show the MIDI inputs and the MIDI
    // output, list channels as stereo pairs and put the advanced options behind a button.
    deviceSelector = std::make_unique<juce::AudioDeviceSelectorComponent> (deviceManager, 0, 2, 2, 2,
                                                                           true, true, true, true);
    pages[audioMidiTab].addAndMakeVisible (*deviceSelector);
    // The new selector has no size yet, and adding it to the page does not resize the page, so the
    // layout is asked for here.
    layOutPages();
}

void SettingsPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    repaint();
}

void SettingsPanel::paint (juce::Graphics& g)
{
    g.fillAll (AppTheme::get().getColour (ThemeColour::background));
}

// In a 1000 by 700 panel the top strip is 40 high, the toggle gets its right 150 pixels less 5 on
// each side (140 by 30), and the tabs get the remaining 1000 by 660.
void SettingsPanel::resized()
{
    auto area = getLocalBounds();
    auto strip = area.removeFromTop (juce::jmin (40, area.getHeight()));
    advancedModeToggle.setBounds (strip.removeFromRight (juce::jmin (150, strip.getWidth())).reduced (5));
    tabs.setBounds (area);
    layOutPages();
}

void SettingsPanel::layOutPages()
{
    // Pages of tabs not shown keep the size they had; give them the shown page's size.
    const auto shown = pages[(size_t) juce::jmax (0, tabs.getCurrentTabIndex())].getBounds();

    // A page whose size changes here calls layOutPages again through onResize. The nesting ends
    // because setting an unchanged size raises no further resized call.
    for (auto& page : pages)
        if (! page.isVisible() && ! shown.isEmpty())
            page.setBounds (shown);

    auto pageArea = [this] (int tab) { return pages[(size_t) tab].getLocalBounds(); };

    if (deviceSelector != nullptr)
        deviceSelector->setBounds (pageArea (audioMidiTab).reduced (10));

    {
        // On a 600 by 400 page the inset leaves 560 by 360: the theme choice sits at y 20, 200
        // wide, and the slider right below it at y 60, 300 wide.
        auto ui = pageArea (uiTab).reduced (20);
        themeChoice.setBounds (ui.removeFromTop (juce::jmin (40, ui.getHeight())).withWidth (juce::jmin (200, ui.getWidth())));
        scaleSlider.setBounds (ui.removeFromTop (juce::jmin (40, ui.getHeight())).withWidth (juce::jmin (300, ui.getWidth())));
    }

    {
        auto service = pageArea (serviceTab).reduced (20);
        // Rows are cut off the top in turn, so their order here is their order on screen: with
        // enough height they start at y 20, 80 and 120. The jmin calls let rows shrink to nothing
        // on a small page.
        apiKeyEditor.setBounds (service.removeFromTop (juce::jmin (40, service.getHeight())));
        service.removeFromTop (juce::jmin (20, service.getHeight()));
        autoDownloadToggle.setBounds (service.removeFromTop (juce::jmin (30, service.getHeight())));
        service.removeFromTop (juce::jmin (10, service.getHeight()));
        cachePreviewToggle.setBounds (service.removeFromTop (juce::jmin (30, service.getHeight())));
    }

    underDevelopment[0].setBounds (insetOrWhole (pageArea (playgroundTab), 20));
    underDevelopment[1].setBounds (pageArea (guiDesignerTab));
    underDevelopment[2].setBounds (pageArea (fxEditorTab));
    underDevelopment[3].setBounds (pageArea (synthEditorTab));

    auto sampleEditor = pageArea (sampleEditorTab).reduced (20);

    // Hidden toggles take no space. With all three shown and enough height, they start at y 20, 65
    // and 110.
    for (auto* toggle : getSampleEditorToggles())
    {
        if (! toggle->isVisible())
            continue;

        toggle->setBounds (sampleEditor.removeFromTop (juce::jmin (35, sampleEditor.getHeight())));
        sampleEditor.removeFromTop (juce::jmin (10, sampleEditor.getHeight()));
    }
}
