// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/FXPresetFile.h"

#include "Parameters/Identifiers.h"
#include "Utils/FileSizeLimits.h"
#include "Utils/RegularFile.h"
#include "Utils/SafeXml.h"
#include "Utils/SafeXmlWriter.h"

namespace FXPresetFile
{
// Carries effect settings between a PRESET tree and an FX preset file by way of one fixed property
// table. Writing walks the table and stores the text of each property the preset holds; reading
// turns the file's bytes into an element, tests its tag and returns a separate tree, which apply
// then copies onto a preset by the same table. A property missing from the table is therefore
// neither saved nor loaded. Reading changes no preset, so a caller can test the returned tree
// before applying it.
const std::array<std::reference_wrapper<const juce::Identifier>, numProperties>& getProperties()
{
    // Holds references to the identifiers, not copies. The number of entries must match
    // numProperties exactly: one too many or one too few does not compile.
    static const std::array<std::reference_wrapper<const juce::Identifier>, numProperties> properties {
        IDs::driveOnOff, IDs::drive,
        IDs::filterType, IDs::filterCutoff, IDs::filterSlope,
        IDs::chorusMix, IDs::chorusRate, IDs::chorusDepth,
        IDs::phaserMix, IDs::phaserRate, IDs::phaserDepth, IDs::phaserFeedback, IDs::phaserCenterFreq,
        IDs::delayMix, IDs::delayTimeMSec, IDs::delayFeedbackPct, IDs::delaySync, IDs::delayDivision,
        IDs::reverbMix, IDs::reverbSize, IDs::reverbDamping,
        IDs::convReverbIR, IDs::convReverbMix,
        IDs::eqLowFc, IDs::eqLowGain, IDs::eqLowQ,
        IDs::eqMidFc, IDs::eqMidGain, IDs::eqMidQ,
        IDs::eqHighFc, IDs::eqHighGain, IDs::eqHighQ,
        IDs::distInputGain, IDs::distOutputGain, IDs::distFilterFrequency, IDs::distFilterGain,
        IDs::compressorThreshold, IDs::compressorRatio, IDs::compressorKnee, IDs::compressorAttack,
        IDs::compressorRelease, IDs::compressorMakeup, IDs::compressorMix,
        IDs::visualEQEnabled, IDs::limiterOnOff, IDs::gain,
    };

    return properties;
}

juce::Result write (const juce::ValueTree& presetState, const juce::File& file)
{
    juce::XmlElement element (rootTag);

    // Properties the preset lacks are left out rather than written empty, so applying the file
    // later does not overwrite them in the target.
    for (const auto& property : getProperties())
        if (presetState.hasProperty (property))
            element.setAttribute (property.get(), presetState[property].toString());

    // createDirectory also succeeds when the folder is already there.
    if (! file.getParentDirectory().createDirectory())
        return juce::Result::fail ("Cannot create the folder " + file.getParentDirectory().getFullPathName());

    if (const auto written = SafeXml::writeFile (element, file, Velmora::FileSizeLimits::fxPresetFiles); written.failed())
        return juce::Result::fail ("Cannot write the FX preset " + file.getFullPathName() + ". " + written.getErrorMessage());

    return juce::Result::ok();
}

juce::ValueTree read (const juce::File& file, Velmora::Platform::Reading reading)
{
    const auto bytes = Velmora::Platform::readRegularFile (file, Velmora::FileSizeLimits::fxPreset, nullptr, reading);

    if (! bytes)
        return {};

    return parse (bytes->getData(), bytes->getSize());
}

juce::ValueTree parse (const void* data, size_t sizeInBytes)
{
    const auto element = SafeXml::parse (data, sizeInBytes).element;

    // The framework's tag test ignores case; the file format does not.
    if (element == nullptr || element->getTagName() != rootTag)
        return {};

    return SafeXml::toValueTree (*element);
}

int apply (const juce::ValueTree& fxPreset, juce::ValueTree& presetState, juce::UndoManager* undoManager)
{
    int count = 0;

    for (const auto& property : getProperties())
    {
        if (fxPreset.hasProperty (property))
        {
            presetState.setProperty (property, fxPreset[property], undoManager);
            // Counts the properties found, not those changed: a file equal to the preset still
            // returns the full number.
            ++count;
        }
    }

    return count;
}
}
