// SPDX-License-Identifier: GPL-3.0-or-later
#include "Installer/InstallerTestSupport.h"

#include "Worker/FileWriting.h"

namespace CreateFolderTests
{
using namespace Velmora::Testing;
namespace Installer = Velmora::Installer;

// A folder that cannot be made (its name longer than the system takes) fails naming the folder
// and the reason, and the folders made on the way to it go again: a failed install leaves none
// of them behind.
TEST (FileWriting, AFolderThatCannotBeMadeLeavesNoneOfThoseMadeOnTheWay)
{
    const TempFolder temp;
    const auto folder = temp / ("made/on the way/" + juce::String::repeatedString ("n", 256));
    const auto made = Installer::FileWriting::createFolder (folder);

    EXPECT_EQ (made.getErrorMessage(), "could not create the folder " + folder.getFullPathName() + " (File name too long)");
    EXPECT_EQ (treeBelow (temp.getFile()).joinIntoString (", "), "");
}
}
