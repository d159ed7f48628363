// SPDX-License-Identifier: GPL-3.0-or-later
// Drops from the designer's browsers: element kinds, effect controls, module sets, images,
// fonts and templates become elements on the canvas.
#include "canvas/Canvas/GUIView.h"
#include "canvas/Canvas/DropCaptions.h"
#include "canvas/ElementBase/ImageFileCheck.h"

#include "Parameters/FileUtil.h"
#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ParameterTables.h"
#include "Parameters/TreeValues.h"
#include "Parameters/VUndoManager.h"
#include "Utils/RealPath.h"
#include "Utils/SafeXml.h"

namespace
{
    using AddAt = void (GUIView::*) (int, int);

    // Maps the browser's componentId, which starts at 1, to the add for that element: 1 gives
    // addKnob, 18 gives addPresetBrowser, while 0 and 19 give nullptr. The order of the table is
    // the meaning of the ids, so a new entry belongs at the end; one put in the middle would shift
    // each id after it.
    AddAt addForComponentId (int id)
    {
        static const AddAt adds[] = {
            &GUIView::addKnob, &GUIView::addFader, &GUIView::addButton, &GUIView::addDropDown, &GUIView::addLabel,
            &GUIView::addMeter, &GUIView::addVUMeter, &GUIView::addAnalyzer, &GUIView::addKeyboard,
            &GUIView::addDrumPad, &GUIView::addMidiMeter, &GUIView::addVendorButton, &GUIView::addStaticImage,
            &GUIView::addVisualEQ, &GUIView::addTabbedContainer, &GUIView::addPanelContainer,
            &GUIView::addExpansionBrowser, &GUIView::addPresetBrowser,
        };

        return id >= 1 && id <= (int) std::size (adds) ? adds[id - 1] : nullptr;
    }

    // A missing property comes back as a void var, which text() and number() use to tell "not
    // given" from a given value.
    juce::var get (const juce::var& description, const char* key)
    {
        return description.getProperty (juce::Identifier (key), {});
    }

    juce::String text (const juce::var& description, const char* key)
    {
        const auto value = get (description, key);
        return value.isVoid() ? juce::String() : value.toString();
    }

    // The fallback stands in only for a missing property. A value that is present is converted to
    // int, so text without digits gives 0 and not the fallback.
    int number (const juce::var& description, const char* key, int fallback)
    {
        const auto value = get (description, key);
        return value.isVoid() ? fallback : (int) value;
    }

    /** A file a drop names: an absolute path only. */
    juce::File fileFrom (const juce::String& path)
    {
        // juce::File expects an absolute path, so a relative or empty one becomes the empty File,
        // which the callers' regular file checks then have to turn away.
        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }

    /** A template comes only from the templates folder (links resolved first, byte for byte:
        a link may lead to a name no string can hold, which lies elsewhere). */
    bool isInTemplatesFolder (const juce::File& file)
    {
        const auto folder = FileUtil::getTemplatesDirectory();

        // With no templates folder known, no file can lie in it.
        if (folder == juce::File())
            return false;

        // The closing slash makes the match end at a folder boundary: with the folder
        // /a/Templates, the file /a/TemplatesOld/x does not count as inside.
        const auto inFolder = Velmora::Platform::realPathBytes (folder) + "/";
        // Compares only the first inFolder.size() bytes, which makes this a "starts with" test. A
        // path shorter than the prefix never matches.
        return Velmora::Platform::realPathBytes (file).compare (0, inFolder.size(), inFolder) == 0;
    }

    // An exact, case-sensitive match against the known parameter IDs.
    bool isParameterID (const juce::String& name)
    {
        for (const auto& id : instIDs)
            if (id.toString() == name)
                return true;

        return false;
    }
}

//==============================================================================
bool GUIView::isInterestedInDragSource (const SourceDetails& details)
{
    const auto& description = details.description;

    // The drag may come from any source in the program. Only descriptions that are objects carry
    // the properties read below.
    if (! description.isObject())
        return false;

    const auto source = text (description, "source");

    // For these three the source name is enough while dragging. What the description holds is
    // checked when it is dropped.
    if (source == "TemplateBrowser" || source == "FXComponentBrowser" || source == "FXModuleBrowser")
        return true;

    // Only a missing or zero id is turned away here. The range is checked by addForComponentId on
    // the drop, where an id outside the table does nothing.
    if (source == "ComponentBrowser")
        return number (description, "componentId", 0) != 0;

    if (source == "AssetBrowser")
    {
        const auto kind = text (description, "assetKind");

        // Asks only whether the property exists. dropAsset ignores a font with an empty name.
        if (kind == "Font")
            return description.getDynamicObject()->hasProperty ("fontName");

        // Any existing file is taken: the drop decodes it and names one that is no picture.
        return (kind == "StaticImage" || kind == "BackgroundImage" || kind == "FilmstripImage")
            && Velmora::Platform::isRegularFile (fileFrom (text (description, "file")));
    }

    return false;
}

void GUIView::itemDropped (const SourceDetails& details)
{
    const auto& description = details.description;

    if (! description.isObject())
        return;

    const auto source = text (description, "source");
    // Relative to this component, so the drop methods can use it as the position of the new
    // element without converting it.
    const auto at = details.localPosition;

    if (source == "TemplateBrowser")         dropTemplate (description, at);
    else if (source == "ComponentBrowser")   dropComponent (description, at);
    else if (source == "FXComponentBrowser") dropEffectComponent (description, at);
    else if (source == "FXModuleBrowser")    dropEffectModule (description, at);
    else if (source == "AssetBrowser")       dropAsset (description, at);
}

//==============================================================================
void GUIView::dropTemplate (const juce::var& description, juce::Point<int> at)
{
    const auto file = fileFrom (text (description, "templateFile"));

    if (! Velmora::Platform::isRegularFile (file) || ! isInTemplatesFolder (file))
        return;

    // Read like a project file, through the guarded reader (a template whose save was cut short
    // is not pasted). The paste takes only a selection template: a whole face kept as a
    // template (root GUI) is left alone.
    const auto tree = SafeXml::readTree (file, Velmora::FileSizeLimits::project, nullptr, Velmora::Platform::Reading::document);

    if (tree.isValid())
        pasteTemplate (tree, at);
}

// Finds the panel or tab page under the drop point first, then adds the element, then marks it as
// a member. Looking before the add means the new element can't be found as its own container.
void GUIView::dropComponent (const juce::var& description, juce::Point<int> at)
{
    const auto id = number (description, "componentId", 0);
    const auto add = addForComponentId (id);

    if (add == nullptr)
        return;

    // The element and its membership are one undo step.
    const VUndoManager::ScopedStep step ("Drop Component");
    // The add methods return nothing, so the growth of the child count is how a successful add is
    // recognised.
    const auto before = guiTree.getNumChildren();
    juce::String panelId, tabId;

    const auto& panels = getElements (ElementKind::panelContainer);

    // Runs from last to first, so where panels overlap the later one wins.
    for (int i = panels.size(); --i >= 0;)
    {
        const auto bounds = panels[i]->getBounds();

        // The header strip is not part of the panel's content: a drop on it, its last row
        // included, does not join the panel.
        if (bounds.contains (at) && at.y - bounds.getY() > VPanelContainerDesign::headerHeight)
        {
            panelId = TreeValues::getString (panels[i]->getNode(), IDs::panelId);
            break;
        }
    }

    // A panel goes before a tabbed container. Tabs are only looked at when no panel gave an ID.
    if (panelId.isEmpty())
    {
        const auto& containers = getElements (ElementKind::tabbedContainer);

        for (int i = containers.size(); --i >= 0;)
        {
            if (containers[i]->getBounds().contains (at))
            {
                // The element joins the page that is showing at the moment of the drop.
                tabId = containers[i]->getShownTabId();
                break;
            }
        }
    }

    (this->*add) (at.x, at.y);

    // If nothing was added, the last child is an older element, which must not be moved into the
    // panel or tab.
    if (guiTree.getNumChildren() <= before)
        return;

    auto added = guiTree.getChild (guiTree.getNumChildren() - 1);

    // Panels and tabbed containers stay at the top level and are never made members of another
    // container.
    if (added.hasType (IDs::TABBEDCONTAINER) || added.hasType (IDs::PanelContainer))
        return;

    // The node is in the tree by now, so this change goes through the undo manager and is taken
    // back with the add. An element gets one parent at most, the panel or the tab.
    if (panelId.isNotEmpty())
        added.setProperty (IDs::parentPanelId, panelId, VUndoManager::get());
    else if (tabId.isNotEmpty())
        added.setProperty (IDs::parentTabId, tabId, VUndoManager::get());

    refreshLayers();
}

// Links the last child, so it must be called right after the add and before anything else is
// appended. childrenBefore is the child count from before that add. An empty or unknown parameter
// leaves the link as the builder made it.
void GUIView::linkNewElement (int childrenBefore, const juce::String& parameter)
{
    if (guiTree.getNumChildren() <= childrenBefore || parameter.isEmpty() || ! isParameterID (parameter))
        return;

    guiTree.getChild (guiTree.getNumChildren() - 1).setProperty (IDs::linkID, parameter, VUndoManager::get());
}

// Opens no undo step of its own, so the caller must have one open. The label keeps its builder's
// size unless both w and h are above zero.
void GUIView::addDropLabel (const juce::String& labelText, int x, int y, double fontHeight, int w, int h,
                            const juce::String& typeface)
{
    auto label = createLabelState (nextKindIndex (ElementKind::label), 0, x, y, getWidth(), getHeight(), fontHeight, labelText);
    if (w > 0 && h > 0)
    {
        label.setProperty (IDs::w, w, nullptr);
        label.setProperty (IDs::h, h, nullptr);
    }

    if (typeface.isNotEmpty())
        label.setProperty (IDs::labelTypeface, typeface, nullptr);

    // No layer of its own; the design arrives with the node, in the step of the drop.
    guiTree.appendChild (label, VUndoManager::get());
}

void GUIView::dropEffectComponent (const juce::var& description, juce::Point<int> at)
{
    // captionOffset is the distance from the drop point down to the lower end of the control. The
    // caption goes 2 further: a fader dropped at y 100 has its caption at 222.
    struct Kind { const char* type; AddAt add; int captionOffset; };
    static const Kind kinds[] = { { "fader", &GUIView::addFader, 120 }, { "button", &GUIView::addButton, 30 },
                                  { "dropdown", &GUIView::addDropDown, 24 }, { "visualeq", &GUIView::addVisualEQ, 220 } };

    const VUndoManager::ScopedStep step ("Drop Control");
    const auto type = text (description, "componentType");
    // The choice when no type in the table matches, so an unknown or missing componentType becomes
    // a knob.
    Kind chosen { "knob", &GUIView::addKnob, 54 };

    for (const auto& kind : kinds)
        if (type == kind.type)
            chosen = kind;

    const auto before = guiTree.getNumChildren();
    (this->*chosen.add) (at.x, at.y);
    // Must come before the caption is added: after that the last child is the label, and the link
    // would land on it.
    linkNewElement (before, text (description, "linkedParameter"));

    if (const auto name = text (description, "name"); name.isNotEmpty())
    {
        const auto category = text (description, "category");
        // With category "Delay" and name "Time" the caption reads "Delay: Time"; without a
        // category it is just "Time".
        addDropLabel (category.isNotEmpty() ? category + ": " + name : name, at.x, at.y + chosen.captionOffset + 2, 9.0, 60, 16);
    }

    resized();
    repaint();
}

void GUIView::dropEffectModule (const juce::var& description, juce::Point<int> at)
{
    const auto components = get (description, "components");

    if (! components.isArray() || components.size() == 0)
        return;

    // The whole module set is one undo step.
    const VUndoManager::ScopedStep step ("Drop Module");

    // The title is 16 high and starts 18 above the drop point, which leaves a gap of 2 over the
    // first row.
    if (const auto title = text (description, "moduleId"); title.isNotEmpty())
        addDropLabel (title, at.x, at.y - 18, 11.0, 100, 16);

    // Offsets from the drop point at which the next control goes.
    int column = 0, row = 0;

    for (const auto& entry : *components.getArray())
    {
        const auto name = entry.toString();
        const auto before = guiTree.getNumChildren();
        const juce::Point<int> point { at.x + column, at.y + row };
        const auto isEQ = name.equalsIgnoreCase ("visualEQEnabled");

        if (isEQ)
            addVisualEQ (point.x, point.y);
        else
            addKnob (point.x, point.y);

        // As in dropEffectComponent, the link has to come before the caption.
        linkNewElement (before, name);
        // The captions sit 2 below a control of 220 (EQ) or 54 (knob).
        addDropLabel (DropCaptions::captionFor (name), point.x, point.y + (isEQ ? 222 : 56), 8.0, isEQ ? 100 : 54, 14);

        column += isEQ ? 120 : 70;

        // Knobs go four to a row: they stand at 0, 70, 140 and 210, and after the fourth the
        // column is 280, which starts a new row. The control that ends the row sets the step down,
        // 54 + 28 = 82 for a knob and 248 for an EQ.
        if (column > 210)
        {
            row += (isEQ ? 220 : 54) + 28;
            column = 0;
        }
    }

    resized();
    repaint();
}

void GUIView::dropAsset (const juce::var& description, juce::Point<int> at)
{
    const auto kind = text (description, "assetKind");

    if (kind == "Font")
    {
        if (const auto font = text (description, "fontName"); font.isNotEmpty())
        {
            // The label keeps the size its builder gives it.
            const VUndoManager::ScopedStep step ("Drop Font");
            addDropLabel ("Label", at.x, at.y, 15.0, 0, 0, font);
            resized();
            repaint();
        }

        return;
    }

    if (kind != "StaticImage" && kind != "FilmstripImage" && kind != "BackgroundImage")
        return;

    const auto file = fileFrom (text (description, "file"));

    if (! Velmora::Platform::isRegularFile (file))
        return;

    // Decoded first: a file that is no picture is named to the user and changes nothing.
    const auto image = ImageFileCheck::decodeOrRefuse (file);

    if (! image.isValid())
        return;

    // Zero means that no frame height was given; the code below then falls back to the height of
    // the picture.
    const auto frameHeight = number (description, "frameHeight", 0);
    const auto numFrames = juce::jmax (1, number (description, "numFrames", 1));
    auto* undo = VUndoManager::get();

    // A name becomes the node type of the picture under IMAGES when the project is saved, so it
    // keeps only the characters every XML reader takes there.
    if (kind == "BackgroundImage")
    {
        // The three properties share one transaction, so a single undo restores the former name,
        // path and on/off state together.
        VUndoManager::newTransaction ("Set Background Image");
        guiTree.setProperty (IDs::bgImageName, imageNameForFile (file), undo);
        guiTree.setProperty (IDs::bgImagePath, file.getFullPathName(), undo);
        guiTree.setProperty (IDs::bgImageOnOff, true, undo);
        // Reads the name and path back from the tree, so it has to run after they are set.
        loadBackgroundImage();
        resized();
        repaint();
        return;
    }

    juce::ValueTree knob;

    // Looks for a knob under the drop point, the later child first. A knob whose design is not
    // found is passed over.
    for (int i = guiTree.getNumChildren(); --i >= 0;)
    {
        const auto child = guiTree.getChild (i);

        if (child.hasType (IDs::KNOB))
            if (auto* design = findDesignForNode (child, false); design != nullptr && design->getBounds().contains (at))
            {
                knob = child;
                break;
            }
    }

    // Both remaining kinds end up here, so a plain image dropped on a knob becomes its strip too,
    // and no new element is made.
    if (knob.isValid())
    {
        // Without a frame height the whole picture counts as one frame. The knob then becomes a
        // square of that side: an 80 by 80 picture gives w and h of 80.
        const auto frame = frameHeight > 0 ? frameHeight : image.getHeight();
        VUndoManager::newTransaction ("Apply knob filmstrip image");
        knob.setProperty (IDs::stripImageName, imageNameForFile (file), undo);
        knob.setProperty (IDs::stripImagePath, file.getFullPathName(), undo);
        knob.setProperty (IDs::imageWidth, image.getWidth(), undo);
        knob.setProperty (IDs::frameHeight, frame, undo);
        knob.setProperty (IDs::numFrames, numFrames, undo);
        knob.setProperty (IDs::w, frame, undo);
        knob.setProperty (IDs::h, frame, undo);
        resized();
        repaint();
        return;
    }

    auto width = image.getWidth(), height = image.getHeight();

    // The element shows one frame, not the whole strip, so its height is that of a frame.
    if (kind == "FilmstripImage" && frameHeight > 0)
        height = frameHeight;

    // Each side is limited to 24 to 400 on its own, so proportions can change: a picture of 1000
    // by 10 becomes 400 by 24.
    width = juce::jlimit (24, 400, width > 0 ? width : 300);
    height = juce::jlimit (24, 400, height > 0 ? height : 300);

    auto node = createStaticImageState (file, nextKindIndex (ElementKind::staticImage), 0, at.x, at.y, width, height);

    if (kind == "FilmstripImage")
    {
        node.setProperty (IDs::frameHeight, frameHeight > 0 ? frameHeight : height, nullptr);
        node.setProperty (IDs::imageWidth, width, nullptr);
        node.setProperty (IDs::numFrames, numFrames, nullptr);
    }

    // Opened only now, so a refused file or a drop on a knob leaves no empty step behind. The node
    // is appended directly and gets no layer of its own.
    const VUndoManager::ScopedStep step ("Drop Image");
    guiTree.appendChild (node, VUndoManager::get());
    resized();
    repaint();
}
