// SPDX-License-Identifier: GPL-3.0-or-later
// The effect template keeps two identities from one record: the processor's (traced) and the
// factory's (read silently while the module loads).
#include "PluginInfo/FactoryIdentityReader.h"
#include "PluginInfo/Vst3TextFields.h"
#include "Shared/EffectDefaults.h"
#include "Shared/FactoryIdentity.h"
#include "Shared/ModuleProcessor.h"
#include "Shared/PluginIdentity.h"
#include "Shared/PluginTraceLogger.h"

// Answers the host's factory and creates its processor. The processor's and the factory's identity
// sit in two separate function-local statics; each starts from EffectDefaults, takes over what the
// identity record supplies, and is built once, on its first call. The functions in FactoryIdentity
// go through getFactoryIdentity alone, so a question about a class name or code does not start the
// load in getPluginIdentity.
VelmoraPluginInfo::Data& getPluginIdentity()
{
    static VelmoraPluginInfo::Data identity;
    static const bool loaded = [] {
        using namespace Velmora::EffectDefaults;
        // The defaults go in before the record, so the identity has a name, codes and a version
        // even when no record is found.
        identity.init (pluginName, manufacturerName, pluginCode, manufacturerCode, JucePlugin_VersionString);
        if (const auto record = Velmora::locateIdentityRecord(); record != juce::File())
            identity.load (record);
        return true;
    }();

    juce::ignoreUnused (loaded);
    return identity;
}

const VelmoraPluginInfo::FactoryFields& getFactoryIdentity()
{
    static const VelmoraPluginInfo::FactoryFields identity = [] {
        using namespace Velmora::EffectDefaults;
        VelmoraPluginInfo::FactoryFields fields { pluginName, manufacturerName, pluginCode, manufacturerCode,
                                                  JucePlugin_VersionString };
        // The fields arrive already filled with the defaults, so whatever the reader leaves
        // untouched keeps its default value.
        VelmoraPluginInfo::readFactoryIdentity (Velmora::locateIdentityRecord(), fields);
        return fields;
    }();

    return identity;
}

juce::String getFactoryIdentityName()               { return getFactoryIdentity().pluginName; }
juce::String getFactoryIdentityManufacturer()       { return getFactoryIdentity().manufacturerName; }
std::int32_t getFactoryIdentityPluginCode()         { return getFactoryIdentity().pluginCode; }
std::int32_t getFactoryIdentityManufacturerCode()   { return getFactoryIdentity().manufacturerCode; }

namespace Velmora::FactoryIdentity
{
const char* classNameUtf8() noexcept
{
    // The string is static because the returned pointer must outlive the call; c_str() of a local
    // string would dangle. The text is cut once, on the first call.
    static const std::string name = cutToVst3TextField (getFactoryIdentityName());
    return name.c_str();
}

const char* vendorUtf8() noexcept
{
    static const std::string vendor = cutToVst3TextField (getFactoryIdentityManufacturer());
    return vendor.c_str();
}

std::int32_t pluginCode() noexcept       { return getFactoryIdentityPluginCode(); }
std::int32_t manufacturerCode() noexcept { return getFactoryIdentityManufacturerCode(); }

const char* versionUtf8() noexcept
{
    static const std::string version = cutToVst3TextField (getFactoryIdentity().version);
    return version.c_str();
}

// The number is derived from the full version text, not from the cut copy that versionUtf8
// returns.
std::int32_t versionCode() noexcept { return VelmoraPluginInfo::Data::versionCode (getFactoryIdentity().version); }
}

// Whatever the module logs goes to its trace, never to the host's standard output or error.
static PluginTraceLogger traceLogger;

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ModuleProcessor (PluginVariant::effect);
}
