// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <sys/stat.h>
#include <sys/types.h>

/** A save that writes its bytes into the file itself (FileReplacement::StagedFile::commit,
    where a new file cannot take the old one's place, as in a folder an account shares with
    another) first puts all of the new content beside the file, under a free name made from the
    file's own (interruptedSaveNameFor: "Song (interrupted save).vlmra", else "Song (interrupted
    save 2).vlmra", ...): written whole and on the disk, with its folder, before the first byte of
    the file is touched. Before that copy takes its name, the file itself is marked (an extended
    attribute, `markName`, which only an account that may write the file can set) with the
    copy's name in the same folder and the copy's identity (device, inode, size and time of its
    last change). Once the file holds all of the new content, on the disk, the save removes its
    own copy (only while it is still what it made) and then the mark.

    So a save cut short (a kill, a crash, a logout, a power loss, a full disk) leaves the file as
    it was, or a mark naming a copy that stands there whole, or a mark naming nothing that
    matches. A copy counts only in the second case (findInterruptedSave): anything else at a
    copy's name (a file another account put there, a copy its user edited since) is no sign of
    anything and is never removed by a save. A save of the file that completes ends the copy
    whether or not the copy can be removed: a new file put in its place carries no mark (it is
    never carried over), and a save that writes into the file replaces the mark with its own and
    removes it at its end. Where the file system keeps no user attributes, the write goes on
    unmarked and the copy is named in its failure alone.

    Only the documents a user opens and may share (projects, templates, FX chain presets) look
    for such a copy (Platform::readWholeFile as a document); their loaders then ask whether to
    open the whole copy or the file as it is. Any thread but the audio thread; touches only the
    file system. */
namespace Velmora::FileReplacement
{
    /** The extended attribute that marks a file a save is writing into: "user." data, so only
        an account that may write the file can set it. */
    inline constexpr const char* markName = "user.velmora.interrupted-save";

    /** How many names a save tries for its copy ("Song (interrupted save).vlmra" and the
        numbers 2 to this) before it gives up. */
    inline constexpr int mostCopyNames = 100;

    /** What a file's name becomes in the name of the `number`th copy of an interrupted save of
        it: " (interrupted save)" before its extension ("Song.vlmra": "Song (interrupted
        save).vlmra"), " (interrupted save 2)" for the second, and so on (a name without an
        extension, or one that begins with its only dot, takes it at its end). Where that would
        be longer than `longestName` bytes (the longest name the folder takes,
        Platform::getLongestNameIn), as much of the name as leaves room (ending on a whole
        character) is followed by " (interrupted save ", eight hexadecimal digits made from the
        whole name and the number where it is not the first, then ")" and the extension: so two
        long names that begin alike have copies of their own. Names are bytes as the system
        gives them. */
    std::string interruptedSaveNameFor (std::string_view fileName, size_t longestName, int number = 1);

    /** The path of the `number`th copy beside the file at `filePath` (the file itself, every
        link on the way already followed, as bytes): in the same folder, named by
        interruptedSaveNameFor in step with the folder's longest name. */
    std::string interruptedSavePathFor (const std::string& filePath, int number = 1);

    /** What the mark of a file names: its copy, by its name in the file's folder, and who that
        copy is (so that a file that took its name since, or the copy changed since, is not it). */
    struct Mark
    {
        std::string copyName;
        std::uint64_t device = 0, inode = 0, size = 0;
        std::int64_t modifiedNs = 0;

        /** The identity of the item `info` describes. */
        static Mark of (const std::string& copyName, const struct stat& info);

        /** Whether `info` describes the copy this names: a regular file with its identity. */
        bool names (const struct stat& info) const;

        /** The mark's value, as stored in the attribute. */
        std::string toValue() const;

        /** The mark a value holds; nothing when it is not one (or names no plain name). */
        static std::optional<Mark> fromValue (std::string_view value);
    };

    /** A copy of an interrupted save found beside a file. */
    struct InterruptedSave
    {
        std::string copyPath;   ///< where the whole new content is, as bytes
        uid_t savedBy = 0;      ///< the account whose save it was (the copy's owner)

        /** What a reader says after the file's name: "was not opened: a save of it by another
            account (nobody, user id 65534) was interrupted, so it may hold part of the new content
            and part of the old. The whole new content is in …/Song (interrupted save).vlmra" and
            how to go on and how to be rid of the copy (without a full stop at its end). */
        juce::String describe() const;

        /** Whose save it was, as messages name it: "this account", or "another account
            (nobody, user id 65534)". */
        juce::String describeSaver() const;
    };

    /** The copy of an interrupted save of `file` (the file its links lead to) that counts, when
        there is one: the file carries the mark, and the item its mark names is a regular file
        (looked at, never followed) with exactly the identity the mark records. Anything at a
        copy's name without that is nothing. */
    std::optional<InterruptedSave> findInterruptedSave (const juce::File& file);

    /** Gives the copy open at `copy` (this account's own, before it takes its name) what of the
        file's access the account can give, so that whoever may read the file may read the copy
        and no one more: the file's group, where it is one of this account's; its mode (never a
        set-ID bit); and, where the file system keeps access lists, a list that lets the file's
        owner, the file's group (where the copy's group is another) and every account or group
        the file's own list names do with the copy what they may do with the file, while the
        copy's group gets no more than everyone. Where lists are not kept, the copy's group gets
        no more than everyone unless it is the file's group. Nothing here stops a save. */
    void giveCopyTheAccessOf (int copy, const std::string& filePath, const struct stat& file);
}
