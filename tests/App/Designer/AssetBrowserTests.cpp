// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/AppTestSupport.h"
#include "App/DesktopMouse.h"
#include "Support/ImageFiles.h"

#include "designer/Panels/AssetBrowser.h"
#include "designer/Panels/FXAssetPanel.h"

#include <gtest/gtest.h>

namespace AssetBrowserTests
{
TEST (AssetBrowser, FramesOneContentBelowItsHeaderAndNotice)
{
    AssetBrowser panel (false);
    panel.setSize (300, 600);
    EXPECT_EQ (panel.getTitleLabel().getText(), "Assets / Components");
    EXPECT_EQ (panel.getTitleLabel().getBounds(), juce::Rectangle<int> (8, 0, 242, 28));
    EXPECT_EQ (panel.getHideButton().getBounds(), juce::Rectangle<int> (254, 4, 42, 20));

    juce::Component first, second;
    panel.setContent (&first);
    EXPECT_EQ (first.getParentComponent(), &panel);
    EXPECT_TRUE (first.isVisible());
    EXPECT_EQ (first.getBounds(), juce::Rectangle<int> (0, 28, 300, 572));

    // The notice pushes the content down by 32 px and gives the space back when it goes.
    panel.setShowBetaNotice (true);
    EXPECT_TRUE (panel.hasBetaNotice());
    EXPECT_EQ (panel.getNoticeLabel().getParentComponent(), &panel);
    EXPECT_EQ (panel.getNoticeLabel().getText(), AssetBrowser::noticeText);
    EXPECT_EQ (panel.getNoticeLabel().getBounds(), juce::Rectangle<int> (8, 30, 284, 28));
    EXPECT_EQ (first.getBounds(), juce::Rectangle<int> (0, 60, 300, 540));

    panel.setBetaNotice (false);
    EXPECT_EQ (panel.getNoticeLabel().getParentComponent(), nullptr);
    EXPECT_EQ (first.getBounds(), juce::Rectangle<int> (0, 28, 300, 572));

    // The same content again: made visible, not laid out again.
    first.setVisible (false);
    first.setBounds (1, 2, 3, 4);
    panel.setContent (&first);
    EXPECT_TRUE (first.isVisible());
    EXPECT_EQ (first.getBounds(), juce::Rectangle<int> (1, 2, 3, 4));

    // Another content takes its place; the first is taken out, not deleted.
    panel.setContent (&second);
    EXPECT_EQ (first.getParentComponent(), nullptr);
    EXPECT_EQ (second.getBounds(), juce::Rectangle<int> (0, 28, 300, 572));

    panel.setContent (nullptr);
    EXPECT_EQ (second.getParentComponent(), nullptr);
    EXPECT_EQ (panel.getContent(), nullptr);
}

TEST (AssetBrowser, HideAsksTheOwnerAndTheNoticeCanStartShown)
{
    AssetBrowser panel (true);
    DesignerTests::DesktopMouse mouse (panel, 300, 600);
    EXPECT_TRUE (panel.getNoticeLabel().isVisible());

    mouse.click (panel.getHideButton());   // no callback: nothing happens

    int hides = 0;
    panel.onToggleVisibility = [&] { ++hides; };
    mouse.click (panel.getHideButton());
    EXPECT_EQ (hides, 1);

    // The FX asset panel in the frame, as the FX editor page shows it.
    FXAssetPanel fxPanel;
    panel.setShowBetaNotice (false);
    panel.setContent (&fxPanel);
    AppTests::pumpMessages();
    Velmora::Testing::saveScreenshot (panel, "asset-browser-fx-panel.png");
    EXPECT_EQ (fxPanel.getBounds(), juce::Rectangle<int> (0, 28, 300, 572));
    panel.setContent (nullptr);
}
}
