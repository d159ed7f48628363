// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** The line the export windows show under the plug-in type: the code the plug-in will register
    under (`VelmoraPluginInfo::pluginCodeFor`), and for an effect that it is its own, made from
    the project's code, which the instrument has. Message thread or any; pure.
*/
namespace PluginCodeNote
{
    /** For `uniqueCode` typed in the field `fieldName` ("project's unique code", "Unique ID")
        and the export's plug-in type (0 instrument, 1 effect). A code the export refuses gives
        none (the export itself says why). */
    juce::String describe (const juce::String& uniqueCode, int pluginType, const juce::String& fieldName);
}
