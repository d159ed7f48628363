// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/AccountHome.h"

#include "Utils/Utf8.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Velmora::Platform
{
namespace
{
    std::optional<juce::String> nameOf (uid_t user)
    {
        passwd record {};
        passwd* found = nullptr;
        std::vector<char> buffer (16384);

        if (::getpwuid_r (user, &record, buffer.data(), buffer.size(), &found) == 0 && found != nullptr && found->pw_name != nullptr)
            if (auto name = Utf8::decode (found->pw_name); name.has_value() && name->isNotEmpty())
                return name;

        return std::nullopt;
    }
}

juce::String accountName (uid_t user)
{
    return nameOf (user).value_or ("uid " + juce::String ((juce::int64) user));
}

juce::String shellQuoted (const juce::String& path)
{
    return "'" + path.replace ("'", "'\\''") + "'";
}

AccountHome judgeAccountHome()
{
    AccountHome home;
    home.folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto path = home.folder.getFullPathName();

    if (! juce::File::isAbsolutePath (path))
    {
        home.whyNotOwn = "the home folder (HOME) is no absolute path";
        return home;
    }

    const int folder = ::open (path.toRawUTF8(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat info {};
    const bool judged = folder >= 0 && ::fstat (folder, &info) == 0;
    const auto reason = errno;

    if (folder >= 0)
        ::close (folder);

    if (! judged)
    {
        home.whyNotOwn = "the home folder " + path + " cannot be opened ("
                       + Utf8::decode (std::strerror (reason)).value_or ("error " + juce::String (reason)) + ")";
        return home;
    }

    if (info.st_uid == ::geteuid())
    {
        home.isOwn = true;
        return home;
    }

    const auto owner = accountName (info.st_uid);
    const auto running = accountName (::geteuid());
    const auto runAs = nameOf (info.st_uid).value_or ("the account that owns it");
    home.whyNotOwn = "the home folder " + path + " belongs to " + owner + ", not to " + running
                   + ", which it runs as, and it makes nothing in another account's home. Run it as " + runAs
                   + " (not through sudo -E, which keeps the caller's HOME), or as " + running + " with " + running
                   + "'s own HOME";
    return home;
}
}
