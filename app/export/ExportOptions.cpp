// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ExportOptions.h"

#include "Parameters/DadaduzoWriter.h"
#include "Parameters/FileUtil.h"
#include "Utils/Utf8.h"

std::uint32_t ExportManager::ExportOptions::getCipherKey() const noexcept
{
    const auto* bytes = reinterpret_cast<const juce::uint8*> (uniqueCode.toRawUTF8());

    if (uniqueCode.getNumBytesAsUTF8() < 4)
        return 0;

    return juce::ByteOrder::littleEndianInt (bytes);
}

juce::Result ExportManager::ExportOptions::checkName (const juce::String& name, const juce::String& what)
{
    // Text by our rule first, before any string work: the name goes into the identity record,
    // whose reader refuses a surrogate or an overlong form that the framework's check takes.
    if (const auto text = Velmora::Utf8::check (name, "the name"); text.failed())
        return juce::Result::fail (what + ": " + text.getErrorMessage() + ".");

    // Folder look-ups elsewhere turn separators into "_"; an exported name becomes the bundle,
    // module and zip-entry name as typed, so anything that would change the path is refused.
    if (const auto folder = FileUtil::checkFolderName (name); folder.failed())
        return juce::Result::fail (what + ": " + folder.getErrorMessage());

    if (name.containsAnyOf ("/\\"))
        return juce::Result::fail (what + ": the name \"" + name + "\" contains a path separator (/ or \\).");

    if (name.contains (".."))
        return juce::Result::fail (what + ": the name \"" + name + "\" contains \"..\".");

    if (name.startsWithChar ('.'))
        return juce::Result::fail (what + ": the name \"" + name + "\" starts with a dot.");

    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 32 || *p == 127)
            return juce::Result::fail (what + ": the name contains a control character.");

    if (name.containsAnyOf ("<>:\"|?*"))
        return juce::Result::fail (what + ": the name \"" + name + "\" contains one of < > : \" | ? *, which file names cannot hold.");

    if (name.endsWithChar ('.') || name.endsWithChar (' '))
        return juce::Result::fail (what + ": the name \"" + name + "\" ends with a dot or a space.");

    return juce::Result::ok();
}

juce::Result ExportManager::ExportOptions::checkUniqueCode (const juce::String& code, const juce::String& what)
{
    if (const auto text = Velmora::Utf8::check (code, "the code"); text.failed())
        return juce::Result::fail (what + ": " + text.getErrorMessage() + ".");

    if (code.getNumBytesAsUTF8() < 4)
        return juce::Result::fail (what + ": \"" + code + "\" is shorter than four characters.");

    return juce::Result::ok();
}

juce::Result ExportManager::ExportOptions::checkVersion (const juce::String& version)
{
    if (! VelmoraPluginInfo::Data::isValidVersion (version))
        return juce::Result::fail ("Version: \"" + version + "\" is no version. Enter one to four numbers separated by dots, "
                                   "such as 1.0.0.");

    return juce::Result::ok();
}

void ExportManager::ExportOptions::buildIdentity (VelmoraPluginInfo::Data& identity) const
{
    const auto pluginCode = VelmoraPluginInfo::Data::codeFromText (uniqueCode);
    const auto makerCode = manufacturerCode.isNotEmpty() ? VelmoraPluginInfo::Data::codeFromText (manufacturerCode) : pluginCode;
    identity.init (pluginName, companyName, pluginCode, makerCode,
                   pluginVersion.isNotEmpty() ? pluginVersion : juce::String (InstrumentParameters::defaultPluginVersion));
}

void ExportManager::ExportOptions::takeIdentityFrom (const InstrumentParameters& instrument)
{
    pluginName = instrument.getInstrumentName();
    companyName = instrument.getCompanyName();
    uniqueCode = instrument.getUniqueCode();
    manufacturerCode = instrument.getManufacturerCode();
    pluginVersion = instrument.getPluginVersion();
}

juce::Result ExportManager::ExportOptions::validate() const
{
    for (const auto& result : { checkName (pluginName, "Plugin name"),
                                checkName (companyName, "Company name"),
                                checkUniqueCode (uniqueCode),
                                manufacturerCode.isEmpty() ? juce::Result::ok() : checkUniqueCode (manufacturerCode, "Manufacturer code"),
                                pluginVersion.isEmpty() ? juce::Result::ok() : checkVersion (pluginVersion) })
        if (result.failed())
            return result;

    // The project goes into the data container: a text its reader would refuse fails the
    // export here, before anything is built or written.
    return Dadaduzo::Writer::checkInstrument (projectState);
}
