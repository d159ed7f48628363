// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

/** Where Velmora's folders and files live.

    Every location is derived from the platform layer (Utils/Platform.h), never from the
    framework's special folders directly. Each function finds, and where its comment says so
    creates, one location; the caller tests existence otherwise.

    Names that come from outside (company, plug-in and instrument names) become folder names
    here in their safe form (`toSafeFolderName`), so a name never reaches beyond its parent.

    Thread rules: any thread but the audio thread (they touch the file system); no shared state.
*/
namespace FileUtil
{
    /** The name as one folder name: every path separator (/ \\ :) replaced by '_'. */
    juce::String toSafeFolderName (const juce::String& name);

    /** Ok when the safe form of `name` names a folder of its own: not empty (or only spaces),
        not "." and not "..". The failure text says what is wrong. */
    juce::Result checkFolderName (const juce::String& name);

    /** user application data / Thornquill / VelmoraAppData.xml; the folder Thornquill is
        created when missing. */
    juce::File getVelmoraAppDataFileWindows();

    /** user application data / Thornquill / Velmora / Templates, created when missing. */
    juce::File getTemplatesDirectory();

    /** user application data / Thornquill / Velmora / Edited Samples (not created here). */
    juce::File getEditedSamplesDirectory();

    /** user application data / Thornquill / Velmora / Preferences / velmora_audio_preferences.xml;
        created empty, with its folders, when it does not exist. */
    juce::File getAudioSettingsFile();

    /** The first of Assets, Resources/Assets and Contents/Resources/Assets that is a folder,
        looking in `start` (or its parent when `start` is a file) and up to seven of its
        parents. An invalid File when none is found. */
    juce::File findAssetsNear (const juce::File& start);

    /** The assets folder: next to the running module or the executable, else one of the
        installed places; the last fallback may not exist. When no string can name the running
        module (isOwnPathText in Utils/SystemTexts.h), only the installed places: nothing
        beside the host stands in for the module's folder. */
    juce::File getAssetsFile();

    /** The folder Images in the assets folder; the assets folder itself when it has no such
        folder and is itself named Images. May not exist. */
    juce::File getImagesFile();

    /** The samples folder next to the executable (findSamplesFolder from the executable's
        folder, stopping at getUpwardSearchStops), else documents / Velmora / Samples (which
        may not exist). */
    juce::File getSamplesFile();

    /** The first of Samples, Assets/Samples and Resources/Assets/Samples that is a folder in
        `programFolder` or one of up to seven parents (findFolderUpwards with `stops`); else
        `documents` / Velmora / Samples. */
    juce::File findSamplesFolder (const juce::File& programFolder, const juce::Array<juce::File>& stops,
                                  const juce::File& documents);

    /** The folders that searches upward from the program never pass: the user's home folder
        and the install folder (program files / Velmora). */
    juce::Array<juce::File> getUpwardSearchStops();

    /** Searches `start` and then its parents, at most `maxFolders` folders in all, for the
        first of `candidates` (paths relative to the folder searched) that is a folder.

        The walk ends at a stop folder (it is searched, its parents are not) and never climbs
        out of a folder that lies outside every stop folder, so a program outside them searches
        its own folder only. A folder planted above the user's or the install folder is
        therefore never found. An invalid File when nothing is found. */
    juce::File findFolderUpwards (const juce::File& start, int maxFolders, const juce::StringArray& candidates,
                                  const juce::Array<juce::File>& stops);

    /** findExpansionsFolder from the executable's folder, stopping at getUpwardSearchStops. */
    juce::File getExpansionsFolder (const juce::String& company, const juce::String& pluginName);

    /** "Expansions" or "Assets/Expansions" in `programFolder` or one of up to seven parents
        (findFolderUpwards with `stops`, eight folders in all); else getUserExpansionsFolder. */
    juce::File findExpansionsFolder (const juce::File& programFolder, const juce::Array<juce::File>& stops,
                                     const juce::String& company, const juce::String& pluginName);

    /** The packs the desktop program lists on its Expansions page and in the designer's
        expansion browser: findProgramExpansionsFolder from the executable's folder, stopping
        at getUpwardSearchStops. */
    juce::File getProgramExpansionsFolder();

    /** "Expansions" or "Assets/Expansions" in `programFolder` or one of up to six parents
        (findFolderUpwards with `stops`, seven folders in all); else getUserExpansionsFolder
        for the company "Velmora" and no plug-in name. */
    juce::File findProgramExpansionsFolder (const juce::File& programFolder, const juce::Array<juce::File>& stops);

    /** The folder of user presets: "Presets" or "Assets/Presets" in the program's folder or one
        of up to six parents (findFolderUpwards with getUpwardSearchStops); else
        documents / company[/plug-in] / Presets when it exists, else documents / Velmora /
        Presets when that exists, else the first, created. */
    juce::File getUserPresetsFolder (const juce::String& company, const juce::String& pluginName);

    /** The same search from `programFolder`, stopping at `stops`, with `documents` standing for
        the user's documents. */
    juce::File findUserPresetsFolder (const juce::File& programFolder, const juce::Array<juce::File>& stops,
                                      const juce::File& documents, const juce::String& company,
                                      const juce::String& pluginName);

    /** documents / company / plug-in / Expansions (documents / company / Expansions for an empty
        plug-in name) when it exists, else documents / Velmora / Expansions when that exists,
        else the first, created. Names are used in their safe form; one that checkFolderName
        refuses is left out of the path. */
    juce::File getUserExpansionsFolder (const juce::String& company, const juce::String& pluginName);

    /** user application data / company / instrument / Samples; company / instrument is created
        when missing, Samples is not. Names are used in their safe form; one that
        checkFolderName refuses is left out of the path. */
    juce::File getPluginSamplesFolder (const juce::String& company, const juce::String& instrumentName);

    /** The running plug-in module (or program) file; the executable when the module's file
        cannot be found. An invalid File when no string can name the module (its path is not
        valid UTF-8, or unknown): the host's file does not stand in for it then. */
    juce::File getCurrentModuleFile();

    /** Contents/Resources of the bundle the running module sits in (module folder, its parent,
        child Resources). Not created; invalid when getCurrentModuleFile is. */
    juce::File getBundleResourcesDir();

    /** user application data / manufacturer / plug-in name (safe forms), created when missing.
        Invalid when a name is refused by checkFolderName. */
    juce::File getPluginAppDataDir (const juce::String& manufacturer, const juce::String& pluginName);

    /** Where a plug-in finds its data container outside the bundle, first hit wins: the
        application-data folder's PluginData.rom, then beside the module <name>.rom,
        <name>_Data/PluginData.rom and "<name> Data"/PluginData.rom (not when no string names
        the module); otherwise the application-data path, which does not exist. Creates the
        application-data folder. Invalid when a name is refused by checkFolderName. */
    juce::File getPluginDadaduzoFile (const juce::String& manufacturer, const juce::String& pluginName);

    /** An image or other asset named by a stored path: the path itself, the assets folder /
        path (relative paths), the assets folder / file name, then a search below the assets
        folder ignoring letter case. An invalid File when none exists. */
    juce::File resolveAssetFile (const juce::String& storedPath);

    /** The first file below `folder` (recursively) whose name equals `fileName` ignoring case;
        an invalid File when there is none, the name is empty or the folder does not exist. */
    juce::File findFileRecursiveByName (const juce::File& folder, const juce::String& fileName);

    /** findFileRecursiveByName in the assets folder. */
    juce::File findAssetByFileName (const juce::String& fileName);
}

/** The image as base-64 text for storage in a tree: JPEG when `file` ends in .jpg or .jpeg
    (any case), PNG otherwise; an empty text for an invalid image. */
juce::String getStringFromImage (const juce::Image& image, const juce::File& file);
