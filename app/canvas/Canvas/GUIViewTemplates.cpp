// SPDX-License-Identifier: GPL-3.0-or-later
// Selection templates: the selection saved as a template file with a thumbnail, and a template
// pasted back onto the face.
#include "canvas/Canvas/GUIView.h"

#include "designer/Templates/TemplateBrowser.h"

#include "GUI/DialogKeyboard.h"
#include "Parameters/DesignCoordinates.h"
#include "Parameters/FileUtil.h"
#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"
#include "Parameters/VUndoManager.h"
#include "Utils/FileReplacement.h"
#include "Utils/SafeXmlWriter.h"

namespace
{
    // pasteTemplate compares against this same type, so changing it would make templates saved
    // before unusable.
    const juce::Identifier templateType { "Template" };
    const juce::Identifier templateVersion { "version" };
    constexpr int thumbnailSize = 256;

    juce::String newId()
    {
        return juce::Uuid().toString().toLowerCase();
    }

    /** The kinds whose per-kind index a pasted copy takes from the current count. */
    bool isRenumberedOnPaste (ElementKind kind)
    {
        // Panels and visual EQs are numbered by pasteTemplate in their own way; browsers and LEDs
        // get no number there.
        switch (kind)
        {
            case ElementKind::visualEQ:
            case ElementKind::browser:
            case ElementKind::led:
            case ElementKind::panelContainer:
                return false;
            default:
                return true;
        }
    }

    // Matches getElementBounds in reading a panel's size from `width` and `height` alone.
    juce::Rectangle<int> boundsForPaste (const juce::ValueTree& node)
    {
        const auto isPanel = node.hasType (IDs::PanelContainer);
        const auto w = isPanel ? DesignCoordinates::get (node, IDs::width)
                               : DesignCoordinates::get (node, IDs::w, DesignCoordinates::get (node, IDs::width));
        const auto h = isPanel ? DesignCoordinates::get (node, IDs::height)
                               : DesignCoordinates::get (node, IDs::h, DesignCoordinates::get (node, IDs::height));
        return { DesignCoordinates::get (node, IDs::x), DesignCoordinates::get (node, IDs::y), w, h };
    }
}

//==============================================================================
void GUIView::saveSelectionAsTemplate()
{
    // pendingDialog holds one dialog at a time, and replacing it would delete the one on screen.
    if (pendingDialog != nullptr)
        return;

    auto window = std::make_unique<juce::AlertWindow> ("Save Template", "Template name:", juce::MessageBoxIconType::NoIcon);
    window->addTextEditor ("name", {}, "Name:", false);
    window->addButton ("OK", 1);
    window->addButton ("Cancel", 0);

    // Kept as a plain pointer because ownership moves to pendingDialog on the next line; the
    // callback compares it to see whether this dialog is still the pending one.
    auto* shown = window.get();
    pendingDialog = std::move (window);
    // Returns at once. The answer can come after the canvas has gone, which the SafePointer in the
    // callback catches.
    shown->enterModalState (true, juce::ModalCallbackFunction::create (
        [safe = juce::Component::SafePointer<GUIView> (this), shown] (int result)
        {
            if (safe != nullptr && safe->pendingDialog.get() == shown)
                safe->writeSelectionTemplate (result);
        }));

    Velmora::DialogKeyboard::giveToFirstTextBox (*shown);
}

void GUIView::writeSelectionTemplate (int result)
{
    auto* window = dynamic_cast<juce::AlertWindow*> (pendingDialog.get());

    if (window == nullptr)
        return;

    // Read before the reset below, which deletes the window along with its text.
    const auto name = window->getTextEditorContents ("name").trim();
    // Has to come before saveSelectionTemplateAs, which gives up while a dialog is pending.
    pendingDialog.reset();

    if (result == 1 && name.isNotEmpty())
        saveSelectionTemplateAs (name);
}

// Gives the valid positions of the selection, in its order and without repeats, or else the
// current element. An empty result means there is nothing to save.
juce::Array<int> GUIView::templateSelection() const
{
    juce::Array<int> positions;
    const auto count = guiTree.getNumChildren();

    for (const auto position : selection)
        if (position >= 1 && position <= count)
            positions.addIfNotAlreadyThere (position);

    if (positions.isEmpty())
        if (const auto current = TreeValues::getInt (guiTree, IDs::selectedComp); current >= 1 && current <= count)
            positions.add (current);

    return positions;
}

void GUIView::saveSelectionTemplateAs (const juce::String& typedName)
{
    const auto name = juce::File::createLegalFileName (typedName.trim());

    if (name.isEmpty() || pendingDialog != nullptr)
        return;

    const auto positions = templateSelection();

    if (positions.isEmpty())
        return;

    const auto target = FileUtil::getTemplatesDirectory().getChildFile (name + ".vlmraTemplate");

    // A new name is written straight away; only an existing one needs the question below.
    if (! target.exists())
    {
        writeTemplateFile (target, positions);
        return;
    }

    // An existing template is replaced only when the user says so.
    auto question = std::make_unique<juce::AlertWindow> ("Replace Template",
                                                         "A template named '" + name + "' exists already. Replace it?",
                                                         juce::MessageBoxIconType::QuestionIcon);
    question->addButton ("Replace", 1);
    question->addButton ("Cancel", 0);

    auto* shown = question.get();
    pendingDialog = std::move (question);
    // The target and positions are captured by value, so the answer applies to what was selected
    // when the question was asked.
    shown->enterModalState (true, juce::ModalCallbackFunction::create (
        [safe = juce::Component::SafePointer<GUIView> (this), shown, target, positions] (int result)
        {
            if (safe == nullptr || safe->pendingDialog.get() != shown)
                return;

            // Cleared before writing, because writeTemplateFile may put a notice of its own into
            // pendingDialog, and a later reset would delete that.
            safe->pendingDialog.reset();

            if (result == 1)
                safe->writeTemplateFile (target, positions);
        }));
}

void GUIView::writeTemplateFile (const juce::File& target, const juce::Array<int>& positions)
{
    juce::ValueTree templateTree (templateType);
    templateTree.setProperty (templateVersion, 1, nullptr);
    juce::Rectangle<int> area;

    for (const auto position : positions)
    {
        const auto child = guiTree.getChild (position - 1);

        // getChild gives an invalid tree for a position that no longer exists, as can happen while
        // the question is open.
        if (! child.isValid())
            continue;

        // An element without a size is still saved, but does not count towards the pictured area.
        if (const auto bounds = getElementBounds (child); ! bounds.isEmpty())
            area = area.isEmpty() ? bounds : area.getUnion (bounds);

        // A copy is needed since a node can have only one parent, and the original stays on the
        // canvas.
        templateTree.appendChild (child.createCopy(), nullptr);
    }

    // Without a node, or without an area to picture, no file is written.
    if (templateTree.getNumChildren() == 0 || area.getWidth() <= 0 || area.getHeight() <= 0)
        return;

    // Read back by the template browser's checked reader: a text it would refuse is named and
    // nothing is written.
    if (const auto written = SafeXml::writeTree (templateTree, target, Velmora::FileSizeLimits::templateFiles); written.failed())
    {
        auto notice = std::make_unique<juce::AlertWindow> ("Template Not Saved", written.getErrorMessage(),
                                                           juce::MessageBoxIconType::WarningIcon);
        notice->addButton ("OK", 0);

        auto* shown = notice.get();
        pendingDialog = std::move (notice);
        shown->enterModalState (true, juce::ModalCallbackFunction::create (
            [safe = juce::Component::SafePointer<GUIView> (this), shown] (int)
            {
                if (safe != nullptr && safe->pendingDialog.get() == shown)
                    safe->pendingDialog.reset();
            }));
        return;
    }

    // Comes after the template has been written, so a refused template does not touch the picture
    // beside it, which has the same name with another extension.
    writeTemplateThumbnail (target.withFileExtension ("png"), positions, area);

    if (TemplateBrowser::onTemplatesChanged)
        TemplateBrowser::onTemplatesChanged();
}

void GUIView::writeTemplateThumbnail (const juce::File& thumbnail, const juce::Array<int>& positions,
                                      juce::Rectangle<int> area)
{
    // Only the saved elements are drawn; everything is shown again as it was afterwards.
    std::vector<std::pair<juce::Component::SafePointer<juce::Component>, bool>> shown;

    // The visibility of each child is noted first, with a SafePointer so that one deleted in the
    // meantime is skipped when it is put back.
    for (auto* child : getChildren())
        shown.emplace_back (child, child->isVisible());

    for (auto* child : getChildren())
    {
        const auto* design = dynamic_cast<DesignElement*> (child);
        // For a node outside the tree indexOf gives -1, which becomes 0 and matches no position,
        // as these count from 1. Children that are no design are hidden as well.
        child->setVisible (design != nullptr && positions.contains (guiTree.indexOf (design->getNode()) + 1));
    }

    const auto captured = pictureOf (templateCaptureArea (area, getLocalBounds()));

    for (auto& [component, visible] : shown)
        if (component != nullptr)
            component->setVisible (visible);

    juce::Image image (juce::Image::ARGB, thumbnailSize, thumbnailSize, true);

    {
        juce::Graphics g (image);
        // Fits the picture in with its proportions kept: a capture of 512 by 256 becomes 256 by
        // 128, with 64 transparent rows above and below.
        g.drawImageWithin (captured, 0, 0, thumbnailSize, thumbnailSize, juce::RectanglePlacement::centred);
    }

    // Encoded in memory first, so a failed encoding leaves an existing thumbnail as it is.
    juce::MemoryOutputStream png;

    if (juce::PNGImageFormat().writeImageToStream (image, png))
        Velmora::FileReplacement::replace (thumbnail, png.getData(), png.getDataSize());
}

juce::Rectangle<int> GUIView::templateCaptureArea (juce::Rectangle<int> elementsUnion, juce::Rectangle<int> canvasBounds)
{
    // A margin of 8 pixels, cut at the canvas edge: an element at 4, 10 of 50 by 20 grows to -4,
    // 2, 66, 36 and is cut to 0, 2, 62, 36.
    const auto capture = elementsUnion.expanded (8).getIntersection (canvasBounds);
    // Elements wholly off the canvas leave nothing to capture, so the whole canvas is pictured
    // instead.
    return capture.isEmpty() ? canvasBounds : capture;
}

//==============================================================================
void GUIView::pasteTemplate (const juce::ValueTree& templateTree, juce::Point<int> position)
{
    if (! templateTree.isValid() || ! templateTree.hasType (templateType) || templateTree.getNumChildren() == 0
        || ! guiTree.isValid())
        return;

    // Starts from the first child, which the check above guarantees, and grows over the others.
    auto bounds = boundsForPaste (templateTree.getChild (0));

    for (const auto& child : templateTree)
        bounds = bounds.getUnion (boundsForPaste (child));

    // One shift for all elements keeps their arrangement: a template whose corner is at 100, 40,
    // pasted at 30, 50, moves by -70 and 10.
    const auto dx = position.x - bounds.getX();
    const auto dy = position.y - bounds.getY();

    // New ids for the panels and pages the template brings, made before anything changes.
    std::map<juce::String, juce::String> panelIds, tabIds;

    for (const auto& child : templateTree)
    {
        // Empty ids are passed over, and an id met twice keeps its first replacement, so
        // references to it stay in agreement.
        if (child.hasType (IDs::PanelContainer))
            if (const auto id = TreeValues::getString (child, IDs::panelId); id.isNotEmpty() && panelIds.count (id) == 0)
                panelIds[id] = newId();

        if (child.hasType (IDs::TABBEDCONTAINER))
            for (const auto& tab : child.getChildWithName (IDs::TABS))
                if (const auto id = TreeValues::getString (tab, IDs::tabId); id.isNotEmpty() && tabIds.count (id) == 0)
                    tabIds[id] = newId();
    }

    // An id that is not in the map is left alone, so an element whose panel was not saved with it
    // still names the old one.
    const auto remap = [] (juce::ValueTree& node, const juce::Identifier& property, const std::map<juce::String, juce::String>& ids)
    {
        if (const auto found = ids.find (TreeValues::getString (node, property)); found != ids.end())
            node.setProperty (property, found->second, nullptr);
    };

    // The tree does not change until the copies are appended, so nextKindIndex knows nothing of
    // them and this adds those already made: if 4 is next, two pasted knobs get 4 and 5.
    std::map<ElementKind, int> counts;
    std::vector<juce::ValueTree> copies;

    for (const auto& child : templateTree)
    {
        // Only the copy is changed, so the same template can be pasted again.
        auto copy = child.createCopy();
        copy.setProperty (IDs::x, DesignCoordinates::get (copy, IDs::x) + dx, nullptr);
        copy.setProperty (IDs::y, DesignCoordinates::get (copy, IDs::y) + dy, nullptr);

        const auto* info = ElementKinds::find (copy.getType());

        if (copy.hasType (IDs::PanelContainer))
        {
            remap (copy, IDs::panelId, panelIds);
            copy.setProperty (IDs::index, nextKindIndex (ElementKind::panelContainer) + counts[ElementKind::panelContainer]++, nullptr);
        }
        else
        {
            // Two references may need the new id: the panel that holds the element, and the panel
            // that it switches.
            remap (copy, IDs::parentPanelId, panelIds);
            remap (copy, IDs::panelId, panelIds);
        }

        if (copy.hasType (IDs::TABBEDCONTAINER))
            for (auto tab : copy.getChildWithName (IDs::TABS))
                remap (tab, IDs::tabId, tabIds);

        remap (copy, IDs::parentTabId, tabIds);

        // A visual EQ takes instead the place it will have among the children: with 10 on the
        // canvas and 2 copies made, its compIndex is 13.
        if (info != nullptr && isRenumberedOnPaste (info->kind))
            copy.setProperty (info->indexProperty, nextKindIndex (info->kind) + counts[info->kind]++, nullptr);
        else if (info != nullptr && info->kind == ElementKind::visualEQ)
            copy.setProperty (IDs::compIndex, guiTree.getNumChildren() + (int) copies.size() + 1, nullptr);

        copies.push_back (copy);
    }

    // Opened only now that the copies are ready, so the step holds the insertions and not their
    // preparation.
    VUndoManager::newTransaction ("Paste Template");
    appendTemplateNodes (copies);
}

void GUIView::appendTemplateNodes (const std::vector<juce::ValueTree>& nodes)
{
    // Every node arrives through the undo history; the tree listener builds its design.
    {
        ChangeSet changes (*this);

        for (const auto& node : nodes)
            guiTree.appendChild (node, VUndoManager::get());

        // Asked for once after the last append, not for each node.
        requestNumberingFrom (0);
        markLayersChanged();
    }

    // Runs after the change set's block has closed, and gives the pasted designs their bounds.
    resized();
    repaint();
}
