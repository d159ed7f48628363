// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUI/DialogStyleConfig.h"

const DialogStyleConfig& DialogStyleConfig::getShared()
{
    static const DialogStyleConfig shared;
    return shared;
}

float DialogStyleConfig::metric (float value, float fallback) noexcept
{
    return value > 0.0f ? value : fallback;
}

int DialogStyleConfig::pixels (int value, int fallback) noexcept
{
    return juce::jmax (0, value > 0 ? value : fallback);
}
