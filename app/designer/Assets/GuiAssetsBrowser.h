// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/Theme/AppTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ComponentTreeBrowser;
class FileChooserService;

/** The side browser of the GUI designer page: a tabbed component with the pages "Components"
    (the element-kind tree), "Images" (the image assets, with import and new folders) and
    "Fonts" (the system's typefaces). Everything on them is dragged onto the design canvas.

    Follows the application theme. Message thread only.
*/
class GuiAssetsBrowser final : public juce::Component,
                               private ThemeChangeListener
{
public:
    class ImagesBrowserPage;
    class FontPage;

    /** `chooser` answers the images page's "Import" (the platform's own when null). */
    explicit GuiAssetsBrowser (FileChooserService* chooser = nullptr);
    ~GuiAssetsBrowser() override;

    /** Creates, where missing, GuiAssets (Images with UI, Knobs, Buttons and Backgrounds; Text;
        User) below the folder Velmora of the per-user application data folder. */
    static void ensureAssetFolders();

    /** The program's assets folder when it exists, else GuiAssets; its Images sub-folder when
        that holds a file directly. */
    static juce::File getImagesRootFolder();

    /** The per-user folder GuiAssets. */
    static juce::File getUserAssetsFolder();

    juce::TabbedComponent& getTabs() noexcept { return tabs; }
    ComponentTreeBrowser& getComponentsPage() noexcept { return *componentsPage; }
    ImagesBrowserPage& getImagesPage() noexcept { return *imagesPage; }
    FontPage& getFontPage() noexcept { return *fontPage; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void themeChanged() override;
    void applyColours();

    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtTop };
    std::unique_ptr<ComponentTreeBrowser> componentsPage;
    std::unique_ptr<ImagesBrowserPage> imagesPage;
    std::unique_ptr<FontPage> fontPage;
    std::unique_ptr<FileChooserService> ownChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GuiAssetsBrowser)
};
