// SPDX-License-Identifier: GPL-3.0-or-later
// The "Add Components:" menu of the empty canvas.
#include "canvas/Canvas/GUIView.h"

#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"

namespace AddComponentsMenu
{
    using AddAt = void (GUIView::*) (int, int);

    // One entry of the add menu, tying the id that the popup returns to the GUIView method that is
    // called, through a member pointer, with the position of the click.
    struct AddItem
    {
        // Has to be unique here and among the EditItem values, since a choice is recognised by its
        // id alone. Zero is taken: PopupMenu reports it when the menu is dismissed.
        int id;
        const char* text;
        AddAt add;
    };

    // There is no item 17.
    const AddItem addItems[] = {
        { 1, "Knob", &GUIView::addKnob },
        { 2, "Fader", &GUIView::addFader },
        { 3, "Button", &GUIView::addButton },
        { 4, "Combo Box", &GUIView::addDropDown },
        { 5, "Label", &GUIView::addLabel },
        { 6, "Meter", &GUIView::addMeter },
        { 7, "Expansion Browser", &GUIView::addExpansionBrowser },
        { 8, "Preset Browser", &GUIView::addPresetBrowser },
        { 9, "VU Meter", &GUIView::addVUMeter },
        { 10, "Spectrum Analyzer", &GUIView::addAnalyzer },
        { 11, "Keyboard", &GUIView::addKeyboard },
        { 12, "Drum Pad", &GUIView::addDrumPad },
        { 13, "MIDI Meter", &GUIView::addMidiMeter },
        { 14, "Vendor Button", &GUIView::addVendorButton },
        { 15, "Static Image", &GUIView::addStaticImage },
        { 16, "Visual EQ", &GUIView::addVisualEQ },
        { 18, "Panel Container", &GUIView::addPanelContainer },
        { 19, "LED", &GUIView::addLed },
    };

    // These ids start above the table's highest, 19. The result handler searches the table first,
    // so a shared number would add an element instead of running the edit.
    enum EditItem
    {
        saveTemplate = 20,
        copy = 21,
        paste = 22,
        duplicate = 23
    };
}

// Appends to addComponentsMenu without clearing it, so a second call would list the entries twice.
void GUIView::buildAddComponentsMenu()
{
    addComponentsMenu.addSectionHeader ("Add Components:");

    for (const auto& item : AddComponentsMenu::addItems)
        addComponentsMenu.addItem (item.id, item.text);

    addComponentsMenu.addSeparator();
    addComponentsMenu.addSectionHeader ("Edit:");
    addComponentsMenu.addItem (AddComponentsMenu::copy, "Copy (Ctrl+C)");
    addComponentsMenu.addItem (AddComponentsMenu::paste, "Paste (Ctrl+V)");
    addComponentsMenu.addItem (AddComponentsMenu::duplicate, "Duplicate (Ctrl+D)");
    addComponentsMenu.addSeparator();
    addComponentsMenu.addSectionHeader ("Actions:");
    addComponentsMenu.addItem (AddComponentsMenu::saveTemplate, "Save Selection as Template...");
}

void GUIView::showAddComponentsMenu()
{
    // The menu returns at once and reports later, when the canvas may be gone; the SafePointer is
    // null by then and the choice is dropped.
    addComponentsMenu.showMenuAsync (juce::PopupMenu::Options(),
                                     [safe = juce::Component::SafePointer<GUIView> (this)] (int result)
                                     {
                                         if (safe != nullptr)
                                             safe->handleAddComponentsMenuResult (result);
                                     });
}

void GUIView::handleAddComponentsMenuResult (int itemId)
{
    // In canvas coordinates, as mouseDown stored it, so a new or pasted element is placed by the
    // last press.
    const auto at = lastMouseDown;

    for (const auto& item : AddComponentsMenu::addItems)
    {
        if (item.id == itemId)
        {
            (this->*item.add) (at.x, at.y);
            return;
        }
    }

    switch (itemId)
    {
        case AddComponentsMenu::saveTemplate: saveSelectionAsTemplate(); break;
        case AddComponentsMenu::copy:         copySelectedComponents(); break;
        case AddComponentsMenu::paste:        pasteComponents (at.x, at.y); break;

        case AddComponentsMenu::duplicate:
            // selectedComp counts from 1, with 0 for none, while duplicateComponent counts from 0:
            // a stored 3 duplicates child 2.
            if (const auto selected = TreeValues::getInt (guiTree, IDs::selectedComp); selected > 0)
                duplicateComponent (selected - 1);
            break;

        default: break;
    }
}
