// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Shared/PluginProcessor.h"
#include "Shared/QuietMessageLoop.h"

/** What a template's module hands the framework for each instance: the processor, together
    with what the module keeps while any of its instances exists (the quiet message loop).
    Only the modules create it; tests build the processor itself. */
class ModuleProcessor final : public VelmorAudioProcessor
{
public:
    explicit ModuleProcessor (PluginVariant variant) : VelmorAudioProcessor (variant) {}

private:
    juce::SharedResourcePointer<QuietMessageLoop> quietLoop;
};
