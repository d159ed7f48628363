// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

/** Replaces a file with new bytes as a whole or not at all: the bytes go to a temporary file
    beside the file replaced, which is renamed over it only once the file system took all of
    them, its last close included (a full device may take part of a write without an error,
    and a network file system may say so only at the close). The old file stays whole
    otherwise. The temporary file's name fits the folder whatever the file's name (one as
    long as the system allows included), and is never that of an existing file.

    The file replaced is the user's file where it is: a symbolic link is followed to the file
    at the end of its chain of links (a relative target read against the link's own folder),
    which is replaced in its own folder while every link stays a link. Links are followed by
    the system's rule for shared folders: a link in a folder every account may write whose
    sticky bit is set (such as /tmp) only when it belongs to this account or to the folder's
    owner; any other is refused, naming it. The new file keeps what the file system holds of
    the old one: its permission bits (never the set-user-ID and set-group-ID bits), its access
    list and other extended attributes, its owner and group; where the file system holds none
    of these, the file is replaced all the same. A new file is made as every program makes one
    (newFileMode): 0666 less the umask, or what its folder's default access list gives, so
    that in a folder a group shares its members may save it too.

    A save never changes who may use the file. Where the new file cannot be given what decides
    that (the old file's owner, which only root gives; its group, which an account gives only
    when it is one of its own; its access list or a security label, where the system refuses
    it), the new file does not take the old one's place: the bytes are written into the file
    itself from the whole temporary file. Before the first byte of the file is touched, that
    copy is given the file's group and who may read it (as far as this account can give them),
    the file is marked with the copy's name and identity, and the copy takes that name, a free
    one every reader of a document finds by the mark (InterruptedSaves.h: "Song (interrupted
    save).vlmra" beside "Song.vlmra", or the next free number), its bytes and its name on the
    disk; once the file holds all of them (written, cut to their length, on the disk) the save
    removes its own copy, while it is unchanged, and then the mark. A write so cut short (a
    kill, a crash, a power loss, a full disk) leaves the new bytes whole in that copy, named in
    the failure, and the loaders of documents offer it in place of reading the file as good;
    one stopped before it began leaves the file as it was. Any save of the file that completes
    ends such a copy (a new file carries no mark; a write into the file replaces it and takes
    it away), and leaves it where it stands: a save removes no file but its own. Written into, the file keeps its owner, group, mode,
    access list and attributes; the system takes its set-ID bits away as such a write by
    another account always does, so no one gains a right. An attribute that decides nothing
    of access (user or trusted data, a security attribute no security module judges the file
    by) and that the new file is refused is left behind (CarriedOver).

    A file the system lets no one change (immutable, chattr +i) or only add to (append-only,
    chattr +a), one its owner may not write (no owner-write bit, the user's word that it
    stays as it is), and one this account may not write (as the system judges it, access list
    included) are not replaced, each named with the reason. Any thread; touches only the file
    system.
*/
namespace Velmora::FileReplacement
{
    /** Whose file a StagedFile replaces. The user's file (as every save replaces it) is
        replaced as described above: where its links lead, keeping what the file system holds
        of the old one, and not at all when it is read-only. A program's own file (one the
        installer writes) is replaced at its name: whatever stands there, a link included
        (never followed), gives way to the new file, which keeps nothing of the old one and
        has the installer's mode for what it installs, 0644 less the umask, or 0755 less the
        umask for a program (`ownProgram`): readable by all, written by no one but the account
        that installed it, whatever group the umask would let in (its uninstall refuses records
        others may change); a folder there is not replaced. A new file (`nothing`) is made only
        at a name where nothing stands, a link leading nowhere included: a link, file or folder
        put there before the commit is left as it is and the commit fails; it is never
        followed. A new file of the user's (`usersFile` where none stands, `nothing`) is made
        with newFileMode. */
    enum class Replacing { usersFile, ownFile, ownProgram, nothing };

    /** The mode every new file of the user's is made with, as every program makes one: read
        and write for all (`newFileMode`), and run as well for a file that must run
        (`newProgramMode`), from which the system takes what the umask keeps out or, in a
        folder with a default access list, what that list does not give (the new file's mask
        is then the list's less what this mode lacks: rw- for a file, where a group's rwx is
        given). Given as the file is made and never with chmod after, which would narrow the
        mask a default list gives. A file kept tighter holds what is private: the working
        files of the export and the deciphered samples, in folders only their maker may enter
        (Platform::createPrivateFolder), and a staged file that takes an old file's mode. */
    inline constexpr int newFileMode = 0666, newProgramMode = 0777;

    /** Makes an empty new file at `file` (and its folder) where nothing stands, never through
        a link, with newFileMode: how a file that is added to or read before it is first
        written begins (a log, the audio settings). True when it was made or a regular file
        stands there. */
    bool makeEmptyFile (const juce::File& file);

    /** A new file written in full beside the file it replaces, which takes that file's place
        only on `commit` and is deleted otherwise, when the object goes: how `replace` writes,
        for writers that give their bytes through a stream or a file of their own. Made at
        once (empty) for the target `replace` would replace, checked as `replace` checks it,
        under the name `replace` gives its temporary files (isTemporaryNameFor), and locked
        (flock) while the object lives. A write stopped before the commit by a kill, which no
        destructor sees, leaves that file behind, unlocked, and the next StagedFile of the
        user's file removes it (getNotes); a kill while the commit writes into the target
        leaves it as the copy of an interrupted save (InterruptedSaves.h), which holds the new
        bytes whole. Used by one thread at a time. */
    class StagedFile
    {
    public:
        explicit StagedFile (const juce::File& target, Replacing replacing = Replacing::usersFile);
        ~StagedFile();

        /** Ok when the file was made; else why not, naming the target. */
        const juce::Result& getStatus() const noexcept { return status; }

        /** The new file, for a writer to fill (a `juce::FileOutputStream` appends to it); none
            when it could not be made, was committed, or its path (through a link) is not text. */
        juce::File getFile() const;

        /** A stream that appends to the new file through the descriptor that made it, never
            opening the file by its name again (in a folder others may change, another file
            could have taken that name); none when the file could not be made or was
            committed. A write fails when the system takes fewer bytes than given. */
        std::unique_ptr<juce::OutputStream> createOutputStream() const;

        /** The file given to be replaced. */
        const juce::File& getTargetFile() const noexcept { return target; }

        /** What it did beside the user's file before it staged its own, for the saver to show:
            each staged file that a save of the same file cut short before its copy was named
            left (at the target's temporary names, this account's, held by no live save, which
            locks its own), removed, one line each. Empty when there was none. */
        const juce::StringArray& getNotes() const noexcept { return notes; }

        /** Appends all `size` bytes of `data`; fails, naming the target, when the system takes
            fewer (a full device may take part of a write without an error). */
        juce::Result write (const void* data, size_t size);

        /** Takes the regular file `name` of the folder open as `folder` (a private folder made
            beside the target, where it was written whole) as the new file, in place of the
            empty one made for it, so that `commit` moves it into the target's place by rename
            without a copy of its bytes. It is first given what the file system gave the file
            made beside the target (owner, group, mode, access list: those of a new file there),
            and it is moved through the descriptor of its folder, never by its name there.
            Nothing written before is kept. Fails, with this staged file left as it was, where
            the file cannot be moved beside the target (another file system: EXDEV) or given
            that; a writer then copies its bytes instead. */
        juce::Result takeFrom (int folder, const juce::String& name);

        /** The new file takes the place of the target (the file its links lead to), with what
            the file system holds of the old file, or its bytes are written into the target
            where a new file cannot take its place (see above). The failure names the target
            and the reason; the target is then as it was, or, where a write into it was cut
            short, the failure names the copy of the interrupted save that holds the new bytes
            whole, which is then kept. A copy an earlier interrupted save of the target left
            counts no more once this one completes, and stays where it is. */
        juce::Result commit();

    private:
        juce::File target;
        Replacing replacing;
        juce::Result status = juce::Result::ok();
        juce::String shownTarget;
        juce::StringArray notes;
        std::string resolved, temporary;
        bool existed = false, committed = false;
        bool keepStaged = false;   ///< a write into the target was cut short: the new bytes stay whole here
        int descriptor = -1;   ///< the one that made the new file, kept open for writing
        std::uint32_t oldOwner = 0, oldGroup = 0, oldMode = 0;
        std::uint64_t oldDevice = 0, oldInode = 0;

        /** Writes the staged bytes into the target itself, which a new file cannot replace
            for `whyNotReplaced`, the staged file standing beside it meanwhile as the copy of
            an interrupted save. */
        juce::Result writeIntoTarget (const juce::String& whyNotReplaced);

        JUCE_DECLARE_NON_COPYABLE (StagedFile)
    };

    /** Writes `size` bytes of `data` in place of `file` (or of the file its links lead to).
        Refuses a target that exists but is not a regular file (a device, a folder), which the
        rename would replace, a file the system keeps as it is (immutable, append-only), a file
        its owner or this account may not write, links that lead round in a loop, and a file
        whose folder does not exist. The failure names the file and the reason. It is a
        `StagedFile` written with the bytes and committed; its notes are added to `notes`,
        where given. */
    juce::Result replace (const juce::File& file, const void* data, size_t size, juce::StringArray* notes = nullptr);

    /** Whether a failure to give a file or a folder a mode or an attribute says only that its
        file system holds none of it (FAT through FUSE: ENOSYS; exFAT: EPERM) or that this
        process may not give it (a trusted or security attribute), which is no reason for any
        writer to fail: the one rule every writer (the saves, the export, the installer) goes by. */
    bool fileSystemHoldsNone (int error);

    /** How many bytes longer than the name of the file it replaces the name of a StagedFile's
        temporary file is at most (so its path is at most as much longer than the file's). */
    inline constexpr size_t temporaryNameExtraBytes = 14;

    /** Whether `candidateName` is the name a StagedFile gives a temporary file beside a file
        named `targetName`, in a folder whose names take at most `longestName` bytes
        (Platform::getLongestNameIn): "." followed by as much of the target's name as leaves
        room for the rest (none of a name that is not UTF-8), then "." and eight lower-case
        hexadecimal digits and ".tmp". The one rule for those names: StagedFile names its files
        by it, and whoever looks for what a write stopped before its end left behind (the
        installer's uninstall) tells them by it. Names are bytes as the system gives them. */
    bool isTemporaryNameFor (std::string_view targetName, std::string_view candidateName, size_t longestName);

    /** isTemporaryNameFor for many target names of one folder at once: a candidate is looked
        up among them, not compared with each, so that a folder of many names costs about their
        number. */
    class TemporaryNames
    {
    public:
        TemporaryNames (const std::vector<std::string>& targetNames, size_t longestName);

        /** Whether `candidateName` is the name of a temporary file of one of the target names. */
        bool includes (std::string_view candidateName) const;

    private:
        std::unordered_multimap<std::string, std::string> targetsByStart;
        size_t longest;
    };
}
