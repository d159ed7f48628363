// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Properties/PropertyRows.h"

#include "designer/Properties/BoundValues.h"
#include "designer/Properties/ColorSelectButton.h"

#include "editors/Rows/CategorizedChoicePropertyComponent.h"
#include "editors/Rows/ChoiceRowValue.h"
#include "editors/Rows/SectionHeaderPropertyComponent.h"
#include "editors/Rows/SliderRows.h"
#include "editors/Rows/TextRow.h"

#include "Parameters/Identifiers.h"
#include "Parameters/LayerLinks.h"
#include "Parameters/ParameterTables.h"
#include "Parameters/TreeValues.h"

namespace
{
    /** The undo step of a row's edits: "Change " and the row's label. */
    BoundValues::StepPtr stepFor (const juce::String& label)
    {
        // For the label "Opacity" the step reads "Change Opacity". A row that writes several
        // properties must call this once and hand the same step to each bind, as range and image
        // do.
        return EditStepValue::makeStep ("Change " + label);
    }

    // The label serves twice: it names the row and, through stepFor, the undo step, so renaming a
    // row also changes its undo text. The property comes before the label here, the reverse of the
    // public row functions.
    juce::Value bindRow (const juce::ValueTree& node, const juce::Identifier& property, const juce::String& label,
                         bool synchronous = false)
    {
        return BoundValues::bind (node, property, synchronous, stepFor (label));
    }
}

namespace InspectorRows
{
// The caller may ask for synchronous updates here, while slider, toggle, choice, colour and font
// rely on bindRow's asynchronous default.
juce::PropertyComponent* text (const juce::ValueTree& node, const juce::String& label, const juce::Identifier& property,
                               int maxChars, bool multiLine, bool synchronous)
{
    return TextRow::create (bindRow (node, property, label, synchronous), label, maxChars, multiLine);
}

void addPositionRows (Rows& rows, const juce::ValueTree& node, bool synchronous)
{
    // Four characters leave room for -999 to 9999, as a minus sign takes one of them.
    rows.add (text (node, "X point", IDs::x, 4, false, synchronous));
    rows.add (text (node, "Y point", IDs::y, 4, false, synchronous));
    rows.add (text (node, "Width", IDs::w, 4, false, synchronous));
    rows.add (text (node, "Height", IDs::h, 4, false, synchronous));
}

juce::PropertyComponent* slider (const juce::ValueTree& node, const juce::String& label, const juce::Identifier& property,
                                 double minimum, double maximum, double step, const juce::String& suffix)
{
    // With a skew of 1.0 the value changes evenly along the track.
    return new ThumbSliderPropertyComponent (bindRow (node, property, label), label, minimum, maximum, step, 1.0, false,
                                             suffix);
}

juce::PropertyComponent* opacity (const juce::ValueTree& node)
{
    // A step of 0.001 over a span of 1 gives 1000 steps.
    return slider (node, "Opacity", IDs::opacity, 0.0, 1.0, 0.001);
}

juce::PropertyComponent* toggle (const juce::ValueTree& node, const juce::String& label, const juce::Identifier& property,
                                 const juce::String& buttonText)
{
    // This JUCE constructor takes a single text and shows it in both states, so the caption does
    // not change when the box is ticked.
    return new juce::BooleanPropertyComponent (bindRow (node, property, label), label, buttonText);
}

juce::PropertyComponent* choice (const juce::Value& value, const juce::String& label, const juce::StringArray& texts,
                                 const juce::Array<juce::var>& values)
{
    // The lists are paired by index, so a text without its value would shift the meaning of later
    // entries. The assertion checks this in debug builds only.
    jassert (texts.size() == values.size());
    // The guard gets the same value list as the component, so both agree on which stored values
    // count as a choice.
    return new juce::ChoicePropertyComponent (ChoiceRowValue::guard (value, values), label, texts, values);
}

juce::PropertyComponent* choice (const juce::ValueTree& node, const juce::String& label, const juce::Identifier& property,
                                 const juce::StringArray& texts, const juce::Array<juce::var>& values)
{
    // Delegating keeps the size check and the guard in one place for both overloads.
    return choice (bindRow (node, property, label), label, texts, values);
}

juce::PropertyComponent* colour (const juce::ValueTree& node, const juce::String& label, const juce::Identifier& property)
{
    return new ColorSelectButton (bindRow (node, property, label), label);
}

juce::PropertyComponent* font (const juce::ValueTree& node, const juce::String& label, const juce::Identifier& property)
{
    // The factory returns a smart pointer. Without release() it would delete the row at the end of
    // this statement and the caller would get a dangling pointer.
    return createFontChoicePropertyComponent (bindRow (node, property, label), label).release();
}

juce::PropertyComponent* parameterLink (const juce::ValueTree& node, int kindFilter)
{
    return new CategorizedChoicePropertyComponent (bindRow (node, IDs::linkID, "Control Link"), "Control Link", kindFilter);
}

juce::PropertyComponent* range (const juce::ValueTree& node, const juce::String& label, const juce::Identifier& lower,
                                const juce::Identifier& upper, double minimum, double maximum, double step)
{
    // bindRow would make one step per property. Making the step here lets the lower and the upper
    // value share it.
    const auto rangeStep = stepFor (label);
    return new TwoValueSliderPropertyComponent (BoundValues::bind (node, lower, false, rangeStep),
                                                BoundValues::bind (node, upper, false, rangeStep), label,
                                                minimum, maximum, step, 1.0, false);
}

juce::PropertyComponent* image (const juce::ValueTree& node, const juce::String& label, const juce::String& dialogTitle,
                                const ImageProperties& properties, bool filmStrip, FileChooserService* chooser,
                                bool synchronous)
{
    // One pick of an image writes its name, path, size and frames: one step.
    const auto step = stepFor (label);
    // An empty identifier yields a fresh juce::Value that is tied to no tree, so a write to it
    // changes nothing in the node. Capturing by reference is fine because the lambda is only
    // called inside this function.
    const auto bindIfNamed = [&] (const juce::Identifier& property)
    {
        return property.isValid() ? BoundValues::bind (node, property, synchronous, step) : juce::Value();
    };

    LoadImageButton::Values values;
    values.imageName = bindIfNamed (properties.imageName);
    values.imagePath = bindIfNamed (properties.imagePath);
    values.frameHeight = bindIfNamed (properties.frameHeight);
    values.frameWidth = bindIfNamed (properties.frameWidth);
    values.width = bindIfNamed (properties.width);
    values.height = bindIfNamed (properties.height);
    values.frameCount = bindIfNamed (properties.frameCount);

    return new LoadImageButton (label, dialogTitle, values, filmStrip, chooser);
}

juce::PropertyComponent* plainImage (const juce::ValueTree& node, const juce::String& label, const juce::String& dialogTitle,
                                     const juce::Identifier& nameProperty, const juce::Identifier& pathProperty,
                                     FileChooserService* chooser, bool synchronous)
{
    // The frame height, frame width and frame count keep their empty identifiers, so image()
    // leaves those three unbound. Width and height point at the element's own size, which lets a
    // picked image resize it.
    ImageProperties properties;
    properties.imageName = nameProperty;
    properties.imagePath = pathProperty;
    properties.width = IDs::w;
    properties.height = IDs::h;
    return image (node, label, dialogTitle, properties, false, chooser, synchronous);
}

juce::PropertyComponent* createContainerTabProperty (const juce::ValueTree& node)
{
    // The two lists must grow together, one value for each text, because choice() pairs them by
    // index. They are filled once, so tabs added later appear only when the row is made again.
    juce::StringArray texts { "None" };
    juce::Array<juce::var> values { juce::String() };

    // A node without a parent gives an invalid tree, which has no children, and the row then
    // offers just "None".
    for (const auto& sibling : node.getParent())
    {
        if (! sibling.hasType (IDs::TABBEDCONTAINER))
            continue;

        const auto containerIndex = TreeValues::getString (sibling, IDs::tabbedContainerIndex);

        // A container without a TABS child gives an invalid tree here too, so it adds no entries.
        for (const auto& tab : sibling.getChildWithName (IDs::TABS))
        {
            // A tab named "Main" in the container with index 1 reads "Container 1: Main". The
            // value stored is the tab's id, so renaming the tab does not break the link.
            texts.add ("Container " + containerIndex + ": " + TreeValues::getString (tab, IDs::tabName));
            values.add (TreeValues::getString (tab, IDs::tabId));
        }
    }

    return choice (node, "Container Tab", IDs::parentTabId, texts, values);
}

juce::PropertyComponent* createPanelIdProperty (const juce::ValueTree& node)
{
    juce::StringArray texts { "None" };
    juce::Array<juce::var> values { juce::String() };

    for (const auto& sibling : node.getParent())
    {
        // Ordinary elements use the same property to point at their panel, so having a panelId is
        // not enough. Without the type test, every element tied to a panel would be listed as a
        // panel itself.
        const auto panelId = TreeValues::getString (sibling, IDs::panelId);

        if (! sibling.hasType (IDs::PanelContainer) || panelId.isEmpty())
            continue;

        texts.add (TreeValues::getString (sibling, IDs::title, "Panel"));
        values.add (panelId);
    }

    return choice (node, "Panel ID", IDs::panelId, texts, values);
}

void addLayerLinkChoices (juce::StringArray& texts, juce::Array<juce::var>& values, const juce::ValueTree& preset)
{
    // Returning before "No Link" is added leaves both lists as they came in. The function appends
    // and does not clear, so a caller may already have entries in them.
    if (! preset.isValid())
        return;

    texts.add ("No Link");
    values.add (juce::String());

    // Counts LAYER children only, so other node types in between do not shift the numbers: LAYER,
    // another type, LAYER gives the indices 0 and 1.
    int layerIndex = 0;

    for (const auto& layer : preset)
    {
        if (! layer.hasType (IDs::LAYER))
            continue;

        const auto layerName = TreeValues::getString (layer, IDs::layerName);

        // Both ends are included. The loop needs the settings from gain to pitch shift to be
        // consecutive numbers.
        for (int setting = lLayerGain; setting <= lLayerPitchShift; ++setting)
        {
            // The layer's name appears only in the shown text. The stored link is built from the
            // index, so it survives a rename but refers to a position, not to a particular layer.
            texts.add (getLayerDisplayID (layerName, layerIndex, setting));
            values.add (getLayerLinkID (layerIndex, setting));
        }

        ++layerIndex;
    }
}

juce::PropertyComponent* layerControlLink (const juce::ValueTree& node, const juce::ValueTree& preset)
{
    // A missing LAYERLINKIDS node gives an invalid tree whose first child is invalid as well, so
    // the single test below covers both cases.
    const auto link = node.getChildWithName (IDs::LAYERLINKIDS).getChild (0);

    // Callers have to test for null before they add the result to a list of rows.
    if (! link.isValid())
        return nullptr;

    juce::StringArray texts;
    juce::Array<juce::var> values;
    addLayerLinkChoices (texts, values, preset);
    // The property lives on the link child and not on the element, so the value is bound here and
    // passed to the overload that takes a juce::Value.
    return choice (bindRow (link, IDs::linkID, "Layer Control Link"), "Layer Control Link", texts, values);
}

void addOnOffLinkChoices (juce::StringArray& texts, juce::Array<juce::var>& values)
{
    for (const auto* special : { "", "toggleExpansionBrowser", "togglePresetBrowser" })
    {
        // Only the shown text becomes "None"; the stored value stays the empty text.
        texts.add (juce::String (special).isEmpty() ? juce::String ("None") : juce::String (special));
        values.add (juce::String (special));
    }

    // lTypes and linkIDs are both indexed by parameter number, so they must have the same order
    // and at least lNumParams entries.
    for (int i = 0; i < lNumParams; ++i)
    {
        if (lTypes[(size_t) i] != paramOnOff)
            continue;

        texts.add (linkIDs[(size_t) i]);
        values.add (linkIDs[(size_t) i]);
    }
}
}
