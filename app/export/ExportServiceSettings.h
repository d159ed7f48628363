// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "export/ServerExportClient.h"

#include <juce_data_structures/juce_data_structures.h>

/** Where the export web service's address and bearer token come from: the program settings
    (keys "exportServiceUrl" and "exportServiceToken"), else the environment variables
    VELMORA_EXPORT_SERVICE_URL and VELMORA_EXPORT_SERVICE_TOKEN. Nothing is built in; with no
    address the web-service route is skipped.
*/
namespace ExportServiceSettings
{
    inline constexpr const char* urlKey = "exportServiceUrl";
    inline constexpr const char* tokenKey = "exportServiceToken";
    inline constexpr const char* urlVariable = "VELMORA_EXPORT_SERVICE_URL";
    inline constexpr const char* tokenVariable = "VELMORA_EXPORT_SERVICE_TOKEN";

    /** The service from the given settings (may be null), else from the environment. */
    ServerExportClient::Service load (const juce::PropertySet* programSettings);

    /** The service from the desktop program's own settings file, else from the environment.
        A settings file the checked XML reader refuses (one that is not UTF-8, say) counts as
        none, as does a variable that is not UTF-8. */
    ServerExportClient::Service loadFromProgramSettings();

    /** The desktop program's settings file: Thornquill/Velmora/Velmora.settings in the per-user
        application-data folder, and the options it is read with. */
    juce::File getProgramSettingsFile();
    juce::PropertiesFile::Options getProgramSettingsOptions();

    /** Where a user sets the address, for a message: the key in the settings file (its path
        with the home folder as "~"), or the variable. */
    juce::String whereTheAddressIsSet();
}
