// SPDX-License-Identifier: GPL-3.0-or-later
// How the face's controls are bound: link ids to host parameters, and layer links to the
// layers of the current preset.
#include "Shared/VView.h"
#include "Shared/PluginProcessor.h"

#include "Parameters/Identifiers.h"
#include "Parameters/ParameterTables.h"
#include "Parameters/TreeValues.h"

// Turns a control node's link id into something a slider can move. An ordinary link is resolved to
// a parameter id and attached to the host parameter of that id, while a layer link is split into a
// setting and a layer index. Layers below `PluginParameters::numLayers` also go through host
// parameters; higher ones are written straight into the current preset by a callback. The callback
// holds only a control index, so the slider and its link must be registered under that index
// before it can write anything.
juce::String VView::resolveParameterID (const juce::String& linkId)
{
    if (linkId.isEmpty() || ! linkId.containsOnly ("0123456789"))
        return linkId;

    // Leading zeros count for nothing ("007" is 7); anything this long is out of range anyway.
    const auto digits = linkId.trimCharactersAtStart ("0");

    // Measured after trimming, so "007" goes on as "7" while "100" is returned as it came. "000"
    // trims to an empty string, which reads as 0 and selects the first entry.
    if (digits.length() > 2)
        return linkId;

    const auto n = digits.getIntValue();

    if (n < 0 || n >= (int) legacyLinkIDs.size())
        return linkId;

    const auto& entry = legacyLinkIDs[(size_t) n];

    // An entry that is blank or no known link name leaves the id as it was given, leading zeros
    // included.
    if (entry.isEmpty() || getLinkIDIndex (entry) < 0)
        return linkId;

    return entry;
}

juce::String VView::getCanonicalParameterID (const juce::String& linkId)
{
    return linkIDToInstID (linkId);
}

juce::RangedAudioParameter* VView::findParameter (const juce::String& canonicalId) const
{
    return canonicalId.isNotEmpty() ? processor.parameters.getParameter (canonicalId) : nullptr;
}

// `linkId` is an output: it receives the resolved link, and a layer link within the host's layers
// later replaces it with the layer link id. The early returns leave the resolved link in place.
void VView::bindSlider (juce::Slider& slider, const juce::ValueTree& node, juce::String& linkId, bool writesTrace)
{
    linkId = resolveParameterID (TreeValues::getString (node, IDs::linkID));
    const auto useLayerLink = TreeValues::getBool (node, IDs::useLayerLinkID);
    const juce::String prefix ("    loadKnob: ");

    const auto traceIf = [this, writesTrace] (const juce::String& line)
    {
        if (writesTrace)
            trace (line);
    };

    traceIf (prefix + "linkID='" + linkId + "' useLayerLinkID=" + (useLayerLink ? "true" : "false"));

    if (! useLayerLink)
    {
        if (linkId.isEmpty())
            return;

        const auto canonical = getCanonicalParameterID (linkId);
        const auto* parameter = findParameter (canonical);
        traceIf (prefix + "paramID='" + canonical + "' exists=" + (parameter != nullptr ? "YES" : "NO"));

        if (parameter == nullptr)
        {
            // The text holds non-ASCII bytes, so it has to be wrapped as UTF-8; juce::String's
            // plain char constructor expects ASCII.
            traceIf (prefix + juce::String (juce::CharPointer_UTF8 ("WARNING \xe2\x80\x94 parameter '")) + canonical + "' NOT FOUND in APVTS");
            return;
        }

        // The attachment refers to the slider and must be destroyed before it, which is why
        // `rebuildLayerControls` empties this list first.
        sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            processor.parameters, canonical, slider));
        return;
    }

    if (processor.getInstrumentParameters() == nullptr)
        return;

    // Only the first child of the layer link list is used.
    const auto layerLinkId = TreeValues::getString (node.getChildWithName (IDs::LAYERLINKIDS).getChild (0), IDs::linkID);

    if (layerLinkId.isEmpty())
        return;

    // Taken before `registerLayerControl` advances the counter, so the callback below gets this
    // slider's own index.
    const auto controlIndex = nextLayerControlIndex;
    const auto link = getLayerLinkInfoFromID (layerLinkId);
    setupLayerSlider (slider, link);
    registerLayerControl (&slider, link);

    // An attachment made here replaces the range and value set by `setupLayerSlider` with those of
    // the parameter.
    if (link.layerIndex >= 0 && link.layerIndex < PluginParameters::numLayers)
    {
        // The host parameter named by the layer link id itself: a link whose setting name is
        // none of the seven ("Layer 1 Volume") names no parameter, and the control moves nothing.
        if (findParameter (layerLinkId) != nullptr)
            sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
                processor.parameters, layerLinkId, slider));

        linkId = layerLinkId;
    }
    else if (link.layerIndex >= PluginParameters::numLayers)
    {
        // Installed after the initial value is set, so only later changes reach the preset.
        // Rebuilding clears the maps but not the counter, so an old index is never reused for
        // another slider.
        slider.onValueChange = [this, controlIndex] { applyControlValue (controlIndex); };
    }
}

namespace
{
    float readLayerSetting (LayerParameters& layer, int kind)
    {
        switch (kind)
        {
            case lLayerGain:       return layer.getLayerGain();
            case lLayerPan:        return layer.getLayerPan();
            case lLayerAttackPct:  return layer.getAttackPct();
            case lLayerDecayPct:   return layer.getDecayPct();
            case lLayerSustainPct: return layer.getSustainPct();
            case lLayerReleasePct: return layer.getReleasePct();
            case lLayerPitchShift: return layer.getPitchShift();
            default:               return 0.0f;
        }
    }

    void writeLayerSetting (LayerParameters& layer, int kind, float value)
    {
        switch (kind)
        {
            case lLayerGain:       layer.setLayerGain (value); break;
            case lLayerPan:        layer.setLayerPan (value); break;
            case lLayerAttackPct:  layer.setAttackPct (value); break;
            case lLayerDecayPct:   layer.setDecayPct (value); break;
            case lLayerSustainPct: layer.setSustainPct (value); break;
            case lLayerReleasePct: layer.setReleasePct (value); break;
            case lLayerPitchShift: layer.setPitchShift (value); break;
            default: break;
        }
    }
}

void VView::setupLayerSlider (juce::Slider& slider, const LayerLinkInfo& link)
{
    // The clamp only keeps the table lookups in bounds. An ID of -1 takes the range, suffix and
    // reset value of entry 0, but the read below uses the raw ID and yields 0.
    const auto kind = juce::jlimit (0, (int) lNumLayerParams - 1, link.ID);
    const auto range = PluginParameters::getLayerRange (kind);

    slider.setNormalisableRange ({ (double) range.start, (double) range.end, (double) range.interval, (double) range.skew });
    slider.setTextValueSuffix (layerParamSuffixString[(size_t) kind]);
    slider.setDoubleClickReturnValue (true, defaultLayerValues[(size_t) kind]);

    double value = 0.0;

    if (auto* preset = processor.getCurrentPreset())
        if (auto* layer = preset->getLayerParameters (link.layerIndex))
            value = readLayerSetting (*layer, link.ID);

    // Comes after the range because a juce::Slider constrains a new value to its current range.
    slider.setValue (value, juce::dontSendNotification);
}

void VView::registerLayerControl (juce::Slider* slider, const LayerLinkInfo& link)
{
    layerControlSliders.emplace (nextLayerControlIndex, slider);
    layerControlLinks.emplace (nextLayerControlIndex, link);
    ++nextLayerControlIndex;
}

// The preset is looked up on each call, so the value goes to whichever preset is current when the
// slider moves.
void VView::applyControlValue (int controlIndex)
{
    auto* preset = processor.getCurrentPreset();
    const auto slider = layerControlSliders.find (controlIndex);

    if (processor.getInstrumentParameters() == nullptr || preset == nullptr
        || slider == layerControlSliders.end() || slider->second == nullptr)
        return;

    const auto value = (float) slider->second->getValue();
    const auto found = layerControlLinks.find (controlIndex);
    const auto link = found != layerControlLinks.end() ? found->second : LayerLinkInfo { lLayerGain, 0 };

    if (auto* layer = preset->getLayerParameters (link.layerIndex))
        writeLayerSetting (*layer, link.ID, value);
}
