// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "designer/Modules/ModuleTreeItem.h"

#include "shell/Neighbours/ModuleBrowser.h"
#include "shell/Theme/AppTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The module tree on the left of the FX editor page: categories with their modules, the
    "Module Controls" property panel below the tree (filled by the page), and the selected
    module's identifier reported through `onModuleSelected`. Follows the application theme.
    The designer hands it to the page as the page's ModuleBrowser. Message thread.
*/
class DesignerModuleBrowser final : public ModuleBrowser,
                                    private ThemeChangeListener
{
public:
    DesignerModuleBrowser();
    ~DesignerModuleBrowser() override;

    void addModule (const juce::String& category, const juce::String& displayName,
                    const juce::String& moduleType) override;

    juce::TreeView& getTree() noexcept { return tree; }
    ModuleTreeItem& getRootItem() noexcept { return *root; }
    juce::PropertyPanel& getPropertyPanel() noexcept { return propertyPanel; }
    juce::Label& getHeaderLabel() noexcept { return headerLabel; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void themeChanged() override;
    void applyThemeColours();
    void reportSelection (const juce::String& identifier);

    juce::Label headerLabel { {}, "Components" };
    juce::TreeView tree;
    std::unique_ptr<ModuleTreeItem> root;
    juce::PropertyPanel propertyPanel { "Module Controls" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DesignerModuleBrowser)
};
