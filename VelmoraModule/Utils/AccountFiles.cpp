// SPDX-License-Identifier: GPL-3.0-or-later
// The accounts of a system as its files and its name service give them (OtherUsers::Accounts).
#include "Utils/OtherUsers.h"

#include "Utils/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <mutex>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Velmora::OtherUsers
{
namespace
{
    // denied: the file is there, but this account may not open it.
    enum class AccountFileRead { text, missing, denied, failed };

    // The whole of an account file; larger than any such file is, it is taken as unreadable.
    AccountFileRead readAccountFile (const juce::File& file, std::string& text)
    {
        constexpr size_t largest = 64u << 20;
        text.clear();

        const int in = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);

        if (in < 0)
            return errno == ENOENT ? AccountFileRead::missing : errno == EACCES ? AccountFileRead::denied : AccountFileRead::failed;

        Platform::RegularFileStream opened (in);

        if (struct stat info {}; ::fstat (in, &info) != 0 || ! S_ISREG (info.st_mode))
            return AccountFileRead::failed;

        // Read by the one bounded read of a whole file, from the file judged here.
        const auto whole = Platform::readWholeFile (opened, largest);

        if (! whole.wasRead())
            return AccountFileRead::failed;

        text.assign (static_cast<const char*> (whole.bytes.getData()), whole.bytes.getSize());
        return AccountFileRead::text;
    }

    std::vector<std::string> splitAccountLine (const std::string& text, char separator)
    {
        std::vector<std::string> parts;
        size_t start = 0;

        for (;;)
        {
            const auto end = text.find (separator, start);
            parts.push_back (text.substr (start, end == std::string::npos ? std::string::npos : end - start));

            if (end == std::string::npos)
                return parts;

            start = end + 1;
        }
    }

    // The entries of an account file, each split into `fields` fields; none when a line is of
    // another form. Empty lines and comments are skipped, as the system's reader does.
    std::optional<std::vector<std::vector<std::string>>> entriesOf (const std::string& text, size_t fields)
    {
        std::vector<std::vector<std::string>> entries;

        for (const auto& line : splitAccountLine (text, '\n'))
        {
            if (line.empty() || line[0] == '#')
                continue;

            auto entry = splitAccountLine (line, ':');

            if (entry.size() != fields)
                return std::nullopt;

            entries.push_back (std::move (entry));
        }

        return entries;
    }

    std::optional<std::uint32_t> accountIdOf (const std::string& text)
    {
        if (text.empty() || text.size() > 10 || text.find_first_not_of ("0123456789") != std::string::npos)
            return std::nullopt;

        const auto value = std::stoull (text);
        return value <= std::numeric_limits<std::uint32_t>::max() ? std::optional<std::uint32_t> ((std::uint32_t) value) : std::nullopt;
    }

    void addNamesFrom (const std::string& list, std::vector<std::string>& names)
    {
        if (! list.empty())
            for (auto& name : splitAccountLine (list, ','))
                names.push_back (std::move (name));
    }

    // A group password that works lets anyone who knows it join (newgrp); "x" defers to the
    // shadow entry, and one that is empty, or starts with '!' or '*', lets no one in.
    bool passwordLetsAnyoneIn (const std::string& password, bool shadow)
    {
        return ! password.empty() && password[0] != '!' && password[0] != '*' && (shadow || password != "x");
    }

    // A buffer for the reentrant look-ups, grown while the system asks for more.
    template <typename Lookup>
    int withLookupBuffer (Lookup&& lookup)
    {
        std::vector<char> buffer (16384);

        for (;;)
        {
            const auto error = lookup (buffer);

            if (error != ERANGE || buffer.size() > (1u << 24))
                return error;

            buffer.resize (buffer.size() * 2);
        }
    }

    struct AccountFiles final : Accounts
    {
        AccountFiles (juce::File groupToUse, juce::File gshadowToUse, juce::File passwdToUse, bool askNameServiceToo)
            : group (std::move (groupToUse)), gshadow (std::move (gshadowToUse)), passwd (std::move (passwdToUse)),
              askNameService (askNameServiceToo)
        {
        }

        std::optional<std::vector<std::string>> membersOf (gid_t id) const override
        {
            std::string text;
            const auto read = readAccountFile (group, text);

            if (read == AccountFileRead::failed || read == AccountFileRead::denied
                || (read == AccountFileRead::missing && ! askNameService))
                return std::nullopt;

            const auto entries = entriesOf (text, 4);

            if (! entries.has_value())
                return std::nullopt;

            std::vector<std::string> groupNames, members;

            for (const auto& entry : *entries)
            {
                const auto entryId = accountIdOf (entry[2]);

                if (! entryId.has_value())
                    return std::nullopt;

                if (*entryId != id)
                    continue;

                if (passwordLetsAnyoneIn (entry[1], false))
                    return std::nullopt;

                groupNames.push_back (entry[0]);
                addNamesFrom (entry[3], members);
            }

            if (askNameService && ! addFromNameService (id, groupNames, members))
                return std::nullopt;

            if (groupNames.empty() || ! addShadowMembers (groupNames, members))
                return std::nullopt;

            return members;
        }

        std::optional<std::vector<uid_t>> withPrimaryGroup (gid_t id) const override
        {
            if (askNameService)
                return withPrimaryGroupByNameService (id);

            std::string text;

            if (readAccountFile (passwd, text) != AccountFileRead::text)
                return std::nullopt;

            const auto entries = entriesOf (text, 7);

            if (! entries.has_value())
                return std::nullopt;

            std::vector<uid_t> users;

            for (const auto& entry : *entries)
            {
                const auto user = accountIdOf (entry[2]);
                const auto primary = accountIdOf (entry[3]);

                if (! user.has_value() || ! primary.has_value())
                    return std::nullopt;

                if (*primary == id)
                    users.push_back (*user);
            }

            return users;
        }

        std::optional<std::string> nameOf (uid_t user) const override
        {
            std::optional<std::string> name;

            if (askNameService)
            {
                withLookupBuffer ([&] (std::vector<char>& buffer)
                {
                    struct ::passwd entry {};
                    struct ::passwd* found = nullptr;
                    const auto error = ::getpwuid_r (user, &entry, buffer.data(), buffer.size(), &found);

                    if (error == 0 && found != nullptr)
                        name = found->pw_name;

                    return error;
                });

                return name;
            }

            std::string text;

            if (readAccountFile (passwd, text) != AccountFileRead::text)
                return std::nullopt;

            if (const auto entries = entriesOf (text, 7))
                for (const auto& entry : *entries)
                    if (accountIdOf (entry[2]) == std::optional<std::uint32_t> (user))
                        return entry[0];

            return std::nullopt;
        }

    private:
        // What the name service says of the group besides the files (another source of
        // groups). False when it cannot say.
        static bool addFromNameService (gid_t id, std::vector<std::string>& groupNames, std::vector<std::string>& members)
        {
            const auto error = withLookupBuffer ([&] (std::vector<char>& buffer)
            {
                struct ::group entry {};
                struct ::group* found = nullptr;
                const auto failed = ::getgrgid_r (id, &entry, buffer.data(), buffer.size(), &found);

                if (failed == 0 && found != nullptr)
                {
                    if (found->gr_passwd != nullptr && passwordLetsAnyoneIn (found->gr_passwd, false))
                        return EACCES;

                    groupNames.emplace_back (found->gr_name);

                    for (auto** name = found->gr_mem; name != nullptr && *name != nullptr; ++name)
                        members.emplace_back (*name);
                }

                return failed;
            });

            return error == 0 || error == ENOENT;
        }

        // The members and administrators of the shadow entries of `groupNames`. A missing
        // shadow file adds no one, and so does one this account may not open (only root can
        // read it on Debian and Ubuntu, mode 0640 and group shadow; 0000 on Fedora): the group
        // entries and the name service then speak alone, as they do for the system's own
        // checks of who is in a group, and the tools that edit the shadow entries keep their
        // members in the group entries too. Where it can be read, its members, administrators
        // and password count; one that cannot be read whole, or holds a line of another form,
        // fails.
        bool addShadowMembers (const std::vector<std::string>& groupNames, std::vector<std::string>& members) const
        {
            std::string text;
            const auto read = readAccountFile (gshadow, text);

            if (read == AccountFileRead::missing || read == AccountFileRead::denied)
                return true;

            const auto entries = read == AccountFileRead::text ? entriesOf (text, 4) : std::nullopt;

            if (! entries.has_value())
                return false;

            for (const auto& entry : *entries)
            {
                if (std::find (groupNames.begin(), groupNames.end(), entry[0]) == groupNames.end())
                    continue;

                if (passwordLetsAnyoneIn (entry[1], true))
                    return false;

                addNamesFrom (entry[2], members);
                addNamesFrom (entry[3], members);
            }

            return true;
        }

        static std::optional<std::vector<uid_t>> withPrimaryGroupByNameService (gid_t id)
        {
            // The enumeration has one position for the whole process: one walk at a time.
            static std::mutex walking;
            const std::lock_guard<std::mutex> lock (walking);

            std::optional<std::vector<uid_t>> users (std::in_place);
            std::vector<char> buffer (16384);
            ::setpwent();

            for (;;)
            {
                struct ::passwd entry {};
                struct ::passwd* found = nullptr;
                const auto error = ::getpwent_r (&entry, buffer.data(), buffer.size(), &found);

                if (error == ERANGE && buffer.size() < (1u << 24))
                {
                    buffer.resize (buffer.size() * 2);
                    continue;
                }

                if (error == ENOENT)
                    break;

                if (error != 0 || found == nullptr)
                {
                    users.reset();
                    break;
                }

                if (found->pw_gid == id)
                    users->push_back (found->pw_uid);
            }

            ::endpwent();
            return users;
        }

        const juce::File group, gshadow, passwd;
        const bool askNameService;
    };
}

const Accounts& Accounts::ofThisSystem()
{
    static const AccountFiles accounts (juce::File ("/etc/group"), juce::File ("/etc/gshadow"), juce::File ("/etc/passwd"), true);
    return accounts;
}

std::unique_ptr<Accounts> Accounts::fromFiles (const juce::File& group, const juce::File& gshadow, const juce::File& passwd)
{
    return std::make_unique<AccountFiles> (group, gshadow, passwd, false);
}
}
