// SPDX-License-Identifier: GPL-3.0-or-later
// What the paths of files dropped from another program become: the framework's reading of the
// dropping program's list (its calls wrapped in Utils/SystemTexts) and the one decision every
// drop target of the program follows (Utils/DroppedPaths).
#include "Support/BoundSocket.h"
#include "Support/InvalidUtf8.h"
#include "Support/TestEnvironment.h"
#include "Support/XdndSource.h"

#include "Utils/DroppedPaths.h"
#include "Utils/Utf8.h"

#include <gtest/gtest.h>

#include <cstring>

#include <sys/stat.h>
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
        juce::String block; ///< MemoryBlock::toString
        juce::String named; ///< how the line URL::removeEscapeChars hands on is named, refused
    };

    const Case cases[] = {
        { "plain", "a+b%20c", "a+b%20c", "a+b c" },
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

        const auto line = juce::URL::removeEscapeChars (text);
        EXPECT_TRUE (Velmora::Utf8::isValid (line));
        EXPECT_EQ (Velmora::DroppedPaths::sort (juce::StringArray (line)).refused, juce::StringArray (c.named));
    }

    // A string made elsewhere of such bytes is not decoded into more of them.
    const auto line = juce::URL::removeEscapeChars (stringHolding ("caf\xE9%41"));
    EXPECT_TRUE (Velmora::Utf8::isValid (line));
    EXPECT_EQ (Velmora::DroppedPaths::sort (juce::StringArray (line)).refused, juce::StringArray ("caf%E9A"));
}

TEST (DroppedPaths, ADroppedPathIsTakenOnlyWhenItIsTextAndAnItemIsThere)
{
    const Velmora::Testing::TempFolder temp;
    const auto folder = temp.getFile().getFullPathName();
    ASSERT_TRUE ((temp / "caf").replaceWithText ("another file"));
    ASSERT_TRUE ((temp / "kick.wav").replaceWithText ("another file"));
    ASSERT_TRUE ((temp / stringHolding ("caf\xC3\xA9 noir.wav")).replaceWithText ("a sample"));
    ASSERT_TRUE ((temp / "pct").createDirectory());
    ASSERT_TRUE ((temp / "pct/name.wav").replaceWithText ("another file"));
    ASSERT_TRUE ((temp / "pct%2Fname.wav").replaceWithText ("a sample"));

    // White space at either end of a name is the name's own.
    for (const auto* name : { "pad.wav ", "tab.wav\t", "cr.wav\r", " lead.wav" })
        ASSERT_TRUE ((temp / name).replaceWithText ("a sample"));

    ASSERT_EQ (::symlink ("nowhere", (folder + "/broken link.wav").toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("kick.wav", (folder + "/good link.wav").toRawUTF8()), 0);
    ASSERT_EQ (::mkfifo ((folder + "/fifo.wav").toRawUTF8(), 0644), 0);
    ASSERT_EQ (::symlink ("fifo.wav", (folder + "/fifo link.wav").toRawUTF8()), 0);
    // A socket's type holds the folder bit: the framework's test took it for a folder.
    const Velmora::Testing::BoundSocket socket (temp / "sock.wav");
    ASSERT_TRUE (socket.isReady());
    ASSERT_EQ (::symlink ("sock.wav", (folder + "/sock link.wav").toRawUTF8()), 0);

    struct Case
    {
        const char* label;
        std::string line;   ///< of the list, with $F for the folder as a file URL writes it
        juce::String taken; ///< the path taken, with $F for the folder, if any
        juce::String shown; ///< how the refusal names it, with $F for the folder, if refused
    };

    const Case cases[] = {
        { "Latin-1 e acute before a space", "file://$F/caf%E9%20noir", {}, "$F/caf%E9 noir" },
        { "an overlong slash", "file://$F/%C0%AF.wav", {}, "$F/%C0%AF.wav" },
        { "Latin-1 a grave in a long name", "file://$F/voil%E0%20du%20salon%20principal.wav", {}, "$F/voil%E0 du salon principal.wav" },
        { "a last Latin-1 e acute, where the name without it is a file", "file://$F/caf%E9", {}, "$F/caf%E9" },
        { "the same as a raw byte", "file://$F/caf\xE9", {}, "$F/caf%E9" },
        { "a zero byte after a file's name", "file://$F/kick.wav%00.txt", {}, "$F/kick.wav%00.txt" },
        { "nothing there", "file://$F/missing.wav", {}, "$F/missing.wav" },
        { "a file named in escaped UTF-8", "file://$F/caf%C3%A9%20noir.wav", stringHolding ("$F/caf\xC3\xA9 noir.wav"), {} },
        { "a link to a file", "file://$F/good%20link.wav", "$F/good link.wav", {} },
        { "a link whose target is missing leads to nothing", "file://$F/broken%20link.wav", {}, "$F/broken link.wav" },
        { "a named pipe named like a sample is no file", "file://$F/fifo.wav", {}, "$F/fifo.wav" },
        { "nor is a link to it", "file://$F/fifo%20link.wav", {}, "$F/fifo link.wav" },
        { "a socket named like a sample is no file, nor a folder", "file://$F/sock.wav", {}, "$F/sock.wav" },
        { "nor is a link to it", "file://$F/sock%20link.wav", {}, "$F/sock link.wav" },
        { "a folder", "file://$F/pct", "$F/pct", {} },
        { "a name ending in a space", "file://$F/pad.wav%20", "$F/pad.wav ", {} },
        { "a name ending in a tab", "file://$F/tab.wav%09", "$F/tab.wav\t", {} },
        { "a name ending in a carriage return", "file://$F/cr.wav%0D", "$F/cr.wav\r", {} },
        { "a name starting with a space", "file://$F/%20lead.wav", "$F/ lead.wav", {} },
        { "a space after a file's name is another name", "file://$F/kick.wav%20", {}, "$F/kick.wav " },
        { "so is a carriage return, shown", "file://$F/kick.wav%0D", {}, "$F/kick.wav\\x0D" },
        { "white space written plainly around a line", " \tfile://$F/kick.wav \t", "$F/kick.wav", {} },
        { "the local host", "file://localhost$F/kick.wav", "$F/kick.wav", {} },
        { "the local host in capitals", "FILE://LOCALHOST$F/kick.wav", "$F/kick.wav", {} },
        { "a file URL without a host", "file:$F/kick.wav", "$F/kick.wav", {} },
        { "another host", "file://elsewhere$F/kick.wav", {}, "elsewhere$F/kick.wav" },
        { "a comment", "# file://$F/missing.wav", {}, {} },
        { "an escaped folder separator inside a name", "file://$F/pct%2Fname.wav", {}, "$F/pct%2Fname.wav" },
        { "the same in lower case", "file://$F/pct%2fname.wav", {}, "$F/pct%2fname.wav" },
        { "an escaped percent sign before 2F is no separator", "file://$F/pct%252Fname.wav", "$F/pct%2Fname.wav", {} },
    };

    // The folder as a file URL writes it, after "file://".
    const auto escapedFolder = Velmora::Testing::fileUrl (folder).substr (std::strlen ("file://"));
    const auto withFolder = [&folder] (const juce::String& text) { return text.replace ("$F", folder); };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto line = c.line + "\r\n";

        for (auto at = line.find ("$F"); at != std::string::npos; at = line.find ("$F", at))
            line.replace (at, 2, escapedFolder);

        const auto paths = pathsOfUriList (line);
        ASSERT_EQ (paths.size(), 1);
        ASSERT_TRUE (Velmora::Utf8::isValid (paths[0])) << "no string holds bytes that are not UTF-8";

        const auto sorted = Velmora::DroppedPaths::sort (paths);
        EXPECT_EQ (sorted.taken, c.taken.isEmpty() ? juce::StringArray() : juce::StringArray (withFolder (c.taken)));
        EXPECT_EQ (sorted.refused, c.shown.isEmpty() ? juce::StringArray() : juce::StringArray (withFolder (c.shown)));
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

TEST (DroppedPaths, TheMessageNamesTheFirstRefusedPathsAndCountsTheRest)
{
    struct Case
    {
        int refused;
        const char* count; ///< the line that counts those not named, if any
    };

    const Case cases[] = { { 1, nullptr }, { 5, nullptr }, { 6, "and 1 more" }, { 2000, "and 1995 more" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.refused);
        juce::StringArray refused;

        for (int i = 0; i < c.refused; ++i)
            refused.add ("/tmp/missing-" + juce::String (i) + ".wav");

        auto lines = juce::StringArray::fromLines (Velmora::DroppedPaths::describeRefused (refused));
        lines.remove (0);

        juce::StringArray expected;

        for (int i = 0; i < juce::jmin (5, c.refused); ++i)
            expected.add (refused[i]);

        if (c.count != nullptr)
            expected.add (c.count);

        EXPECT_EQ (lines, expected);
    }
}
}
