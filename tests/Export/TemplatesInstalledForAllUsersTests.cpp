// SPDX-License-Identifier: GPL-3.0-or-later
// The export tests check this build's templates. On a machine where Velmora is installed for
// all users, templates (maybe of another version) lie in the machine-wide VST3 folders, which
// the export tries before any build output: these tests leave those folders out of the
// search, so the suite passes there as on a fresh machine. The program itself still finds
// them for a user.
#include "export/BundleTemplateLocator.h"
#include "Support/PluginHost.h"
#include "Support/TestEnvironment.h"
#include "Utils/FolderListing.h"
#include "Utils/Platform.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace TemplatesInstalledForAllUsersTests
{
using namespace Velmora::Testing;

namespace
{
    class BuildTemplates final : public ::testing::Environment
    {
    public:
        void SetUp() override { BundleTemplateLocator::setMachineWideFolders ({}); }
    };

    [[maybe_unused]] ::testing::Environment* const buildTemplates = ::testing::AddGlobalTestEnvironment (new BuildTemplates);

    // In a mount namespace of its own: the machine-wide folder gets an overlay (so nothing
    // outside the namespace sees a change), holds the "installed" templates, and the test
    // program runs the tests named after the folders.
    constexpr const char* installScript = R"(
set -e
place=/usr/local/lib/vst3
stage=$1 installed=$2
shift 2
base=$place
while [ ! -d "$base" ]; do base=$(dirname "$base"); done
mount -t tmpfs tmpfs "$stage" 2> /dev/null || { echo "mount refused: tmpfs"; exit 77; }
mkdir "$stage/upper" "$stage/work"
mount -t overlay overlay -o "lowerdir=$base,upperdir=$stage/upper,workdir=$stage/work" "$base" 2> /dev/null \
    || { echo "mount refused: overlay on $base"; exit 77; }
mkdir -p "$place"
for bundle in "$installed"/*.vst3; do
    rm -rf "$place/${bundle##*/}"
    cp -r "$bundle" "$place/"
    echo "installed for all users: $place/${bundle##*/}"
done
exec "$@"
)";
}

// The two templates, each with files the build's has not (as an installation of another
// version has), in the place an installation for all users puts them: the tests of the
// build's templates still take the build's.
TEST (TemplatesInstalledForAllUsers, TheExportTestsTakeTheBuildsTemplatesWhateverTheMachineHolds)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the machine-wide folder can be overlaid only as root";

    TempFolder folder;
    const auto installed = folder / "installed";
    const auto stage = folder / "stage";
    ASSERT_TRUE (stage.createDirectory().wasOk());

    for (const auto& module : { builtInstrumentModule(), builtEffectModule() })
    {
        const auto bundle = installed.getChildFile (bundleOfModule (module).getFileName());
        ASSERT_TRUE (bundleOfModule (module).copyDirectoryTo (bundle));

        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE (bundle.getChildFile ("Contents/Resources/Installed/file" + juce::String (i) + ".txt")
                             .create().wasOk());
    }

    juce::ChildProcess child;
    const juce::StringArray command { "unshare", "--mount", "--propagation", "private", "sh", "-c", installScript, "sh",
                                      stage.getFullPathName(), installed.getFullPathName(),
                                      Velmora::Platform::getExecutableFile().getFullPathName(),
                                      "--gtest_filter=BundleExport.TheTemplateIsStoredUnderTheNewNameWithItsModuleInformation:"
                                      "BundleTemplateLocator.AFreshTemplateOfAnyBuildTypeIsFound" };

    if (! child.start (command))
        GTEST_SKIP() << "unshare cannot be started";

    const auto output = child.readAllProcessOutput();
    ASSERT_TRUE (child.waitForProcessToFinish (10 * 60 * 1000)) << output;

    if (output.contains ("unshare: ") || output.contains ("mount refused"))
        GTEST_SKIP() << "no machine-wide folder can be overlaid here: " << output.trim();

    EXPECT_TRUE (output.contains ("installed for all users: /usr/local/lib/vst3/Velmora.vst3")
                 && output.contains ("installed for all users: /usr/local/lib/vst3/VelmoraFX.vst3")) << output;
    EXPECT_EQ (child.getExitCode(), 0u) << output;
    EXPECT_TRUE (output.contains ("[  PASSED  ] 2 tests")) << output;
    EXPECT_FALSE (output.contains ("[  SKIPPED ]")) << output;
}

// A user's program still takes a template installed for all users before a build's output.
TEST (TemplatesInstalledForAllUsers, TheProgramStillTakesTheMachinesTemplatesFirst)
{
    TempFolder folder;
    const auto machineWide = folder / "usr/local/lib/vst3";
    const auto program = folder / "build/bin/Velmora";
    const auto built = folder / "build/plugin/VelmoraInstrument_artefacts/Release/VST3/Velmora.vst3";
    ASSERT_TRUE (program.create().wasOk());
    ASSERT_TRUE (built.createDirectory().wasOk());
    ASSERT_TRUE (machineWide.getChildFile ("Velmora.vst3").createDirectory().wasOk());

    const auto previous = BundleTemplateLocator::getMachineWideFolders();
    BundleTemplateLocator::setMachineWideFolders ({ machineWide });
    juce::StringArray log;
    const auto found = BundleTemplateLocator::find (0, program, [&] (const juce::String& line) { log.add (line); });
    BundleTemplateLocator::setMachineWideFolders (previous);

    EXPECT_EQ (found, machineWide.getChildFile ("Velmora.vst3")) << log.joinIntoString ("\n");
    EXPECT_EQ (previous.size(), 0) << "the export tests leave the machine's folders out";
}
}
