// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/AccountHome.h"

#include "Utils/Platform.h"
#include "Utils/PrivateFolder.h"
#include "Utils/RealPath.h"
#include "Utils/SystemError.h"
#include "Utils/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <utility>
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

    /** A descriptor of a folder, closed when it goes. */
    class HeldFolder
    {
    public:
        explicit HeldFolder (int fdToOwn = -1) noexcept : fd (fdToOwn) {}
        ~HeldFolder() { if (fd >= 0) ::close (fd); }

        HeldFolder (HeldFolder&& other) noexcept : fd (std::exchange (other.fd, -1)) {}

        HeldFolder& operator= (HeldFolder&& other) noexcept
        {
            std::swap (fd, other.fd);
            return *this;
        }

        int get() const noexcept { return fd; }
        bool isOpen() const noexcept { return fd >= 0; }

    private:
        int fd;
        JUCE_DECLARE_NON_COPYABLE (HeldFolder)
    };

    /** The folders one judgement made for the variables, each by the folder it was made in
        (held) and its name. Unless kept, they go again when this goes, the last made first,
        each only while its name still names the folder made there: a start that is refused
        leaves none of them. */
    class FoldersMade
    {
    public:
        FoldersMade() = default;

        ~FoldersMade()
        {
            for (auto made = folders.rbegin(); made != folders.rend(); ++made)
            {
                struct stat now {};

                if (! kept && ::fstatat (made->in.get(), made->name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0
                    && S_ISDIR (now.st_mode) && isSameLookedAtItem (now, made->info))
                    ::unlinkat (made->in.get(), made->name.c_str(), AT_REMOVEDIR);
            }
        }

        void add (int in, const std::string& name, const struct stat& info)
        {
            folders.push_back ({ HeldFolder (::fcntl (in, F_DUPFD_CLOEXEC, 0)), name, info });
        }

        void keep() noexcept { kept = true; }

    private:
        struct Made
        {
            HeldFolder in;
            std::string name;
            struct stat info;
        };

        std::vector<Made> folders;
        bool kept = false;

        JUCE_DECLARE_NON_COPYABLE (FoldersMade)
    };

    /** What a variable's folder is: this account's, another's (the folder, a link on its way,
        or the folder where it would be made), or not to be used at all. */
    struct VariableFolder
    {
        enum class Verdict { own, another, unusable };

        Verdict verdict = Verdict::own;
        uid_t owner = 0;
        juce::String clause;  // for another or unusable: what is wrong, naming the variable
    };

    /** The names of an absolute path, from the top ("/a/b" gives "a", "b"). */
    std::vector<std::string> namesOf (const juce::String& path)
    {
        std::vector<std::string> names;
        std::string name;

        for (const auto* c = path.toRawUTF8(); *c != 0; ++c)
        {
            if (*c != '/')
                name += *c;
            else if (! name.empty())
                names.push_back (std::exchange (name, {}));
        }

        if (! name.empty())
            names.push_back (name);

        return names;
    }

    /** Judges the folder `named`, which `variable` names. The path is walked from the top, one
        name at a time, as the system walks it (a link followed to where it leads): a link on
        the way must be this account's or root's, since another account may point its own
        elsewhere at any time. The folder reached must be this account's.

        Where the folder does not exist yet, the folder it would be made in decides: this
        account's own, where the program makes it later; or a shared place such as /tmp, root's
        and one where no one may rename or remove what is not theirs (judgeWorkingPlace), where
        a name not taken yet is anyone's to take. There it is made now, with what is missing on
        its way, each exclusively (mkdir, never through a link) and judged as made before
        anything is made in it: this account's alone, and no one else may change it
        (judgeWorkingPlace). A name found taken meanwhile is someone's: judged as any folder
        that is there, by what opening it without following a link reaches. Anywhere else (the
        folder of another account, or root's where this account may not make one) the folder
        is another account's to make, and nothing is made. */
    VariableFolder judgeVariableFolder (const char* variable, const juce::File& named, FoldersMade& made)
    {
        VariableFolder judged;
        const auto path = named.getFullPathName();
        const auto start = juce::String (variable) + " names the folder " + path + ", which ";
        const auto running = ::geteuid();

        const auto another = [&] (uid_t owner, const juce::String& clause)
        {
            judged.verdict = VariableFolder::Verdict::another;
            judged.owner = owner;
            judged.clause = start + clause;
            return judged;
        };

        const auto unusable = [&] (const juce::String& clause)
        {
            judged.verdict = VariableFolder::Verdict::unusable;
            judged.clause = start + clause;
            return judged;
        };

        const auto isAnothersLink = [running] (const struct stat& item)
        {
            return S_ISLNK (item.st_mode) && item.st_uid != running && item.st_uid != 0;
        };

        const auto anothersLink = [&] (const juce::String& link, bool isTheFolder, uid_t owner)
        {
            return another (owner, (isTheFolder ? juce::String ("is a link") : "is reached through " + link + ", a link")
                                       + " that belongs to " + accountName (owner));
        };

        const auto names = namesOf (path);
        HeldFolder folder (::open ("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        juce::String reached;   // the path of `folder` ("" for the top)
        size_t next = 0;

        if (! folder.isOpen())
            return unusable ("cannot be opened (" + systemErrorText (errno) + ")");

        for (; next < names.size(); ++next)
        {
            const auto& name = names[next];
            const auto here = reached + "/" + juce::String::fromUTF8 (name.data(), (int) name.size());
            const bool isLast = next + 1 == names.size();
            struct stat item {};

            if (::fstatat (folder.get(), name.c_str(), &item, AT_SYMLINK_NOFOLLOW) != 0)
            {
                if (errno == ENOENT)
                    break;

                return unusable ("cannot be opened (" + systemErrorText (errno) + ")");
            }

            if (isAnothersLink (item))
                return anothersLink (here, isLast, item.st_uid);

            HeldFolder entered (::openat (folder.get(), name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));

            if (! entered.isOpen())
            {
                // A name there that leads nowhere (a dangling link) cannot be made into the
                // folder asked for.
                if (errno == ENOENT)
                    return unusable ((isLast ? juce::String() : "would be made in " + here + ", which ")
                                     + "is a link that leads to no folder");

                return unusable ("cannot be opened (" + systemErrorText (errno) + ")");
            }

            folder = std::move (entered);
            reached = here;
        }

        struct stat info {};

        if (::fstat (folder.get(), &info) != 0)
            return unusable ("cannot be read (" + systemErrorText (errno) + ")");

        if (next == names.size())
            return info.st_uid == running ? judged : another (info.st_uid, "belongs to " + accountName (info.st_uid));

        // Where it does not exist yet: the folder it would be made in decides.
        if (info.st_uid == running)
            return judged;

        const auto place = reached.isEmpty() ? juce::String ("/") : reached;
        const auto wouldBeMade = "does not exist yet and would be made in " + place + ", which ";

        if (judgeWorkingPlace (folder.get(), place).failed())
            return another (info.st_uid, wouldBeMade + "belongs to " + accountName (info.st_uid));

        for (const auto first = next; next < names.size(); ++next)
        {
            const auto& name = names[next];
            const auto here = reached + "/" + juce::String::fromUTF8 (name.data(), (int) name.size());
            const bool isLast = next + 1 == names.size();

            // Made in a shared place, each is the account's alone (0700), whatever the umask:
            // one made as programs make one (0777 less the umask) let every account read the
            // settings, logs and traces kept there under the umask 022, and was refused as one
            // the group may change under the umask 002 with a primary group others are in.
            if (::mkdirat (folder.get(), name.c_str(), 0700) == 0)
            {
                HeldFolder madeHere (::openat (folder.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
                struct stat madeInfo {};

                if (! madeHere.isOpen() || ::fstat (madeHere.get(), &madeInfo) != 0)
                    return unusable ("was made in " + place + " but cannot be opened (" + systemErrorText (errno) + ")");

                made.add (folder.get(), name, madeInfo);

                if (const auto own = judgeWorkingPlace (madeHere.get(), here, PlaceOwner::thisAccount); own.failed())
                    return unusable ("could not be made as " + accountName (running) + "'s own in " + place + ": "
                                     + own.getErrorMessage());

                folder = std::move (madeHere);
                reached = here;
                continue;
            }

            const auto makeError = errno;

            if (makeError == EEXIST)
            {
                // Taken since it was looked at: someone's name, judged as a folder that is
                // there (this account's own, made by a start of the same time, is its own).
                HeldFolder there (::openat (folder.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
                const auto openError = errno;
                struct stat item {};

                if (! there.isOpen())
                {
                    if (::fstatat (folder.get(), name.c_str(), &item, AT_SYMLINK_NOFOLLOW) == 0 && isAnothersLink (item))
                        return anothersLink (here, isLast, item.st_uid);

                    return unusable ("cannot be opened (" + systemErrorText (openError) + ")");
                }

                if (::fstat (there.get(), &item) != 0)
                    return unusable ("cannot be read (" + systemErrorText (errno) + ")");

                if (item.st_uid != running)
                    return another (item.st_uid, (isLast ? juce::String() : "does not exist yet and would be made in " + here + ", which ")
                                                     + "belongs to " + accountName (item.st_uid));

                folder = std::move (there);
                reached = here;
                continue;
            }

            // Where this account may not make a folder, it is another account's to make.
            if (next == first && (makeError == EACCES || makeError == EPERM))
                return another (info.st_uid, wouldBeMade + "belongs to " + accountName (info.st_uid));

            return unusable ("does not exist yet and cannot be made in " + reached + " (" + systemErrorText (makeError) + ")");
        }

        return judged;
    }

    juce::String listed (const juce::StringArray& names)
    {
        if (names.size() < 2)
            return names.joinIntoString ({});

        return names.joinIntoString (", ", 0, names.size() - 1) + " and " + names[names.size() - 1];
    }

    /** Why the folders `folderVariables` name may not be used by the running account; empty
        when each is its own or unused. The folders made for them are kept only then. */
    juce::String whyVariablesAreNotOwn (const std::vector<const char*>& folderVariables)
    {
        juce::StringArray clauses, refused;
        std::vector<uid_t> otherOwners;
        FoldersMade made;

        for (const auto* variable : folderVariables)
        {
            const auto value = getEnvironmentText (variable);

            // Those that are unset, relative or not UTF-8 are not used: the defaults below HOME
            // stand in for them.
            if (value.isEmpty() || ! juce::File::isAbsolutePath (value))
                continue;

            const auto judged = judgeVariableFolder (variable, juce::File (value), made);

            if (judged.verdict == VariableFolder::Verdict::own)
                continue;

            clauses.add (judged.clause);
            refused.add (variable);

            if (judged.verdict == VariableFolder::Verdict::another)
                otherOwners.push_back (judged.owner);
        }

        if (refused.isEmpty())
        {
            made.keep();
            return {};
        }

        const auto runningUser = ::geteuid();
        const auto running = accountName (runningUser);
        juce::String why = clauses.joinIntoString ("; ");

        if (! otherOwners.empty())
            why << "; not to " << running << ", which it runs as, and it makes nothing in another account's folders";

        juce::String unset ("env");

        for (const auto& variable : refused)
            unset << " -u " << variable;

        // su without - and sudo -E hand a process the variables of the account that called
        // them: root gets a user's folders, or a user root's. Only there are they named; an
        // account that meets another's folder without either (a name someone took in /tmp
        // first) used neither.
        const auto handedOver = std::find_if (otherOwners.begin(), otherOwners.end(),
                                              [runningUser] (uid_t owner) { return (runningUser == 0) != (owner == 0); });

        // Root with a user's folders runs as that user (root's folders are no reason to run as
        // root).
        const auto owner = handedOver != otherOwners.end() && *handedOver != 0 ? nameOf (*handedOver) : std::nullopt;
        why << ". Run it " << (owner.has_value() ? "as " + *owner + ", or as " + running + " " : juce::String())
            << "without " << listed (refused) << " (" << unset
            << (handedOver != otherOwners.end() ? "; su without - and sudo -E keep the caller's" : "") << ")";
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
