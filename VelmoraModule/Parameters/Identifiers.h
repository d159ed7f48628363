// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** One identifier per node type and property name of the project tree (instrument and face),
    the program settings and the expansion metadata, spelled exactly as the name, so every
    reader and writer shares one pooled string per name.

    The names are stored in project files and data containers: never rename one, only add.
    They are defined inline so that a static initialiser in any file including this header
    finds them constructed. Read-only after start-up; any thread may use them.
*/
namespace IDs
{
    // Node types of the instrument half of the project tree.
    inline const juce::Identifier VELMORA_STATE { "VELMORA_STATE" };
    // The project root holds INSTRUMENT beside the face, and an applied expansion adds another
    // root child. Find each by its type instead of by child position, because a position shifts as
    // soon as a sibling is inserted before it.
    inline const juce::Identifier INSTRUMENT { "INSTRUMENT" };
    inline const juce::Identifier PRESET { "PRESET" };
    // Two unrelated node kinds carry this type: the instrument's layer and the designer's layer
    // under LAYERS. A type test alone can't tell them apart, so code that walks the whole tree or
    // listens at its root must also look at the parent: a LAYERS or LAYERGROUP parent means a
    // designer layer.
    inline const juce::Identifier LAYER { "LAYER" };
    inline const juce::Identifier SAMPLE { "SAMPLE" };
    // Holds LAYERS, IMAGES and the elements as direct children, so a child's position is not an
    // element number. In a blank face LAYERS is child 0 and IMAGES is child 1, which puts the
    // first appended element at child 2. Reordering the element children changes which one is
    // drawn on top.
    inline const juce::Identifier GUI { "GUI" };
    // Identifiers compare by exact spelling, case included. This name, the element type VisualEQ
    // and the preset property visualEQEnabled are three different names, and a look-up with one
    // does not find the others.
    inline const juce::Identifier visualEQState { "visualEQState" };

    // VELMORA_STATE
    inline const juce::Identifier velmoraVersion { "velmoraVersion" };
    inline const juce::Identifier eula { "eula" };

    // INSTRUMENT
    inline const juce::Identifier instrumentName { "instrumentName" };
    inline const juce::Identifier companyName { "companyName" };
    inline const juce::Identifier uniqueCode { "uniqueCode" };
    inline const juce::Identifier manufacturerCode { "manufacturerCode" };   // optional: four characters
    // An absent property reads as a void value, which turns into empty text. A reader therefore
    // has to pass the default itself, for example as the second argument of getProperty, or it
    // gets "" where "1.0.0" is meant.
    inline const juce::Identifier pluginVersion { "pluginVersion" };         // optional: "1.0.0" when missing
    inline const juce::Identifier selectedPresetIndex { "selectedPresetIndex" };
    inline const juce::Identifier selectedPreset { "selectedPreset" };
    inline const juce::Identifier encryptedSamples { "encryptedSamples" };
    inline const juce::Identifier userPresetCategories { "userPresetCategories" };
    inline const juce::Identifier userPresetFolders { "userPresetFolders" };

    // PRESET: its own properties; the sound parameters follow below
    inline const juce::Identifier presetName { "presetName" };
    inline const juce::Identifier presetIndex { "presetIndex" };
    inline const juce::Identifier presetTags { "presetTags" };
    inline const juce::Identifier presetCategory { "presetCategory" };
    inline const juce::Identifier presetFolder { "presetFolder" };
    inline const juce::Identifier presetSource { "presetSource" };
    // Stands with the preset's own properties, outside the numbered run that starts at synthMode,
    // although the other arp names are inside that run. Code that walks the sound parameters by
    // number can't be assumed to reach this one.
    inline const juce::Identifier arpEnabled { "arpEnabled" };

    // LAYER (keyStart, keyEnd, decayPct and sustainPct are shared with SAMPLE)
    inline const juce::Identifier layerIndex { "layerIndex" };
    // Differs from layerId (synth editor entries) in the case of one letter, and from layerUuid
    // (older designs) altogether. Using the wrong one compiles and fails quietly: the read gives a
    // void value and the write adds a second property beside the real one.
    inline const juce::Identifier layerID { "layerID" };
    inline const juce::Identifier layerName { "layerName" };
    // Shared names do not mean inherited values. A ValueTree looks a property up on the node it is
    // asked on, so reading keyStart from a SAMPLE does not fall back to the value of the LAYER
    // around it. Be sure which of the two nodes is in hand before writing.
    inline const juce::Identifier keyStart { "keyStart" };
    inline const juce::Identifier keyEnd { "keyEnd" };
    inline const juce::Identifier layerGain { "layerGain" };
    inline const juce::Identifier layerPan { "layerPan" };
    // The layer's envelope names end in Pct and are separate from the preset's attack, decay,
    // sustain and release. Dropping the suffix still compiles, because both sets exist, but it
    // reads or writes a property that belongs to a different node type.
    inline const juce::Identifier attackPct { "attackPct" };
    inline const juce::Identifier decayPct { "decayPct" };
    inline const juce::Identifier sustainPct { "sustainPct" };
    inline const juce::Identifier releasePct { "releasePct" };
    inline const juce::Identifier pitchShift { "pitchShift" };

    // SAMPLE
    inline const juce::Identifier sampleIndex { "sampleIndex" };
    inline const juce::Identifier sampleID { "sampleID" };
    inline const juce::Identifier sampleName { "sampleName" };
    inline const juce::Identifier sampleFilePath { "sampleFilePath" };
    inline const juce::Identifier hasBeenCopied { "hasBeenCopied" };
    inline const juce::Identifier sampleLength { "sampleLength" };
    inline const juce::Identifier rootNote { "rootNote" };
    inline const juce::Identifier velStart { "velStart" };
    inline const juce::Identifier velEnd { "velEnd" };
    inline const juce::Identifier sampleStart { "sampleStart" };
    inline const juce::Identifier sampleEnd { "sampleEnd" };
    inline const juce::Identifier loopMode { "loopMode" };
    inline const juce::Identifier loopStart { "loopStart" };
    inline const juce::Identifier loopEnd { "loopEnd" };
    inline const juce::Identifier loopFade { "loopFade" };
    inline const juce::Identifier oneShot { "oneShot" };
    inline const juce::Identifier sampleGain { "sampleGain" };
    inline const juce::Identifier samplePan { "samplePan" };
    inline const juce::Identifier sampleTune { "sampleTune" };
    inline const juce::Identifier sampleFadein { "sampleFadein" };
    inline const juce::Identifier sampleFadeout { "sampleFadeout" };
    inline const juce::Identifier sampleFileExtension { "sampleFileExtension" };
    inline const juce::Identifier sampleIsEncrypted { "sampleIsEncrypted" };
    inline const juce::Identifier sampleEncryptionKey { "sampleEncryptionKey" };
    inline const juce::Identifier sampleReversed { "sampleReversed" };
    inline const juce::Identifier rrGroup { "rrGroup" };

    // PRESET sound parameters, in parameter-number order (see ParameterTables.h)
    inline const juce::Identifier synthMode { "synthMode" };
    // The order of this run mirrors the parameter numbers for the reader's sake; the constants
    // themselves carry no number. Moving a line here renumbers nothing, but it breaks the
    // correspondence with the parameter tables, so put a new name where its number places it.
    inline const juce::Identifier numVoices { "numVoices" };
    inline const juce::Identifier glideTime { "glideTime" };
    inline const juce::Identifier pitchBendRange { "pitchBendRange" };
    inline const juce::Identifier attack { "attack" };
    inline const juce::Identifier decay { "decay" };
    inline const juce::Identifier sustain { "sustain" };
    inline const juce::Identifier release { "release" };
    inline const juce::Identifier lfoType { "lfoType" };
    inline const juce::Identifier lfoRate { "lfoRate" };
    inline const juce::Identifier lfoDepth { "lfoDepth" };
    inline const juce::Identifier lfoRouting { "lfoRouting" };
    inline const juce::Identifier driveOnOff { "driveOnOff" };
    inline const juce::Identifier drive { "drive" };
    inline const juce::Identifier filterType { "filterType" };
    inline const juce::Identifier filterCutoff { "filterCutoff" };
    inline const juce::Identifier filterSlope { "filterSlope" };
    inline const juce::Identifier chorusMix { "chorusMix" };
    inline const juce::Identifier chorusRate { "chorusRate" };
    inline const juce::Identifier chorusDepth { "chorusDepth" };
    inline const juce::Identifier phaserMix { "phaserMix" };
    inline const juce::Identifier phaserRate { "phaserRate" };
    inline const juce::Identifier phaserDepth { "phaserDepth" };
    inline const juce::Identifier phaserFeedback { "phaserFeedback" };
    inline const juce::Identifier phaserCenterFreq { "phaserCenterFreq" };
    inline const juce::Identifier delayMix { "delayMix" };
    inline const juce::Identifier delayTimeMSec { "delayTimeMSec" };
    inline const juce::Identifier delayFeedbackPct { "delayFeedbackPct" };
    inline const juce::Identifier delaySync { "delaySync" };
    inline const juce::Identifier delayDivision { "delayDivision" };
    inline const juce::Identifier reverbMix { "reverbMix" };
    inline const juce::Identifier reverbSize { "reverbSize" };
    inline const juce::Identifier reverbDamping { "reverbDamping" };
    inline const juce::Identifier convReverbIR { "convReverbIR" };
    inline const juce::Identifier convReverbMix { "convReverbMix" };
    // These nine names run band by band: Fc, Gain and Q of one band, then the next band. Counting
    // from eqLowFc as 0, the name for band b and field f is at 3 * b + f, so eqMidQ (band 1, field
    // 2) is at 5. The multiband compressor below is laid out the other way round.
    inline const juce::Identifier eqLowFc { "eqLowFc" };
    inline const juce::Identifier eqLowGain { "eqLowGain" };
    inline const juce::Identifier eqLowQ { "eqLowQ" };
    inline const juce::Identifier eqMidFc { "eqMidFc" };
    inline const juce::Identifier eqMidGain { "eqMidGain" };
    inline const juce::Identifier eqMidQ { "eqMidQ" };
    inline const juce::Identifier eqHighFc { "eqHighFc" };
    inline const juce::Identifier eqHighGain { "eqHighGain" };
    inline const juce::Identifier eqHighQ { "eqHighQ" };
    inline const juce::Identifier distInputGain { "distInputGain" };
    inline const juce::Identifier distOutputGain { "distOutputGain" };
    inline const juce::Identifier distFilterFrequency { "distFilterFrequency" };
    inline const juce::Identifier distFilterGain { "distFilterGain" };
    // Serves two node types: the preset's sound parameter and the gain of a visual EQ Band record.
    // A property listener that checks the name alone would take an edit of an EQ band for a change
    // of the preset's gain, so it must check the type of the changed node as well.
    inline const juce::Identifier gain { "gain" };
    inline const juce::Identifier limiterOnOff { "limiterOnOff" };
    inline const juce::Identifier compressorThreshold { "compressorThreshold" };
    inline const juce::Identifier compressorRatio { "compressorRatio" };
    inline const juce::Identifier compressorKnee { "compressorKnee" };
    inline const juce::Identifier compressorAttack { "compressorAttack" };
    inline const juce::Identifier compressorRelease { "compressorRelease" };
    inline const juce::Identifier compressorMakeup { "compressorMakeup" };
    inline const juce::Identifier compressorMix { "compressorMix" };
    // The first arp name within the numbered run; the switch arpEnabled is declared further up,
    // among the preset's own properties.
    inline const juce::Identifier arpMode { "arpMode" };
    inline const juce::Identifier arpSpeed { "arpSpeed" };
    inline const juce::Identifier arpOctaves { "arpOctaves" };
    inline const juce::Identifier arpGate { "arpGate" };
    inline const juce::Identifier arpSwing { "arpSwing" };
    inline const juce::Identifier arpSteps { "arpSteps" };
    inline const juce::Identifier arpPattern { "arpPattern" };
    inline const juce::Identifier synthEnabled { "synthEnabled" };
    inline const juce::Identifier synthWaveform { "synthWaveform" };
    inline const juce::Identifier synthPulseWidth { "synthPulseWidth" };
    inline const juce::Identifier synthDetune { "synthDetune" };
    inline const juce::Identifier synthUnison { "synthUnison" };
    inline const juce::Identifier synthSpread { "synthSpread" };
    inline const juce::Identifier synthPhase { "synthPhase" };
    inline const juce::Identifier synthPan { "synthPan" };
    inline const juce::Identifier visualEQEnabled { "visualEQEnabled" };
    inline const juce::Identifier fmAlgorithm { "fmAlgorithm" };
    // Operator numbers in these names start at 1, so code that builds a name from a zero-based
    // loop counter must add one: counter 0 gives "fmOperator1Level". The run goes field by field
    // with the four operators inside each field. Counting from this name as 0, operator n of field
    // f is at 4 * f + (n - 1), so fmOperator3Ratio (field 1) is at 4 + 2 = 6.
    inline const juce::Identifier fmOperator1Level { "fmOperator1Level" };
    inline const juce::Identifier fmOperator2Level { "fmOperator2Level" };
    inline const juce::Identifier fmOperator3Level { "fmOperator3Level" };
    inline const juce::Identifier fmOperator4Level { "fmOperator4Level" };
    inline const juce::Identifier fmOperator1Ratio { "fmOperator1Ratio" };
    inline const juce::Identifier fmOperator2Ratio { "fmOperator2Ratio" };
    inline const juce::Identifier fmOperator3Ratio { "fmOperator3Ratio" };
    inline const juce::Identifier fmOperator4Ratio { "fmOperator4Ratio" };
    inline const juce::Identifier fmOperator1Detune { "fmOperator1Detune" };
    inline const juce::Identifier fmOperator2Detune { "fmOperator2Detune" };
    inline const juce::Identifier fmOperator3Detune { "fmOperator3Detune" };
    inline const juce::Identifier fmOperator4Detune { "fmOperator4Detune" };
    inline const juce::Identifier fmOperator1Feedback { "fmOperator1Feedback" };
    inline const juce::Identifier fmOperator2Feedback { "fmOperator2Feedback" };
    inline const juce::Identifier fmOperator3Feedback { "fmOperator3Feedback" };
    inline const juce::Identifier fmOperator4Feedback { "fmOperator4Feedback" };
    inline const juce::Identifier fmOperator1Waveform { "fmOperator1Waveform" };
    inline const juce::Identifier fmOperator2Waveform { "fmOperator2Waveform" };
    inline const juce::Identifier fmOperator3Waveform { "fmOperator3Waveform" };
    inline const juce::Identifier fmOperator4Waveform { "fmOperator4Waveform" };
    inline const juce::Identifier fmOperator1Attack { "fmOperator1Attack" };
    inline const juce::Identifier fmOperator2Attack { "fmOperator2Attack" };
    inline const juce::Identifier fmOperator3Attack { "fmOperator3Attack" };
    inline const juce::Identifier fmOperator4Attack { "fmOperator4Attack" };
    inline const juce::Identifier fmOperator1Decay { "fmOperator1Decay" };
    inline const juce::Identifier fmOperator2Decay { "fmOperator2Decay" };
    inline const juce::Identifier fmOperator3Decay { "fmOperator3Decay" };
    inline const juce::Identifier fmOperator4Decay { "fmOperator4Decay" };
    inline const juce::Identifier fmOperator1Sustain { "fmOperator1Sustain" };
    inline const juce::Identifier fmOperator2Sustain { "fmOperator2Sustain" };
    inline const juce::Identifier fmOperator3Sustain { "fmOperator3Sustain" };
    inline const juce::Identifier fmOperator4Sustain { "fmOperator4Sustain" };
    inline const juce::Identifier fmOperator1Release { "fmOperator1Release" };
    inline const juce::Identifier fmOperator2Release { "fmOperator2Release" };
    inline const juce::Identifier fmOperator3Release { "fmOperator3Release" };
    inline const juce::Identifier fmOperator4Release { "fmOperator4Release" };
    // The last of the ten per-operator fields. Counting from fmOperator1Level as 0, this group
    // starts at 4 * 9 = 36 and ends at 39; the names after it have no operator number, so a loop
    // over the operators must stop here.
    inline const juce::Identifier fmOperator1EnvEnabled { "fmOperator1EnvEnabled" };
    inline const juce::Identifier fmOperator2EnvEnabled { "fmOperator2EnvEnabled" };
    inline const juce::Identifier fmOperator3EnvEnabled { "fmOperator3EnvEnabled" };
    inline const juce::Identifier fmOperator4EnvEnabled { "fmOperator4EnvEnabled" };
    inline const juce::Identifier fmMasterLevel { "fmMasterLevel" };
    inline const juce::Identifier fmGlobalFeedback { "fmGlobalFeedback" };
    inline const juce::Identifier fmVelocitySensitivity { "fmVelocitySensitivity" };
    inline const juce::Identifier expanderOnOff { "expanderOnOff" };
    inline const juce::Identifier expanderThreshold { "expanderThreshold" };
    inline const juce::Identifier expanderRatio { "expanderRatio" };
    inline const juce::Identifier expanderAttack { "expanderAttack" };
    inline const juce::Identifier expanderRelease { "expanderRelease" };
    inline const juce::Identifier expanderMix { "expanderMix" };
    inline const juce::Identifier noiseGateOnOff { "noiseGateOnOff" };
    inline const juce::Identifier noiseGateThreshold { "noiseGateThreshold" };
    inline const juce::Identifier noiseGateRatio { "noiseGateRatio" };
    inline const juce::Identifier noiseGateAttack { "noiseGateAttack" };
    inline const juce::Identifier noiseGateRelease { "noiseGateRelease" };
    inline const juce::Identifier noiseGateHold { "noiseGateHold" };
    inline const juce::Identifier deEsserOnOff { "deEsserOnOff" };
    inline const juce::Identifier deEsserFrequency { "deEsserFrequency" };
    inline const juce::Identifier deEsserAmount { "deEsserAmount" };
    inline const juce::Identifier deEsserMix { "deEsserMix" };
    inline const juce::Identifier multibandCompressorOnOff { "multibandCompressorOnOff" };
    // Grouped by field, with Low, Mid and High inside each group, unlike the eq names above.
    // Counting from this name as 0, field f of band b is at 3 * f + b, so
    // multibandCompressorMidAttack (field 2, band 1) is at 7. An index formula copied from the eq
    // run would pick the wrong field without any error.
    inline const juce::Identifier multibandCompressorLowThreshold { "multibandCompressorLowThreshold" };
    inline const juce::Identifier multibandCompressorMidThreshold { "multibandCompressorMidThreshold" };
    inline const juce::Identifier multibandCompressorHighThreshold { "multibandCompressorHighThreshold" };
    inline const juce::Identifier multibandCompressorLowRatio { "multibandCompressorLowRatio" };
    inline const juce::Identifier multibandCompressorMidRatio { "multibandCompressorMidRatio" };
    inline const juce::Identifier multibandCompressorHighRatio { "multibandCompressorHighRatio" };
    inline const juce::Identifier multibandCompressorLowAttack { "multibandCompressorLowAttack" };
    inline const juce::Identifier multibandCompressorMidAttack { "multibandCompressorMidAttack" };
    inline const juce::Identifier multibandCompressorHighAttack { "multibandCompressorHighAttack" };
    inline const juce::Identifier multibandCompressorLowRelease { "multibandCompressorLowRelease" };
    inline const juce::Identifier multibandCompressorMidRelease { "multibandCompressorMidRelease" };
    inline const juce::Identifier multibandCompressorHighRelease { "multibandCompressorHighRelease" };
    // One name for the three bands together, so it ends the three-per-field pattern: the band
    // formula holds for offsets 0 to 11 and this name sits at 12.
    inline const juce::Identifier multibandCompressorMix { "multibandCompressorMix" };
    // A preset property. The node type ParametricEQ inside a VisualEQ element begins with a
    // capital and is a separate name, so a value set under one is not seen by readers of the
    // other.
    inline const juce::Identifier parametricEQFc { "parametricEQFc" };
    inline const juce::Identifier parametricEQGain { "parametricEQGain" };
    inline const juce::Identifier parametricEQQ { "parametricEQQ" };
    inline const juce::Identifier graphicEQLow { "graphicEQLow" };
    inline const juce::Identifier graphicEQMid { "graphicEQMid" };
    inline const juce::Identifier graphicEQHigh { "graphicEQHigh" };
    inline const juce::Identifier shelvingFiltersLowGain { "shelvingFiltersLowGain" };
    inline const juce::Identifier shelvingFiltersHighGain { "shelvingFiltersHighGain" };
    inline const juce::Identifier highPassFilterCutoff { "highPassFilterCutoff" };
    inline const juce::Identifier highPassFilterSlope { "highPassFilterSlope" };
    inline const juce::Identifier lowPassFilterCutoff { "lowPassFilterCutoff" };
    inline const juce::Identifier lowPassFilterSlope { "lowPassFilterSlope" };
    inline const juce::Identifier bandPassFilterCutoff { "bandPassFilterCutoff" };
    inline const juce::Identifier bandPassFilterQ { "bandPassFilterQ" };
    inline const juce::Identifier notchFilterCutoff { "notchFilterCutoff" };
    inline const juce::Identifier notchFilterQ { "notchFilterQ" };
    inline const juce::Identifier allPassFilterCutoff { "allPassFilterCutoff" };
    inline const juce::Identifier allPassFilterQ { "allPassFilterQ" };
    inline const juce::Identifier flangerMix { "flangerMix" };
    inline const juce::Identifier flangerRate { "flangerRate" };
    inline const juce::Identifier flangerDepth { "flangerDepth" };
    inline const juce::Identifier flangerFeedback { "flangerFeedback" };
    inline const juce::Identifier flangerDelay { "flangerDelay" };
    inline const juce::Identifier flangerLfoShape { "flangerLfoShape" };
    inline const juce::Identifier flangerPhase { "flangerPhase" };
    inline const juce::Identifier tremoloMix { "tremoloMix" };
    inline const juce::Identifier tremoloRate { "tremoloRate" };
    inline const juce::Identifier tremoloDepth { "tremoloDepth" };
    inline const juce::Identifier tremoloWaveform { "tremoloWaveform" };
    inline const juce::Identifier autoPanMix { "autoPanMix" };
    inline const juce::Identifier autoPanRate { "autoPanRate" };
    // The numbered preset run ends here. The names below belong to the face, the settings, the
    // editor pages and the expansions, so a sound parameter declared further down would fall
    // outside the order the run promises.
    inline const juce::Identifier autoPanDepth { "autoPanDepth" };

    // GUI branch: node types. LAYER is shared with the instrument's LAYER above (same name).
    inline const juce::Identifier LAYERS { "LAYERS" };
    // Groups nest, so a loop over the direct children of LAYERS misses the layers inside a group.
    // Code that looks for a layer by its id has to descend into each LAYERGROUP it meets.
    inline const juce::Identifier LAYERGROUP { "LAYERGROUP" };
    // Its children have no constants in this header, because each one's type is the name of its
    // image: "Big Knob.png" becomes a child of type "Big_Knob". Find a picture with
    // getChildWithName and the image name. A face read from a template or a skin may lack this
    // node, so call ensureImagesState before adding to it.
    inline const juce::Identifier IMAGES { "IMAGES" };
    inline const juce::Identifier FONT { "FONT" };
    inline const juce::Identifier IMPORTEDFONT { "IMPORTEDFONT" };
    // From here to ASSETBROWSER the node types carry a `guiType` from 1 to 15, in the order of
    // declaration: KNOB is 1, FADER 2 and ASSETBROWSER 15. Keep the order when editing, so that
    // the list can still be counted off against the numbers.
    inline const juce::Identifier KNOB { "KNOB" };
    inline const juce::Identifier FADER { "FADER" };
    inline const juce::Identifier BUTTON { "BUTTON" };
    inline const juce::Identifier LABEL { "LABEL" };
    inline const juce::Identifier DROPDOWN { "DROPDOWN" };
    inline const juce::Identifier METER { "METER" };
    inline const juce::Identifier VUMETER { "VUMETER" };
    inline const juce::Identifier KEYBOARD { "KEYBOARD" };
    inline const juce::Identifier DRUMPAD { "DRUMPAD" };
    inline const juce::Identifier MIDIMETER { "MIDIMETER" };
    inline const juce::Identifier VENDORBUTTON { "VENDORBUTTON" };
    inline const juce::Identifier ANALYZER { "ANALYZER" };
    inline const juce::Identifier TABBEDCONTAINER { "TABBEDCONTAINER" };
    inline const juce::Identifier VisualEQ { "VisualEQ" };
    inline const juce::Identifier ASSETBROWSER { "ASSETBROWSER" };
    // This type, PanelContainer and LED have no `guiType`. Read as an int, the missing property
    // gives 0, which is outside 1 to 15, so a switch on `guiType` alone drops these elements. Test
    // the node type for them.
    inline const juce::Identifier STATICIMAGE { "STATICIMAGE" };
    // The builders write this mixed-case spelling, while the element types around it are mostly in
    // capitals. The capital form is the older one, and code that accepts saved designs has to
    // compare with both.
    inline const juce::Identifier PanelContainer { "PanelContainer" };
    inline const juce::Identifier LED { "LED" };
    inline const juce::Identifier LAYERLINKIDS { "LAYERLINKIDS" };
    // The node type in capitals and the property linkID differ in case alone. A LINKID node holds
    // its text in a linkID property, so reading it takes both names: the first to find the node,
    // the second to get the text.
    inline const juce::Identifier LINKID { "LINKID" };
    inline const juce::Identifier TABS { "TABS" };
    // TAB nodes sit inside a TABS child, not directly below the container, so reaching a page
    // takes two steps down. A loop over the container's own children finds TABS and no pages.
    inline const juce::Identifier TAB { "TAB" };
    inline const juce::Identifier DIALOGSTYLES { "DIALOGSTYLES" };
    // Older spellings of element types that designs still carry.
    inline const juce::Identifier TabbedContainer { "TabbedContainer" };
    // A type test against the current spelling alone skips a node loaded with one of these, and
    // the element would be missing from whatever the test guards. New nodes take the current
    // spellings, so these constants are for reading and comparing.
    inline const juce::Identifier PANELCONTAINER { "PANELCONTAINER" };
    inline const juce::Identifier Led { "Led" };

    // GUI node
    inline const juce::Identifier guiW { "guiW" };
    // The two face builders differ in this value: createGUIState gives 492 and createBlankGUIState
    // gives 600, both with a `guiW` of 1000. Read the size from the node instead of assuming
    // either number.
    inline const juce::Identifier guiH { "guiH" };
    // The name and the path describe the same picture and must change together: the path is where
    // the file lies, the name is the key that look-ups use. Changing one alone leaves the face
    // pointing at two different pictures.
    inline const juce::Identifier bgImageName { "bgImageName" };
    inline const juce::Identifier bgImagePath { "bgImagePath" };
    inline const juce::Identifier bgImageOnOff { "bgImageOnOff" };
    inline const juce::Identifier bgColor { "bgColor" };
    inline const juce::Identifier hueSaturationOn { "hueSaturationOn" };
    inline const juce::Identifier hue { "hue" };
    inline const juce::Identifier saturation { "saturation" };
    inline const juce::Identifier lightness { "lightness" };
    inline const juce::Identifier editorGridW { "editorGridW" };
    inline const juce::Identifier editorGridH { "editorGridH" };
    inline const juce::Identifier editorGridOffsetX { "editorGridOffsetX" };
    inline const juce::Identifier editorGridOffsetY { "editorGridOffsetY" };
    inline const juce::Identifier editorSnapToGrid { "editorSnapToGrid" };
    inline const juce::Identifier editorSnapToRight { "editorSnapToRight" };
    inline const juce::Identifier editorSnapToBottom { "editorSnapToBottom" };
    inline const juce::Identifier editorShowGrid { "editorShowGrid" };
    inline const juce::Identifier editorDarkGrid { "editorDarkGrid" };
    inline const juce::Identifier selectedComp { "selectedComp" };
    inline const juce::Identifier activeLayerIndex { "activeLayerIndex" };

    // Designer layers (layerName, layerIndex and layerID are shared with the instrument's LAYER)
    inline const juce::Identifier layerVisible { "layerVisible" };
    inline const juce::Identifier layerLocked { "layerLocked" };
    inline const juce::Identifier opacity { "opacity" };
    inline const juce::Identifier layerGroupExpanded { "layerGroupExpanded" };
    // Group ids start with "layerGroup_" and layer ids with "layer_". The texts already differ at
    // the sixth character, 'G' against '_', so a test for either prefix cannot match the other
    // kind.
    inline const juce::Identifier layerGroupID { "layerGroupID" };
    // A design may carry this instead of layerID. Code that resolves the layer of a loaded design
    // must try both, or the layers of older designs look as if they had no id.
    inline const juce::Identifier layerUuid { "layerUuid" };    // the id of layers in older designs

    // IMAGES children; FONT and IMPORTEDFONT children
    inline const juce::Identifier imageScale { "imageScale" };
    // Base-64 text of the encoded file, so it must be decoded to bytes before an image reader can
    // use it. Its presence proves nothing: an unreadable file leaves the property there but empty.
    // Test for empty text before decoding.
    inline const juce::Identifier imageData { "imageData" };
    // addImageFileToImagesState describes its child as holding the scale and the data, so expect
    // this property to be absent at times; it then reads as empty text, which is not a usable
    // path.
    inline const juce::Identifier imageSource { "imageSource" };   // the file the data was read from
    // A property of the IMAGES node itself, not one of its children. A loop over the children does
    // not meet the background's data, and an IMAGES node without children may still hold a
    // picture.
    inline const juce::Identifier bgImage { "bgImage" };        // on IMAGES: the background's data
    inline const juce::Identifier fontName { "fontName" };
    inline const juce::Identifier fontData { "fontData" };
    inline const juce::Identifier fontFileExtension { "fontFileExtension" };
    inline const juce::Identifier importedFontName { "importedFontName" };
    inline const juce::Identifier importedFontPath { "importedFontPath" };

    // Elements: kind, numbering, placement, links and containers
    inline const juce::Identifier guiType { "guiType" };
    // Counts across the kinds, while the index names below count within one kind. If a knob, a
    // fader and a second knob are created in that order, numbering from 0, their `compIndex`
    // values are 0, 1 and 2, but the knobs' own indices are 0 and 1. Panels lack this property,
    // and a missing value read as an int gives 0, which looks like a real element's number.
    inline const juce::Identifier compIndex { "compIndex" };
    // Each kind stores its own index under its own name, so generic code has to choose the name
    // from the node type. Asking a FADER for `knobIndex` does not fail; it gives a void value that
    // reads as 0.
    inline const juce::Identifier knobIndex { "knobIndex" };
    inline const juce::Identifier faderIndex { "faderIndex" };
    inline const juce::Identifier buttonIndex { "buttonIndex" };
    inline const juce::Identifier labelIndex { "labelIndex" };
    inline const juce::Identifier dropDownIndex { "dropDownIndex" };
    inline const juce::Identifier meterIndex { "meterIndex" };
    inline const juce::Identifier vuMeterIndex { "vuMeterIndex" };
    inline const juce::Identifier keyboardIndex { "keyboardIndex" };
    inline const juce::Identifier drumIndex { "drumIndex" };
    inline const juce::Identifier midiMeterIndex { "midiMeterIndex" };
    inline const juce::Identifier vendorButtonIndex { "vendorButtonIndex" };
    inline const juce::Identifier analyzerIndex { "analyzerIndex" };
    inline const juce::Identifier tabbedContainerIndex { "tabbedContainerIndex" };
    inline const juce::Identifier visualEQIndex { "visualEQIndex" };
    inline const juce::Identifier browserIndex { "browserIndex" };
    inline const juce::Identifier staticImageIndex { "staticImageIndex" };
    inline const juce::Identifier ledIndex { "ledIndex" };
    // Also the name of a global function in the C library on POSIX systems. Write IDs::index in
    // full: with `using namespace IDs` the bare word can be ambiguous, and short names such as x,
    // y, w and h are easily hidden by local variables.
    inline const juce::Identifier index { "index" };
    // The standard builders limit x to 0 .. max(parent w - w, 50). For an element 100 wide in a
    // parent 120 wide that is max(20, 50) = 50, so its right edge can reach 150, 30 beyond the
    // parent. Do not rely on a stored position keeping the element inside its parent; the custom
    // builders do not limit it at all.
    inline const juce::Identifier x { "x" };
    inline const juce::Identifier y { "y" };
    inline const juce::Identifier w { "w" };
    inline const juce::Identifier h { "h" };
    // Panels keep their size here, the other builders in `w` and `h`. Code that resizes or
    // hit-tests elements of mixed kinds must pick the pair by node type; reading `w` from a panel
    // gives 0, and writing it leaves the panel's real size unchanged.
    inline const juce::Identifier width { "width" };
    inline const juce::Identifier height { "height" };
    // A text that says what the element is linked to, such as "R Out" for meters or "L Out" for a
    // preset drop-down, so a changed spelling breaks the link. Missing and empty are different
    // states in the tree: createCustomDropDownState leaves the property out for the text "null"
    // and stores "" when given "". Use hasProperty where the difference matters.
    inline const juce::Identifier linkID { "linkID" };
    inline const juce::Identifier useLayerLinkID { "useLayerLinkID" };
    // Random for each new panel, so copying a panel node also copies its id. A duplicate needs a
    // fresh value before it joins the same face, or look-ups by id can return the wrong panel.
    inline const juce::Identifier panelId { "panelId" };
    inline const juce::Identifier toggleState { "toggleState" };
    inline const juce::Identifier parentPanelId { "parentPanelId" };
    inline const juce::Identifier parentTabId { "parentTabId" };

    // Element properties by kind
    inline const juce::Identifier stripImageName { "stripImageName" };
    // The file behind stripImageName. The name comes from the path by dropping the extension and
    // replacing unsuitable characters: "My Strip&2.v1.png" gives "My_Strip_2.v1", where the inner
    // dot stays. That step can't be undone, so the path cannot be rebuilt from the name, and two
    // files can end up with the same name.
    inline const juce::Identifier stripImagePath { "stripImagePath" };
    inline const juce::Identifier imageWidth { "imageWidth" };
    inline const juce::Identifier frameHeight { "frameHeight" };
    inline const juce::Identifier faderImageName { "faderImageName" };
    inline const juce::Identifier faderImagePath { "faderImagePath" };
    inline const juce::Identifier toggle { "toggle" };
    inline const juce::Identifier onImageName { "onImageName" };
    inline const juce::Identifier onImagePath { "onImagePath" };
    inline const juce::Identifier offImageName { "offImageName" };
    inline const juce::Identifier offImagePath { "offImagePath" };
    inline const juce::Identifier numFrames { "numFrames" };
    inline const juce::Identifier onButtonW { "onButtonW" };
    inline const juce::Identifier onButtonH { "onButtonH" };
    inline const juce::Identifier offButtonW { "offButtonW" };
    inline const juce::Identifier offButtonH { "offButtonH" };
    // Colour texts are hexadecimal ARGB with the alpha first. "ff263238" is opaque; "263238" is
    // read as 00263238, whose alpha is 0, so the text is there but invisible. Put "ff" in front
    // when turning an RGB value into a stored colour.
    inline const juce::Identifier textColor { "textColor" };
    inline const juce::Identifier text { "text" };
    inline const juce::Identifier fontHeight { "fontHeight" };
    inline const juce::Identifier labelTypeface { "labelTypeface" };
    inline const juce::Identifier dropDownTypeface { "dropDownTypeface" };
    inline const juce::Identifier outlineColor { "outlineColor" };
    inline const juce::Identifier arrowColor { "arrowColor" };
    inline const juce::Identifier centeredText { "centeredText" };
    inline const juce::Identifier presetType { "presetType" };
    inline const juce::Identifier popupBgColor { "popupBgColor" };
    inline const juce::Identifier popupTextColor { "popupTextColor" };
    inline const juce::Identifier popupHighlightBgColor { "popupHighlightBgColor" };
    inline const juce::Identifier popupHighlightTextColor { "popupHighlightTextColor" };
    inline const juce::Identifier minReading { "minReading" };
    inline const juce::Identifier maxReading { "maxReading" };
    inline const juce::Identifier whiteNoteColor { "whiteNoteColor" };
    inline const juce::Identifier blackNoteColor { "blackNoteColor" };
    inline const juce::Identifier lineColor { "lineColor" };
    inline const juce::Identifier keyOverColor { "keyOverColor" };
    inline const juce::Identifier keyDownColor { "keyDownColor" };
    // Spelled with a small n after "key", unlike the neighbouring keyOverColor and keyDownColor.
    // The stored name has this form, so tidying the capital would make saved keyboards lose the
    // value.
    inline const juce::Identifier keynotMappedColor { "keynotMappedColor" };
    inline const juce::Identifier keyWidth { "keyWidth" };
    inline const juce::Identifier keyRangeStart { "keyRangeStart" };
    inline const juce::Identifier keyRangeEnd { "keyRangeEnd" };
    inline const juce::Identifier drumImageName { "drumImageName" };
    inline const juce::Identifier drumImagePath { "drumImagePath" };
    inline const juce::Identifier colorizeDrumPad { "colorizeDrumPad" };
    // A new drum pad gets 36 plus its own index: pad 0 plays 36 and pad 5 plays 41. MIDI notes end
    // at 127, so the sum stays in range up to index 91. The note is stored, so renumbering the
    // pads later does not change what they play.
    inline const juce::Identifier midiNote { "midiNote" };
    inline const juce::Identifier drumPadOffColor { "drumPadOffColor" };
    inline const juce::Identifier drumPadOnColor { "drumPadOnColor" };
    inline const juce::Identifier buttonOffColor { "buttonOffColor" };
    inline const juce::Identifier buttonOnColor { "buttonOnColor" };
    inline const juce::Identifier textOffColor { "textOffColor" };
    inline const juce::Identifier textOnColor { "textOnColor" };
    inline const juce::Identifier borderColor { "borderColor" };
    // The exception among the colour properties: parsing this integer as a hexadecimal colour text
    // gives a wrong colour, because its decimal digits would be taken as hexadecimal ones. Convert
    // it as a number.
    inline const juce::Identifier headerColor { "headerColor" };   // panel containers: ARGB as an integer
    inline const juce::Identifier behavior { "behavior" };         // panel containers: 1 normal, 2 collapsible, 3 draggable only
    inline const juce::Identifier vendorName { "vendorName" };
    inline const juce::Identifier vendorUrl { "vendorUrl" };
    inline const juce::Identifier freqColor { "freqColor" };
    inline const juce::Identifier enabled { "enabled" };
    inline const juce::Identifier displayMode { "displayMode" };
    inline const juce::Identifier useOpenGL { "useOpenGL" };
    inline const juce::Identifier showSpectrum { "showSpectrum" };
    inline const juce::Identifier showPreEQ { "showPreEQ" };
    inline const juce::Identifier showPostEQ { "showPostEQ" };
    inline const juce::Identifier spectrumOpacity { "spectrumOpacity" };
    inline const juce::Identifier showSpectrogram { "showSpectrogram" };
    inline const juce::Identifier spectrogramOpacity { "spectrogramOpacity" };
    inline const juce::Identifier enableGlow { "enableGlow" };
    inline const juce::Identifier glowIntensity { "glowIntensity" };
    inline const juce::Identifier enableGradient { "enableGradient" };
    inline const juce::Identifier gradientOpacity { "gradientOpacity" };
    inline const juce::Identifier enableAnimations { "enableAnimations" };
    inline const juce::Identifier animationSpeed { "animationSpeed" };
    // The visual EQ's band records: VisualEQ > ParametricEQ > Band (enabled, type, frequency, gain, q)
    inline const juce::Identifier ParametricEQ { "ParametricEQ" };
    // Two levels below the element, inside its ParametricEQ child. Three of its five property
    // names are general ones used or declared elsewhere (enabled, type, gain), so a listener
    // should check that the changed node is a Band before it acts on them.
    inline const juce::Identifier Band { "Band" };
    inline const juce::Identifier type { "type" };
    inline const juce::Identifier frequency { "frequency" };
    inline const juce::Identifier q { "q" };
    // Holds "expansion" or "preset". The same node type serves both modes, so code that needs one
    // kind of browser has to read this text as well as test for ASSETBROWSER.
    inline const juce::Identifier browserMode { "browserMode" };
    inline const juce::Identifier activeTabIndex { "activeTabIndex" };
    // Built from the container's own index, so container 2 has ids of the form
    // "container_2_tab_<n>". Two containers with the same index would share their tab ids, and a
    // look-up by id could reach a page of the wrong one. Give a copied container a new index and
    // new tab ids.
    inline const juce::Identifier tabId { "tabId" };
    inline const juce::Identifier tabName { "tabName" };
    inline const juce::Identifier tabColor { "tabColor" };
    inline const juce::Identifier tabContentColor { "tabContentColor" };
    inline const juce::Identifier staticImageName { "staticImageName" };
    inline const juce::Identifier staticImagePath { "staticImagePath" };
    inline const juce::Identifier name { "name" };
    inline const juce::Identifier isOn { "isOn" };
    // Written with "Colour", while the other element colours in this header end in "Color". The
    // stored name keeps that spelling, so a name put together as a prefix plus "Color" misses it.
    inline const juce::Identifier ledColour { "ledColour" };
    // A new panel's title shows its index plus one: index 0 gives "Panel 1". It is display text
    // and may repeat; identify a panel by `panelId`.
    inline const juce::Identifier title { "title" };
    inline const juce::Identifier expanded { "expanded" };
    inline const juce::Identifier visible { "visible" };
    inline const juce::Identifier panelToggleGroup { "panelToggleGroup" };
    inline const juce::Identifier componentValue { "componentValue" };
    inline const juce::Identifier suppressComponentValueCallback { "suppressComponentValueCallback" };

    // Program settings (VelmoraAppData.xml)
    inline const juce::Identifier VELMORA_APP_STATE { "VELMORA_APP_STATE" };
    // This and the following names belong to the settings tree, whose root is VELMORA_APP_STATE
    // and not VELMORA_STATE. The two root names are easy to mix up; checking the root type after
    // loading tells a settings file from a project.
    inline const juce::Identifier lastEditedFileName { "lastEditedFileName" };
    inline const juce::Identifier currentLoadedFileName { "currentLoadedFileName" };
    inline const juce::Identifier existingProjectIsLoaded { "existingProjectIsLoaded" };
    inline const juce::Identifier RECENTLY_OPENED { "RECENTLY_OPENED" };
    inline const juce::Identifier projectName { "projectName" };
    inline const juce::Identifier projectFilePath { "projectFilePath" };
    inline const juce::Identifier lastOpenedAt { "lastOpenedAt" };
    // The folder each kind of file chooser was last answered in: one property per purpose.
    inline const juce::Identifier CHOOSER_FOLDERS { "CHOOSER_FOLDERS" };

    // Synth editor page: the id text of a layer entry, the modules of a layer and the page's
    // temporary node for a placed canvas component
    inline const juce::Identifier layerId { "layerId" };
    inline const juce::Identifier OSC { "OSC" };
    inline const juce::Identifier LFO { "LFO" };
    inline const juce::Identifier ARP { "ARP" };
    inline const juce::Identifier CanvasComponent { "CanvasComponent" };

    // Expansion packs (expansion.xml)
    inline const juce::Identifier EXPANSION { "EXPANSION" };
    // The pack's descriptive names all start with "expansion", so they don't clash with the
    // instrument's own, such as instrumentName and pluginVersion.
    inline const juce::Identifier expansionName { "expansionName" };
    inline const juce::Identifier expansionAuthor { "expansionAuthor" };
    inline const juce::Identifier expansionVersion { "expansionVersion" };
    inline const juce::Identifier expansionDescription { "expansionDescription" };
    inline const juce::Identifier expansionUuid { "expansionUuid" };

    // Editor pages: the in-memory connection list (never saved) and the modules of a layer entry
    inline const juce::Identifier ParameterConnections { "ParameterConnections" };
    // One entry of the in-memory list. As the list is not saved, a freshly loaded project does not
    // bring it along, and it has to be filled again before anything reads it.
    inline const juce::Identifier Connection { "Connection" };
    inline const juce::Identifier guiComponentID { "guiComponentID" };
    inline const juce::Identifier parameterID { "parameterID" };
    inline const juce::Identifier moduleInstanceID { "moduleInstanceID" };
    inline const juce::Identifier connectionID { "connectionID" };
    inline const juce::Identifier connectionActive { "connectionActive" };
    // Ends in "Id", while moduleInstanceID, parameterID and connectionID above end in "ID". Both
    // endings are in use in this header, so copy the constant instead of typing the text of a
    // name.
    inline const juce::Identifier moduleId { "moduleId" };
    inline const juce::Identifier components { "components" };
    // The expansion applied to an open project (root child), with the project's own copies
    inline const juce::Identifier EXPANSION_RUNTIME { "EXPANSION_RUNTIME" };
    // Types are compared whole, not by prefix, so EXPANSION, EXPANSIONS and EXPANSION_RUNTIME stay
    // apart in look-ups. A hand-written test with startsWith would mix up all three.
    inline const juce::Identifier EXPANSIONS { "EXPANSIONS" };
    // The project's own copies have types of their own. getChildWithName (INSTRUMENT) does not
    // return a node of this type, so the live instrument and the kept copy are not confused.
    // Adding one of a copy's child nodes to another tree needs createCopy first, since a ValueTree
    // node can have one parent.
    inline const juce::Identifier BASE_INSTRUMENT { "BASE_INSTRUMENT" };
    inline const juce::Identifier BASE_GUI { "BASE_GUI" };
    inline const juce::Identifier selectedExpansionIndex { "selectedExpansionIndex" };
}
