// SPDX-License-Identifier: GPL-3.0-or-later
// The instrument template: one identity serves the factory and the processor.
#include "PluginInfo/Vst3TextFields.h"
#include "Shared/FactoryIdentity.h"
#include "Shared/ModuleProcessor.h"
#include "Shared/PluginIdentity.h"
#include "Shared/PluginTraceLogger.h"

// Answers the host's factory and creates its processor from a single identity. The first call of
// getPluginIdentity, from whichever side it comes, sets the defaults and then loads the record if
// one is found; later calls return the same object. The FactoryIdentity functions read that object
// and keep their own cut copies of its texts.
VelmoraPluginInfo::Data& getPluginIdentity()
{
    static VelmoraPluginInfo::Data identity;
    static const bool loaded = [] {
        const auto defaultCode = VelmoraPluginInfo::Data::fourCharCode ("Vlmo");
        // Plug-in and manufacturer share one code until a record replaces them.
        identity.init ("Velmora", "Thornquill", defaultCode, defaultCode, JucePlugin_VersionString);
        // A default-constructed juce::File stands for no record, in which case the defaults above
        // remain.
        if (const auto record = Velmora::locateIdentityRecord(); record != juce::File())
            identity.load (record);
        return true;
    }();

    juce::ignoreUnused (loaded);
    return identity;
}

namespace Velmora::FactoryIdentity
{
const char* classNameUtf8() noexcept
{
    // Static, so the pointer handed out stays valid after the return; the text is fixed at the
    // first call.
    static const std::string name = cutToVst3TextField (getPluginIdentityName());
    return name.c_str();
}

const char* vendorUtf8() noexcept
{
    static const std::string vendor = cutToVst3TextField (getPluginIdentityManufacturer());
    return vendor.c_str();
}

std::int32_t pluginCode() noexcept       { return getPluginIdentityPluginCode(); }
std::int32_t manufacturerCode() noexcept { return getPluginIdentityManufacturerCode(); }

const char* versionUtf8() noexcept
{
    static const std::string version = cutToVst3TextField (getPluginIdentity().getVersion());
    return version.c_str();
}

std::int32_t versionCode() noexcept { return VelmoraPluginInfo::Data::versionCode (getPluginIdentity().getVersion()); }
}

// Whatever the module logs goes to its trace, never to the host's standard output or error.
static PluginTraceLogger traceLogger;

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ModuleProcessor (PluginVariant::instrument);
}
