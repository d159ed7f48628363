// SPDX-License-Identifier: GPL-3.0-or-later
// Documents from outside the process, as an attacker or an unlucky user hands them over,
// through every reader of the module: each is refused with a reason or read correctly, at a
// cost in step with its size.
#include "Parameters/DadaduzoChunks.h"
#include "Parameters/Expansion.h"
#include "Parameters/FXPresetFile.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ProjectFile.h"
#include "Parameters/TreeValues.h"
#include "PluginInfo/FactoryIdentityReader.h"
#include "PluginInfo/PluginInfo.h"
#include "Utils/SafeJson.h"
#include "Utils/SafeXml.h"
#include "Utils/TextFile.h"
#include "Utils/Utf8.h"

#include "Support/InvalidUtf8.h"
#include "Support/GrowthRatio.h"
#include "Support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <functional>
#include <string>

namespace OutsideDocumentReadersTests
{
namespace
{
    // Appends `text` `times` times, so repeat ("<a>", 2) gives "<a><a>" and zero gives an empty
    // string. A negative count must not be passed, because the cast in the reserve below would
    // turn it into a huge size.
    std::string repeat (const std::string& text, int times)
    {
        std::string result;
        result.reserve (text.size() * (size_t) times);

        for (int i = 0; i < times; ++i)
            result += text;

        return result;
    }

    // Puts `depth` elements inside one another under `root`: nested ("r", 2) gives
    // <r><INSTRUMENT/><a><a></a></a></r>, whose innermost element is on the third level. The
    // INSTRUMENT stands first because a project that is read is later checked for that child;
    // under the other roots it is just one more element.
    std::string nested (const std::string& root, int depth)
    {
        return "<" + root + "><INSTRUMENT/>" + repeat ("<a>", depth) + repeat ("</a>", depth) + "</" + root + ">";
    }

    /** Each reader of an XML document, handed the bytes as its caller hands them; the outcome is
        left to the tests of what is read. */
    struct XmlReader
    {
        const char* label;
        // The root element for the documents made for this reader, so that the growing texts are
        // wrapped as its own format wraps them.
        const char* root;
        // Returns nothing, so a refused document can be timed just like one that is read.
        std::function<void (const std::string&)> read;
    };

    // Used by the timing loop alone. The lambdas capture nothing and get the bytes on each call,
    // so one list serves all sizes of document.
    std::vector<XmlReader> xmlReaders()
    {
        return {
            { "document reader", "VELMORA_STATE", [] (const std::string& bytes) { (void) SafeXml::parse (bytes.data(), bytes.size()); } },
            { "project", "VELMORA_STATE", [] (const std::string& bytes) { (void) ProjectFile::parse (bytes.data(), bytes.size(), "Big.vlmra"); } },
            { "host state", "VELMORA_STATE", [] (const std::string& bytes)
              {
                  // Builds the framework's binary wrapping of XML: the four magic bytes, a
                  // little-endian length, the text and a closing zero byte. The length counts that
                  // zero byte, hence the + 1: a text of 3 bytes has a length field of 4 and a
                  // block of 12 bytes.
                  juce::MemoryOutputStream block;
                  block.write ("VC2!", 4);
                  block.writeInt ((int) bytes.size() + 1);
                  block.write (bytes.data(), bytes.size());
                  block.writeByte (0);
                  (void) SafeXml::parseBinaryXml (block.getData(), block.getDataSize());
              } },
            { "FX preset", "FX_PRESET", [] (const std::string& bytes) { (void) FXPresetFile::parse (bytes.data(), bytes.size()); } },
        };
    }

    // The outcome a case must have; the XML and the JSON tables share it.
    enum class Expect { read, refused };

    struct XmlCase
    {
        const char* label;
        // Kept as a std::string because several cases are not valid UTF-8 and must reach the
        // reader byte for byte.
        std::string bytes;
        Expect expect;
        const char* reason = ""; ///< a part of the refusal's message
    };

    /** Texts that are read and texts that are refused, side by side, wrapped in `root`. */
    std::vector<XmlCase> xmlCases (const std::string& root)
    {
        // The root is a parameter because the same cases are run under VELMORA_STATE and again
        // under FX_PRESET. Each case wraps itself, since some put bytes before the root or after
        // it, or leave it open.
        const auto open = "<" + root + ">", close = "</" + root + ">";

        // Many cases differ from a neighbour in one point, which shows where the line is drawn: a
        // bare DOCTYPE is read, one that declares an entity or names a file is refused; 200 levels
        // are read, 30,000 are not. Each case that is to be read has an INSTRUMENT, as the project
        // check needs one. In the last but one, the "<9" in a comment and the "<7" in CDATA are
        // not elements, so a reader that adapts names with a leading digit must leave them alone.
        return {
            { "whitespace, a processing instruction, then text", open + "<INSTRUMENT/><a> <?x?>y</a>" + close, Expect::read },
            { "a comment between text", open + "<INSTRUMENT/><a> <!-- c -->y</a>" + close, Expect::read },
            { "a sequence cut short at the end", open + "<INSTRUMENT a=\"\xe2\x82\"/>" + close, Expect::refused, "UTF-8" },
            { "a lone continuation byte", open + "<INSTRUMENT a=\"\x80\"/>" + close, Expect::refused, "UTF-8" },
            { "an overlong slash", open + "<INSTRUMENT a=\"\xc0\xaf\"/>" + close, Expect::refused, "UTF-8" },
            { "a surrogate", open + "<INSTRUMENT a=\"\xed\xa0\x80\"/>" + close, Expect::refused, "UTF-8" },
            { "the last byte a lead byte", open + "<INSTRUMENT/>" + close + "\xf0", Expect::refused, "UTF-8" },
            { "30,000 nested elements", nested (root, 30000), Expect::refused, "nested deeper" },
            { "200 nested elements", nested (root, 200), Expect::read },
            { "an entity declared", "<!DOCTYPE r [<!ENTITY e \"x\">]>" + open + "<INSTRUMENT a=\"&e;\"/>" + close, Expect::refused, "entities" },
            { "a DOCTYPE naming a file", "<!DOCTYPE r SYSTEM \"/etc/passwd\">" + open + "<INSTRUMENT/>" + close, Expect::refused, "DTD" },
            { "a DOCTYPE of its own", "<!DOCTYPE r>" + open + "<INSTRUMENT/>" + close, Expect::read },
            { "an undefined entity", open + "<INSTRUMENT a=\"&nope;\"/>" + close, Expect::refused },
            { "unclosed", open + "<INSTRUMENT>", Expect::refused },
            { "100,000 siblings", open + "<INSTRUMENT/>" + repeat ("<s/>", 100000) + close, Expect::read },
            { "20,000 attributes", open + "<INSTRUMENT/><s " + [] { std::string a; for (int i = 0; i < 20000; ++i) a += "a" + std::to_string (i) + "=\"1\" "; return a; }() + "/>" + close,
              Expect::refused, "attributes" },
            { "names the framework writes: a leading digit, dash or dot", open + "<INSTRUMENT/><IMAGES><01_knob data=\"x\"/><-a></-a><.b/></IMAGES>"
                                                                           "<!-- <9 --><![CDATA[<7]]>" + close, Expect::read },
            { "empty", "", Expect::refused },
        };
    }
}

// Runs the table twice, once under the project's root through three readers and once under the
// preset's root through the fourth, and compares only read against refused, plus the message where
// a reader gives one. It then times the same four readers on documents of two sizes, which catches
// work that grows with the square of the input.
TEST (OutsideDocumentReaders, XmlInputsAreRefusedOrReadInTimeByEveryReader)
{
    for (const auto& c : xmlCases ("VELMORA_STATE"))
    {
        SCOPED_TRACE (c.label);

        {
            SCOPED_TRACE ("document reader");
            const auto parsed = SafeXml::parse (c.bytes.data(), c.bytes.size());
            // Comparing two booleans checks both directions at once: a refused document that gets
            // through fails here, and so does a good one that is turned away.
            EXPECT_EQ (parsed.failed(), c.expect == Expect::refused) << parsed.error;
            // An empty reason is contained in every string, so cases without one, and those that
            // are read, pass this line whatever the message is.
            EXPECT_TRUE (parsed.error.contains (c.reason)) << parsed.error;

            if (! parsed.failed())
            {
                // The element is touched only after a successful parse, since a refusal need not
                // leave one behind.
                EXPECT_TRUE (parsed.element->hasTagName ("VELMORA_STATE"));
            }
        }

        {
            SCOPED_TRACE ("project");
            const auto loaded = ProjectFile::parse (c.bytes.data(), c.bytes.size(), "Hostile.vlmra");
            EXPECT_EQ (loaded.wasOk(), c.expect == Expect::read) << loaded.result.getErrorMessage();

            if (loaded.wasOk())
            {
                // A project that is read must still have its INSTRUMENT, which shows that the
                // content arrived and not just an empty tree of the right type.
                EXPECT_TRUE (loaded.tree.getChildWithName (IDs::INSTRUMENT).isValid());
            }
            else
            {
                // The name handed in with the bytes must come back in the message, so the user can
                // tell which document was refused.
                EXPECT_TRUE (loaded.result.getErrorMessage().contains ("Hostile.vlmra"));
            }
        }

        {
            SCOPED_TRACE ("host state");
            // The same wrapping as in xmlReaders(), here with the outcome checked. For the empty
            // case the length is 1 and the block has 9 bytes: the header is sound, and the refusal
            // has to come from the text inside.
            juce::MemoryOutputStream block;
            block.write ("VC2!", 4);
            block.writeInt ((int) c.bytes.size() + 1);
            block.write (c.bytes.data(), c.bytes.size());
            block.writeByte (0);
            const auto parsed = SafeXml::parseBinaryXml (block.getData(), block.getDataSize());
            EXPECT_EQ (parsed.failed(), c.expect == Expect::refused) << parsed.error;
        }
    }

    // The preset reader has its own root element, so the cases are built again; under the
    // project's root a refusal could come from the wrong name alone. Only validity is compared
    // here, not a message.
    for (const auto& c : xmlCases ("FX_PRESET"))
    {
        SCOPED_TRACE (c.label);
        SCOPED_TRACE ("FX preset");
        const auto preset = FXPresetFile::parse (c.bytes.data(), c.bytes.size());
        EXPECT_EQ (preset.isValid(), c.expect == Expect::read);
    }

    // In time: ten times the siblings, the depth or the attributes cost each reader about ten
    // times as much, not a hundred, as going back over what was read for each new element would.
    // A reader that hangs outright is stopped by the test's own time limit.
    struct Growing
    {
        const char* label;
        // The larger of the two sizes; the smaller document is made with a tenth of it.
        int size;
        std::function<std::string (const std::string& root, int n)> make;
    };

    // The nested case passes nested() itself, whose parameters already match `make`. The larger
    // nested and attribute documents are ones that must be refused, so the time to reach a refusal
    // is measured as well as the time to read.
    const Growing growing[] = {
        { "siblings", 100000, [] (const std::string& root, int n) { return "<" + root + "><INSTRUMENT/>" + repeat ("<s/>", n) + "</" + root + ">"; } },
        { "nested elements, refused", 30000, nested },
        { "attributes, refused", 200000, [] (const std::string& root, int n)
          {
              // The names are numbered so that none repeats: XML forbids the same attribute twice
              // in one element, and a repeat would have the document refused for that instead of
              // for the count.
              std::string attributes;

              for (int i = 0; i < n; ++i)
                  attributes += "a" + std::to_string (i) + "=\"1\" ";

              return "<" + root + "><INSTRUMENT/><s " + attributes + "/></" + root + ">";
          } },
    };

    // Four readers by three kinds of document give twelve measurements, each with its own failure
    // text.
    for (const auto& reader : xmlReaders())
    {
        for (const auto& g : growing)
        {
            // Both documents are made before the measurement, so the time to build them is not
            // counted. For siblings these hold 10,000 and 100,000 elements.
            const auto small = g.make (reader.root, g.size / 10), large = g.make (reader.root, g.size);
            // The callback is told which size to read and does nothing else, so the result
            // reflects the reader alone.
            const auto growth = Velmora::Testing::growthBeyondLinear ([&] (bool big) { reader.read (big ? large : small); });
            EXPECT_LT (growth, Velmora::Testing::linearGrowthLimit) << reader.label << ", " << g.label;
        }
    }
}

// Takes the framework's writer as the reference: a tree is written by it, read by the module's
// reader and compared with the tree it came from. The second half checks what a tree of attributes
// cannot show, the order and the splitting of text between elements.
TEST (OutsideDocumentReaders, WhatIsReadMatchesWhatTheFrameworkWrites)
{
    // Attributes with every kind of escape, text, CDATA, a byte-order mark, a declaration and
    // a binary property: read back exactly as the framework's own writer wrote them.
    juce::ValueTree tree ("VELMORA_STATE");
    // A tab or line break that stands raw in an attribute is turned into a space by XML's rules,
    // so these come back only if they were written as character references and are decoded again.
    // The last two characters take two and four bytes in UTF-8.
    tree.setProperty ("text", juce::String (juce::CharPointer_UTF8 ("a < b & \"c\" 'd' \t\r\n \xc3\xa9 \xf0\x9f\x98\x80")), nullptr);
    // XML has no binary type: the framework writes such a property as base64 under a prefixed
    // attribute name, and the reading side has to undo both to give back the same three bytes.
    tree.setProperty ("blob", juce::var (juce::MemoryBlock ("\x01\x02\x03", 3)), nullptr);
    tree.appendChild (juce::ValueTree ("INSTRUMENT").setProperty ("n", 32, nullptr), nullptr);
    const auto xml = tree.createXml();
    // The byte-order mark is put on by hand, ahead of the XML declaration the framework writes, so
    // the reader has to step over it before it meets the declaration.
    const auto written = "\xef\xbb\xbf" + xml->toString().toStdString();

    const auto parsed = SafeXml::parse (written.data(), written.size());
    ASSERT_FALSE (parsed.failed()) << parsed.error;
    EXPECT_TRUE (SafeXml::toValueTree (*parsed.element).isEquivalentTo (tree))
        << SafeXml::toValueTree (*parsed.element).toXmlString() << tree.toXmlString();

    // Text, elements and CDATA in turn. The CDATA holds "<raw>", which must stay text, and the
    // line break and spaces before <c/> are white space alone.
    const auto mixed = SafeXml::parse (juce::String ("<r>one <b/> two <![CDATA[<raw>]]>\n  <c/></r>"));
    ASSERT_FALSE (mixed.failed()) << mixed.error;
    juce::StringArray children;

    // Flattens the children into one line, marking text with "text:", so that a single comparison
    // covers their kind, content and order.
    for (auto* child : mixed.element->getChildIterator())
        children.add (child->isTextElement() ? "text:" + child->getText() : child->getTagName());

    // The spaces around "one" and "two" are kept, the CDATA is a text child of its own and not
    // joined to " two ", and the white space before c leaves no child at all.
    EXPECT_EQ (children.joinIntoString ("|"), "text:one |b|text: two |text:<raw>|c");
}

// Three ways a DOCTYPE can point at a file: a general entity, a parameter entity and an external
// DTD. Each must be refused as a project, and none of the file's text may turn up in what is read.
TEST (OutsideDocumentReaders, FilesNamedByADoctypeAreNeverRead)
{
    Velmora::Testing::TempFolder temp;
    const auto secret = temp / "secret.txt";
    // The file really exists and holds a word found nowhere else in the documents, so a reader
    // that followed the reference would show it.
    ASSERT_TRUE (secret.replaceWithText ("SECRET"));

    // An external entity would pull the file in; a parameter entity would read it as a DTD.
    for (const auto& text : { "<!DOCTYPE r [<!ENTITY e SYSTEM \"" + secret.getFullPathName() + "\">]><VELMORA_STATE a=\"&e;\"><INSTRUMENT/></VELMORA_STATE>",
                              "<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + secret.getFullPathName() + "\"> %p;]><VELMORA_STATE><INSTRUMENT/></VELMORA_STATE>",
                              "<!DOCTYPE VELMORA_STATE SYSTEM \"" + secret.getFullPathName() + "\"><VELMORA_STATE a=\"&x;\"><INSTRUMENT/></VELMORA_STATE>" })
    {
        SCOPED_TRACE (text);
        const auto file = temp / "Hostile.vlmra";
        // The same file is written anew on each turn, so each form is loaded from disk as a user's
        // project would be, not from memory.
        ASSERT_TRUE (file.replaceWithText (text));

        const auto loaded = ProjectFile::load (file);
        EXPECT_FALSE (loaded.wasOk());
        EXPECT_FALSE (loaded.tree.isValid());
        // A second way in: whatever this reader returns for the file, an empty tree included, its
        // text must not hold the word.
        EXPECT_FALSE (SafeXml::readTree (file).toXmlString().contains ("SECRET"));
    }
}

// Goes through Expansion itself and not the XML reader, so it shows what becomes of good, odd and
// refused presets that lie side by side in one folder, and of metadata that is refused.
TEST (OutsideDocumentReaders, ExpansionFilesAreReadByTheCheckedReader)
{
    Velmora::Testing::TempFolder temp;
    const auto folder = Expansion::createExpansionFolder (temp.getFile(), "Pack", "Me", "1.0", "");
    const auto presets = folder.getChildFile (Expansion::k_presetsFolder);
    ASSERT_TRUE (presets.getChildFile ("Good.xml").replaceWithText ("<PRESET presetName=\"Good\"/>"));
    ASSERT_TRUE (presets.getChildFile ("Hang.xml").replaceWithText ("<PRESET><a> <?x?>y</a></PRESET>"));
    ASSERT_TRUE (presets.getChildFile ("Deep.xml").replaceWithText (nested ("PRESET", 30000)));
    const std::string broken ("<PRESET a=\"\xe2\x82\"/>");
    // Written as raw data because the bytes are not valid UTF-8 and should not pass through a
    // framework string on their way to the file.
    ASSERT_TRUE (presets.getChildFile ("Broken.xml").replaceWithData (broken.data(), broken.size()));

    Expansion expansion;
    ASSERT_TRUE (expansion.loadFromFolder (folder));
    juce::StringArray names;

    // A preset without a presetName adds an empty string here, so it still shows up in the joined
    // result.
    for (const auto& preset : expansion.loadAllPresets())
        names.add (preset[IDs::presetName].toString());

    // The hang case is valid XML: read, with its text left out of the tree.
    EXPECT_EQ (names.joinIntoString ("|"), "Good|");

    // Replaces the metadata of a folder that has just loaded, so the depth of this one file is
    // what makes the difference. A new Expansion is used, so nothing from the first load can carry
    // over.
    ASSERT_TRUE (folder.getChildFile (Expansion::k_metadataFile).replaceWithText (nested ("EXPANSION", 30000)));
    Expansion refused;
    EXPECT_FALSE (refused.loadFromFolder (folder));

    // Ten times the depth, in a preset or in the metadata, costs about as much: the depth is
    // refused where it passes the limit.
    juce::File packs[2];

    // Two packs that differ only in depth, 3,000 levels and 30,000; both are beyond what is
    // accepted, since neither may load below.
    for (int i = 0; i < 2; ++i)
    {
        const auto parent = temp / juce::String (i);
        ASSERT_TRUE (parent.createDirectory());
        packs[i] = Expansion::createExpansionFolder (parent, "Pack", "Me", "1.0", "");
        ASSERT_TRUE (packs[i].getChildFile (Expansion::k_presetsFolder).getChildFile ("Deep.xml").replaceWithText (nested ("PRESET", i == 0 ? 3000 : 30000)));
        ASSERT_TRUE (packs[i].getChildFile (Expansion::k_metadataFile).replaceWithText (nested ("EXPANSION", i == 0 ? 3000 : 30000)));
    }

    const auto growth = Velmora::Testing::growthBeyondLinear ([&] (bool deep)
    {
        // Made inside the callback, so each run starts from an empty object and cannot gain from
        // an earlier one.
        Expansion pack;
        EXPECT_FALSE (pack.loadFromFolder (packs[deep ? 1 : 0]));
        (void) pack.loadAllPresets();
    });
    EXPECT_LT (growth, Velmora::Testing::linearGrowthLimit);
}

// The JSON counterpart of the XML test: a table of outcomes, then timing on two sizes, then the
// types of the values that come out.
TEST (OutsideDocumentReaders, JsonInputsAreRefusedOrReadInTime)
{
    struct Case { const char* label; std::string text; Expect expect; const char* reason; };
    // The limits lie between neighbours: an integer too big for 64 bits is still read, even
    // -9223372036854775809, one below the smallest int64, while 1e400 is refused because a double
    // ends near 1.8e308. In the surrogate case the doubled backslash leaves the escape itself in
    // the JSON, so the bytes are valid UTF-8 and only the decoded character is wrong.
    const Case cases[] = {
        { "100,000 open brackets", repeat ("[", 100000), Expect::refused, "nested deeper" },
        { "100,000 nested objects", repeat ("{\"a\":", 100000) + "1" + repeat ("}", 100000), Expect::refused, "nested deeper" },
        { "200 nested arrays", repeat ("[", 200) + repeat ("]", 200), Expect::read, "" },
        { "an integer past int64", "{\"n\": 99999999999999999999999999}", Expect::read, "" },
        { "a negative integer past int64", "[-9223372036854775809]", Expect::read, "" },
        { "a number past double", "[1e400]", Expect::refused, "overflow" },
        { "invalid UTF-8 in a string", "{\"status\": \"\xe2\x82\"}", Expect::refused, "UTF-8" },
        { "invalid UTF-8 outside", "{\"status\": 1}\xff", Expect::refused, "" },
        { "a lone surrogate escape", "[\"\\ud800\"]", Expect::refused, "" },
        { "an empty key", "{\"\": 1}", Expect::refused, "empty key" },
        { "trailing garbage", "{} {}", Expect::refused, "" },
        { "a service answer", "{\"status\": \"error\", \"message\": \"disk \\u00e9 full\"}", Expect::read, "" },
        { "empty", "", Expect::refused, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        juce::var parsed;
        const auto result = SafeJson::parse (c.text.data(), c.text.size(), parsed);
        EXPECT_EQ (result.wasOk(), c.expect == Expect::read) << result.getErrorMessage();
        // A successful result has an empty message, which contains the empty reason that the cases
        // to be read carry.
        EXPECT_TRUE (result.getErrorMessage().contains (c.reason)) << result.getErrorMessage();
    }

    // In time: ten times the brackets, objects or members cost about ten times as much or less.
    struct Growing { const char* label; std::function<std::string (int n)> make; };
    // The brackets are never closed, while the objects are. The array is the case without depth: n
    // = 2 gives [1,1,1], the final 1 being there so that no comma is left before the bracket.
    const Growing growing[] = {
        { "open brackets", [] (int n) { return repeat ("[", n); } },
        { "nested objects", [] (int n) { return repeat ("{\"a\":", n) + "1" + repeat ("}", n); } },
        { "members of one array", [] (int n) { return "[" + repeat ("1,", n) + "1]"; } },
    };

    for (const auto& g : growing)
    {
        const auto small = g.make (10000), large = g.make (100000);
        const auto growth = Velmora::Testing::growthBeyondLinear ([&] (bool big)
        {
            const auto& text = big ? large : small;
            juce::var parsed;
            (void) SafeJson::parse (text.data(), text.size(), parsed);
        });
        EXPECT_LT (growth, Velmora::Testing::linearGrowthLimit) << g.label;
    }

    // Values come out as the framework's own parser makes them.
    juce::var parsed;
    // One document with a member for each kind of value. The escapes d83d and de00 are a surrogate
    // pair and must be joined into one character, U+1F600, not decoded as two.
    ASSERT_TRUE (SafeJson::parse (juce::String ("{\"i\": 7, \"l\": 5000000000, \"d\": 0.5, \"b\": true, \"n\": null, "
                                                "\"s\": \"\\u00e9\\ud83d\\ude00\", \"a\": [1, \"x\"], \"u\": 18446744073709551615}"),
                                  parsed).wasOk());
    EXPECT_TRUE (parsed["i"].isInt());
    // 5000000000 is past the int limit of 2147483647, so it must widen to 64 bits and not wrap.
    EXPECT_TRUE (parsed["l"].isInt64());
    EXPECT_EQ ((juce::int64) parsed["l"], 5000000000LL);
    EXPECT_EQ ((double) parsed["d"], 0.5);
    EXPECT_TRUE (parsed["b"].isBool());
    EXPECT_TRUE (parsed["n"].isVoid());
    EXPECT_EQ (parsed["s"].toString(), juce::String (juce::CharPointer_UTF8 ("\xc3\xa9\xf0\x9f\x98\x80")));
    EXPECT_EQ (parsed["a"].size(), 2);
    // 18446744073709551615 is 2^64 - 1, past the int64 limit, so it comes out as a double.
    EXPECT_TRUE (parsed["u"].isDouble());
    EXPECT_EQ (juce::JSON::toString (parsed["a"], true), "[1, \"x\"]");
}

// The result is the index where the first bad sequence starts, or -1 when the bytes are all valid.
TEST (OutsideDocumentReaders, Utf8CheckFindsTheFirstBadByte)
{
    // The size is given separately because a zero byte is valid UTF-8: "a\0b" has three bytes to
    // check, and strlen would stop after one.
    struct Case { const char* bytes; size_t size; juce::int64 bad; };
    // A bad sequence is reported at its lead byte: "ab" followed by e2 82 gives 2, not the end at
    // 4. c1 bf and e0 80 af are overlong, spelling 0x7f and 0x2f in too many bytes; f4 90 80 80
    // would be 0x110000, one past the last code point; ed bf bf is U+DFFF, a surrogate.
    const Case cases[] = {
        { "plain", 5, -1 },
        { "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", 9, -1 },
        { "ab\xe2\x82", 4, 2 },
        { "a\x80", 2, 1 },
        { "\xc1\xbf", 2, 0 },
        { "\xe0\x80\xaf", 3, 0 },
        { "\xf4\x90\x80\x80", 4, 0 },
        { "\xed\xbf\xbf", 3, 0 },
        { "ok\xf5", 3, 2 },
        { "a\0b", 3, -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Velmora::Utf8::findInvalid (c.bytes, c.size), c.bad) << juce::String::toHexString (c.bytes, (int) c.size);
}

TEST (OutsideDocumentReaders, Utf8DecodeGivesTextOnlyForValidBytes)
{
    // Overlong forms and Latin-1 bytes are what make the framework's strings write past their
    // block: they must never become a string.
    struct Case { const char* label; std::string bytes; std::optional<juce::String> expected; };
    // Nothing (nullopt) is kept apart from an empty string, which is a valid text. Decoding stops
    // at a zero byte, so the bad c0 after it is not judged and the result is "ab". The four-byte
    // form f0 8c b1 8b spells 0xcc4b, which fits in three bytes and is therefore overlong. In
    // Latin-1, e9 looks like the lead of a three-byte sequence, but "-" cannot continue one.
    const Case cases[] = {
        { "plain", "Pack", juce::String ("Pack") },
        { "two-byte letters", "Gr\xc3\xbcn", juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xbcn")) },
        { "empty", "", juce::String() },
        { "ends at a NUL byte", std::string ("ab\0\xc0\xaf", 4), juce::String ("ab") },
        { "four-byte overlong", "ol\xf0\x8c\xb1\x8b", std::nullopt },
        { "three-byte overlong", "\xe0\x80\xaf", std::nullopt },
        { "two-byte overlong", "\xc0\xaf", std::nullopt },
        { "Latin-1", "caf\xe9-\xe9t\xe9.wav", std::nullopt },
        { "cut short", "ab\xe2\x82", std::nullopt },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (Velmora::Utf8::decode (c.bytes.data(), c.bytes.size()), c.expected) << c.label;
        // The overload for a memory block must agree with the one for a pointer and a size.
        EXPECT_EQ (Velmora::Utf8::decode (juce::MemoryBlock (c.bytes.data(), c.bytes.size())), c.expected) << c.label;
    }

    // A null pointer counts as an empty text, not as an invalid one. The cast picks the overload
    // for C strings, as a bare nullptr does not say which type is meant.
    EXPECT_EQ (Velmora::Utf8::decode (static_cast<const char*> (nullptr)), juce::String());
    EXPECT_EQ (Velmora::Utf8::decode ("caf\xe9"), std::nullopt);
}

// Puts each invalid form into every place where these formats hold text, and leaves the rest of
// the document well-formed, so that the form is the only ground for refusal.
TEST (OutsideDocumentReaders, TextsThatAreNotUtf8AreRefusedByEveryModuleReader)
{
    // Each reader refuses a text holding one of these forms as it refuses any unreadable
    // document; the framework's own check lets the overlong forms in.
    const auto le32 = [] (std::string& out, std::uint32_t v) { for (int i = 0; i < 4; ++i) out += (char) (v >> (8 * i)); };

    // Lays out a record: the token, the numbers 1 and 2, then each text behind its length in
    // bytes, and a closing zero. "Name" and "Maker" give 30 bytes. The lengths are those of the
    // bad bytes, so the record stays consistent around them.
    const auto identityRecord = [&] (const std::string& name, const std::string& maker)
    {
        std::string record;
        le32 (record, VelmoraPluginInfo::Data::k_encryptionToken);
        le32 (record, 1);
        le32 (record, 2);
        le32 (record, (std::uint32_t) name.size());
        record += name;
        le32 (record, (std::uint32_t) maker.size());
        return record + maker + '\0';
    };

    // The binary tree form: a type, one property (its name, then a text value) and no children.
    const auto tree = [] (const std::string& type, const std::string& name, const std::string& value)
    {
        // A count is written as the number of its bytes, then the bytes, and zero as a single 0.
        // The value's size covers its type marker 05 and closing zero, hence + 2: tree ("T", "p",
        // "v") has 12 bytes with a size of 3. That size has one byte, so the value may have at
        // most 253.
        return type + '\0' + "\x01\x01" + name + '\0' + '\x01' + (char) (value.size() + 2) + '\x05' + value + '\0' + '\0';
    };

    {
        // A good tree must be read first: if the hand-made layout were wrong, the refusals below
        // would prove nothing about the text.
        const auto plain = tree ("T", "p", "v");
        // The false means the stream reads the caller's bytes without copying them, so the string
        // has to outlive it.
        juce::MemoryInputStream in (plain.data(), plain.size(), false);
        ASSERT_EQ (Dadaduzo::Chunks::readValueTree (in)["p"].toString(), "v") << "the tree form above is the framework's";
    }

    Velmora::Testing::TempFolder temp;

    for (const auto& form : Velmora::Testing::invalidUtf8Forms())
    {
        SCOPED_TRACE (form.label);
        const auto& bad = form.bytes;

        // The identity record: the plug-in's identity and the factory's keep their defaults.
        for (const auto& record : { identityRecord (bad, "Maker"), identityRecord ("Name", bad) })
        {
            const auto file = temp / "PluginInfo.dat";
            ASSERT_TRUE (file.replaceWithData (record.data(), record.size()));

            // Starts from defaults that differ from the record's values, so that anything taken
            // over would show. The record's other text is good, and even that must not be kept: a
            // record counts as a whole or not at all.
            VelmoraPluginInfo::Data data;
            data.init ("Velmora", "Thornquill", 7, 8);
            data.load (file);
            EXPECT_EQ (data.getPluginName(), "Velmora");
            EXPECT_EQ (data.getManufacturerName(), "Thornquill");
            // Still 7, neither the 1 nor the 2 that the record carries.
            EXPECT_EQ (data.getPluginID(), 7);

            VelmoraPluginInfo::FactoryFields fields { "VelmoraFX", "Your Company", 1, 2, "9.9.9" };
            juce::MemoryInputStream in (record.data(), record.size(), false);
            VelmoraPluginInfo::readFactoryIdentity (in, fields);
            EXPECT_EQ (fields.pluginName, "VelmoraFX");
            EXPECT_EQ (fields.manufacturerName, "Your Company");
        }

        // The container's instrument tree: in its type, a property's name or a text value.
        for (const auto& bytes : { tree ("T" + bad, "p", "v"), tree ("T", "p" + bad, "v"), tree ("T", "p", bad) })
        {
            // The check and the reader are tested apart, because a caller may use the reader
            // without asking the check first.
            EXPECT_FALSE (Dadaduzo::Chunks::isWellFormedValueTree (bytes.data(), bytes.size()));
            juce::MemoryInputStream in (bytes.data(), bytes.size(), false);
            EXPECT_FALSE (Dadaduzo::Chunks::readValueTree (in).isValid());
        }

        // A text file, also behind a byte-order mark and after a good line.
        const auto text = temp / "text.txt";

        for (const auto& content : { bad, "\xef\xbb\xbf" + bad, "line\r\n" + bad + "\r\n" })
        {
            ASSERT_TRUE (text.replaceWithData (content.data(), content.size()));
            EXPECT_EQ (Velmora::TextFile::read (text, 1024), std::nullopt);
        }

        // A string the framework made of such bytes, as it hands over a dropped file's path.
        const auto made = Velmora::Testing::stringHolding (bad);
        // A framework string can already hold such bytes, so strings that come from the framework
        // need this check too.
        EXPECT_FALSE (Velmora::Utf8::isValid (made));

        // A command line's words, as the program hands them to the framework.
        const char* const argv[] = { "velmora", "--a", bad.c_str(), "/b" };
        // Only the bad word is dropped; the others keep their order, and a closing null pointer
        // follows as in argv. The vectors hold pointers, so this compares addresses: the words
        // returned must be the caller's own, not copies.
        EXPECT_EQ (Velmora::Utf8::validArguments (4, argv), (std::vector<const char*> { argv[0], argv[1], argv[3], nullptr }));
    }
}

TEST (OutsideDocumentReaders, TextFilesReadAsTheFrameworkReadsThemOrNotAtAll)
{
    const auto utf8 = [] (const char* bytes) { return juce::String (juce::CharPointer_UTF8 (bytes)); };

    struct Case { const char* label; std::string bytes; std::optional<juce::String> expected; };
    // The limit is 64 bytes and counts as allowed: 64 are read, 65 give nothing. In UTF-16 the
    // pair d83d de00 becomes one character of four UTF-8 bytes, while d83d alone is refused. Some
    // literals are split because a hex escape takes in every hex digit after it, so "\xfe"
    // followed directly by "a" would be read as one number.
    const Case cases[] = {
        { "plain", "a=1\r\nb=0\r\n", juce::String ("a=1\r\nb=0\r\n") },
        { "UTF-8", "Gr\xc3\xbcn \xf0\x9f\x98\x80", utf8 ("Gr\xc3\xbcn \xf0\x9f\x98\x80") },
        { "UTF-8 behind a byte-order mark", "\xef\xbb\xbfGr\xc3\xbcn", utf8 ("Gr\xc3\xbcn") },
        { "UTF-16 little-endian", std::string ("\xff\xfe" "G\0r\0" "\xfc\0" "n\0" "\x3d\xd8\x00\xde", 14), utf8 ("Gr\xc3\xbcn\xf0\x9f\x98\x80") },
        { "UTF-16 big-endian", std::string ("\xfe\xff" "\0G\0r" "\0\xfc" "\0n", 10), utf8 ("Gr\xc3\xbcn") },
        { "UTF-16 with a lone surrogate", std::string ("\xff\xfe" "a\0" "\x3d\xd8" "b\0", 8), std::nullopt },
        { "UTF-16 cut inside a code unit", std::string ("\xff\xfe" "a\0" "b", 5), std::nullopt },
        { "ends at a NUL byte", std::string ("ab\0\xc0\xaf", 5), juce::String ("ab") },
        { "empty", "", juce::String() },
        { "a sequence cut short", "ab\xe2\x82", std::nullopt },
        { "a single Latin-1 byte", "\xe9", std::nullopt },
        { "as long as the limit", std::string (64, 'x'), juce::String (std::string (64, 'x')) },
        { "one byte past the limit", std::string (65, 'x'), std::nullopt },
    };

    Velmora::Testing::TempFolder temp;
    const auto file = temp / "text.txt";

    for (const auto& c : cases)
    {
        // Written by hand: the framework deletes a file it is asked to replace with no bytes.
        ASSERT_TRUE (file.deleteFile());
        // A framework output stream appends to a file that exists, which is why the file is
        // deleted first. The stream is a temporary, so it is flushed and closed at the end of this
        // statement, before the file is read.
        ASSERT_TRUE (juce::FileOutputStream (file).write (c.bytes.data(), c.bytes.size()));
        EXPECT_EQ (Velmora::TextFile::read (file, 64), c.expected) << c.label;
    }

    // A missing file gives nothing, unlike an empty file, which gives an empty string.
    EXPECT_EQ (Velmora::TextFile::read (temp / "missing.txt", 64), std::nullopt);
    EXPECT_EQ (Velmora::TextFile::read (temp.getFile(), 64), std::nullopt) << "a folder";

    // Line by line, each line on its own: the one that is not UTF-8 is nothing.
    const std::string lines ("\xef\xbb\xbf" "a=1\r\n" "b\xc0\xaf=1\n" "\n" "c=0\r" "d\n");
    ASSERT_TRUE (file.deleteFile());
    ASSERT_TRUE (juce::FileOutputStream (file).write (lines.data(), lines.size()));
    using Lines = std::vector<std::optional<juce::String>>;
    // All three line endings count, CR LF, LF and CR, and the mark is not part of the first line.
    // The empty line is kept as an empty string, the bad one is nothing, and the final line break
    // adds no sixth entry.
    EXPECT_EQ (Velmora::TextFile::readLines (file, 64), (Lines { juce::String ("a=1"), std::nullopt, juce::String(), juce::String ("c=0"), juce::String ("d") }));
    // The file has 21 bytes, so a limit of 8 refuses it as a whole and does not return the lines
    // that would fit.
    EXPECT_EQ (Velmora::TextFile::readLines (file, 8), std::nullopt);
    EXPECT_EQ (Velmora::TextFile::readLines (temp / "missing.txt", 64), std::nullopt);
}

TEST (OutsideDocumentReaders, NumbersInTextNeverOverflowTheConversion)
{
    // A tree read from a file holds its numbers as text; the framework's own conversion
    // overflows an int on long exponents and digit runs.
    struct Case { const char* text; double expected; };
    // Only a number too large for a double gives the fallback of -1. One too small becomes 0, and
    // a text without a number is 0 as well, not the fallback. Leading spaces are skipped and the
    // conversion stops at the first character that does not belong, so "  +12.5abc" is 12.5.
    const Case cases[] = {
        { "333333E33333333333333333333333", -1.0 },   // past a double: the fallback
        { "1e-33333333333333333333", 0.0 },
        { "99999999999999999999999999999999", 1.0e32 },
        { "  +12.5abc", 12.5 },
        { "-1e3", -1000.0 },
        { "abc", 0.0 },
        { "", 0.0 },
    };

    // The tolerance is relative: about 1e20 for 1e32, and exactly zero where 0 is expected.
    for (const auto& c : cases)
        EXPECT_NEAR (TreeValues::toDouble (juce::var (c.text), -1.0), c.expected, std::abs (c.expected) * 1.0e-12) << c.text;

    // A value beyond int is held at the largest int and does not wrap.
    EXPECT_EQ (TreeValues::toInt (juce::var ("99999999999999999999999")), std::numeric_limits<int>::max());
    // The fraction is cut off towards zero; rounding would give -5.
    EXPECT_EQ (TreeValues::toInt (juce::var ("-4.9")), -4);
}
}
