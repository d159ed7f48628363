// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Finds the precompiled plug-in template bundle an export copies.

    Installed templates win: the folder "Templates" beside the program, the install prefix's
    Velmora/Templates, the per-user VST3 folder and the machine-wide folders (the system VST3
    folders, where an installation for all users puts them). Only when none of them holds the
    bundle are this build's own outputs searched, in the program's folder and up to five of
    its parents (the newest bundle of the build-output folders of every build type, Release,
    RelWithDebInfo, Debug or MinSizeRel, wins).

    Any thread; reads the file system only.
*/
namespace BundleTemplateLocator
{
    struct TemplateKind
    {
        const char* bundleName;       ///< "Velmora.vst3" or "VelmoraFX.vst3"
        const char* buildOutputPath;  ///< relative to a build folder; "<config>" stands for each build type
        const char* label;            ///< for the not-found message
    };

    /** The kind for a plug-in type: 0 instrument, anything else the effect. */
    const TemplateKind& kindFor (int pluginType);

    /** The template bundle folder, or an invalid File when none exists. Every place tried is
        reported through `log`. `programFile` is the running program (its folder is where the
        search starts). */
    juce::File find (int pluginType, const juce::File& programFile, const std::function<void (const juce::String&)>& log);

    /** The machine-wide folders `find` tries after the user's own places: by default the
        system's VST3 folders (`Velmora::Platform::getSystemVST3Folders`). */
    juce::Array<juce::File> getMachineWideFolders();

    /** Replaces the machine-wide folders for this process. The program never calls it: a test
        of this build's templates does, so that templates installed for all users of the
        machine it runs on are not taken in their place. Call it before any export starts. */
    void setMachineWideFolders (juce::Array<juce::File> folders);
}
