// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUI/MeterLevels.h"
#include "Parameters/ParameterTables.h"

#include <cmath>

namespace MeterLevels
{
// The level is read from the source at each call of the supplier, not when the supplier is made.
PeakSupplier channel (MeterLevelSource& source, int channelIndex)
{
    return [&source, channelIndex] { return source.getMeterLevel (channelIndex); };
}

PeakSupplier constant (float levelDb)
{
    return [levelDb] { return levelDb; };
}

int channelForLinkId (const juce::String& linkId)
{
    // The link-name table keeps the two output-meter texts in the slots after "L Out".
    if (linkId == linkIDs[lLOut])
        return 0;

    if (linkId == linkIDs[lROut])
        return 1;

    return -1;
}

PeakSupplier forLinkId (MeterLevelSource* source, const juce::String& linkId, float minimumDb)
{
    const auto channelIndex = channelForLinkId (linkId);

    // The null test has to come before the source is dereferenced below.
    if (source == nullptr || channelIndex < 0)
        return constant (minimumDb);

    return channel (*source, channelIndex);
}

float proportion (float levelDb, float minDb, float maxDb) noexcept
{
    // Comparisons with NaN are false, so it would pass through the clamp below and come out as the
    // result.
    if (std::isnan (levelDb))
        levelDb = minDb;

    // Keeps the division below from dividing by zero; the negated form also catches a bound that
    // is NaN.
    if (! (maxDb > minDb))
        return levelDb >= maxDb ? 1.0f : 0.0f;

    // For example, -15 dB on a range of -60 to 0 gives 45 / 60 = 0.75.
    const auto level = juce::jlimit (minDb, maxDb, levelDb);
    return (level - minDb) / (maxDb - minDb);
}
}
