// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Utils/RegularFile.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <string>

namespace Velmora::Platform
{
    /** Whose a folder judged by judgeWorkingPlace may be: root's or this account's (a place
        this account works in), or this account's alone (one it made for itself). */
    enum class PlaceOwner { rootOrThisAccount, thisAccount };

    /** Whether a folder (open as `folder`, `shown` in messages) is one where no one but this
        account and root may rename, remove or replace what this account puts there: its
        owner is as `owner` allows, and no one else may change it (OtherUsers::canChange; a
        folder whose sticky bit is set may be writable by all, since there no one may rename
        what is not theirs). Ok, or why not. The one rule by which a temporary folder is taken
        (Platform::getFolder), a private folder's place is judged, and a folder a variable
        names is made in a shared place and judged as made (judgeAccountHome). */
    juce::Result judgeWorkingPlace (int folder, const juce::String& shown, PlaceOwner owner = PlaceOwner::rootOrThisAccount);

    /** A folder made for one job's working files (Platform::createPrivateFolder): new, under a
        fresh random name that no one could have taken first, entered only by this account
        (mode 0700), and used only through the descriptor it was made with.

        Whoever may rename within the folder it was made in can move it away and put a folder
        of its own under its name; its name then leads there. So nothing here opens the folder
        by its name again: files are made exclusively (never through a link), written, read and
        removed by `openat` and `unlinkat` on the folder's descriptor, and a framework call that
        can only take a path is given one through that descriptor (`getPathOf`:
        /proc/self/fd/<descriptor>/<name>), which leads into this folder wherever it now is, as
        long as this object lives. The folder it was made in is held by its descriptor too, for
        a job that places its results there (`getParentDescriptor`).

        The folder is locked (flock, exclusive, on its descriptor) while the object lives, so
        that a later job can tell one whose job ended without removing it (killed, crashed)
        from one still in use: only the first is unlocked.

        When the object goes, everything in the folder goes, and the folder itself when its
        name still names it (moved away, it is left there empty); then both descriptors are
        closed. Movable, not copyable; used by one thread at a time, or several once made.
    */
    class PrivateFolder
    {
    public:
        /** No folder. */
        PrivateFolder() = default;
        ~PrivateFolder();

        PrivateFolder (PrivateFolder&&) noexcept;
        PrivateFolder& operator= (PrivateFolder&&) noexcept;

        /** Makes one in `parent` (created when missing), named `prefix` followed by six random
            letters and digits, never an existing name nor a link planted under one. Invalid,
            with the reason in `error` (naming `parent`), when none could be made. */
        static PrivateFolder makeIn (const juce::File& parent, const juce::String& prefix, juce::String* error = nullptr);

        bool isValid() const noexcept { return descriptor >= 0; }

        /** The descriptor it was made with (-1 when there is none); it stays this object's. */
        int getDescriptor() const noexcept { return descriptor; }

        /** The folder it was made in, held since (-1 when there is none); this object's. */
        int getParentDescriptor() const noexcept { return parentDescriptor; }

        /** Where it was made: for messages and reports only, never to be opened (that name may
            lead elsewhere by now). */
        const juce::File& getFile() const noexcept { return madeAt; }

        /** The path of the entry `name` of this folder through its descriptor (the folder
            itself for an empty name), for a call that takes only a path. Valid while this
            object lives; where the system offers no such path (no /proc), the path it was made
            at. */
        juce::File getPathOf (const juce::String& name = {}) const;

        /** Whether `file` names an entry of this folder through its descriptor (getPathOf). */
        bool holds (const juce::File& file) const;

        /** Makes the file `name` (a name, no path) exclusively with `mode`, never through a
            link, open for reading and writing: its descriptor, which the caller closes; -1 with
            errno set when it cannot be made (EEXIST: the name is taken). */
        int createFile (const juce::String& name, int mode = 0600) const;

        /** The same as a stream that writes all of every write or fails (nothing is kept in a
            buffer); null, with `error` set, when the file cannot be made. */
        std::unique_ptr<juce::OutputStream> createOutputStream (const juce::String& name, juce::String* error = nullptr,
                                                                int mode = 0600) const;

        /** The regular file `name` in it, opened for reading (never through a link); null, with
            `error` set, when there is none or it cannot be opened. */
        std::unique_ptr<RegularFileStream> openForReading (const juce::String& name, juce::String* error = nullptr) const;

        /** Removes the file `name` (not a folder); true when it is gone (or was not there). */
        bool removeFile (const juce::String& name) const;

        /** Removes everything in it (not the folder): true when it is empty. */
        bool removeContents() const;

        /** Removes everything in it and then the folder itself, when its name still names it,
            now rather than when the object goes. The descriptors stay this object's until it
            goes, so a path through them (getPathOf) leads into the removed folder, where
            nothing is found and nothing can be made, never to whatever a later open would get
            under the same number. */
        void remove();

        /** True once `remove` has run. */
        bool isRemoved() const noexcept { return removed; }

    private:
        void release();

        int descriptor = -1, parentDescriptor = -1;
        std::string name;        ///< its name in the folder it was made in, as bytes
        juce::File madeAt;
        bool reachedThroughDescriptor = false, removed = false;

        JUCE_DECLARE_NON_COPYABLE (PrivateFolder)
    };
}
