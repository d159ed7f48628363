// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/FileUtil.h"

#include "Utils/FileReplacement.h"
#include "Utils/Platform.h"
#include "Utils/RealPath.h"

namespace FileUtil
{
namespace
{
    using Velmora::Platform::Folder;

    // Finds the folders for samples, expansions, presets, assets and settings, and resolves stored
    // asset paths to files. The searches for program content start beside the program or module,
    // climb towards the root and fall back to a folder of the user. The samples, expansions and
    // presets searches take their starting points as arguments, and a matching getter passes in
    // the real ones. Several functions create the folder they return or its parent, so a lookup
    // can write to disk, and nothing is cached, so repeated calls search again. A separate helper
    // at the end encodes an image as text.
    juce::File folder (Folder kind) { return Velmora::Platform::getFolder (kind); }

    juce::File thornquillFolder() { return folder (Folder::userApplicationData).getChildFile ("Thornquill"); }

    /** Walks from `start` towards the root, at most `levels` folders, and returns the first
        candidate (relative path) that is a directory in one of them. */
    juce::File findUpwards (juce::File start, int levels, std::initializer_list<const char*> candidates)
    {
        // The candidates are tried in list order at one level before moving up, so a nearer folder
        // wins over an earlier candidate higher up. The starting folder counts as the first level.
        for (int i = 0; i < levels && start.isDirectory(); ++i)
        {
            for (const auto* relative : candidates)
                if (auto candidate = start.getChildFile (relative); candidate.isDirectory())
                    return candidate;

            const auto parent = start.getParentDirectory();

            // The root folder is its own parent, so without this test the loop would search it
            // again until the levels ran out.
            if (parent == start)
                break;

            start = parent;
        }

        return {};
    }

    juce::File executableFolder()
    {
        return Velmora::Platform::getExecutableFile().getParentDirectory();
    }

    bool namesAreSafe (std::initializer_list<juce::String> names)
    {
        // getPluginAppDataDir uses this to refuse bad names outright, where safeChild would fall
        // back to the parent folder.
        for (const auto& name : names)
            if (checkFolderName (name).failed())
                return false;

        return true;
    }

    // Shared by both expansions searches, so they look for the same folder names and differ in how
    // far they climb.
    juce::File findExpansionsUpwards (const juce::File& programFolder, int maxFolders, const juce::Array<juce::File>& stops)
    {
        return findFolderUpwards (programFolder, maxFolders, { "Expansions", "Assets/Expansions" }, stops);
    }

    /** `parent` / the safe form of `name`, or `parent` itself when nothing safe is left of
        the name (empty, "." or ".."), so a location is always inside `parent`. */
    juce::File safeChild (const juce::File& parent, const juce::String& name)
    {
        // The check and the child path use the same cleaned text: "../x" becomes ".._x", a single
        // folder name instead of a step upwards.
        return checkFolderName (name).wasOk() ? parent.getChildFile (toSafeFolderName (name)) : parent;
    }
}

juce::String toSafeFolderName (const juce::String& name)
{
    // Replaces character by character, so "a/b:c" gives "a_b_c". Spaces and dots are kept, which
    // is why checkFolderName has to look for blank names, "." and "..".
    return name.replaceCharacters ("/\\:", "___");
}

juce::Result checkFolderName (const juce::String& name)
{
    const auto safe = toSafeFolderName (name);

    // Trimmed for this test alone; a name that passes keeps its outer spaces. A lone "/" passes as
    // well, since it has become "_".
    if (safe.trim().isEmpty())
        return juce::Result::fail ("The name is empty.");

    if (safe == "." || safe == "..")
        return juce::Result::fail ("The name \"" + name + "\" names no folder of its own.");

    return juce::Result::ok();
}

juce::File getVelmoraAppDataFileWindows()
{
    const auto thornquill = thornquillFolder();

    // Makes the folder but not the file, so a caller must expect the file to be missing on a first
    // run.
    if (! thornquill.isDirectory())
        thornquill.createDirectory();

    return thornquill.getChildFile ("VelmoraAppData.xml");
}

juce::File getTemplatesDirectory()
{
    const auto templates = thornquillFolder().getChildFile ("Velmora").getChildFile ("Templates");

    if (! templates.isDirectory())
        templates.createDirectory();

    return templates;
}

juce::File getEditedSamplesDirectory()
{
    // Unlike the templates folder this one is not created here, so the returned path may not exist
    // yet.
    return thornquillFolder().getChildFile ("Velmora").getChildFile ("Edited Samples");
}

juce::File getAudioSettingsFile()
{
    // Per user, not under the install prefix: the program writes it at every shut-down, and
    // an install folder is not writable for the user who runs the program.
    const auto file = folder (Folder::userApplicationData).getChildFile ("Thornquill/Velmora/Preferences/velmora_audio_preferences.xml");

    // Made as every new file is: its saves keep the mode it is made with.
    if (! file.exists())
        Velmora::FileReplacement::makeEmptyFile (file);

    return file;
}

juce::File findAssetsNear (const juce::File& start)
{
    // `start` may be a file such as the module itself; the search then begins in the folder that
    // holds it.
    const auto first = start.isDirectory() ? start : start.getParentDirectory();
    return findUpwards (first, 8, { "Assets", "Resources/Assets", "Contents/Resources/Assets" });
}

juce::File getAssetsFile()
{
    // A module no string can name (its path is not UTF-8, or unknown) has no folder of its own,
    // and its host's stands in for none: only the user's folders are searched.
    if (auto module = Velmora::Platform::getRunningModuleFile(); module != juce::File())
    {
        // A module path that is no plain file on disk gives way to the executable as the starting
        // point.
        if (! module.existsAsFile())
            module = Velmora::Platform::getExecutableFile();

        if (auto found = findAssetsNear (module); found != juce::File())
            return found;

        // Searched second, so assets near a plug-in module win over those near its host.
        if (auto found = findAssetsNear (Velmora::Platform::getExecutableFile()); found != juce::File())
            return found;
    }

    const auto appData = folder (Folder::userApplicationData);
    const auto fallback = appData.getChildFile ("Velmora/Assets");

    // The first existing folder wins, so the order of this list is the order of preference.
    for (const auto& candidate : { fallback,
                                   appData.getChildFile ("Velmora/GuiAssets"),
                                   appData.getChildFile ("Thornquill/Velmora/Assets"),
                                   appData.getChildFile ("Thornquill/Velmora/Resources/Assets"),
                                   folder (Folder::userDocuments).getChildFile ("Velmora/Assets") })
        if (candidate.isDirectory())
            return candidate;

    // Reached when none of the candidates exists, so the returned folder can be missing;
    // resolveAssetFile tests for that before using it.
    return fallback;
}

juce::File getImagesFile()
{
    const auto assets = getAssetsFile();
    const auto images = assets.getChildFile ("Images");

    // When the assets folder is itself called Images and has no Images inside, it already is the
    // image folder, and adding the name again would lead nowhere.
    if (! images.isDirectory() && assets.getFileName() == "Images")
        return assets;

    return images;
}

juce::File findSamplesFolder (const juce::File& programFolder, const juce::Array<juce::File>& stops, const juce::File& documents)
{
    // The program's folder and up to seven of its parents.
    if (auto found = findFolderUpwards (programFolder, 8, { "Samples", "Assets/Samples", "Resources/Assets/Samples" }, stops);
        found != juce::File())
        return found;

    // Neither tested nor created, so the result may name a missing folder.
    return documents.getChildFile ("Velmora/Samples");
}

juce::File getSamplesFile()
{
    return findSamplesFolder (executableFolder(), getUpwardSearchStops(), folder (Folder::userDocuments));
}

juce::Array<juce::File> getUpwardSearchStops()
{
    // These bound the climb in findFolderUpwards: below one of them the search may go up as far as
    // that folder, and elsewhere it stays in the starting folder.
    return { juce::File::getSpecialLocation (juce::File::userHomeDirectory),
             folder (Folder::programFiles).getChildFile ("Velmora") };
}

// Searches a folder before deciding whether to go further up. With the stop /home/u, a start in
// /home/u/apps/x/bin searches bin, x, apps and u, then ends; a start in /opt/x/bin searches bin
// alone. maxFolders counts the starting folder, and an invalid File means nothing was found.
juce::File findFolderUpwards (const juce::File& start, int maxFolders, const juce::StringArray& candidates,
                              const juce::Array<juce::File>& stops)
{
    const auto isStop = [&stops] (const juce::File& f) { return stops.contains (f); };
    const auto isInsideAStop = [&stops] (const juce::File& f)
    {
        // isAChildOf holds at any depth but not for the stop folder itself, so isStop is a
        // separate test. It also ends the climb at a stop that lies inside another one.
        for (const auto& stop : stops)
            if (f.isAChildOf (stop))
                return true;

        return false;
    };

    auto current = start;

    for (int searched = 0; searched < maxFolders && current.isDirectory(); ++searched)
    {
        for (const auto& relative : candidates)
            if (const auto candidate = current.getChildFile (relative); candidate.isDirectory())
                return candidate;

        // Outside the user's and the install folders nothing above the program is trusted.
        if (isStop (current) || ! isInsideAStop (current))
            break;

        const auto parent = current.getParentDirectory();

        if (parent == current)
            break;

        current = parent;
    }

    return {};
}

juce::File findExpansionsFolder (const juce::File& programFolder, const juce::Array<juce::File>& stops,
                                 const juce::String& company, const juce::String& pluginName)
{
    // The program's folder and up to seven of its parents.
    if (auto found = findExpansionsUpwards (programFolder, 8, stops); found != juce::File())
        return found;

    // The two names matter in this fallback alone; the search near the program ignores them.
    return getUserExpansionsFolder (company, pluginName);
}

juce::File getExpansionsFolder (const juce::String& company, const juce::String& pluginName)
{
    return findExpansionsFolder (executableFolder(), getUpwardSearchStops(), company, pluginName);
}

juce::File findProgramExpansionsFolder (const juce::File& programFolder, const juce::Array<juce::File>& stops)
{
    // The program's folder and up to six of its parents.
    if (auto found = findExpansionsUpwards (programFolder, 7, stops); found != juce::File())
        return found;

    // The empty second name adds no folder level, because safeChild returns the parent for it, so
    // Expansions lies directly under the first name's folder.
    return getUserExpansionsFolder ("Velmora", {});
}

juce::File getProgramExpansionsFolder()
{
    return findProgramExpansionsFolder (executableFolder(), getUpwardSearchStops());
}

juce::File findUserPresetsFolder (const juce::File& programFolder, const juce::Array<juce::File>& stops,
                                  const juce::File& documents, const juce::String& company, const juce::String& pluginName)
{
    if (auto found = findFolderUpwards (programFolder, 7, { "Presets", "Assets/Presets" }, stops); found != juce::File())
        return found;

    // Preference runs from the folder near the program to the user's own, then the shared one. The
    // own folder is created when none of these exists, so an existing shared folder stays in use.
    auto own = safeChild (documents, company);

    if (pluginName.isNotEmpty())
        own = safeChild (own, pluginName);

    own = own.getChildFile ("Presets");

    if (own.isDirectory())
        return own;

    if (const auto shared = documents.getChildFile ("Velmora/Presets"); shared.isDirectory())
        return shared;

    (void) own.createDirectory();
    return own;
}

juce::File getUserPresetsFolder (const juce::String& company, const juce::String& pluginName)
{
    return findUserPresetsFolder (executableFolder(), getUpwardSearchStops(), folder (Folder::userDocuments),
                                  company, pluginName);
}

juce::File getUserExpansionsFolder (const juce::String& company, const juce::String& pluginName)
{
    const auto documents = folder (Folder::userDocuments);
    const auto candidate = safeChild (safeChild (documents, company), pluginName).getChildFile ("Expansions");

    // The same preference as for the presets: the own folder if present, then the shared one, and
    // creation as the last step.
    if (candidate.exists())
        return candidate;

    if (const auto shared = documents.getChildFile ("Velmora/Expansions"); shared.exists())
        return shared;

    candidate.createDirectory();
    return candidate;
}

juce::File getPluginSamplesFolder (const juce::String& company, const juce::String& instrumentName)
{
    const auto appData = folder (Folder::userApplicationData);
    const auto instrumentFolder = safeChild (safeChild (appData, company), instrumentName);

    // When both names are unusable, safeChild has returned the application data folder itself, and
    // there is nothing to create. Samples is not made here, so the caller may get a path that does
    // not exist.
    if (instrumentFolder != appData && ! instrumentFolder.isDirectory())
        instrumentFolder.createDirectory();

    return instrumentFolder.getChildFile ("Samples");
}

juce::File getCurrentModuleFile()
{
    const auto module = Velmora::Platform::getRunningModuleFile();

    // No string names the module: nothing, rather than its host, stands in for it.
    if (module == juce::File())
        return {};

    return module.existsAsFile() ? module : Velmora::Platform::getExecutableFile();
}

juce::File getBundleResourcesDir()
{
    const auto module = getCurrentModuleFile();
    // Goes up two levels from the module file, as a bundle layout needs: X/Contents/arch/X.so
    // gives X/Contents/Resources. Whether that folder exists is not tested.
    return module != juce::File() ? module.getParentDirectory().getParentDirectory().getChildFile ("Resources") : juce::File();
}

juce::File getPluginAppDataDir (const juce::String& manufacturer, const juce::String& pluginName)
{
    // Falling back to the parent, as safeChild does, would let plug-ins with unusable names share
    // one data folder, so the result is an invalid File that callers must test for.
    if (! namesAreSafe ({ manufacturer, pluginName }))
        return {};

    const auto dir = folder (Folder::userApplicationData).getChildFile (toSafeFolderName (manufacturer))
                                                          .getChildFile (toSafeFolderName (pluginName));

    if (! dir.isDirectory())
        dir.createDirectory();

    return dir;
}

juce::File getPluginDadaduzoFile (const juce::String& manufacturer, const juce::String& pluginName)
{
    const auto appData = getPluginAppDataDir (manufacturer, pluginName);

    if (appData == juce::File())
        return {};

    const auto inAppData = appData.getChildFile ("PluginData.rom");

    // The user's copy comes first, so it takes precedence over a file placed beside the module.
    if (Velmora::Platform::isRegularFile (inAppData))
        return inAppData;

    if (const auto module = getCurrentModuleFile(); module != juce::File())
    {
        const auto moduleFolder = module.getParentDirectory();
        const auto name = toSafeFolderName (pluginName);

        // For a plug-in called Lead these are Lead.rom, Lead_Data/PluginData.rom and Lead
        // Data/PluginData.rom beside the module, tried in that order.
        for (const auto& candidate : { moduleFolder.getChildFile (name + ".rom"),
                                       moduleFolder.getChildFile (name + "_Data").getChildFile ("PluginData.rom"),
                                       moduleFolder.getChildFile (name + " Data").getChildFile ("PluginData.rom") })
            if (Velmora::Platform::isRegularFile (candidate))
                return candidate;
    }

    // Nothing was found: the per-user location is returned although no regular file is there, so
    // the caller has to check before reading.
    return inAppData;
}

juce::File findFileRecursiveByName (const juce::File& folder, const juce::String& fileName)
{
    if (fileName.isEmpty() || ! folder.isDirectory())
        return {};

    return Velmora::Platform::findFileRecursivelyIgnoringCase (folder, fileName);
}

juce::File findAssetByFileName (const juce::String& fileName)
{
    return findFileRecursiveByName (getAssetsFile(), fileName);
}

// Tries the narrowest match first. A stored /old/Skins/knob.png that no longer exists skips the
// relative step, being absolute, and is then looked up as knob.png directly in the assets folder
// and at last in its subfolders.
juce::File resolveAssetFile (const juce::String& storedPath)
{
    if (storedPath.isEmpty())
        return {};

    const auto normalised = Velmora::Platform::normaliseStoredPath (storedPath);

    if (juce::File::isAbsolutePath (normalised))
        if (const juce::File direct (normalised); Velmora::Platform::isRegularFile (direct))
            return direct;

    const auto assets = getAssetsFile();

    if (! assets.isDirectory())
        return {};

    const auto fileName = Velmora::Platform::fileNameOfStoredPath (storedPath);

    // A relative path must stay inside the assets folder.
    if (! juce::File::isAbsolutePath (normalised) && ! normalised.contains (".."))
        if (const auto inAssets = assets.getChildFile (normalised); Velmora::Platform::isRegularFile (inAssets))
            return inAssets;

    // By name alone, which also serves relative paths containing "..". The recursive search comes
    // last because it walks the tree and cannot tell apart files of the same name in different
    // folders.
    if (fileName.isNotEmpty())
    {
        if (const auto byName = assets.getChildFile (fileName); Velmora::Platform::isRegularFile (byName))
            return byName;

        if (const auto found = findAssetByFileName (fileName); Velmora::Platform::isRegularFile (found))
            return found;
    }

    return {};
}
}

// The file is not read; its extension picks the format. JPEG stores no transparency, so other
// extensions get PNG, which does. The text is JUCE's own base64 form, with the size in front and a
// different alphabet, so it has to be decoded with MemoryBlock::fromBase64Encoding and not a
// standard decoder. An invalid image gives an empty string.
juce::String getStringFromImage (const juce::Image& image, const juce::File& file)
{
    if (! image.isValid())
        return {};

    juce::MemoryOutputStream stream (256);
    const auto extension = file.getFileExtension();

    if (extension.equalsIgnoreCase (".jpg") || extension.equalsIgnoreCase (".jpeg"))
    {
        juce::JPEGImageFormat jpeg;
        jpeg.writeImageToStream (image, stream);
    }
    else
    {
        juce::PNGImageFormat png;
        png.writeImageToStream (image, stream);
    }

    return stream.getMemoryBlock().toBase64Encoding();
}
