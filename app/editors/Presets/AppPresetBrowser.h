// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GUI/DialogStyleConfig.h"
#include "Parameters/InstrumentParameters.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>

/** The desktop program's preset browser: an overlay that lists the open instrument's presets
    in four linked lists (categories, folders, tags, presets), filters them by a search text
    and a tag, creates presets, user categories and folders, and edits a preset's metadata
    (name, category, folder, tags), all stored on the PRESET and INSTRUMENT trees.

    The look comes from the "presetBrowser..." properties of a DIALOGSTYLES node: the one
    given at construction (the designer element's), else the project's own under the
    INSTRUMENT tree's parent. Style changes there restyle the browser at once.

    The creator sizes, adds and shows it; the browser hides itself on its close button or a
    click outside its body and never deletes itself. The category, folder, tag and preset
    selections live only here and are reset to the instrument's selected preset by every
    refresh. Message thread only.
*/
class AppPresetBrowser : public juce::Component,
                         private InstrumentParameters::Listener,
                         private juce::ValueTree::Listener
{
public:
    AppPresetBrowser (InstrumentParameters& instrument, juce::ValueTree styleSource);
    ~AppPresetBrowser() override;

    /** Run after the browser has hidden itself. */
    std::function<void()> onClose;

    /** Rebuilds every list from the instrument and reselects the selected preset's place. */
    void refreshLists();
    void filterPresets();
    void filterTagList();
    void categorySelected (int row, const juce::String& folderToSelect);

    /** Adds a preset with that metadata; an empty or "ALL" category or an empty folder
        takes the one shown. The new preset becomes the instrument's current preset. */
    void createPresetInCurrentLocation (const juce::String& name, const juce::String& category,
                                        const juce::String& folder, const juce::String& tags);

    /** Stores a preset's metadata; empty texts are replaced (a unique "New Preset" name,
        "USER", "General"), never refused. */
    void savePresetMetadata (PresetParameters* preset, const juce::String& name, const juce::String& category,
                             const juce::String& folder, const juce::String& tags);

    /** "Save Metadata": the four metadata editors' texts, trimmed, stored on the selected
        preset (nothing without one). */
    void saveSelectedPresetMetadata();

    /** Opens the "Edit Preset" dialog for a row of the preset list (a double click). */
    void editPresetMetadata (int row);

    void loadDialogStyles();
    void applyDialogStyles();

    /** The visible body, in the browser's coordinates. */
    juce::Rectangle<int> getDialogBounds() const;
    /** The category, folder, tag and preset columns of an area, left to right (a hidden
        column is empty). */
    juce::Array<juce::Rectangle<int>> getColumnBounds (juce::Rectangle<int> area) const;

    // What the lists show, for the hub's tests and tools.
    const juce::StringArray& getCategories() const noexcept { return categories; }
    const juce::StringArray& getFolders() const noexcept { return folders; }
    const juce::StringArray& getAllTags() const noexcept { return allTags; }
    const juce::StringArray& getVisibleTags() const noexcept { return visibleTags; }
    juce::StringArray getPresetRowNames() const;
    const juce::Array<int>& getFilteredIndices() const noexcept { return filteredIndices; }
    const juce::String& getCurrentCategory() const noexcept { return currentCategory; }
    const juce::String& getCurrentFolder() const noexcept { return currentFolder; }
    const juce::String& getActiveTag() const noexcept { return activeTag; }
    int getSelectedPresetIndex() const noexcept { return selectedPresetIndex; }
    const DialogStyleConfig& getStyles() const noexcept { return styles; }
    juce::StringArray getTagsOfPreset (int presetIndex) const;

    juce::ListBox& getCategoryList() noexcept { return *categoryListBox; }
    juce::ListBox& getFolderList() noexcept { return *folderListBox; }
    juce::ListBox& getTagList() noexcept { return *tagListBox; }
    juce::ListBox& getPresetList() noexcept { return *presetListBox; }
    juce::TextEditor& getSearchBox() noexcept { return searchBox; }
    juce::TextEditor& getTagSearchBox() noexcept { return tagSearchBox; }
    juce::Label& getSelectedPresetLabel() noexcept { return selectedPresetLabel; }
    juce::TextButton& getButton (const juce::String& text);
    juce::TextEditor& getMetadataEditor (int index);

    /** The dialog waiting for an answer ("Edit Preset", "New Category", "New Folder"), or null. */
    juce::AlertWindow* getPendingDialog() const noexcept { return pendingDialog.get(); }

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    class TextListModel;
    class CategoryListModel;
    class FolderListModel;
    class TagListModel;
    class PresetListModel;

    void presetNameChanged() override { refreshLists(); }
    void presetSelected (int) override { refreshLists(); }
    void presetAdded (int) override { refreshLists(); }
    void presetRemoved (int) override { refreshLists(); }
    void presetOrderChanged() override { refreshLists(); }
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    void categoryRowSelected (int row);
    void folderRowSelected (int row);
    void tagRowSelected (int row);
    void presetRowSelected (int row);
    void updateSelectedPresetDetails();
    void hideBrowser();
    void paintRow (juce::Graphics& g, const juce::String& text, int width, int height,
                   bool selected, float selectedAlpha) const;

    /** "New Category" / "New Folder": asks for a name (an empty or `reserved` one takes a
        unique default), adds it to the instrument's user list and shows it. */
    void showNewNameDialog (const juce::String& kind, const juce::StringArray& taken,
                            const juce::Identifier& property, juce::String& current, const juce::String& reserved);
    void showDialog (std::unique_ptr<juce::AlertWindow> dialog, std::function<void (juce::AlertWindow&, int)> onResult);

    juce::String getEffectiveCategory() const;
    juce::String getEffectiveFolder() const;
    PresetParameters* getPreset (int index) const;
    juce::StringArray getUserList (const juce::Identifier& property) const;
    void addToUserList (const juce::Identifier& property, const juce::String& value);
    /** Writes a preset's category, folder and tags and lists the category and folder as the user's. */
    void storePresetPlace (juce::ValueTree& state, const juce::String& category, const juce::String& folder,
                           const juce::String& tags);
    juce::String makeUniquePresetName (const juce::String& base) const;
    juce::ValueTree findProjectDialogStyles() const;

    InstrumentParameters& instrument;

    std::unique_ptr<juce::ListBox> categoryListBox, folderListBox, tagListBox, presetListBox;
    std::unique_ptr<CategoryListModel> categoryModel;
    std::unique_ptr<FolderListModel> folderModel;
    std::unique_ptr<TagListModel> tagModel;
    std::unique_ptr<PresetListModel> presetModel;

    juce::ValueTree styleSource;
    juce::ValueTree styleTree;

    juce::TextEditor searchBox, tagSearchBox, presetNameEditor, categoryEditor, folderEditor, tagsEditor;
    juce::Label selectedPresetLabel;
    juce::TextButton closeButton { "X" }, newPresetButton { "New Preset" }, newCategoryButton { "New Category" },
        newFolderButton { "New Folder" }, saveMetadataButton { "Save Metadata" }, clearTagButton { "Clear Tag" };

    juce::StringArray categories, folders, allTags, visibleTags;

    std::map<juce::String, juce::StringArray> categoryFolders;
    std::map<juce::String, std::map<juce::String, juce::Array<int>>> categoryFolderPresets;
    std::map<juce::String, std::map<juce::String, juce::StringArray>> categoryFolderPresetNames;
    std::map<int, juce::StringArray> tagsByPreset;

    juce::String currentCategory, currentFolder, activeTag;
    juce::Array<int> filteredIndices;
    int selectedPresetIndex = -1;
    DialogStyleConfig styles;
    bool isUpdatingTagList = false;

    std::unique_ptr<juce::AlertWindow> pendingDialog;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppPresetBrowser)
};
