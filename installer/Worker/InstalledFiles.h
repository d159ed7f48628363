// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Utils/FileSizeLimits.h"
#include "Utils/RealPath.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace Velmora::Installer
{
    /** What an installation wrote: every file, and every folder it had to create, each once
        (two spellings of one item are one, see Platform::isSameItem), in the
        order first added, as first spelled, and the install folders whose places they lie in. The
        uninstall removes exactly these files and then these folders when they are empty, so
        what the user keeps beside them (images in the asset library, saved templates) stays.

        A list is complete when it is known to hold everything the installation wrote. Kept
        beside the install manifest as text: a first line naming the form, one line per item
        ("I " for an install folder, "F " or "D " for a file or folder, and the full path), and
        a last line "End " with the number of distinct items, written last, so that a list cut
        short or damaged shows it. A list of this form that cannot be shown whole, one with no
        items, and any list cut inside a line, holding a NUL byte or bytes that are not valid
        UTF-8, reads back as lost: empty and incomplete. Lists of earlier installers have no last
        line, so they are read as they are, incomplete: the form before this one (the same lines
        under its own first line), and the first form, which listed only the data folder's
        files, relative to it. An incomplete list is written in the earlier form, which reads
        back incomplete. Lists without "I " lines name no install folder of their own: the
        manifest's is theirs (one that names others but not the manifest's is not taken as
        whole, see InstallRecords).

        Adding and looking up take constant time besides one walk down the item's path (in
        step with its length), so lists of any length are handled in time that grows with
        their length. The indexes behind the look-ups follow every change, so the lists change
        only through these calls. Used by one thread at a time (the worker). */
    class InstalledFiles
    {
    public:
        const juce::Array<juce::File>& getFiles() const noexcept   { return files.getItems(); }
        const juce::Array<juce::File>& getFolders() const noexcept { return folders.getItems(); }
        const juce::Array<juce::File>& getInstallFolders() const noexcept { return installFolders.getItems(); }

        /** True when no file or folder is listed (install folders alone name nothing to remove). */
        bool isEmpty() const noexcept                              { return files.isEmpty() && folders.isEmpty(); }

        /** Whether the item is listed, however either is spelled (Platform::isSameItem). */
        bool containsFile (const juce::File& file) const;
        bool containsFolder (const juce::File& folder) const;
        bool containsInstallFolder (const juce::File& folder) const;

        void addFile (const juce::File& file);
        void addFolder (const juce::File& folder);

        /** A folder the installation installed into: its program file and Templates folder are
            among the places the listed files may lie in. */
        void addInstallFolder (const juce::File& folder);

        /** Drops every file and folder for which `shouldDrop` holds (install folders stay). */
        void removeIf (const std::function<bool (const juce::File&)>& shouldDrop);

        /** Drops the install folders for which `shouldDrop` holds. */
        void removeInstallFoldersIf (const std::function<bool (const juce::File&)>& shouldDrop);

        bool isComplete() const noexcept { return complete; }
        void markIncomplete() noexcept   { complete = false; }

        /** Call before making `folder`: the folders of its path that do not exist yet, which
            making it creates, are added. `checkCancelled`, when given, is called before each
            is added, and throws to stop there. */
        void noteFoldersToCreate (const juce::File& folder, const std::function<void()>& checkCancelled = nullptr);

        /** Everything of `other` (install folders too) that is not listed here yet; incomplete
            when `other` is. */
        void addAll (const InstalledFiles& other);

        /** The text form; fails, naming the path, when one holds a line break or is not valid
            UTF-8 (the reader's rule), which the form cannot keep. */
        juce::Result toText (juce::String& text) const;

        /** Reads the stored bytes of a list (any of its forms; earlier ones relative to
            `dataFolder`). A list that cannot be shown whole reads as lost. A line that names a
            place outside the data folder is a reason to trust none of it: that fails.
            `checkCancelled`, when given, is called before each line and throws to stop there. */
        static juce::Result parse (const juce::MemoryBlock& bytes, const juce::File& dataFolder, InstalledFiles& result,
                                   const std::function<void()>& checkCancelled = nullptr);

        static constexpr const char* header = "Velmora installed files 3";
        static constexpr const char* earlierHeader = "Velmora installed files 2";
        static constexpr const char* endPrefix = "End ";
        static constexpr const char* filePrefix = "F ";
        static constexpr const char* folderPrefix = "D ";
        static constexpr const char* installFolderPrefix = "I ";

        /** The largest list read back (some thousand times what an installation lists). */
        static constexpr size_t maxSizeInBytes = 16 * 1024 * 1024;

        /** The list as a kind of file read whole: toText refuses to form a longer one. */
        static constexpr Velmora::FileSizeLimits::Kind listKind { maxSizeInBytes, "lists of installed files",
            "Uninstall, then install again: the list then names this installation alone" };

    private:
        Velmora::Platform::ItemSet files, folders, installFolders;
        bool complete = true;
    };

    /** Told of each file and folder before the installer writes it, and may refuse it; told
        of each file once it is written. The install worker keeps its list this way. */
    struct WriteRecorder
    {
        virtual ~WriteRecorder() = default;
        virtual juce::Result beforeWriting (const juce::File& file) = 0;
        virtual juce::Result beforeCreating (const juce::File& folder) = 0;
        virtual void afterWriting (const juce::File& file) = 0;
    };
}
