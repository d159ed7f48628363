// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ModuleInfoJson.h"

#include "PluginInfo/Vst3TextFields.h"

namespace ModuleInfoJson
{
namespace
{
    juce::String hex4 (std::uint32_t codeUnit)
    {
        return "\\u" + juce::String::toHexString ((int) codeUnit).toUpperCase().paddedLeft ('0', 4);
    }

    juce::String quoted (const juce::String& text) { return "\"" + escape (text) + "\""; }

    // `cid` and `category` go in unescaped, which holds because create() passes only hexadecimal
    // digits and fixed words. Names, vendor and version come from outside and go through quoted().
    juce::String classObject (const juce::String& cid, const juce::String& category, const juce::String& name,
                              const juce::String& vendor, int pluginType, const juce::String& version)
    {
        // Any type other than 0 counts as an effect.
        const auto isFx = pluginType != 0;
        const juce::String pad ("      ");

        juce::String out;
        out << "    {\n"
            << pad << "\"CID\": \"" << cid << "\",\n"
            << pad << "\"Category\": \"" << category << "\",\n"
            << pad << "\"Name\": " << quoted (name) << ",\n"
            << pad << "\"Vendor\": " << quoted (vendor) << ",\n"
            << pad << "\"Version\": " << quoted (version) << ",\n"
            << pad << "\"SDKVersion\": \"VST 3.8.0\",\n"
            << pad << "\"Sub Categories\": " << (isFx ? "[\"Fx\"]" : "[\"Instrument\", \"Synth\"]") << ",\n"
            << pad << "\"Class Flags\": " << (isFx ? 0 : 2) << ",\n"
            << pad << "\"Cardinality\": 2147483647,\n"
            << pad << "\"Snapshots\": []\n"
            << "    }";
        // Ends without a comma or line break: create() adds them, because JSON allows no comma
        // after the last class.
        return out;
    }
}

juce::String classIdString (std::uint32_t w1, std::uint32_t w2, std::uint32_t w3, std::uint32_t w4)
{
    juce::String out;

    // Each word is padded to eight digits, so leading zeros survive and the total stays 32: 0x1A
    // gives "0000001A". The cast to int keeps the bits, and toHexString() prints them without a
    // sign.
    for (auto word : { w1, w2, w3, w4 })
        out << juce::String::toHexString ((int) word).toUpperCase().paddedLeft ('0', 8);

    return out;
}

juce::String create (const juce::String& pluginName, const juce::String& companyName,
                     std::int32_t manufacturerCode, std::int32_t pluginCode, int pluginType,
                     const juce::String& version)
{
    // The signed codes are reread as unsigned with the same bits: -1 becomes 0xFFFFFFFF.
    const auto manufacturer = (std::uint32_t) manufacturerCode;
    const auto plugin = (std::uint32_t) pluginCode;
    // The two identifiers differ only in their second word. With the codes 0x41626364 and
    // 0x31323334 the component's is "ABCDEF019182FAEB4162636431323334".
    const auto componentId = classIdString (componentWords[0], componentWords[1], manufacturer, plugin);
    const auto controllerId = classIdString (controllerWords[0], controllerWords[1], manufacturer, plugin);

    // The factory's class names and vendor, cut as the plug-in cuts them to its fields.
    const auto className = juce::String::fromUTF8 (Velmora::cutToVst3TextField (pluginName).c_str());
    const auto vendor = juce::String::fromUTF8 (Velmora::cutToVst3TextField (companyName).c_str());

    juce::String out;
    out << "{\n"
        << "  \"Name\": " << quoted (pluginName) << ",\n"
        << "  \"Version\": " << quoted (version) << ",\n"
        << "  \"Factory Info\": {\n"
        << "    \"Vendor\": " << quoted (vendor) << ",\n"
        << "    \"URL\": \"\",\n"
        << "    \"E-Mail\": \"\",\n"
        << "    \"Flags\": { \"Unicode\": true, \"Classes Discardable\": false, \"Component Non Discardable\": false }\n"
        << "  },\n"
        << "  \"Classes\": [\n"
        << classObject (componentId, "Audio Module Class", className, vendor, pluginType, version) << ",\n"
        << classObject (controllerId, "Component Controller Class", className, vendor, pluginType, version) << "\n"
        << "  ]\n"
        << "}\n";
    return out;
}

juce::String escape (const juce::String& text)
{
    juce::String out;
    // Only a starting size: escapes can need more, and the string then grows.
    out.preallocateBytes (text.getNumBytesAsUTF8() + 8);

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = (std::uint32_t) *p;

        // Each `continue` moves on to the loop's next character, so one escaped here never reaches
        // the range tests below.
        switch (c)
        {
            case '\b': out << "\\b"; continue;
            case '\t': out << "\\t"; continue;
            case '\n': out << "\\n"; continue;
            case '\f': out << "\\f"; continue;
            case '\r': out << "\\r"; continue;
            case '"':  out << "\\\""; continue;
            case '\\': out << "\\\\"; continue;
            default: break;
        }

        if (c >= 32 && c <= 126)
            out << juce::String::charToString ((juce::juce_wchar) c);
        else if (c > 0xFFFF)
            out << hex4 (0xD800 + ((c - 0x10000) >> 10)) << hex4 (0xDC00 + ((c - 0x10000) & 0x3FF));
        else
            out << hex4 (c);
    }

    return out;
}
}
