// SPDX-License-Identifier: GPL-3.0-or-later
#include "Shared/PresetBrowser.h"
#include "Shared/PluginProcessor.h"

#include "Parameters/PresetMetadata.h"

namespace
{
    // Shows the instrument's presets as two lists, categories and the presets of the chosen
    // category, and loads the preset that is double-clicked. refreshLists reads the presets into
    // two maps keyed by category, showCategory copies one category's entries into the preset
    // list's model, and choosePresetRow turns a row back into the instrument's preset index. The
    // two maps are filled together, so a row number means the same preset in both. The browser
    // runs either embedded, filling its bounds and never hiding itself, or as an overlay with a
    // centred panel.
    const juce::String& factoryCategory = PresetMetadata::factoryCategory;
}

//==============================================================================
class PresetBrowser::CategoryListModel : public juce::ListBoxModel
{
public:
    explicit CategoryListModel (PresetBrowser& o) : owner (o) {}
    ~CategoryListModel() override = default;

    int getNumRows() override { return items.size(); }

    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override
    {
        // A list box may ask for rows past the end of the data to fill its height, so the row is
        // checked before it is used.
        if (juce::isPositiveAndBelow (row, items.size()))
            owner.paintRow (g, items[row], width, height, selected);
    }

    // Runs for clicks, keys and selectRow alike. When the selection is cleared the row is -1,
    // which showCategory ignores, so the presets on show stay.
    void selectedRowsChanged (int lastRowSelected) override { owner.showCategory (lastRowSelected); }

    PresetBrowser& owner;
    juce::StringArray items;
};

class PresetBrowser::PresetListModel : public juce::ListBoxModel
{
public:
    explicit PresetListModel (PresetBrowser& o) : owner (o) {}
    ~PresetListModel() override = default;

    int getNumRows() override { return names.size(); }

    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override
    {
        if (juce::isPositiveAndBelow (row, names.size()))
            owner.paintRow (g, names[row], width, height, selected);
    }

    // Only a double click loads a preset. Selecting a row just highlights it, which lets
    // refreshLists mark the current preset without loading it again.
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override { owner.choosePresetRow (row); }

    PresetBrowser& owner;
    juce::Array<int> presetIndices;
    juce::StringArray names;
};

//==============================================================================
PresetBrowser::PresetBrowser (VelmorAudioProcessor& p, const DialogStyleConfig& s, bool embedded)
    : isEmbedded (embedded), processor (p), style (s)
{
    build();
}

PresetBrowser::PresetBrowser (juce::Button* button, VelmorAudioProcessor& p, const DialogStyleConfig& s)
    : toggleButton (button), isEmbedded (false), processor (p), style (s)
{
    build();
}

PresetBrowser::~PresetBrowser()
{
    // Resets the button silently: a notification here would run its listeners while the browser is
    // being destroyed.
    if (toggleButton != nullptr && toggleButton->getToggleState())
        toggleButton->setToggleState (false, juce::dontSendNotification);

    // The lists go after their models: detach them so nothing reaches a deleted model.
    categoryList->setModel (nullptr);
    presetList->setModel (nullptr);
}

void PresetBrowser::build()
{
    setOpaque (false);

    const auto setUp = [this] (juce::ListBox& list, int rowHeight)
    {
        list.setRowHeight (DialogStyleConfig::pixels (rowHeight, 30));
        list.setOutlineThickness (1);
        list.setColour (juce::ListBox::backgroundColourId, style.inputBackgroundColor);
        list.setColour (juce::ListBox::outlineColourId, style.inputBorderColor);
        list.setColour (juce::ListBox::textColourId, style.textColor);
        addAndMakeVisible (list);
    };

    // Each list box keeps a plain pointer to its model, so the model is made first. refreshLists
    // uses both lists and both models and therefore has to come last.
    categoryModel = std::make_unique<CategoryListModel> (*this);
    categoryList = std::make_unique<juce::ListBox> ("Categories", categoryModel.get());
    setUp (*categoryList, style.categoryRowHeight);

    presetModel = std::make_unique<PresetListModel> (*this);
    presetList = std::make_unique<juce::ListBox> ("Presets", presetModel.get());
    setUp (*presetList, style.presetRowHeight);

    refreshLists();
}

//==============================================================================
void PresetBrowser::refreshLists()
{
    // Everything is rebuilt from the instrument, so stale indices cannot survive a change in its
    // presets.
    categories.clear();
    presetIndicesByCategory.clear();
    presetNamesByCategory.clear();

    auto* instrument = processor.getInstrumentParameters();

    if (instrument == nullptr)
    {
        categoryModel->items.clear();
        categoryList->updateContent();
        return;
    }

    const auto presets = instrument->getAllPresets();
    const auto selectedIndex = instrument->getSelectedPresetIndex();
    // Added before the loop so that this category heads the list whatever order the presets come
    // in; it is taken out again below if no preset belongs to it.
    categories.add (factoryCategory);

    int selectedCategoryRow = -1;
    int selectedPresetRow = -1;

    for (int j = 0; j < (int) presets.size(); ++j)
    {
        auto* preset = presets[(size_t) j];

        // A null entry is skipped but still counted by j, so the stored indices remain the
        // instrument's own.
        if (preset == nullptr)
            continue;

        const auto category = PresetMetadata::getListedCategory (preset->getPresetState());

        // The comparison is case-sensitive, as the map keys are: "Bass" and "bass" become two
        // categories.
        categories.addIfNotAlreadyThere (category, false);
        presetIndicesByCategory[category].add (j);
        presetNamesByCategory[category].add (preset->getPresetName());

        if (j == selectedIndex)
        {
            // The preset has just been appended, so its row is the last one of its category. If
            // presets 0 and 2 share a category and 2 is selected, the indices are {0, 2} and the
            // row is 1.
            selectedCategoryRow = categories.indexOf (category);
            selectedPresetRow = presetIndicesByCategory[category].size() - 1;
        }
    }

    // Tested with count because operator[] would insert an empty entry for the category.
    if (presetIndicesByCategory.count (factoryCategory) == 0)
    {
        categories.remove (0);

        // Removing row 0 moves the other categories up by one: a selected category in row 1 is now
        // in row 0. The value -1, for no selection, must stay as it is.
        if (selectedCategoryRow > 0)
            --selectedCategoryRow;
    }

    categoryModel->items = categories;
    categoryList->updateContent();

    if (selectedCategoryRow >= 0)
    {
        categoryList->selectRow (selectedCategoryRow, false, true);
        // Called explicitly because selectRow does not notify the model when that row is already
        // selected, as can happen on a refresh. It also clears the preset selection, so the preset
        // row has to be selected after it.
        showCategory (selectedCategoryRow);
        presetList->selectRow (selectedPresetRow);
    }
    else if (! categories.isEmpty())
    {
        categoryList->selectRow (0);
        showCategory (0);
    }
}

void PresetBrowser::showCategory (int row)
{
    if (! juce::isPositiveAndBelow (row, categories.size()))
        return;

    selectedCategory = categories[row];
    presetModel->presetIndices = presetIndicesByCategory[selectedCategory];
    presetModel->names = presetNamesByCategory[selectedCategory];
    // The list must be told after its model changes, since the number of rows may differ. The old
    // selection is then dropped because its row number belonged to the previous category.
    presetList->updateContent();
    presetList->deselectAllRows();
    // A row that keeps its number and selection state may not redraw by itself, and would go on
    // showing the previous category's name.
    presetList->repaint();
}

void PresetBrowser::choosePresetRow (int row)
{
    if (selectedCategory.isEmpty())
        return;

    const auto found = presetIndicesByCategory.find (selectedCategory);

    // The row is checked against the map, which is the source of the index used below; a category
    // that has gone or a row out of range does nothing.
    if (found == presetIndicesByCategory.end() || ! juce::isPositiveAndBelow (row, found->second.size()))
        return;

    const auto index = found->second[row];
    auto* instrument = processor.getInstrumentParameters();

    if (instrument == nullptr)
        return;

    instrument->selectPreset (index);

    // Closes only if the instrument now reports this preset as selected; otherwise the browser
    // stays open.
    if (instrument->getSelectedPresetIndex() == index)
        hideBrowser();
}

juce::StringArray PresetBrowser::getPresetNames (const juce::String& category) const
{
    // Looks the category up without inserting it; an unknown one gives an empty list.
    const auto found = presetNamesByCategory.find (category);
    return found != presetNamesByCategory.end() ? found->second : juce::StringArray();
}

void PresetBrowser::hideBrowser()
{
    if (isEmbedded)
        return;

    // Unlike the destructor, this notifies the button's listeners, so they learn that the browser
    // has closed.
    if (toggleButton != nullptr && toggleButton->getToggleState())
        toggleButton->setToggleState (false, juce::sendNotification);

    setVisible (false);
}

//==============================================================================
juce::Rectangle<int> PresetBrowser::getPanelBounds() const
{
    if (isEmbedded)
        return getLocalBounds();

    // The padding is the total for both sides: a width of 800 with padding 200 gives a panel 600
    // wide at x = 100. The minimum of 50 wins over the component's size, so in a component 40 wide
    // the panel starts at -5.
    const auto width = juce::jmax (50, getWidth() - style.dialogWidthPadding);
    const auto height = juce::jmax (50, getHeight() - style.dialogHeightPadding);
    return { (getWidth() - width) / 2, (getHeight() - height) / 2, width, height };
}

void PresetBrowser::mouseDown (const juce::MouseEvent& event)
{
    if (isEmbedded)
        return;

    // The lists are child components and take their own clicks, so this sees the overlay and the
    // bare parts of the panel; only a click outside the panel closes the browser.
    if (! getPanelBounds().contains (event.getPosition()))
        hideBrowser();
}

void PresetBrowser::resized()
{
    categoryList->setRowHeight (DialogStyleConfig::pixels (style.categoryRowHeight, 30));
    presetList->setRowHeight (DialogStyleConfig::pixels (style.presetRowHeight, 30));

    const auto panel = getPanelBounds();
    const auto header = juce::jmin (panel.getHeight(), DialogStyleConfig::pixels (style.headerHeight, 50));
    const auto margin = DialogStyleConfig::pixels (style.outerMargin, 15);

    // With a panel 400 high, a header of 50 and a margin of 15, the inner area starts 65 below the
    // panel's top and is 320 high. Small panels give zero sizes, not negative ones.
    const auto inner = juce::Rectangle<int> (panel.getX() + margin, panel.getY() + header + margin,
                                             juce::jmax (0, panel.getWidth() - 2 * margin),
                                             juce::jmax (0, panel.getHeight() - header - 2 * margin));

    const auto topSpace = juce::jmin (inner.getHeight(), DialogStyleConfig::pixels (style.contentPadding, 10));
    const auto listsTop = inner.getY() + topSpace;
    const auto listsHeight = inner.getHeight() - topSpace;

    const auto gap = DialogStyleConfig::pixels (style.columnGap, 10);
    const auto categoryFlex = DialogStyleConfig::metric (style.categoryColumnFlex, 1.0f);
    const auto presetFlex = DialogStyleConfig::metric (style.presetColumnFlex, 1.6f);
    // The gap is taken off before the width is shared. With flex values 1.0 and 1.6, an inner
    // width of 530 and a gap of 10, the category column gets 520 / 2.6 = 200 and the presets 320.
    // The 0.1 floor prevents a division by zero when both flex values are 0.
    const auto weight = categoryFlex / juce::jmax (0.1f, categoryFlex + presetFlex);
    const auto categoryWidth = juce::jlimit (0, inner.getWidth(),
                                             juce::roundToInt ((float) (inner.getWidth() - gap) * weight));

    categoryList->setVisible (style.showCategoryColumn);

    if (style.showCategoryColumn)
    {
        auto halfPadding = juce::roundToInt ((float) style.contentPadding * 0.5f);

        // The inset applies to both sides of the category list and falls back to 5 when half the
        // padding rounds to nothing. A column 200 wide with padding 10 holds a list 190 wide.
        if (halfPadding <= 0)
            halfPadding = 5;

        categoryList->setBounds (inner.getX() + halfPadding, listsTop,
                                 juce::jmax (0, categoryWidth - 2 * halfPadding), listsHeight);
    }

    auto presetX = inner.getX() + categoryWidth;
    auto remaining = inner.getWidth() - categoryWidth;

    if (style.showCategoryColumn)
    {
        // The gap is limited to the width that is left, so the preset list's width cannot turn
        // negative here.
        const auto skip = juce::jmin (gap, remaining);
        presetX += skip;
        remaining -= skip;
    }

    presetList->setVisible (true);
    presetList->setBounds (presetX, listsTop, juce::jmax (0, remaining), listsHeight);
}

void PresetBrowser::paint (juce::Graphics& g)
{
    const auto radius = DialogStyleConfig::metric (style.cornerRadius, 10.0f);
    const auto thickness = DialogStyleConfig::metric (style.borderThickness, 1.5f);
    const auto shadow = DialogStyleConfig::metric (style.shadowRadius, 5.0f);
    const auto panel = getPanelBounds().toFloat();

    // The overlay and the shadow are painted first because the panel has to cover them; an
    // embedded browser has neither.
    if (! isEmbedded)
    {
        g.fillAll (style.overlayColor.withAlpha (juce::jlimit (0.0f, 1.0f, style.overlayOpacity)));

        const auto grown = juce::Rectangle<float> (panel.getX() - shadow, panel.getY() - shadow,
                                                   juce::jmax (0.0f, panel.getWidth() + 2.0f * shadow),
                                                   juce::jmax (0.0f, panel.getHeight() + 2.0f * shadow));
        g.setColour (style.shadowColor.withAlpha (juce::jlimit (0.0f, 1.0f, style.shadowOpacity)));
        // The shadow is one flat shape larger than the panel on every side. Adding its size to the
        // corner radius, 10 + 5 = 15 for example, keeps the rim even around the corners.
        g.fillRoundedRectangle (grown, radius + shadow);
    }

    g.setGradientFill (juce::ColourGradient (style.backgroundColorStart, panel.getTopLeft(),
                                             style.backgroundColorEnd, panel.getBottomRight(), false));
    g.fillRoundedRectangle (panel, radius);

    g.setColour (style.borderColor);
    g.drawRoundedRectangle (panel, radius, thickness);

    const auto headerHeight = juce::jmin ((float) DialogStyleConfig::pixels (style.headerHeight, 50), panel.getHeight());
    const auto header = panel.withHeight (headerHeight);

    juce::Path headerShape;
    // Only the top corners are rounded, to match the panel. The shape reaches one radius below the
    // header, so a header of 50 with radius 10 is filled 60 high while the title is centred in the
    // 50.
    headerShape.addRoundedRectangle (header.getX(), header.getY(), header.getWidth(), headerHeight + radius,
                                     radius, radius, true, true, false, false);
    g.setGradientFill (juce::ColourGradient (style.headerColorStart, header.getTopLeft(),
                                             style.headerColorEnd, header.getBottomRight(), false));
    g.fillPath (headerShape);

    g.setColour (style.titleTextColor);
    g.setFont (juce::Font (DialogStyleConfig::metric (style.titleFontSize, 18.0f), juce::Font::bold));
    g.drawText ("Preset Browser", header, juce::Justification::centred);
}

// Both list models draw their rows through this, so the two columns look alike.
void PresetBrowser::paintRow (juce::Graphics& g, const juce::String& text, int width, int height, bool selected) const
{
    if (selected)
    {
        g.setGradientFill (juce::ColourGradient::vertical (style.selectedItemColor, 0.0f,
                                                           style.selectedItemColor.darker (0.2f), (float) height));
        g.fillRect (0, 0, width, height);
        g.setColour (style.selectedItemColor.brighter (0.2f));
        g.drawRect (0, 0, width, height, 1);
        g.setColour (style.selectedItemTextColor);
    }
    else
    {
        g.fillAll (juce::Colours::transparentBlack);
        g.setColour (style.textColor);
    }

    g.setFont (juce::Font (DialogStyleConfig::metric (style.listFontSize, 14.0f), juce::Font::plain));
    // The text starts 10 in and stops 5 short of the right edge: in a row 200 wide it runs from 10
    // to 195. Longer names end in an ellipsis.
    g.drawText (text, 10, 0, width - 15, height, juce::Justification::centredLeft, true);
}
