// SPDX-License-Identifier: GPL-3.0-or-later
// An FX chain preset whose save was cut short as it wrote into it is asked about as a project
// is: each answer opens what it says, and the preset reads as a document only once answered.
#include "shell/Project/InterruptedSaveQuestion.h"

#include "Parameters/FXPresetFile.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ProjectTree.h"
#include "Support/TestEnvironment.h"
#include "Utils/InterruptedSaves.h"

#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>
#include <sys/xattr.h>

namespace InterruptedSaveQuestionTests
{
using namespace Velmora;

TEST (InterruptedSaveQuestion, AnFXPresetWhoseSaveWasCutShortIsAskedAboutAndEachAnswerOpensWhatItSays)
{
    Testing::TempFolder folder;
    const auto file = folder / "Warm.fxpreset";
    const auto copy = folder / "Warm (interrupted save).fxpreset";

    auto preset = createPresetState ("Warm");
    preset.setProperty (IDs::gain, 0.25, nullptr);
    ASSERT_TRUE (FXPresetFile::write (preset, file).wasOk());
    preset.setProperty (IDs::gain, 0.75, nullptr);
    ASSERT_TRUE (FXPresetFile::write (preset, copy).wasOk());

    // The file marked as a save that wrote into it and was cut short leaves it.
    struct stat copyStatus {};
    ASSERT_EQ (::lstat (copy.getFullPathName().toRawUTF8(), &copyStatus), 0);
    const auto mark = FileReplacement::Mark::of (copy.getFileName().toStdString(), copyStatus).toValue();

    if (::setxattr (file.getFullPathName().toRawUTF8(), FileReplacement::markName, mark.data(), mark.size(), 0) != 0)
        GTEST_SKIP() << "this file system keeps no user attributes";

    EXPECT_FALSE (FXPresetFile::read (file).isValid()) << "not read as a good document";

    struct Case
    {
        const char* label;
        InterruptedSaveQuestion::Answer answer;
        std::optional<double> gain;   ///< what is opened; none: nothing
    };

    const Case cases[] = {
        { "open the copy", InterruptedSaveQuestion::openCopy, 0.75 },
        { "open the file as it is", InterruptedSaveQuestion::openAsItIs, 0.25 },
        { "cancel", InterruptedSaveQuestion::cancelled, std::nullopt },
    };

    InterruptedSaveQuestion question (nullptr);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        juce::String asked;
        question.setAsker ([&] (const juce::String& title, const juce::String& message, std::function<void (InterruptedSaveQuestion::Answer)> answered)
                           {
                               asked = title + "\n" + message;
                               answered (c.answer);
                           });

        std::optional<double> opened;
        question.thenOpen ("FX chain preset", file, [&] (const juce::File& readFrom, Platform::Reading reading, bool)
                           {
                               if (const auto read = FXPresetFile::read (readFrom, reading); read.isValid())
                                   opened = (double) read[IDs::gain];
                           });

        EXPECT_TRUE (asked.startsWith ("A save of this FX chain preset was interrupted")) << asked;
        EXPECT_TRUE (asked.contains (copy.getFullPathName())) << asked;
        EXPECT_EQ (opened, c.gain);
    }

    // Once the mark is gone (a save of it completed), it opens without a question.
    ASSERT_EQ (::removexattr (file.getFullPathName().toRawUTF8(), FileReplacement::markName), 0);
    bool askedAgain = false, openedAtOnce = false;
    question.setAsker ([&askedAgain] (const juce::String&, const juce::String&, std::function<void (InterruptedSaveQuestion::Answer)>) { askedAgain = true; });
    question.thenOpen ("FX chain preset", file, [&] (const juce::File& readFrom, Platform::Reading reading, bool)
                       { openedAtOnce = FXPresetFile::read (readFrom, reading).isValid(); });
    EXPECT_FALSE (askedAgain);
    EXPECT_TRUE (openedAtOnce);
}
}
