// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ExportOptions.h"

#include "Parameters/DadaduzoWriter.h"
#include "Parameters/FileUtil.h"
#include "PluginInfo/PluginCodes.h"
#include "Utils/Platform.h"
#include "Utils/RegularFile.h"
#include "Utils/Utf8.h"

#include <initializer_list>
#include <string_view>

ExportManager::ExportOptions::~ExportOptions()
{
    removeWorkFiles();
    bundleZipFile.reset();
    serverResultFile.reset();
}

bool ExportManager::ExportOptions::makeWorkFolder (juce::String* error)
{
    if (workFolder.isValid() && ! workFolder.isRemoved() && workFolder.getFile().getParentDirectory() == exportFolder)
        return true;

    // The files of an earlier export named through the folder that goes now go first.
    for (auto* file : { &bundleZipFile, &serverResultFile })
        if (*file != nullptr && workFolder.holds ((*file)->getFile()))
            file->reset();

    workFolder.remove();

    if (exportFolder == juce::File())
    {
        if (error != nullptr)
            *error = "no export folder was given";

        workFolder = Velmora::Platform::PrivateFolder();
        return false;
    }

    workFolder = Velmora::Platform::createPrivateFolder (exportFolder, workFolderPrefix, error);

    if (! workFolder.isValid())
        return false;

    // What exports of this kind cut short here left goes before this one writes anything:
    // their working folders, and the staged files of the results this one writes.
    using ExportLeftovers::clearWorkFiles;
    const std::string container (containerFileName);
    ExportLeftovers::Cleared cleared;

    if (quickExport)
    {
        clearWorkFiles (workFolder.getParentDescriptor(), workFolderPrefix, workFolder.getDescriptor(), { container }, cleared);
    }
    else
    {
        clearWorkFiles (workFolder.getParentDescriptor(), workFolderPrefix, workFolder.getDescriptor(),
                        { (pluginName + bundleZipSuffix).toStdString(), (pluginName + macZipSuffix).toStdString() }, cleared);

        for (const auto& folder : { exportFolder.getChildFile (pluginName + dataFolderSuffix), FileUtil::getPluginAppDataDir (companyName, pluginName) })
            if (folder != juce::File())
                clearWorkFiles (folder, nullptr, -1, { container }, cleared);
    }

    leftovers = cleared.describe();
    return true;
}

std::unique_ptr<juce::TemporaryFile> ExportManager::ExportOptions::createWorkFile (const juce::String& suffix, juce::String* error)
{
    if (! makeWorkFolder (error))
        return nullptr;

    return std::make_unique<juce::TemporaryFile> (workFolder.getPathOf ("Velmora" + suffix));
}

std::unique_ptr<juce::InputStream> ExportManager::ExportOptions::openWorkFile (const juce::File& file, juce::String* error) const
{
    if (workFolder.holds (file))
        return workFolder.openForReading (file.getFileName(), error);

    auto stream = Velmora::Platform::openRegularFile (file);

    if (stream == nullptr && error != nullptr)
        *error = "could not read " + file.getFullPathName();

    return stream;
}

void ExportManager::ExportOptions::removeWorkFiles()
{
    // The temporary files are named through the folder's descriptor, which stays open (the
    // folder removed) while they do: their names then lead nowhere.
    workFolder.remove();
}

std::uint32_t ExportManager::ExportOptions::getCipherKey() const noexcept
{
    const auto* bytes = reinterpret_cast<const juce::uint8*> (uniqueCode.toRawUTF8());

    if (uniqueCode.getNumBytesAsUTF8() < 4)
        return 0;

    return juce::ByteOrder::littleEndianInt (bytes);
}

namespace
{
    constexpr bool isLongestPublishSuffix (std::initializer_list<std::string_view> suffixes) noexcept
    {
        for (const auto suffix : suffixes)
            if (suffix.size() > std::string_view (ExportManager::ExportOptions::publishSuffix).size())
                return false;

        return true;
    }

    // The publish route's names, the bundle its zip holds included.
    static_assert (isLongestPublishSuffix ({ ExportManager::ExportOptions::bundleZipSuffix, ExportManager::ExportOptions::macZipSuffix,
                                             ExportManager::ExportOptions::dataFolderSuffix, ExportManager::ExportOptions::bundleSuffix }),
                   "a name the publish route makes is longer than publishSuffix leaves room for");

    /** Why a character may not stand in a name, or nullptr when it may. */
    const char* whyNamesRefuse (juce::juce_wchar c) noexcept
    {
        if (c < 0x20 || (c >= 0x7f && c <= 0x9f))
            return "a control character";

        if (c == 0x2028 || c == 0x2029)
            return "a line or paragraph separator, which breaks a name as a control character does";

        if ((c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069))
            return "a bidirectional override, which shows the characters after it in another order than they are stored";

        // The VST3 standard's hosting library converts the class information's UTF-16 name
        // and vendor one unit at a time and throws on either half of a surrogate pair: every
        // host built on it stops while it lists the plug-in.
        if (c > 0xffff)
            return "a character beyond U+FFFF, which hosts built on the VST3 standard's library cannot read "
                   "(they stop while listing the plug-in)";

        return nullptr;
    }

    /** Characters that show nothing: white space, format characters and fillers. */
    bool showsNothing (juce::juce_wchar c) noexcept
    {
        struct Range { juce::juce_wchar first, last; };
        static constexpr Range ranges[] = {
            { 0x0020, 0x0020 }, { 0x00a0, 0x00a0 }, { 0x00ad, 0x00ad }, { 0x034f, 0x034f }, { 0x061c, 0x061c },
            { 0x115f, 0x1160 }, { 0x1680, 0x1680 }, { 0x17b4, 0x17b5 }, { 0x180b, 0x180f }, { 0x2000, 0x200f },
            { 0x202a, 0x202f }, { 0x205f, 0x206f }, { 0x2800, 0x2800 }, { 0x3000, 0x3000 }, { 0x3164, 0x3164 },
            { 0xfe00, 0xfe0f }, { 0xfeff, 0xfeff }, { 0xffa0, 0xffa0 }, { 0xfff9, 0xfffb },
        };

        for (const auto& r : ranges)
            if (c >= r.first && c <= r.last)
                return true;

        return false;
    }

    bool isCodeCharacter (juce::juce_wchar c) noexcept
    {
        return c >= 0x20 && c <= 0x7e;
    }
}

juce::Result ExportManager::ExportOptions::checkName (const juce::String& name, const juce::String& what, const juce::String& fileSuffix)
{
    // Text by our rule first, before any string work: the name goes into the identity record,
    // whose reader refuses a surrogate or an overlong form that the framework's check takes.
    if (const auto text = Velmora::Utf8::check (name, "the name"); text.failed())
        return juce::Result::fail (what + ": " + text.getErrorMessage() + ".");

    // The longest file the name becomes must fit the system's limit for a file name.
    const auto maxBytes = maxFileNameBytes - (int) fileSuffix.getNumBytesAsUTF8();

    if ((int) name.getNumBytesAsUTF8() > maxBytes)
        return juce::Result::fail (what + ": the name has " + juce::String ((int) name.getNumBytesAsUTF8()) + " bytes (in UTF-8). "
                                   + "It may have at most " + juce::String (maxBytes) + ", so that "
                                   + (fileSuffix.isNotEmpty() ? "the name followed by \"" + fileSuffix + "\"" : juce::String ("it"))
                                   + " fits the " + juce::String (maxFileNameBytes) + " bytes of a file name.");

    bool onlyInvisible = true;

    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (const auto* why = whyNamesRefuse (c))
            return juce::Result::fail (what + ": the name contains " + Velmora::Utf8::codePointName ((juce::uint32) c)
                                       + (c > 0xffff ? " (" + juce::String::charToString (c) + ")" : juce::String()) + ", " + why + ".");

        onlyInvisible = onlyInvisible && showsNothing (c);
    }

    if (onlyInvisible && name.isNotEmpty())
        return juce::Result::fail (what + ": the name holds only invisible characters (the first is "
                                   + Velmora::Utf8::codePointName ((juce::uint32) *name.getCharPointer()) + "): it would show as nothing.");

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

    // Each character is one byte of the code: a character of several bytes would give its
    // first bytes only, so "日本語" and "日本人" would make one code.
    for (auto p = code.getCharPointer(); ! p.isEmpty(); ++p)
        if (! isCodeCharacter (*p))
            return juce::Result::fail (what + ": \"" + code + "\" holds " + Velmora::Utf8::codePointName ((juce::uint32) *p)
                                       + ", which is not a printable one-byte character. A code is four characters of A-Z, "
                                         "a-z, 0-9, space or ASCII punctuation, each one byte of the code.");

    if (code.length() < VelmoraPluginInfo::codeCharacters)
        return juce::Result::fail (what + ": \"" + code + "\" is shorter than four characters.");

    // Only four bytes make the code: "Pad01" and "Pad02" would be one plug-in to hosts, and a
    // session would load either in the other's place. Exports of such a code until now took
    // its first four characters, which keep the plug-in hosts know.
    if (code.length() > VelmoraPluginInfo::codeCharacters)
    {
        const auto firstFour = code.substring (0, VelmoraPluginInfo::codeCharacters);
        return juce::Result::fail (what + ": \"" + code + "\" has " + juce::String (code.length()) + " characters; a code has exactly "
                                   "four. Only four make the plug-in's code, so every code that begins with \"" + firstFour
                                   + "\" would be the same plug-in to hosts. Enter four characters: \"" + firstFour
                                   + "\" keeps the plug-in that exports of this code made until now.");
    }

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
    // An effect has a code of its own: hosts would take it for the project's instrument.
    const auto pluginCode = VelmoraPluginInfo::pluginCodeFor (uniqueCode, pluginType == fxType ? VelmoraPluginInfo::PluginKind::effect
                                                                                               : VelmoraPluginInfo::PluginKind::instrument);
    const auto projectCode = VelmoraPluginInfo::Data::codeFromText (uniqueCode);
    const auto makerCode = manufacturerCode.isNotEmpty() ? VelmoraPluginInfo::Data::codeFromText (manufacturerCode) : projectCode;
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

juce::Result ExportManager::ExportOptions::validate (const char* pluginNameSuffix) const
{
    for (const auto& result : { checkName (pluginName, "Plugin name", pluginNameSuffix),
                                checkName (companyName, "Company name"),
                                checkUniqueCode (uniqueCode, "Unique Code"),
                                manufacturerCode.isEmpty() ? juce::Result::ok() : checkUniqueCode (manufacturerCode, "Manufacturer code"),
                                pluginVersion.isEmpty() ? juce::Result::ok() : checkVersion (pluginVersion) })
        if (result.failed())
            return result;

    // The project goes into the data container: a text its reader would refuse fails the
    // export here, before anything is built or written.
    return Dadaduzo::Writer::checkInstrument (projectState);
}
