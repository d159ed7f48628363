// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/AccountHome.h"

#include "Utils/Platform.h"
#include "Utils/SystemError.h"
#include "Utils/Utf8.h"

#include <cerrno>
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

    /** What a variable's folder is: this account's, another's (the folder, or the nearest
        existing folder above it, where it would be made), or not to be used at all. */
    struct VariableFolder
    {
        enum class Verdict { own, another, unusable };

        Verdict verdict = Verdict::own;
        uid_t owner = 0;
        juce::String clause;  // for another or unusable: what is wrong, naming the variable
    };

    VariableFolder judgeVariableFolder (const char* variable, const juce::File& named)
    {
        VariableFolder judged;
        const auto path = named.getFullPathName();
        const auto start = juce::String (variable) + " names the folder " + path + ", which ";

        // The folder, or the nearest one above it that exists: the one a folder would be made in.
        for (auto folder = named;; folder = folder.getParentDirectory())
        {
            const auto text = folder.getFullPathName();
            const int fd = ::open (text.toRawUTF8(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            const auto openError = errno;
            struct stat info {};

            if (fd >= 0)
            {
                const bool read = ::fstat (fd, &info) == 0;
                const auto readError = errno;
                ::close (fd);

                if (! read)
                {
                    judged.verdict = VariableFolder::Verdict::unusable;
                    judged.clause = start + "cannot be read (" + systemErrorText (readError) + ")";
                }
                else if (info.st_uid != ::geteuid())
                {
                    judged.verdict = VariableFolder::Verdict::another;
                    judged.owner = info.st_uid;
                    judged.clause = start + (folder == named ? juce::String()
                                                             : "does not exist yet and would be made in " + text + ", which ")
                                  + "belongs to " + accountName (info.st_uid);
                }

                return judged;
            }

            struct stat item {};
            const bool isParentless = folder.getParentDirectory() == folder;

            // A name there that leads nowhere (a dangling link) or a folder not to be entered
            // cannot be made into the folder asked for.
            if (openError != ENOENT || isParentless || ::lstat (text.toRawUTF8(), &item) == 0)
            {
                judged.verdict = VariableFolder::Verdict::unusable;
                judged.clause = start + (folder == named ? juce::String() : "would be made in " + text + ", which ")
                              + (openError == ENOENT ? juce::String ("is a link that leads to no folder")
                                                     : "cannot be opened (" + systemErrorText (openError) + ")");
                return judged;
            }
        }
    }

    juce::String listed (const juce::StringArray& names)
    {
        if (names.size() < 2)
            return names.joinIntoString ({});

        return names.joinIntoString (", ", 0, names.size() - 1) + " and " + names[names.size() - 1];
    }

    /** Why the folders `folderVariables` name may not be used by the running account; empty
        when each is its own or unused. */
    juce::String whyVariablesAreNotOwn (const std::vector<const char*>& folderVariables)
    {
        juce::StringArray clauses, refused;
        std::optional<uid_t> otherOwner;

        for (const auto* variable : folderVariables)
        {
            const auto value = getEnvironmentText (variable);

            // Those that are unset, relative or not UTF-8 are not used: the defaults below HOME
            // stand in for them.
            if (value.isEmpty() || ! juce::File::isAbsolutePath (value))
                continue;

            const auto judged = judgeVariableFolder (variable, juce::File (value));

            if (judged.verdict == VariableFolder::Verdict::own)
                continue;

            clauses.add (judged.clause);
            refused.add (variable);

            if (judged.verdict == VariableFolder::Verdict::another && ! otherOwner.has_value())
                otherOwner = judged.owner;
        }

        if (refused.isEmpty())
            return {};

        const auto running = accountName (::geteuid());
        juce::String why = clauses.joinIntoString ("; ");

        if (otherOwner.has_value())
            why << "; not to " << running << ", which it runs as, and it makes nothing in another account's folders";

        juce::String unset ("env");

        for (const auto& variable : refused)
            unset << " -u " << variable;

        // Run as the folders' owner where that is an account of its own (root's folders are
        // no reason to run as root).
        const auto owner = otherOwner.has_value() && *otherOwner != 0 ? nameOf (*otherOwner) : std::nullopt;
        why << ". Run it " << (owner.has_value() ? "as " + *owner + ", or as " + running + " " : juce::String())
            << "without " << listed (refused) << " (" << unset << "; su without - and sudo -E keep the caller's)";
        return why;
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

std::vector<const char*> programFolderVariables()
{
    return { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR" };
}

std::vector<const char*> installerFolderVariables()
{
    auto variables = programFolderVariables();

    for (const auto* variable : { "VELMORA_INSTALL_PREFIX", "VELMORA_VST3_DIR", "VELMORA_COMMON_DATA_DIR", "VELMORA_APPLICATIONS_DIR" })
        variables.push_back (variable);

    return variables;
}

AccountHome judgeAccountHome (const std::vector<const char*>& folderVariables)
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
                       + systemErrorText (reason) + ")";
        return home;
    }

    if (info.st_uid == ::geteuid())
    {
        home.whyNotOwn = whyVariablesAreNotOwn (folderVariables);
        home.isOwn = home.whyNotOwn.isEmpty();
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
