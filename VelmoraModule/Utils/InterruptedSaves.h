// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <string_view>

#include <sys/stat.h>
#include <sys/types.h>

/** A save that writes its bytes into the file itself (FileReplacement::StagedFile::commit,
    where a new file cannot take the old one's place, as in a folder an account shares with
    another) first puts all of the new content beside the file, under a name made from the
    file's own (interruptedSaveNameFor): written whole and on the disk, with its folder,
    before the first byte of the file is touched, and taken away only once the file holds all
    of it, on the disk. While that copy stands there, the file may hold part of the new content
    and part of the old: the write was cut short (a kill, a crash, a logout, a power loss, a
    full disk). So every reader of a document asks here first (Platform::readWholeFile, the one
    read of a whole file that projects, templates, presets and settings go through), and a file
    with such a copy beside it is never taken as good: the reader says that a save of it was
    interrupted, and where the whole new content is. The copy opens as its kind does (its name
    keeps the file's extension, so the kind's chooser lists it), and carries the file's group
    and who may read it, as far as the saving account can give them, so whoever may open the
    file may open the copy too. The next save of the file that completes takes the copy away.

    The one rule for where such a copy is: StagedFile puts it there by it, and every reader
    looks for it by it, at one name (no listing of the folder). Any thread but the audio
    thread; touches only the file system. */
namespace Velmora::FileReplacement
{
    /** What a file's name becomes in the name of the copy of an interrupted save of it:
        " (interrupted save)" before its extension ("Song.vlmra": "Song (interrupted
        save).vlmra"; a name without an extension, or one that begins with its only dot, takes
        it at its end). Where that would be longer than `longestName` bytes (the longest name
        the folder takes, Platform::getLongestNameIn), as much of the name as leaves room
        (ending on a whole character) is followed by " (interrupted save " and eight
        hexadecimal digits made from the whole name, then ")" and the extension: so two long
        names that begin alike have copies of their own. Names are bytes as the system gives
        them. */
    std::string interruptedSaveNameFor (std::string_view fileName, size_t longestName);

    /** The path of the copy beside the file at `filePath` (the file itself, every link on
        the way already followed, as bytes): in the same folder, named by
        interruptedSaveNameFor in step with the folder's longest name. */
    std::string interruptedSavePathFor (const std::string& filePath);

    /** A copy of an interrupted save found beside a file. */
    struct InterruptedSave
    {
        std::string copyPath;   ///< where the whole new content is, as bytes
        uid_t savedBy = 0;      ///< the account whose save it was (the copy's owner)

        /** What a reader says after the file's name: "was not opened: a save of it by the
            account nobody (user id 65534) was interrupted, so it may hold part of the new
            content and part of the old. The whole new content is in …/Song (interrupted
            save).vlmra: open that to go on from it. This file opens again once a save of it
            completes" (without a full stop at its end). */
        juce::String describe() const;
    };

    /** The copy of an interrupted save of `file` (the file its links lead to), when there is
        one: a regular file at interruptedSavePathFor. Only looked at, never opened or followed:
        anything else at that name (a link, a folder) is no copy, and another account that puts
        a file there can make a reader say no more than that a save was interrupted. */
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
