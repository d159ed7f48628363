// SPDX-License-Identifier: GPL-3.0-or-later
// Force-included into the framework's VST3 wrapper translation unit only. The build system
// defines the plug-in's name, vendor and codes as compile-time constants; a template shipped
// for every exported instrument must answer them at load time instead, from its identity
// record. The wrapper builds its class identifiers in static initialisers, so redirecting the
// constants to accessors reads the record once while the module loads.
//
// The wrapper's entry point is renamed: the module exports its own GetPluginFactory
// (plugin/Vst3Factory), which answers the class information in every form from the identity
// and hands instance creation to the wrapper's factory.
#pragma once

#include "FactoryIdentity.h"

#undef JucePlugin_Name
#undef JucePlugin_Manufacturer
#undef JucePlugin_ManufacturerCode
#undef JucePlugin_PluginCode
#undef JucePlugin_VersionString
#undef JucePlugin_VersionCode

#define JucePlugin_Name             (::Velmora::FactoryIdentity::classNameUtf8())
#define JucePlugin_Manufacturer     (::Velmora::FactoryIdentity::vendorUtf8())
#define JucePlugin_ManufacturerCode (::Velmora::FactoryIdentity::manufacturerCode())
#define JucePlugin_PluginCode       (::Velmora::FactoryIdentity::pluginCode())
#define JucePlugin_VersionString    (::Velmora::FactoryIdentity::versionUtf8())
#define JucePlugin_VersionCode      (::Velmora::FactoryIdentity::versionCode())

#define GetPluginFactory velmoraWrapperPluginFactory
