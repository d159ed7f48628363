// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUI/ControlImages.h"
#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"

#include <cmath>

namespace ControlImages
{
std::optional<float> readOpacity (const juce::ValueTree& node)
{
    return TreeValues::getFloat (node, IDs::opacity, 0.0f);
}

bool isTranslucent (std::optional<float> opacity) noexcept
{
    // The finite test keeps NaN and infinities from fading anything; negative infinity would
    // otherwise pass as below 1.
    return opacity.has_value() && std::isfinite (*opacity) && *opacity < 1.0f;
}

juce::Image withOpacity (const juce::Image& source, std::optional<float> opacity)
{
    if (! source.isValid() || ! source.hasAlphaChannel() || ! isTranslucent (opacity))
        return source;

    // Copying a `juce::Image` only shares its pixels, so fading needs a real duplicate.
    auto faded = source.createCopy();
    faded.multiplyAllAlphas (juce::jmax (0.0f, *opacity));
    return faded;
}
}
