// SPDX-License-Identifier: GPL-3.0-or-later
// The designer page: construction and destruction, its toggles and button, clearing the design
// and the linked controls the hub's module faces are built from.
#include "designer/Page/GUIDesigner.h"
#include "canvas/Canvas/IdentityChildActions.h"

#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"
#include "Parameters/InstrumentParameters.h"
#include "Parameters/PresetParameters.h"
#include "Parameters/TreeValues.h"
#include "Parameters/VUndoManager.h"

namespace
{
    /** Where a linked control's caption goes below it, and its size. */
    struct CaptionGeometry
    {
        int offsetBelow, width, height;
    };

    CaptionGeometry captionFor (ElementKind kind)
    {
        switch (kind)
        {
            case ElementKind::button: return { 32, 50, 14 };
            case ElementKind::fader:  return { 122, 40, 14 };
            default:                  return { 56, 54, 14 };
        }
    }

    const juce::Colour testModeTickColour { 0xff008000 };
}

GUIDesigner::GUIDesigner (juce::ValueTree project, InstrumentParameters& instrumentToUse, bool,
                          juce::MidiKeyboardState& keyboard)
    : projectTree (std::move (project)),
      guiTree (projectTree.getChildWithName (IDs::GUI)),
      instrument (instrumentToUse),
      links (guiTree),
      presetManager (instrumentToUse),
      keyboardState (&keyboard)
{
    canvas = std::make_unique<GUIView> (projectTree, keyboard);
    inspector = std::make_unique<UIEditor> (projectTree);

    guiTree.addListener (this);

    // Linked controls show the current preset's values from the start.
    links.setDesigns (this);
    links.setCurrentPreset (instrument.getCurrentPreset());

    previewToggle.onClick = [this]
    {
        if (canvas != nullptr)
            canvas->setPreviewMode (previewToggle.getToggleState());
    };

    testModeToggle.onClick = [this] { testModeClicked(); };
    sendButton.onClick = [this] { sendClicked(); };

    wheelListener.page = this;
    addMouseListener (&wheelListener, true);

    // The hub finds the two by these ids when it moves them into its dock.
    inspector->setComponentID ("inspector");
    presetManager.setComponentID ("presetManager");

    canvasView.setCanvas (canvas.get());
    addAndMakeVisible (canvasView);
    addAndMakeVisible (*inspector);
    addAndMakeVisible (presetManager);
    addAndMakeVisible (previewToggle);
    addAndMakeVisible (testModeToggle);
    addAndMakeVisible (sendButton);
    setWantsKeyboardFocus (true);

    AppTheme::get().addListener (this);
}

GUIDesigner::~GUIDesigner()
{
    AppTheme::get().removeListener (this);
    removeMouseListener (&wheelListener);
    guiTree.removeListener (this);

    // The links show values on the canvas's designs: they stop looking before the canvas goes.
    links.setDesigns (nullptr);
    canvasView.setCanvas (nullptr);
    canvas = nullptr;
    inspector = nullptr;
}

std::unique_ptr<GuiDesignerPage> GUIDesigner::create (juce::ValueTree project, InstrumentParameters& instrument,
                                                      juce::MidiKeyboardState& keyboard)
{
    return std::make_unique<GUIDesigner> (std::move (project), instrument, false, keyboard);
}

//==============================================================================
void GUIDesigner::setCurrentPreset (PresetParameters* preset)
{
    links.setCurrentPreset (preset);
    repaint();
}

void GUIDesigner::updateComponentFromParameter (const juce::ValueTree& element, float normalisedValue)
{
    showLinkedValue (*this, element, normalisedValue);
}

int GUIDesigner::getNumDesigns (Kind kind) const
{
    if (canvas == nullptr)
        return 0;

    switch (kind)
    {
        case Kind::knob:     return canvas->getNumElements (ElementKind::knob);
        case Kind::fader:    return canvas->getNumElements (ElementKind::fader);
        case Kind::dropDown: return canvas->getNumElements (ElementKind::dropDown);
    }

    return 0;
}

void GUIDesigner::setSliderValue (Kind kind, int index, float value)
{
    if (canvas == nullptr)
        return;

    if (kind == Kind::knob)
    {
        if (auto* knob = dynamic_cast<VKnobDesign*> (canvas->getElements (ElementKind::knob)[index]))
            knob->setSliderValue (value);
    }
    else if (kind == Kind::fader)
    {
        if (auto* fader = dynamic_cast<VFaderDesign*> (canvas->getElements (ElementKind::fader)[index]))
            fader->setSliderValue (value);
    }
}

void GUIDesigner::setDropDownNormalisedValue (int index, float value)
{
    if (canvas != nullptr)
        if (auto* dropDown = dynamic_cast<VDropDownDesign*> (canvas->getElements (ElementKind::dropDown)[index]))
            dropDown->setNormalisedValue (value);
}

//==============================================================================
void GUIDesigner::setPreviewAndTestMode (bool on)
{
    previewToggle.setToggleState (on, juce::sendNotificationSync);
    testModeToggle.setToggleState (on, juce::sendNotificationSync);
}

void GUIDesigner::testModeClicked()
{
    const auto on = testModeToggle.getToggleState();

    if (canvas != nullptr)
        canvas->setTestMode (on);

    if (on)
    {
        testModeToggle.setColour (juce::ToggleButton::tickColourId, testModeTickColour);
        testModeToggle.setColour (juce::ToggleButton::tickDisabledColourId, testModeTickColour);
    }
    else
    {
        auto& defaults = juce::LookAndFeel::getDefaultLookAndFeel();
        testModeToggle.setColour (juce::ToggleButton::tickColourId, defaults.findColour (juce::ToggleButton::tickColourId));
        testModeToggle.setColour (juce::ToggleButton::tickDisabledColourId,
                                  defaults.findColour (juce::ToggleButton::tickDisabledColourId));
    }

    testModeToggle.repaint();
}

juce::String GUIDesigner::getSendName (const juce::String& instrumentName, const juce::ValueTree& presetTree)
{
    if (instrumentName.isNotEmpty())
        return instrumentName;

    return presetTree.hasProperty (IDs::presetName) ? presetTree[IDs::presetName].toString() : juce::String ("Untitled GUI");
}

void GUIDesigner::sendClicked()
{
    // Sending a design to the Playground has nothing to carry it out yet: the copy and its name
    // are made and go nowhere, so the button shows no effect.
    if (getParentComponent() == nullptr)
        return;

    auto* preset = instrument.getCurrentPreset();

    if (preset == nullptr)
        return;

    const auto copy = preset->getPresetState().createCopy();
    const auto name = getSendName (instrument.getInstrumentName(), copy);
    juce::ignoreUnused (copy, name);
}

//==============================================================================
void GUIDesigner::clearEverything()
{
    juce::Component::SafePointer<GUIDesigner> safeThis (this);

    juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, "Clear GUI", clearQuestion, "Clear", "Cancel", nullptr,
                                        juce::ModalCallbackFunction::create ([safeThis] (int result)
                                        {
                                            if (result != 0 && safeThis != nullptr)
                                                safeThis->clearDesign();
                                        }));
}

void GUIDesigner::clearDesign()
{
    if (! guiTree.isValid())
        return;

    auto* undo = VUndoManager::get();
    VUndoManager::newTransaction ("Clear GUI");
    guiTree.removeAllChildren (undo);

    // The face reads its background from the colour, the image name and path and the image's
    // switch; all of them go back to a plain black face.
    guiTree.setProperty (IDs::bgColor, "ff000000", undo);
    guiTree.setProperty (IDs::bgImageName, juce::String(), undo);
    guiTree.setProperty (IDs::bgImagePath, juce::String(), undo);
    guiTree.setProperty (IDs::bgImageOnOff, false, undo);
    guiTree.setProperty (IDs::selectedComp, 0, undo);

    if (canvas != nullptr)
    {
        canvas->clearAllComponents();
        canvas->repaint();
    }

    // The cleared face keeps a place for the pictures a save embeds, as every face has, so the
    // open project holds its pictures' copies once their files are gone. Added in this step:
    // its undo takes this node and gives back the old one.
    IdentityChildActions::append (guiTree, createImagesState(), undo);

    if (inspector != nullptr)
    {
        inspector->requestRefresh();
        inspector->refreshProperties();
    }
}

//==============================================================================
void GUIDesigner::duplicateSelectedComponent()
{
    if (canvas == nullptr)
        return;

    const auto selected = TreeValues::getInt (guiTree, IDs::selectedComp);

    if (selected >= 1 && selected <= guiTree.getNumChildren())
        canvas->duplicateComponent (selected - 1);
}

void GUIDesigner::addTextLabel (int x, int y, const juce::String& text)
{
    if (canvas == nullptr)
        return;

    const VUndoManager::ScopedStep step ("Add Label");
    const auto before = guiTree.getNumChildren();
    canvas->addLabel (x, y);

    if (guiTree.getNumChildren() > before)
    {
        auto label = guiTree.getChild (guiTree.getNumChildren() - 1);

        // A title: the given text in a larger font than a plain label's.
        if (label.hasType (IDs::LABEL))
        {
            label.setProperty (IDs::text, text, nullptr);
            label.setProperty (IDs::fontHeight, textLabelFontHeight, nullptr);
        }
    }
}

void GUIDesigner::addLinkedKnob (int x, int y, const juce::String& linkName, const juce::String& caption)
{
    addLinked (ElementKind::knob, x, y, linkName, caption);
}

void GUIDesigner::addLinkedFader (int x, int y, const juce::String& linkName, const juce::String& caption)
{
    addLinked (ElementKind::fader, x, y, linkName, caption);
}

void GUIDesigner::addLinkedButton (int x, int y, const juce::String& linkName, const juce::String& caption)
{
    addLinked (ElementKind::button, x, y, linkName, caption);
}

void GUIDesigner::addLinked (ElementKind kind, int x, int y, const juce::String& linkName, const juce::String& caption)
{
    if (canvas == nullptr)
        return;

    // The control, its link and its caption are one undo step.
    const VUndoManager::ScopedStep step ("Add Linked Control");
    juce::Identifier expectedType;

    switch (kind)
    {
        case ElementKind::button: canvas->addButton (x, y); expectedType = IDs::BUTTON; break;
        case ElementKind::fader:  canvas->addFader (x, y);  expectedType = IDs::FADER;  break;
        default:                  canvas->addKnob (x, y);   expectedType = IDs::KNOB;   break;
    }

    if (guiTree.getNumChildren() > 0)
    {
        auto added = guiTree.getChild (guiTree.getNumChildren() - 1);

        if (added.hasType (expectedType))
            added.setProperty (IDs::linkID, linkName, nullptr);
    }

    if (caption.isEmpty())
        return;

    // The caption is numbered among the labels, like every label the canvas adds, so the
    // canvas's label list, its layers and its removal find it at its index.
    const auto geometry = captionFor (kind);
    auto label = createLabelState (canvas->getNumElements (ElementKind::label), 0, x, y + geometry.offsetBelow,
                                   canvas->getWidth(), canvas->getHeight(), 9.0, caption);
    label.setProperty (IDs::w, geometry.width, nullptr);
    label.setProperty (IDs::h, geometry.height, nullptr);

    guiTree.appendChild (label, VUndoManager::get());
    canvas->addDesign (label);
    canvas->updateCompIndices();
}

//==============================================================================
void GUIDesigner::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // The face's size changes the room the canvas takes.
    if (tree == guiTree && (property == IDs::guiW || property == IDs::guiH))
        applyZoom();
}

void GUIDesigner::themeChanged()
{
    repaint();
}
