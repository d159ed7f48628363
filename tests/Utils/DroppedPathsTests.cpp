// SPDX-License-Identifier: GPL-3.0-or-later
// What the paths of files dropped from another program become: the framework's reading of the
// dropping program's list (its calls wrapped in Utils/SystemTexts) and the one decision every
// drop target of the program follows (Utils/DroppedPaths).
#include "Support/InvalidUtf8.h"
#include "Support/TestEnvironment.h"
#include "Support/XdndSource.h"

#include "Utils/DroppedPaths.h"
#include "Utils/Utf8.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace DroppedPathsTests
{
using Velmora::Testing::stringHolding;

namespace
{
    /** The paths the framework makes of a text/uri-list dropped from another program, step by
        step as its X11 drop code does: the block as a string, a path a line, the scheme taken
        off, the escapes decoded, white space trimmed off both ends. */
    juce::StringArray pathsOfUriList (const std::string& uriList)
    {
        const juce::MemoryBlock block (uriList.data(), uriList.size());
        juce::StringArray lines, files;
        lines.addLines (block.toString());

        for (const auto& line : lines)
            files.add (juce::URL::removeEscapeChars (line.replace ("+", "%2B").replace ("file://", {}, true)));

        files.trim();
        files.removeEmptyStrings();
        return files;
    }
}

TEST (DroppedPaths, TheFrameworksTextsOfADropAreValidUtf8)
{
    struct Case
    {
        const char* label;
        std::string bytes;
        juce::String block;   ///< MemoryBlock::toString
        juce::String decoded; ///< URL::removeEscapeChars of the same bytes when they are text
    };

    const Case cases[] = {
        { "plain", "a+b%20c", "a+b%20c", "a b c" },
        { "UTF-8 and its escapes", "caf\xC3\xA9 %C3%A9", stringHolding ("caf\xC3\xA9 %C3%A9"), stringHolding ("caf\xC3\xA9 \xC3\xA9") },
        { "a Latin-1 escape stays as it was", "caf%E9 noir", "caf%E9 noir", "caf%E9 noir" },
        { "an overlong escape stays as it was", "%C0%AF.wav", "%C0%AF.wav", "%C0%AF.wav" },
        { "a zero byte's escape stays as it was", "kick.wav%00.txt", "kick.wav%00.txt", "kick.wav%00.txt" },
        { "an escape that is none", "%zz%4", "%zz%4", "%zz%4" },
        { "valid escapes beside one that is not text are decoded", "%41%E9%2B", "%41%E9%2B", "A%E9+" },
        { "Latin-1 bytes are written as escapes", "voil\xE0 du salon", "voil%E0 du salon", "voil%E0 du salon" },
        { "overlong bytes too", "a\xC0\xAF" "b", "a%C0%AFb", "a%C0%AFb" },
        { "a block ends at a zero byte", std::string ("ab\0cd", 5), "ab", "ab" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto text = juce::MemoryBlock (c.bytes.data(), c.bytes.size()).toString();
        EXPECT_TRUE (Velmora::Utf8::isValid (text));
        EXPECT_EQ (text, c.block);

        const auto decoded = juce::URL::removeEscapeChars (text);
        EXPECT_TRUE (Velmora::Utf8::isValid (decoded));
        EXPECT_EQ (decoded, c.decoded);
    }

    // A string made elsewhere of such bytes is not decoded into more of them.
    EXPECT_EQ (juce::URL::removeEscapeChars (stringHolding ("caf\xE9+%41")), "caf%E9 A");
}

TEST (DroppedPaths, ADroppedPathIsTakenOnlyWhenItIsTextAndAnItemIsThere)
{
    const Velmora::Testing::TempFolder temp;
    const auto folder = temp.getFile().getFullPathName();
    ASSERT_TRUE ((temp / "caf").replaceWithText ("another file"));
    ASSERT_TRUE ((temp / "kick.wav").replaceWithText ("another file"));
    ASSERT_TRUE ((temp / stringHolding ("caf\xC3\xA9 noir.wav")).replaceWithText ("a sample"));
    ASSERT_EQ (::symlink ("nowhere", (folder + "/broken link.wav").toRawUTF8()), 0);

    struct Case
    {
        const char* label;
        std::string dropped; ///< the bytes after the folder in the file URL
        juce::String taken;  ///< the path after the folder, when taken
        juce::String shown;  ///< how the refusal names it after the folder, when refused
    };

    const Case cases[] = {
        { "Latin-1 e acute before a space", "caf%E9%20noir", {}, "caf%E9 noir" },
        { "an overlong slash", "%C0%AF.wav", {}, "%C0%AF.wav" },
        { "Latin-1 a grave in a long name", "voil%E0%20du%20salon%20principal.wav", {}, "voil%E0 du salon principal.wav" },
        { "a last Latin-1 e acute, where the name without it is a file", "caf%E9", {}, "caf%E9" },
        { "the same as a raw byte", "caf\xE9", {}, "caf%E9" },
        { "a zero byte after a file's name", "kick.wav%00.txt", {}, "kick.wav%00.txt" },
        { "nothing there", "missing.wav", {}, "missing.wav" },
        { "a file named in escaped UTF-8", "caf%C3%A9%20noir.wav", stringHolding ("caf\xC3\xA9 noir.wav"), {} },
        { "a link whose target is missing is an item itself", "broken%20link.wav", "broken link.wav", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto paths = pathsOfUriList (Velmora::Testing::fileUrl (folder) + "/" + c.dropped + "\r\n");
        ASSERT_EQ (paths.size(), 1);
        ASSERT_TRUE (Velmora::Utf8::isValid (paths[0])) << "no string holds bytes that are not UTF-8";

        const auto sorted = Velmora::DroppedPaths::sort (paths);
        EXPECT_EQ (sorted.taken, c.taken.isEmpty() ? juce::StringArray() : juce::StringArray (folder + "/" + c.taken));
        EXPECT_EQ (sorted.refused, c.shown.isEmpty() ? juce::StringArray() : juce::StringArray (folder + "/" + c.shown));
    }
}

TEST (DroppedPaths, StringsOfBytesThatAreNotUtf8AreRefusedAndNamedByteForByte)
{
    const Velmora::Testing::TempFolder temp;
    const auto sample = temp / "kick.wav";
    ASSERT_TRUE (sample.replaceWithText ("a sample"));

    // As the framework made the paths before its calls were wrapped, and as a relative one.
    const juce::StringArray dropped { stringHolding ("/tmp/caf\xE9 noir"), sample.getFullPathName(), juce::String(),
                                      stringHolding ("/tmp/\xC0\xAF.wav"), "kick.wav" };
    const auto sorted = Velmora::DroppedPaths::sort (dropped);

    EXPECT_EQ (sorted.taken, juce::StringArray (sample.getFullPathName()));
    EXPECT_EQ (sorted.refused, juce::StringArray ({ "/tmp/caf\\xE9 noir", "/tmp/\\xC0\\xAF.wav", "kick.wav" }));

    const auto message = Velmora::DroppedPaths::describeRefused (sorted.refused);

    for (const auto& shown : sorted.refused)
        EXPECT_TRUE (message.contains ("\n" + shown)) << message;
}
}
