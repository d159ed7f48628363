// SPDX-License-Identifier: GPL-3.0-or-later
#include "Shared/PluginIdentity.h"
#include "Utils/Platform.h"
#include "Utils/SystemTexts.h"
#include "Utils/TraceFile.h"
#include "Utils/Utf8.h"

// Identity values are forwarded from the one process-wide record, and the path of that record is
// worked out from where the running module lies. The getters load the identity on first use;
// locating the file does not call them.
juce::String getPluginIdentityName()             { return getPluginIdentity().getPluginName(); }
juce::String getPluginIdentityManufacturer()     { return getPluginIdentity().getManufacturerName(); }
std::int32_t getPluginIdentityPluginCode()       { return getPluginIdentity().getPluginID(); }
std::int32_t getPluginIdentityManufacturerCode() { return getPluginIdentity().getManufacturerID(); }

namespace Velmora
{
juce::File locateIdentityRecord()
{
    if (! Platform::isOwnPathText())
    {
        // Said once: the effect looks for its record twice.
        static const bool said = [] {
            // An empty path means it could not be read at all; otherwise its bytes are made
            // printable for the trace line.
            const auto ownPath = Platform::getOwnPathBytes();
            const auto why = ownPath.empty() ? juce::String ("The module's path cannot be read")
                                             : "The module's path is not valid UTF-8 (" + juce::String (Utf8::printable (ownPath)) + ")";
            // The trace's name is taken from the class, so no loaded identity is needed here.
            TraceFile::append (VelmoraPluginInfo::Data::traceFileName,
                               why + ": no identity record beside it can be read, the default identity is used;"
                                     " no data container or assets are read beside the module or the host");
            return true;
        }();

        // The static exists only for its initialiser, which runs once even when threads race.
        juce::ignoreUnused (said);
        return {};
    }

    // module: X.vst3/Contents/<arch>/X.so  ->  X.vst3/Contents/Resources/PluginInfo.dat
    return Platform::getRunningModuleFile().getParentDirectory().getParentDirectory()
               .getChildFile ("Resources").getChildFile ("PluginInfo.dat");
}
}
