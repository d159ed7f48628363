// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace Velmora::Platform
{
    /** Makes getRunningModuleFile report `module` (an invalid File ends it), so tests can tell
        a plug-in module apart from the program it runs in; a test binary is both. */
    void setRunningModuleOverride (const juce::File& module);
}
