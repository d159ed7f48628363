// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/Expansions/ExpansionBrowserPage.h"

// Wraps the expansion browser as a page of the hub and passes each selection on to the choice
// callback the hub has set by then; create hands the page out as its base type.
ExpansionBrowserPage::ExpansionBrowserPage (ExpansionManager& manager, InstrumentParameters& instrumentParameters)
    : browser (manager, instrumentParameters)
{
    browser.onExpansionSelected = [this] (Expansion* chosen)
    {
        if (onExpansionChosen)
            onExpansionChosen (chosen);
    };
}

std::unique_ptr<ExpansionsPage> ExpansionBrowserPage::create (ExpansionManager& manager, InstrumentParameters& instrumentParameters)
{
    return std::make_unique<ExpansionBrowserPage> (manager, instrumentParameters);
}
