// SPDX-License-Identifier: GPL-3.0-or-later
// Two members of a team have the team's Song.vlmra open. A save never silently writes over what
// the other saved there meanwhile: it asks (Overwrite, Save As..., Cancel), and each answer does
// what it says. The program's own saves, one after another, never ask.
#include "Support/AsNobody.h"
#include "Support/MessagePump.h"
#include "Support/OpenFolder.h"

#include "shell/Project/ProjectFiles.h"

#include "Parameters/Identifiers.h"
#include "Parameters/ProjectFile.h"
#include "Parameters/ProjectTree.h"
#include "Parameters/VelmoraAppParameters.h"
#include "Utils/Platform.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ChangedOnDiskTests
{
namespace
{
    using Velmora::Testing::OpenFolder;
    using Velmora::Testing::pumpMessagesUntil;

    /** The team's group, which lists both members (the kernel needs no name for it). */
    constexpr gid_t team = 4343;

    struct Member
    {
        uid_t user;
        gid_t group;
    };

    /** This whole process works as `member` (the team's group besides, the umask 002) while
        the object lives, as the program that member runs would; root again after. The saved
        user stays root, so that it can go back. */
    struct WorkingAs
    {
        explicit WorkingAs (const Member& member)
        {
            rootGroups.resize (64);
            const auto count = ::getgroups ((int) rootGroups.size(), rootGroups.data());
            rootGroups.resize (count > 0 ? (size_t) count : 0);
            oldMask = ::umask (002);
            const gid_t groups[] = { team };
            became = ::setgroups (1, groups) == 0 && ::setresgid (member.group, member.group, (gid_t) -1) == 0
                     && ::setresuid (member.user, member.user, (uid_t) -1) == 0;
        }

        ~WorkingAs()
        {
            EXPECT_EQ (::setresuid (0, 0, (uid_t) -1), 0) << std::strerror (errno);
            EXPECT_EQ (::setresgid (0, 0, (gid_t) -1), 0) << std::strerror (errno);
            EXPECT_EQ (::setgroups (rootGroups.size(), rootGroups.data()), 0) << std::strerror (errno);
            ::umask (oldMask);
        }

        bool became = false;
        std::vector<gid_t> rootGroups;
        mode_t oldMask = 022;
    };

    /** Runs `body` as `member` with the umask 002, in a process of its own (from root, or from
        this process working as another member): what it says, empty when all went well. */
    std::string asMember (const Member& member, const std::function<std::string()>& body)
    {
        return Velmora::Testing::runAs ([member]
        {
            const gid_t groups[] = { team };
            ::umask (002);
            return ::setresuid (0, 0, 0) == 0 && ::setgroups (1, groups) == 0
                && ::setresgid (member.group, member.group, member.group) == 0
                && ::setresuid (member.user, member.user, member.user) == 0;
        }, body);
    }

    juce::ValueTree projectNamed (const juce::String& name)
    {
        auto project = createProjectState();
        project.getChildWithName (IDs::INSTRUMENT).setProperty (IDs::instrumentName, name, nullptr);
        return project;
    }

    juce::String nameInFile (const juce::File& file)
    {
        const auto loaded = ProjectFile::load (file);
        return loaded.wasOk() ? loaded.tree.getChildWithName (IDs::INSTRUMENT)[IDs::instrumentName].toString()
                              : "(" + loaded.result.getErrorMessage() + ")";
    }

    std::string saved (const juce::ValueTree& project, const juce::File& file)
    {
        const auto result = ProjectFile::save (project, file);
        return result.wasOk() ? std::string() : result.getErrorMessage().toStdString();
    }

    uid_t ownerOf (const juce::File& file)
    {
        struct stat info {};
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_uid : (uid_t) -1;
    }

    /** The message an alert window shows (as it tells assistive technology). */
    juce::String messageOf (const juce::Component* window)
    {
        if (window != nullptr)
            for (auto* child : window->getChildren())
                if (auto* label = dynamic_cast<juce::Label*> (child))
                    return label->getText();

        return {};
    }

    /** The question a save asks before it writes over a file that changed on disk, while it is up. */
    juce::AlertWindow* changedOnDiskQuestion()
    {
        auto* modal = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
        return modal != nullptr && modal->getName() == "Project Changed on Disk" ? modal : nullptr;
    }

    /** The project files of one member's program, over its own project and settings (kept in
        `settingsFolder`), with a file chooser the test answers. */
    struct MembersProgram
    {
        explicit MembersProgram (const juce::File& settingsFolder)
        {
            Velmora::Platform::setFolderOverride (Velmora::Platform::Folder::userApplicationData, settingsFolder);
            Velmora::Platform::setFolderOverride (Velmora::Platform::Folder::traces, settingsFolder);
            files.setChooserLauncher ([this] (const ProjectFiles::FileChoice&, ProjectFiles::ChooserResult result)
                                      {
                                          ++chooserRequests;
                                          pendingChooser = std::move (result);
                                      });
        }

        ~MembersProgram()
        {
            Velmora::Platform::setFolderOverride (Velmora::Platform::Folder::userApplicationData, {});
            Velmora::Platform::setFolderOverride (Velmora::Platform::Folder::traces, {});
        }

        void rename (const juce::String& name)
        {
            project.getChildWithName (IDs::INSTRUMENT).setProperty (IDs::instrumentName, name, nullptr);
        }

        /** Starts a save (Ctrl+S) or a Save As; `outcome` holds whether it wrote once it is over. */
        void save() { files.saveProject ([this] (bool written) { outcome = written; }); }
        void saveAs() { files.saveProjectAs ([this] (bool written) { outcome = written; }); }

        /** Answers the chooser the save asked for. */
        void choose (const juce::File& file)
        {
            if (auto result = std::exchange (pendingChooser, nullptr))
                result (file);
        }

        /** Lets the save run on; true when it ended without asking anything. */
        bool endedWithoutAsking()
        {
            pumpMessagesUntil ([this] { return outcome.has_value() || changedOnDiskQuestion() != nullptr; });
            return outcome.has_value() && changedOnDiskQuestion() == nullptr;
        }

        juce::ValueTree project = createProjectState();
        VelmoraAppParameters settings { nullptr };
        ProjectFiles files { project, settings, nullptr };
        ProjectFiles::ChooserResult pendingChooser;
        int chooserRequests = 0;
        std::optional<bool> outcome;
    };

    /** A team folder of root's (the team's group, setgid, 2775) with the settings folder of a member. */
    struct SharedFolder
    {
        SharedFolder (const OpenFolder& base, const juce::String& name, const Member& member)
            : folder (base.make (name, 0, team, 02775)), settings (base.make (name + " settings", member.user, member.group, 0700))
        {
        }

        juce::File folder, settings;
    };

    std::optional<std::pair<Member, Member>> twoMembers()
    {
        const auto* daemonEntry = ::getpwnam ("daemon");

        if (::geteuid() != 0 || daemonEntry == nullptr)
            return std::nullopt;

        return std::make_pair (Member { daemonEntry->pw_uid, daemonEntry->pw_gid }, Member { Velmora::Testing::nobodyAccount, 65534 });
    }
}

// uA (daemon) opens the team's Song.vlmra and edits nothing; uB (nobody) changes the file on
// disk; uA presses Ctrl+S. The save asks before anything is written, naming the file and what
// changed, and each answer does what it says. Before, the save wrote uA's version over uB's
// change without a word.
TEST (ChangedOnDisk, ATeammatesSaveBetweenOpenAndSaveIsAskedAndEachAnswerDoesWhatItSays)
{
    const auto members = twoMembers();

    if (! members.has_value())
        GTEST_SKIP() << "two members of a group need root to be, and the account daemon";

    const auto uA = members->first, uB = members->second;
    OpenFolder base ("velmora-changed");
    ASSERT_NE (base.folder, juce::File());

    enum class Change { savesAnew, savesIntoTheFile, removes };
    enum class Answer { cancel, overwrite, saveAs };

    struct Case
    {
        const char* label;
        bool madeByB;          ///< else uA made Song.vlmra
        Change change;         ///< what uB does between uA's open and uA's save
        const char* whatChanged;
        Answer answer;
    };

    const std::vector<Case> cases {
        { "uB saves its own file, which a new file replaces; Cancel", true, Change::savesAnew, "another account (nobody, user id 65534) put a new file in its place", Answer::cancel },
        { "uB saves uA's file, writing into it; Overwrite", false, Change::savesIntoTheFile, "it was changed where it stands", Answer::overwrite },
        { "uB saves its own file; Save As...", true, Change::savesAnew, "another account (nobody, user id 65534) put a new file in its place", Answer::saveAs },
        { "uB removes the file; Overwrite makes it again", false, Change::removes, "it was removed", Answer::overwrite },
    };

    int number = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const SharedFolder team (base, "team " + juce::String (++number), uA);
        const auto song = team.folder.getChildFile ("Song.vlmra");
        const auto mine = team.folder.getChildFile ("Mine.vlmra");

        ASSERT_EQ (asMember (c.madeByB ? uB : uA, [&] { return saved (projectNamed ("First"), song); }), "");

        const WorkingAs working (uA);
        ASSERT_TRUE (working.became);
        MembersProgram program (team.settings);
        program.files.openChosenProject (song);
        ASSERT_EQ (program.files.getAlertWindow(), nullptr) << program.files.getLastWarningMessage();
        ASSERT_EQ (nameInFile (song), "First");

        ASSERT_EQ (asMember (uB, [&]
                   {
                       if (c.change == Change::removes)
                           return song.deleteFile() ? std::string() : std::string ("not removed");

                       return saved (projectNamed ("uB's change"), song);
                   }), "");

        if (c.change == Change::savesIntoTheFile)
        {
            ASSERT_EQ (ownerOf (song), uA.user) << "uB's save wrote into uA's file";
        }

        program.save();
        ASSERT_FALSE (program.endedWithoutAsking()) << "the save wrote without asking";
        auto* question = changedOnDiskQuestion();
        ASSERT_NE (question, nullptr);
        const auto message = messageOf (question);
        EXPECT_TRUE (message.contains (song.getFullPathName() + "\nwas changed on disk since you opened it: " + c.whatChanged)) << message;

        // uB's version: its change, or no file.
        const auto uBsVersionStays = [&]
        {
            return c.change == Change::removes ? ! song.exists() : nameInFile (song) == "uB's change";
        };

        EXPECT_TRUE (uBsVersionStays()) << "nothing is written before the answer";

        switch (c.answer)
        {
            case Answer::cancel:
                question->triggerButtonClick ("Cancel");
                ASSERT_TRUE (pumpMessagesUntil ([&] { return program.outcome.has_value(); }));
                EXPECT_FALSE (*program.outcome);
                EXPECT_TRUE (uBsVersionStays());
                EXPECT_EQ (program.chooserRequests, 0);
                break;

            case Answer::overwrite:
                question->triggerButtonClick ("Overwrite");
                ASSERT_TRUE (pumpMessagesUntil ([&] { return program.outcome.has_value(); }));
                EXPECT_TRUE (*program.outcome);
                EXPECT_EQ (nameInFile (song), "First") << "uA's version";

                // From now on the file is as uA's program wrote it: the next save asks nothing.
                program.outcome.reset();
                program.rename ("Second");
                program.save();
                EXPECT_TRUE (program.endedWithoutAsking());
                EXPECT_EQ (nameInFile (song), "Second");
                break;

            case Answer::saveAs:
                question->triggerButtonClick ("Save As...");
                ASSERT_TRUE (pumpMessagesUntil ([&] { return program.pendingChooser != nullptr; })) << "the chooser of Save As";
                program.choose (mine);
                ASSERT_TRUE (pumpMessagesUntil ([&] { return program.outcome.has_value(); }));
                EXPECT_TRUE (*program.outcome);
                EXPECT_EQ (nameInFile (mine), "First");
                EXPECT_TRUE (uBsVersionStays()) << "uB's save stays";
                EXPECT_EQ (program.settings.getCurrentProjectFile(), mine);
                break;
        }

        EXPECT_EQ (changedOnDiskQuestion(), nullptr);
    }
}

// A program's own saves follow one another without a question: after an open, after each save
// (a save into another member's file included, which keeps the file the other's), after Save
// As onto the open file and to a new name. A Save As onto a file the program never opened or
// saved there asks, as a teammate's file may stand there.
TEST (ChangedOnDisk, TheProgramsOwnSavesNeverAsk)
{
    const auto members = twoMembers();

    if (! members.has_value())
        GTEST_SKIP() << "two members of a group need root to be, and the account daemon";

    const auto uA = members->first, uB = members->second;
    OpenFolder base ("velmora-own-saves");
    ASSERT_NE (base.folder, juce::File());

    struct Case
    {
        const char* label;
        std::optional<Member> maker;   ///< who made Song.vlmra, which uA opens; none: uA starts a new project
    };

    const std::vector<Case> cases {
        { "uA's own file", uA },
        { "uB's file, which uA's saves write into", uB },
        { "a new project saved under a new name", std::nullopt },
    };

    int number = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const SharedFolder team (base, "team " + juce::String (++number), uA);
        const auto song = team.folder.getChildFile ("Song.vlmra");

        if (c.maker.has_value())
        {
            ASSERT_EQ (asMember (*c.maker, [&] { return saved (projectNamed ("First"), song); }), "");
        }

        const WorkingAs working (uA);
        ASSERT_TRUE (working.became);
        MembersProgram program (team.settings);

        if (c.maker.has_value())
        {
            program.files.openChosenProject (song);
            ASSERT_EQ (program.files.getAlertWindow(), nullptr) << program.files.getLastWarningMessage();
        }
        else
        {
            program.saveAs();
            program.choose (song);
            ASSERT_TRUE (program.endedWithoutAsking());
        }

        const std::vector<std::pair<const char*, bool>> saves { { "Save", false }, { "Save", false }, { "Save As onto the open file", true },
                                                                 { "Save", false } };
        int round = 0;

        for (const auto& [how, asAs] : saves)
        {
            SCOPED_TRACE (how);
            const auto name = "Version " + juce::String (++round);
            program.rename (name);
            program.outcome.reset();

            if (asAs)
            {
                program.saveAs();
                program.choose (song);
            }
            else
            {
                program.save();
            }

            ASSERT_TRUE (program.endedWithoutAsking()) << messageOf (changedOnDiskQuestion());
            EXPECT_TRUE (*program.outcome);
            EXPECT_EQ (nameInFile (song), name);
        }

        EXPECT_EQ (ownerOf (song), c.maker.has_value() ? c.maker->user : uA.user) << "the file stays its maker's";

        // Save As onto a file of the team's this program never had: asked, and Cancel keeps it.
        const auto theirs = team.folder.getChildFile ("Theirs.vlmra");
        ASSERT_EQ (asMember (uB, [&] { return saved (projectNamed ("Theirs"), theirs); }), "");
        program.outcome.reset();
        program.saveAs();
        program.choose (theirs);
        ASSERT_FALSE (program.endedWithoutAsking());
        ASSERT_NE (changedOnDiskQuestion(), nullptr);
        EXPECT_TRUE (messageOf (changedOnDiskQuestion()).contains ("There is already a file at\n" + theirs.getFullPathName()))
            << messageOf (changedOnDiskQuestion());
        changedOnDiskQuestion()->triggerButtonClick ("Cancel");
        ASSERT_TRUE (pumpMessagesUntil ([&] { return program.outcome.has_value(); }));
        EXPECT_FALSE (*program.outcome);
        EXPECT_EQ (nameInFile (theirs), "Theirs");
    }
}
}
