// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/PluginCodeNote.h"

#include "export/ExportOptions.h"
#include "PluginInfo/PluginCodes.h"

namespace PluginCodeNote
{
juce::String describe (const juce::String& uniqueCode, int pluginType, const juce::String& fieldName)
{
    using VelmoraPluginInfo::PluginKind;

    // The export says exactly what is wrong with a code; the note only that there is no code.
    if (ExportManager::ExportOptions::checkUniqueCode (uniqueCode).failed())
        return "Plugin code: none yet (the " + fieldName + " needs exactly four printable ASCII characters)";

    const auto instrument = VelmoraPluginInfo::codeText (VelmoraPluginInfo::pluginCodeFor (uniqueCode, PluginKind::instrument));

    if (pluginType != ExportManager::ExportOptions::fxType)
        return "Plugin code: " + instrument + " (the " + fieldName + ")";

    const auto effect = VelmoraPluginInfo::codeText (VelmoraPluginInfo::pluginCodeFor (uniqueCode, PluginKind::effect));
    return "Plugin code: " + effect + " (the effect's own, made from the " + fieldName + "; its instrument has " + instrument + ")";
}
}
