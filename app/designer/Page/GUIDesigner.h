// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "canvas/Canvas/GUIView.h"
#include "designer/Page/CanvasScroller.h"
#include "designer/Inspector/UIEditor.h"
#include "designer/Links/ParameterLinkBinding.h"
#include "editors/Presets/PresetManager.h"

#include "shell/Neighbours/GuiDesignerPage.h"
#include "shell/Theme/AppTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class InstrumentParameters;

/** The GUI designer page: the design canvas with the property inspector, the preset manager,
    the "Preview GUI Design" and "Test Mode" toggles and the "Send to Playground" button.

    The page is built by the hub over the project tree, the instrument and the program's shared
    keyboard state, and rebuilt by it after every project load. It owns the canvas (GUIView),
    the inspector (UIEditor), a preset manager and the parameter links between designed controls
    and the current preset; the hub may place the preset manager and the inspector in its own
    dock (then the page lays out only the canvas), or let the page lay them out in a right-hand
    column of its own.

    The canvas is shown at a zoom scale (1 at first; Ctrl + wheel, Ctrl + "=" / "-" and Ctrl + "0"
    to fit) in a view that centres it where it fits and scrolls both ways where it does not. The
    page listens to the GUI tree only to follow the face's size.

    Message thread only.
*/
class GUIDesigner : public juce::Component,
                    public GuiDesignerPage,
                    public juce::ApplicationCommandTarget,
                    public ThemeChangeListener,
                    private juce::ValueTree::Listener,
                    private LinkedDesigns
{
public:
    /** `rebuilt` tells whether the hub builds the page after a project load; the page does
        nothing different for it. */
    GUIDesigner (juce::ValueTree projectTree, InstrumentParameters& instrument, bool rebuilt,
                 juce::MidiKeyboardState& keyboardState);
    ~GUIDesigner() override;

    /** The maker the hub is given for its designer page. */
    static std::unique_ptr<GuiDesignerPage> create (juce::ValueTree projectTree, InstrumentParameters& instrument,
                                                    juce::MidiKeyboardState& keyboardState);

    GUIView* getGUIView() noexcept { return canvas.get(); }
    UIEditor* getUIEditor() noexcept { return inspector.get(); }
    PresetManager& getPresetManager() noexcept { return presetManager; }
    juce::ToggleButton& getPreviewToggle() noexcept { return previewToggle; }
    juce::ToggleButton& getTestModeToggle() noexcept { return testModeToggle; }
    juce::TextButton& getSendButton() noexcept { return sendButton; }

    /** The parameter links of the current preset; null while there is none. */
    ParameterLinkHandler* getLinkHandler() const noexcept { return links.getHandler(); }

    /** Shows a linked parameter's value (0..1) on the design of a KNOB, FADER or DROPDOWN. */
    void updateComponentFromParameter (const juce::ValueTree& element, float normalisedValue);

    /** Empties the design now, as one undo step "Clear GUI": every GUI child goes, an empty
        IMAGES node takes their place, the background (colour, image and its switch) is reset
        and nothing is selected. The face's size stays. clearEverything asks the user first;
        the hub asks its own question. */
    void clearDesign() override;

    /** The name a sent design would carry: the instrument's name, else the preset's
        `presetName`, else "Untitled GUI". */
    static juce::String getSendName (const juce::String& instrumentName, const juce::ValueTree& presetTree);

    /** The question clearEverything asks. */
    static constexpr const char* clearQuestion = "Are you sure you want to clear the entire GUI design? "
                                                 "You can bring it back with Undo.";

    float getZoomScale() const noexcept { return zoomScale; }
    juce::Rectangle<int> getCanvasArea() const noexcept { return canvasArea; }

    /** The scrolling view the canvas sits in; it fills the canvas area. */
    CanvasScroller& getCanvasView() noexcept { return canvasView; }
    bool isSideColumnShown() const noexcept { return sideColumn; }

    //==============================================================================
    // GuiDesignerPage
    juce::Component& getComponent() override { return *this; }
    Canvas* getCanvas() override { return canvas.get(); }
    juce::ValueTree getGuiTree() override { return guiTree; }
    void setCurrentPreset (PresetParameters* preset) override;
    juce::ApplicationCommandTarget* getCommandTarget() override { return this; }
    void setPreviewAndTestMode (bool on) override;
    bool isTestModeOn() const override { return testModeToggle.getToggleState(); }
    void duplicateSelectedComponent() override;
    void zoomBy (float factor) override;
    void zoomToFit() override;
    void clearEverything() override;
    juce::ValueTree withTrialValuesGivenBack (const juce::ValueTree& project) const override
    {
        return canvas != nullptr ? canvas->withTrialValuesGivenBack (project) : project;
    }
    void addTextLabel (int x, int y, const juce::String& text) override;
    void addLinkedKnob (int x, int y, const juce::String& linkName, const juce::String& caption) override;
    void addLinkedFader (int x, int y, const juce::String& linkName, const juce::String& caption) override;
    void addLinkedButton (int x, int y, const juce::String& linkName, const juce::String& caption) override;
    void setOwnInspectorShown (bool shown) override;

    //==============================================================================
    // juce::Component
    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

    // juce::ApplicationCommandTarget
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    void themeChanged() override;

    static constexpr float minZoom = 0.1f, maxZoom = 6.0f;

    /** The font height of a label added by addTextLabel. */
    static constexpr double textLabelFontHeight = 18.0;
    static constexpr int sideColumnWidth = 460;

private:
    /** Zooms the canvas on Ctrl + wheel anywhere over the page. */
    class CanvasWheelListener final : public juce::MouseListener
    {
    public:
        GUIDesigner* page = nullptr;
        void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    };

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    // LinkedDesigns over the canvas
    int getNumDesigns (Kind kind) const override;
    void setSliderValue (Kind kind, int index, float value) override;
    void setDropDownNormalisedValue (int index, float value) override;

    void testModeClicked();
    void sendClicked();
    void addLinked (ElementKind kind, int x, int y, const juce::String& linkName, const juce::String& caption);
    void applyZoom();
    /** Moves the selected element one pixel under the undo step "Nudging component"; false when
        nothing is selected. */
    bool nudgeSelected (int dx, int dy);

    juce::ValueTree projectTree, guiTree;
    InstrumentParameters& instrument;
    ParameterLinkBinding links;
    std::unique_ptr<UIEditor> inspector;
    std::unique_ptr<GUIView> canvas;
    CanvasWheelListener wheelListener;
    float zoomScale = 1.0f;
    juce::Rectangle<int> canvasArea;
    CanvasScroller canvasView;
    juce::ToggleButton previewToggle { "Preview GUI Design" };
    juce::ToggleButton testModeToggle { "Test Mode" };
    juce::TextButton sendButton { "Send to Playground" };
    PresetManager presetManager;
    juce::MidiKeyboardState* keyboardState = nullptr;
    bool sideColumn = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GUIDesigner)
};
