// SPDX-License-Identifier: GPL-3.0-or-later
// The loaders that turn element nodes of the face into controls.
#include "Shared/VView.h"
#include "Shared/EffectDefaults.h"
#include "Shared/PluginProcessor.h"

#include "GUI/ControlImages.h"
#include "GUI/FontLibrary.h"
#include "Parameters/ColourText.h"
#include "Parameters/FXPresetFile.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ParameterTables.h"
#include "Parameters/TreeValues.h"
#include "Utils/Platform.h"

namespace
{
    juce::String yesNo (bool flag) { return flag ? "true" : "false"; }

    // Sends a line straight to the current juce::Logger. The preset selector code uses it beside
    // the view's own trace, so one selector can report to both.
    void debugLine (const juce::String& line)
    {
        juce::Logger::writeToLog (line);
    }

    /** The FX chain preset files below a folder, its subfolders included. Other files are no
        presets: listing them would offer choices that load nothing. The search guards against
        link cycles. */
    juce::Array<juce::File> listFxPresetsBelow (const juce::File& folder)
    {
        // The search takes every file and the extension is tested afterwards, because
        // hasFileExtension ignores case while a wildcard may not on every system. The order in
        // which the files are found is kept, and the selectors later rely on it.
        auto files = Velmora::Platform::findFilesRecursively (folder, "*");
        files.removeIf ([] (const juce::File& file) { return ! file.hasFileExtension (FXPresetFile::fileExtension); });
        return files;
    }

    /** A relative path below `folder` ("Presets/FX Chains"), each part matched ignoring case
        as the system that made the bundle would; an invalid File when a part is missing. */
    juce::File findFolderIgnoringCase (juce::File folder, const juce::String& relativePath)
    {
        // Each pass goes one level deeper, so "Presets/FX Chains" is looked up as "Presets" and
        // then as "FX Chains" inside the match. Every part has to be a folder: a plain file of the
        // same name ends the search as a missing part does.
        for (const auto& part : juce::StringArray::fromTokens (relativePath, "/", ""))
        {
            folder = Velmora::Platform::findChildIgnoringCase (folder, part);

            if (! folder.isDirectory())
                return {};
        }

        return folder;
    }
}

//==============================================================================
void VView::loadKnob (const juce::ValueTree& node)
{
    const auto frameHeight = TreeValues::getInt (node, IDs::frameHeight);
    const auto opacity = ControlImages::readOpacity (node);
    const auto name = TreeValues::getString (node, IDs::stripImageName);
    trace ("    loadKnob: imageName='" + name + "' guiFrameHeight=" + juce::String (frameHeight));

    // The image is looked up before anything is created, so a node with an unknown image leaves no
    // half-built knob in the list, the attachments or the node registry.
    const auto* entry = processor.getImage (name);

    if (entry == nullptr)
    {
        trace (juce::String (juce::CharPointer_UTF8 ("    loadKnob: SKIPPED \xe2\x80\x94 image '")) + name + "' NOT FOUND");
        return;
    }

    const auto& strip = entry->getImage();
    const auto stripW = strip.getWidth();
    const auto stripH = strip.getHeight();
    int scaledFrameH = 0;
    int numFrames = 0;

    // A strip whose height is a whole multiple of its width is read as square frames: 64 by 6464
    // gives 101 frames of 64. Any other strip falls back to the node's frame height times the
    // image scale: 80 by 6000 with a frame height of 100 and a scale of 0.5 gives 120 frames of
    // 50. Testing the width first keeps the remainder from dividing by zero. Both results go to
    // the trace below; the knob itself receives the whole strip.
    if (stripW >= 1 && stripH % stripW == 0)
    {
        scaledFrameH = stripW;
        numFrames = stripH / stripW;
    }
    else
    {
        scaledFrameH = juce::roundToInt ((float) frameHeight * entry->getScale());
        // A frame height that rounds to zero or less counts as no frames, which also avoids a
        // division by zero.
        numFrames = scaledFrameH >= 1 ? stripH / scaledFrameH : 0;
    }

    trace ("    loadKnob: imgW=" + juce::String (stripW) + " imgH=" + juce::String (stripH)
           + " scale=" + juce::String (entry->getScale(), 4) + " guiFrameHeight=" + juce::String (frameHeight)
           + " scaledFrameH=" + juce::String (scaledFrameH) + " numFrames=" + juce::String (numFrames));

    auto knob = std::make_unique<VKnob>();
    knob->setFilmStrip (strip, opacity);
    // The raw pointer is taken before ownership moves into the list. It stays valid when the list
    // grows, because only the unique_ptr is moved and not the control it owns.
    auto* control = knob.get();
    knobs.push_back (std::move (knob));

    juce::String linkId;
    // linkId goes in empty and is read for the control's name right after, so the binding has to
    // come before setName. The last argument is the one difference from the fader's call.
    bindSlider (*control, node, linkId, true);
    control->setName ("Knob: " + linkId + " (Layer: " + yesNo (TreeValues::getBool (node, IDs::useLayerLinkID)) + ")");
    registerNode (node, control);

    const auto bounds = getNodeBounds (node);
    control->setBounds (bounds);
    trace ("    loadKnob: bounds=(" + juce::String (bounds.getX()) + "," + juce::String (bounds.getY()) + ","
           + juce::String (bounds.getWidth()) + "," + juce::String (bounds.getHeight()) + ")");
    placeComponent (control, node);
    trace ("    loadKnob: registered successfully");
}

// Builds a fader in the same order as a knob: image, ownership, binding, name, registration,
// placement. An unknown cap image ends the call before anything has been stored.
void VView::loadFader (const juce::ValueTree& node)
{
    const auto* entry = processor.getImage (TreeValues::getString (node, IDs::faderImageName));

    if (entry == nullptr)
        return;

    auto fader = std::make_unique<VFader>();
    fader->setCapImage (entry->getImage(), ControlImages::readOpacity (node));
    auto* control = fader.get();
    faders.push_back (std::move (fader));

    juce::String linkId;
    bindSlider (*control, node, linkId, false);
    control->setName ("Fader: " + linkId);
    registerNode (node, control);
    placeComponent (control, node);
}

// Builds a button from an on and an off image, and needs both: if either is unknown, no button
// appears. The parameter link is optional, so a button with an empty or unknown link is still
// built, named and listened to, just without an attachment.
void VView::loadButton (const juce::ValueTree& node)
{
    const auto* on = processor.getImage (TreeValues::getString (node, IDs::onImageName));
    const auto* off = processor.getImage (TreeValues::getString (node, IDs::offImageName));

    if (on == nullptr || off == nullptr)
        return;

    const auto linkId = resolveParameterID (TreeValues::getString (node, IDs::linkID));
    const auto panelId = TreeValues::getString (node, IDs::panelId);

    auto button = std::make_unique<VButton>();
    button->setImages (on->getImage(), off->getImage(), ControlImages::readOpacity (node));
    button->setToggleMode (TreeValues::getBool (node, IDs::toggle));
    auto* control = button.get();
    buttons.push_back (std::move (button));

    if (linkId.isNotEmpty())
    {
        const auto canonical = getCanonicalParameterID (linkId);

        // The attachment is made only for a parameter that exists under the canonical ID. It keeps
        // a reference to the button, so it has to be destroyed before the button is.
        if (findParameter (canonical) != nullptr)
            buttonAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
                processor.parameters, canonical, *control));
    }

    control->setName ("Button: " + linkId);
    control->addListener (this);
    registerNode (node, control);

    if (panelId.isNotEmpty())
    {
        // A panel toggle stays out of the panel it shows and hides.
        control->setBounds (getNodeBounds (node));
        addToFace (*control);
        return;
    }

    placeComponent (control, node);
}

// Builds a text label that may double as a panel toggle. There is no image to look up, so every
// label node gives a control, even one with empty text.
void VView::loadLabel (const juce::ValueTree& node)
{
    auto label = std::make_unique<VLabel>();
    auto* control = label.get();
    labels.push_back (std::move (label));

    const auto text = TreeValues::getString (node, IDs::text);
    const auto panelId = TreeValues::getString (node, IDs::panelId);

    control->setText (text, juce::dontSendNotification);
    control->setColour (juce::Label::textColourId, ColourText::getColour (node, IDs::textColor));
    control->setFont (FontLibrary::getFont (TreeValues::getString (node, IDs::labelTypeface),
                                            TreeValues::getFloat (node, IDs::fontHeight)));
    control->setName ("Label[" + text + "]");
    // Only a label with a panel ID takes clicks; any other label lets them through to the control
    // beneath it. The second argument keeps clicks from child components in both cases.
    control->setInterceptsMouseClicks (panelId.isNotEmpty(), false);
    // The view hears the label's own mouse events through this registration, which is how a click
    // on a panel label reaches it. False leaves out events of nested children.
    control->addMouseListener (this, false);
    control->setVisible (true);
    control->setAlpha (1.0f);
    control->setBounds (getNodeBounds (node));
    registerNode (node, control);
    placeComponent (control, node);
}

void VView::loadStaticImage (const juce::ValueTree& node)
{
    const auto name = TreeValues::getString (node, IDs::staticImageName);
    const auto* entry = processor.getImage (name);

    if (entry == nullptr)
        return;

    // A juce::Image shares its pixels between copies of the handle. The real copy here keeps the
    // hue, saturation and lightness change out of the processor's image, which other controls may
    // be drawing from.
    auto image = entry->getImage().createCopy();

    if (TreeValues::getBool (node, IDs::hueSaturationOn))
        applyHueSaturationToImage (image, TreeValues::getFloat (node, IDs::hue), TreeValues::getFloat (node, IDs::saturation),
                                   TreeValues::getFloat (node, IDs::lightness));

    auto staticImage = std::make_unique<VStaticImage>();
    staticImage->setImage (image);
    auto* control = staticImage.get();
    staticImages.push_back (std::move (staticImage));

    control->setName ("StaticImage: " + name);
    registerNode (node, control);
    placeComponent (control, node);
}

// Builds the vendor button and stores the address and name in the view, not in the button. The
// click handler captures only the view, so both texts are read at the moment of the click.
void VView::loadVendorButton (const juce::ValueTree& node)
{
    auto button = std::make_unique<VVendorButton>();
    auto* control = button.get();
    vendorInfoButtons.push_back (std::move (button));

    control->setColours (ColourText::getColour (node, IDs::buttonOffColor), ColourText::getColour (node, IDs::buttonOnColor),
                         ColourText::getColour (node, IDs::textOffColor), ColourText::getColour (node, IDs::textOnColor),
                         ColourText::getColour (node, IDs::borderColor));
    vendorUrl = TreeValues::getString (node, IDs::vendorUrl);
    vendorName = TreeValues::getString (node, IDs::vendorName);
    control->onClick = [this] { launchVendorInfo(); };
    control->setName ("VendorButton: " + vendorName);
    registerNode (node, control);
    placeComponent (control, node);
}

void VView::launchVendorInfo()
{
    vendorInfo.launch (vendorName, vendorUrl, this);
}

//==============================================================================
void VView::loadDropDown (const juce::ValueTree& node)
{
    // The control joins the list before its kind is known, since every path below ends in a usable
    // drop-down. A node becomes either a preset selector, which the view listens to, or a
    // parameter list, which is driven by an attachment; with neither, it gets only the fallback
    // item.
    dropDowns.push_back (std::make_unique<VDropDown>());
    auto* control = dropDowns.back().get();

    const auto linkId = resolveParameterID (TreeValues::getString (node, IDs::linkID));
    auto* instrument = processor.getInstrumentParameters();

    // A selector is explicit when the node carries a presetType property, whatever its value, or
    // when its link is one of the three preset select IDs.
    const auto isExplicit = node.hasProperty (IDs::presetType) || linkId == linkIDs[(size_t) lPresetSelect]
                            || linkId == "Preset Select" || linkId == "presetSelect";
    // A node without a link still counts as a selector if its dropDownIndex is 0 and there are
    // instrument presets to show. The default of -1 keeps a node that lacks the index from
    // qualifying.
    const auto isImplicit = linkId.isEmpty() && TreeValues::getInt (node, IDs::dropDownIndex, -1) == 0
                            && instrument != nullptr && instrument->getNumPresets() > 0;

    // Fills the control from the instrument and records it with an empty selector entry, in
    // contrast to the FX entry further down, which carries true and its files. The lambda
    // dereferences instrument, so callers must have checked it for null.
    const auto showInstrumentPresets = [this, control, instrument]
    {
        control->showPresets (instrument->getPresetNames(), instrument->getSelectedPresetIndex());
        selectors[control] = {};
        control->addListener (this);
    };

    if (isExplicit || isImplicit)
    {
        // In the effect every preset selector is one for FX chain presets: it shows the
        // instrument's presets only while there are some to show, except a selector the
        // designer made an FX chain selector, which always lists the FX preset files (with the
        // instrument's presets listed instead, a face would have no way to load one).
        const auto isEffect = processor.getVariant() == PluginVariant::effect;
        // This value is only logged. The choice below reads the node's own presetType again, so in
        // the effect a node with presetType 0 is logged as 1 and yet lists the instrument's
        // presets when there are some.
        const auto presetType = isEffect ? 1 : TreeValues::getInt (node, IDs::presetType);
        const auto flags = juce::String (isExplicit ? 1 : 0) + ", implicit=" + juce::String (isImplicit ? 1 : 0);
        debugLine ("VView: loadDropDown called for '" + linkId + "' (presetType=" + juce::String (presetType)
                   + ", explicit=" + flags + ")");
        trace ("loadDropDown: linkID='" + linkId + "' presetType=" + juce::String (presetType)
               + " explicit=" + juce::String (isExplicit ? 1 : 0) + " implicit=" + juce::String (isImplicit ? 1 : 0));

        const auto hasPresets = instrument != nullptr && instrument->getNumPresets() > 0;
        // Examples: presetType 1 lists FX files in both variants. With presetType 0 the effect
        // lists three instrument presets if the instrument has three, and FX files if it has none.
        // Outside the effect, presetType 0 never leads to FX files.
        const auto listsFxPresets = TreeValues::getInt (node, IDs::presetType) == 1 || (isEffect && ! hasPresets);

        if (! listsFxPresets)
        {
            if (! isEffect)
                debugLine ("VView: Skipping FX logic (presetType != 1)");

            // Without an instrument the control stays empty here and is left to the fallback item
            // after the branches.
            if (instrument != nullptr)
                showInstrumentPresets();
        }
        else
        {
            const auto folders = getFXPresetFolders (processor.getVariant());
            debugLine ("VView: FX Mode - Searching in: " + folders.user.getFullPathName());
            auto files = listFxPresetsBelow (folders.user);
            debugLine ("VView: Found " + juce::String (files.size()) + " files in user folder");

            // The second folder is a fallback, not an addition: a single preset in the first
            // folder is enough for the second to be ignored. Comparing the two avoids searching
            // the same folder twice.
            if (files.isEmpty())
            {
                debugLine ("VView: User folder empty. Checking legacy: " + folders.legacy.getFullPathName());

                if (folders.legacy.isDirectory() && folders.legacy != folders.user)
                {
                    files = listFxPresetsBelow (folders.legacy);
                    debugLine ("VView: Found " + juce::String (files.size()) + " files in legacy folder");
                }
            }

            juce::StringArray names;

            // Names are added in file order, one for each file, so position i in the list stands
            // for files[i] in the selector entry stored below. Sorting or filtering one without
            // the other would make a choice load the wrong preset.
            for (const auto& file : files)
                names.add (file.getFileNameWithoutExtension());

            control->showFxPresets (names);

            if (names.isEmpty())
                debugLine ("VView: CRITICAL - No FX presets found in embedded state or folders.");

            selectors[control] = { true, files };
            control->addListener (this);
        }
    }
    else if (linkId.isNotEmpty())
    {
        const auto canonical = getCanonicalParameterID (linkId);

        // Searches the whole linkIDs table before the instIDs table, so a match in the first wins
        // even if the second has one at a lower index. Both tables share the index that lChoices
        // uses; -1 means the ID is in neither.
        const auto findIndex = [] (const juce::String& id)
        {
            for (int i = 0; i < lNumParams; ++i)
                if (linkIDs[(size_t) i] == id)
                    return i;

            for (int i = 0; i < lNumParams; ++i)
                if (instIDs[(size_t) i].toString() == id)
                    return i;

            return -1;
        };

        // The ID as the node gives it is tried first, and its canonical form only when that is in
        // neither table.
        auto index = findIndex (linkId);

        if (index < 0)
            index = findIndex (canonical);

        if (index >= 0)
        {
            const auto& choices = lChoices[(size_t) index];
            debugLine ("VView: Populating DropDown '" + linkId + "' with " + juce::String (choices.size()) + " choices");

            for (const auto& choice : choices)
                debugLine ("  - Choice: " + choice);

            control->setItemTexts (choices);
        }

        auto* parameter = findParameter (canonical);

        // The parameter's own choices are used only if the table gave no items, so a table entry
        // takes precedence. A null parameter casts to null and leaves the list empty.
        if (control->getNumItems() == 0)
            if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
                control->setItemTexts (choice->choices);

        // The attachment comes after the items because it selects the entry for the parameter's
        // current value as soon as it is created, and an empty list would have nothing to select.
        // It must not outlive the drop-down it refers to.
        if (parameter != nullptr)
            comboBoxAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
                processor.parameters, canonical, *control));
    }

    control->addFallbackItemIfEmpty (linkId);
    trace ("loadDropDown: finalItems=" + juce::String (control->getNumItems()) + " component='"
           + (linkId.isEmpty() ? juce::String ("<empty>") : linkId) + "'");

    control->setColours (VDropDown::Colours::fromNode (node));
    control->setTypefaceName (TreeValues::getString (node, IDs::dropDownTypeface));
    control->setCentredText (TreeValues::getBool (node, IDs::centeredText));

    control->setName ("DropDown: " + linkId);
    registerNode (node, control);
    placeComponent (control, node);
}

// Creates the folder on first use, so asking for the path can write to the disk. The path is
// returned whether or not the creation succeeded, and callers have to cope with a folder that is
// not there.
juce::File VView::getFXPresetsUserFolder()
{
    const auto folder = Velmora::Platform::getFolder (Velmora::Platform::Folder::programFiles)
                            .getChildFile ("Thornquill").getChildFile ("Velmora").getChildFile ("FX Presets");

    if (! folder.isDirectory())
        folder.createDirectory();

    return folder;
}

VView::FXPresetFolders VView::getFXPresetFolders (PluginVariant variant)
{
    // Each template searches its own folders first and the other template's second.
    if (variant == PluginVariant::effect)
        return { getFXPresetsFactoryFolder (Velmora::EffectDefaults::manufacturerName, Velmora::EffectDefaults::pluginName),
                 getFXPresetsUserFolder() };

    return { getFXPresetsUserFolder(), getFXPresetsFactoryFolder ("Thornquill", "Velmora") };
}

// Looks for a preset folder near the running module first, then under the user's documents, and
// creates one there as the last resort. The product level is left out when the name is empty.
juce::File VView::getFXPresetsFactoryFolder (const juce::String& maker, const juce::String& product)
{
    static const char* const candidates[] = { "FX Presets", "Presets/FX Chains", "Presets/FX", "Assets/FX Presets" };

    const auto module = Velmora::Platform::getRunningModuleFile();
    auto folder = module.getParentDirectory();

    // A module no string can name has no folders of its own to search.
    for (int searched = 0; searched < 7 && module != juce::File(); ++searched)
    {
        // All four names are tried at one level before the search moves up, so the folder closest
        // to the module wins over an earlier name higher up.
        for (const auto* candidate : candidates)
            if (const auto found = findFolderIgnoringCase (folder, candidate); found.isDirectory())
                return found;

        const auto parent = folder.getParentDirectory();

        // Stops before the file system root, which is never searched as a parent. For a module in
        // /a/b/c the levels are /a/b/c, /a/b and /a; the next parent is the root, so the loop ends
        // well short of its limit of seven.
        if (parent == folder || parent.getParentDirectory() == parent)
            break;

        folder = parent;
    }

    const auto documents = Velmora::Platform::getFolder (Velmora::Platform::Folder::userDocuments);
    auto own = documents.getChildFile (maker);

    if (product.isNotEmpty())
        own = own.getChildFile (product);

    own = own.getChildFile ("Presets").getChildFile ("FX Chains");

    if (own.isDirectory())
        return own;

    if (const auto shared = documents.getChildFile ("Velmora/Presets/FX Chains"); shared.isDirectory())
        return shared;

    // Creating the folder has to come after the check for the shared one. Once the maker's own
    // folder exists it is returned on each later call that gets this far, and the shared folder is
    // no longer reached.
    own.createDirectory();
    return own;
}

//==============================================================================
void VView::loadMeter (const juce::ValueTree& node)
{
    const auto* on = processor.getImage (TreeValues::getString (node, IDs::onImageName));
    const auto* off = processor.getImage (TreeValues::getString (node, IDs::offImageName));

    if (on == nullptr || off == nullptr)
        return;

    const auto opacity = ControlImages::readOpacity (node);
    const auto minDb = TreeValues::getFloat (node, IDs::minReading);
    const auto maxDb = TreeValues::getFloat (node, IDs::maxReading);
    const auto linkId = resolveParameterID (TreeValues::getString (node, IDs::linkID));
    const auto linked = linkId.isNotEmpty();

    // A meter without a link gets a constant level at its minimum reading, so it rests at the
    // bottom of its scale instead of following a source. The negated flag tells the meter which of
    // the two it has.
    meters.push_back (std::make_unique<VMeter> (linked ? MeterLevels::forLinkId (levelSource.get(), linkId, minDb)
                                                       : MeterLevels::constant (minDb),
                                                off->getImage(), on->getImage(), minDb, maxDb, ! linked, opacity));
    auto* control = meters.back().get();
    control->setName ("Meter: " + linkId);
    placeComponent (control, node);
}

void VView::loadVUMeter (const juce::ValueTree& node)
{
    // The whole load runs inside the try block, so an exception is traced and ends here. It does
    // not reach the caller, which can go on with the rest of the face.
    try
    {
        const auto name = TreeValues::getString (node, IDs::stripImageName);
        trace ("  loadVUMeter: imageName='" + name + "'");

        if (name.isEmpty())
        {
            // The text holds bytes outside ASCII, which a juce::String must not be given as a
            // plain char pointer. CharPointer_UTF8 states the encoding; the other messages with
            // such bytes do the same.
            trace (juce::String (juce::CharPointer_UTF8 ("  loadVUMeter: SKIPPING \xe2\x80\x94 empty imageName")));
            return;
        }

        // The image's node is needed as well as the image itself, because the scale is read from
        // that node. Either one missing skips the meter.
        const auto imageNode = imagesState.getChildWithName (name);

        if (! imageNode.isValid())
        {
            trace (juce::String (juce::CharPointer_UTF8 ("  loadVUMeter: SKIPPING \xe2\x80\x94 imageTree not found for '")) + name + "'");
            return;
        }

        const auto* entry = processor.getImage (name);

        if (entry == nullptr)
        {
            trace (juce::String (juce::CharPointer_UTF8 ("  loadVUMeter: SKIPPING \xe2\x80\x94 meterImage is null for '")) + name + "'");
            return;
        }

        auto scale = TreeValues::getDouble (imageNode, IDs::imageScale, 1.0);

        // Written as a negation so that it catches NaN too, for which every comparison is false.
        // Zero, negative and NaN scales all become 1.0 before the frame height is worked out.
        if (! (scale > 0.0))
            scale = 1.0;

        const auto frameHeight = VVUMeter::scaledFrameHeight (TreeValues::getDouble (node, IDs::frameHeight, 1.0), scale);
        const auto minDb = TreeValues::getFloat (node, IDs::minReading, -60.0f);
        const auto maxDb = TreeValues::getFloat (node, IDs::maxReading, 0.0f);
        const auto linkId = resolveParameterID (TreeValues::getString (node, IDs::linkID));
        const auto linked = linkId.isNotEmpty();

        trace ("  loadVUMeter: linkID='" + linkId + "' frameH=" + juce::String (frameHeight) + " scale=" + juce::String (scale));

        vuMeters.push_back (std::make_unique<VVUMeter> (linked ? MeterLevels::forLinkId (levelSource.get(), linkId, minDb)
                                                               : MeterLevels::constant (minDb),
                                                        entry->getImage(), frameHeight, minDb, maxDb, ! linked,
                                                        ControlImages::readOpacity (node)));
        auto* control = vuMeters.back().get();
        control->setName ("VUMeter: " + linkId);
        placeComponent (control, node);
        trace ("  loadVUMeter: completed successfully");
    }
    catch (const std::exception& e)
    {
        trace ("  loadVUMeter EXCEPTION: " + juce::String (e.what()));
    }
    catch (...)
    {
        trace ("  loadVUMeter UNKNOWN EXCEPTION");
    }
}

void VView::loadAnalyzer (const juce::ValueTree& node)
{
    analyzers.push_back (std::make_unique<VSpectrumAnalyzer> (false));
    auto* control = analyzers.back().get();
    control->setBackgroundColor (ColourText::getColour (node, IDs::bgColor));
    control->setFrequencyColor (ColourText::getColour (node, IDs::freqColor));
    control->setName ("Analyzer");
    placeComponent (control, node);
}

// Computes the spectrum once for each block and hands the same points to every analyzer, so more
// analyzers do not mean more transforms. The points live in the view and are overwritten by the
// next block.
void VView::computeSpectrumFrame (float* block)
{
    spectrumFrames.computeFrame (block, spectrumPoints);

    for (const auto& analyzer : analyzers)
        analyzer->setScopeData (spectrumPoints);
}

// Needs both images, like the level meters, but takes its state from the processor's
// keyboardState. The keyboard and the drum pads are built on that same object, so notes played on
// one can show on the others.
void VView::loadMidiMeter (const juce::ValueTree& node)
{
    const auto* on = processor.getImage (TreeValues::getString (node, IDs::onImageName));
    const auto* off = processor.getImage (TreeValues::getString (node, IDs::offImageName));

    if (on == nullptr || off == nullptr)
        return;

    midiMeters.push_back (std::make_unique<VMidiMeter> (processor.keyboardState, on->getImage(), off->getImage(), false,
                                                        ControlImages::readOpacity (node)));
    auto* control = midiMeters.back().get();
    control->setName ("MidiMeter");
    placeComponent (control, node);
}

//==============================================================================
void VView::loadKeyboard (const juce::ValueTree& node)
{
    keyboards.push_back (std::make_unique<VKeyboard> (processor.keyboardState));
    auto* control = keyboards.back().get();

    control->setColour (juce::MidiKeyboardComponent::whiteNoteColourId, ColourText::getColour (node, IDs::whiteNoteColor));
    control->setColour (juce::MidiKeyboardComponent::blackNoteColourId, ColourText::getColour (node, IDs::blackNoteColor));
    control->setColour (juce::MidiKeyboardComponent::keySeparatorLineColourId, ColourText::getColour (node, IDs::lineColor));
    control->setColour (juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId, ColourText::getColour (node, IDs::keyOverColor));
    control->setColour (juce::MidiKeyboardComponent::keyDownOverlayColourId, ColourText::getColour (node, IDs::keyDownColor));
    control->setNotMappedColor (ColourText::getColour (node, IDs::keynotMappedColor));
    control->repaint();

    control->setRelativeKeyWidth (TreeValues::getDouble (node, IDs::keyWidth));
    control->setKeyRange (TreeValues::getInt (node, IDs::keyRangeStart), TreeValues::getInt (node, IDs::keyRangeEnd));

    // Hands over which notes have samples, the counterpart of the not-mapped colour set above.
    control->setMidiNoteHasSamplesMapped (processor.getMidiNoteHasSamplesMapped());

    control->setName ("Keyboard");
    placeComponent (control, node);
}

void VView::loadDrumPad (const juce::ValueTree& node)
{
    const auto* entry = processor.getImage (TreeValues::getString (node, IDs::drumImageName));

    if (entry == nullptr)
        return;

    const auto note = TreeValues::getInt (node, IDs::midiNote);
    // The two colours and the colourise flag have defaults, so a node that lacks them still gives
    // a complete pad.
    drumPads.push_back (std::make_unique<VDrumPad> (processor.keyboardState, entry->getImage(), note, false,
                                                    ControlImages::readOpacity (node),
                                                    ColourText::getColour (node, IDs::drumPadOffColor, "ff000000"),
                                                    ColourText::getColour (node, IDs::drumPadOnColor, "ffffff00"),
                                                    TreeValues::getBool (node, IDs::colorizeDrumPad, true)));
    auto* control = drumPads.back().get();
    control->setName ("DrumPad: " + juce::String (note));
    placeComponent (control, node);
}

//==============================================================================
void VView::loadAssetBrowser (const juce::ValueTree& node)
{
    // Only the "preset" mode builds a browser. A missing mode reads as "expansion", so such a node
    // adds nothing.
    if (TreeValues::getString (node, IDs::browserMode, "expansion") != "preset")
        return;

    auto browser = std::make_unique<PresetBrowser> (processor, DialogStyleConfig::getShared(), true);
    browser->setName ("PresetBrowserAsset");
    browser->setBounds (getNodeBounds (node));
    registerNode (node, browser.get());
    placeComponent (browser.get(), node);
    // Ownership moves last because the calls above still use browser.get(), which would be null
    // after the move.
    otherComponents.push_back (std::move (browser));
}

void VView::loadLED (const juce::ValueTree& node)
{
    // Static, so the identifier's text is looked up in JUCE's shared string pool once and not for
    // every LED.
    static const juce::Identifier offColor { "offColor" };

    auto led = std::make_unique<PanelComponent> (ColourText::getColour (node, offColor, "ff444444"));
    led->setBounds (getNodeBounds (node));
    // The LED joins the face before it is placed, and it is handed to the list only after the last
    // use of led.get().
    addToFace (*led);
    placeComponent (led.get(), node);
    registerNode (node, led.get());
    otherComponents.push_back (std::move (led));
}
