// SPDX-License-Identifier: GPL-3.0-or-later
// The layer list's row menu and rename popup. Both are asynchronous: their results act on the
// row as it was when they opened, and only while the list still exists.
#include "designer/Layers/LayerPanelContent.h"

#include "GUI/DialogKeyboard.h"

// Builds the row menu, carries out its choices and runs the rename popup. A context click reaches
// showLayerContextMenu, which copies the row and the group choices, shows the menu and later
// passes the result with those copies to handleContextMenuResult. Choices end in listener calls,
// except renaming, which opens the popup first and calls listeners once it is confirmed. The order
// of the group choices matters: a "Move to Group" item's id encodes its position in this list, so
// building and decoding must use the same order and filter.
std::vector<LayerPanelContent::GroupChoice> LayerPanelContent::getGroupChoices() const
{
    std::vector<GroupChoice> choices;

    for (const auto& row : rows)
        if (row.isGroup() && row.groupId.isNotEmpty())
            choices.push_back ({ row.groupId, row.name });

    return choices;
}

juce::PopupMenu LayerPanelContent::buildContextMenu (const LayerRow& row) const
{
    juce::PopupMenu menu;
    menu.addItem (rename, row.isGroup() ? "Rename Group" : "Rename Layer");
    menu.addSeparator();
    menu.addItem (toggleVisible, row.visible ? "Hide" : "Show");
    menu.addItem (toggleLocked, row.locked ? "Unlock" : "Lock");
    menu.addSeparator();

    // A group's menu ends here: moving to a group, to the top or to the bottom is offered for
    // layers only.
    if (row.isGroup())
    {
        menu.addItem (deleteRow, "Delete Group");
        return menu;
    }

    // Greyed out unless a layer is active and at least two layers are listed;
    // handleContextMenuResult tests this again.
    menu.addItem (deleteRow, "Delete Layer", canDeleteLayer());
    menu.addSeparator();

    juce::PopupMenu groups;
    groups.addItem (moveToRoot, "Root");

    // Counts up from the id of "Root": 7000 is the root, 7001 the first group, 7002 the second.
    int id = moveToRoot;

    for (const auto& choice : getGroupChoices())
        groups.addItem (++id, choice.name);

    menu.addSubMenu ("Move to Group", groups);
    menu.addSeparator();
    // Layer 0 is already at the top.
    menu.addItem (moveToTop, "Move to Top", row.layerIndex > 0);
    menu.addItem (moveToBottom, "Move to Bottom");
    return menu;
}

void LayerPanelContent::handleContextMenuResult (int result, const LayerRow& row, int rowNumber,
                                                 const std::vector<GroupChoice>& groupChoices)
{
    // Group choices are open-ended ids from 7000 up, so they are handled before the switch over
    // the fixed ones.
    if (result >= moveToRoot)
    {
        if (! row.isLayer())
            return;

        // Undoes the numbering of buildContextMenu: 7002 gives position 1. For "Root" the
        // subtraction gives -1, which wraps to a huge size_t, so that case is tested first and
        // never uses it.
        const auto choice = (size_t) (result - moveToRoot - 1);

        // An empty group id stands for the root.
        if (result == moveToRoot)
            callListeners ([&] (LayerPanelListener& l) { l.layerMovedToGroup (row.layerIndex, {}); });
        else if (choice < groupChoices.size())
            callListeners ([&] (LayerPanelListener& l) { l.layerMovedToGroup (row.layerIndex, groupChoices[choice].groupId); });

        return;
    }

    switch (result)
    {
        case rename:
            // Passes the row number, since the popup takes its own copy of the row when it opens.
            showRenamePopup (rowNumber);
            break;

        case toggleVisible:
            if (row.isGroup())
                callListeners ([&] (LayerPanelListener& l) { l.groupVisibilityChanged (row.groupId, ! row.visible); });
            else
                callListeners ([&] (LayerPanelListener& l) { l.layerVisibilityChanged (row.layerIndex, ! row.visible); });
            break;

        case toggleLocked:
            if (row.isGroup())
                callListeners ([&] (LayerPanelListener& l) { l.groupLockChanged (row.groupId, ! row.locked); });
            else
                callListeners ([&] (LayerPanelListener& l) { l.layerLockChanged (row.layerIndex, ! row.locked); });
            break;

        case deleteRow:
            if (row.isGroup())
                callListeners ([&] (LayerPanelListener& l) { l.deleteGroupRequested (row.groupId); });
            else if (canDeleteLayer())
                callListeners ([&] (LayerPanelListener& l) { l.deleteLayerRequested (row.layerIndex); });
            break;

        case moveToTop:
            if (row.isLayer() && row.layerIndex > 0)
                callListeners ([&] (LayerPanelListener& l) { l.layerMoved (row.layerIndex, 0); });
            break;

        case moveToBottom:
        {
            if (! row.isLayer())
                break;

            // The last listed layer: those inside collapsed groups are not listed.
            int target = -1;

            // Takes the highest index, whatever the row order: listed layers 0, 1 and 4 give 4.
            // With no layer listed the target stays -1 and nothing is sent.
            for (const auto& listed : rows)
                if (listed.isLayer())
                    target = juce::jmax (target, listed.layerIndex);

            if (target >= 0)
                callListeners ([&] (LayerPanelListener& l) { l.layerMoved (row.layerIndex, target); });
            break;
        }

        default:
            break;
    }
}

void LayerPanelContent::showLayerContextMenu (int r, juce::Point<int> position)
{
    if (! isValidRow (r))
        return;

    auto menu = buildContextMenu (rows[(size_t) r]);
    menu.setLookAndFeel (&getLookAndFeel());

    // Becomes null when the list is deleted, which can happen while the menu is open.
    juce::Component::SafePointer<LayerPanelContent> safeThis (this);
    const auto row = rows[(size_t) r];
    // Captured with the row, so an id still leads to the group it was shown for if new rows arrive
    // meanwhile.
    const auto choices = getGroupChoices();

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ position.x, position.y, 1, 1 }),
                        [safeThis, row, r, choices] (int result)
                        {
                            // Result 0 means the menu was dismissed without a choice.
                            if (safeThis != nullptr && result != 0)
                                safeThis->handleContextMenuResult (result, row, r, choices);
                        });
}

void LayerPanelContent::showRenamePopup (int r)
{
    if (! isValidRow (r))
        return;

    const auto row = rows[(size_t) r];
    // Not owned here: the final `true` given to enterModalState has JUCE delete the window when it
    // is dismissed.
    auto* alert = new juce::AlertWindow (row.isGroup() ? "Rename Group" : "Rename Layer", "Enter new name:",
                                         juce::MessageBoxIconType::NoIcon);
    alert->addTextEditor ("name", row.name);
    alert->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    alert->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    juce::Component::SafePointer<LayerPanelContent> safeThis (this);
    juce::Component::SafePointer<juce::AlertWindow> safeAlert (alert);

    alert->enterModalState (true, juce::ModalCallbackFunction::create ([safeThis, safeAlert, row] (int result)
    {
        // Only "OK" or Return gives 1. The text is read from the window itself, so that must still
        // exist too.
        if (result != 1 || safeThis == nullptr || safeAlert == nullptr)
            return;

        // Passed on as typed; an empty name is not filtered out here.
        const auto text = safeAlert->getTextEditorContents ("name");

        if (row.isGroup())
            safeThis->callListeners ([&] (LayerPanelListener& l) { l.groupRenamed (row.groupId, text); });
        else
            safeThis->callListeners ([&] (LayerPanelListener& l) { l.layerRenamed (row.layerIndex, text); });
    }), true);

    Velmora::DialogKeyboard::giveToFirstTextBox (*alert);
}
