// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/Presets/AppPresetBrowser.h"
#include "editors/Presets/PresetBrowserDialogs.h"
#include "editors/Presets/PresetBrowserLayout.h"

#include "GUI/DialogKeyboard.h"
#include "Parameters/Identifiers.h"
#include "Parameters/PresetMetadata.h"

namespace
{
    // Used twice: to read the browser's values out of the style tree and to tell which property
    // changes there concern it.
    const juce::Identifier stylePrefix { "presetBrowser" };
    const juce::Colour placeholderTextColour { 0xff808080 };

    /** What the metadata editors and the dialog offer for a preset. A preset without a
        category offers the category it is listed under, so saving it unchanged keeps it
        there. */
    struct OfferedMetadata
    {
        explicit OfferedMetadata (const juce::ValueTree& preset)
            : category (PresetMetadata::getListedCategory (preset)),
              folder (PresetMetadata::getListedFolder (preset)),
              tags (preset.getProperty (IDs::presetTags).toString())
        {
        }

        juce::String category, folder, tags;
    };
}

//==============================================================================
/** The rows of one list and what a pick in it does; the four lists differ only in those. */
class AppPresetBrowser::TextListModel : public juce::ListBoxModel
{
public:
    // The reaction is a pointer to a member function of the browser, so one model class can serve
    // lists that react differently.
    TextListModel (AppPresetBrowser& o, void (AppPresetBrowser::*select) (int), float alpha)
        : owner (&o), onSelect (select), selectedAlpha (alpha) {}

    int getNumRows() override { return rows.size(); }

    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override
    {
        // A ListBox may ask for rows past the end of the list to fill its visible area, so the
        // index is checked before the text is read.
        if (juce::isPositiveAndBelow (row, rows.size()))
            owner->paintRow (g, rows[row], width, height, selected, selectedAlpha);
    }

    // The row is -1 when the selection was cleared. The reactions treat that differently: category
    // and folder ignore it, the tag list drops the active tag, and the preset list drops the
    // selected preset.
    void selectedRowsChanged (int lastRowSelected) override { (owner->*onSelect) (lastRowSelected); }

    AppPresetBrowser* owner;
    void (AppPresetBrowser::*onSelect) (int);
    // Opacity of the fill behind a selected row, passed on to paintRow.
    float selectedAlpha;
    // The model's own copy of the texts. After assigning it, call updateContent on the list box,
    // which otherwise does not know that the number of rows changed.
    juce::StringArray rows;
};

class AppPresetBrowser::CategoryListModel : public TextListModel
{
public:
    explicit CategoryListModel (AppPresetBrowser& o) : TextListModel (o, &AppPresetBrowser::categoryRowSelected, 0.3f) {}
};

class AppPresetBrowser::FolderListModel : public TextListModel
{
public:
    explicit FolderListModel (AppPresetBrowser& o) : TextListModel (o, &AppPresetBrowser::folderRowSelected, 0.3f) {}
};

class AppPresetBrowser::TagListModel : public TextListModel
{
public:
    explicit TagListModel (AppPresetBrowser& o) : TextListModel (o, &AppPresetBrowser::tagRowSelected, 0.35f) {}
};

/** `rows` holds the preset names, parallel to the browser's `filteredIndices`. */
class AppPresetBrowser::PresetListModel : public TextListModel
{
public:
    explicit PresetListModel (AppPresetBrowser& o) : TextListModel (o, &AppPresetBrowser::presetRowSelected, 0.3f) {}
    // The row is a position in the filtered list; editPresetMetadata turns it into an instrument
    // index.
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override { owner->editPresetMetadata (row); }
};

//==============================================================================
AppPresetBrowser::AppPresetBrowser (InstrumentParameters& i, juce::ValueTree source)
    : instrument (i), styleSource (std::move (source))
{
    setOpaque (false);
    // Only fills the style values. They can be applied once the list boxes below exist, because
    // applyDialogStyles dereferences them.
    loadDialogStyles();

    // Each model is made before its list box, whose constructor takes the pointer. The list box
    // does not own the model.
    categoryModel = std::make_unique<CategoryListModel> (*this);
    categoryListBox = std::make_unique<juce::ListBox> ("Categories", categoryModel.get());
    folderModel = std::make_unique<FolderListModel> (*this);
    folderListBox = std::make_unique<juce::ListBox> ("Folders", folderModel.get());
    tagModel = std::make_unique<TagListModel> (*this);
    tagListBox = std::make_unique<juce::ListBox> ("Tags", tagModel.get());
    presetModel = std::make_unique<PresetListModel> (*this);
    presetListBox = std::make_unique<juce::ListBox> ("Presets", presetModel.get());

    for (auto* list : { categoryListBox.get(), folderListBox.get(), tagListBox.get(), presetListBox.get() })
    {
        list->setOutlineThickness (1);
        addAndMakeVisible (*list);
    }

    searchBox.setTextToShowWhenEmpty ("Search presets...", placeholderTextColour);
    searchBox.onTextChange = [this] { filterPresets(); };
    tagSearchBox.setTextToShowWhenEmpty ("Filter by tag...", placeholderTextColour);
    tagSearchBox.onTextChange = [this] { filterTagList(); };
    addAndMakeVisible (searchBox);
    addAndMakeVisible (tagSearchBox);

    closeButton.onClick = [this] { hideBrowser(); };
    newPresetButton.onClick = [this]
    {
        // The active tag goes to the new preset as well, so the preset passes the tag filter and
        // shows up in the list straight away.
        createPresetInCurrentLocation (makeUniquePresetName ("New Preset"), getEffectiveCategory(),
                                       getEffectiveFolder(), activeTag);
    };
    newCategoryButton.onClick = [this]
    {
        // currentCategory is handed over by reference: the dialog's answer writes the new name
        // into it.
        showNewNameDialog ("Category", categories, IDs::userPresetCategories, currentCategory, PresetMetadata::allCategory);
    };
    newFolderButton.onClick = [this]
    {
        showNewNameDialog ("Folder", folders, IDs::userPresetFolders, currentFolder, {});
    };
    saveMetadataButton.onClick = [this] { saveSelectedPresetMetadata(); };
    clearTagButton.onClick = [this]
    {
        // The tag is cleared here and not left to the list: an active tag that the tag search
        // hides has no selected row, so deselecting would report nothing and the filter would stay
        // on.
        activeTag.clear();
        tagListBox->deselectAllRows();
        filterPresets();
    };

    for (auto* button : { &closeButton, &newPresetButton, &newCategoryButton, &newFolderButton, &saveMetadataButton, &clearTagButton })
        addAndMakeVisible (*button);

    const std::pair<juce::TextEditor*, const char*> metadataEditors[] = {
        { &presetNameEditor, "Preset Name" }, { &categoryEditor, "Category" },
        { &folderEditor, "Folder" }, { &tagsEditor, "Tags (comma separated)" }
    };

    for (const auto& [editor, hint] : metadataEditors)
    {
        editor->setTextToShowWhenEmpty (hint, placeholderTextColour);
        addAndMakeVisible (*editor);
    }

    selectedPresetLabel.setText ("No preset selected", juce::dontSendNotification);
    addAndMakeVisible (selectedPresetLabel);

    applyDialogStyles();

    instrument.addListener (this);

    // Without a style source of its own the browser follows the project's style node and creates
    // it when absent, so that styles written there later are noticed. An instrument state without
    // a parent leaves styleTree invalid, and the defaults stay.
    if (styleSource.isValid())
        styleTree = styleSource;
    else if (auto project = instrument.getInstrumentState().getParent(); project.isValid())
        styleTree = project.getOrCreateChildWithName (IDs::DIALOGSTYLES, nullptr);

    // JUCE ties a listener to the ValueTree object it was added to, not to the node, so it has to
    // be registered on the member and not on a temporary copy.
    if (styleTree.isValid())
        styleTree.addListener (this);

    // Comes last, because it fills and selects rows in the list boxes and writes to the metadata
    // editors set up above.
    refreshLists();
}

AppPresetBrowser::~AppPresetBrowser()
{
    // The listeners go first, so no change of a tree can reach the browser while its parts are
    // being taken down.
    if (styleTree.isValid())
        styleTree.removeListener (this);

    styleTree = {};
    instrument.removeListener (this);

    // The lists outlive their models: detach them so nothing reaches a deleted model.
    for (auto* list : { categoryListBox.get(), folderListBox.get(), tagListBox.get(), presetListBox.get() })
        list->setModel (nullptr);
}

//==============================================================================
juce::ValueTree AppPresetBrowser::findProjectDialogStyles() const
{
    // No checks are needed on the way: a state without a parent gives an invalid tree, and looking
    // for a child in that gives an invalid tree again. Unlike the constructor, this lookup does
    // not create the node.
    return instrument.getInstrumentState().getParent().getChildWithName (IDs::DIALOGSTYLES);
}

void AppPresetBrowser::loadDialogStyles()
{
    // Starting from the defaults keeps values of an earlier load from surviving when there is no
    // style tree to read.
    styles = {};
    const auto tree = styleSource.isValid() ? styleSource : findProjectDialogStyles();

    if (tree.isValid())
        styles.loadFromState (tree, stylePrefix.toString());
}

// Pushes the loaded styles into the child components. It runs at construction and again after each
// style change, so it must stay repeatable. The list boxes have to exist before the first call.
void AppPresetBrowser::applyDialogStyles()
{
    const std::pair<juce::ListBox*, int> lists[] = {
        { categoryListBox.get(), styles.categoryRowHeight }, { folderListBox.get(), styles.folderRowHeight },
        { tagListBox.get(), styles.tagRowHeight }, { presetListBox.get(), styles.presetRowHeight }
    };

    for (const auto& [list, rowHeight] : lists)
    {
        // A zero or negative row height from a damaged style would make the list unusable.
        list->setRowHeight (juce::jmax (1, rowHeight));
        list->setColour (juce::ListBox::backgroundColourId, styles.inputBackgroundColor);
        list->setColour (juce::ListBox::outlineColourId, styles.inputBorderColor);
        list->updateContent();
        list->repaint();
    }

    for (auto* editor : { &searchBox, &tagSearchBox, &presetNameEditor, &categoryEditor, &folderEditor, &tagsEditor })
    {
        editor->setColour (juce::TextEditor::backgroundColourId, styles.inputBackgroundColor);
        editor->setColour (juce::TextEditor::outlineColourId, styles.inputBorderColor);
        editor->setColour (juce::TextEditor::textColourId, styles.textColor);
        // The text colour set above applies to text entered from now on; what the editor already
        // holds has to be recoloured separately.
        editor->applyColourToAllText (styles.textColor);
        editor->repaint();
    }

    selectedPresetLabel.setColour (juce::Label::textColourId, styles.textColor.withAlpha (0.9f));

    for (auto* button : { &closeButton, &newPresetButton, &newCategoryButton, &newFolderButton, &saveMetadataButton, &clearTagButton })
    {
        button->setColour (juce::TextButton::buttonColourId, styles.buttonColorNormal);
        button->setColour (juce::TextButton::textColourOffId, styles.buttonTextColor);
        button->setColour (juce::TextButton::textColourOnId, styles.buttonTextColor);
        button->repaint();
    }

    // Column visibility, button visibility and sizes come from the styles too, so the layout is
    // redone even though the bounds did not change.
    resized();
    repaint();
}

void AppPresetBrowser::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // A listener on a tree also hears changes in its child nodes. Only properties set on the style
    // node itself, with this browser's prefix, cause a reload; each such change reloads the whole
    // set.
    if (styleTree.isValid() && tree == styleTree && property.toString().startsWith (stylePrefix.toString()))
    {
        loadDialogStyles();
        applyDialogStyles();
    }
}

//==============================================================================
void AppPresetBrowser::refreshLists()
{
    categories.clear();
    folders.clear();
    allTags.clear();
    categoryFolders.clear();
    categoryFolderPresets.clear();
    categoryFolderPresetNames.clear();
    tagsByPreset.clear();

    const auto presets = instrument.getAllPresets();
    const auto sel = instrument.getSelectedPresetIndex();
    bool found = false;
    juce::String selCategory, selFolder, selFirstTag;

    // Added first, so row 0 is the category that shows everything; the selection falls back to
    // that row when no preset is selected.
    categories.add (PresetMetadata::allCategory);

    // User categories are listed even when no preset is in them. They come before categories known
    // only from presets. The comparison is case-sensitive, so "Bass" and "bass" are two rows.
    for (const auto& category : getUserList (IDs::userPresetCategories))
        if (category != PresetMetadata::allCategory)
            categories.addIfNotAlreadyThere (category, false);

    const auto userFolders = getUserList (IDs::userPresetFolders);

    for (int i = 0; i < (int) presets.size(); ++i)
    {
        auto* preset = presets[(size_t) i];

        // A null entry is skipped but still uses up its number, so i remains the preset's index in
        // the instrument.
        if (preset == nullptr)
            continue;

        const auto& state = preset->getPresetState();
        const auto c = PresetMetadata::getListedCategory (state);
        const auto f = PresetMetadata::getListedFolder (state);
        const auto name = preset->getPresetName();

        if (c != PresetMetadata::allCategory)
            categories.addIfNotAlreadyThere (c, false);

        // Each preset is filed under its own category and under the one for all. Preset 3 in
        // category "Bass", folder "Deep", is added to Bass/Deep and to ALL/Deep.
        for (const auto& category : { c, PresetMetadata::allCategory })
        {
            categoryFolders[category].addIfNotAlreadyThere (f, false);
            // The index and the name are added together, so equal positions in the two arrays
            // belong to one preset; filterPresets relies on that.
            categoryFolderPresets[category][f].add (i);
            categoryFolderPresetNames[category][f].add (name);

            if (c == PresetMetadata::allCategory)
                break; // a preset stored under "ALL" is listed there once
        }

        const auto tags = parseTagList (state.getProperty (IDs::presetTags).toString());

        for (const auto& tag : tags)
        {
            allTags.addIfNotAlreadyThere (tag, false);
            tagsByPreset[i].addIfNotAlreadyThere (tag, false);
        }

        if (i == sel)
        {
            found = true;
            selCategory = c;
            selFolder = f;
            // An index outside a StringArray gives an empty string, so a preset without tags
            // leaves this empty.
            selFirstTag = tags[0];
        }
    }

    // User folders appear under the category for all only. Another category lists a folder once a
    // preset of that category is in it.
    for (const auto& folder : userFolders)
        categoryFolders[PresetMetadata::allCategory].addIfNotAlreadyThere (folder, false);

    categoryModel->rows = categories;
    categoryListBox->updateContent();
    // Sorted without regard to case, although "Pad" and "pad" remain separate tags.
    allTags.sort (true);

    // With no tag active, the selected preset's first tag becomes the filter. A tag that is
    // already active survives the rebuild.
    if (activeTag.isEmpty())
        activeTag = selFirstTag;

    // Needs activeTag to be settled, since it selects that tag's row. It does not filter the
    // presets; the category selection below does.
    filterTagList();

    // Set first, so the preset list shows the instrument's selected preset as selected.
    selectedPresetIndex = sel;

    // Selecting a row also runs the selection reaction (the list tells its model).
    if (found)
    {
        // indexOf gives -1 for a name that is not listed, and jmax turns that into row 0.
        const auto row = juce::jmax (0, categories.indexOf (selCategory));
        categoryListBox->selectRow (row, false, true);
        // Called in addition to the list's own reaction, which passes no folder and so ends on the
        // first one. It is also needed when the row was already selected, because the list then
        // reports nothing.
        categorySelected (row, selFolder);
    }
    else if (! categories.isEmpty())
    {
        categoryListBox->selectRow (0, false, true);
        categorySelected (0, {});
    }

    // The selections above can pass through presetRowSelected, which rewrites this index, so the
    // instrument's choice is put back before its details are shown.
    selectedPresetIndex = sel;
    updateSelectedPresetDetails();
}

// Makes the row the current category, rebuilds the folder list for it and filters the presets. The
// wanted folder is selected if this category has it, otherwise the first one. A row outside the
// list, such as -1 after a deselection, leaves category and folder as they were.
void AppPresetBrowser::categorySelected (int row, const juce::String& folderToSelect)
{
    if (! juce::isPositiveAndBelow (row, categories.size()))
        return;

    currentCategory = categories[row];
    folders = categoryFolders[currentCategory];

    // A user category without presets has no folders yet; the default folder keeps the list from
    // being empty and gives new presets a place.
    if (folders.isEmpty())
        folders.add (PresetMetadata::defaultFolder);

    folderModel->rows = folders;
    folderListBox->updateContent();

    const auto folderRow = folderToSelect.isNotEmpty() && folders.contains (folderToSelect) ? folders.indexOf (folderToSelect) : 0;
    folderListBox->selectRow (folderRow, false, true);

    if (juce::isPositiveAndBelow (folderRow, folders.size()))
    {
        // Set here as well as in folderRowSelected: going from row 0 of one category to row 0 of
        // the next is no change of selection for the list box, so it would not report the new
        // folder.
        currentFolder = folders[folderRow];
        filterPresets();
    }
}

void AppPresetBrowser::categoryRowSelected (int row)
{
    categorySelected (row, {});
}

void AppPresetBrowser::folderRowSelected (int row)
{
    // A cleared selection arrives as -1 and keeps the current folder, so filterPresets still has a
    // place to read from.
    if (! juce::isPositiveAndBelow (row, folders.size()))
        return;

    currentFolder = folders[row];
    filterPresets();
}

void AppPresetBrowser::tagRowSelected (int row)
{
    // filterTagList selects and deselects rows just to show the state. Without this return, hiding
    // the active tag's row would clear the tag.
    if (isUpdatingTagList)
        return;

    // No selected row means no tag filter.
    activeTag = juce::isPositiveAndBelow (row, visibleTags.size()) ? visibleTags[row] : juce::String();
    filterPresets();
}

void AppPresetBrowser::presetRowSelected (int row)
{
    // Translates the row into the instrument's index, or -1 for no row. With filteredIndices {2,
    // 5, 9}, row 1 is preset 5. Only the browser's own selection changes here; the instrument's
    // selectPreset is not called.
    selectedPresetIndex = juce::isPositiveAndBelow (row, filteredIndices.size()) ? filteredIndices[row] : -1;
    updateSelectedPresetDetails();
}

// Rebuilds the preset list from the current category and folder. A preset stays when it matches
// the search text and, if a tag is active, carries that tag. Runs on each change of the search
// text, category, folder or tag, and must leave selectedPresetIndex alone even when the selected
// preset is filtered out.
void AppPresetBrowser::filterPresets()
{
    const auto search = searchBox.getText().toLowerCase();
    filteredIndices.clear();

    const auto idx = categoryFolderPresets[currentCategory][currentFolder];
    const auto names = categoryFolderPresetNames[currentCategory][currentFolder];

    juce::Array<int> keptIndices;
    juce::StringArray keptNames;

    // Bounded by both arrays, so a position is read only where it has an index and a name.
    for (int k = 0; k < names.size() && k < idx.size(); ++k)
    {
        const auto t = idx[k];
        // Looked up with count first, because operator[] would add an empty entry for a preset
        // without tags.
        const auto tags = tagsByPreset.count (t) > 0 ? tagsByPreset[t] : juce::StringArray();

        // The search ignores case and also covers the place: while category "Bass" is shown, the
        // text "ba" keeps all its presets whatever their names are.
        const auto matches = search.isEmpty()
                             || names[k].toLowerCase().contains (search)
                             || currentCategory.toLowerCase().contains (search)
                             || currentFolder.toLowerCase().contains (search)
                             || tags.joinIntoString (", ").toLowerCase().contains (search);

        // Unlike the search, the tag has to match as a whole and in case: active tag "Pad" does
        // not keep a preset tagged "pads".
        if (matches && (activeTag.isEmpty() || tags.contains (activeTag)))
        {
            keptIndices.add (t);
            keptNames.add (names[k]);
        }
    }

    // Replaced together with the model's rows, since a row number is used as an index into both.
    // From presets {2, 5, 9} named Pad, Bass and Bell, a search that only Bell matches leaves {9}
    // and {"Bell"}.
    filteredIndices = keptIndices;
    presetModel->rows = keptNames;

    // Deselecting reports "no row" to the model; keep the browser's own selection.
    const auto keep = selectedPresetIndex;
    presetListBox->updateContent();
    presetListBox->deselectAllRows();
    selectedPresetIndex = keep;
    presetListBox->repaint();

    // All rows were deselected above, so selecting one is a real change and updates the details
    // through presetRowSelected. A selected preset that is filtered out has no row; its details
    // are refreshed directly and stay on show.
    if (selectedPresetIndex >= 0 && filteredIndices.contains (selectedPresetIndex))
        presetListBox->selectRow (filteredIndices.indexOf (selectedPresetIndex), false, true);
    else
        updateSelectedPresetDetails();
}

// Narrows the visible tags to those containing the typed text, ignoring case and outer blanks. The
// active tag and the preset list are not affected.
void AppPresetBrowser::filterTagList()
{
    const auto filter = tagSearchBox.getText().trim().toLowerCase();
    visibleTags.clear();

    for (const auto& tag : allTags)
        if (filter.isEmpty() || tag.toLowerCase().contains (filter))
            visibleTags.addIfNotAlreadyThere (tag, false);

    tagModel->rows = visibleTags;
    tagListBox->updateContent();

    // Showing the active tag's row is not a pick: the tag stays active even while hidden.
    const juce::ScopedValueSetter<bool> updating (isUpdatingTagList, true);

    // Either branch makes the list call tagRowSelected, which returns at once while the flag is
    // set. The setter restores the flag when this function ends.
    if (activeTag.isNotEmpty() && visibleTags.contains (activeTag))
        tagListBox->selectRow (visibleTags.indexOf (activeTag), false, true);
    else
        tagListBox->deselectAllRows();
}

// Fills the label and the four editors from the selected preset, replacing whatever was typed
// there. An index that no longer leads to a preset is reset to -1, so later saves find nothing to
// write to.
void AppPresetBrowser::updateSelectedPresetDetails()
{
    auto* preset = getPreset (selectedPresetIndex);

    if (preset == nullptr)
    {
        selectedPresetIndex = -1;
        selectedPresetLabel.setText ("No preset selected", juce::dontSendNotification);

        for (auto* editor : { &presetNameEditor, &categoryEditor, &folderEditor, &tagsEditor })
            editor->clear();

        return;
    }

    const OfferedMetadata offered (preset->getPresetState());
    selectedPresetLabel.setText ("Selected: " + preset->getPresetName(), juce::dontSendNotification);
    // The second argument keeps setText from sending a change message, since this is not the
    // user's typing.
    presetNameEditor.setText (preset->getPresetName(), false);
    categoryEditor.setText (offered.category, false);
    folderEditor.setText (offered.folder, false);
    tagsEditor.setText (offered.tags, false);
}

juce::StringArray AppPresetBrowser::getPresetRowNames() const
{
    return presetModel->rows;
}

juce::StringArray AppPresetBrowser::getTagsOfPreset (int presetIndex) const
{
    // find does not insert, which keeps this usable in a const method and leaves the map without
    // empty entries.
    const auto found = tagsByPreset.find (presetIndex);
    return found != tagsByPreset.end() ? found->second : juce::StringArray();
}

//==============================================================================
void AppPresetBrowser::saveSelectedPresetMetadata()
{
    // Without a selected preset the button does nothing.
    if (auto* preset = getPreset (selectedPresetIndex))
        savePresetMetadata (preset, presetNameEditor.getText().trim(), categoryEditor.getText().trim(),
                            folderEditor.getText().trim(), tagsEditor.getText().trim());
}

// Returns null for -1, for an index past the end and for an empty slot, so callers need just the
// one null check. The list is fetched anew on each call and no pointer is kept between calls.
PresetParameters* AppPresetBrowser::getPreset (int index) const
{
    const auto presets = instrument.getAllPresets();
    return juce::isPositiveAndBelow (index, (int) presets.size()) ? presets[(size_t) index] : nullptr;
}

// The category for all is a view over the others and not a place to store a preset, so it is
// replaced by the user category, as is an empty one.
juce::String AppPresetBrowser::getEffectiveCategory() const
{
    return currentCategory.isEmpty() || currentCategory == PresetMetadata::allCategory ? PresetMetadata::userCategory
                                                                                        : currentCategory;
}

juce::String AppPresetBrowser::getEffectiveFolder() const
{
    return currentFolder.isEmpty() ? PresetMetadata::defaultFolder : currentFolder;
}

juce::StringArray AppPresetBrowser::getUserList (const juce::Identifier& property) const
{
    return PresetMetadata::getUserList (instrument.getInstrumentState(), property);
}

void AppPresetBrowser::addToUserList (const juce::Identifier& property, const juce::String& value)
{
    PresetMetadata::addToUserList (instrument.getInstrumentState(), property, value);
}

// A ValueTree is a handle to a shared node, so writing through the caller's copy changes the
// preset itself. The writes bypass undo, as no undo manager is passed.
void AppPresetBrowser::storePresetPlace (juce::ValueTree& state, const juce::String& category,
                                         const juce::String& folder, const juce::String& tags)
{
    // Recording the place in the user lists keeps the category and folder on offer after the last
    // preset has left them.
    addToUserList (IDs::userPresetCategories, category);
    addToUserList (IDs::userPresetFolders, folder);

    state.setProperty (IDs::presetCategory, category, nullptr);
    state.setProperty (IDs::presetFolder, folder, nullptr);
    state.setProperty (IDs::presetTags, tags, nullptr);
}

juce::String AppPresetBrowser::makeUniquePresetName (const juce::String& base) const
{
    return PresetMetadata::makeUniqueName (base, instrument.getPresetNames());
}

void AppPresetBrowser::createPresetInCurrentLocation (const juce::String& name, const juce::String& categoryIn,
                                                      const juce::String& folderIn, const juce::String& tags)
{
    instrument.addPreset (name);
    // The new preset is taken to be the last one; if the list is empty or that slot is null, the
    // method stops before writing.
    const auto index = instrument.getNumPresets() - 1;
    auto* preset = getPreset (index);

    if (preset == nullptr)
        return;

    auto category = categoryIn;
    auto folder = folderIn;

    // The button already passes a storable category and folder. These two checks do the same for a
    // caller that hands over an empty name or the category for all.
    if (category.isEmpty() || category == PresetMetadata::allCategory)
        category = getEffectiveCategory();

    if (folder.isEmpty())
        folder = getEffectiveFolder();

    auto state = preset->getPresetState();
    storePresetPlace (state, category, folder, tags);
    state.setProperty (IDs::presetSource, PresetMetadata::userCategory, nullptr);

    // Select before refreshing: refreshLists reads the instrument's selected index and opens the
    // category and folder of that preset.
    instrument.selectPreset (index);
    selectedPresetIndex = index;
    refreshLists();
}

// Stores the edited values, with substitutes for those that cannot stand: an empty name becomes a
// unique "New Preset", an empty category or the one for all becomes the user category, and an
// empty folder the default one. A name that is not empty is passed on as given.
void AppPresetBrowser::savePresetMetadata (PresetParameters* preset, const juce::String& nameIn, const juce::String& categoryIn,
                                           const juce::String& folderIn, const juce::String& tags)
{
    if (preset == nullptr)
        return;

    const auto name = nameIn.isEmpty() ? makeUniquePresetName ("New Preset") : nameIn;
    const auto category = categoryIn.isEmpty() || categoryIn == PresetMetadata::allCategory ? PresetMetadata::userCategory
                                                                                            : categoryIn;
    const auto folder = folderIn.isEmpty() ? PresetMetadata::defaultFolder : folderIn;

    preset->setPresetName (name);

    auto state = preset->getPresetState();
    storePresetPlace (state, category, folder, tags);

    // A source that is already recorded is kept, so editing a preset does not change where it is
    // said to come from.
    if (! state.hasProperty (IDs::presetSource))
        state.setProperty (IDs::presetSource, PresetMetadata::userCategory, nullptr);

    refreshLists();
}

//==============================================================================
void AppPresetBrowser::showDialog (std::unique_ptr<juce::AlertWindow> dialog, std::function<void (juce::AlertWindow&, int)> onResult)
{
    // The browser owns the open dialog. Assigning a new one deletes a dialog that is still
    // pending.
    pendingDialog = std::move (dialog);

    juce::Component::SafePointer<AppPresetBrowser> safe (this);
    auto* window = pendingDialog.get();

    // The final false tells JUCE not to delete the window when it is dismissed, because
    // pendingDialog owns it.
    window->enterModalState (true, juce::ModalCallbackFunction::create ([safe, window, onResult] (int result)
    {
        // The browser may be gone, or another dialog may have taken this one's place. The window
        // pointer is only compared here, so it does not matter if it has been deleted.
        if (safe == nullptr || safe->pendingDialog.get() != window)
            return;

        // The window stays alive until its answer has been read.
        const std::unique_ptr<juce::AlertWindow> answered (safe->pendingDialog.release());
        // pendingDialog is already empty at this point, so the handler may open another dialog
        // without destroying the window it is reading from.
        onResult (*answered, result);
    }), false);

    Velmora::DialogKeyboard::giveToFirstTextBox (*window);
}

void AppPresetBrowser::editPresetMetadata (int row)
{
    if (! juce::isPositiveAndBelow (row, filteredIndices.size()))
        return;

    // The row counts filtered presets, so it has to be translated before the preset can be
    // fetched.
    const auto index = filteredIndices[row];
    auto* preset = getPreset (index);

    if (preset == nullptr)
        return;

    const OfferedMetadata offered (preset->getPresetState());
    auto dialog = PresetBrowserDialogs::makeEditPresetDialog (preset->getPresetName(), offered.category, offered.folder, offered.tags);

    // The preset is looked up again on the answer: it may have gone while the dialog was open.
    const juce::ValueTree presetState = preset->getPresetState();

    // Capturing this is sound because showDialog runs the handler only while the browser still
    // exists.
    showDialog (std::move (dialog), [this, presetState] (juce::AlertWindow& window, int result)
    {
        if (result != 1)
            return;

        const auto presets = instrument.getAllPresets();

        for (int i = 0; i < (int) presets.size(); ++i)
        {
            // Equality means the same node, so the preset is found even if its index has moved,
            // and a different preset with equal contents is not mistaken for it. If it is gone,
            // nothing is saved.
            if (presets[(size_t) i] != nullptr && presets[(size_t) i]->getPresetState() == presetState)
            {
                selectedPresetIndex = i;
                savePresetMetadata (presets[(size_t) i], window.getTextEditorContents ("name").trim(),
                                    window.getTextEditorContents ("category").trim(),
                                    window.getTextEditorContents ("folder").trim(),
                                    window.getTextEditorContents ("tags").trim());
                return;
            }
        }
    });
}

// Asks for the name of a new category or folder and adds it to the given user list. The current
// argument must be a member of the browser: it is written when the answer comes, long after this
// call has returned, and showDialog checks only that the browser is alive.
void AppPresetBrowser::showNewNameDialog (const juce::String& kind, const juce::StringArray& taken,
                                          const juce::Identifier& property, juce::String& current,
                                          const juce::String& reserved)
{
    // Made unique against the names taken when the dialog opens, and kept as the fallback for an
    // answer that cannot be used.
    const auto defaultName = PresetMetadata::makeUniqueName ("New " + kind, taken);
    auto dialog = PresetBrowserDialogs::makeNameDialog ("New " + kind, "Create a " + kind.toLowerCase(),
                                                        kind + " Name:", defaultName);

    showDialog (std::move (dialog), [this, defaultName, property, &current, reserved] (juce::AlertWindow& window, int result)
    {
        if (result != 1)
            return;

        auto name = window.getTextEditorContents ("name").trim();

        // An empty answer, or the reserved name of the category for all, falls back to the
        // default. Folders pass an empty reserved name, so there only the empty answer is
        // replaced.
        if (name.isEmpty() || name == reserved)
            name = defaultName;

        addToUserList (property, name);
        current = name;
        refreshLists();
    });
}

//==============================================================================
void AppPresetBrowser::hideBrowser()
{
    // Hidden first, so onClose runs with the browser already off the screen.
    setVisible (false);

    if (onClose)
        onClose();
}

void AppPresetBrowser::mouseDown (const juce::MouseEvent& event)
{
    // A press beside the dialog frame closes the browser. Presses on the lists, editors and
    // buttons go to those children and do not arrive here.
    if (! getDialogBounds().contains (event.getPosition()))
        hideBrowser();
}

juce::TextButton& AppPresetBrowser::getButton (const juce::String& text)
{
    for (auto* button : { &closeButton, &newPresetButton, &newCategoryButton, &newFolderButton, &saveMetadataButton })
        if (button->getButtonText() == text)
            return *button;

    // Stands for its own text and for any text that no button carries, so the method can return a
    // reference in every case.
    return clearTagButton;
}

juce::TextEditor& AppPresetBrowser::getMetadataEditor (int index)
{
    juce::TextEditor* editors[] = { &presetNameEditor, &categoryEditor, &folderEditor, &tagsEditor };
    // The index is clamped: -1 gives the name editor and 7 the tags editor. The order of the array
    // has to match the layout's metadataEditors, which resized pairs by index.
    return *editors[juce::jlimit (0, 3, index)];
}

//==============================================================================
juce::Rectangle<int> AppPresetBrowser::getDialogBounds() const
{
    return PresetBrowserLayout::getDialogBounds (getLocalBounds(), styles);
}

juce::Array<juce::Rectangle<int>> AppPresetBrowser::getColumnBounds (juce::Rectangle<int> area) const
{
    return PresetBrowserLayout::getColumnBounds (area, styles);
}

// Takes all positions from one PresetBrowserLayout and visibility from the style flags. Hidden
// components get bounds too, so showing them later needs no special case. The list boxes must
// exist when this is called.
void AppPresetBrowser::resized()
{
    const PresetBrowserLayout layout (getLocalBounds(), styles);

    closeButton.setVisible (styles.showCloseButton);
    closeButton.setBounds (layout.closeButton);
    searchBox.setVisible (styles.showSearchBox);
    searchBox.setBounds (layout.searchBox);

    juce::TextButton* slots[] = { &newPresetButton, &newCategoryButton, &newFolderButton, &clearTagButton };
    const bool shown[] = { styles.showNewPresetButton, styles.showNewCategoryButton, styles.showNewFolderButton, styles.showClearTagButton };

    // Buttons, flags and layout slots are paired by position, so a change of order in one array
    // has to be made in the others.
    for (int slot = 0; slot < 4; ++slot)
    {
        slots[slot]->setVisible (shown[slot]);
        slots[slot]->setBounds (layout.buttons[slot]);
    }

    // Takes 5 pixels off each side, but no more than half the width: a column of 100 becomes 90,
    // and one of 6 becomes 0 instead of negative.
    const auto insetColumn = [] (juce::Rectangle<int> column) { return column.reduced (juce::jmin (5, column.getWidth() / 2), 0); };

    categoryListBox->setVisible (styles.showCategoryColumn);
    categoryListBox->setBounds (insetColumn (layout.columns[PresetBrowserLayout::categoryColumn]));
    folderListBox->setVisible (styles.showFolderColumn);
    folderListBox->setBounds (insetColumn (layout.columns[PresetBrowserLayout::folderColumn]));

    auto tagColumn = insetColumn (layout.columns[PresetBrowserLayout::tagColumn]);
    tagSearchBox.setVisible (styles.showTagColumn);
    // The search box is cut from the top of the column and the list gets the rest. With a height
    // of 200 and a search height of 30, the box takes 30, the gap 6 and the list 164. The limits
    // keep a short column from going negative.
    tagSearchBox.setBounds (tagColumn.removeFromTop (juce::jlimit (0, tagColumn.getHeight(), styles.searchHeight)));
    tagColumn.removeFromTop (juce::jmin (6, tagColumn.getHeight()));
    tagListBox->setVisible (styles.showTagColumn);
    tagListBox->setBounds (tagColumn);

    // The preset list has no visibility flag and no inset; it fills its column.
    presetListBox->setBounds (layout.columns[PresetBrowserLayout::presetColumn]);

    selectedPresetLabel.setVisible (styles.showMetadataEditor);
    selectedPresetLabel.setBounds (layout.metadataLabel);

    for (int i = 0; i < 4; ++i)
    {
        getMetadataEditor (i).setVisible (styles.showMetadataEditor);
        getMetadataEditor (i).setBounds (layout.metadataEditors[i]);
    }

    // The button belongs to the editor group, so hiding the group hides it whatever its own flag
    // says.
    saveMetadataButton.setVisible (styles.showMetadataEditor && styles.showSaveMetadataButton);
    saveMetadataButton.setBounds (layout.saveMetadataButton);
}

void AppPresetBrowser::paint (juce::Graphics& g)
{
    // Built from the same bounds and styles as in resized, so the painted frame lines up with the
    // child components.
    PresetBrowserLayout (getLocalBounds(), styles).paintFrame (g, styles);
}

// Shared by the four lists, which differ only in the opacity of the selected row.
void AppPresetBrowser::paintRow (juce::Graphics& g, const juce::String& text, int width, int height,
                                 bool selected, float selectedAlpha) const
{
    if (selected)
    {
        g.setColour (styles.selectedItemColor.withAlpha (selectedAlpha));
        g.fillRect (0, 0, width, height);
        g.setColour (styles.selectedItemTextColor);
    }
    else
    {
        g.setColour (styles.textColor.withAlpha (0.85f));
    }

    g.setFont (juce::Font (styles.listFontSize, juce::Font::plain));
    // The text starts 10 pixels in and ends 5 before the right edge: in a row 200 wide it runs
    // from 10 to 195. The last argument shortens a longer text with an ellipsis.
    g.drawText (text, 10, 0, width - 15, height, juce::Justification::centredLeft, true);
}
