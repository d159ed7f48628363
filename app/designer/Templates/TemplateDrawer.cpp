// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Templates/TemplateDrawer.h"

#include "Utils/Platform.h"
#include "Utils/TextFile.h"

// Joins a toggle button to a template browser and remembers in a small text file whether the
// browser is shown. The flag `expanded` drives the button's text, the browser's visibility and the
// layout. The constructor takes it from the file, and toggle() flips it, applies it, stores it and
// then reports it.
TemplateDrawer::TemplateDrawer()
{
    // "1" or "0"; anything else (a larger file, one that is not text) leaves the drawer closed.
    if (const auto state = Velmora::TextFile::read (getStateFile(), 1024))
        expanded = state->trim() == "1";

    toggleButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff2a2a2a));
    toggleButton.onClick = [this] { toggle(); };
    updateButtonText();
    addAndMakeVisible (toggleButton);

    // Added without being shown, so the stored flag alone decides on the next line whether it
    // appears.
    addChildComponent (browser);
    browser.setVisible (expanded);
}

TemplateDrawer::~TemplateDrawer() = default;

juce::File TemplateDrawer::getStateFile()
{
    using Velmora::Platform::Folder;
    return Velmora::Platform::getFolder (Folder::userApplicationData)
        .getChildFile ("Velmora").getChildFile ("GuiDesigner").getChildFile ("template_drawer_state.txt");
}

void TemplateDrawer::updateButtonText()
{
    toggleButton.setButtonText (juce::String::fromUTF8 (expanded ? "Templates \xe2\x96\xbc" : "Templates \xe2\x96\xb2"));
}

void TemplateDrawer::toggle()
{
    expanded = ! expanded;
    updateButtonText();
    browser.setVisible (expanded);

    // A state that cannot be written only means the drawer opens closed next time.
    const auto state = getStateFile();
    state.getParentDirectory().createDirectory();
    Velmora::TextFile::write (state, expanded ? "1" : "0", "The drawer's state");

    // The drawer's own size has not changed, so the browser gets its bounds only through this call
    // when it opens.
    resized();

    if (onExpandedChanged)
        onExpandedChanged (expanded);
}

void TemplateDrawer::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1e1e1e));
    g.setColour (juce::Colour (0xff3a3a3a));
    g.fillRect (0, 0, getWidth(), 1);
}

void TemplateDrawer::resized()
{
    auto area = getLocalBounds();
    toggleButton.setBounds (area.removeFromTop (28).reduced (4, 2));

    // A closed browser keeps its old bounds; toggle() lays it out again on opening.
    if (expanded)
        browser.setBounds (area);
}
