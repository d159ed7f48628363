// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "canvas/ElementBase/DesignElement.h"

#include "GUI/VendorInfo.h"

class VVendorButton;

/** The design of a VENDORBUTTON node: the plug-in's "Info" button (`VVendorButton`) in the
    node's colours, with the vendor button's actions menu ("Vendor Button Actions:") and the
    undo step "Moving Vendor Button".

    In preview a click opens the vendor information window, as on the finished face: the
    vendor's name as its title and a link to the vendor's address. The address comes from the
    project file, so only web addresses are opened: one without a scheme gets "http://" in
    front, "http://" and "https://" are kept, any other scheme ("file:", "javascript:" ...) is
    refused: the window shows it as plain text that opens nothing, and the refusal is logged.
    It follows the preview only, and a right press also selects it. Message thread only; owned
    by the canvas.
*/
class VVendorButtonDesign final : public DesignElement
{
public:
    /** What the canvas hears from a vendor button. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void duplicateRequested (int compIndex) = 0;
    };

    explicit VVendorButtonDesign (const juce::ValueTree& node);
    ~VVendorButtonDesign() override;

    /** The registry's maker: a vendor button with the canvas as its listener. */
    static std::unique_ptr<DesignElement> make (const juce::ValueTree& node, GUIView& canvas);

    void addListener (Listener* listener)    { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    /** Rebuilds the button from the node and writes its bounds. */
    void update() override;
    void updateVendorButton() { update(); }

    /** Stores the flag (the canvas's preview); a change rebuilds the button. */
    void setInteractive (bool shouldBeInteractive) override;
    void applyCanvasModes (bool previewMode, bool testMode) override;

    void setVendorButtonIndex (int index) { setKindIndex (index); }

    /** Opens the vendor information window (replacing one opened before). */
    void launchVendorInfo();

    /** The inner button, or null before the first update. */
    VVendorButton* getButton() const;

    /** The vendor window and its link, once opened. */
    const VendorInfoPopup& getVendorInfo() const noexcept { return vendorInfo; }

protected:
    void nodePropertyChanged (const juce::Identifier& property) override;
    void sendDuplicateRequest (int compIndex) override;

private:
    juce::ListenerList<Listener> listeners;
    juce::String vendorName, vendorUrl;
    VendorInfoPopup vendorInfo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VVendorButtonDesign)
};
