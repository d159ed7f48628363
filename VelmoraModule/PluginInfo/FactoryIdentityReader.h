// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace VelmoraPluginInfo
{
/** The four fields a VST3 factory publishes; the effect template keeps them apart from the
    processor's traced identity record. */
struct FactoryFields
{
    juce::String pluginName;
    juce::String manufacturerName;
    std::int32_t pluginCode = 0;
    std::int32_t manufacturerCode = 0;
    juce::String version;   ///< the record's, or Data::legacyVersion for a record without one
};

/** Reads an identity record silently (no trace, no minimum size). Leaves `fields` untouched
    unless the file is read whole (Platform::readWholeFile: no larger than any record can be,
    FileSizeLimits::identityRecord) and starts with the record's marker word; a code with
    fewer than four bytes left reads as 0, a missing name as empty, a missing version as the
    legacy one. A name length that runs past the end of the file, or past that limit, refuses
    the record, so nothing is read or allocated beyond the bytes that are there. */
void readFactoryIdentity (const juce::File& file, FactoryFields& fields);

/** The same, from a stream positioned at the start of a record. */
void readFactoryIdentity (juce::InputStream& in, FactoryFields& fields);
}
