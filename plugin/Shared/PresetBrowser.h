// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GUI/DialogStyleConfig.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

class VelmorAudioProcessor;

/** Lets the plug-in's user pick one of the instrument's presets by category: categories on the
    left (in the order of their first preset; "FACTORY" for presets without one), the presets of
    the selected category on the right; a double click loads the preset.

    Two forms: embedded in the face (an asset element; always shown, no overlay), or a pop-over
    that covers the whole face with a dimmed overlay around a centred panel, opened by a toggle
    button of the face and closed by a choice or a click outside the panel (the toggle button is
    then switched off).

    The lists are read once, at construction. Message thread only.
*/
class PresetBrowser : public juce::Component
{
public:
    /** The embedded form (`embedded` true) or a pop-over without a toggle button. */
    PresetBrowser (VelmorAudioProcessor& processor, const DialogStyleConfig& style, bool embedded = true);

    /** The pop-over form, opened by `toggleButton` (may be null; not owned). */
    PresetBrowser (juce::Button* toggleButton, VelmorAudioProcessor& processor, const DialogStyleConfig& style);

    ~PresetBrowser() override;

    /** Hides a pop-over and switches its toggle button off (with notification). An embedded
        browser never hides. */
    void hideBrowser();

    /** Rebuilds both lists from the instrument and selects the current preset. */
    void refreshLists();

    /** Shows the presets of the category in that row; a row outside the list does nothing. */
    void showCategory (int row);

    /** Loads the preset in that row of the shown category (what a double click does). */
    void choosePresetRow (int row);

    bool isEmbeddedBrowser() const noexcept { return isEmbedded; }
    const juce::StringArray& getCategories() const noexcept { return categories; }
    const juce::String& getSelectedCategory() const noexcept { return selectedCategory; }
    juce::ListBox& getCategoryList() noexcept { return *categoryList; }
    juce::ListBox& getPresetList() noexcept { return *presetList; }

    /** The names of the presets listed for a category (empty for an unknown one). */
    juce::StringArray getPresetNames (const juce::String& category) const;

    /** The panel the browser draws in, in its own coordinates: the whole component when
        embedded, else centred with the style's paddings around it (at least 50 x 50). */
    juce::Rectangle<int> getPanelBounds() const;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    class CategoryListModel;
    class PresetListModel;

    void build();
    void paintRow (juce::Graphics& g, const juce::String& text, int width, int height, bool selected) const;

    // Watched: the face owns the button and may delete it first.
    juce::Component::SafePointer<juce::Button> toggleButton;
    bool isEmbedded = true;
    VelmorAudioProcessor& processor;
    DialogStyleConfig style;

    std::unique_ptr<juce::ListBox> categoryList;
    std::unique_ptr<juce::ListBox> presetList;
    std::unique_ptr<CategoryListModel> categoryModel;
    std::unique_ptr<PresetListModel> presetModel;

    juce::StringArray categories;
    std::map<juce::String, juce::Array<int>> presetIndicesByCategory;
    std::map<juce::String, juce::StringArray> presetNamesByCategory;
    juce::String selectedCategory;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowser)
};
