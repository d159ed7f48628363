// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "designer/Properties/ImageFileButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

class FileChooserService;

/** The row kinds the element pages share. Each makes one new row bound to a property of
    `node` (BoundValues::bind: the program's undo history, asynchronous updates unless said);
    the caller hands it to a page's list and the inspector's panel owns it from then on.

    Rows never write when they are made: a property the node lacks stays absent until the user
    edits its row. Message thread only. */
namespace InspectorRows
{
    using Rows = juce::Array<juce::PropertyComponent*>;

    /** A single- or multi-line text row of at most `maxChars` characters, always editable. */
    juce::PropertyComponent* text (const juce::ValueTree& node, const juce::String& label,
                                   const juce::Identifier& property, int maxChars, bool multiLine = false,
                                   bool synchronous = false);

    /** "X point", "Y point", "Width", "Height" on `x`, `y`, `w`, `h`: 4 characters, one line. */
    void addPositionRows (Rows& rows, const juce::ValueTree& node, bool synchronous = false);

    /** A slider with skew 1 and no suffix unless given. */
    juce::PropertyComponent* slider (const juce::ValueTree& node, const juce::String& label,
                                     const juce::Identifier& property, double minimum, double maximum,
                                     double step, const juce::String& suffix = {});

    /** "Opacity" on `opacity`: 0 to 1, step 0.001. */
    juce::PropertyComponent* opacity (const juce::ValueTree& node);

    juce::PropertyComponent* toggle (const juce::ValueTree& node, const juce::String& label,
                                     const juce::Identifier& property, const juce::String& buttonText);

    /** A choice row storing `values[i]` for `texts[i]`; a stored value none of them matches
        shows no selection. */
    juce::PropertyComponent* choice (const juce::ValueTree& node, const juce::String& label,
                                     const juce::Identifier& property, const juce::StringArray& texts,
                                     const juce::Array<juce::var>& values);

    /** The same over a value bound elsewhere (a child node's property). */
    juce::PropertyComponent* choice (const juce::Value& value, const juce::String& label,
                                     const juce::StringArray& texts, const juce::Array<juce::var>& values);

    /** A ColorSelectButton row. */
    juce::PropertyComponent* colour (const juce::ValueTree& node, const juce::String& label,
                                     const juce::Identifier& property);

    /** The program's font choice over the font library's names. */
    juce::PropertyComponent* font (const juce::ValueTree& node, const juce::String& label,
                                   const juce::Identifier& property);

    /** The program's parameter link row (CategorizedChoicePropertyComponent) "Control Link" on
        `linkID`, offering only parameters of `kindFilter` (0 continuous, 1 on/off, 2 choice). */
    juce::PropertyComponent* parameterLink (const juce::ValueTree& node, int kindFilter);

    /** The two-thumb range row over `lower` and `upper`; both thumbs write through the undo
        history. */
    juce::PropertyComponent* range (const juce::ValueTree& node, const juce::String& label,
                                    const juce::Identifier& lower, const juce::Identifier& upper,
                                    double minimum, double maximum, double step);

    /** The properties an image row binds, by name; empty identifiers stay unbound. */
    struct ImageProperties
    {
        juce::Identifier imageName, imagePath, frameHeight, frameWidth, width, height, frameCount;
    };

    juce::PropertyComponent* image (const juce::ValueTree& node, const juce::String& label,
                                    const juce::String& dialogTitle, const ImageProperties& properties,
                                    bool filmStrip, FileChooserService* chooser, bool synchronous = false);

    /** An image row that is not a film strip: name, path, `w` and `h`. */
    juce::PropertyComponent* plainImage (const juce::ValueTree& node, const juce::String& label,
                                         const juce::String& dialogTitle, const juce::Identifier& nameProperty,
                                         const juce::Identifier& pathProperty, FileChooserService* chooser,
                                         bool synchronous = false);

    /** "Container Tab" on `parentTabId`: "None" (the empty text), then for every TABBEDCONTAINER
        among the node's siblings, in child order, and each of its tabs: "Container " + the
        container's `tabbedContainerIndex` + ": " + the tab's `tabName`, storing the `tabId`. */
    juce::PropertyComponent* createContainerTabProperty (const juce::ValueTree& node);
    inline juce::PropertyComponent* createContainerTabChoice (const juce::ValueTree& node) { return createContainerTabProperty (node); }

    /** "Panel ID" on `panelId`: "None" (the empty text), then the `title` (default "Panel") of
        every PanelContainer sibling with a non-empty `panelId`, storing that id. */
    juce::PropertyComponent* createPanelIdProperty (const juce::ValueTree& node);
    inline juce::PropertyComponent* createPanelIdChoice (const juce::ValueTree& node) { return createPanelIdProperty (node); }

    /** The choices of "Layer Control Link" over a PRESET node: "No Link" (the empty text),
        then for every LAYER i of the preset and each linkable layer setting (Gain to Pitch
        Shift) the layer's name, ": " and the setting, storing "Layer " + i + " " + the setting.
        Nothing at all without a valid preset. */
    void addLayerLinkChoices (juce::StringArray& texts, juce::Array<juce::var>& values, const juce::ValueTree& preset);

    /** "Layer Control Link" on the `linkID` of the first child of the node's LAYERLINKIDS, or
        null when there is no such child. */
    juce::PropertyComponent* layerControlLink (const juce::ValueTree& node, const juce::ValueTree& preset);

    /** The link texts of the button's and the label's "Control Link": "None" (the empty
        text), "toggleExpansionBrowser", "togglePresetBrowser", then the link name of every
        on/off parameter in parameter order, each stored as shown. */
    void addOnOffLinkChoices (juce::StringArray& texts, juce::Array<juce::var>& values);
}
