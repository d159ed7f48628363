// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

/** The vendor-information window that the face's "Info" button opens: an alert window titled
    with the vendor's name holding a link to the vendor's web site.

    The URL comes from the face's GUI tree, that is from a data file, so it is treated as
    outside input: only web links are ever opened (see VendorLink::makeTarget).
    Message thread only.
*/
namespace VendorLink
{
    /** The link to open for a vendor URL as stored: the URL unchanged when it starts with
        "http://" or "https://" (letter case counts), else "http://" in front of it, so only
        web links are ever opened ("file:///x" becomes "http://file:///x"). Characters that are
        not plain printable ASCII, and the characters " $ \ ` < > ^ { | } and space, are
        percent-encoded (UTF-8): the system's browser launcher may pass the link through a
        shell. Always holds a link. */
    std::optional<juce::String> makeTarget (const juce::String& vendorUrl);
}

/** A hyperlink to the vendor's site, centred in a 300 x 125 area with 50 px of space around
    it. A refused URL is shown as plain, disabled text that opens nothing. */
class LinkButton : public juce::Component
{
public:
    explicit LinkButton (const juce::String& vendorUrl);
    ~LinkButton() override;

    /** Whether a click opens anything. */
    bool opensLink() const noexcept { return target.has_value(); }

    const juce::HyperlinkButton& getHyperlink() const noexcept { return hyperLink; }

    void resized() override;

private:
    std::optional<juce::String> target;
    juce::HyperlinkButton hyperLink;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LinkButton)
};

/** An alert window that the framework also deletes at shutdown, so a window still open when
    the last user of the framework goes away cannot leak; its owner may delete it before. */
class SafeAlertWindow : public juce::AlertWindow,
                        private juce::DeletedAtShutdown
{
public:
    SafeAlertWindow (const juce::String& title, const juce::String& message,
                     juce::MessageBoxIconType iconType, juce::Component* associatedComponent = nullptr);
    ~SafeAlertWindow() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SafeAlertWindow)
};

/** Owns the vendor window and its link, at most one of each. Each launch deletes the previous
    pair and opens a new modal window; dismissing it (its "Ok" button or Return) hides it, and
    it stays owned here until the next launch or this object's destruction. */
class VendorInfoPopup
{
public:
    VendorInfoPopup();
    ~VendorInfoPopup();

    void launch (const juce::String& vendorName, const juce::String& vendorUrl,
                 juce::Component* associatedComponent);

    SafeAlertWindow* getWindow() const noexcept { return window.get(); }
    LinkButton* getLink() const noexcept { return link.get(); }

private:
    // Declared before the window so the window, which shows the link, goes first.
    std::unique_ptr<LinkButton> link;
    std::unique_ptr<SafeAlertWindow> window;

    JUCE_DECLARE_NON_COPYABLE (VendorInfoPopup)
};
