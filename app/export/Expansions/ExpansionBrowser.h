// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "export/Expansions/ExpansionCard.h"

#include "shell/Services/FileChooserService.h"
#include "shell/Theme/AppTheme.h"

#include "Parameters/Expansion.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class InstrumentParameters;

/** The Expansions page: the packs under the expansion manager's root as a column of cards,
    and "New Expansion", "Refresh", "Add Presets", "Open Folder" and "Delete".

    Clicking a card selects that pack: the manager's selected index follows, and once the click
    has been handled `onExpansionSelected` gets the pack (the hub applies it to the open
    project). The selection is a position: when the cards are rebuilt (the list changed,
    Refresh, presets added) every card shows unselected while the selected index and the
    enabled state of "Add Presets", "Open Folder" and "Delete" stay, so those act on the pack
    now at that position, and do nothing when none is there. A click enables them exactly when
    it selected a pack.
    Delete asks first, naming the pack, and then removes only that pack's folder; when the open
    project wears that pack, the question says so, and after the delete `onExpansionSelected`
    hears null, so that the project takes its own instrument and design back.

    "New Expansion" and "Add Presets" open their forms in dialog windows; creating and adding
    write synchronously and report any failure in an alert. The page keeps at most one dialog
    window and one alert of its own, and closes them when it goes.

    Works on the hub's manager and the open project's instrument parameters, both outliving
    the page. Message thread only.
*/
class ExpansionBrowser final : public juce::Component,
                               private ExpansionManager::Listener,
                               private ThemeChangeListener
{
public:
    ExpansionBrowser (ExpansionManager& manager, InstrumentParameters& instrumentParameters);
    ~ExpansionBrowser() override;

    /** Told the selected pack (null when its position names none any more), after the click. */
    std::function<void (Expansion*)> onExpansionSelected;

    /** Shows a folder in the system's file browser ("Open Folder"); tests replace it. */
    std::function<void (const juce::File&)> openFolder;

    /** The chooser for banner images; null goes back to the framework's own. Not owned. */
    void setFileChooser (FileChooserService* chooser) noexcept;

    void rebuildCards();
    void selectExpansion (int index);

    void showCreateDialog();
    void showAddPresetsDialog();

    /** Copies the presets at `presetIndices` (positions outside the list are skipped) with their
        samples, and the project's GUI as the skin when asked, into `pack`; rebuilds the cards
        and reports what could not be written. */
    void addPresetsToExpansion (Expansion* pack, const juce::Array<int>& presetIndices, bool includeGuiSkin);

    int getSelectedIndex() const noexcept { return selectedIndex; }
    const juce::OwnedArray<ExpansionCard>& getCards() const noexcept { return cards; }
    juce::Component& getCardsContent() noexcept { return content; }
    juce::Viewport& getViewport() noexcept { return viewport; }

    /** The page's button with that text, or null. */
    juce::TextButton* getButton (const juce::String& text);

    /** The open form's dialog window, or null. */
    juce::DialogWindow* getDialogWindow() const noexcept { return dialogWindow.getComponent(); }

    /** The open confirmation or report, or null. */
    juce::AlertWindow* getAlertWindow() const noexcept { return alertWindow.get(); }
    const juce::String& getAlertMessage() const noexcept { return alertMessage; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void expansionListChanged() override;
    void expansionLoaded (int) override {}
    void themeChanged() override;

    void layoutCards();
    void showSelection();
    Expansion* getSelectedPack() const;
    int indexOfPack (const juce::File& folder) const;
    int indexOfAppliedPack() const;

    void refresh();
    void openSelectedFolder();
    void confirmDelete();
    void deletePack (const juce::File& folder);
    bool createPack (const juce::String& name, const juce::String& author, const juce::String& version,
                     const juce::String& description, const juce::File& banner);

    void launchDialog (std::unique_ptr<juce::Component> form, const juce::String& title);
    static void closeDialog (juce::Component& form);

    void showReport (const juce::String& title, const juce::String& message);
    void showAlert (std::unique_ptr<juce::AlertWindow> alert, const juce::String& message,
                    std::function<void (int)> dismissed);

    ExpansionManager& manager;
    InstrumentParameters& instrumentParameters;

    juce::Label title { {}, "Expansions" };
    juce::TextButton newButton { "New Expansion" }, refreshButton { "Refresh" }, addPresetsButton { "Add Presets" },
                     openFolderButton { "Open Folder" }, deleteButton { "Delete" };
    juce::Viewport viewport;
    juce::Component content;
    juce::OwnedArray<ExpansionCard> cards;

    int selectedIndex = -1;

    std::unique_ptr<FileChooserService> ownChooser;
    FileChooserService* chooser = nullptr;
    juce::Component::SafePointer<juce::DialogWindow> dialogWindow;
    std::unique_ptr<juce::AlertWindow> alertWindow;
    juce::String alertMessage;
    int alertSerial = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExpansionBrowser)
};
