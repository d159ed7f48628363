// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

/** What the framework's VST3 wrapper asks of a template's identity: factory vendor, class
    names, the codes inside the class identifiers and the version the classes report. Each template defines these from the
    identity it reads from its bundle's PluginInfo.dat, so an exported copy of a template
    registers under its own name and identifiers.

    The texts are already cut to fit the SDK's 64-byte text fields (at a character boundary,
    with room for the terminator). They stay valid for the life of the module.
*/
namespace Velmora::FactoryIdentity
{
    const char* classNameUtf8() noexcept;
    const char* vendorUtf8() noexcept;
    std::int32_t pluginCode() noexcept;
    std::int32_t manufacturerCode() noexcept;
    const char* versionUtf8() noexcept;
    std::int32_t versionCode() noexcept;
}
