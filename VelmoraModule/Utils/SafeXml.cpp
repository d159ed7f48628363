// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/RegularFile.h"
#include "Utils/SafeXml.h"
#include "Utils/Utf8.h"

#include <expat.h>

#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

namespace SafeXml
{
namespace
{
/** The framework's own reader and writer accept element names that begin with a digit, "-" or
    ".", which XML does not; files the program saved hold such names (images named after
    their files). They are carried through expat under this prefix and given back their own
    name when the element is built. */
constexpr const char* leadMarker = "__velmoraLead__";
constexpr size_t leadMarkerLength = 15;

/** Why a document there is no memory for is refused. */
const char* const outOfMemory = "there is not enough memory to read it";

Parsed memoryFailure()
{
    Parsed parsed;
    parsed.error = outOfMemory;
    parsed.outOfMemory = true;
    return parsed;
}

bool needsLeadMarker (char c) noexcept { return (c >= '0' && c <= '9') || c == '-' || c == '.'; }

/** The text with the prefix before every element name that needs it; empty when none does.
    Comments, CDATA sections and processing instructions are passed over; '<' cannot appear
    anywhere else but in markup. */
std::string markLeadingNames (const char* data, size_t size)
{
    std::string marked;
    size_t copied = 0;

    const auto skipTo = [&] (size_t from, const char* end) -> size_t
    {
        const auto endLength = std::strlen (end);

        for (size_t i = from; i + endLength <= size; ++i)
            if (std::memcmp (data + i, end, endLength) == 0)
                return i + endLength;

        return size;
    };

    for (size_t i = 0; i + 1 < size; ++i)
    {
        if (data[i] != '<')
            continue;

        if (data[i + 1] == '!')
        {
            if (size - i >= 4 && std::memcmp (data + i, "<!--", 4) == 0)
                i = skipTo (i + 4, "-->") - 1;
            else if (size - i >= 9 && std::memcmp (data + i, "<![CDATA[", 9) == 0)
                i = skipTo (i + 9, "]]>") - 1;

            continue;
        }

        if (data[i + 1] == '?')
        {
            i = skipTo (i + 2, "?>") - 1;
            continue;
        }

        const auto nameStart = data[i + 1] == '/' ? i + 2 : i + 1;

        if (nameStart < size && needsLeadMarker (data[nameStart]))
        {
            marked.append (data + copied, nameStart - copied);
            marked.append (leadMarker, leadMarkerLength);
            copied = nameStart;
        }
    }

    if (copied == 0)
        return {};

    marked.append (data + copied, size - copied);
    return marked;
}

juce::String elementName (const XML_Char* name)
{
    if (std::strncmp (name, leadMarker, leadMarkerLength) == 0)
        name += leadMarkerLength;

    return juce::String::fromUTF8 (name);
}

/** One open element while the document is read: its children wait here and are attached in
    one pass when it closes (the framework's list appends walk the whole list each time). */
struct Frame
{
    std::unique_ptr<juce::XmlElement> element;
    std::vector<std::unique_ptr<juce::XmlElement>> children;
};

class Builder
{
public:
    /** `buildsElements` false: the document is read as it would be, to the same verdict, but
        nothing is built of it. */
    explicit Builder (bool buildsElements = true)
        : parser (XML_ParserCreate ("UTF-8")),
          building (buildsElements)
    {
        if (parser == nullptr)
            return;

        XML_SetUserData (parser, this);
        XML_SetElementHandler (parser, &Builder::startElement, &Builder::endElement);
        XML_SetCharacterDataHandler (parser, &Builder::characters);
        XML_SetCdataSectionHandler (parser, &Builder::startCdata, &Builder::endCdata);
        XML_SetEntityDeclHandler (parser, &Builder::entityDeclaration);
        XML_SetSkippedEntityHandler (parser, &Builder::skippedEntity);
        XML_SetStartDoctypeDeclHandler (parser, &Builder::doctype);
        XML_SetParamEntityParsing (parser, XML_PARAM_ENTITY_PARSING_NEVER);
    }

    ~Builder()
    {
        if (parser != nullptr)
            XML_ParserFree (parser);
    }

    /** Reads the document. `release`, when given, lets go of the caller's bytes as soon as the
        parser holds its own copy of them (it copies what it is given before it reads it), so
        a document read from a file is not held twice while it is built. */
    Parsed run (const char* data, size_t size, const std::function<void()>& release = {})
    {
        Parsed parsed;

        if (parser == nullptr)
            return memoryFailure();

        if (const auto bad = Velmora::Utf8::findInvalid (data, size); bad >= 0)
        {
            parsed.error = "the text is not valid UTF-8 (at byte " + juce::String (bad) + ")";
            return parsed;
        }

        // Fed in pieces, as expat counts lengths in int, but pieces as large as that allows:
        // an element cut by a piece is scanned again from its start with each piece that
        // follows, so a start tag of some hundred megabytes (an embedded picture) fed in small
        // pieces took time growing with the square of its length. A document within the
        // projects' limit, the largest of any document read, is one piece.
        constexpr size_t piece = size_t (1) << 30;
        static_assert (Velmora::FileSizeLimits::project <= piece);

        if (release != nullptr && size <= piece)
        {
            // Copied into the parser's buffer as it would copy it itself, and read from there.
            auto* buffer = XML_GetBuffer (parser, (int) size);

            if (buffer == nullptr)
                return memoryFailure();

            std::memcpy (buffer, data, size);
            release();

            if (XML_ParseBuffer (parser, (int) size, XML_TRUE) != XML_STATUS_OK)
                return failure();
        }
        else
        {
            size_t done = 0;

            do
            {
                const auto length = std::min (piece, size - done);
                const bool last = done + length == size;

                if (XML_Parse (parser, data + done, (int) length, last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK)
                    return failure();

                done += length;
            }
            while (done < size);
        }

        if (! sawRoot)
            parsed.error = "no document element";

        parsed.element = std::move (root);
        return parsed;
    }

private:
    static Builder& of (void* userData) { return *static_cast<Builder*> (userData); }

    /** Why the parser stopped: for want of memory, or where and why the document is refused. */
    Parsed failure() const
    {
        if (noMemory || XML_GetErrorCode (parser) == XML_ERROR_NO_MEMORY)
            return memoryFailure();

        Parsed parsed;
        parsed.error = "line " + juce::String ((juce::int64) XML_GetCurrentLineNumber (parser))
                     + ", column " + juce::String ((juce::int64) XML_GetCurrentColumnNumber (parser)) + ": "
                     + (refusal.isNotEmpty() ? refusal : juce::String (XML_ErrorString (XML_GetErrorCode (parser))));
        return parsed;
    }

    /** Runs a handler's work. Nothing may be thrown through expat's frames: a failed
        allocation stops the parser, and the document is refused for want of memory. */
    template <typename Work>
    static void guarded (void* userData, Work&& work) noexcept
    {
        auto& self = of (userData);

        if (self.noMemory)
            return;

        try
        {
            work (self);
        }
        catch (const std::bad_alloc&)
        {
            self.noMemory = true;
            XML_StopParser (self.parser, XML_FALSE);
        }
    }

    void refuse (const juce::String& why)
    {
        if (refusal.isEmpty())
            refusal = why;

        XML_StopParser (parser, XML_FALSE);
    }

    void flushText()
    {
        if (text.empty() || stack.empty())
            return;

        // Runs of whitespace alone are layout, as the framework's reader treats them.
        const bool onlySpace = text.find_first_not_of (" \t\r\n") == std::string::npos;

        if (! onlySpace || inCdata)
            stack.back().children.emplace_back (juce::XmlElement::createTextElement (
                juce::String::fromUTF8 (text.data(), (int) text.size())));

        text.clear();
    }

    void openElement (const XML_Char* name, const XML_Char** attributes)
    {
        if (refusal.isNotEmpty())
            return;

        flushText();

        if ((int) stack.size() >= maxDepth)
            return refuse ("elements are nested deeper than " + juce::String (maxDepth) + " levels");

        auto element = building ? std::make_unique<juce::XmlElement> (elementName (name)) : nullptr;
        int count = 0;

        for (auto** a = attributes; a[0] != nullptr; a += 2)
        {
            if (++count > maxAttributes)
                return refuse ("an element has more than " + juce::String (maxAttributes) + " attributes");

            if (element != nullptr)
                element->setAttribute (juce::Identifier (juce::String::fromUTF8 (a[0])), juce::String::fromUTF8 (a[1]));
        }

        stack.push_back ({ std::move (element), {} });
    }

    void closeElement()
    {
        // After a refusal expat may still close the element it refused.
        if (refusal.isNotEmpty() || stack.empty())
            return;

        flushText();

        auto frame = std::move (stack.back());
        stack.pop_back();
        sawRoot = sawRoot || stack.empty();

        if (! building)
            return;

        for (auto child = frame.children.rbegin(); child != frame.children.rend(); ++child)
            frame.element->prependChildElement (child->release());

        if (stack.empty())
            root = std::move (frame.element);
        else
            stack.back().children.push_back (std::move (frame.element));
    }

    static void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
    {
        guarded (userData, [&] (Builder& self) { self.openElement (name, attributes); });
    }

    static void XMLCALL endElement (void* userData, const XML_Char*)
    {
        guarded (userData, [] (Builder& self) { self.closeElement(); });
    }

    static void XMLCALL characters (void* userData, const XML_Char* s, int length)
    {
        guarded (userData, [&] (Builder& self)
        {
            if (! self.stack.empty() && self.building)
                self.text.append (s, (size_t) length);
        });
    }

    static void XMLCALL startCdata (void* userData)
    {
        guarded (userData, [] (Builder& self)
        {
            self.flushText();
            self.inCdata = true;
        });
    }

    static void XMLCALL endCdata (void* userData)
    {
        guarded (userData, [] (Builder& self)
        {
            self.flushText();
            self.inCdata = false;
        });
    }

    static void XMLCALL entityDeclaration (void* userData, const XML_Char*, int, const XML_Char*, int,
                                           const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*)
    {
        guarded (userData, [] (Builder& self) { self.refuse ("the document declares entities, which are not accepted"); });
    }

    static void XMLCALL doctype (void* userData, const XML_Char*, const XML_Char* systemId, const XML_Char* publicId, int)
    {
        if (systemId != nullptr || publicId != nullptr)
            guarded (userData, [] (Builder& self) { self.refuse ("the document names a DTD file, which is not read"); });
    }

    static void XMLCALL skippedEntity (void* userData, const XML_Char* name, int)
    {
        guarded (userData, [&] (Builder& self)
        {
            self.refuse ("the document refers to an undefined entity '" + juce::String::fromUTF8 (name) + "'");
        });
    }

    XML_Parser parser;
    const bool building;
    std::vector<Frame> stack;
    std::unique_ptr<juce::XmlElement> root;
    std::string text;
    bool sawRoot = false;
    bool inCdata = false;
    bool noMemory = false;
    juce::String refusal;
};
}

namespace
{
/** parse, check and parseFile: the text up to a zero byte, its element names
    marked where they need it, read by a builder that builds elements or not. With `release`,
    the bytes are let go of once the parser holds a copy of what it reads. */
Parsed readDocument (const void* data, size_t sizeInBytes, bool buildsElements, const std::function<void()>& release = {})
{
    const auto* bytes = static_cast<const char*> (data);

    if (bytes == nullptr)
        sizeInBytes = 0;
    else if (const auto* zero = static_cast<const char*> (std::memchr (bytes, 0, sizeInBytes)))
        sizeInBytes = (size_t) (zero - bytes);

    if (sizeInBytes == 0)
        return { nullptr, "the document is empty" };

    try
    {
        if (auto marked = markLeadingNames (bytes, sizeInBytes); ! marked.empty())
        {
            if (release != nullptr)
                release();

            return Builder (buildsElements).run (marked.data(), marked.size(), [&marked] { std::string().swap (marked); });
        }

        return Builder (buildsElements).run (bytes, sizeInBytes, release);
    }
    catch (const std::bad_alloc&)
    {
        return memoryFailure();
    }
}
}

Parsed parse (const void* data, size_t sizeInBytes)
{
    return readDocument (data, sizeInBytes, true);
}

Parsed parse (juce::MemoryBlock&& bytes)
{
    auto held = std::move (bytes);
    return readDocument (held.getData(), held.getSize(), true, [&held] { held.reset(); });
}

juce::Result check (const void* data, size_t sizeInBytes)
{
    const auto read = readDocument (data, sizeInBytes, false);
    return read.error.isEmpty() ? juce::Result::ok() : juce::Result::fail (read.error);
}

Parsed parse (const juce::String& text)
{
    const auto* utf8 = text.toRawUTF8();
    return parse (utf8, std::strlen (utf8));
}

Parsed parseFile (const juce::File& file, size_t maxBytes, Velmora::Platform::Reading reading)
{
    auto whole = Velmora::Platform::readWholeFile (file, maxBytes, reading);

    if (! whole.wasRead())
    {
        Parsed refused;
        refused.error = file.getFullPathName() + " " + whole.describeFailure();
        refused.outOfMemory = whole.outcome == Velmora::Platform::WholeFile::Outcome::outOfMemory;
        return refused;
    }

    auto parsed = parse (std::move (whole.bytes));

    if (parsed.failed())
        parsed.error = file.getFullPathName() + ": " + parsed.error;

    return parsed;
}

namespace
{
juce::ValueTree treeOf (const juce::XmlElement& element)
{
    if (element.isTextElement())
        return {};

    juce::ValueTree tree (element.getTagName());

    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        const auto& name = element.getAttributeName (i);
        const auto& value = element.getAttributeValue (i);

        // The framework writes a binary property as an attribute named "base64:" + its name,
        // in its own base-64 form, and reads it back so.
        if (name.startsWith ("base64:") && name.length() > 7)
        {
            juce::MemoryBlock block;

            if (block.fromBase64Encoding (value))
            {
                tree.setProperty (juce::Identifier (name.substring (7)), juce::var (std::move (block)), nullptr);
                continue;
            }
        }

        tree.setProperty (juce::Identifier (name), value, nullptr);
    }

    for (auto* child : element.getChildIterator())
        if (! child->isTextElement())
            tree.appendChild (treeOf (*child), nullptr);

    return tree;
}
}

juce::ValueTree toValueTree (const juce::XmlElement& element)
{
    try
    {
        return treeOf (element);
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }
}

juce::ValueTree readTree (const juce::File& file, juce::String* error)
{
    return readTree (file, Velmora::FileSizeLimits::project, error);
}

juce::ValueTree readTree (const juce::File& file, size_t maxBytes, juce::String* error, Velmora::Platform::Reading reading)
{
    auto parsed = parseFile (file, maxBytes, reading);
    juce::ValueTree tree;

    // A document's root is never a text element: only a want of memory makes no tree of it.
    if (! parsed.failed() && ! (tree = toValueTree (*parsed.element)).isValid())
    {
        parsed.error = file.getFullPathName() + ": " + outOfMemory;
        parsed.outOfMemory = true;
    }

    if (error != nullptr)
        *error = parsed.error;

    return tree;
}

Parsed parseBinaryXml (const void* data, size_t sizeInBytes)
{
    constexpr juce::uint32 magic = 0x21324356; // "VC2!"

    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return { nullptr, "not the framework's binary XML form" };

    const auto declared = (size_t) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (declared == 0)
        return { nullptr, "the document is empty" };

    return parse (juce::addBytesToPointer (data, 8), std::min (declared, sizeInBytes - 8));
}
}
