// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playground/Playground.h"

/** The Playground's project list: five sample project names, filtered by the search field as
    the user types (ignoring case), and a "Browse Files" view that hides the list. Choosing a
    row reports the filtered name through `onProjectSelected`. No file stands behind a name. */
class Playground::ProjectSidebar final : public juce::Component,
                                         private juce::ListBoxModel
{
public:
    static constexpr juce::uint32 backgroundArgb = 0xff15191e, borderArgb = 0xff181d25, infoArgb = 0xff9099aa;
    static constexpr int rowHeight = 24;

    ProjectSidebar();
    ~ProjectSidebar() override;

    std::function<void (const juce::String&)> onProjectSelected;

    /** The filtered names become every name holding the filter text, ignoring case (all
        names for an empty filter), in list order; the list follows. */
    void refreshProjectList();

    const juce::StringArray& getProjectNames() const noexcept  { return projectNames; }
    const juce::StringArray& getFilteredNames() const noexcept { return filteredNames; }
    bool isBrowsing() const noexcept { return browsing; }

    juce::Label& getTitleLabel() noexcept          { return titleLabel; }
    juce::TextEditor& getSearchField() noexcept    { return searchField; }
    juce::TextButton& getBrowseButton() noexcept   { return browseButton; }
    juce::ListBox& getListBox() noexcept           { return listBox; }
    juce::OwnedArray<juce::Label>& getInfoLabels() noexcept { return infoLabels; }
    const juce::WildcardFileFilter& getAudioFileFilter() const noexcept { return audioFileFilter; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;

    void toggleBrowsing();

    juce::Label titleLabel;
    juce::TextEditor searchField;
    juce::TextButton browseButton { "Browse Files" };
    juce::OwnedArray<juce::Label> infoLabels;
    juce::ListBox listBox;
    juce::WildcardFileFilter audioFileFilter { "*.wav;*.aiff;*.mp3;*.flac;*.ogg", "*", "Audio Files" };

    juce::StringArray projectNames { "Velmora Demo", "Granular Study", "FX Sandbox", "Hybrid Keys", "Chill Set" };
    juce::StringArray filteredNames;
    juce::String filterText;
    bool browsing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProjectSidebar)
};
