// SPDX-License-Identifier: GPL-3.0-or-later
// Names in the system's temporary folder that another account took first, for a test that runs
// as the ordinary account velmoratest (OrdinaryAccount.h), and folders of the account's own to be
// made there.
#pragma once

#include "Support/AsNobody.h"
#include "Support/OrdinaryAccount.h"
#include "Utils/FolderListing.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Velmora::Testing
{
    /** A name in /tmp no one has taken yet: `what` followed by a dash and random letters. */
    inline juce::File freshNameInTmp (const juce::String& what)
    {
        juce::String letters;

        for (int i = 0; i < 10; ++i)
            letters << juce::String::charToString ((juce::juce_wchar) ('a' + juce::Random::getSystemRandom().nextInt (26)));

        return juce::File ("/tmp/velmora-" + what + "-" + letters);
    }

    /** The name of the account this process runs as. */
    inline juce::String runningAccountName()
    {
        const auto* account = ::getpwuid (::geteuid());
        return account != nullptr ? juce::String (account->pw_name) : "uid " + juce::String ((int) ::geteuid());
    }

    /** Why `folder` is not a folder this account made for itself in a shared place (a folder,
        no link, of this account's, with the mode 0700 whatever the umask); empty when it is. */
    inline std::string whyNotMadeAsOwn (const juce::File& folder, mode_t expected = 0700)
    {
        struct stat info {};
        const auto path = folder.getFullPathName().toStdString();

        if (::lstat (path.c_str(), &info) != 0)
            return path + " was not made";

        if (! S_ISDIR (info.st_mode))
            return path + " is no folder";

        if (info.st_uid != ::geteuid())
            return path + " belongs to uid " + std::to_string (info.st_uid);

        if ((info.st_mode & 07777) != expected)
            return path + " has the mode " + juce::String::formatted ("%o", (unsigned) (info.st_mode & 07777)).toStdString()
                 + ", not " + juce::String::formatted ("%o", (unsigned) expected).toStdString();

        return {};
    }

    /** Names in /tmp that nobody took before the account's test runs: a folder of nobody's
        (0755), a link of nobody's to it, and a link of nobody's to a name of the account's own
        (ownTarget, which the test makes before it looks).

        As root, outside the account's run, they are made (as nobody) as the object is made,
        handed through the environment to the run as velmoratest that OrdinaryAccount starts,
        and removed when the object goes; there it is made before OrdinaryAccount::goesOnHere.
        In that run they are read from the environment. Where the tests run as an ordinary
        account of their own, which cannot act as another, there are none. */
    class PlantedNames
    {
    public:
        PlantedNames()
        {
            if (OrdinaryAccount::isTheTestAccountsRun())
            {
                if (const auto* given = std::getenv (variable))
                {
                    prefix = juce::String::fromUTF8 (given);
                    there = true;
                }

                return;
            }

            if (::geteuid() != 0)
                return;

            prefix = freshNameInTmp ("planted").getFullPathName();
            planter = true;
            const auto said = runAsNobody ([this]
            {
                if (::mkdir (folder().getFullPathName().toRawUTF8(), 0755) != 0
                    || ::symlink (folder().getFullPathName().toRawUTF8(), linkToFolder().getFullPathName().toRawUTF8()) != 0
                    || ::symlink (ownTarget().getFullPathName().toRawUTF8(), linkToOwn().getFullPathName().toRawUTF8()) != 0)
                    return std::string ("nobody could not plant its names in /tmp");

                return std::string();
            });

            if (! said.empty())
            {
                ADD_FAILURE() << said;
                return;
            }

            ::setenv (variable, prefix.toRawUTF8(), 1);
            there = true;
        }

        ~PlantedNames()
        {
            if (! planter)
                return;

            ::unsetenv (variable);

            for (const auto& link : { linkToFolder(), linkToOwn() })
                ::unlink (link.getFullPathName().toRawUTF8());

            for (const auto& made : { folder(), ownTarget() })
                if (made.isDirectory())
                    Velmora::Platform::deleteRecursively (made);
        }

        bool areThere() const noexcept { return there; }

        juce::File folder() const       { return juce::File (prefix + "-folder"); }
        juce::File linkToFolder() const { return juce::File (prefix + "-link"); }
        juce::File linkToOwn() const    { return juce::File (prefix + "-link-to-own"); }
        juce::File ownTarget() const    { return juce::File (prefix + "-own"); }

    private:
        static constexpr const char* variable = "VELMORA_TEST_PLANTED_NAMES";

        juce::String prefix { "/tmp/velmora-planted-none" };   // names nothing unless they are there
        bool there = false, planter = false;

        JUCE_DECLARE_NON_COPYABLE (PlantedNames)
    };

    /** Folders of this account's own not made yet in /tmp, one for each of `variables` (the
        second, where there is one, two folders deep), removed with what they hold when the
        object goes. */
    class FoldersToBeMadeInTmp
    {
    public:
        explicit FoldersToBeMadeInTmp (const std::vector<const char*>& variablesToName)
            : variables (variablesToName)
        {
            for (size_t i = 0; i < variables.size(); ++i)
            {
                const auto top = freshNameInTmp (juce::String (variables[i]).toLowerCase());
                tops.add (top);
                folders.add (i == 1 ? top.getChildFile ("deeper") : top);
            }
        }

        ~FoldersToBeMadeInTmp()
        {
            for (const auto& top : tops)
                if (top.isDirectory())
                    Velmora::Platform::deleteRecursively (top);
        }

        /** The words that start `program` with each variable naming its folder. */
        juce::StringArray words (const juce::String& program) const
        {
            juce::StringArray words { "env" };

            for (size_t i = 0; i < variables.size(); ++i)
                words.add (juce::String (variables[i]) + "=" + folders[(int) i].getFullPathName());

            words.add (program);
            return words;
        }

        juce::File folderOf (const char* variable) const
        {
            for (size_t i = 0; i < variables.size(); ++i)
                if (juce::String (variables[i]) == variable)
                    return folders[(int) i];

            return {};
        }

        /** Why a folder of them, or one made on its way, is not this account's alone as made
            (whyNotMadeAsOwn), naming the variable; empty when each is. */
        std::string whatIsWrong() const
        {
            std::string wrong;

            for (size_t i = 0; i < variables.size(); ++i)
            {
                juce::Array<juce::File> made { tops[(int) i] };
                made.addIfNotAlreadyThere (folders[(int) i]);

                for (const auto& folder : made)
                    if (const auto why = whyNotMadeAsOwn (folder); ! why.empty())
                        wrong += std::string (variables[i]) + ": " + why + "\n";
            }

            return wrong;
        }

    private:
        std::vector<const char*> variables;
        juce::Array<juce::File> tops, folders;
    };
}
