// SPDX-License-Identifier: GPL-3.0-or-later
// The sample library's and the images' imports copy a file in as a new one at a free name. In a
// folder another account may write, that account may put a link at the name the import would
// take, leading to a file of the user's that does not exist yet: the import never writes
// through it but takes the next free name, and an import that cannot be made says why.
#include "App/AppTestSupport.h"

#include "designer/Assets/ImagesBrowserPage.h"
#include "mapping/SampleBrowser/SampleBrowser.h"
#include "mapping/SampleBrowser/SampleLibrary.h"
#include "shell/Services/FileChooserService.h"

#include "Support/AsNobody.h"
#include "Support/ImageFiles.h"
#include "Support/OpenFolder.h"
#include "Support/TestEnvironment.h"
#include "Utils/FolderListing.h"
#include "Utils/Platform.h"
#include "Utils/RealPath.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include <fcntl.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SharedFolderImportsTests
{
namespace
{
    using Velmora::Testing::nobodyAccount;
    constexpr gid_t nogroup = 65534;

    using Velmora::Testing::OpenFolder;

    /** The link another account (`owner`) puts at `name`, leading to `target`. */
    void plantLink (const juce::File& name, const juce::File& target, uid_t owner)
    {
        ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), name.getFullPathName().toRawUTF8()), 0);
        ASSERT_EQ (::lchown (name.getFullPathName().toRawUTF8(), owner, owner), 0);
    }

    uid_t daemonAccount()
    {
        const auto* entry = ::getpwnam ("daemon");
        return entry != nullptr ? entry->pw_uid : 1;
    }

    /** The library folders another account may write, and who owns each. */
    struct SharedFolder
    {
        const char* label;
        uid_t owner;
        gid_t group;
        int mode;
    };

    std::vector<SharedFolder> sharedFolders (uid_t other)
    {
        return {
            { "a folder its group may write", other, nogroup, 0775 },
            { "a sticky folder its group may write", other, nogroup, 01775 },
            { "a folder every account may write", 0, 0, 0777 },
            { "a sticky folder every account may write", 0, 0, 01777 },
        };
    }

    /** Makes a folder immutable (chattr +i): nothing can be made in it, not even by root.
        False where the file system keeps no such flag. */
    bool setImmutable (const juce::File& folder, bool immutable)
    {
        const auto fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int flags = 0;
        auto done = fd >= 0 && ::ioctl (fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ::ioctl (fd, FS_IOC_SETFLAGS, &flags) == 0;

        if (fd >= 0)
            ::close (fd);

        return done;
    }

    /** The title and text of the warning on show, which is then closed; nothing when none. */
    std::optional<std::pair<juce::String, juce::String>> closeWarning()
    {
        AppTests::pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }, 500);
        auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());

        if (alert == nullptr)
            return std::nullopt;

        std::pair<juce::String, juce::String> shown { alert->getName(), alert->getDescription() };
        alert->exitModalState (0);
        AppTests::pumpMessages();
        return shown;
    }

    struct NoChooser final : FileChooserService
    {
        void chooseFileToSave (const juce::String&, const juce::File&, const juce::String&, Callback) override {}
        void chooseFileToOpen (const juce::String&, const juce::File&, const juce::String&, Callback) override {}
    };
}

// nobody imports kick.wav into a library folder daemon (or every account) may write, where
// daemon put kick.wav -> nobody's ~/.config/autostart/x.desktop: that file is never made (it
// would run at nobody's next login), and the sample lands as kick2.wav.
TEST (SampleLibrary, AnImportIntoAFolderAnotherAccountMayWriteNeverFollowsALinkPlantedThere)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another account's link needs root to plant";

    const auto other = daemonAccount();
    OpenFolder base ("velmora-imports");
    ASSERT_NE (base.folder, juce::File());
    const auto home = base.make ("victim", nobodyAccount, nogroup, 0700);
    const auto autostart = home.getChildFile (".config").getChildFile ("autostart");
    ASSERT_TRUE (autostart.createDirectory());
    ASSERT_EQ (::chown (autostart.getParentDirectory().getFullPathName().toRawUTF8(), nobodyAccount, nogroup), 0);
    ASSERT_EQ (::chown (autostart.getFullPathName().toRawUTF8(), nobodyAccount, nogroup), 0);
    const auto sources = base.make ("sources", 0, 0, 0755);
    const auto sample = sources.getChildFile ("kick.wav");
    ASSERT_TRUE (sample.replaceWithText ("RIFF and a kick drum"));

    int number = 0;

    for (const auto& shared : sharedFolders (other))
    {
        SCOPED_TRACE (shared.label);
        const auto library = base.make ("library " + juce::String (++number), shared.owner, shared.group, shared.mode);
        const auto victim = autostart.getChildFile ("x" + juce::String (number) + ".desktop");
        const auto planted = library.getChildFile ("kick.wav");
        plantLink (planted, victim, other);

        const auto said = Velmora::Testing::runAsNobody ([&library, &sample]
        {
            const auto imported = SampleLibrary::importFiles ({ sample }, library);

            if (imported.size() != 1)
                return "imported " + std::to_string (imported.size()) + " files";

            if (imported[0].getFileName() != "kick2.wav")
                return "imported as " + imported[0].getFileName().toStdString();

            return imported[0].loadFileAsString() == sample.loadFileAsString() ? std::string() : std::string ("other bytes");
        });

        EXPECT_EQ (said, "");
        EXPECT_FALSE (Velmora::Platform::isItem (victim)) << "nothing was written through the link";
        EXPECT_TRUE (Velmora::Platform::isLink (planted)) << "the link is left as it is";
        EXPECT_TRUE (library.getChildFile ("kick2.wav").existsAsFile());
    }
}

// The same for the images' import, by root into folders where daemon put knob.png -> a file root
// does not have yet.
TEST (ImagesBrowserPage, AnImportIntoAFolderAnotherAccountMayWriteNeverFollowsALinkPlantedThere)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another account's link needs root to plant";

    const auto other = daemonAccount();
    OpenFolder base ("velmora-imports");
    ASSERT_NE (base.folder, juce::File());
    const auto home = base.make ("victim", 0, 0, 0700);
    const auto sources = base.make ("sources", 0, 0, 0755);
    const auto picture = sources.getChildFile ("knob.png");
    juce::Image image (juce::Image::ARGB, 8, 8, true);
    image.clear (image.getBounds(), juce::Colours::teal);
    ASSERT_TRUE (Velmora::Testing::writeImageFile (image, picture));

    NoChooser chooser;
    int number = 0;

    for (const auto& shared : sharedFolders (other))
    {
        SCOPED_TRACE (shared.label);
        const auto library = base.make ("images " + juce::String (++number), shared.owner, shared.group, shared.mode);
        const auto victim = home.getChildFile ("x" + juce::String (number) + ".desktop");
        const auto planted = library.getChildFile ("knob.png");
        plantLink (planted, victim, other);

        GuiAssetsBrowser::ImagesBrowserPage page (library, chooser);
        page.importChosenFiles ({ picture });

        EXPECT_EQ (closeWarning(), std::nullopt);
        EXPECT_FALSE (Velmora::Platform::isItem (victim)) << "nothing was written through the link";
        EXPECT_TRUE (Velmora::Platform::isLink (planted));
        EXPECT_TRUE (library.getChildFile ("knob2.png").hasIdenticalContentTo (picture));
    }
}

// Where no copy can be made (nothing can be made in the folder), each import says so, naming
// the file and the system's reason, where it once said nothing.
TEST (SampleBrowser, AnImportThatCannotBeMadeIsNamedWithTheSystemsReason)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "an immutable folder needs root to make";

    Velmora::Testing::ScopedDisplayLock displayLock;
    Velmora::Testing::TempFolder appData, sources;
    Velmora::Platform::setFolderOverride (Velmora::Platform::Folder::userApplicationData, appData.getFile());
    const juce::ScopeGuard noOverride { [] { Velmora::Platform::setFolderOverride (Velmora::Platform::Folder::userApplicationData, {}); } };

    const auto sample = sources / "kick.wav";
    ASSERT_TRUE (sample.replaceWithText ("RIFF and a kick drum"));

    auto browser = std::make_unique<SampleBrowser>();
    browser->setSize (300, 700);
    const auto drums = browser->getLibraryRoot().getChildFile ("Drums");
    browser->selectFolder (drums);

    if (! setImmutable (drums, true))
        GTEST_SKIP() << "this file system keeps no immutable flag: " << std::strerror (errno);

    const juce::ScopeGuard mutableAgain { [&drums] { setImmutable (drums, false); } };
    browser->importFiles ({ sample });

    auto* alert = browser->getAlertWindow();
    ASSERT_NE (alert, nullptr) << "the failed import says so";
    EXPECT_EQ (alert->getName(), "Import failed");
    EXPECT_TRUE (browser->getAlertMessage().contains (sample.getFullPathName())) << browser->getAlertMessage();
    EXPECT_TRUE (browser->getAlertMessage().contains (std::strerror (EPERM))) << browser->getAlertMessage();
    EXPECT_EQ (Velmora::Platform::listFolder (drums, juce::File::findFilesAndDirectories).size(), 0);
    browser = nullptr;
}

TEST (ImagesBrowserPage, AnImportThatCannotBeMadeIsNamedWithTheSystemsReason)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "an immutable folder needs root to make";

    Velmora::Testing::TempFolder library, sources;
    const auto picture = sources / "knob.png";
    juce::Image image (juce::Image::ARGB, 8, 8, true);
    image.clear (image.getBounds(), juce::Colours::teal);
    ASSERT_TRUE (Velmora::Testing::writeImageFile (image, picture));

    NoChooser chooser;
    GuiAssetsBrowser::ImagesBrowserPage page (library.getFile(), chooser);

    if (! setImmutable (library.getFile(), true))
        GTEST_SKIP() << "this file system keeps no immutable flag: " << std::strerror (errno);

    const juce::ScopeGuard mutableAgain { [&library] { setImmutable (library.getFile(), false); } };
    page.importChosenFiles ({ picture });

    const auto warning = closeWarning();
    ASSERT_TRUE (warning.has_value()) << "the failed import says so";
    EXPECT_EQ (warning->first, "Import failed");
    EXPECT_TRUE (warning->second.contains (picture.getFullPathName())) << warning->second;
    EXPECT_TRUE (warning->second.contains (std::strerror (EPERM))) << warning->second;
    EXPECT_TRUE (page.getEntries().empty());
}
}
