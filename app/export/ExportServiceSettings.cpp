// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ExportServiceSettings.h"

#include "Utils/Platform.h"

namespace ExportServiceSettings
{
    ServerExportClient::Service load (const juce::PropertySet* programSettings)
    {
        ServerExportClient::Service service;

        const auto read = [programSettings] (const char* key, const char* variable)
        {
            if (programSettings != nullptr)
                if (const auto value = programSettings->getValue (key).trim(); value.isNotEmpty())
                    return value;

            return juce::SystemStats::getEnvironmentVariable (variable, {}).trim();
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

    ServerExportClient::Service loadFromProgramSettings()
    {
        const auto file = getProgramSettingsFile();

        if (! file.existsAsFile())
            return load (nullptr);

        juce::PropertiesFile settings (file, getProgramSettingsOptions());
        return load (&settings);
    }
}
