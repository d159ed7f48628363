// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginInfo/FactoryIdentityReader.h"
#include "PluginInfo/PluginInfo.h"
#include "Support/InvalidUtf8.h"
#include "Support/TestEnvironment.h"
#include "Utils/FileSizeLimits.h"
#include "Utils/InterruptedSaves.h"
#include "Utils/RegularFile.h"
#include "Utils/TraceFile.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <gtest/gtest.h>

#include <set>

namespace PluginInfoTests
{
using VelmoraPluginInfo::Data;

namespace
{
    // Shifts the value down a byte at a time and narrows, so the lowest byte comes first whatever
    // the machine's own byte order: 0x01020304 gives 04 03 02 01, and 0xfffffffe (the bits of -2)
    // gives fe ff ff ff.
    std::vector<std::uint8_t> le32 (std::uint32_t v)
    {
        return { std::uint8_t (v), std::uint8_t (v >> 8), std::uint8_t (v >> 16), std::uint8_t (v >> 24) };
    }

    // Joins the parts in the order given. A part written as { 0 } is a single zero byte, while {}
    // adds nothing, which is how the tables below spell a record with or without its final byte.
    std::vector<std::uint8_t> concat (std::initializer_list<std::vector<std::uint8_t>> parts)
    {
        std::vector<std::uint8_t> out;
        for (const auto& p : parts)
            out.insert (out.end(), p.begin(), p.end());
        return out;
    }

    // Takes the characters without the terminating zero, so a test that wants a zero byte in the
    // record has to add it itself.
    std::vector<std::uint8_t> bytesOf (const char* text)
    {
        return std::vector<std::uint8_t> (text, text + std::strlen (text));
    }

    // Uses one fixed name, so a second call with the same folder replaces the first file. The
    // folder has to outlive each use of the returned file.
    juce::File writeFile (const Velmora::Testing::TempFolder& folder, const std::vector<std::uint8_t>& bytes)
    {
        auto file = folder / "PluginInfo.dat";
        file.replaceWithData (bytes.data(), bytes.size());
        return file;
    }

    // Fills in known values before a load, so a test can tell fields taken from the file from
    // fields the load left alone.
    void setDefaults (Data& data)
    {
        data.init ("Velmora", "Thornquill", Data::fourCharCode ("Vlmo"), Data::fourCharCode ("Vlmo"));
    }
}

// Pins the written format byte for byte: marker, plug-in ID, manufacturer ID, each name behind its
// length, a zero byte, then the optional version. Changing the order or a width here means records
// already on disk no longer read back.
TEST (PluginInfo, RecordLayoutIsExact)
{
    struct Case { const char* label; const char* version; std::vector<std::uint8_t> tail; };
    const std::vector<Case> cases = {
        { "without a version: ends with the zero byte", "", {} },
        { "with a version: its length, text and a zero byte follow", "1.20.3", concat ({ le32 (6), bytesOf ("1.20.3"), { 0 } }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Data data;
        // The two IDs and the two name lengths differ, so fields written in the wrong order show
        // up. The negative ID checks that the sign bits survive: -2 has to appear as 0xfffffffe.
        data.init ("Ab", "Xyz", 0x01020304, -2, c.version);

        const auto expected = concat ({ le32 (Data::k_encryptionToken), le32 (0x01020304), le32 (0xfffffffe),
                                        le32 (2), bytesOf ("Ab"), le32 (3), bytesOf ("Xyz"), { 0 }, c.tail });
        EXPECT_EQ (data.getBinaryData(), expected);
        EXPECT_EQ (data.getVersion(), c.version);

        // The stream has to deliver the same bytes as getBinaryData(), with nothing added before
        // or after them.
        auto stream = data.createInputStream();
        juce::MemoryBlock streamed;
        stream->readIntoMemoryBlock (streamed);
        EXPECT_EQ (streamed.getSize(), expected.size());
        EXPECT_EQ (std::memcmp (streamed.getData(), expected.data(), expected.size()), 0);
    }
}

TEST (PluginInfo, WrittenRecordReadsBackTheSameFields)
{
    struct Case { const char* label; juce::String name; juce::String maker; std::int32_t pluginID; std::int32_t makerID;
                  juce::String version; juce::String versionRead; };
    const Case cases[] = {
        { "ascii", "Alpha", "Beta", 0x41626364, 0x01020304, "2.0.1", "2.0.1" },
        { "non-ascii", juce::String (juce::CharPointer_UTF8 ("Cl\xc3\xa9 \xe2\x99\xab")), juce::String (juce::CharPointer_UTF8 ("M\xc3\xbcller")), -1, 7,
          "10", "10" },
        { "empty names", "", "", 0, 0, "1.2.3.4", "1.2.3.4" },
        { "an older record without a version", "Alpha", "Beta", 1, 2, "", Data::legacyVersion },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Velmora::Testing::TempFolder folder;

        Data written;
        written.init (c.name, c.maker, c.pluginID, c.makerID, c.version);
        // The fixed part is five 4-byte words (marker, two IDs, two lengths) and one zero byte, 21
        // in all. A version adds its own length word and zero byte, 5 more. The first case gives
        // 21 + 5 + 4 + 5 + 5 = 40 bytes. Lengths count UTF-8 bytes, not characters, which the
        // non-ascii case depends on.
        EXPECT_EQ (written.getBinaryData().size(), 21u + c.name.getNumBytesAsUTF8() + c.maker.getNumBytesAsUTF8()
                                                      + (c.version.isEmpty() ? 0u : 5u + c.version.getNumBytesAsUTF8()));

        // Starting from the defaults makes the empty-names case meaningful: empty names in a valid
        // record have to replace the defaults, not leave them standing.
        Data read;
        setDefaults (read);
        read.load (writeFile (folder, written.getBinaryData()));

        EXPECT_EQ (read.getPluginName(), c.name);
        EXPECT_EQ (read.getManufacturerName(), c.maker);
        EXPECT_EQ (read.getPluginID(), c.pluginID);
        EXPECT_EQ (read.getManufacturerID(), c.makerID);
        EXPECT_EQ (read.getVersion(), c.versionRead);
        // The bytes after loading equal the bytes written, also for the record without a version:
        // getVersion() reports legacyVersion there, but that value must not find its way into the
        // record.
        EXPECT_EQ (read.getBinaryData(), written.getBinaryData());

        // The readers before the version stop at the zero byte after the names.
        VelmoraPluginInfo::ParsedRecord parsed;
        const auto& bytes = written.getBinaryData();
        // Cuts the record right after that zero byte, where the version tail would start. The
        // shortened record still has to parse, and the parser reports the absent version as empty
        // text; turning that into legacyVersion is left to its callers.
        ASSERT_TRUE (VelmoraPluginInfo::parseRecord (bytes.data(), 21u + c.name.getNumBytesAsUTF8() + c.maker.getNumBytesAsUTF8(), parsed));
        EXPECT_EQ (parsed.pluginName, c.name);
        EXPECT_EQ (parsed.version, "");
    }
}

TEST (PluginInfo, ARecordItsReaderWouldRefuseIsKnownBeforeItIsWritten)
{
    // The writer stores the names' bytes as they are; the reader takes only valid UTF-8.
    struct Case { std::string label; juce::String name, maker, version, message; };
    // An empty message stands for a record that may be written. The version case needs no odd
    // bytes: "1.0 beta" is valid text but not a valid version, so it gets a message of its own.
    std::vector<Case> cases { { "valid fields", "Alpha", juce::String::fromUTF8 ("M\xc3\xbcller"), "1.2.0", {} },
                              { "a version that is no version", "Alpha", "Beta", "1.0 beta",
                                "The version \"1.0 beta\" is no version. The identity record was not written." } };

    for (const auto& form : Velmora::Testing::textsNotUtf8())
    {
        // The string is made to hold the raw bytes of the form, while form.shown is the text
        // expected in the message, so the message itself can be displayed.
        const auto text = Velmora::Testing::stringHolding (form.bytes);
        const auto said = [&form] (const juce::String& field)
        {
            return field + " holds \"" + juce::String (form.shown) + "\", which is not valid UTF-8 text (it has a surrogate, an "
                   "overlong form or a byte of another encoding in it). The identity record was not written.";
        };

        // Each form goes into one name at a time with the other fields valid, so the message has
        // to name the field that is really at fault.
        cases.push_back ({ std::string ("a plug-in name with ") + form.label, text, "Beta", "1.0.0", said ("The plug-in name") });
        cases.push_back ({ std::string ("a manufacturer name with ") + form.label, "Alpha", text, "1.0.0", said ("The manufacturer name") });
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Data record;
        record.init (c.name, c.maker, 1, 2, c.version);
        EXPECT_EQ (record.checkReadsBack().getErrorMessage(), c.message);

        VelmoraPluginInfo::ParsedRecord parsed;
        const auto& bytes = record.getBinaryData();
        // Ties the check to the parser in both directions: a message appears exactly when the
        // record fails to parse or comes back with another version. The version is compared as
        // well because a bad one does not make a load fail in the tests below; it is just read as
        // absent.
        EXPECT_EQ (VelmoraPluginInfo::parseRecord (bytes.data(), bytes.size(), parsed) && parsed.version == c.version,
                   c.message.isEmpty()) << "the check is the reader's verdict";
    }
}

// Loading is all or nothing. Most of these records hold readable codes 1 and 2 before the damage,
// and even those must not replace the default IDs.
TEST (PluginInfo, DamagedRecordsLeaveTheDefaults)
{
    const auto marker = le32 (Data::k_encryptionToken);
    const auto codes = concat ({ le32 (1), le32 (2) });

    struct Case { const char* label; std::vector<std::uint8_t> bytes; };
    // The lengths near the top of the 32-bit range catch bounds checks that add before comparing.
    // With an empty name the manufacturer text would start at byte 20, and 20 + 0xfffffffc wraps
    // to 16, which looks as if it fitted into the 21-byte file. The record with no room for a
    // manufacturer length is exactly 20 bytes long, so a test of the minimum size alone lets it
    // through.
    const std::vector<Case> cases = {
        { "empty", {} },
        { "19 bytes", std::vector<std::uint8_t> (19, 0) },
        { "foreign marker", concat ({ le32 (0xdeadbeef), codes, le32 (0), le32 (0), { 0 } }) },
        { "name length past the end", concat ({ marker, codes, le32 (50), bytesOf ("abcd"), le32 (0) }) },
        { "huge name length", concat ({ marker, codes, le32 (0xffffffff), le32 (0), { 0 } }) },
        { "manufacturer length past the end", concat ({ marker, codes, le32 (1), bytesOf ("A"), le32 (10), bytesOf ("Bx") }) },
        { "huge manufacturer length", concat ({ marker, codes, le32 (0), le32 (0xfffffffc), { 0 } }) },
        { "no room for the manufacturer length", concat ({ marker, codes, le32 (4), bytesOf ("ABCD") }) },
        { "name that is not UTF-8", concat ({ marker, codes, le32 (2), { 0xbe, 0x4d }, le32 (1), bytesOf ("B"), { 0 } }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Velmora::Testing::TempFolder folder;

        Data data;
        setDefaults (data);
        data.load (writeFile (folder, c.bytes));

        EXPECT_EQ (data.getPluginName(), "Velmora");
        EXPECT_EQ (data.getManufacturerName(), "Thornquill");
        EXPECT_EQ (data.getPluginID(), Data::fourCharCode ("Vlmo"));
        EXPECT_EQ (data.getManufacturerID(), Data::fourCharCode ("Vlmo"));
    }
}

// Whatever follows the manufacturer name is optional: damage there costs the version only, and the
// names and codes are still taken. This is the opposite of damage inside the names, which rejects
// the whole record.
TEST (PluginInfo, MinimalAndPaddedRecordsLoad)
{
    const auto marker = le32 (Data::k_encryptionToken);

    // Stops right after the manufacturer name, without the zero byte, so each case can append its
    // own ending.
    const auto names = concat ({ marker, le32 (5), le32 (6), le32 (1), bytesOf ("N"), le32 (1), bytesOf ("M") });

    struct Case { const char* label; std::vector<std::uint8_t> bytes; const char* name; const char* maker; const char* version; };
    // The first case is the shortest record that loads here: five words and no text. In the
    // trailing-bytes case only three bytes follow the zero byte, too few for a version length. The
    // 64 digits are all present in the file, so that version is refused for what it is and not for
    // a length past the end.
    const std::vector<Case> cases = {
        { "exactly 20 bytes, both names empty", concat ({ marker, le32 (5), le32 (6), le32 (0), le32 (0) }), "", "", Data::legacyVersion },
        { "trailing bytes ignored", concat ({ names, { 0, 1, 2, 3 } }), "N", "M", Data::legacyVersion },
        { "no final zero byte", names, "N", "M", Data::legacyVersion },
        { "a version", concat ({ names, { 0 }, le32 (3), bytesOf ("4.5") }), "N", "M", "4.5" },
        { "a version that is no version", concat ({ names, { 0 }, le32 (3), bytesOf ("4.x") }), "N", "M", Data::legacyVersion },
        { "a version length past the end", concat ({ names, { 0 }, le32 (9), bytesOf ("4.5") }), "N", "M", Data::legacyVersion },
        { "a version longer than a text field", concat ({ names, { 0 }, le32 (64), std::vector<std::uint8_t> (64, '1') }), "N", "M", Data::legacyVersion },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Velmora::Testing::TempFolder folder;

        Data data;
        setDefaults (data);
        data.load (writeFile (folder, c.bytes));

        EXPECT_EQ (data.getPluginName(), c.name);
        EXPECT_EQ (data.getManufacturerName(), c.maker);
        EXPECT_EQ (data.getPluginID(), 5);
        EXPECT_EQ (data.getManufacturerID(), 6);
        EXPECT_EQ (data.getVersion(), c.version);
    }
}

TEST (PluginInfo, LoadTracesEachStep)
{
    Velmora::Testing::TempFolder folder;
    const auto trace = Velmora::TraceFile::locate (Data::traceFileName);
    // Clears what earlier loads left in the trace, because the number of lines is compared exactly
    // below.
    trace.deleteFile();

    Data data;
    setDefaults (data);
    data.load (folder / "missing.dat");

    Data written;
    written.init ("Alpha", "Beta", 1, 2);
    data.load (writeFile (folder, written.getBinaryData()));

    const auto lines = juce::StringArray::fromLines (trace.loadFileAsString().trimEnd());
    // The load of the missing file gives the first two lines and stops there; the load of the
    // written record gives the other seven. The marker is traced before the fields, so a foreign
    // file can be recognised from the trace.
    const juce::StringArray expectedEndings {
        "Loading: " + (folder / "missing.dat").getFullPathName(),
        "ERROR: File does not exist",
        "Loading: " + (folder / "PluginInfo.dat").getFullPathName(),
        "File size: " + juce::String (written.getBinaryData().size()) + " bytes",
        "Token read: 0x" + juce::String::toHexString ((juce::int64) Data::k_encryptionToken),
        "Expected:   0x" + juce::String::toHexString ((juce::int64) Data::k_encryptionToken),
        "Read plugin name: Alpha",
        "Read manufacturer: Beta",
        "SUCCESS: Loaded PluginInfo.dat",
    };

    // Has to stop the test on a mismatch, since the loop indexes both lists with the same counter.
    ASSERT_EQ (lines.size(), expectedEndings.size());

    // Only the part after " - " is compared; what stands before it on a line is left open.
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_TRUE (lines[i].endsWith (" - " + expectedEndings[i])) << lines[i];

    // Splitting into lines accepts different line endings, so the carriage returns have to be
    // looked for in the raw text.
    EXPECT_TRUE (trace.loadFileAsString().contains ("\r\n"));
}

// The first character goes into the lowest byte and later ones above it: "Ab" is 0x41 + (0x62 <<
// 8) = 0x6241. A short text leaves the upper bytes zero, and characters after the fourth are
// ignored. The one text sets both IDs.
TEST (PluginInfo, TextCodeGivesBothCodesWithFirstLetterLowest)
{
    struct Case { const char* code; std::int32_t expected; };
    const Case cases[] = {
        { "Abcd", 0x64636241 },
        { "Ab", 0x00006241 },
        { "Abcdef", 0x64636241 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.code);
        Data data;
        data.init ("P", "M", juce::String (c.code));
        EXPECT_EQ (data.getPluginID(), c.expected);
        EXPECT_EQ (data.getManufacturerID(), c.expected);
    }
}

TEST (PluginInfo, VersionsAreNumbersSeparatedByDotsAndPackIntoOneCode)
{
    struct Case { const char* text; bool valid; std::int32_t code; };
    const Case cases[] = {
        { "1.0.0", true, 0x010000 },
        { "2.5.0", true, 0x020500 },
        { "3", true, 0x030000 },
        { "1.2.3.4", true, 0x010203 },
        { "10.300.7", true, 0x0aff07 },
        { "", false, 0 },
        { "1.", false, 0 },
        { ".1", false, 0 },
        { "1..2", false, 0 },
        { "1.2.3.4.5", false, 0 },
        { "v1.0", false, 0 },
        { "1.0 beta", false, 0 },
        { "123456", false, 0 },
        { "-1.0", false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (Data::isValidVersion (c.text), c.valid);
        EXPECT_EQ (Data::versionCode (c.text), c.code);
    }
}

TEST (PluginInfo, RandomCodesAreFourDistinctLetters)
{
    std::set<juce::String> seen;

    for (int i = 0; i < 200; ++i)
    {
        const auto code = Data::getRandomAUCode();
        ASSERT_EQ (code.length(), 4);
        std::set<juce::juce_wchar> letters;

        for (auto c : code)
        {
            EXPECT_TRUE ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) << code;
            letters.insert (c);
        }

        // A set drops repeats, so a size of four means no letter occurs twice. Upper and lower
        // case of one letter count as different here.
        EXPECT_EQ (letters.size(), 4u) << code;
        seen.insert (code);
    }

    // Four different letters out of 52 can be arranged in 52 * 51 * 50 * 49 = 6,497,400 ways, so
    // 200 even draws hardly ever repeat. The loose bound allows for chance and still catches a
    // generator stuck on a few codes.
    EXPECT_GT (seen.size(), 150u);
}

TEST (FactoryIdentityReader, ReadsRecordsSilentlyAndRefusesForeignOnes)
{
    using VelmoraPluginInfo::FactoryFields;
    const auto marker = le32 (Data::k_encryptionToken);

    Data good, versioned;
    good.init ("Alpha", "Beta", 11, 22);
    versioned.init ("Alpha", "Beta", 11, 22, "3.0.1");
    auto badVersion = versioned.getBinaryData();
    // The record ends with a zero byte, so the last character of the version sits two from the
    // end.
    badVersion[badVersion.size() - 2] = 'x'; // "3.0.x"
    auto brokenVersion = versioned.getBinaryData();
    // Counted from the end come the zero byte, '1', '.' and '0', so this overwrites the first dot
    // of "3.0.1".
    brokenVersion[brokenVersion.size() - 5] = 0xf4; // a lead byte whose followers are missing

    struct Case { const char* label; std::vector<std::uint8_t> bytes; FactoryFields expected; };
    // Each case starts from these values, and a refused record has to leave all five as they are,
    // the version included.
    const FactoryFields defaults { "VelmoraFX", "Your Company", 1, 2, "9.9.9" };
    const auto legacy = Data::legacyVersion;
    // A file that simply ends after the marker or after one code is accepted, and the fields it
    // lacks become empty or zero. A name that is not UTF-8 or a length past the end refuses the
    // whole record. The 1,048,576-byte name is really in the file with its length correct, so only
    // its size can be the reason for refusing it.
    const std::vector<Case> cases = {
        { "valid, without a version", good.getBinaryData(), { "Alpha", "Beta", 11, 22, legacy } },
        { "valid, with a version", versioned.getBinaryData(), { "Alpha", "Beta", 11, 22, "3.0.1" } },
        { "a version that is no version", badVersion, { "Alpha", "Beta", 11, 22, legacy } },
        { "a version that is not UTF-8", brokenVersion, { "Alpha", "Beta", 11, 22, legacy } },
        { "a name that is not UTF-8", concat ({ marker, le32 (1), le32 (2), le32 (2), { 0xbe, 0x4d }, le32 (1), bytesOf ("B") }), defaults },
        { "empty file", {}, defaults },
        { "foreign marker", concat ({ le32 (0x12345678), le32 (11), le32 (22) }), defaults },
        { "marker only", marker, { "", "", 0, 0, legacy } },
        { "one code only", concat ({ marker, le32 (9) }), { "", "", 9, 0, legacy } },
        { "name length past the end", concat ({ marker, le32 (1), le32 (2), le32 (1000), bytesOf ("x") }), defaults },
        { "huge manufacturer length", concat ({ marker, le32 (1), le32 (2), le32 (0), le32 (0xffffffff) }), defaults },
        { "name longer than any record", concat ({ marker, le32 (1), le32 (2), le32 (1u << 20), std::vector<std::uint8_t> (1u << 20, 'a'),
                                                  le32 (1), bytesOf ("M") }), defaults },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Velmora::Testing::TempFolder folder;
        FactoryFields fields = defaults;
        VelmoraPluginInfo::readFactoryIdentity (writeFile (folder, c.bytes), fields);

        EXPECT_EQ (fields.pluginName, c.expected.pluginName);
        EXPECT_EQ (fields.manufacturerName, c.expected.manufacturerName);
        EXPECT_EQ (fields.pluginCode, c.expected.pluginCode);
        EXPECT_EQ (fields.manufacturerCode, c.expected.manufacturerCode);
        EXPECT_EQ (fields.version, c.expected.version);
    }

    Velmora::Testing::TempFolder folder;
    FactoryFields fields = defaults;
    VelmoraPluginInfo::readFactoryIdentity (folder.getFile(), fields); // a folder, not a file
    EXPECT_EQ (fields.pluginName, "VelmoraFX");
}

// A plug-in's identity record is no document: whatever stands beside it, the copy of an
// interrupted save that counts included (the record marked, the copy whole at its name), both
// readers take the record itself, so nothing put beside a bundle's record gives the plug-in
// another identity. The same record read as a document says the save was interrupted.
TEST (PluginInfo, ARecordIsReadAsItIsWhateverStandsBesideIt)
{
    Velmora::Testing::TempFolder folder;
    Data written;
    written.init ("Alpha", "Beta", 11, 22, "3.0.1");
    const auto record = writeFile (folder, written.getBinaryData());
    const auto copy = folder / "PluginInfo (interrupted save).dat";
    // The copy holds no record at all, so a reader that turned to it could not come up with the
    // fields expected below.
    ASSERT_TRUE (copy.replaceWithText ("planted"));

    struct stat copyStatus {};
    ASSERT_EQ (::lstat (copy.getFullPathName().toRawUTF8(), &copyStatus), 0);
    // The mark is made from the copy's name and file status, so the copy has to exist, complete,
    // before this point.
    const auto mark = Velmora::FileReplacement::Mark::of (copy.getFileName().toStdString(), copyStatus).toValue();
    // Not every file system takes extended attributes. Where this fails, only the document check
    // is skipped; both readers are still tested with the copy beside the record.
    const auto marked = ::setxattr (record.getFullPathName().toRawUTF8(), Velmora::FileReplacement::markName, mark.data(), mark.size(), 0) == 0;

    if (marked)
    {
        // Shows that the mark really takes effect. Without this, the checks below could pass
        // merely because the mark was malformed and ignored.
        EXPECT_EQ (Velmora::Platform::readWholeFile (record, Velmora::FileSizeLimits::identityRecord, Velmora::Platform::Reading::document).outcome,
                   Velmora::Platform::WholeFile::Outcome::interrupted);
    }

    Data read;
    setDefaults (read);
    read.load (record);
    EXPECT_EQ (read.getPluginName(), "Alpha");
    EXPECT_EQ (read.getPluginID(), 11);
    EXPECT_EQ (read.getVersion(), "3.0.1");

    VelmoraPluginInfo::FactoryFields fields { "VelmoraFX", "Your Company", 1, 2, "9.9.9" };
    VelmoraPluginInfo::readFactoryIdentity (record, fields);
    EXPECT_EQ (fields.pluginName, "Alpha");
    EXPECT_EQ (fields.pluginCode, 11);
}
}
