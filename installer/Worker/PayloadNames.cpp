// SPDX-License-Identifier: GPL-3.0-or-later
#include "Worker/PayloadNames.h"

#include "Utils/Platform.h"
#include "Worker/ArchiveEntryNames.h"
#include "Worker/InstallRoots.h"

#include <optional>
#include <utility>

namespace Velmora::Installer
{
namespace
{
    // Works out which files the payload's resources would write, as relative names, without
    // extracting anything. PayloadNames::of reads the entry names of each resource and strips the
    // folder they sit under in the archive; belowInstallFolder then repeats the resulting lists
    // under each folder of the install tree. An absent resource ends as an empty list, not an
    // error, whereas bytes present without a usable archive count as a bundle's single module.
    bool staysInside (const juce::String& name)
    {
        if (name.isEmpty() || name.startsWithChar ('/'))
            return false;

        juce::StringArray parts;
        parts.addTokens (name, "/", {});

        // Only whole parts are compared, so "a/../b" and "a//b" fail while "a..b" passes.
        for (const auto& part : parts)
            if (part.isEmpty() || part == "." || part == "..")
                return false;

        return true;
    }

    /** The file entries of a ZIP resource, or none when the bytes hold no archive. */
    std::optional<juce::StringArray> fileEntries (const PayloadBytes& bytes)
    {
        if (! bytes.isPresent() || ArchiveEntryNames::checkArchive (bytes.data, bytes.size).failed())
            return std::nullopt;

        // The stream reads the payload's bytes in place, so they must stay alive while the archive
        // is read; the names returned are copies.
        juce::MemoryInputStream in (bytes.data, bytes.size, false);
        juce::ZipFile zip (in);

        // No entries at all gives none, which bundleNames takes for a plain module; entries that
        // are all filtered out below give an empty list instead.
        if (zip.getNumEntries() == 0)
            return std::nullopt;

        juce::StringArray names;

        for (int i = 0; i < zip.getNumEntries(); ++i)
        {
            const auto* entry = zip.getEntry (i);
            // Converted before the tests, so that "..\x" is refused as "../x" and "dir\" is seen
            // as a folder.
            const auto name = entry->filename.replaceCharacter ('\\', '/');

            if (! entry->isSymbolicLink && ! name.endsWithChar ('/') && staysInside (name))
                names.addIfNotAlreadyThere (name);
        }

        return names;
    }

    /** `names` that start with `prefix`, without it. */
    juce::StringArray below (const juce::StringArray& names, const juce::String& prefix)
    {
        juce::StringArray result;

        for (const auto& name : names)
            if (name.startsWith (prefix) && name.length() > prefix.length())
                result.add (name.substring (prefix.length()));

        return result;
    }

    juce::StringArray bundleNames (const PayloadBytes& bytes, const juce::String& bundleName)
    {
        const auto entries = fileEntries (bytes);

        // A plain module becomes the bundle's one module file.
        if (! entries.has_value())
        {
            // None stands for both absent bytes and bytes that are no archive; only the latter
            // name a module.
            if (! bytes.isPresent())
                return {};

            return { "Contents/" + Velmora::Platform::getBundleBinaryFolderName() + "/"
                     + bundleName.upToLastOccurrenceOf (".vst3", false, false) + ".so" };
        }

        // As the extraction does: the archive's folder named *.vst3 at its top is the bundle
        // (the one of this name first); without one, the whole content is.
        juce::String top;

        for (const auto& name : *entries)
        {
            const auto first = name.upToFirstOccurrenceOf ("/", false, false);

            // The slash keeps a plain top-level file ending in .vst3 from passing for a folder.
            // With "A.vst3/x" before "B.vst3/y" and bundleName "B.vst3", top is first A.vst3, then
            // B.vst3, and no later folder replaces it.
            if (name.containsChar ('/') && first.endsWith (".vst3") && (top.isEmpty() || first == bundleName))
                top = first;
        }

        return top.isEmpty() ? *entries : below (*entries, top + "/");
    }
}

juce::StringArray PayloadNames::belowInstallFolder() const
{
    const auto templates = juce::String (InstallNames::templatesFolder) + "/";
    const auto assetsIn = [] (const juce::String& folder) { return folder + InstallNames::assetsFolder + "/"; };
    juce::StringArray names { InstallNames::programFile };

    const auto add = [&names] (const juce::String& folder, const juce::StringArray& below)
    {
        for (const auto& name : below)
            names.add (folder + name);
    };

    for (const auto& [bundle, carried] : { std::pair { InstallNames::instrumentBundle, &instrumentBundle },
                                           std::pair { InstallNames::effectBundle, &effectBundle } })
    {
        const auto folder = templates + bundle + "/";
        add (folder, *carried);
        add (assetsIn (folder + "Contents/Resources/"), assets);
    }

    // With 2 assets and bundles of 3 and 4 files this makes 1 + 5 + 6 + 2 = 14 names; duplicates
    // are kept.
    add (assetsIn (templates), assets);
    return names;
}

PayloadNames PayloadNames::of (const PayloadSource& payload)
{
    PayloadNames names;
    names.instrumentBundle = bundleNames (payload.find (instrumentPayload), InstallNames::instrumentBundle);
    names.effectBundle = bundleNames (payload.find (effectPayload), InstallNames::effectBundle);
    names.data = fileEntries (payload.find (dataPayload)).value_or (juce::StringArray());

    // As the asset copies take them: Resources/Assets, or else Assets at the archive's top.
    names.assets = below (names.data, juce::String ("Resources/") + InstallNames::assetsFolder + "/");

    // A fallback, not a merge: one match under Resources leaves the top-level folder unread.
    if (names.assets.isEmpty())
        names.assets = below (names.data, juce::String (InstallNames::assetsFolder) + "/");

    return names;
}
}
