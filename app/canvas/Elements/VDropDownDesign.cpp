// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/WrapperListenerCalls.h"   // first: the listener list's calls
#include "canvas/Elements/VDropDownDesign.h"
#include "canvas/Canvas/GUIView.h"

#include "editors/FxPresets/FXPresetsFolder.h"

#include "GUI/VDropDown.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ParameterTables.h"
#include "Parameters/TreeValues.h"
#include "Utils/FolderListing.h"

#include <cmath>

namespace
{
    DesignElement::Traits dropDownTraits()
    {
        return { ElementKind::dropDown,
                 "Drop-down Actions:",
                 { { DesignElement::actionDuplicate, "Duplicate Drop-down" },
                   { DesignElement::actionDisconnect, "Disconnect" },
                   { DesignElement::actionRemove, "Remove Drop-down" } },
                 "Moving dropdown" };
    }

    /** The files of one pattern directly in a folder (not below it), by name, as a folder
        listing shows them. */
    juce::Array<juce::File> filesIn (const juce::File& folder, const juce::String& pattern)
    {
        // A missing folder gives an empty list, which `fillItems` turns into a message item.
        if (! folder.isDirectory())
            return {};

        auto files = Velmora::Platform::listFolder (folder, juce::File::findFiles, pattern);

        struct ByName
        {
            static int compareElements (const juce::File& a, const juce::File& b)
            {
                // Natural order compares digits as numbers, so "Lead 2" comes before "Lead 10".
                return a.getFileName().compareNatural (b.getFileName());
            }
        } byName;

        files.sort (byName);
        return files;
    }

    // Keeps the order and length of `files`: name i belongs to file i, and `choiceMade` relies on
    // this to get from the chosen item back to its file.
    juce::StringArray namesOf (const juce::Array<juce::File>& files)
    {
        juce::StringArray names;

        for (const auto& file : files)
            names.add (file.getFileNameWithoutExtension());

        return names;
    }

    juce::Array<juce::File> fxPresetFiles()
    {
        return filesIn (getFXPresetsFolder ("Velmora", {}), "*.fxpreset");
    }

    // Lists the properties whose change needs a new control. `componentValue` is not among them,
    // since it only moves the selection and `choiceMade` writes it while the control is in use.
    bool rebuildsTheList (const juce::Identifier& property)
    {
        for (const auto* id : { &IDs::bgColor, &IDs::textColor, &IDs::outlineColor, &IDs::arrowColor, &IDs::centeredText,
                                &IDs::dropDownTypeface, &IDs::linkID, &IDs::popupBgColor, &IDs::popupTextColor,
                                &IDs::popupHighlightBgColor, &IDs::popupHighlightTextColor })
            if (property == *id)
                return true;

        return false;
    }
}

/** The instrument's presets change: the selection follows at once, a changed list at the next
    turn of the message loop (the change may come from inside the drop-down's own choice, while
    its control is still in use). */
class VDropDownDesign::PresetWatcher final : private juce::ValueTree::Listener,
                                             private juce::AsyncUpdater
{
public:
    // A tree's listeners belong to the `ValueTree` object they were added to, so the watcher keeps
    // its own one and removes itself from that same object.
    explicit PresetWatcher (VDropDownDesign& o) : owner (o), instrument (o.instrument) { instrument.addListener (this); }

    ~PresetWatcher() override
    {
        instrument.removeListener (this);
        // A rebuild still waiting in the message queue would otherwise call an owner that is being
        // destroyed.
        cancelPendingUpdate();
    }

private:
    // Asked at every event and not stored, because each `update` can change what the list shows.
    bool showsPresets() const { return owner.listKind == ListKind::presets; }

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override
    {
        if (! showsPresets())
            return;

        // Changes anywhere below the instrument arrive here as well, so the tree is compared: the
        // selected index counts on the instrument itself, a name only on its direct children.
        if (tree == instrument && property == IDs::selectedPresetIndex)
            owner.presetSelectionChanged();
        else if (property == IDs::presetName && tree.getParent() == instrument)
            triggerAsyncUpdate();
    }

    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&) override             { listChanged (parent); }
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int) override      { listChanged (parent); }
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int, int) override              { listChanged (parent); }

    // Children added deeper down, inside a preset for example, do not alter the list and are
    // dropped by the parent test.
    void listChanged (const juce::ValueTree& parent)
    {
        if (showsPresets() && parent == instrument)
            triggerAsyncUpdate();
    }

    // Several triggers before the message loop gets here are merged, so loading many presets costs
    // one rebuild.
    void handleAsyncUpdate() override { owner.update(); }

    VDropDownDesign& owner;
    juce::ValueTree instrument;
};

// The instrument is looked up beside the GUI tree, under the same parent, which needs the base
// class to have set `guiTree`. If there is none the tree is invalid, and a preset selector lists
// "No Presets".
VDropDownDesign::VDropDownDesign (const juce::ValueTree& dropDownNode)
    : DesignElement (dropDownNode, dropDownTraits()),
      instrument (guiTree.getParent().getChildWithName (IDs::INSTRUMENT))
{
    // Made in the body because the watcher copies `instrument`, which must be set by then.
    presetWatcher = std::make_unique<PresetWatcher> (*this);
}

VDropDownDesign::~VDropDownDesign() = default;

void VDropDownDesign::presetSelectionChanged()
{
    if (auto* box = getDropDown())
        showCurrentPreset (*box);
}

std::unique_ptr<DesignElement> VDropDownDesign::make (const juce::ValueTree& node, GUIView& canvas)
{
    auto dropDown = std::make_unique<VDropDownDesign> (node);
    dropDown->addListener (&canvas);
    return dropDown;
}

bool VDropDownDesign::isPresetSelectLink (const juce::String& link)
{
    // The table's own entry, and the entry at the module's preset-select position ("L Out"),
    // which every drop-down made so far stores for a preset selector.
    return link.isNotEmpty() && (link == linkIDs[(size_t) lNumParams] || link == linkIDs[(size_t) lPresetSelect]);
}

VDropDown* VDropDownDesign::getDropDown() const
{
    return dynamic_cast<VDropDown*> (getInnerControl());
}

bool VDropDownDesign::innerControlTakesMouse() const
{
    // Test mode is enough by itself, as `setTestMode` can be called without making the element
    // interactive.
    return isInteractive() || testMode;
}

void VDropDownDesign::setTestMode (bool shouldBeInTestMode)
{
    testMode = shouldBeInTestMode;
    // A rebuild is needed because `fillItems` lists the FX preset files in test mode only.
    update();
}

void VDropDownDesign::applyCanvasModes (bool previewMode, bool canvasTestMode)
{
    setInteractive (previewMode || canvasTestMode);

    // Compared first, since `setTestMode` rebuilds the control even when the mode stays the same.
    if (canvasTestMode != testMode)
        setTestMode (canvasTestMode);
}

//==============================================================================
void VDropDownDesign::update()
{
    // The new box is filled and styled while the old one is still installed, and replaces it in
    // one step below.
    auto box = std::make_unique<VDropDown>();
    const auto link = TreeValues::getString (node, IDs::linkID);
    const auto presetType = TreeValues::getInt (node, IDs::presetType);

    // Goes first because it sets `listKind` and `numListedPresets`, which the steps after it
    // depend on.
    fillItems (*box, link, presetType);

    // The box is passed in because `getDropDown` still returns the previous control at this point.
    if (listKind == ListKind::presets)
        showCurrentPreset (*box);

    box->onChange = [this] { choiceMade(); };
    box->setColours (VDropDown::Colours::fromNode (node));

    if (const auto typeface = TreeValues::getString (node, IDs::dropDownTypeface);
        typeface != box->getOwnedLookAndFeel().getComboBoxTypefaceName())
        box->setTypefaceName (typeface);

    box->setCentredText (TreeValues::getBool (node, IDs::centeredText));

    setInnerControl (std::move (box));

    // Must follow `setInnerControl`, as `setNormalisedValue` looks up the installed box. A preset
    // list takes its selection from the instrument instead, so `componentValue` must not move it.
    if (listKind != ListKind::presets)
        setNormalisedValue (TreeValues::getFloat (node, IDs::componentValue));

    writeBoundsToNode (readBoundsMigratingLegacySize());
    resized();
}

// Picks the source of the items in a fixed order: preset type 1 wins over any link, then the
// preset selector, then a linked parameter's choices. It also records what an index means, for
// `choiceMade` to read later.
void VDropDownDesign::fillItems (VDropDown& box, const juce::String& link, int presetType)
{
    // Cleared on each fill, so a choice can never be matched against files or presets of the list
    // before.
    listKind = ListKind::other;
    listedFiles.clear();
    numListedPresets = 0;
    juce::StringArray items;

    if (presetType == 1)
    {
        if (testMode)
        {
            listKind = ListKind::fxPresetFiles;
            listedFiles = fxPresetFiles();
            items = namesOf (listedFiles);

            // This message is an item of the box but not of `listedFiles`, so choosing it finds
            // index 0 outside an empty array and loads nothing.
            if (items.isEmpty())
                items.add ("No FX Presets Found");
        }
        else
        {
            // The kind stays `other` here, so a choice outside test mode loads no file.
            items.add ("FX Presets (Test Mode Only)");
        }
    }
    else if (isPresetSelectLink (link))
    {
        // The open project's presets in their order, as the plug-in's face lists them: item i
        // is preset i, whatever its name.
        listKind = ListKind::presets;

        // Children of other types are skipped and not counted, so index 2 means the third PRESET
        // even with something else between them.
        for (const auto& child : instrument)
            if (child.hasType (IDs::PRESET))
                items.add (TreeValues::getString (child, IDs::presetName));

        // Counted before the message is added: with no presets the count is 0, and "No Presets"
        // can be neither shown as current nor chosen as one.
        numListedPresets = items.size();

        if (items.isEmpty())
            items.add ("No Presets");
    }
    else if (link.isNotEmpty())
    {
        // By link name ("Filter Type") or, as the link row writes it, by identifier.
        for (int i = 0; i < lNumParams; ++i)
        {
            // The first matching parameter wins; the same position in `lChoices` holds its items.
            if (linkIDs[(size_t) i] == link || instIDs[(size_t) i].toString() == link)
            {
                items = lChoices[(size_t) i];

                // A parameter without choices still shows one (empty) item.
                if (items.isEmpty())
                    items.add ({});

                break;
            }
        }
    }

    // Reached with no items when there is no link or the link matches no parameter; an unknown
    // link then shows its own text.
    if (items.isEmpty())
        items.add (link.isNotEmpty() ? link : juce::String ("Select Parameter"));

    box.setItemTexts (items);
}

void VDropDownDesign::showCurrentPreset (VDropDown& box)
{
    // Without an instrument the box keeps whatever selection it has.
    if (! instrument.isValid())
        return;

    const auto index = TreeValues::getInt (instrument, IDs::selectedPresetIndex);

    // With three presets, 0 to 2 select an item; -1 or 3 clears the selection, so no wrong preset
    // appears as current.
    if (juce::isPositiveAndBelow (index, numListedPresets))
        box.setSelectedItemIndex (index, juce::dontSendNotification);
    else
        box.setSelectedItemIndex (-1, juce::dontSendNotification);
}

// Spreads the items evenly over 0 to 1 and picks the nearest. With five items, 0.3 gives 4 x 0.3 =
// 1.2 and so item 1; with four, 0.5 gives 1.5, which rounds up to item 2.
void VDropDownDesign::setNormalisedValue (float value)
{
    auto* box = getDropDown();

    if (box == nullptr || box->getNumItems() == 0)
        return;

    const auto count = box->getNumItems();
    // NaN and both infinities become 0, which keeps them out of the rounding below.
    const auto v = std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 0.0f;
    const auto index = count == 1 ? 0 : juce::jlimit (0, count - 1, (int) std::lround ((double) (count - 1) * v));
    box->setSelectedItemIndex (index, juce::dontSendNotification);
}

void VDropDownDesign::choiceMade()
{
    auto* box = getDropDown();

    if (box == nullptr)
        return;

    // Index and count are read before the canvas is called, because its callbacks may lead to a
    // rebuild; `box` is not used after this.
    const auto index = box->getSelectedItemIndex();
    const auto count = box->getNumItems();
    auto* canvas = findCanvas();

    if (listKind == ListKind::fxPresetFiles)
    {
        // An index outside the list gives an empty File, which the test below turns away.
        if (const auto chosen = juce::isPositiveAndBelow (index, listedFiles.size()) ? listedFiles[index] : juce::File();
            canvas != nullptr && chosen != juce::File() && canvas->onFXPresetSelected)
            canvas->onFXPresetSelected (chosen);
    }
    else if (listKind == ListKind::presets && juce::isPositiveAndBelow (index, numListedPresets))
    {
        // A preset of the open project, by its number: the hub makes it the current one.
        if (canvas != nullptr && canvas->onPresetSelected)
            canvas->onPresetSelected (index);
        else
            instrument.setProperty (IDs::selectedPresetIndex, index, nullptr);
    }

    // The reverse of `setNormalisedValue`: item 2 of five gives 2 / 4 = 0.5, which leads back to
    // item 2. A single item gives 0 and avoids dividing by zero, and an index of -1 is limited to
    // 0.
    const auto value = count > 1 ? juce::jlimit (0.0f, 1.0f, (float) index / (float) (count - 1)) : 0.0f;
    // Written for every kind of list and without undo. The change comes back through
    // `nodePropertyChanged`, which selects the same item silently or, for presets, ignores it.
    node.setProperty (IDs::componentValue, value, nullptr);
}

//==============================================================================
void VDropDownDesign::nodePropertyChanged (const juce::Identifier& property)
{
    // A rebuild already applies `componentValue`, so only one of the two branches is needed.
    if (rebuildsTheList (property))
        update();
    else if (property == IDs::componentValue && listKind != ListKind::presets)
        setNormalisedValue (TreeValues::getFloat (node, IDs::componentValue));
}

void VDropDownDesign::sendDuplicateRequest (int compIndex)
{
    listeners.call ([compIndex] (Listener& l) { l.duplicateRequested (compIndex); });
}
