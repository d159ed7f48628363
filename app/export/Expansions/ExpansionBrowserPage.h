// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "export/Expansions/ExpansionBrowser.h"

#include "shell/Neighbours/ExpansionsPage.h"

#include <memory>

/** The expansion browser as the hub's Expansions page: the hub's choice callback hears every
    pack the browser selects. Message thread. */
class ExpansionBrowserPage final : public ExpansionsPage
{
public:
    ExpansionBrowserPage (ExpansionManager& manager, InstrumentParameters& instrumentParameters);

    juce::Component& getComponent() override { return browser; }
    ExpansionBrowser& getBrowser() noexcept { return browser; }

    /** The maker the program hands the hub. */
    static std::unique_ptr<ExpansionsPage> create (ExpansionManager& manager, InstrumentParameters& instrumentParameters);

private:
    ExpansionBrowser browser;

    JUCE_DECLARE_NON_COPYABLE (ExpansionBrowserPage)
};
