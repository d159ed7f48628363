// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Where the export form's "Test Plugin" builds: a build tree of the program's own, in the
    per-user application data (Thornquill/Velmora/TestBuild/build), configured from the plug-in
    template project (ExportTemplate) the first time and reused after, whatever folder the
    program was started from.

    The template project is the one of the sources the program was built from, when it runs
    from their build; otherwise the one the installer's data archive put into the application
    data (Thornquill/Velmora/ExportTemplate, the sources it builds in Thornquill/Velmora/Sources). A record in the working
    folder names the template, the sources and the options the tree was configured with; a
    tree configured otherwise (or whose configuration failed) is configured anew.

    Plain data and file operations; any thread (the test build runs them on its own).
*/
struct TestBuildTree
{
    juce::File templateProject;                   ///< the CMake project (its CMakeLists.txt inside)
    juce::File sourceFolder;                      ///< the sources it builds from (VELMORA_SOURCE_DIR)
    juce::File workingFolder;                     ///< where cmake runs; the tree is its folder "build"
    juce::StringArray extraConfigureArguments;    ///< further options of the configure step

    /** workingFolder/build. */
    juce::File getBuildFolder() const;

    /** The configure step's arguments to cmake: -S, -B build, the generator (Ninja when
        `ninja` is valid), VELMORA_SOURCE_DIR and the extra options. */
    juce::StringArray getConfigureArguments (const juce::File& ninja) const;

    /** Whether the tree is there and was configured from this template with these sources and
        options. */
    bool isConfigured() const;

    /** Records a successful configuration. False when the record could not be written. */
    bool markConfigured() const;

    /** Removes the record and a tree that is not configured as this one asks (only the folder
        "build" of the working folder is touched). */
    juce::Result clearStaleTree() const;

    /** The working folder in the application data: Thornquill/Velmora/TestBuild. */
    static juce::File getDefaultWorkingFolder();

    /** The tree of this program (see the class comment), or none when no template project is
        found; `looked` then names the places looked at. */
    static std::optional<TestBuildTree> findForProgram (juce::StringArray* looked = nullptr);

    /** The same search for a program `executable` built in `buildTree` from `sourceTree`, with
        the application data in `applicationData`. */
    static std::optional<TestBuildTree> find (const juce::File& executable, const juce::File& buildTree,
                                              const juce::File& sourceTree, const juce::File& applicationData,
                                              juce::StringArray* looked = nullptr);

    /** The name of the record in the working folder. */
    static constexpr const char* recordName = "configured-from.txt";
};
