// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/EarlierExport.h"

#include "export/ExportOptions.h"

namespace EarlierExport
{
juce::StringArray findPublished (const juce::File& folder, const juce::String& pluginName, bool bundle, bool macOS)
{
    juce::StringArray names;

    if (bundle)
        names.add (pluginName + ExportManager::ExportOptions::bundleZipSuffix);

    if (macOS)
        names.add (pluginName + ExportManager::ExportOptions::macZipSuffix);

    names.add (pluginName + ExportManager::ExportOptions::dataFolderSuffix);

    juce::StringArray existing;

    for (const auto& name : names)
        if (folder.getChildFile (name).exists())
            existing.add (name);

    return existing;
}

juce::String describe (const juce::File& folder, const juce::StringArray& names)
{
    return folder.getFullPathName() + " already holds an earlier export of that name:\n\n"
           + names.joinIntoString ("\n") + "\n\nReplace it?";
}

void askInWindow (juce::Component* parent, const juce::String& title, const juce::String& message,
                  std::function<void (bool)> answer)
{
    auto options = juce::MessageBoxOptions()
                       .withIconType (juce::MessageBoxIconType::WarningIcon)
                       .withTitle (title)
                       .withMessage (message)
                       .withButton ("Replace")
                       .withButton ("Cancel")
                       .withAssociatedComponent (parent);

    // With two buttons the first answers 1 and the second (also Escape) 0.
    juce::AlertWindow::showAsync (options, [answer = std::move (answer)] (int result)
                                  {
                                      if (answer)
                                          answer (result == 1);
                                  });
}
}
