// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/Dock/RightDockPanel.h"

namespace
{
    // Builds a dock of five tabbed pages and fills them with editor panels owned here and with
    // components handed in by the caller. Tab changes arrive as change messages, which also attach
    // the UI Editor's columns to their page. Two Connect buttons share one armed flag and one
    // mode, and refreshConnectButtons() derives their look from both. The content setters end in
    // resized(), which places everything from the tabs inwards.
    const juce::Colour pageColour { 0xff1a1a1a };
    const juce::Colour dockTabColour { 0xff222222 };

    constexpr int dockTabBarDepth = 28;
    constexpr int rightStripWidth = 60;
    constexpr int connectStripHeight = 36;
}

RightDockPanel::RightDockPanel()
    : uiEditorPage (pageColour), sampleEditorPage (pageColour), fxEditorPage (pageColour),
      synthEditorPage (pageColour), layersPage (pageColour)
{
    tabs.setTabBarDepth (dockTabBarDepth);

    auto& bar = tabs.getTabbedButtonBar();
    bar.setMinimumTabScaleFactor (0.5);
    bar.setColour (juce::TabbedButtonBar::tabOutlineColourId, juce::Colour (0xff3a3a3a));
    bar.setColour (juce::TabbedButtonBar::frontOutlineColourId, juce::Colour (0xffff9500));
    bar.setColour (juce::TabbedButtonBar::tabTextColourId, juce::Colour (0xffaaaaaa));
    bar.setColour (juce::TabbedButtonBar::frontTextColourId, juce::Colour (0xffff9500));

    // The order fixes the index that onDockTabChanged reports, from 0 for "Layers" to 4 for "Synth
    // Editor". The last argument, false, keeps the tab component from deleting the pages, which
    // belong to this panel.
    tabs.addTab ("Layers", dockTabColour, &layersPage, false);
    tabs.addTab ("UI Editor", dockTabColour, &uiEditorPage, false);
    tabs.addTab ("Sample Editor", dockTabColour, &sampleEditorPage, false);
    tabs.addTab ("FX Editor", dockTabColour, &fxEditorPage, false);
    tabs.addTab ("Synth Editor", dockTabColour, &synthEditorPage, false);

    addAndMakeVisible (tabs);
    bar.addChangeListener (this);

    // The bar chose tab 0 before anyone listened: deliver that first notice (asynchronously,
    // as every later one), which attaches the UI Editor's columns to their page.
    bar.sendChangeMessage();

    synthEditorPage.addAndMakeVisible (synthEditorPanel);
    fxEditorPage.addAndMakeVisible (fxEditorPanel);
    sampleEditorPage.addAndMakeVisible (sampleEditorColumns);

    sampleEditorPlaceholder.setText ("SELECT A SAMPLE TO EDIT PROPERTIES", juce::dontSendNotification);
    sampleEditorPlaceholder.setJustificationType (juce::Justification::centred);
    sampleEditorPlaceholder.setColour (juce::Label::textColourId, juce::Colour (0xff888888));
    sampleEditorPage.addAndMakeVisible (sampleEditorPlaceholder);

    for (auto* button : { &fxConnectButton, &synthConnectButton })
    {
        button->setButtonText ("Connect");
        // The button flips its own state before onClick runs, so handleConnectToggle() reads the
        // new state.
        button->setClickingTogglesState (true);
        button->onClick = [this, button] { handleConnectToggle (*button); };
    }

    fxEditorPage.addAndMakeVisible (fxConnectButton);
    synthEditorPage.addAndMakeVisible (synthConnectButton);

    // The callback is looked up at each click, so it may be set or replaced after construction.
    const auto forward = [this] (const juce::Identifier& parameter)
    {
        if (onParameterSelected)
            onParameterSelected (parameter);
    };
    fxEditorPanel.onParameterClicked = forward;
    synthEditorPanel.onParameterClicked = forward;

    // Holds because paint() fills the whole area with a solid colour.
    setOpaque (true);
}

RightDockPanel::~RightDockPanel()
{
    tabs.getTabbedButtonBar().removeChangeListener (this);
}

//==============================================================================
void RightDockPanel::setConnectArmed (bool shouldBeArmed)
{
    // Setting the current state again ends here, so the callback hears of real changes only.
    if (shouldBeArmed == connectArmed)
        return;

    connectArmed = shouldBeArmed;
    // The buttons are brought up to date before the callback runs, so it finds them matching the
    // state it is told.
    refreshConnectButtons();

    if (onConnectModeChanged)
        onConnectModeChanged (connectArmed, connectMode);
}

void RightDockPanel::setConnectMode (ConnectMode newMode)
{
    if (newMode == connectMode)
        return;

    connectMode = newMode;
    refreshConnectButtons();
}

void RightDockPanel::handleConnectToggle (juce::Button& clicked)
{
    if (updatingConnectButtons)
        return;

    // Read before the mode changes: setConnectMode() refreshes both buttons from `connectArmed`.
    // Clicking FX while disarmed in synth mode would otherwise switch the button off again, and
    // the click would be lost.
    const auto on = clicked.getToggleState();

    if (&clicked == &fxConnectButton)
        setConnectMode (ConnectMode::fxEditor);
    else if (&clicked == &synthConnectButton)
        setConnectMode (ConnectMode::synthEditor);

    // Comes after the mode, because the callback is given the mode along with the armed flag.
    setConnectArmed (on);
}

void RightDockPanel::refreshConnectButtons()
{
    // While this flag is set, handleConnectToggle() returns at once. The setter restores the old
    // value when the method ends.
    const juce::ScopedValueSetter<bool> updating (updatingConnectButtons, true);

    // At most one button is lit, the one that fits the mode; both are off when disarmed.
    fxConnectButton.setToggleState (connectArmed && connectMode == ConnectMode::fxEditor, juce::dontSendNotification);
    synthConnectButton.setToggleState (connectArmed && connectMode == ConnectMode::synthEditor, juce::dontSendNotification);
}

//==============================================================================
void RightDockPanel::setFXEditorPreset (const juce::ValueTree& presetTree)
{
    fxEditorPanel.setPresetState (presetTree);
}

void RightDockPanel::setSynthEditorPreset (const juce::ValueTree& presetTree)
{
    synthEditorPanel.setPresetState (presetTree);
}

void RightDockPanel::setUIEditorContent (juce::Component* top, int topHeight, juce::Component* second, int secondHeight,
                                         juce::Component* centre, juce::Component* bottom, int bottomHeight)
{
    uiEditorColumns.setContent (top, topHeight, second, secondHeight, centre, bottom, bottomHeight);
    resized();
}

void RightDockPanel::setSampleEditorContent (juce::Component* top, int topHeight, juce::Component* second,
                                             int secondHeight, juce::Component* centre, juce::Component* bottom,
                                             int bottomHeight)
{
    sampleEditorColumns.setContent (top, topHeight, second, secondHeight, centre, bottom, bottomHeight);

    // One component in any slot counts as content, whatever its height. The columns and the
    // placeholder are then shown in turn, never together.
    const auto hasContent = top != nullptr || second != nullptr || centre != nullptr || bottom != nullptr;

    sampleEditorColumns.setVisible (hasContent);
    sampleEditorPlaceholder.setVisible (! hasContent);

    resized();
}

void RightDockPanel::setLayersContent (juce::Component* content)
{
    if (content == layersContent.getComponent())
        return;

    layersContent = content;

    if (content != nullptr)
        layersPage.addAndMakeVisible (content);

    resized();
}

void RightDockPanel::setLayoutMode (int mode)
{
    layoutMode = mode;
    // Mode 2 alone shows the columns. This works before they have a parent, since the visibility
    // is kept in the component itself.
    uiEditorColumns.setVisible (mode == 2);
    resized();
}

//==============================================================================
void RightDockPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &tabs.getTabbedButtonBar())
        return;

    // True on the first notice, when the columns have no parent yet; later notices skip this step
    // unless the columns have been moved elsewhere.
    if (uiEditorColumns.getParentComponent() != &uiEditorPage)
    {
        if (auto* parent = uiEditorColumns.getParentComponent())
            parent->removeChildComponent (&uiEditorColumns);

        // addChildComponent() leaves the visibility alone, so what setLayoutMode() chose still
        // holds after attaching.
        uiEditorPage.addChildComponent (uiEditorColumns);
    }

    if (onDockTabChanged)
        onDockTabChanged (tabs.getCurrentTabIndex());

    // Columns attached just above have no proper bounds until this runs.
    resized();
}

//==============================================================================
void RightDockPanel::paint (juce::Graphics& g)
{
    g.fillAll (pageColour);
}

void RightDockPanel::layOutEditorPage (SolidPage& page, juce::Component& panel, juce::Button& connectButton)
{
    auto area = page.getLocalBounds();
    // On a page 300 wide and 500 high the strip takes 36, the button sits at y 468 with a size of
    // 284 by 28, and the panel gets the upper 464. On a page 20 high the strip takes all 20 and
    // the panel gets no height.
    const auto strip = juce::jmin (connectStripHeight, area.getHeight());

    connectButton.setBounds (area.getX() + 8, area.getBottom() - strip + 4, juce::jmax (0, area.getWidth() - 16),
                             juce::jmax (0, strip - 8));
    area.removeFromBottom (strip);
    panel.setBounds (area);
}

void RightDockPanel::resized()
{
    auto bounds = getLocalBounds();
    tabs.setVisible (true);
    // Keeps 60 pixels free at the right: a width of 360 leaves 300 for the tabs, and a width below
    // 60 leaves none. This goes first because the tabs size the pages, whose bounds the steps
    // below read.
    tabs.setBounds (bounds.withTrimmedRight (juce::jmin (rightStripWidth, bounds.getWidth())));

    // The columns have no parent until the first tab notice arrives, and a resize can come before
    // that.
    if (auto* parent = uiEditorColumns.getParentComponent())
        uiEditorColumns.setBounds (parent->getLocalBounds());

    sampleEditorColumns.setBounds (sampleEditorPage.getLocalBounds());
    sampleEditorPlaceholder.setBounds (sampleEditorPage.getLocalBounds().reduced (10));

    layOutEditorPage (fxEditorPage, fxEditorPanel, fxConnectButton);
    layOutEditorPage (synthEditorPage, synthEditorPanel, synthConnectButton);

    if (layersContent != nullptr)
        layersContent->setBounds (layersPage.getLocalBounds());

    for (auto* page : { &uiEditorPage, &sampleEditorPage, &fxEditorPage, &synthEditorPage, &layersPage })
    {
        page->colour = pageColour;
        // Setting the colour field draws nothing by itself, so each page is asked to repaint.
        page->repaint();
    }
}
