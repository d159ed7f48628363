// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mapping/SampleBrowser/SampleBrowser.h"

/** The model of the sample browser's file list: one row per listed audio file. Clicks, the
    selection and drags are handed back to the panel. */
class SampleBrowser::FileListModel final : public juce::ListBoxModel
{
public:
    static constexpr int rowHeight = 24;

    explicit FileListModel (SampleBrowser& owner) : browser (&owner) {}

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool isSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& event) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent& event) override;
    void selectedRowsChanged (int lastRowSelected) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rowsToDescribe) override;

private:
    SampleBrowser* browser;
};

/** The sample browser's file list: a plain list box over its model. */
class SampleBrowser::FileListBox final : public juce::ListBox
{
public:
    explicit FileListBox (FileListModel& model) : juce::ListBox ("Sample files", &model) {}
};
