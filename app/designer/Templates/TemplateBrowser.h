// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The list of the GUI templates saved in the templates folder (".vlmraTemplate" files), each
    with its thumbnail and name. A row is dragged onto the design canvas, which pastes the
    template; a right click offers to delete it.

    The list is read at construction, on "Refresh", after a deletion and whenever
    `onTemplatesChanged` is called (the canvas calls it after saving a template). Message
    thread only.
*/
class TemplateBrowser final : public juce::Component,
                              public juce::DragAndDropContainer,
                              private juce::ListBoxModel
{
public:
    TemplateBrowser();
    ~TemplateBrowser() override;

    /** One hook for the whole class: the program installs it to refresh the drawer's browser. */
    static std::function<void()> onTemplatesChanged;

    void refreshTemplateList();

    const juce::Array<juce::File>& getTemplateFiles() const noexcept { return templateFiles; }
    const juce::Array<juce::Image>& getThumbnails() const noexcept { return thumbnails; }
    juce::ListBox& getList() noexcept { return list; }

    /** What a drag of `row` carries (void for a row that does not exist). */
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;

    /** The delete question for a row; the answer arrives later. */
    void confirmDeleteTemplate (int row);

    /** The row's file and thumbnail go; the list is read again. */
    void deleteTemplate (const juce::File& file);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;

    juce::Label title { {}, "Templates" };
    juce::TextButton refreshButton { "Refresh" };
    juce::ListBox list { "Templates", this };
    juce::Array<juce::File> templateFiles;
    juce::Array<juce::Image> thumbnails;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TemplateBrowser)
};
