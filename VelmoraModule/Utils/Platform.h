// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <string>

/** The one narrow layer between Velmora and the operating system's folders and files.

    Everything that would be a Windows special folder (Program Files, C:/Users/Public, the
    common application data) is mapped here to a per-user, writable place, so the rest of the
    code never asks JUCE or the OS for a folder directly. Each folder can be redirected, which
    is how tests keep away from the real user's files.

    Thread rules: the getters may be called from any thread except the audio thread (they may
    touch the file system). Overrides are meant to be set once, before use (tests, start-up).
*/
namespace Velmora::Platform
{
    class PrivateFolder;

    enum class Folder
    {
        userApplicationData,   ///< per-user application data (Windows %APPDATA%)
        userDocuments,         ///< the user's documents
        userDesktop,           ///< the user's desktop
        temporary,             ///< the temporary folder: TMPDIR where no one else may rename within it, else /tmp
        programFiles,          ///< a writable install prefix standing in for "Program Files"
        commonApplicationData, ///< stands in for the machine-wide application data folder
        commonVST3,            ///< the folder hosts scan for VST3 bundles
        traces,                ///< diagnostic trace files (in place of C:/Users/Public)
        applicationMenu,       ///< where desktop entries appear in the application menu (the Start menu's Programs)
        userState              ///< the user's own state of programs, kept between runs (~/.local/state)
    };

    /** The folder of the given kind (not created). */
    juce::File getFolder (Folder kind);

    /** Redirects a folder; an invalid File removes the redirection. */
    void setFolderOverride (Folder kind, const juce::File& folder);

    /** Makes a new folder inside `parent` (created when missing) that only this user can
        enter (mode 0700), named `prefix` followed by six random letters and digits; never an
        existing one, nor a link planted under its name. Every working file a program makes
        for itself in the shared temporary folder goes into such a folder, and is made, written,
        read and removed only through the descriptor the folder was made with (PrivateFolder,
        which removes the folder with what it holds when it goes). Invalid, with the reason in
        `error`, when none could be made. */
    PrivateFolder createPrivateFolder (const juce::File& parent, const juce::String& prefix, juce::String* error = nullptr);

    /** The longest name, in bytes, an entry of `folder` may have (255 on the usual file
        systems; that when the system does not say). */
    size_t getLongestNameIn (const juce::File& folder);

    /** The same for a folder open as `openFolder` (a descriptor). */
    size_t getLongestNameIn (int openFolder);

    /** The longest beginning of `name` that takes at most `maxBytes` bytes as UTF-8 and ends
        on a whole character: how a name is shortened to fit beside what is added to it. */
    juce::String firstBytesOf (const juce::String& name, size_t maxBytes);

    /** Gives a file or folder the Unix permission bits `mode` (such as 0755), without
        following a symbolic link. False when they could not be set. */
    bool setPermissions (const juce::File& item, int mode);

    /** The binary (executable or plug-in module) this code is running in. Inside a plug-in
        this is the module inside the bundle, not the host. An invalid File when the binary's
        path is not valid UTF-8 or the system does not say it (isOwnPathText in SystemTexts.h). */
    juce::File getRunningModuleFile();

    /** The program the process was started from (the host, when running inside a plug-in). */
    juce::File getExecutableFile();

    /** The name of the folder inside a VST3 bundle's Contents that holds the module. */
    juce::String getBundleBinaryFolderName();

    /** The file extension (with its dot) of the module inside that folder. */
    juce::String getBundleModuleExtension();

    /** The name users know the system this build runs on by ("Windows", "Linux"): the
        platform whose plug-in bundle the export makes locally. */
    juce::String getPlatformName();

    /** The value of an environment variable; empty when it is unset or not valid UTF-8 (read
        as unset for the framework too: SystemTexts.h). */
    juce::String getEnvironmentText (const char* name);

    /** The bytes of an environment variable's value as the process holds them, read from the
        environment itself rather than through `getenv`: for a value read piece by piece (the
        search path, whose folders are checked one by one), where a value that is not UTF-8 as
        a whole must not count as unset. Nothing when the variable is unset. */
    std::optional<std::string> getEnvironmentBytes (const char* name);

    /** The machine-wide folders hosts scan for VST3 bundles, most specific first. */
    juce::Array<juce::File> getSystemVST3Folders();

    /** Turns a path stored on another system into one this system can try: backslashes become
        slashes, a drive letter ("C:") is dropped, repeated separators are collapsed. */
    juce::String normaliseStoredPath (const juce::String& storedPath);

    /** The file name part of a stored path, whichever separator it uses. */
    juce::String fileNameOfStoredPath (const juce::String& storedPath);

    /** A direct child of `folder` whose name equals `name` ignoring case; the exact match wins.
        Returns an invalid File when none exists. */
    juce::File findChildIgnoringCase (const juce::File& folder, const juce::String& name);

    /** Searches `folder` and its subfolders for a file named `name`, ignoring case. Follows
        symbolic links to folders but never visits the same real folder twice, so link cycles
        end. `maxDepth` bounds the recursion. Returns an invalid File when nothing matches. */
    juce::File findFileRecursivelyIgnoringCase (const juce::File& folder, const juce::String& name,
                                                int maxDepth = 32);

    /** Every file (not folder) below `folder` whose name matches `wildcard`, depth first: a
        folder's own files sorted by name, then its subfolders sorted by name. Uses the same
        link-cycle guard and depth bound as the recursive search above. */
    juce::Array<juce::File> findFilesRecursively (const juce::File& folder, const juce::String& wildcard = "*",
                                                  int maxDepth = 32);

    /** Like findFilesRecursively, for scans the user waits on: a linked folder whose real path
        lies outside `folder` is not entered (a scan never leaves its root), and `shouldStop`,
        when given, is asked before each folder; once it answers true the scan ends and returns
        what it has found so far. `onFolder`, when given, is told each folder as it is entered. */
    juce::Array<juce::File> findFilesBelow (const juce::File& folder, const juce::String& wildcard,
                                            const std::function<bool()>& shouldStop = {},
                                            const std::function<void (const juce::File&)>& onFolder = {},
                                            int maxDepth = 32);

    /** Resolves a stored path on this system: the path itself if it exists, else the same
        path with each component matched ignoring case. Returns an invalid File if not found. */
    juce::File resolveStoredPath (const juce::String& storedPath);

    /** Shows `folder` in the system's file browser. The path goes to the opener as one
        argument, never through a shell, so no character of a folder name is interpreted.
        False when `folder` is no folder or the opener could not be started; message thread. */
    bool openFolderInFileBrowser (const juce::File& folder);
}
