// SPDX-License-Identifier: GPL-3.0-or-later
// A folder below /tmp that every account may enter, for the tests of two accounts.
#pragma once

#include "Utils/FolderListing.h"

#include <juce_core/juce_core.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace Velmora::Testing
{
    /** A folder in /tmp, named `prefix` and six random characters, that every account may
        enter (the tests' own HOME only its account may), removed with what is in it when the
        object goes; `folder` is invalid when it could not be made. */
    struct OpenFolder
    {
        explicit OpenFolder (const std::string& prefix)
        {
            auto pattern = "/tmp/" + prefix + "-XXXXXX";

            if (::mkdtemp (pattern.data()) != nullptr && ::chmod (pattern.c_str(), 0755) == 0)
                folder = juce::File (pattern);
        }

        ~OpenFolder()
        {
            if (folder != juce::File())
                Platform::deleteRecursively (folder);
        }

        /** A folder in it of `owner` and `group`, of `mode` (other owners: root only). */
        juce::File make (const juce::String& name, uid_t owner, gid_t group, int mode) const
        {
            const auto made = folder.getChildFile (name);
            made.createDirectory();
            EXPECT_EQ (::chown (made.getFullPathName().toRawUTF8(), owner, group), 0) << std::strerror (errno);
            EXPECT_EQ (::chmod (made.getFullPathName().toRawUTF8(), (mode_t) mode), 0) << std::strerror (errno);
            return made;
        }

        juce::File folder;

        OpenFolder (const OpenFolder&) = delete;
        OpenFolder& operator= (const OpenFolder&) = delete;
    };
}
