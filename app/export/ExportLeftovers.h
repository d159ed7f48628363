// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/** The names an export gives what it leaves beside its results while it works, and what the
    next export of the same kind into that place does with what a cut-short one (killed,
    crashed, logged out, powered off) left at them.

    While it works an export leaves, beside its results:
    - its hidden working folder (Platform::PrivateFolder): `.VelmoraExport_XXXXXX` for Publish
      and "Test as Velmora", `.export-XXXXXX` for Export Plugin, holding the bundle being made
      under `stagedBundleName` (no name a host takes for a plug-in);
    - an earlier bundle stepped aside, `<Name>.vst3 (earlier)` (asideName), which ends in no
      ".vst3" either;
    - the staged files that replace its results (FileReplacement::StagedFile,
      `.<target>.XXXXXXXX.tmp`), a zip's among them.
    A live export holds an exclusive flock on its working folder from the moment it is made
    and on each staged file once it holds what it is to become; an earlier bundle stepped aside
    holds none, and counts as left only while no working folder of a bundle's export there is
    locked. What is owned by this account, stands at one of those names and is locked by no one
    is a cut-short export's: the next one of the kind puts an earlier bundle back where its name
    is empty, removes the rest, and says so (BundleArchive::clearLeftovers,
    ExportOptions::makeWorkFolder). Nothing else is touched. */
namespace ExportLeftovers
{
    /** The working folders' prefixes (six letters and digits follow). */
    inline constexpr const char* publishWorkPrefix = ".VelmoraExport_";
    inline constexpr const char* bundleWorkPrefix = ".export-";

    /** The name of the bundle being made in its working folder, until it takes its own. */
    inline constexpr const char* stagedBundleName = "bundle";

    /** The name the earlier bundle `bundleName` steps aside to, `number` telling the free names
        apart ("<name> (earlier)", "<name> (earlier 2)", ...), with as much of `bundleName` as
        leaves room in a name of `longest` bytes. */
    std::string asideName (const std::string& bundleName, int number, size_t longest);

    /** The bundle whose earlier one asideName gives `name`: none for any other name, and for
        one cut to fit (which no longer says whose it is). */
    std::optional<std::string> bundleOfAside (const std::string& name);

    /** The names in the folder open as `folder` (but "." and ".."), through a listing of its
        own; none where it cannot be listed. */
    std::vector<std::string> namesIn (int folder);

    /** Whether `name` is a working folder's of `prefix` (none for no prefix). */
    bool isWorkFolderName (const std::string& name, const char* prefix);

    /** An item at a leftover's name that is this account's and that no live export locks,
        open (never through a link) and locked by this object while it lives. */
    class Claimed
    {
    public:
        /** Claims `name` in the folder open as `folder` when it is a folder (`folderWanted`)
            or a regular file, owned by this account, and not locked by anyone. */
        Claimed (int folder, const std::string& name, bool folderWanted);
        ~Claimed();

        bool isClaimed() const noexcept { return fd >= 0; }
        int getDescriptor() const noexcept { return fd; }

        /** Whether another export holds it (it is left alone). */
        bool isLive() const noexcept { return live; }

        /** The bytes its files hold. */
        std::int64_t size() const;

        /** Removes it (its content first, when a folder) while its name still names it. */
        bool remove();

    private:
        int parent, fd = -1;
        std::string name;
        bool isFolder = false, live = false;

        JUCE_DECLARE_NON_COPYABLE (Claimed)
    };

    /** What one clean-up did, for the export's message and report. */
    struct Cleared
    {
        juce::StringArray putBack;        ///< "<Name>.vst3 from <Name>.vst3 (earlier)"
        juce::StringArray removed;        ///< the names removed
        juce::StringArray kept;           ///< "<name> (why)" where a leftover could not be removed
        std::int64_t bytes = 0;
        bool otherExportsLive = false;    ///< another export of the kind works there now

        bool isEmpty() const { return putBack.isEmpty() && removed.isEmpty() && kept.isEmpty(); }

        /** Removes the claimed leftover `name` and notes it: removed, with its bytes, or kept
            with the system's reason. */
        void remove (Claimed& item, const std::string& name);

        /** One line: "An earlier export was cut short: put ... back from ...; removed 2
            unfinished exports' files (177 MB): ..."; empty when nothing was found. */
        juce::String describe() const;
    };

    /** Removes, from the folder open as `folder`, the working folders of `prefix` and the
        staged files of `stagedTargets` (names of files in that folder) that cut-short exports
        left; the working folder open as `own` (the caller's) is never one of them. No prefix:
        staged files alone. */
    void clearWorkFiles (int folder, const char* prefix, int own, const std::vector<std::string>& stagedTargets, Cleared& cleared);

    /** The same for the folder at `folder` (nothing when it cannot be opened). */
    void clearWorkFiles (const juce::File& folder, const char* prefix, int own, const std::vector<std::string>& stagedTargets,
                         Cleared& cleared);

    /** Locks the file open as `fd` for the export that holds it (flock, exclusive): true when
        it is locked. */
    bool hold (int fd);
}
