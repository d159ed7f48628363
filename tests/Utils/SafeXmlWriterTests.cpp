// SPDX-License-Identifier: GPL-3.0-or-later
// The checked XML writer: what it writes the checked reader gives back as it was, and a text
// the reader would not give back is named, with nothing written.
#include "Utils/SafeXml.h"
#include "Utils/SafeXmlWriter.h"

#include "Support/InvalidUtf8.h"
#include "Support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>

namespace SafeXmlWriterTests
{
using namespace Velmora::Testing;

namespace
{
    /** VELMORA_STATE > INSTRUMENT > PRESET, PRESET > LAYER > SAMPLE, SAMPLE. */
    std::unique_ptr<juce::XmlElement> project()
    {
        auto root = std::make_unique<juce::XmlElement> ("VELMORA_STATE");
        auto* instrument = root->createNewChildElement ("INSTRUMENT");
        instrument->setAttribute ("instrumentName", "Piano");
        instrument->createNewChildElement ("PRESET")->setAttribute ("presetName", "Low");
        // This second PRESET gives the tree siblings of the same name, which the error messages
        // must tell apart by number.
        auto* layer = instrument->createNewChildElement ("PRESET")->createNewChildElement ("LAYER");

        for (const auto* name : { "Kick.wav", "Snare.wav" })
            layer->createNewChildElement ("SAMPLE")->setAttribute ("sampleName", name);

        return root;
    }

    juce::XmlElement& secondSample (juce::XmlElement& root)
    {
        // Child indices start at zero, so 1 picks the second PRESET and the second SAMPLE. No step
        // is checked for null, so this chain has to follow any change to the tree built in
        // project().
        return *root.getChildByName ("INSTRUMENT")->getChildElement (1)->getChildByName ("LAYER")->getChildElement (1);
    }

    // Positions count from one and appear where siblings share a name: PRESET 2 and SAMPLE 2 carry
    // a number, while the single INSTRUMENT and LAYER do not.
    const juce::String samplePlace ("SAMPLE (VELMORA_STATE > INSTRUMENT > PRESET 2 > LAYER > SAMPLE 2)");
}

TEST (SafeXmlWriter, ATextTheReaderWouldNotGiveBackIsNamedAndNothingIsWritten)
{
    struct Case
    {
        std::string label;
        // The change is applied to a fresh tree for each case, so one broken text cannot hide
        // behind another.
        std::function<void (juce::XmlElement&)> change;
        juce::String named;   // the message names the text so
    };

    std::vector<Case> cases;

    // The bytes are copied into the lambda because it runs in a later loop, when the form it was
    // built from is out of scope.
    for (const auto& form : textsNotUtf8())
        cases.push_back ({ "a value with " + std::string (form.label),
                           [bytes = form.bytes] (juce::XmlElement& root) { secondSample (root).setAttribute ("sampleName", stringHolding (bytes)); },
                           "the attribute sampleName of " + samplePlace + " holds \"" + juce::String (form.shown) + "\", which is not valid UTF-8 text" });

    cases.push_back ({ "a control character, written as a reference XML does not allow",
                       [] (juce::XmlElement& root) { root.getChildByName ("INSTRUMENT")->setAttribute ("instrumentName", "Piano\x01"); },
                       "the attribute instrumentName of INSTRUMENT (VELMORA_STATE > INSTRUMENT) holds \"Piano\\x01\", whose character U+0001 XML does not allow" });
    // U+FFFE encodes as the well-formed UTF-8 bytes EF BF BE, so the encoding check alone would
    // let it through. XML still excludes the character, and the message shows both its bytes and
    // its number.
    cases.push_back ({ "U+FFFE",
                       [] (juce::XmlElement& root) { secondSample (root).setAttribute ("sampleName", juce::String::charToString ((juce::juce_wchar) 0xfffe)); },
                       "the attribute sampleName of " + samplePlace + " holds \"\\xEF\\xBF\\xBE\", whose character U+FFFE XML does not allow" });
    // The letter after the escape must not be a hexadecimal digit, or the compiler would read it
    // as part of \x02.
    cases.push_back ({ "a control character in a text",
                       [] (juce::XmlElement& root) { secondSample (root).addTextElement ("a\x02z"); },
                       "the text in " + samplePlace + " holds \"a\\x02z\", whose character U+0002 XML does not allow" });
    // A bad element name is located by its parent, because the element itself has no usable name
    // to put in the path.
    cases.push_back ({ "an element name that is no XML name",
                       [] (juce::XmlElement& root) { secondSample (root).createNewChildElement ("Knob 1"); },
                       "the element name \"Knob 1\" is no XML name (in VELMORA_STATE > INSTRUMENT > PRESET 2 > LAYER > SAMPLE 2)" });
    // The bytes ED A0 80 would decode to the surrogate U+D800, which UTF-8 does not permit, so
    // this is reported as invalid text rather than as a bad name.
    cases.push_back ({ "an element name with a surrogate",
                       [] (juce::XmlElement& root) { root.createNewChildElement (stringHolding ("IMG\xED\xA0\x80")); },
                       "the element name \"IMG\\xED\\xA0\\x80\" is not valid UTF-8 text (in VELMORA_STATE)" });
    // A leading digit is refused for attributes although the reader and writer accept it for
    // elements, as the 01_knob case in the next test shows.
    cases.push_back ({ "an attribute name that begins with a digit",
                       [] (juce::XmlElement& root) { secondSample (root).setAttribute ("1st", "x"); },
                       "the attribute name \"1st\" is no XML name (of " + samplePlace + ")" });
    cases.push_back ({ "elements nested deeper than the reader takes",
                       [] (juce::XmlElement& root)
                       {
                           auto* node = &root;

                           // The root is level 1, so adding maxDepth elements below it puts the
                           // last one at level 257, one past the limit of 256. The message
                           // shortens the long path in the middle.
                           for (int i = 0; i < SafeXml::maxDepth; ++i)
                               node = node->createNewChildElement ("N");
                       },
                       "N (VELMORA_STATE > N > N > ... > N > N > N > N) is nested deeper than 256 levels" });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        TempFolder folder;
        const auto file = folder / "Song.vlmra";
        // An existing file shows that a refused write neither replaces nor truncates what was
        // there.
        ASSERT_TRUE (file.replaceWithText ("the old file"));

        auto root = project();
        c.change (*root);

        // checkWritable returns the bare reason, and writeFile must give the same reason inside a
        // sentence that names the file.
        const auto checked = SafeXml::checkWritable (*root);
        EXPECT_TRUE (checked.failed());
        EXPECT_EQ (checked.getErrorMessage(), c.named);

        const auto written = SafeXml::writeFile (*root, file, Velmora::FileSizeLimits::projectFiles);
        EXPECT_EQ (written.getErrorMessage(), "Nothing was written to " + file.getFullPathName()
                                                  + " (a file there stays as it was): " + c.named + ".");
        EXPECT_EQ (file.loadFileAsString(), "the old file");
        EXPECT_EQ (folder.getFile().getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary file is left";
    }
}

TEST (SafeXmlWriter, WhatItWritesReadsBackAsItWas)
{
    // Raw tabs and line breaks in an attribute are turned into spaces by a conforming XML reader,
    // so that case needs them escaped on writing. In the name beyond ASCII, the final "e" is a
    // separate literal because it is a hexadecimal digit and would otherwise extend the \x9f
    // escape.
    const struct { const char* label; juce::String element, attribute, value; } cases[] = {
        { "plain text",                     "SAMPLE",   "sampleName", "Kick.wav" },
        { "markup characters",              "SAMPLE",   "sampleName", "a < b & \"c\" > 'd'" },
        { "tab, line feed, carriage return", "SAMPLE",  "sampleName", "one\ttwo\nthree\rfour" },
        { "letters beyond ASCII",           "SAMPLE",   "sampleName", juce::String::fromUTF8 ("M\xc3\xbcller \xe2\x82\xac \xf0\x9f\x8e\xb9") },
        { "a name beginning with a digit",  "01_knob",  "w",          "40" },
        { "names beyond ASCII",             juce::String::fromUTF8 ("Gr\xc3\xb6\xc3\x9f" "e"), juce::String::fromUTF8 ("h\xc3\xb6he"), "2" },
        { "a name with a colon",            "base64:x", "a:b",        "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        TempFolder folder;
        const auto file = folder / "Song.vlmra";

        auto root = project();
        root->createNewChildElement (c.element)->setAttribute (c.attribute, c.value);
        ASSERT_TRUE (SafeXml::writeFile (*root, file, Velmora::FileSizeLimits::projectFiles).wasOk());

        const auto read = SafeXml::parseFile (file);
        // This has to stop the test on failure, since the next line dereferences the element.
        ASSERT_FALSE (read.failed()) << read.error;
        // The whole tree is compared, not only the added element, and false means that the order
        // of attributes must match as well.
        EXPECT_TRUE (read.element->isEquivalentTo (root.get(), false));
    }
}
}
