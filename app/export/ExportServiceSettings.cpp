// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ExportServiceSettings.h"

#include "Utils/Platform.h"
#include "Utils/RealPath.h"
#include "Utils/SafeXml.h"

namespace ExportServiceSettings
{
    // Looks up the export web service's address and token one value at a time, so one may come
    // from the settings and the other from the environment. loadFromProgramSettings turns the
    // settings file into a property set and hands it to load, which takes null when there is no
    // usable file. Nothing is cached: file and environment are read again at each call.
    ServerExportClient::Service load (const juce::PropertySet* programSettings)
    {
        ServerExportClient::Service service;

        const auto read = [programSettings] (const char* key, const char* variable)
        {
            // A key that is present but blank once trimmed falls through to the variable, just as
            // a missing key does.
            if (programSettings != nullptr)
                if (const auto value = programSettings->getValue (key).trim(); value.isNotEmpty())
                    return value;

            // A value that is not UTF-8 counts as none.
            return Velmora::Platform::getEnvironmentText (variable).trim();
        };

        service.baseUrl = read (urlKey, urlVariable);
        service.token = read (tokenKey, tokenVariable);
        return service;
    }

    juce::PropertiesFile::Options getProgramSettingsOptions()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "Velmora";
        options.filenameSuffix = ".settings";
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        return options;
    }

    juce::File getProgramSettingsFile()
    {
        return Velmora::Platform::getFolder (Velmora::Platform::Folder::userApplicationData)
                   .getChildFile ("Thornquill").getChildFile ("Velmora").getChildFile ("Velmora.settings");
    }

    juce::String whereTheAddressIsSet()
    {
        const auto file = getProgramSettingsFile();
        const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        const auto shown = file.isAChildOf (home) ? "~/" + file.getRelativePathFrom (home) : file.getFullPathName();
        return juce::String (urlKey) + " in " + shown + ", or " + urlVariable;
    }

    ServerExportClient::Service loadFromProgramSettings()
    {
        // Read by the checked reader, in the XML form the options above write (the framework's
        // own reader takes the file's bytes unchecked). A file it refuses counts as none.
        const auto file = getProgramSettingsFile();

        // A missing file ends here too, which leaves the environment as the only source.
        if (! Velmora::Platform::isRegularFile (file))
            return load (nullptr);

        const auto parsed = SafeXml::parseFile (file, Velmora::FileSizeLimits::settings);

        if (parsed.failed() || ! parsed.element->hasTagName ("PROPERTIES"))
            return load (nullptr);

        juce::PropertySet settings;

        for (auto* value : parsed.element->getChildWithTagNameIterator ("VALUE"))
        {
            // A value that was saved as XML sits in a child element and is kept as one line of
            // text; a plain one is in the `val` attribute. A VALUE without a name is passed over,
            // and of two with the same name the later one counts.
            const auto name = value->getStringAttribute ("name");
            const auto* inner = value->getFirstChildElement();

            if (name.isNotEmpty())
                settings.setValue (name, inner != nullptr ? inner->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                                          : value->getStringAttribute ("val"));
        }

        return load (&settings);
    }
}
