// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <string>

#include <sys/stat.h>

/** What a new file written to replace an old one (FileReplacement::StagedFile) is given of the
    old file before it takes its place, and whether that is all that decides who may do what
    with the file. Any thread; touches only the file system. */
namespace Velmora::FileReplacement
{
    /** What carryOver gave the new file. */
    struct CarriedOver
    {
        /** What could not be given because of an error ("permissions: ...", "attribute NAME:
            ..."): the new file must not replace the old one. Empty when there was none. */
        juce::String failure;

        /** Why the new file cannot stand for the old one as to who may do what with it: the
            old file's owner or group cannot be given to it (an account gives a file only
            itself as its owner and only its own groups), or an attribute that decides access
            (its access list, any other list the file system keeps, a security module's label)
            cannot be read, or is refused where the new file does not have it already with
            the old file's value. A rename would then change who may use the file, so the old
            file is to be written in place instead. Empty when the new file has it all. */
        juce::String notCarried;
    };

    /** Gives the new file open at `fd` what the file system holds of the old one at `oldPath`,
        whose owner, group and mode `old` gives: the owner and group first (as root; an
        account its own groups); then every extended attribute the new file does not have
        already with the same value (never file capabilities, powers given to a program, like
        the set-ID bits, nor what the kernel keeps itself from the file's bytes, IMA's hash
        and EVM's seal, which would not fit the new bytes, nor the mark of an interrupted save
        of the old file, InterruptedSaves.h, which a whole new file ends); then the permission bits, less the
        set-user-ID and set-group-ID bits. An access list the new file took from its folder's
        default list, which the old file did not have, is taken away.

        An attribute the file system or the process refuses (EPERM, EACCES, ENOTSUP, ENOSYS,
        EINVAL: a security label the policy will not let this account set, an attribute the
        file system does not hold) fails nothing: one that decides access (an access list or
        any "system." list, a security module's label: "security.selinux",
        "security.SMACK64*", "security.bpf.*") makes the new file unfit to replace the old one
        (`notCarried`); any other (plain data, "user." or "trusted.", or a "security." one
        that no module judges the file by, as root may give a file) is left behind, which lets
        no one do more. Where the file system holds no modes (FAT: ENOSYS; exFAT: EPERM), the
        new file keeps those it was made with. Once `notCarried` is set nothing more is
        given. */
    CarriedOver carryOver (int fd, const std::string& oldPath, const struct stat& old);
}
