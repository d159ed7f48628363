// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUI/VendorInfo.h"

#include <cstring>

namespace
{
    // Works byte by byte on the UTF-8 form, so one character can give several escapes: "é" becomes
    // "%C3%A9". "%" itself is left alone, which keeps escapes already in the text, such as "%20",
    // from being encoded twice.
    juce::String percentEncodeUnsafe (const juce::String& text)
    {
        static constexpr const char* unsafe = "\"$\\`<>^{|} ";
        juce::String result;
        const auto utf8 = text.toUTF8();

        for (auto* p = utf8.getAddress(); *p != 0; ++p)
        {
            // Where char is signed, byte 0xc3 would otherwise turn negative and toHexString would
            // yield "ffffffc3" instead of "c3".
            const auto byte = static_cast<unsigned char> (*p);

            if (byte <= 0x20 || byte >= 0x7f || std::strchr (unsafe, byte) != nullptr)
                result << '%' << juce::String::toHexString ((int) byte).paddedLeft ('0', 2).toUpperCase();
            else
                result << static_cast<char> (byte);
        }

        return result;
    }
}

namespace VendorLink
{
std::optional<juce::String> makeTarget (const juce::String& vendorUrl)
{
    const auto target = vendorUrl.startsWith ("http://") || vendorUrl.startsWith ("https://") ? vendorUrl
                                                                                              : "http://" + vendorUrl;
    return percentEncodeUnsafe (target);
}
}

//==============================================================================
LinkButton::LinkButton (const juce::String& vendorUrl)
    : target (VendorLink::makeTarget (vendorUrl))
{
    if (target.has_value())
    {
        hyperLink.setButtonText (*target);
        // createWithoutParsing keeps the encoded text as it is, whereas the plain URL constructor
        // would split off query parameters.
        hyperLink.setURL (juce::URL::createWithoutParsing (*target));
    }
    else
    {
        hyperLink.setButtonText (vendorUrl);
        hyperLink.setURL ({});
        hyperLink.setEnabled (false);
    }

    hyperLink.setFont (getLookAndFeel().getAlertWindowFont().withHeight (12.0f), false,
                       juce::Justification::centred);
    addAndMakeVisible (hyperLink);
    // Setting the size calls resized, so the link already has its 200 x 25 bounds when the window
    // takes this component in.
    setSize (300, 125);
}

LinkButton::~LinkButton() = default;

void LinkButton::resized()
{
    hyperLink.setBounds (getLocalBounds().reduced (50));
}

//==============================================================================
SafeAlertWindow::SafeAlertWindow (const juce::String& title, const juce::String& message,
                                  juce::MessageBoxIconType iconType, juce::Component* associatedComponent)
    : juce::AlertWindow (title, message, iconType, associatedComponent)
{
}

SafeAlertWindow::~SafeAlertWindow() = default;

//==============================================================================
VendorInfoPopup::VendorInfoPopup() = default;

VendorInfoPopup::~VendorInfoPopup() = default;

void VendorInfoPopup::launch (const juce::String& vendorName, const juce::String& vendorUrl,
                              juce::Component* associatedComponent)
{
    // The alert window does not own its custom component, so the window is deleted first, while
    // the link it shows still exists.
    window.reset();
    link.reset();

    window = std::make_unique<SafeAlertWindow> (vendorName, juce::String(),
                                                juce::MessageBoxIconType::InfoIcon, associatedComponent);
    link = std::make_unique<LinkButton> (vendorUrl);

    window->addCustomComponent (link.get());
    window->addButton ("Ok", 1, juce::KeyPress (juce::KeyPress::returnKey));

    // A later launch or this object's destruction can delete the window before the callback runs;
    // the safe pointer is then null.
    juce::Component::SafePointer<SafeAlertWindow> shown (window.get());
    // The final false leaves deletion to the unique_ptr; with true the framework would delete a
    // window that is still owned here.
    window->enterModalState (true, juce::ModalCallbackFunction::create ([shown] (int result)
    {
        if (shown != nullptr)
        {
            shown->exitModalState (result);
            shown->setVisible (false);
        }
    }), false);
}
