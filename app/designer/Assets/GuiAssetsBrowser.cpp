// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Assets/GuiAssetsBrowser.h"
#include "designer/Assets/ComponentTreeBrowser.h"
#include "designer/Assets/FontPage.h"
#include "designer/Assets/ImagesBrowserPage.h"

#include "shell/Services/FileChooserService.h"

#include "Parameters/FileUtil.h"
#include "Utils/FolderListing.h"
#include "Utils/Platform.h"

// Assembles three pages into a tab strip and decides which folder the images page starts from. The
// constructor first makes the per-user folders, since getImagesRootFolder may fall back to them,
// then builds the pages, then adds them as tabs. The pages belong to the unique_ptr members; the
// tabs only point at them. Theme changes go through applyColours, which works on the tabs already
// added.
GuiAssetsBrowser::GuiAssetsBrowser (FileChooserService* chooser)
{
    ensureAssetFolders();
    AppTheme::get().addListener (this);

    if (chooser == nullptr)
    {
        ownChooser = FileChooserService::createNative();
        chooser = ownChooser.get();
    }

    componentsPage = std::make_unique<ComponentTreeBrowser>();
    imagesPage = std::make_unique<ImagesBrowserPage> (getImagesRootFolder(), *chooser);
    fontPage = std::make_unique<FontPage>();

    tabs.addTab ("Components", themeColour (ThemeColour::navigationBackground).darker (0.1f), componentsPage.get(), false);
    tabs.addTab ("Images", themeColour (ThemeColour::navigationBackground).darker (0.1f), imagesPage.get(), false);
    tabs.addTab ("Fonts", themeColour (ThemeColour::navigationBackground).darker (0.1f), fontPage.get(), false);
    applyColours();
    addAndMakeVisible (tabs);
    setOpaque (true);
}

GuiAssetsBrowser::~GuiAssetsBrowser()
{
    AppTheme::get().removeListener (this);
    // The pages are declared after tabs and so destroyed first, so the tabs must let go of them
    // here.
    tabs.clearTabs();
}

juce::File GuiAssetsBrowser::getUserAssetsFolder()
{
    using Velmora::Platform::Folder;
    return Velmora::Platform::getFolder (Folder::userApplicationData).getChildFile ("Velmora").getChildFile ("GuiAssets");
}

void GuiAssetsBrowser::ensureAssetFolders()
{
    const auto assets = getUserAssetsFolder();
    const auto images = assets.getChildFile ("Images");

    for (const auto& folder : { assets, images, assets.getChildFile ("Text"), assets.getChildFile ("User"),
                                images.getChildFile ("UI"), images.getChildFile ("Knobs"),
                                images.getChildFile ("Buttons"), images.getChildFile ("Backgrounds") })
        if (! folder.isDirectory())
            folder.createDirectory();
}

juce::File GuiAssetsBrowser::getImagesRootFolder()
{
    const auto programAssets = FileUtil::getAssetsFile();
    const auto base = programAssets.isDirectory() ? programAssets : getUserAssetsFolder();
    const auto images = base.getChildFile ("Images");

    // Sub-folders do not count: a freshly made per-user Images holds nothing else, so GuiAssets
    // itself is returned and the page starts with Images, Text and User side by side.
    if (! Velmora::Platform::listFolder (images, juce::File::findFiles).isEmpty())
        return images;

    return base;
}

void GuiAssetsBrowser::themeChanged()
{
    applyColours();
    // Redraws the pages on top as well; the font page reads its colours while painting and does
    // not listen to the theme itself.
    repaint();
}

void GuiAssetsBrowser::applyColours()
{
    // addTab stored each background as a plain colour, so a new theme has to be written in again.
    for (int i = 0; i < tabs.getNumTabs(); ++i)
        tabs.setTabBackgroundColour (i, themeColour (ThemeColour::navigationBackground).darker (0.1f));

    tabs.setColour (juce::TabbedComponent::outlineColourId, themeColour (ThemeColour::accent).withAlpha (0.5f));
}

void GuiAssetsBrowser::paint (juce::Graphics& g)
{
    g.fillAll (themeColour (ThemeColour::navigationBackground).darker (0.15f));
}

void GuiAssetsBrowser::resized()
{
    tabs.setBounds (getLocalBounds());
}
