// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/WrapperListenerCalls.h"
#include "Parameters/PresetParameters.h"

#include "Parameters/Identifiers.h"
#include "Parameters/ParameterTables.h"
#include "Parameters/ProjectTree.h"
#include "Parameters/TreeValues.h"
#include "Parameters/VUndoManager.h"
#include "Parameters/WrapperSupport.h"

#include <algorithm>
#include <array>
#include <iostream>

namespace
{
    /** Groups of copies re-read together, and what their change tells the listeners. */
    enum class Group
    {
        // The grouping decides, through followUpFor, which listener call a change causes. Groups
        // not named there update their copies silently.
        synthMode, numVoices, glide, pitchBend, adsr, lfo, drive, filter, chorus, phaser, delay,
        reverb, convolution, eq, distortion, compressor, flanger, tremolo, autoPan, gain, limiter,
        arp, synth, visualEQ
    };

    // Indexes into the copies, in the order of `cachedValues`.
    enum Cached
    {
        // These are positions in the copies, not parameter numbers. The two agree up to the
        // distortion values and part after them: cCompressorThreshold is 48, while
        // lCompressorThreshold is 50, because gain and limiter sit later in this list.
        cSynthMode, cNumVoices, cGlideTime, cPitchBendRange, cAttack, cDecay, cSustain, cRelease,
        cLfoType, cLfoRate, cLfoDepth, cLfoRouting, cDriveOnOff, cDrive, cFilterType, cFilterCutoff,
        cFilterSlope, cChorusMix, cChorusRate, cChorusDepth, cPhaserMix, cPhaserRate, cPhaserDepth,
        cPhaserFeedback, cPhaserCenterFreq, cDelayMix, cDelayTimeMSec, cDelayFeedbackPct, cDelaySync,
        cDelayDivision, cReverbMix, cReverbSize, cReverbDamping, cConvReverbIR, cConvReverbMix,
        cEqLowFc, cEqLowGain, cEqLowQ, cEqMidFc, cEqMidGain, cEqMidQ, cEqHighFc, cEqHighGain, cEqHighQ,
        cDistInputGain, cDistOutputGain, cDistFilterFrequency, cDistFilterGain, cCompressorThreshold,
        cCompressorRatio, cCompressorKnee, cCompressorAttack, cCompressorRelease, cCompressorMakeup,
        cCompressorMix, cFlangerMix, cFlangerRate, cFlangerDepth, cFlangerFeedback, cFlangerDelay,
        cTremoloMix, cTremoloRate, cTremoloDepth, cTremoloWaveform, cAutoPanMix, cAutoPanRate,
        cAutoPanDepth, cGain, cLimiterOnOff, cArpMode, cArpEnabled, cArpSpeed, cArpOctaves,
        cSynthEnabled, cSynthWaveform, cSynthPulseWidth, cVisualEQEnabled, numCached
    };

    struct CachedValue
    {
        // Refers to the identifier object itself, so building this table copies no identifiers and
        // does not depend on their having been initialised first.
        const juce::Identifier& id;
        Group group;
        bool isSwitch; // stored as a bool, copied as 0 or 1
    };

    // Row i describes copy i, so the rows must stand in exactly the order of the Cached
    // enumerators. A new copy needs an enumerator, a row at the same position and a line in
    // cachedDefaults.
    const CachedValue cachedValues[] = {
        { IDs::synthMode, Group::synthMode, false },
        { IDs::numVoices, Group::numVoices, false },
        { IDs::glideTime, Group::glide, false },
        { IDs::pitchBendRange, Group::pitchBend, false },
        { IDs::attack, Group::adsr, false }, { IDs::decay, Group::adsr, false },
        { IDs::sustain, Group::adsr, false }, { IDs::release, Group::adsr, false },
        { IDs::lfoType, Group::lfo, false }, { IDs::lfoRate, Group::lfo, false },
        { IDs::lfoDepth, Group::lfo, false }, { IDs::lfoRouting, Group::lfo, false },
        { IDs::driveOnOff, Group::drive, true }, { IDs::drive, Group::drive, false },
        { IDs::filterType, Group::filter, false }, { IDs::filterCutoff, Group::filter, false },
        { IDs::filterSlope, Group::filter, false },
        { IDs::chorusMix, Group::chorus, false }, { IDs::chorusRate, Group::chorus, false },
        { IDs::chorusDepth, Group::chorus, false },
        { IDs::phaserMix, Group::phaser, false }, { IDs::phaserRate, Group::phaser, false },
        { IDs::phaserDepth, Group::phaser, false }, { IDs::phaserFeedback, Group::phaser, false },
        { IDs::phaserCenterFreq, Group::phaser, false },
        { IDs::delayMix, Group::delay, false }, { IDs::delayTimeMSec, Group::delay, false },
        { IDs::delayFeedbackPct, Group::delay, false }, { IDs::delaySync, Group::delay, true },
        { IDs::delayDivision, Group::delay, false },
        { IDs::reverbMix, Group::reverb, false }, { IDs::reverbSize, Group::reverb, false },
        { IDs::reverbDamping, Group::reverb, false },
        { IDs::convReverbIR, Group::convolution, false }, { IDs::convReverbMix, Group::convolution, false },
        { IDs::eqLowFc, Group::eq, false }, { IDs::eqLowGain, Group::eq, false }, { IDs::eqLowQ, Group::eq, false },
        { IDs::eqMidFc, Group::eq, false }, { IDs::eqMidGain, Group::eq, false }, { IDs::eqMidQ, Group::eq, false },
        { IDs::eqHighFc, Group::eq, false }, { IDs::eqHighGain, Group::eq, false }, { IDs::eqHighQ, Group::eq, false },
        { IDs::distInputGain, Group::distortion, false }, { IDs::distOutputGain, Group::distortion, false },
        { IDs::distFilterFrequency, Group::distortion, false }, { IDs::distFilterGain, Group::distortion, false },
        { IDs::compressorThreshold, Group::compressor, false }, { IDs::compressorRatio, Group::compressor, false },
        { IDs::compressorKnee, Group::compressor, false }, { IDs::compressorAttack, Group::compressor, false },
        { IDs::compressorRelease, Group::compressor, false }, { IDs::compressorMakeup, Group::compressor, false },
        { IDs::compressorMix, Group::compressor, false },
        { IDs::flangerMix, Group::flanger, false }, { IDs::flangerRate, Group::flanger, false },
        { IDs::flangerDepth, Group::flanger, false }, { IDs::flangerFeedback, Group::flanger, false },
        { IDs::flangerDelay, Group::flanger, false },
        { IDs::tremoloMix, Group::tremolo, false }, { IDs::tremoloRate, Group::tremolo, false },
        { IDs::tremoloDepth, Group::tremolo, false }, { IDs::tremoloWaveform, Group::tremolo, false },
        { IDs::autoPanMix, Group::autoPan, false }, { IDs::autoPanRate, Group::autoPan, false },
        { IDs::autoPanDepth, Group::autoPan, false },
        { IDs::gain, Group::gain, false },
        { IDs::limiterOnOff, Group::limiter, true },
        { IDs::arpMode, Group::arp, false }, { IDs::arpEnabled, Group::arp, true },
        { IDs::arpSpeed, Group::arp, false }, { IDs::arpOctaves, Group::arp, false },
        { IDs::synthEnabled, Group::synth, true }, { IDs::synthWaveform, Group::synth, false },
        { IDs::synthPulseWidth, Group::synth, false },
        { IDs::visualEQEnabled, Group::visualEQ, true },
    };

    // This catches a missing or surplus row, but not two rows that have changed places: those
    // would compile and feed each other's copies.
    static_assert (std::size (cachedValues) == numCached && numCached == 77, "one copy per cached property");

    // Maps a PRESET property to its position among the copies, or -1 when no copy is kept. The
    // linear search compares identifiers, which in JUCE are pooled strings compared by address, so
    // a miss costs 77 cheap comparisons.
    int findCached (const juce::Identifier& property)
    {
        for (int i = 0; i < numCached; ++i)
            if (cachedValues[i].id == property)
                return i;

        return -1;
    }

    // The one place that ties a group to its follow-up. callFor turns the result into a listener
    // call for tree changes, and findCopy hands it to callers that set a copy directly, so both
    // routes agree.
    PresetParameters::FollowUp followUpFor (Group group)
    {
        switch (group)
        {
            // The synth mode shares the follow-up of the voice count, so changing either one leads
            // to numVoicesChanged.
            case Group::synthMode:
            case Group::numVoices:  return PresetParameters::FollowUp::voiceCount;
            case Group::glide:
            case Group::pitchBend:
            case Group::lfo:        return PresetParameters::FollowUp::voiceParameters;
            case Group::arp:
            case Group::synth:      return PresetParameters::FollowUp::synth;
            // The effect groups, the envelope, the gain, the limiter and the visual EQ land here:
            // their new values are found in the copies, without a listener call.
            default:                return PresetParameters::FollowUp::nothing;
        }
    }

    using ListenerCall = void (PresetParameters::Listener::*)();

    /** The listener call that follows a group's change, if any. */
    ListenerCall callFor (Group group)
    {
        // Built on followUpFor rather than on the group itself, so a group moved to another
        // follow-up needs no change here.
        switch (followUpFor (group))
        {
            case PresetParameters::FollowUp::voiceCount:      return &PresetParameters::Listener::numVoicesChanged;
            case PresetParameters::FollowUp::voiceParameters: return &PresetParameters::Listener::voiceParametersChanged;
            case PresetParameters::FollowUp::synth:           return &PresetParameters::Listener::synthParametersChanged;
            case PresetParameters::FollowUp::nothing:
            // Null means that nobody is to be told. valueTreePropertyChanged tests for it before
            // calling the listeners.
            default:                                          return nullptr;
        }
    }

    /** What a property the PRESET node lacks reads as: the default of the record field it
        feeds; the parameter table's default for the few values no record holds. */
    const std::array<float, numCached>& cachedDefaults()
    {
        // A function-local static is built once, on the first call, and C++ makes that first call
        // thread-safe. Later calls return the same array.
        static const auto defaults = []
        {
            // The array starts zeroed, so a copy without an assignment below would silently
            // default to 0.
            std::array<float, numCached> d {};
            // Reads the 64-bit defaults and narrows them to float, the type of the copies.
            const auto table = [] (lIDs index) { return (float) lParamDefaultValues[(size_t) index]; };
            // Default-constructed records supply their own field initialisers. A default changed
            // in a record therefore reaches the copies without an edit here.
            const EffectParams effect;
            const kvo::ADSRParameters adsr;
            const LfoParameters lfo;
            const FilterParameters filter;
            const ChorusParameters chorus;
            const PhaserParameters phaser;
            const DelayParameters delay;
            const ReverbParameters reverb;
            const ConvolutionReverbParameters convolution;
            const EqualizerParameters eq;
            const DistortionParameters dist;
            const CompressorParameters comp;
            const FlangerParameters flanger;
            const TremoloParameters tremolo;
            const AutoPanParameters autoPan;
            const ArpeggiatorParameters arp;
            const SynthParameters synth;

            // These four have no field in the records above, so the parameter table supplies them.
            // For the voice count that is 32.
            d[cSynthMode] = table (lSynthMode);
            d[cNumVoices] = table (lNumVoices);
            d[cGlideTime] = table (lGlide);
            d[cPitchBendRange] = table (lPitchBendRange);
            d[cAttack] = adsr.attack; d[cDecay] = adsr.decay; d[cSustain] = adsr.sustain; d[cRelease] = adsr.release;
            // Enumerations go through float like other values. The getters turn them back into
            // integers before casting to the enumeration type.
            d[cLfoType] = (float) lfo.type; d[cLfoRate] = lfo.rate; d[cLfoDepth] = lfo.depth; d[cLfoRouting] = (float) lfo.routing;
            // Switches become exactly 1 or 0, the same form that readCached and setCopy store.
            d[cDriveOnOff] = effect.driveOnOff ? 1.0f : 0.0f; d[cDrive] = effect.drive;
            d[cFilterType] = (float) filter.type; d[cFilterCutoff] = filter.cutoff; d[cFilterSlope] = (float) filter.slope;
            d[cChorusMix] = chorus.mix; d[cChorusRate] = chorus.rate; d[cChorusDepth] = chorus.depth;
            d[cPhaserMix] = phaser.mix; d[cPhaserRate] = phaser.rate; d[cPhaserDepth] = phaser.depth;
            d[cPhaserFeedback] = phaser.feedback; d[cPhaserCenterFreq] = phaser.centerFreq;
            d[cDelayMix] = delay.mix; d[cDelayTimeMSec] = delay.timeMSec; d[cDelayFeedbackPct] = delay.feedback;
            d[cDelaySync] = delay.sync ? 1.0f : 0.0f; d[cDelayDivision] = (float) delay.division;
            d[cReverbMix] = reverb.mix; d[cReverbSize] = reverb.size; d[cReverbDamping] = reverb.damping;
            d[cConvReverbIR] = (float) convolution.ir; d[cConvReverbMix] = convolution.mix;
            d[cEqLowFc] = eq.lowFc; d[cEqLowGain] = eq.lowGain; d[cEqLowQ] = eq.lowQ;
            d[cEqMidFc] = eq.midFc; d[cEqMidGain] = eq.midGain; d[cEqMidQ] = eq.midQ;
            d[cEqHighFc] = eq.highFc; d[cEqHighGain] = eq.highGain; d[cEqHighQ] = eq.highQ;
            d[cDistInputGain] = dist.inputGain_dB; d[cDistOutputGain] = dist.outputGain_dB;
            d[cDistFilterFrequency] = dist.filterFrequency; d[cDistFilterGain] = dist.filterGain_dB;
            d[cCompressorThreshold] = comp.threshold; d[cCompressorRatio] = comp.ratio; d[cCompressorKnee] = comp.knee;
            d[cCompressorAttack] = comp.attack; d[cCompressorRelease] = comp.release; d[cCompressorMakeup] = comp.makeup;
            d[cCompressorMix] = comp.mix;
            d[cFlangerMix] = flanger.mix; d[cFlangerRate] = flanger.rate; d[cFlangerDepth] = flanger.depth;
            d[cFlangerFeedback] = flanger.feedback; d[cFlangerDelay] = flanger.delay;
            d[cTremoloMix] = tremolo.mix; d[cTremoloRate] = tremolo.rate; d[cTremoloDepth] = tremolo.depth;
            d[cTremoloWaveform] = (float) tremolo.waveform;
            d[cAutoPanMix] = autoPan.mix; d[cAutoPanRate] = autoPan.rate; d[cAutoPanDepth] = autoPan.depth;
            // The gain, the limiter switch, the drive pair and the arpeggiator switch come from
            // the general effect record, not from a record of their own.
            d[cGain] = effect.masterGain; d[cLimiterOnOff] = effect.limitOnOff ? 1.0f : 0.0f;
            d[cArpMode] = (float) arp.mode; d[cArpEnabled] = effect.arpEnabled ? 1.0f : 0.0f;
            d[cArpSpeed] = arp.speed; d[cArpOctaves] = (float) arp.octaves;
            d[cSynthEnabled] = synth.enabled ? 1.0f : 0.0f; d[cSynthWaveform] = (float) synth.waveform;
            d[cSynthPulseWidth] = synth.pulseWidth;
            // The fifth value taken from the parameter table, where rows from 73 on default to 0
            // but this one, row 72, has its own entry.
            d[cVisualEQEnabled] = table (lVisualEQEnabled);
            return d;
        }();

        return defaults;
    }

    // Completed at construction in presets saved before these properties existed.
    struct Completion
    {
        // A reference for the same reason as in CachedValue: it names the identifier without
        // copying it.
        const juce::Identifier& id;
        juce::var value;
    };

    // Written by completeMissingProperties only where the property is absent, so a value already
    // stored in the preset is left alone, even one that equals 0.
    const Completion laterProperties[] = {
        { IDs::flangerMix, 0.0 }, { IDs::flangerRate, 0.25 }, { IDs::flangerDepth, 0.0 },
        { IDs::flangerFeedback, 0.0 }, { IDs::flangerDelay, 0.1 }, { IDs::tremoloMix, 0.0 },
        { IDs::tremoloRate, 0.25 }, { IDs::tremoloDepth, 0.0 }, { IDs::tremoloWaveform, 0 },
        { IDs::autoPanMix, 0.0 }, { IDs::autoPanRate, 0.25 }, { IDs::autoPanDepth, 0.0 },
        { IDs::delaySync, 0.0 }, { IDs::delayDivision, 4.0 }, { IDs::arpEnabled, 0.0 },
    };
}

//==============================================================================
float PresetParameters::getDefaultValue (const juce::Identifier& property)
{
    // The copies' defaults take precedence over the parameter table. A property known to both
    // therefore reports the value that readCached would fall back to.
    if (const auto which = findCached (property); which >= 0)
        return cachedDefaults()[(size_t) which];

    // Properties without a copy are looked up by their position in instIDs, which is also the
    // index of their default.
    for (size_t index = 0; index < instIDs.size(); ++index)
        if (instIDs[index] == property)
            return (float) lParamDefaultValues[index];

    // An unknown property also gives 0, which is a genuine default for many parameters.
    // hasDefaultValue tells the two cases apart.
    return 0.0f;
}

bool PresetParameters::hasDefaultValue (const juce::Identifier& property)
{
    // Asks the same two sources as getDefaultValue, so true means that the value returned there
    // was found and is not the final 0.
    return findCached (property) >= 0 || std::find (instIDs.begin(), instIDs.end(), property) != instIDs.end();
}

PresetParameters::CopyTarget PresetParameters::findCopy (const juce::Identifier& property)
{
    // Lets a caller resolve the identifier once and then use the plain index with setCopy, which
    // does no search.
    const auto which = findCached (property);

    if (which < 0)
        return {};

    // The follow-up goes along because setCopy calls no listeners: it tells the caller what a
    // change of this copy would otherwise have set off.
    return { which, followUpFor (cachedValues[which].group) };
}

// Changes the copy alone. The tree keeps its old value and no listener is called, until a later
// tree write of the same property makes readCached overwrite the copy.
void PresetParameters::setCopy (int index, float newValue) noexcept
{
    // Covers negative indexes too, such as the -1 of findCached, and leaves the copies untouched.
    if (! juce::isPositiveAndBelow (index, (int) numCached))
        return;

    // Keeps the rule that a switch copy is exactly 0 or 1: an incoming 0.3 is stored as 1.
    if (cachedValues[index].isSwitch)
        newValue = newValue != 0.0f ? 1.0f : 0.0f;

    // A single atomic store, so a reader on another thread sees either the old or the new value,
    // never a mixture of the two.
    cached[(size_t) index].store (newValue);
}

// The order matters. Missing properties are written before syncParams reads the copies, and this
// object starts listening last, so its own set-up writes do not come back as change callbacks.
PresetParameters::PresetParameters (const juce::ValueTree& state, int index)
    : presetState (state), presetIndex (index)
{
    createLayerParameters();
    completeMissingProperties();
    syncParams();
    presetState.addListener (this);
}

// Cuts the incoming calls first: the pending update is dropped and the tree listener removed
// before the layer wrappers go, so no callback can reach a half-cleared object.
PresetParameters::~PresetParameters()
{
    cancelPendingUpdate();
    presetState.removeListener (this);
    layerParameters.clear();
    listenerList.clear();
}

void PresetParameters::completeMissingProperties()
{
    // Relies on the nine EQ numbers, 35 to 43, being consecutive, which holds because stored
    // parameter numbers do not move. The 64-bit defaults are used so that the tree receives the
    // exact decimal values.
    for (int index = lEqLowFc; index <= lEqHighQ; ++index)
        if (! presetState.hasProperty (instIDs[(size_t) index]))
            presetState.setProperty (instIDs[(size_t) index], lParamDefaultValues[(size_t) index], nullptr);

    // Like the EQ values above, these are written without an undo manager: completing an older
    // preset is not a step the user could undo.
    for (const auto& completion : laterProperties)
        if (! presetState.hasProperty (completion.id))
            presetState.setProperty (completion.id, completion.value, nullptr);
}

// Refreshes the copies one by one from the tree and calls no listeners. Callers that replace the
// whole state must tell interested parties themselves.
void PresetParameters::syncParams()
{
    for (int i = 0; i < numCached; ++i)
        readCached (i);
}

// The single path from a tree property to its copy, used for the full refresh and for a single
// change alike, so both treat absent values the same way.
void PresetParameters::readCached (int which)
{
    const auto& entry = cachedValues[which];
    const auto fallback = cachedDefaults()[(size_t) which];
    // Switches are read as bools and reduced to 1 or 0, with the fallback converted to a bool
    // first. Other values are read as floats directly.
    const auto newValue = entry.isSwitch ? (TreeValues::getBool (presetState, entry.id, fallback != 0.0f) ? 1.0f : 0.0f)
                                         : TreeValues::getFloat (presetState, entry.id, fallback);
    cached[(size_t) which].store (newValue);
}

//==============================================================================
void PresetParameters::addListener (Listener* listener)
{
    // Null is ignored here. Adding the same listener twice has no further effect, since a JUCE
    // listener list holds each one once.
    if (listener != nullptr)
        listenerList.add (listener);
}

void PresetParameters::removeListener (Listener* listener) { listenerList.remove (listener); }
void PresetParameters::removeAllListeners()                { listenerList.clear(); }

void PresetParameters::notifySampleParametersChanged()
{
    listenerList.call ([] (Listener& l) { l.sampleParametersChanged(); });
}

// Moves this object to another PRESET node. Properties missing there are not written, unlike at
// construction: the copies take their fallbacks and the node stays as it was loaded.
void PresetParameters::loadState (const juce::ValueTree& newState)
{
    // Assigning a ValueTree that has listeners carries them over to the new node, so no removal
    // and renewed registration is needed. JUCE reports the switch through valueTreeRedirected,
    // before the layers are rebuilt below.
    presetState = newState;
    createLayerParameters();
    syncParams();
}

// Ends all reactions to the tree while the object and its layer wrappers stay alive. The copies
// and the published layer pointers keep their last values and can still be read.
void PresetParameters::detachFromTree()
{
    cancelPendingUpdate();
    presetState.removeListener (this);
    listenerList.clear();

    for (auto* layer : layerParameters)
        layer->detachFromTree();
}

// Must run after each change to the order or membership of layerParameters, because the audio
// slots are plain pointers that do not follow the array.
void PresetParameters::publishAudioLayers() noexcept
{
    // Indexing an OwnedArray past its end gives null, so slots beyond the last layer are cleared
    // in the same pass. Layers beyond numAudioLayers get no slot. The release store makes a new
    // wrapper's contents visible to a thread that loads its pointer with acquire.
    for (int i = 0; i < numAudioLayers; ++i)
        audioLayers[(size_t) i].store (layerParameters[i], std::memory_order_release);
}

// The reading side of publishAudioLayers. Null means an empty slot or a position outside the
// slots, so callers must check the result before use.
LayerParameters* PresetParameters::getAudioLayer (int position) const noexcept
{
    return juce::isPositiveAndBelow (position, numAudioLayers) ? audioLayers[(size_t) position].load (std::memory_order_acquire)
                                                               : nullptr;
}

// Takes a wrapper out of service without deleting it on the spot, since a reader may have fetched
// its pointer from an audio slot. The slots still point to it until the caller runs
// publishAudioLayers.
void PresetParameters::retireLayer (int position)
{
    // removeAndReturn gives up ownership of the wrapper and yields null for a position that does
    // not exist, in which case nothing happens.
    if (auto* layer = layerParameters.removeAndReturn (position))
    {
        // Detached before it is retired, so that a wrapper waiting in retiredLayers no longer
        // reacts to the tree.
        layer->detachFromTree();
        retiredLayers.retire (std::unique_ptr<LayerParameters> (layer));
    }
}

// Rebuilds the wrappers from the LAYER children, at construction and in loadState. Old wrappers
// are retired rather than deleted, and the audio slots change over in one go at the end.
void PresetParameters::createLayerParameters()
{
    // Working from the back keeps the positions of the remaining wrappers unchanged while the
    // array shrinks.
    while (! layerParameters.isEmpty())
        retireLayer (layerParameters.size() - 1);

    int position = 0;
    // While this is set, valueTreePropertyChanged swallows pitchShift changes of layers, so
    // building a wrapper is not reported as a layer edit. The former value returns when the scope
    // ends.
    const juce::ScopedValueSetter<bool> wrapping (wrappingLayers, true);

    // Children of other types are skipped without advancing the position: in a node holding
    // another child, a LAYER and a LAYER, the layers get positions 0 and 1.
    for (const auto& child : presetState)
        if (child.hasType (IDs::LAYER))
            layerParameters.add (new LayerParameters (child, position++))->addListener (this);

    numLayers.store (position);
    publishAudioLayers();
}

LayerParameters* PresetParameters::getLayerParameters (int position) const
{
    // An OwnedArray returns null for a position outside it, so an invalid position needs no test
    // here but does need one in the caller.
    return layerParameters[position];
}

std::vector<LayerParameters*> PresetParameters::getAllLayerParameters() const
{
    return { layerParameters.begin(), layerParameters.end() };
}

// The member is set first. The write to the tree then comes back through valueTreePropertyChanged,
// which reads the same number again and stops without calling listeners.
void PresetParameters::updateIndex (int newIndex)
{
    presetIndex = newIndex;
    presetState.setProperty (IDs::presetIndex, newIndex, nullptr);
}

void PresetParameters::updateLayerIndexesFrom (int position)
{
    // A negative start counts as 0. After an insertion or removal the later wrappers have shifted,
    // and this brings their indexes back in line with their positions.
    for (int i = juce::jmax (0, position); i < layerParameters.size(); ++i)
        layerParameters.getUnchecked (i)->updateIndex (i);
}

juce::String PresetParameters::getPresetName() const
{
    return TreeValues::getString (presetState, IDs::presetName);
}

void PresetParameters::setPresetName (const juce::String& name)
{
    setUndoable ("Set Preset Name", { { &IDs::presetName, name } });
}

// Builds one flag per MIDI note from the key ranges of the samples in the preset. Overlapping
// ranges do no harm, as a flag is simply set again.
std::vector<bool> PresetParameters::getMidiNotesHasSamplesMapped() const
{
    std::vector<bool> mapped (128, false);

    for (auto* layer : layerParameters)
        for (auto* sample : layer->getAllSampleParamters())
        {
            const auto keys = sample->getKeyRange();

            // Both ends are included and cut to 0 to 127: a range from -5 to 3 marks the notes 0
            // to 3. A range whose end lies below its start marks nothing.
            for (int note = juce::jmax (0, keys.getStart()); note <= juce::jmin (127, keys.getEnd()); ++note)
                mapped[(size_t) note] = true;
        }

    return mapped;
}

//==============================================================================
void PresetParameters::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // A ValueTree listener also hears about changes further down the tree, so the node is checked
    // first. Equality here means the same underlying node, not equal contents.
    if (tree == presetState)
    {
        // The index has no copy and no listener call. Only the member follows, which also covers a
        // change made by someone other than updateIndex.
        if (property == IDs::presetIndex)
        {
            presetIndex = TreeValues::getInt (presetState, IDs::presetIndex);
            return;
        }

        const auto which = findCached (property);

        // Other PRESET properties, such as the name, end here without a listener call.
        if (which < 0)
            return;

        // Only this property's copy: a neighbour of its group may hold a value the audio
        // side set ahead of its own tree write.
        readCached (which);

        // The copy is already up to date at this point, so a listener that calls a getter sees the
        // new value. A filter cutoff change, for example, has no call and ends here.
        if (auto call = callFor (cachedValues[which].group))
            listenerList.call ([call] (Listener& l) { (l.*call)(); });

        return;
    }

    if (tree.hasType (IDs::SAMPLE))
    {
        // Specific calls come first and the general sampleParametersChanged follows for sample
        // changes of every kind, so a change of keyStart leads to two calls.
        if (property == IDs::keyStart || property == IDs::keyEnd)
            listenerList.call ([] (Listener& l) { l.sampleKeyRangeChanged(); });
        else if (property == IDs::rootNote)
            listenerList.call ([] (Listener& l) { l.sampleRootChanged(); });
        else if (property == IDs::velStart || property == IDs::velEnd)
        {
            // Standard output only where no logger takes the line: a plug-in installs one, so
            // nothing reaches its host's output.
            if (juce::Logger::getCurrentLogger() != nullptr)
                juce::Logger::writeToLog ("Preset velocity changed");
            else
                std::cout << "Preset velocity changed" << std::endl;
            listenerList.call ([] (Listener& l) { l.sampleVelRangeChanged(); });
        }

        listenerList.call ([] (Listener& l) { l.sampleParametersChanged(); });
    }
    else if (tree.hasType (IDs::LAYER))
    {
        // Ignores the pitchShift writes that happen while createLayerParameters or
        // valueTreeChildAdded builds wrappers. Other layer properties are reported even then.
        if (wrappingLayers && property == IDs::pitchShift)
            return;

        if (property == IDs::layerName)
            listenerList.call ([] (Listener& l) { l.layerNameChanged(); });
        else if (property == IDs::keyStart || property == IDs::keyEnd)
            listenerList.call ([] (Listener& l) { l.layerKeyRangeChanged(); });

        // As with samples, the general call follows the specific one: renaming a layer gives
        // layerNameChanged and then layerParametersChanged.
        listenerList.call ([] (Listener& l) { l.layerParametersChanged(); });
    }
}

// Handles new layers however they arrive, through addLayer or an undone removal, and is what
// creates their wrappers. Samples added inside a layer have a different parent and are left to
// that layer's own wrapper.
void PresetParameters::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (parent != presetState || ! child.hasType (IDs::LAYER))
        return;

    // At its own position, so that wrapper i always wraps LAYER i.
    const auto position = WrapperSupport::positionAmongType (presetState, child);
    // Counted from the tree, which already contains the new child, and not from the wrapper array,
    // which does not yet.
    numLayers.store (WrapperSupport::countChildrenOfType (presetState, IDs::LAYER));

    // The lambda limits the suppression flag to the construction of the wrapper. Changes made
    // afterwards are reported as usual.
    auto* layer = [&]
    {
        const juce::ScopedValueSetter<bool> wrapping (wrappingLayers, true);
        return layerParameters.insert (position, new LayerParameters (child, position));
    }();
    layer->addListener (this);
    // Inserting shifted the wrappers behind this position, so the slots are rewritten as a whole
    // and not just the new one.
    publishAudioLayers();
    updateLayerIndexesFrom (0);

    const auto layerID = layer->getLayerID();
    // Listeners come last: by now the wrappers, the audio slots and the indexes agree with the
    // tree, so they may query this object from within the call.
    listenerList.call ([&] (Listener& l) { l.layerAdded (position, layerID); });
}

// Mirrors valueTreeChildAdded. JUCE sends this after the child has left the tree, so its former
// place is known only from the index argument and from the wrapper that still holds the node.
void PresetParameters::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index)
{
    if (parent != presetState || ! child.hasType (IDs::LAYER))
        return;

    numLayers.store (WrapperSupport::countChildrenOfType (presetState, IDs::LAYER));

    // The wrapper of exactly the removed node, wherever it sits.
    auto position = WrapperSupport::countOfTypeBefore (presetState, IDs::LAYER, index);

    // Compares nodes and so overrides the position derived from the child index, which serves as
    // the fallback when no wrapper holds the removed node.
    for (int i = 0; i < layerParameters.size(); ++i)
        if (layerParameters.getUnchecked (i)->layerState == child)
            position = i;

    // Stays 0 when no wrapper matches the removed node. The listeners are called in that case too.
    int layerID = 0;

    // The node is compared again because the fallback position may belong to a different layer,
    // which must not be retired in its place.
    if (auto* layer = layerParameters[position]; layer != nullptr && layer->layerState == child)
    {
        // The ID has to be read before the wrapper is handed over to retireLayer.
        layerID = layer->getLayerID();
        retireLayer (position);
        publishAudioLayers();
    }

    updateLayerIndexesFrom (0);
    listenerList.call ([&] (Listener& l) { l.layerRemoved (position, layerID); });
}

// Splits a reorder in two. The wrappers and audio slots follow at once, while the index properties
// and the listener call wait for handleAsyncUpdate.
void PresetParameters::valueTreeChildOrderChanged (juce::ValueTree& parent, int, int)
{
    const bool layersMoved = parent == presetState;
    // Samples are children of a layer, so the test asks for a LAYER whose parent is this very
    // preset. Reorders deeper down are ignored.
    const bool samplesMoved = parent.hasType (IDs::LAYER) && parent.getParent() == presetState;

    if (! layersMoved && ! samplesMoved)
        return;

    if (layersMoved)
    {
        // Rearranges the existing wrappers instead of building new ones, so pointers already
        // fetched by a reader remain valid.
        WrapperSupport::sortToTreeOrder (layerParameters, presetState, IDs::LAYER,
                                         [] (const LayerParameters& l) { return l.layerState; });

        for (int i = 0; i < layerParameters.size(); ++i)
            layerParameters.getUnchecked (i)->followPosition (i);

        // The array has changed its order but the slots have not, so they are written again even
        // though no layer came or went.
        publishAudioLayers();
    }

    // Several moves in a row are merged into one later call on the message thread, so a sort made
    // of many moves rewrites the indexes once.
    triggerAsyncUpdate();
}

void PresetParameters::valueTreeRedirected (juce::ValueTree&)
{
    // Reached through the assignment in loadState. Only the count is refreshed here, as
    // createLayerParameters runs right after and replaces the wrappers.
    numLayers.store (WrapperSupport::countChildrenOfType (presetState, IDs::LAYER));
}

// The wrappers already follow the new order; only the index properties are rewritten here,
// so that no wrapper an engine may still read is deleted.
void PresetParameters::handleAsyncUpdate()
{
    updateLayerIndexesFrom (0);

    // The samples are renumbered in every layer, because the merged update no longer knows which
    // layer's samples had moved.
    for (auto* layer : layerParameters)
        layer->updateSampleIndexesFrom (0);

    listenerList.call ([] (Listener& l) { l.layersOrderChanged(); });
}

// Passes a layer's report of a new sample on to this object's listeners, with the file added. In
// the index pair, first is the layer's position and second the sample's position within it.
void PresetParameters::sampleAdded (std::pair<int, int> soundIndexes, std::pair<int, int> soundIDs)
{
    auto* layer = getLayerParameters (soundIndexes.first);
    auto* sample = layer != nullptr ? layer->getSampleParameters (soundIndexes.second) : nullptr;

    // Either position may no longer exist, in which case the report is dropped.
    if (sample == nullptr)
        return;

    const auto file = WrapperSupport::fileFromStoredPath (sample->getFilePath());

    // A default File stands for a stored path that yields no file. There is nothing to load then,
    // so the listeners are not told.
    if (file != juce::File())
        listenerList.call ([&] (Listener& l) { l.sampleAdded (file, soundIndexes, soundIDs); });
}

void PresetParameters::sampleRemoved (std::pair<int, int> soundIndexes, std::pair<int, int> soundIDs)
{
    // Forwarded without a lookup, since the wrapper of a removed sample need not exist any more.
    // The positions and IDs have to suffice.
    listenerList.call ([&] (Listener& l) { l.sampleRemoved (soundIndexes, soundIDs); });
}

//==============================================================================
int PresetParameters::childIndexOfLayer (int position) const
{
    // Translates a layer position into a child index of the PRESET node. They differ when other
    // children come first: with one such child in front, layer 1 is child 2.
    return presetState.indexOf (WrapperSupport::childOfTypeAt (presetState, IDs::LAYER, position));
}

void PresetParameters::addLayer()
{
    // Starting a transaction makes the following changes one undo step of their own, separate from
    // whatever was done before.
    VUndoManager::newTransaction ("Add Layer");
    auto layer = createLayerState (getNumLayers(), "Default Layer");

    // After a removal the count can name a layer that still exists: identities stay unique.
    layer.setProperty (IDs::layerID, WrapperSupport::unusedID (presetState, IDs::LAYER, IDs::layerID, getNumLayers()), nullptr);
    // Appending triggers valueTreeChildAdded, which builds the wrapper and calls the listeners, so
    // nothing more is done here. The ID was set without undo because the node was not yet part of
    // the tree; undoing the step removes the node as a whole.
    presetState.appendChild (layer, VUndoManager::get());
}

void PresetParameters::moveLayerUp (int position)
{
    VUndoManager::newTransaction ("Move Layer Up");

    // The first layer has nowhere to go and an invalid position is refused. Both child indexes are
    // taken from the order before the move, and the wrappers follow in valueTreeChildOrderChanged.
    if (position > 0 && position < getNumLayers())
        presetState.moveChild (childIndexOfLayer (position), childIndexOfLayer (position - 1), VUndoManager::get());
}

void PresetParameters::moveLayerDown (int position)
{
    VUndoManager::newTransaction ("Move Layer Down");

    // The last layer is refused here, as the first one is in moveLayerUp. With three layers,
    // positions 0 and 1 can move down.
    if (position >= 0 && position < getNumLayers() - 1)
        presetState.moveChild (childIndexOfLayer (position), childIndexOfLayer (position + 1), VUndoManager::get());
}

void PresetParameters::removeLayer (int position)
{
    VUndoManager::newTransaction ("Remove Layer");

    // Keeps at least one layer in the preset. The wrapper is retired by valueTreeChildRemoved
    // during the removeChild call, so the pointer must not be used after it.
    if (getNumLayers() > 1)
        if (auto* layer = getLayerParameters (position))
            presetState.removeChild (layer->layerState, VUndoManager::get());
}

//==============================================================================
void PresetParameters::setUndoable (const char* stepName,
                                    std::initializer_list<std::pair<const juce::Identifier*, juce::var>> values)
{
    // The shared route of the setters below: one named transaction, so the values of a record are
    // undone together. The copies are not written here; each changed property updates its own
    // through valueTreePropertyChanged before setProperty returns.
    VUndoManager::newTransaction (stepName);

    // A value equal to the stored one causes no callback. A record with several changed values
    // causes one callback per value, so listeners can be called repeatedly and may see a partly
    // written record.
    for (const auto& [id, newValue] : values)
        presetState.setProperty (*id, newValue, VUndoManager::get());
}

void PresetParameters::setSynthMode (SynthMode mode)     { setUndoable ("Set Synth Mode", { { &IDs::synthMode, (int) mode } }); }
// The voice count is limited to 1 to 32 before it is stored: 0 becomes 1 and 40 becomes 32.
void PresetParameters::setNumVoices (int voices)         { setUndoable ("Set Number of voices", { { &IDs::numVoices, juce::jlimit (1, 32, voices) } }); }
// Floats are widened to double for the tree, as var has no float type. readCached narrows them
// again without loss.
void PresetParameters::setGlideTime (float seconds)      { setUndoable ("Set Glide Time", { { &IDs::glideTime, (double) seconds } }); }
void PresetParameters::setPitchBendRange (float range)   { setUndoable ("Set Pitch Bend Range", { { &IDs::pitchBendRange, (double) range } }); }
// Stored as a real bool, matching the isSwitch mark in cachedValues.
void PresetParameters::setDriveOnOff (bool on)           { setUndoable ("Set Drive On/Off", { { &IDs::driveOnOff, on } }); }
void PresetParameters::setDrive (float driveDb)          { setUndoable ("Set Drive", { { &IDs::drive, (double) driveDb } }); }
void PresetParameters::setGain (float gainDb)            { setUndoable ("Set Gain", { { &IDs::gain, (double) gainDb } }); }
void PresetParameters::setLimiterOnOff (bool on)         { setUndoable ("Set Limiter On/Off", { { &IDs::limiterOnOff, on } }); }
void PresetParameters::setArpEnabled (bool enabled)      { setUndoable ("Set Arp Enabled", { { &IDs::arpEnabled, enabled } }); }
void PresetParameters::setVisualEQEnabled (bool enabled) { setUndoable ("Set Visual EQ Enabled", { { &IDs::visualEQEnabled, enabled } }); }

void PresetParameters::setADSRParams (kvo::ADSRParameters p)
{
    // The envelope group has no follow-up, so these writes refresh the copies and the tree but
    // call none of this object's listeners.
    setUndoable ("Set ADSR Parameters", { { &IDs::attack, (double) p.attack }, { &IDs::decay, (double) p.decay },
                                          { &IDs::sustain, (double) p.sustain }, { &IDs::release, (double) p.release } });
}

void PresetParameters::setLfoParameters (LfoParameters p)
{
    // These belong to a group with a follow-up: changing all four values leads to four
    // voiceParametersChanged calls.
    setUndoable ("Set LFO Parameters", { { &IDs::lfoType, (int) p.type }, { &IDs::lfoRate, (double) p.rate },
                                         { &IDs::lfoDepth, (double) p.depth }, { &IDs::lfoRouting, (int) p.routing } });
}

void PresetParameters::setFilterParameters (FilterParameters p)
{
    setUndoable ("Set Filter Parameters", { { &IDs::filterType, (int) p.type }, { &IDs::filterCutoff, (double) p.cutoff },
                                            { &IDs::filterSlope, (int) p.slope } });
}

void PresetParameters::setChorusParameters (ChorusParameters p)
{
    setUndoable ("Set Chorus Parameters", { { &IDs::chorusMix, (double) p.mix }, { &IDs::chorusRate, (double) p.rate },
                                            { &IDs::chorusDepth, (double) p.depth } });
}

void PresetParameters::setPhaserParameters (PhaserParameters p)
{
    setUndoable ("Set Phaser Parameters", { { &IDs::phaserMix, (double) p.mix }, { &IDs::phaserRate, (double) p.rate },
                                            { &IDs::phaserDepth, (double) p.depth }, { &IDs::phaserFeedback, (double) p.feedback },
                                            { &IDs::phaserCenterFreq, (double) p.centerFreq } });
}

void PresetParameters::setDelayParameters (DelayParameters p)
{
    // The record's feedback field is stored under delayFeedbackPct. The sync flag stays a bool and
    // the division an integer.
    setUndoable ("Set Delay Parameters", { { &IDs::delayMix, (double) p.mix }, { &IDs::delayTimeMSec, (double) p.timeMSec },
                                           { &IDs::delayFeedbackPct, (double) p.feedback }, { &IDs::delaySync, p.sync },
                                           { &IDs::delayDivision, p.division } });
}

void PresetParameters::setReverbParameters (ReverbParameters p)
{
    setUndoable ("Set Reverb Parameters", { { &IDs::reverbMix, (double) p.mix }, { &IDs::reverbSize, (double) p.size },
                                            { &IDs::reverbDamping, (double) p.damping } });
}

void PresetParameters::setConvReverbParameters (ConvolutionReverbParameters p)
{
    setUndoable ("Set Convolution Reverb Parameters", { { &IDs::convReverbIR, (int) p.ir }, { &IDs::convReverbMix, (double) p.mix } });
}

void PresetParameters::setCompressorParameters (CompressorParameters p)
{
    // The mix is written first here but stands last in the record that getCompressorParameters
    // builds. The order of the writes has no effect on the result.
    setUndoable ("Set Compressor Parameters", { { &IDs::compressorMix, (double) p.mix }, { &IDs::compressorThreshold, (double) p.threshold },
                                                { &IDs::compressorRatio, (double) p.ratio }, { &IDs::compressorKnee, (double) p.knee },
                                                { &IDs::compressorAttack, (double) p.attack }, { &IDs::compressorRelease, (double) p.release },
                                                { &IDs::compressorMakeup, (double) p.makeup } });
}

void PresetParameters::setFlangerParameters (FlangerParameters p)
{
    setUndoable ("Set Flanger Parameters", { { &IDs::flangerMix, (double) p.mix }, { &IDs::flangerRate, (double) p.rate },
                                             { &IDs::flangerDepth, (double) p.depth }, { &IDs::flangerFeedback, (double) p.feedback },
                                             { &IDs::flangerDelay, (double) p.delay } });
}

void PresetParameters::setTremoloParameters (TremoloParameters p)
{
    setUndoable ("Set Tremolo Parameters", { { &IDs::tremoloMix, (double) p.mix }, { &IDs::tremoloRate, (double) p.rate },
                                             { &IDs::tremoloDepth, (double) p.depth }, { &IDs::tremoloWaveform, p.waveform } });
}

void PresetParameters::setAutoPanParameters (AutoPanParameters p)
{
    setUndoable ("Set Auto Pan Parameters", { { &IDs::autoPanMix, (double) p.mix }, { &IDs::autoPanRate, (double) p.rate },
                                              { &IDs::autoPanDepth, (double) p.depth } });
}

void PresetParameters::setEqualizerParameters (EqualizerParameters p)
{
    // These nine properties are the ones that completeMissingProperties fills in from the
    // parameter table when a preset lacks them.
    setUndoable ("Set Equalizer Parameters", { { &IDs::eqLowFc, (double) p.lowFc }, { &IDs::eqLowGain, (double) p.lowGain },
                                               { &IDs::eqLowQ, (double) p.lowQ }, { &IDs::eqMidFc, (double) p.midFc },
                                               { &IDs::eqMidGain, (double) p.midGain }, { &IDs::eqMidQ, (double) p.midQ },
                                               { &IDs::eqHighFc, (double) p.highFc }, { &IDs::eqHighGain, (double) p.highGain },
                                               { &IDs::eqHighQ, (double) p.highQ } });
}

void PresetParameters::setDistortionParameters (DistortionParameters p)
{
    setUndoable ("Set Distortion Parameters", { { &IDs::distInputGain, (double) p.inputGain_dB }, { &IDs::distOutputGain, (double) p.outputGain_dB },
                                                { &IDs::distFilterFrequency, (double) p.filterFrequency }, { &IDs::distFilterGain, (double) p.filterGain_dB } });
}

void PresetParameters::setArpeggiatorParameters (ArpeggiatorParameters p)
{
    // The on/off state is not part of this record. It is stored under arpEnabled by setArpEnabled,
    // so changing the pattern values leaves it alone.
    setUndoable ("Set Arp Params", { { &IDs::arpMode, p.mode }, { &IDs::arpSpeed, (double) p.speed }, { &IDs::arpOctaves, p.octaves } });
}

void PresetParameters::setSynthParameters (SynthParameters p)
{
    // Here the switch does belong to the record. Changing all three values calls
    // synthParametersChanged three times.
    setUndoable ("Set Synth Params", { { &IDs::synthEnabled, p.enabled }, { &IDs::synthWaveform, p.waveform },
                                       { &IDs::synthPulseWidth, (double) p.pulseWidth } });
}

//==============================================================================
int PresetParameters::integer (int which) const noexcept { return WrapperSupport::truncateToInt (value (which)); }

// From here on the getters read the copies and not the tree, so they also see a value that setCopy
// has set ahead of its tree write.
SynthMode PresetParameters::getSynthMode() const noexcept   { return (SynthMode) integer (cSynthMode); }
int PresetParameters::getNumVoices() const noexcept         { return integer (cNumVoices); }
float PresetParameters::getGlideTime() const noexcept       { return value (cGlideTime); }
float PresetParameters::getPitchBendRange() const noexcept  { return value (cPitchBendRange); }
float PresetParameters::getDrive() const noexcept           { return value (cDrive); }
float PresetParameters::getGain() const noexcept            { return value (cGain); }
// Switch copies hold exactly 0 or 1, so comparing a float with 0 is exact here.
bool PresetParameters::getDriveOnOff() const noexcept       { return value (cDriveOnOff) != 0.0f; }
bool PresetParameters::getLimiterOnOff() const noexcept     { return value (cLimiterOnOff) != 0.0f; }
bool PresetParameters::getArpEnabled() const noexcept       { return value (cArpEnabled) != 0.0f; }
bool PresetParameters::getVisualEQEnabled() const noexcept  { return value (cVisualEQEnabled) != 0.0f; }

kvo::ADSRParameters PresetParameters::getADSRParams() const noexcept
{
    // The record is filled by position, so the order must match its fields. Each value is a
    // separate atomic load, so a change arriving in between can leave old and new values side by
    // side.
    return { value (cAttack), value (cDecay), value (cSustain), value (cRelease) };
}

LfoParameters PresetParameters::getLfoParameters() const noexcept
{
    // The depth is divided by 100 on the way out: a copy of 50 is returned as 0.5.
    return { (LfoType) integer (cLfoType), value (cLfoRate), value (cLfoDepth) / 100.0f, (LfoDest) integer (cLfoRouting) };
}

FilterParameters PresetParameters::getFilterParameters() const noexcept
{
    // The type and the slope pass through integer before the cast, while the cutoff is returned as
    // it is held.
    return { (FilterType) integer (cFilterType), value (cFilterCutoff), (FilterSlope) integer (cFilterSlope) };
}

ChorusParameters PresetParameters::getChorusParameters() const noexcept
{
    return { value (cChorusMix), value (cChorusRate), value (cChorusDepth) };
}

PhaserParameters PresetParameters::getPhaserParameters() const noexcept
{
    return { value (cPhaserMix), value (cPhaserRate), value (cPhaserDepth), value (cPhaserFeedback), value (cPhaserCenterFreq) };
}

DelayParameters PresetParameters::getDelayParameters() const noexcept
{
    // The fourth field is a bool made from the 0 or 1 of the sync copy, and the fifth is a whole
    // number.
    return { value (cDelayMix), value (cDelayTimeMSec), value (cDelayFeedbackPct), value (cDelaySync) != 0.0f, integer (cDelayDivision) };
}

ReverbParameters PresetParameters::getReverbParameters() const noexcept
{
    return { value (cReverbMix), value (cReverbSize), value (cReverbDamping) };
}

ConvolutionReverbParameters PresetParameters::getConvReverbParameters() const noexcept
{
    return { (ImpulseResponse) integer (cConvReverbIR), value (cConvReverbMix) };
}

CompressorParameters PresetParameters::getCompressorParameters() const noexcept
{
    // Follows the field order of the record, with the mix at the end. Swapping two of these floats
    // would compile without complaint.
    return { value (cCompressorThreshold), value (cCompressorRatio), value (cCompressorKnee), value (cCompressorAttack),
             value (cCompressorRelease), value (cCompressorMakeup), value (cCompressorMix) };
}

FlangerParameters PresetParameters::getFlangerParameters() const noexcept
{
    return { value (cFlangerMix), value (cFlangerRate), value (cFlangerDepth), value (cFlangerFeedback), value (cFlangerDelay) };
}

TremoloParameters PresetParameters::getTremoloParameters() const noexcept
{
    return { value (cTremoloMix), value (cTremoloRate), value (cTremoloDepth), integer (cTremoloWaveform) };
}

AutoPanParameters PresetParameters::getAutoPanParameters() const noexcept
{
    return { value (cAutoPanMix), value (cAutoPanRate), value (cAutoPanDepth) };
}

EqualizerParameters PresetParameters::getEqualizerParameters() const noexcept
{
    // Runs band by band, low to high, with frequency, gain and Q in each, in step with the
    // record's fields.
    return { value (cEqLowFc), value (cEqLowGain), value (cEqLowQ), value (cEqMidFc), value (cEqMidGain),
             value (cEqMidQ), value (cEqHighFc), value (cEqHighGain), value (cEqHighQ) };
}

DistortionParameters PresetParameters::getDistortionParameters() const noexcept
{
    return { value (cDistInputGain), value (cDistOutputGain), value (cDistFilterFrequency), value (cDistFilterGain) };
}

ArpeggiatorParameters PresetParameters::getArpeggiatorParameters() const noexcept
{
    // Carries no on/off state, so a caller needs getArpEnabled as well.
    return { integer (cArpMode), value (cArpSpeed), integer (cArpOctaves) };
}

SynthParameters PresetParameters::getSynthParameters() const noexcept
{
    // The reverse of setSynthParameters: the switch comes back as a bool and the waveform as an
    // integer.
    return { value (cSynthEnabled) != 0.0f, integer (cSynthWaveform), value (cSynthPulseWidth) };
}
