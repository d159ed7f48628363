// SPDX-License-Identifier: GPL-3.0-or-later
// Which pages the program has: the one query the navigation entries, the menus and the keys
// that lead to a page all follow, so a page that lands only changes its own answer here.
#include "shell/MainComponent.h"

#include "shell/Layout/AppNavigation.h"

bool MainComponent::isPageAvailable (int page) const noexcept
{
    switch (page)
    {
        case guiDesignerPage:  return guiDesigner != nullptr;
        case sampleEditorPage: return mappingEditor != nullptr;
        case fxEditorPage:     return fxEditor != nullptr;
        case synthEditorPage:  return synthEditor != nullptr;
        case expansionsPage:   return expansionBrowser != nullptr;
        case playgroundPage:   return playground != nullptr;
        default:               return true;
    }
}

void MainComponent::refreshPageAvailability()
{
    if (navigation != nullptr)
        for (auto page : { guiDesignerPage, sampleEditorPage, fxEditorPage, synthEditorPage, expansionsPage, playgroundPage })
            navigation->setPageAvailable (page, isPageAvailable (page));

    if (commandManager != nullptr)
        commandManager->commandStatusChanged();
}
