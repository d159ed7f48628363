// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/Neighbours/AssetBrowserPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The side panel on the left of the editor pages, titled "Assets / Components": it frames
    one content component at a time (not owned; the hub picks it on every page switch), has a
    "Hide" button that asks the owner to hide the panel, and an optional notice line that a
    page's panel is unfinished. Fixed dark colours. Message thread.
*/
class AssetBrowser final : public juce::Component,
                           public AssetBrowserPanel
{
public:
    explicit AssetBrowser (bool showBetaNotice);
    ~AssetBrowser() override;

    static const juce::String noticeText;

    /** Shows `newContent` (null for none). Another component replaces the current one, which
        is taken out of the panel but not deleted; the same one again is only made visible and
        repainted. */
    void setContent (juce::Component* newContent) override;
    juce::Component* getContent() const noexcept { return content; }

    /** Adds the notice line under the header or takes it away, and lays the panel out again. */
    void setShowBetaNotice (bool shouldShow);
    bool isShowingBetaNotice() const noexcept { return showBetaNotice; }

    // AssetBrowserPanel
    juce::Component& getComponent() override { return *this; }
    void setBetaNotice (bool shown) override { setShowBetaNotice (shown); }
    bool hasBetaNotice() const override { return showBetaNotice; }

    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    juce::Label& getNoticeLabel() noexcept { return noticeLabel; }
    juce::TextButton& getHideButton() noexcept { return hideButton; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void setUpNotice();

    juce::Label titleLabel { {}, "Assets / Components" };
    juce::Label noticeLabel;
    juce::TextButton hideButton { "Hide" };
    juce::Component* content = nullptr;
    bool showBetaNotice = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AssetBrowser)
};
