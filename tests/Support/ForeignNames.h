// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Support/InvalidUtf8.h"

#include <juce_core/juce_core.h>

#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

/** File names that are not valid UTF-8, as other systems and damaged archives leave them in
    the user's folders, and the means to make them: a juce::String must never hold them, so
    they are written through the system's calls, byte for byte. */
namespace Velmora::Testing
{
    /** The names, each followed by `suffix` (such as ".wav"): whole names as they are found on
        disk, where invalidUtf8Forms are short texts. */
    inline std::vector<InvalidUtf8Form> namesThatAreNotUtf8 (const std::string& suffix = {})
    {
        std::string overlong = "ol";

        for (int i = 0; i < 40; ++i)
            overlong += "\xF0\x8C\xB1\x8B";

        return { { "40 overlong four-byte forms", overlong + suffix },
                 { "overlong three-byte slash", "\xE0\x80\xAF" + suffix },
                 { "overlong two-byte slash", "\xC0\xAF" + suffix },
                 { "Latin-1", "caf\xE9-\xE9t\xE9-\xE0-la-plage-\xE9\xE9\xE9\xE9\xE9\xE9" + suffix } };
    }

    /** Valid names for the same folders, beyond ASCII too, each followed by `suffix`. */
    inline juce::StringArray namesThatAreUtf8 (const juce::String& suffix = {})
    {
        return { "Plain" + suffix, juce::String::fromUTF8 ("Gr\xC3\xBCn-\xC3\xA9t\xC3\xA9") + suffix,
                 juce::String::fromUTF8 ("\xE6\x97\xA5\xE6\x9C\xAC") + suffix,
                 juce::String::fromUTF8 ("Keys \xF0\x9F\x8E\xB9") + suffix };
    }

    inline std::string rawPathIn (const juce::File& folder, const std::string& name)
    {
        return folder.getFullPathName().toStdString() + "/" + name;
    }

    /** Writes `content` into a new file named `name` in `folder`. */
    inline bool makeRawFile (const juce::File& folder, const std::string& name, const std::string& content = "x")
    {
        const auto fd = ::open (rawPathIn (folder, name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

        if (fd < 0)
            return false;

        const auto written = ::write (fd, content.data(), content.size());
        return ::close (fd) == 0 && written == (ssize_t) content.size();
    }

    inline bool makeRawFolder (const juce::File& folder, const std::string& name)
    {
        return ::mkdir (rawPathIn (folder, name).c_str(), 0755) == 0;
    }

    inline bool rawEntryExists (const juce::File& folder, const std::string& name)
    {
        struct stat info {};
        return ::lstat (rawPathIn (folder, name).c_str(), &info) == 0;
    }

    /** Removes the file or empty folder `name` in `folder`. */
    inline bool removeRawEntry (const juce::File& folder, const std::string& name)
    {
        return std::remove (rawPathIn (folder, name).c_str()) == 0;
    }

    /** The bytes of the file `name` in `folder`, or "(unreadable)". */
    inline std::string rawContent (const juce::File& folder, const std::string& name)
    {
        const auto fd = ::open (rawPathIn (folder, name).c_str(), O_RDONLY | O_CLOEXEC);

        if (fd < 0)
            return "(unreadable)";

        std::string content;
        char buffer[4096];

        for (ssize_t got; (got = ::read (fd, buffer, sizeof (buffer))) > 0;)
            content.append (buffer, (size_t) got);

        ::close (fd);
        return content;
    }

    /** `names` sorted and joined, to compare with an expected set in one line. */
    inline juce::String sortedAndJoined (juce::StringArray names)
    {
        names.sort (false);
        return names.joinIntoString (" | ");
    }

    /** The names of `files`, sorted and joined. */
    inline juce::String sortedNames (const juce::Array<juce::File>& files)
    {
        juce::StringArray names;

        for (const auto& file : files)
            names.add (file.getFileName());

        return sortedAndJoined (names);
    }
}
