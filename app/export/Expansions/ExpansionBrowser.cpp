// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/Expansions/ExpansionBrowser.h"

#include "export/Expansions/AddPresetsDialog.h"
#include "export/Expansions/CreateExpansionDialog.h"
#include "export/Expansions/ExpansionContentWriter.h"
#include "export/Expansions/ExpansionNames.h"

#include "GUI/DialogKeyboard.h"
#include "Parameters/Identifiers.h"
#include "Parameters/InstrumentParameters.h"
#include "Utils/Platform.h"
#include "Utils/RealPath.h"

namespace
{
    // Shows the manager's packs as cards and runs the actions on them: select, add presets, open
    // the folder, create and delete. The selection is held as an index, while work that waits for
    // a form or an alert remembers the pack's folder and looks its index up again when the answer
    // comes, because the list may have changed meanwhile. Forms live in a self-deleting dialog
    // window watched through a SafePointer; alerts are owned here and matched to their callbacks
    // by a serial number. Changes to the packs end in rebuildCards(), which discards all cards and
    // makes new ones.
    constexpr int cardHeight = 90;
    constexpr int cardPitch = 94;
    constexpr int scrollBarRoom = 10;
}

ExpansionBrowser::ExpansionBrowser (ExpansionManager& expansionManager, InstrumentParameters& parameters)
    : manager (expansionManager), instrumentParameters (parameters)
{
    title.setFont (juce::Font (20.0f));
    title.setColour (juce::Label::textColourId, AppTheme::get().getColour (ThemeColour::text));
    addAndMakeVisible (title);

    for (auto* button : { &newButton, &refreshButton, &addPresetsButton, &openFolderButton, &deleteButton })
        addAndMakeVisible (button);

    viewport.setViewedComponent (&content, false);
    addAndMakeVisible (viewport);

    // A default that callers can replace; openSelectedFolder() does nothing if it has been
    // replaced by an empty function.
    openFolder = [] (const juce::File& folder) { Velmora::Platform::openFolderInFileBrowser (folder); };
    // Null selects the page's own chooser, so `chooser` is set before the create form can
    // dereference it.
    setFileChooser (nullptr);

    AppTheme::get().addListener (this);
    manager.addListener (this);

    newButton.onClick        = [this] { showCreateDialog(); };
    refreshButton.onClick    = [this] { refresh(); };
    addPresetsButton.onClick = [this] { showAddPresetsDialog(); };
    openFolderButton.onClick = [this] { openSelectedFolder(); };
    deleteButton.onClick     = [this] { confirmDelete(); };

    // Nothing is selected yet; showSelection() enables these once a selected index names a pack.
    for (auto* button : { &addPresetsButton, &openFolderButton, &deleteButton })
        button->setEnabled (false);

    // The listener reports later changes, so packs the manager already holds need this first
    // build. The page has no size yet, so the cards get width 0 until resized() lays them out
    // again.
    rebuildCards();
}

// Listeners go first, so no notification reaches a page that is half torn down. The form's
// callbacks capture `this` unguarded, which is why its window is deleted here rather than left to
// close by itself. The alert's callback uses a SafePointer and finds the page gone.
ExpansionBrowser::~ExpansionBrowser()
{
    AppTheme::get().removeListener (this);
    manager.removeListener (this);

    // An open form works on this page; it goes with it.
    if (auto* window = dialogWindow.getComponent())
        delete window;

    alertWindow = nullptr;
    cards.clear();
}

// The page's own chooser is created the first time it is needed and then kept, even while another
// one is in use. A create form keeps a reference to the chooser it was opened with, so a replaced
// chooser must outlive a form that is still open.
void ExpansionBrowser::setFileChooser (FileChooserService* fileChooser) noexcept
{
    if (fileChooser == nullptr && ownChooser == nullptr)
        ownChooser = FileChooserService::createNative();

    chooser = fileChooser != nullptr ? fileChooser : ownChooser.get();
}

juce::TextButton* ExpansionBrowser::getButton (const juce::String& text)
{
    for (auto* button : { &newButton, &refreshButton, &addPresetsButton, &openFolderButton, &deleteButton })
        if (button->getButtonText() == text)
            return button;

    return nullptr;
}

//==============================================================================
void ExpansionBrowser::expansionListChanged()
{
    rebuildCards();
}

void ExpansionBrowser::themeChanged()
{
    // The title follows the palette: the look-and-feel's label colour suits only one of them.
    title.setColour (juce::Label::textColourId, AppTheme::get().getColour (ThemeColour::text));
    repaint();
}

// Everything is rebuilt rather than updated because each card is made with a pack pointer and a
// position, and a change in the list can invalidate both.
void ExpansionBrowser::rebuildCards()
{
    cards.clear();
    content.removeAllChildren();

    for (int i = 0; i < manager.getNumExpansions(); ++i)
    {
        auto* card = cards.add (new ExpansionCard (manager.getExpansion (i), i));
        card->onClick = [this] (int index) { selectExpansion (index); };
        card->onDoubleClick = [this] (int index)
        {
            // Selecting first sets `selectedIndex` at once, and the form opened next reads its
            // pack from there.
            selectExpansion (index);
            showAddPresetsDialog();
        };
        content.addAndMakeVisible (card);
    }

    // New cards show no selection; the selected index and the selection buttons stay as they
    // were, so they act on the pack now at that position (Delete and Add Presets name it).
    layoutCards();
}

// Cards are 90 high and start 94 apart, leaving a 4 pixel gap: three cards sit at 0, 94 and 188 in
// a content 282 high. Called both when the cards change and when the viewport's size does.
void ExpansionBrowser::layoutCards()
{
    const auto width = juce::jmax (0, viewport.getWidth() - scrollBarRoom);

    for (int i = 0; i < cards.size(); ++i)
        cards[i]->setBounds (0, cardPitch * i, width, cardHeight);

    content.setSize (width, cardPitch * cards.size());
}

// Stores the index even when it is out of range: then no card matches, the three selection buttons
// are disabled and the manager's own selection is left alone, but `onExpansionSelected` is still
// told.
void ExpansionBrowser::selectExpansion (int index)
{
    const auto valid = juce::isPositiveAndBelow (index, manager.getNumExpansions());
    selectedIndex = index;
    showSelection();

    if (valid)
        manager.selectExpansion (index);

    if (onExpansionSelected)
    {
        // Posted rather than called, so the card's click handler has returned first; a receiver
        // whose work rebuilds the cards would otherwise delete the card still handling the click.
        // The pack is looked up on delivery, so no pointer is held across the wait, and the
        // callback is tested again because it may have been cleared.
        juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<ExpansionBrowser> (this), index]
                                         {
                                             if (safeThis != nullptr && safeThis->onExpansionSelected)
                                                 safeThis->onExpansionSelected (safeThis->manager.getExpansion (index));
                                         });
    }
}

void ExpansionBrowser::showSelection()
{
    for (int i = 0; i < cards.size(); ++i)
        cards[i]->setSelected (i == selectedIndex);

    const auto valid = getSelectedPack() != nullptr;

    for (auto* button : { &addPresetsButton, &openFolderButton, &deleteButton })
        button->setEnabled (valid);
}

// The range check is needed because `selectedIndex` survives a rebuild. With index 3 selected and
// the list cut to three packs, 3 is no longer below the count and the result is null.
Expansion* ExpansionBrowser::getSelectedPack() const
{
    return juce::isPositiveAndBelow (selectedIndex, manager.getNumExpansions()) ? manager.getExpansion (selectedIndex) : nullptr;
}

// A folder identifies a pack across rescans, where both pointers and positions may change. Gives
// -1 when no listed pack has that folder.
int ExpansionBrowser::indexOfPack (const juce::File& folder) const
{
    for (int i = 0; i < manager.getNumExpansions(); ++i)
        if (auto* pack = manager.getExpansion (i); pack != nullptr && pack->expansionFolder == folder)
            return i;

    return -1;
}

//==============================================================================
void ExpansionBrowser::refresh()
{
    manager.rescan();

    // The manager stays silent when its root has gone, though it has dropped every pack: no
    // card may keep pointing at one.
    rebuildCards();
}

void ExpansionBrowser::openSelectedFolder()
{
    if (auto* pack = getSelectedPack(); pack != nullptr && openFolder)
        openFolder (pack->expansionFolder);
}

// The project tree is the parent of the instrument state. The record kept in it tells the manager
// which listed pack the project uses.
int ExpansionBrowser::indexOfAppliedPack() const
{
    const auto project = instrumentParameters.getInstrumentState().getParent();
    return manager.findRecordedExpansion (ExpansionManager::getExpansionRecord (project));
}

void ExpansionBrowser::confirmDelete()
{
    auto* pack = getSelectedPack();

    if (pack == nullptr)
        return;

    auto message = "Delete \"" + pack->name + "\" and all its files?\nThis cannot be undone.";

    // A pack was found above, so `selectedIndex` is a valid position here and a negative "not
    // found" result cannot equal it.
    if (indexOfAppliedPack() == selectedIndex)
        message << "\n\nThe open project uses \"" + pack->name + "\": its presets and skin are taken off the project, "
                   "and the project's own instrument and design are put back.";

    auto alert = std::make_unique<juce::AlertWindow> ("Delete Expansion", message, juce::MessageBoxIconType::WarningIcon, this);
    alert->addButton ("Delete", 1, juce::KeyPress (juce::KeyPress::returnKey));
    alert->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The pack named in the question is the one deleted, wherever the list has moved it since.
    showAlert (std::move (alert), message, [this, folder = pack->expansionFolder] (int result)
               {
                   if (result == 1)
                       deletePack (folder);
               });
}

// Runs after the question was answered, so the position is looked up afresh. If the pack has left
// the list meanwhile, nothing is deleted or reported and just the selection is cleared.
void ExpansionBrowser::deletePack (const juce::File& folder)
{
    const auto index = indexOfPack (folder);
    // Worked out before the delete, while the pack is still listed and its index can be compared.
    const auto applied = index >= 0 && indexOfAppliedPack() == index;
    // Cleared before the delete because later packs move up: with the second of three packs
    // deleted, index 1 would name the former third one.
    selectedIndex = -1;

    if (index >= 0 && ! manager.deleteExpansion (index))
        showReport ("Delete Expansion", "The folder " + folder.getFullPathName() + " could not be deleted.");

    // No card shows as selected; the selection buttons stay as they were and, with no pack
    // selected, do nothing.
    for (auto* card : cards)
        card->setSelected (false);

    // The project's presets and skin were that pack's, and its samples are gone with it: the
    // project takes its own instrument and design back (choosing no pack does that).
    if (applied && index >= 0 && onExpansionSelected)
        onExpansionSelected (nullptr);
}

//==============================================================================
void ExpansionBrowser::showCreateDialog()
{
    auto form = std::make_unique<CreateExpansionDialog> (*chooser);
    // Taken before the form is moved away. The callbacks that capture it are stored in the form
    // itself, so the pointer is valid whenever one of them runs.
    auto* dialog = form.get();

    dialog->onCreate = [this, dialog] (const juce::String& name, const juce::String& author, const juce::String& version,
                                       const juce::String& description, const juce::File& banner)
    {
        // A refused name leaves the form open, so the user can correct it.
        if (createPack (name, author, version, description, banner))
            closeDialog (*dialog);
    };
    dialog->onCancel = [dialog] { closeDialog (*dialog); };

    launchDialog (std::move (form), "Create New Expansion");
}

// Returns true once the pack exists, even if its banner could not be written. The form then
// closes, since pressing Create again would ask for a pack that is already there. False means that
// no pack was made and the reason has been reported.
bool ExpansionBrowser::createPack (const juce::String& name, const juce::String& author, const juce::String& version,
                                   const juce::String& description, const juce::File& banner)
{
    if (const auto check = ExpansionNames::checkPackName (name, manager.getExpansionsFolder()); check.failed())
    {
        showReport ("Create Expansion", check.getErrorMessage());
        return false;
    }

    juce::String error;
    auto* pack = manager.createExpansion (name, author, version, description, &error);

    if (pack == nullptr)
    {
        showReport ("Create Expansion", error);
        return false;
    }

    if (Velmora::Platform::isRegularFile (banner))
    {
        // A file that is no image leaves the pack without a banner, which its card shows.
        if (const auto written = ExpansionContentWriter::writeBanner (*pack, banner); written.failed())
            showReport ("Create Expansion", written.getErrorMessage());

        // Cards built while the pack was being created would predate the banner file, so they are
        // made again now that it has been written.
        rebuildCards();
    }

    return true;
}

void ExpansionBrowser::showAddPresetsDialog()
{
    auto* pack = getSelectedPack();

    if (pack == nullptr)
        return;

    auto form = std::make_unique<AddPresetsDialog> (pack, instrumentParameters);
    auto* dialog = form.get();

    // The folder is captured instead of the pack pointer, because a rescan while the form is open
    // can drop the pack object.
    dialog->onAdd = [this, dialog, folder = pack->expansionFolder] (const juce::Array<int>& presetIndices, bool includeGuiSkin)
    {
        if (const auto index = indexOfPack (folder); index >= 0)
            addPresetsToExpansion (manager.getExpansion (index), presetIndices, includeGuiSkin);
        else
            showReport ("Add Presets", "The expansion in " + folder.getFullPathName() + " is no longer listed; nothing was added.");

        closeDialog (*dialog);
    };
    dialog->onClose = [dialog] { closeDialog (*dialog); };

    launchDialog (std::move (form), "Add Presets to Expansion");
}

// Goes through the writer for each preset, then the skin, and gathers the problems into one
// report, so one failed preset does not stop the others. Each position is checked against the
// presets as they are now: if {0, 4} was chosen and four presets remain, 0 is written and 4 is
// skipped. A project without a GUI child adds no skin and reports nothing.
void ExpansionBrowser::addPresetsToExpansion (Expansion* pack, const juce::Array<int>& presetIndices, bool includeGuiSkin)
{
    if (pack == nullptr)
        return;

    ExpansionContentWriter writer (pack->expansionFolder);
    const auto presets = instrumentParameters.getAllPresets();

    for (const auto index : presetIndices)
        if (juce::isPositiveAndBelow (index, (int) presets.size()))
            writer.addPreset (presets[(size_t) index]->getPresetState());

    if (includeGuiSkin)
        if (const auto gui = instrumentParameters.getInstrumentState().getParent().getChildWithName (IDs::GUI); gui.isValid())
            writer.addGuiSkin (gui);

    // Done even when there were problems, so that the cards reflect whatever did get written.
    // `pack` is not used after this point.
    rebuildCards();

    if (! writer.getProblems().isEmpty())
        showReport ("Add Presets", writer.getProblems().joinIntoString ("\n"));
}

//==============================================================================
void ExpansionBrowser::launchDialog (std::unique_ptr<juce::Component> form, const juce::String& dialogTitle)
{
    // Deleted at once rather than asked to close, so two forms never exist side by side. The
    // SafePointer is null if the window has already closed itself.
    if (auto* previous = dialogWindow.getComponent())
        delete previous;

    juce::DialogWindow::LaunchOptions options;
    // Ownership of the form passes to the dialog window, so deleting the window also deletes the
    // form and its callbacks.
    options.content.setOwned (form.release());
    options.dialogTitle = dialogTitle;
    options.dialogBackgroundColour = juce::Colour (CreateExpansionDialog::backgroundArgb);
    options.componentToCentreAround = this;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    dialogWindow = options.launchAsync();

    if (auto* window = dialogWindow.getComponent())
        Velmora::DialogKeyboard::giveToFirstTextBox (*window);
}

// Finds the window through the form, not through `dialogWindow`, so it needs no page and closes
// the window that holds this very form. Leaving the modal state deletes the window later, not
// inside this call, so a form's own callback can safely end with it.
void ExpansionBrowser::closeDialog (juce::Component& form)
{
    // The window owns the form and deletes both once it has left its modal state.
    if (auto* window = form.findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (0);
}

// Return and Escape both press OK, and no action follows. Opening a report replaces an alert that
// is still showing.
void ExpansionBrowser::showReport (const juce::String& reportTitle, const juce::String& message)
{
    auto alert = std::make_unique<juce::AlertWindow> (reportTitle, message, juce::MessageBoxIconType::WarningIcon, this);
    alert->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
    showAlert (std::move (alert), message, nullptr);
}

// Shows one alert at a time and calls `dismissed` with its result, unless another alert has taken
// its place. `dismissed` may be empty.
void ExpansionBrowser::showAlert (std::unique_ptr<juce::AlertWindow> alert, const juce::String& message,
                                  std::function<void (int)> dismissed)
{
    // Replacing an open alert deletes it, which dismisses it with result 0.
    alertWindow = std::move (alert);
    alertMessage = message;
    // The callback of a replaced alert arrives after its successor is in place. If alert 1 gives
    // way to alert 2, the late callback carries serial 1, sees 2 and returns; without the check it
    // would take down the new alert and run the old action.
    const auto serial = ++alertSerial;

    alertWindow->enterModalState (true, juce::ModalCallbackFunction::create (
        [safeThis = juce::Component::SafePointer<ExpansionBrowser> (this), serial, dismissed = std::move (dismissed)] (int result)
        {
            if (safeThis == nullptr || safeThis->alertSerial != serial || safeThis->alertWindow == nullptr)
                return;

            // Taken out first: the action may open the next alert.
            const std::unique_ptr<juce::AlertWindow> finished = std::move (safeThis->alertWindow);
            // Cleared before the action runs, as clearing it afterwards would wipe the message of
            // an alert which that action opened.
            safeThis->alertMessage = {};

            if (dismissed)
                dismissed (result);
        }));
}

//==============================================================================
void ExpansionBrowser::paint (juce::Graphics& g)
{
    g.fillAll (AppTheme::get().getColour (ThemeColour::background));
}

void ExpansionBrowser::resized()
{
    auto area = getLocalBounds().reduced (12);
    // Cuts a strip from the top or the left and shrinks the rectangle it is given, so successive
    // calls move along the page. It takes no more than is left, down to an empty strip.
    const auto take = [] (juce::Rectangle<int>& from, int amount, bool fromTop = true)
    {
        return fromTop ? from.removeFromTop (juce::jmin (amount, from.getHeight()))
                       : from.removeFromLeft (juce::jmin (amount, from.getWidth()));
    };

    const auto titleRow = take (area, 36);
    title.setBounds (titleRow.withWidth (juce::jmin (200, titleRow.getWidth())));
    take (area, 4);

    auto buttons = take (area, 30);
    // A null button marks a gap. The row needs 508 pixels, or 532 with the margins; on a narrower
    // page the buttons at the right end shrink first, down to zero width.
    const std::pair<juce::TextButton*, int> row[] = { { &newButton, 120 }, { nullptr, 6 }, { &refreshButton, 80 },
                                                      { nullptr, 20 }, { &addPresetsButton, 100 }, { nullptr, 6 },
                                                      { &openFolderButton, 100 }, { nullptr, 6 }, { &deleteButton, 70 } };

    for (const auto& [button, width] : row)
    {
        const auto slot = take (buttons, width, false);

        if (button != nullptr)
            button->setBounds (slot);
    }

    take (area, 8);
    viewport.setBounds (area);
    // Card widths follow the viewport's width, so they are set after its new bounds.
    layoutCards();
}
