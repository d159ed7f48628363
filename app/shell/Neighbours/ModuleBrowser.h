// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** What the FX editor page needs of the designer's tree of effect modules. The designer makes
    it (`GuiDesignerPage::createModuleBrowser`); the page owns it. Message thread only.
*/
class ModuleBrowser : public juce::Component
{
public:
    ~ModuleBrowser() override = default;

    /** Adds a module item under the top-level category item whose text equals `category`,
        adding that category (with an empty module type) at the end when there is none. */
    virtual void addModule (const juce::String& category, const juce::String& displayName,
                            const juce::String& moduleType) = 0;

    /** Raised by a click on any item with its module type (empty for a category item). */
    std::function<void (const juce::String& moduleType)> onModuleSelected;
};
