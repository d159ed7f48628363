// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/EarlierExport.h"

#include "export/ExportOptions.h"
#include "PluginInfo/PluginInfo.h"
#include "Utils/RegularFile.h"
#include "Utils/TextFile.h"

namespace EarlierExport
{
namespace
{
    using VelmoraPluginInfo::PluginKind;

    // An export's module information is a few kilobytes and its record a few hundred bytes:
    // anything larger is not what the export wrote.
    constexpr size_t maxModuleInfoBytes = 1 << 16;
    constexpr size_t maxRecordBytes = 1 << 16;

    // Both paths are relative to the bundle, so they serve for an unpacked folder and, behind the
    // bundle's name, for the entries of a zip.
    const juce::String moduleInfoPath ("Contents/Resources/moduleinfo.json");
    const juce::String recordPath ("Contents/Resources/PluginInfo.dat");

    /** The kind the sub-categories of the first class name ("Fx" for an effect, "Instrument"
        for an instrument), as the export writes them. */
    std::optional<PluginKind> kindFromModuleInfo (const juce::MemoryBlock& bytes)
    {
        const auto text = Velmora::TextFile::decode (bytes.getData(), bytes.getSize());

        if (! text)
            return {};

        juce::var parsed;

        if (juce::JSON::parse (*text, parsed).failed())
            return {};

        const auto* categories = parsed["Classes"][0]["Sub Categories"].getArray();

        // Sub-categories that are missing or no array leave the kind unknown, which consequences
        // treats as nothing to report.
        if (categories == nullptr)
            return {};

        // Whole elements are compared, not parts of a text. "Fx" is looked for first, so a list
        // with both words counts as an effect.
        if (categories->contains ("Fx"))
            return PluginKind::effect;

        if (categories->contains ("Instrument"))
            return PluginKind::instrument;

        return {};
    }

    // Sets both codes or neither: a record that does not parse leaves the bundle's codes unknown.
    void takeRecord (const juce::MemoryBlock& bytes, Bundle& bundle)
    {
        VelmoraPluginInfo::ParsedRecord record;

        if (VelmoraPluginInfo::parseRecord (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize(), record))
        {
            bundle.pluginCode = record.pluginID;
            bundle.manufacturerCode = record.manufacturerID;
        }
    }

    // Gives the entry's bytes, or nothing when it is missing, too large or cannot be opened. A
    // missing name yields index -1, for which getEntry returns null.
    std::optional<juce::MemoryBlock> readEntry (juce::ZipFile& zip, const juce::String& name, size_t maxBytes)
    {
        const auto index = zip.getIndexOfFileName (name);
        const auto* entry = zip.getEntry (index);

        // The sign is tested before the cast, since a negative size would turn into a huge
        // unsigned one. This turns away entries that admit to being too large before any of them
        // is unpacked.
        if (entry == nullptr || entry->uncompressedSize < 0 || (size_t) entry->uncompressedSize > maxBytes)
            return {};

        const std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));

        if (in == nullptr)
            return {};

        // The size the directory claims is not trusted: no more than the bound is read.
        juce::MemoryBlock bytes;
        // One byte more than allowed is asked for, so that an overlong entry shows itself: with a
        // bound of 65536, an entry that yields 65537 bytes is refused below, while one of exactly
        // 65536 passes.
        in->readIntoMemoryBlock (bytes, (ssize_t) maxBytes + 1);

        if (bytes.getSize() > maxBytes)
            return {};

        return bytes;
    }

    juce::String kindName (PluginKind kind) { return kind == PluginKind::effect ? "effect" : "instrument"; }
    juce::String withArticle (PluginKind kind) { return kind == PluginKind::effect ? "an effect" : "an instrument"; }

    juce::String identifiers (std::int32_t manufacturerCode, std::int32_t pluginCode)
    {
        return "manufacturer code " + VelmoraPluginInfo::codeText (manufacturerCode) + ", plug-in code "
               + VelmoraPluginInfo::codeText (pluginCode);
    }

    /** What replacing `earlier` with `now` means for hosts; empty when nothing changes for them. */
    juce::String consequences (const juce::String& pluginName, const Bundle& earlier, const NewExport& now)
    {
        // Both codes are needed for a comparison. With one of them missing the identifiers count
        // neither as equal nor as different, and nothing is said about them.
        const auto codesKnown = earlier.pluginCode.has_value() && earlier.manufacturerCode.has_value();
        // The test of codesKnown must stay first, as it keeps the empty optionals from being
        // dereferenced.
        const auto sameIdentifiers = codesKnown && *earlier.pluginCode == now.pluginCode && *earlier.manufacturerCode == now.manufacturerCode;

        // A change of kind is reported before a change of codes, and the function returns from
        // here, so differing codes are not mentioned in that case. An unknown kind skips this and
        // leaves only the comparison of codes.
        if (earlier.kind.has_value() && *earlier.kind != now.kind)
        {
            juce::String text;
            text << "The earlier export is " << withArticle (*earlier.kind) << ", and this one is " << withArticle (now.kind)
                 << ": replacing it takes the " << kindName (*earlier.kind) << " \"" << pluginName
                 << "\" out of this folder. To keep both, cancel and give the " << kindName (now.kind) << " a name of its own.";

            // An effect published before effects had codes of their own carries its
            // instrument's identifiers.
            if (sameIdentifiers)
                text << "\n\nBoth register under the same class identifiers (" << identifiers (now.manufacturerCode, now.pluginCode)
                     << "): a host that still has the " << kindName (*earlier.kind) << " would take this " << kindName (now.kind)
                     << " for it, and a session holding one would open the other.";

            return text;
        }

        // One differing code is enough: the same manufacturer code with another plug-in code
        // already makes it a different plug-in for hosts.
        if (codesKnown && ! sameIdentifiers)
            return "The earlier export registers under other class identifiers (" + identifiers (*earlier.manufacturerCode, *earlier.pluginCode)
                   + "; this one: " + identifiers (now.manufacturerCode, now.pluginCode)
                   + "): hosts take this one for another plug-in, and sessions that hold the earlier one will not find it here.";

        // Reached when kind and codes agree, and also when too little could be read to tell.
        return {};
    }
}

// The result holds bare names, not paths, in the order they are added here; describe lists them in
// the same order.
juce::StringArray findPublished (const juce::File& folder, const juce::String& pluginName, bool bundle, bool macOS)
{
    juce::StringArray names;

    if (bundle)
        names.add (pluginName + ExportManager::ExportOptions::bundleZipSuffix);

    if (macOS)
        names.add (pluginName + ExportManager::ExportOptions::macZipSuffix);

    // Looked for in every case, whatever `bundle` and `macOS` say.
    names.add (pluginName + ExportManager::ExportOptions::dataFolderSuffix);

    juce::StringArray existing;

    // A file and a folder both count, so anything that occupies one of the names leads to the
    // question.
    for (const auto& name : names)
        if (folder.getChildFile (name).exists())
            existing.add (name);

    return existing;
}

Bundle readZippedBundle (const juce::File& zipFile, const juce::String& pluginName)
{
    Bundle bundle;
    const auto stream = Velmora::Platform::openRegularFile (zipFile);

    // A zip that cannot be opened gives a bundle with everything unknown, not an error, so the
    // question can still be asked without its extra paragraph.
    if (stream == nullptr)
        return bundle;

    // The false leaves the stream in the unique_ptr's ownership. The stream is declared first and
    // so outlives the ZipFile that reads from it.
    juce::ZipFile zip (stream.get(), false);
    // The bundle inside must carry the plug-in's name: for "Pad" the first entry sought is
    // "Pad.vst3/Contents/Resources/moduleinfo.json". Under any other name nothing is found and all
    // stays unknown.
    const auto root = pluginName + ".vst3/";

    if (const auto info = readEntry (zip, root + moduleInfoPath, maxModuleInfoBytes))
        bundle.kind = kindFromModuleInfo (*info);

    // Read independently of the module information, so one damaged file does not cost what the
    // other tells.
    if (const auto record = readEntry (zip, root + recordPath, maxRecordBytes))
        takeRecord (*record, bundle);

    return bundle;
}

// The counterpart of readZippedBundle for a bundle on disk, with the same size bounds and the same
// rule that whatever cannot be read stays unknown.
Bundle readBundleFolder (const juce::File& folder)
{
    Bundle bundle;

    if (const auto info = Velmora::Platform::readRegularFile (folder.getChildFile (moduleInfoPath), maxModuleInfoBytes))
        bundle.kind = kindFromModuleInfo (*info);

    if (const auto record = Velmora::Platform::readRegularFile (folder.getChildFile (recordPath), maxRecordBytes))
        takeRecord (*record, bundle);

    return bundle;
}

juce::String describe (const juce::File& folder, const juce::StringArray& names)
{
    // The earlier bundle is passed with nothing known, so consequences returns an empty text and
    // the instrument with codes 0 and 0 never shows in the message.
    return describe (folder, names, {}, {}, { VelmoraPluginInfo::PluginKind::instrument, 0, 0 });
}

juce::String describe (const juce::File& folder, const juce::StringArray& names, const juce::String& pluginName,
                       const Bundle& earlier, const NewExport& now)
{
    const auto meaning = consequences (pluginName, earlier, now);

    // The meaning brings its own blank line with it, so without one the names are followed
    // directly by the closing question.
    return folder.getFullPathName() + " already holds an earlier export of that name:\n\n"
           + names.joinIntoString ("\n") + (meaning.isNotEmpty() ? "\n\n" + meaning : juce::String()) + "\n\nReplace it?";
}

// Returns at once; the answer arrives later through the callback. Whatever depends on it must go
// into `answer`, and anything that captures must still be alive by then.
void askInWindow (juce::Component* parent, const juce::String& title, const juce::String& message,
                  std::function<void (bool)> answer)
{
    auto options = juce::MessageBoxOptions()
                       .withIconType (juce::MessageBoxIconType::WarningIcon)
                       .withTitle (title)
                       .withMessage (message)
                       .withButton ("Replace")
                       .withButton ("Cancel")
                       .withAssociatedComponent (parent);

    // With two buttons the first answers 1 and the second (also Escape) 0.
    juce::AlertWindow::showAsync (options, [answer = std::move (answer)] (int result)
                                  {
                                      // An empty callback is allowed and simply drops the answer.
                                      // Any result other than 1 counts as "Cancel", so a window
                                      // closed in another way replaces nothing.
                                      if (answer)
                                          answer (result == 1);
                                  });
}
}
