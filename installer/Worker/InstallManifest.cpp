// SPDX-License-Identifier: GPL-3.0-or-later
#include "Worker/InstallManifest.h"

#include "Utils/RegularFile.h"
#include "Utils/SafeJson.h"
#include "Utils/Utf8.h"
#include "Worker/FileWriting.h"
#include "Worker/SafePaths.h"

#include <unordered_set>
#include <utility>
#include <vector>

namespace Velmora::Installer::ManifestFile
{
namespace
{
    juce::File pathOf (const juce::var& value)
    {
        const auto text = value.toString();
        return juce::File::isAbsolutePath (text) ? juce::File (text) : juce::File();
    }
}

juce::String toJson (const InstallManifest& manifest)
{
    auto* object = new juce::DynamicObject();
    const juce::var root (object);

    object->setProperty ("installDir", manifest.installDir.getFullPathName());
    object->setProperty ("vst3Bundle", manifest.vst3Bundle.getFullPathName());
    object->setProperty ("fxVst3Bundle", manifest.fxVst3Bundle.getFullPathName());
    object->setProperty ("dataDir", manifest.dataDir.getFullPathName());

    juce::Array<juce::var> shortcuts;

    for (const auto& shortcut : manifest.shortcuts)
        shortcuts.add (shortcut.getFullPathName());

    object->setProperty ("shortcuts", shortcuts);

    juce::Array<juce::var> others;

    for (const auto& folder : manifest.otherInstallDirs)
        others.add (folder.getFullPathName());

    object->setProperty ("otherInstallDirs", others);

    if (! manifest.untrustedInstallDirs.isEmpty())
    {
        juce::Array<juce::var> untrusted;

        for (const auto& folder : manifest.untrustedInstallDirs)
            untrusted.add (folder.getFullPathName());

        object->setProperty ("untrustedInstallDirs", untrusted);
    }

    // Line by line, in time in step with the text (a replace would copy it once per line).
    return juce::StringArray::fromLines (juce::JSON::toString (root, false, 15)).joinIntoString ("\r\n");
}

juce::Result write (const InstallManifest& manifest, const juce::File& file)
{
    // The reader takes only valid UTF-8: a path that is not would make the whole manifest
    // unreadable, and the installation with it.
    std::vector<std::pair<const char*, juce::File>> paths {
        { "installDir", manifest.installDir }, { "vst3Bundle", manifest.vst3Bundle },
        { "fxVst3Bundle", manifest.fxVst3Bundle }, { "dataDir", manifest.dataDir } };

    for (const auto& [member, list] : { std::pair { "shortcuts", &manifest.shortcuts },
                                        std::pair { "otherInstallDirs", &manifest.otherInstallDirs },
                                        std::pair { "untrustedInstallDirs", &manifest.untrustedInstallDirs } })
        for (const auto& path : *list)
            paths.emplace_back (member, path);

    for (const auto& [member, path] : paths)
        if (! Velmora::Utf8::isValid (path.getFullPathName()))
            return juce::Result::fail ("could not write the install manifest " + file.getFullPathName() + ": its member \""
                                       + member + "\" holds a path that is not valid UTF-8");

    // One longer than the reader takes would read as no manifest, and lose every installation.
    const auto json = toJson (manifest);

    if (const auto fits = Velmora::Platform::checkSizeToWrite (json.getNumBytesAsUTF8(), kind); fits.failed())
        return juce::Result::fail ("could not write the install manifest " + file.getFullPathName() + ": " + fits.getErrorMessage());

    if (auto folder = FileWriting::createFolder (file.getParentDirectory()); folder.failed())
        return folder;

    if (const auto written = FileWriting::replaceWithText (file, json); written.failed())
        return juce::Result::fail ("could not write the install manifest " + file.getFullPathName() + ": "
                                   + written.getErrorMessage());

    return juce::Result::ok();
}

std::optional<InstallManifest> read (const juce::File& file, const juce::Array<juce::File>& defaultShortcuts)
{
    // It is read at start-up and before the uninstall's checks: a pipe, a device or a link in
    // its place reads as no manifest instead of blocking or filling the memory.
    juce::MemoryBlock bytes;

    if (SafePaths::readRegularFile (file, maxSizeInBytes, bytes).failed())
        return std::nullopt;

    return parse (bytes.getData(), bytes.getSize(), defaultShortcuts);
}

std::optional<InstallManifest> parse (const void* data, size_t sizeInBytes, const juce::Array<juce::File>& defaultShortcuts)
{
    // Read by the checked reader: the file lies in a folder others may write to.
    juce::var parsed;

    if (SafeJson::parse (data, sizeInBytes, parsed).failed())
        return std::nullopt;

    auto* object = parsed.getDynamicObject();

    if (object == nullptr)
        return std::nullopt;

    InstallManifest manifest;
    manifest.installDir = pathOf (object->getProperty ("installDir"));
    manifest.vst3Bundle = pathOf (object->getProperty ("vst3Bundle"));
    manifest.fxVst3Bundle = pathOf (object->getProperty ("fxVst3Bundle"));
    manifest.dataDir = pathOf (object->getProperty ("dataDir"));

    if (const auto* shortcuts = object->getProperty ("shortcuts").getArray())
        for (const auto& shortcut : *shortcuts)
            if (const auto path = pathOf (shortcut); path != juce::File())
                manifest.shortcuts.add (path);

    if (manifest.shortcuts.isEmpty())
        manifest.shortcuts = defaultShortcuts;

    // Each once, as written, in time in step with their number.
    if (const auto* others = object->getProperty ("otherInstallDirs").getArray())
    {
        std::unordered_set<juce::String> seen { manifest.installDir.getFullPathName() };

        for (const auto& other : *others)
            if (const auto path = pathOf (other); path != juce::File() && seen.insert (path.getFullPathName()).second)
                manifest.otherInstallDirs.add (path);
    }

    if (const auto* untrusted = object->getProperty ("untrustedInstallDirs").getArray())
    {
        std::unordered_set<juce::String> seen;

        for (const auto& folder : *untrusted)
            if (const auto path = pathOf (folder); path != juce::File() && seen.insert (path.getFullPathName()).second)
                manifest.untrustedInstallDirs.add (path);
    }

    return manifest;
}
}
