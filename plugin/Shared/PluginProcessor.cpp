// SPDX-License-Identifier: GPL-3.0-or-later
#include "Shared/PluginProcessor.h"
#include "Shared/PluginEditor.h"
#include "Shared/PluginIdentity.h"
#include "Shared/PresetWrites.h"

#include "DSP/VisualEQBandRecords.h"
#include "GUI/FontLibrary.h"
#include "Parameters/FileUtil.h"
#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"
#include "PluginInfo/Vst3TextFields.h"
#include "Utils/RealPath.h"
#include "Utils/SafeXml.h"
#include "Utils/TraceFile.h"

#include <cmath>
#include <limits>

namespace
{
    const juce::Identifier stateType { "Velmora_Plugin_State" };
    const juce::Identifier paramNodeType { "PARAM" };
    const juce::Identifier paramIdProperty { "id" };
    const juce::Identifier paramValueProperty { "value" };

    constexpr float meterFloor = -100.0f;
    constexpr float meterUnavailable = -61.0f;

    /** The parameter value (in its own units) that stands for a PRESET property value. */
    float toParameterValue (int index, const juce::var& property)
    {
        if (index == lNumVoices)
            return PluginParameters::voicesToChoiceIndex ((float) TreeValues::toInt (property, 32));

        if (lTypes[(size_t) index] == paramOnOff)
            return TreeValues::toBool (property) ? 1.0f : 0.0f;

        return TreeValues::toFloat (property, lParamDefaults[(size_t) index]);
    }

    const juce::Identifier& layerProperty (int layerParameter)
    {
        switch (layerParameter)
        {
            case lLayerPan:        return IDs::layerPan;
            case lLayerAttackPct:  return IDs::attackPct;
            case lLayerDecayPct:   return IDs::decayPct;
            case lLayerSustainPct: return IDs::sustainPct;
            case lLayerReleasePct: return IDs::releasePct;
            case lLayerPitchShift: return IDs::pitchShift;
            case lLayerGain:
            default:               return IDs::layerGain;
        }
    }

    /** What the layer wrapper reads for a property its LAYER node lacks. */
    float layerDefault (LayerParameters& layer, int layerParameter)
    {
        switch (layerParameter)
        {
            case lLayerPan:        return layer.getLayerPan();
            case lLayerAttackPct:  return layer.getAttackPct();
            case lLayerDecayPct:   return layer.getDecayPct();
            case lLayerSustainPct: return layer.getSustainPct();
            case lLayerReleasePct: return layer.getReleasePct();
            case lLayerPitchShift: return 0.0f; // what the wrapper completes an older layer with
            case lLayerGain:
            default:               return layer.getLayerGain();
        }
    }

    juce::String buildIdentity()
    {
        return juce::String ("--- BINARY IDENTITY: ") + __DATE__ + " " + __TIME__ + " ---";
    }

    /** Holds the message manager's lock when the caller is not on the message thread, so the
        instrument tree is touched by one thread at a time. */
    struct MessageThreadGuard
    {
        std::unique_ptr<juce::MessageManagerLock> lock;

        MessageThreadGuard()
        {
            if (juce::MessageManager::getInstanceWithoutCreating() != nullptr
                && ! juce::MessageManager::existsAndIsCurrentThread())
                lock = std::make_unique<juce::MessageManagerLock>();
        }
    };

    /** True on the message thread, and where there is none at all (nothing else could
        apply a state later). */
    bool isOnMessageThread()
    {
        auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
        return messageManager == nullptr || messageManager->isThisTheMessageThread();
    }

    /** The child of `type` at `position` among the children of that type, or invalid. */
    juce::ValueTree childOfTypeAt (const juce::ValueTree& parent, const juce::Identifier& type, int position)
    {
        int count = 0;

        for (const auto& child : parent)
            if (child.hasType (type) && count++ == position)
                return child;

        return {};
    }

    /** The PRESET a project tree (VELMORA_STATE) has selected, or invalid. */
    juce::ValueTree selectedPresetOf (const juce::ValueTree& project)
    {
        const auto instrumentState = project.getChildWithName (IDs::INSTRUMENT);
        return childOfTypeAt (instrumentState, IDs::PRESET, TreeValues::getInt (instrumentState, IDs::selectedPresetIndex, -1));
    }

    /** The name of the PRESET child at `position` among the PRESET children, or empty. */
    juce::String presetNameAt (const juce::ValueTree& instrumentState, int position)
    {
        return TreeValues::getString (childOfTypeAt (instrumentState, IDs::PRESET, position), IDs::presetName);
    }
}

//==============================================================================
/** Registered with the parameter state for one parameter; knows its index, so no identifier
    is compared on the thread the change arrives on. */
class VelmorAudioProcessor::ParameterRelay final : public juce::AudioProcessorValueTreeState::Listener
{
public:
    ParameterRelay (VelmorAudioProcessor& o, int i) : owner (o), index (i) {}

    void parameterChanged (const juce::String&, float) override { owner.parameterArrived (index); }

    VelmorAudioProcessor& owner;
    const int index;
};

/** Brings parameter changes that arrived off the message thread into the preset: every 20 ms
    while they come, every 100 ms once none has come for a second (an idle instance wakes no
    more than it must). */
class VelmorAudioProcessor::PendingChangeTimer final : public juce::Timer
{
public:
    explicit PendingChangeTimer (VelmorAudioProcessor& o) : owner (o) {}
    void timerCallback() override
    {
        const std::lock_guard<std::recursive_mutex> guard (owner.handOffLock);
        const bool changesCame = owner.anyPendingChange.load (std::memory_order_acquire);
        owner.applyPendingParameterChanges();
        owner.applyPendingState();

        if (changesCame)
            quietTicks = 0;

        const auto interval = changesCame || ++quietTicks < 50 ? 20 : 100;

        if (getTimerInterval() != interval)
            startTimer (interval);
    }

private:
    VelmorAudioProcessor& owner;
    int quietTicks = 0;
};

//==============================================================================
VelmorAudioProcessor::VelmorAudioProcessor (PluginVariant v)
    : AudioProcessor (makeBuses (v)),
      parameters (*this, stateType, PluginParameters::createParameters()),
      variant (v)
{
    for (int i = 0; i < PluginParameters::numParameters; ++i)
    {
        hostParameters[(size_t) i] = parameters.getParameter (PluginParameters::getIdentifier (i));
        jassert (hostParameters[(size_t) i] != nullptr);
    }

    for (auto& flag : pendingChange)
        flag.store (false);

    for (auto& flag : restoredChange)
        flag.store (false);

    // A failure while loading must not cross into the host: the step log keeps the reason and
    // the plug-in stays loaded without an instrument, showing where it expected its data.
    try
    {
        construct();
    }
    catch (const std::exception& e)
    {
        writeStepLog ("EXCEPTION: " + juce::String (e.what()));
        releaseEngine();
        dadaduzoReader.reset();
        imageStore.clear();
    }
    catch (...)
    {
        writeStepLog ("UNKNOWN EXCEPTION caught");
        releaseEngine();
        dadaduzoReader.reset();
        imageStore.clear();
    }

    updateProgramName();

    // Brings states restored from other threads in, also when no instrument was loaded.
    if (pendingChangeTimer == nullptr)
    {
        pendingChangeTimer = std::make_unique<PendingChangeTimer> (*this);
        pendingChangeTimer->startTimer (20);
    }

    // Whole: the parameter state may flush into its tree on the message thread from now on.
    parameters.ownerIsWhole();
}

void VelmorAudioProcessor::construct()
{
    writeStepLog ("Step 1: Constructor started");

    writeStepLog ("Step 2: Adding FontLibrary ref");
    FontLibrary::addRef();
    holdsFontReference = true;

    writeStepLog ("Step 4: Getting plugin identity");
    const auto& identity = getPluginIdentity();
    const auto manufacturer = identity.getManufacturerName();
    const auto pluginName = identity.getPluginName();
    writeStepLog ("Step 4a: Manufacturer = " + manufacturer);
    writeStepLog ("Step 4b: Plugin = " + pluginName);

    writeStepLog ("Step 5: Getting monolith file path");
    const auto containerFile = locateDataContainer (manufacturer, pluginName);
    const bool found = containerFile != juce::File() && Velmora::Platform::isRegularFile (containerFile);
    writeStepLog ("Step 5a: Path = " + containerFile.getFullPathName());
    writeStepLog ("Step 5b: Exists = " + juce::String (found ? "YES" : "NO"));

    if (! found)
    {
        writeStepLog ("ERROR: Dadaduzo file not found! Cannot continue.");
        return;
    }

    writeStepLog ("Step 6: Creating Dadaduzo::Reader");
    dadaduzoReader = std::make_unique<Dadaduzo::Reader> (containerFile);

    writeStepLog ("Step 7: Getting instrument from monolith");
    const auto stored = dadaduzoReader->getInstrument();

    writeStepLog ("Step 8: Appending state to parameter tree");
    if (stored.isValid())
    {
        // The parameter state's timer flushes into its tree on the message thread, which may
        // be running while a host builds us on its own thread: the tree with the project is
        // put together aside and swapped in under the parameter state's own lock.
        auto withProject = parameters.copyState();
        withProject.appendChild (stored, nullptr);
        parameters.replaceState (withProject);
    }

    writeStepLog ("Step 9: Getting VELMORA_STATE");
    const auto project = parameters.state.getChildWithName (IDs::VELMORA_STATE);
    writeStepLog ("Step 9a: vlmraState valid = " + juce::String (project.isValid() ? "YES" : "NO"));

    if (project.isValid())
    {
        writeStepLog ("Step 10: Getting GUI state");
        const auto gui = project.getChildWithName (IDs::GUI);

        writeStepLog ("Step 11: Storing images to memory");
        storeImagesToMemory (gui, gui.getChildWithName (IDs::IMAGES), imageStore);

        writeStepLog ("Step 12: Adding fonts from GUI state");
        writeStepLog ("Step 12a: Fonts skipped (using system defaults)");

        writeStepLog ("Step 13: Getting instrument state");
        const auto instrumentState = project.getChildWithName (IDs::INSTRUMENT);

        writeStepLog ("Step 14: Creating Processor");
        releaseEngine();

        if (instrumentState.isValid())
        {
            if (variant == PluginVariant::instrument)
            {
                samplerProcessor = std::make_unique<SamplerProcessor> (instrumentState, dadaduzoReader.get());
                instrument = &samplerProcessor->getInstrumentParameters();
            }
            else
            {
                effectsProcessor = std::make_unique<EffectsProcessor> (instrumentState);
                instrument = &effectsProcessor->getInstrumentParameters();

                // The bands the designer gave the visual EQ are kept on the design's VisualEQ
                // elements.
                const auto bands = Velmora::DSP::VisualEQBandRecords::loadFromGui (
                    gui, effectsProcessor->getVisualEQProcessor().getParametricEQ());
                writeStepLog ("Step 14a: Visual EQ bands = " + juce::String (bands));
            }
        }

        writeStepLog ("Step 15: Syncing parameters");
        syncParametersFromPreset();
    }

    writeStepLog ("Step 16: Adding instrument parameters listener");
    if (instrument != nullptr)
        instrument->addListener (this);

    writeStepLog ("Step 17: Adding parameter listeners");
    stateHandOff.watch (project);
    registerParameterListeners();

    writeStepLog ("Step 18: Constructor complete - SUCCESS!");
    writeStepLog (buildIdentity());
    writeStepLog ("--- CODE SOURCE: " + juce::File (__FILE__).getFileName() + " ---");
}

VelmorAudioProcessor::~VelmorAudioProcessor()
{
    const MessageThreadGuard guard;
    pendingChangeTimer.reset();

    for (const auto& relay : relays)
        parameters.removeParameterListener (PluginParameters::getIdentifier (relay->index), relay.get());

    relays.clear();

    // The engine reads its samples through the container: it goes first.
    releaseEngine();
    dadaduzoReader.reset();

    if (holdsFontReference)
        FontLibrary::removeRef();

    imageStore.clear();
}

void VelmorAudioProcessor::releaseEngine()
{
    if (instrument != nullptr)
        instrument->removeListener (this);

    instrument = nullptr;
    samplerProcessor.reset();
    effectsProcessor.reset();
}

juce::AudioProcessor::BusesProperties VelmorAudioProcessor::makeBuses (PluginVariant v)
{
    BusesProperties buses;

    if (v == PluginVariant::effect)
        buses = buses.withInput ("Input", juce::AudioChannelSet::stereo(), true);

    return buses.withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

juce::File VelmorAudioProcessor::locateDataContainer (const juce::String& manufacturer, const juce::String& pluginName) const
{
    const auto module = FileUtil::getCurrentModuleFile();

    // A module no string can name has no bundle to look in (and its host's folder is none).
    if (module == juce::File())
        return FileUtil::getPluginDadaduzoFile (manufacturer, pluginName);

    if (const auto inBundle = FileUtil::getBundleResourcesDir().getChildFile ("PluginData.rom"); Velmora::Platform::isRegularFile (inBundle))
        return inBundle;

    // The names come from the identity record: only a plain folder name is used in a path.
    if (FileUtil::checkFolderName (pluginName).wasOk())
    {
        const auto moduleFolder = module.getParentDirectory();

        for (const auto& suffix : { "_Data", " Data" })
            if (const auto candidate = moduleFolder.getChildFile (pluginName + suffix).getChildFile ("PluginData.rom");
                Velmora::Platform::isRegularFile (candidate))
                return candidate;
    }

    return FileUtil::getPluginDadaduzoFile (manufacturer, pluginName);
}

void VelmorAudioProcessor::registerParameterListeners()
{
    relays.reserve ((size_t) PluginParameters::numParameters);

    for (int i = 0; i < PluginParameters::numParameters; ++i)
    {
        relays.push_back (std::make_unique<ParameterRelay> (*this, i));
        parameters.addParameterListener (PluginParameters::getIdentifier (i), relays.back().get());
    }

    pendingChangeTimer = std::make_unique<PendingChangeTimer> (*this);
    pendingChangeTimer->startTimer (20);
}

void VelmorAudioProcessor::writeStepLog (const juce::String& message)
{
    Velmora::TraceFile::append (stepLogName, message);
}

const juce::String VelmorAudioProcessor::getName() const
{
    return getPluginIdentityName();
}

const juce::String VelmorAudioProcessor::getProgramName (int)
{
    const std::lock_guard<std::mutex> lock (programNameLock);
    return programName;
}

void VelmorAudioProcessor::updateProgramName()
{
    juce::String name;

    if (auto* preset = getCurrentPreset())
        name = preset->getPresetName();

    if (name.isEmpty() && instrument != nullptr)
        name = instrument->getInstrumentName();

    // Reading the identity is a start-up step that may throw (the constructor logs such a
    // failure and carries on without an engine); the program's name must not end it.
    if (name.isEmpty())
    {
        try { name = getName(); }
        catch (...) {}
    }

    if (name.isEmpty())
        name = "Default";

    // Hosts read the name in a field of 128 UTF-16 units, which the framework fills unit by
    // unit: cut here by whole characters, it never ends in half a surrogate pair.
    name = Velmora::cutToVst3String128 (name);

    const std::lock_guard<std::mutex> lock (programNameLock);
    programName = name;
}

bool VelmorAudioProcessor::acceptsMidi() const
{
    return variant == PluginVariant::instrument;
}

//==============================================================================
void VelmorAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    if (samplerProcessor != nullptr)
        samplerProcessor->prepareSampler (sampleRate, samplesPerBlock,
                                          getTotalNumInputChannels(), getTotalNumOutputChannels());

    if (effectsProcessor != nullptr)
        effectsProcessor->prepareEffects (sampleRate, samplesPerBlock,
                                          getTotalNumInputChannels(), getTotalNumOutputChannels());

    const auto outputs = getTotalNumOutputChannels();
    const auto ringFrames = (int) sampleRate;

    const juce::SpinLock::ScopedLockType lock (meterLayoutLock);

    meterRamps.assign ((size_t) outputs, {});

    for (auto& ramp : meterRamps)
    {
        ramp.reset (sampleRate, meterFallSeconds);
        ramp.setCurrentAndTargetValue (meterFloor);
    }

    meterRing.setSize (outputs, ringFrames + 1, ringFrames);
    meterScratch.assign ((size_t) meterWindow, 0.0f);
    samplesAtLastMeterRead = samplesRendered.load();
    isPrepared.store (true);
}

void VelmorAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    const auto numSamples = buffer.getNumSamples();

    double tempo = 120.0;

    if (auto* playHead = getPlayHead())
        if (const auto position = playHead->getPosition())
            if (const auto bpm = position->getBpm())
                tempo = *bpm;

    // The instrument has no input: whatever the host left in the buffer is not ours to play.
    // The effect passes its input through.
    if (variant == PluginVariant::instrument)
        for (int channel = 0; channel < juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels()); ++channel)
            buffer.clear (channel, 0, numSamples);

    keyboardState.processNextMidiBuffer (midi, 0, numSamples, true);

    // Host changes since the last block reach the engine now, not when the message thread
    // writes them into the preset.
    engineRoute.applyMarked (samplerProcessor.get(), effectsProcessor.get());

    if (samplerProcessor != nullptr)
    {
        samplerProcessor->setTempoBpm (tempo > 0.0 ? tempo : 120.0);
        samplerProcessor->setNonRealtime (isNonRealtime());
        samplerProcessor->processBlock (buffer, midi);
    }

    // The engine works on the host's input in place.
    if (effectsProcessor != nullptr)
    {
        effectsProcessor->setTempoBpm (tempo);
        effectsProcessor->setNonRealtime (isNonRealtime());
        effectsProcessor->processBlock (buffer, midi);
    }

    samplesRendered.fetch_add (numSamples, std::memory_order_relaxed);
    meterRing.writeSamples (buffer);

    if (buffer.getNumChannels() > 0)
        analyser.pushSamples (buffer.getReadPointer (0), numSamples);

    midi.clear();
}

double VelmorAudioProcessor::getTailLengthSeconds() const
{
    if (effectsProcessor != nullptr)
        return effectsProcessor->getTailLengthSeconds();

    return samplerProcessor != nullptr ? samplerProcessor->getTailLengthSeconds() : 0.0;
}

float VelmorAudioProcessor::getMeterLevel (int channel)
{
    if (! isPrepared.load() || ! juce::isPositiveAndBelow (channel, getTotalNumOutputChannels()))
        return meterUnavailable;

    const juce::SpinLock::ScopedLockType lock (meterLayoutLock);

    if (! juce::isPositiveAndBelow (channel, (int) meterRamps.size()))
        return meterUnavailable;

    // The ramps fall by the audio rendered since the last read.
    const auto now = samplesRendered.load (std::memory_order_relaxed);
    const auto elapsed = juce::jlimit<juce::int64> (0, std::numeric_limits<int>::max(), now - samplesAtLastMeterRead);
    samplesAtLastMeterRead = now;

    for (auto& ramp : meterRamps)
        ramp.skip ((int) elapsed);

    meterRing.readLatest (channel, meterWindow, meterScratch.data());

    const auto range = juce::FloatVectorOperations::findMinAndMax (meterScratch.data(), meterWindow);
    const auto peak = juce::jmax (std::abs (range.getStart()), std::abs (range.getEnd()));
    const auto level = peak > 0.0f ? juce::jmax (20.0f * std::log10 (peak), meterFloor) : meterFloor;

    auto& ramp = meterRamps[(size_t) channel];

    if (ramp.getCurrentValue() > level)
        ramp.setTargetValue (level);
    else
        ramp.setCurrentAndTargetValue (level);

    return ramp.getCurrentValue();
}

const NamedImage* VelmorAudioProcessor::getImage (const juce::String& name) const
{
    return findImage (imageStore, name);
}

//==============================================================================
PresetParameters* VelmorAudioProcessor::getCurrentPreset() const
{
    return instrument != nullptr ? instrument->getCurrentPreset() : nullptr;
}

std::vector<bool> VelmorAudioProcessor::getMidiNoteHasSamplesMapped() const
{
    return midiNoteHasSamplesMapped;
}

void VelmorAudioProcessor::presetSelected (int)
{
    updateProgramName();

    // A quiet restore keeps the restored values; it writes them into the preset itself.
    if (restoringQuietly)
        return;

    syncParametersFromPreset();
}

void VelmorAudioProcessor::parameterArrived (int index) noexcept
{
    // A restore off the message thread: the message thread writes what it changed into the
    // preset once it has selected the saved preset.
    if (restoringThread.load() == juce::Thread::getCurrentThreadId())
    {
        restoredChange[(size_t) index].store (true, std::memory_order_release);
        return;
    }

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        pendingChange[(size_t) index].store (false);
        auto* parameter = parameterAt (index);
        writeParameterToPreset (index, parameter->convertFrom0to1 (parameter->getValue()));
        return;
    }

    // The sound takes it at the next block; the preset when the message thread comes by.
    engineRoute.mark (index);
    pendingChange[(size_t) index].store (true, std::memory_order_release);
    anyPendingChange.store (true, std::memory_order_release);
}

void VelmorAudioProcessor::applyPendingParameterChanges()
{
    if (! anyPendingChange.exchange (false, std::memory_order_acq_rel))
        return;

    for (int i = 0; i < PluginParameters::numParameters; ++i)
    {
        if (pendingChange[(size_t) i].exchange (false, std::memory_order_acq_rel))
        {
            auto* parameter = parameterAt (i);
            const auto written = parameter->getValue();
            writeParameterToPreset (i, parameter->convertFrom0to1 (written));

            // Moved again meanwhile: the write above re-read the copy from the tree, older than
            // what the audio side may already have set, so the next block sets it once more.
            if (parameter->getValue() != written)
                engineRoute.mark (i);
        }
    }
}

void VelmorAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (const auto index = PluginParameters::indexOf (parameterID); index >= 0)
        writeParameterToPreset (index, newValue);
}

void VelmorAudioProcessor::writeParameterToPreset (int index, float value)
{
    auto* preset = getCurrentPreset();

    if (preset == nullptr || ! std::isfinite (value))
        return;

    if (PluginParameters::isPresetProperty (index))
    {
        // The parameter's whole group, from the parameters' present values (this one's new).
        // Taken back by a preset selection, the delay's values keep the selected preset's sync.
        const auto writes = PresetWrites::forParameter (index, [this, index, value] (int i)
        {
            if (i == index)
                return value;

            auto* parameter = parameterAt (i);
            return parameter->convertFrom0to1 (parameter->getValue());
        }, syncingFromPreset);

        PresetWrites::apply (writes, preset->getPresetState());
        return;
    }

    if (! PluginParameters::isLayerParameter (index))
        return;

    const auto info = PluginParameters::getLayerInfo (index);
    auto* layer = preset->getLayerParameters (info.layerIndex);

    if (layer == nullptr)
        return;

    switch (info.ID)
    {
        case lLayerGain:       layer->setLayerGain (value); break;
        case lLayerPan:        layer->setLayerPan (value); break;
        case lLayerAttackPct:  layer->setAttackPct (value); break;
        case lLayerDecayPct:   layer->setDecayPct (value); break;
        case lLayerSustainPct: layer->setSustainPct (value); break;
        case lLayerReleasePct: layer->setReleasePct (value); break;
        case lLayerPitchShift: layer->setPitchShift (value); break;
        default: break;
    }
}

void VelmorAudioProcessor::setParameterIfChanged (int index, float value)
{
    if (! juce::isPositiveAndBelow (index, PluginParameters::numParameters) || ! std::isfinite (value))
        return;

    auto* parameter = parameterAt (index);
    const auto normalised = parameter->convertTo0to1 (value);

    // Compared as the parameter would hold it: a preset value outside the range, or between
    // two steps, does not count as a change at every selection.
    if (! std::isfinite (normalised)
        || parameter->convertFrom0to1 (normalised) == parameter->convertFrom0to1 (parameter->getValue()))
        return;

    pendingChange[(size_t) index].store (false);
    engineRoute.unmark (index);
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (normalised);
    parameter->endChangeGesture();
}

void VelmorAudioProcessor::syncParametersFromPreset()
{
    auto* preset = getCurrentPreset();

    if (preset == nullptr)
        return;

    // The values are taken before any is set: each change comes back (once the listeners are
    // registered) and writes its group into the preset from the parameters' values.
    static constexpr int synced[] = {
        lAttack, lDecay, lSustain, lRelease, lLfoType, lLfoRate, lLfoDepth, lLfoRouting,
        lDriveOnOff, lDrive, lFilterType, lFilterCutoff, lFilterSlope,
        lChorusMix, lChorusRate, lChorusDepth,
        lPhaserMix, lPhaserRate, lPhaserDepth, lPhaserFeedback, lPhaserCenterFreq,
        lDelayMix, lDelayTimeMSec, lDelayFeedbackPct, lReverbMix, lReverbSize, lReverbDamping,
        lConvReverbIR, lConvReverbMix,
        lEqLowFc, lEqLowGain, lEqLowQ, lEqMidFc, lEqMidGain, lEqMidQ, lEqHighFc, lEqHighGain, lEqHighQ,
        lGain, lLimiterOnOff,
        lCompressorThreshold, lCompressorRatio, lCompressorKnee, lCompressorAttack, lCompressorRelease,
        lCompressorMakeup, lCompressorMix,
        lDistInputGain, lDistOutputGain, lDistFilterFrequency, lDistFilterGain,
    };

    std::array<std::optional<float>, std::size (synced)> values;

    for (size_t i = 0; i < values.size(); ++i)
        values[i] = presetValueOf (*preset, synced[i]);

    const juce::ScopedValueSetter<bool> takingBack (syncingFromPreset, true);

    for (size_t i = 0; i < values.size(); ++i)
        if (values[i].has_value())
            setParameterIfChanged (synced[i], *values[i]);
}

std::optional<float> VelmorAudioProcessor::presetValueOf (PresetParameters& preset, int index) const
{
    // A property the preset lacks (one added after the preset was made) reads as its default,
    // never as whatever the previous preset left in the parameter.
    if (index < lNumParams)
    {
        const auto& tree = preset.getPresetState();
        const auto& property = instIDs[(size_t) index];
        const auto stored = tree.hasProperty (property) ? tree.getProperty (property)
                                                        : juce::var ((double) PresetParameters::getDefaultValue (property));
        return toParameterValue (index, stored);
    }

    if (! PluginParameters::isLayerParameter (index))
        return std::nullopt;

    const auto info = PluginParameters::getLayerInfo (index);
    auto* layer = preset.getLayerParameters (info.layerIndex);

    if (layer == nullptr)
        return std::nullopt;

    const auto& property = layerProperty (info.ID);
    return layer->layerState.hasProperty (property) ? TreeValues::getFloat (layer->layerState, property)
                                                    : layerDefault (*layer, info.ID);
}

//==============================================================================
juce::AudioProcessorEditor* VelmorAudioProcessor::createEditor()
{
    return new VelmorAudioProcessorEditor (*this);
}

void VelmorAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (const auto xml = createStateXml())
        copyXmlToBinary (*xml, destData);
}

std::unique_ptr<juce::XmlElement> VelmorAudioProcessor::createStateXml()
{
    // Held against the timer's hand-over, never while waiting for anything else.
    const std::lock_guard<std::recursive_mutex> guard (handOffLock);
    auto project = stateHandOff.getProjectCopy();

    if (isOnMessageThread())
    {
        // A state still waiting and changes still on their way to the preset belong in it.
        applyPendingState();
        applyPendingParameterChanges();
        applyPendingState();
        project = stateHandOff.getProjectCopy();
    }
    else if (const auto pending = stateHandOff.getPendingRestore(); pending.isValid())
    {
        return createPendingStateXml (pending);
    }
    else if (anyPendingChange.load (std::memory_order_acquire) && project.isValid())
    {
        // Changes the timer has not brought into the preset yet go into a copy of our own.
        project = project.createCopy();
        writePendingChangesInto (project);
    }

    // The parameter values from their atomics and the project from its copy: nothing here
    // reads a tree the message thread may be changing.
    auto xml = std::make_unique<juce::XmlElement> (stateType.toString());

    for (int i = 0; i < PluginParameters::numParameters; ++i)
    {
        auto* parameter = parameterAt (i);
        auto* child = xml->createNewChildElement (paramNodeType.toString());
        child->setAttribute (paramIdProperty, PluginParameters::getIdentifier (i));
        child->setAttribute (paramValueProperty, (double) parameter->convertFrom0to1 (parameter->getValue()));
    }

    if (project.isValid())
        if (auto projectXml = project.createXml())
            xml->addChildElement (projectXml.release());

    return xml;
}

void VelmorAudioProcessor::writePendingChangesInto (juce::ValueTree& project) const
{
    auto preset = selectedPresetOf (project);

    if (! preset.isValid())
        return;

    for (int i = 0; i < PluginParameters::numParameters; ++i)
    {
        if (! pendingChange[(size_t) i].load (std::memory_order_acquire))
            continue;

        auto* parameter = parameterAt (i);
        const auto value = parameter->convertFrom0to1 (parameter->getValue());

        if (PluginParameters::isPresetProperty (i))
        {
            PresetWrites::apply (PresetWrites::forParameter (i, [this, i, value] (int other)
                                 {
                                     if (other == i)
                                         return value;

                                     auto* otherParameter = parameterAt (other);
                                     return otherParameter->convertFrom0to1 (otherParameter->getValue());
                                 }),
                                 preset);
        }
        else if (PluginParameters::isLayerParameter (i))
        {
            const auto info = PluginParameters::getLayerInfo (i);

            if (auto layer = childOfTypeAt (preset, IDs::LAYER, info.layerIndex); layer.isValid())
                layer.setProperty (layerProperty (info.ID), (double) value, nullptr);
        }
    }
}

std::unique_ptr<juce::XmlElement> VelmorAudioProcessor::createPendingStateXml (const juce::ValueTree& pending) const
{
    // What the host gave; a parameter it gave no value for shows its saved preset's value,
    // as it will once the message thread has selected that preset.
    auto xml = pending.createXml();

    if (xml == nullptr)
        return xml;

    const auto preset = selectedPresetOf (pending.getChildWithName (IDs::VELMORA_STATE));

    for (int i = 0; i < PluginParameters::numParameters; ++i)
    {
        const auto& id = PluginParameters::getIdentifier (i);
        bool given = false;

        for (auto* child : xml->getChildWithTagNameIterator (paramNodeType.toString()))
            given = given || child->getStringAttribute (paramIdProperty) == id;

        if (given)
            continue;

        auto* parameter = parameterAt (i);
        auto value = parameter->convertFrom0to1 (parameter->getDefaultValue());

        if (PluginParameters::isPresetProperty (i))
        {
            const auto& property = instIDs[(size_t) i];
            value = toParameterValue (i, preset.hasProperty (property) ? preset.getProperty (property)
                                                                       : juce::var ((double) PresetParameters::getDefaultValue (property)));
        }
        else if (PluginParameters::isLayerParameter (i))
        {
            const auto info = PluginParameters::getLayerInfo (i);
            const auto layer = childOfTypeAt (preset, IDs::LAYER, info.layerIndex);
            value = TreeValues::getFloat (layer, layerProperty (info.ID), value);
        }

        auto* child = xml->createNewChildElement (paramNodeType.toString());
        child->setAttribute (paramIdProperty, id);
        child->setAttribute (paramValueProperty, (double) parameter->convertFrom0to1 (parameter->convertTo0to1 (value)));
    }

    return xml;
}

void VelmorAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A host hands back whatever its project file holds: read by the checked reader.
    const auto parsed = SafeXml::parseBinaryXml (data, sizeInBytes > 0 ? (size_t) sizeInBytes : 0);
    const auto saved = parsed.failed() ? juce::ValueTree() : SafeXml::toValueTree (*parsed.element);

    if (! saved.hasType (stateType))
    {
        if (parsed.failed())
            writeStepLog ("State unreadable: " + parsed.error);

        writeStepLog ("State refused: not a saved state of this plug-in");
        return;
    }

    if (isOnMessageThread())
    {
        stateHandOff.clearPendingRestore();
        restoreState (saved);
        stateHandOff.refreshIfChanged();
        return;
    }

    // Never wait for the message thread here: the host's UI thread may be waiting for us.
    // Every parameter takes its final value now, on the host's thread and inside its state
    // load, which is where the framework's wrapper expects them to change (it reports them to
    // the host itself once the load is done). The values a state gives no value for are the
    // saved preset's. The message thread later selects the preset and writes the values into
    // it, without telling the host anything more. The timer's hand-over waits until the
    // parameters hold the restored values: taken in between, it would write the old values
    // into the preset, and the values set here (not meant for the preset) would never follow.
    const std::lock_guard<std::recursive_mutex> guard (handOffLock);
    stateHandOff.setPendingRestore (saved);

    const auto previousRestoringThread = restoringThread.exchange (juce::Thread::getCurrentThreadId());
    const juce::ScopeGuard notForThePreset { [&] { restoringThread.store (previousRestoringThread); } };

    if (const auto complete = createPendingStateXml (saved))
        applySavedParameters (juce::ValueTree::fromXml (*complete));
}

void VelmorAudioProcessor::applyPendingState()
{
    if (const auto pending = stateHandOff.takePendingRestore(); pending.isValid())
    {
        // The parameters already hold the restored values: the preset follows them, and no
        // gesture or value goes to the host from here.
        const juce::ScopedValueSetter<bool> quiet (restoringQuietly, true);
        selectSavedPreset (pending);
        writeParametersIntoPreset();
    }

    stateHandOff.refreshIfChanged();
}

bool VelmorAudioProcessor::restoreState (const juce::ValueTree& saved)
{
    if (! saved.hasType (stateType))
        return false;

    // The preset first: selecting it gives every parameter the preset's value, so the saved
    // values that follow write only what the session changed on top of the preset.
    selectSavedPreset (saved);
    applySavedParameters (saved);
    return true;
}

void VelmorAudioProcessor::selectSavedPreset (const juce::ValueTree& saved)
{
    if (instrument != nullptr)
    {
        const auto savedInstrument = saved.getChildWithName (IDs::VELMORA_STATE).getChildWithName (IDs::INSTRUMENT);

        if (savedInstrument.isValid())
        {
            const auto savedIndex = TreeValues::getInt (savedInstrument, IDs::selectedPresetIndex, -1);
            const auto savedName = presetNameAt (savedInstrument, savedIndex);
            const auto names = instrument->getPresetNames();

            // The saved position wins while it still holds a preset of the saved name (two
            // presets may share a name); after a new export moved it, the name finds it.
            auto target = -1;

            if (juce::isPositiveAndBelow (savedIndex, instrument->getNumPresets())
                && (savedName.isEmpty() || names[savedIndex] == savedName))
                target = savedIndex;
            else if (savedName.isNotEmpty())
                target = names.indexOf (savedName);

            if (target < 0 && juce::isPositiveAndBelow (savedIndex, instrument->getNumPresets()))
                target = savedIndex;

            if (target >= 0 && target != instrument->getSelectedPresetIndex())
                instrument->selectPreset (target);
        }
    }
}

void VelmorAudioProcessor::writeParametersIntoPreset()
{
    auto* preset = getCurrentPreset();

    // As a restore on the message thread writes them: the values the restore changed and that
    // differ from what the preset holds. A parameter the restore left alone may hold a value the
    // preset never had (not every parameter follows the preset), which must not overwrite it.
    for (int i = 0; i < PluginParameters::numParameters; ++i)
    {
        if (! restoredChange[(size_t) i].exchange (false, std::memory_order_acq_rel) || preset == nullptr)
            continue;

        const auto presetValue = presetValueOf (*preset, i);

        if (! presetValue.has_value())
            continue;

        auto* parameter = parameterAt (i);
        const auto held = parameter->convertFrom0to1 (parameter->getValue());

        if (parameter->convertFrom0to1 (parameter->convertTo0to1 (*presetValue)) != held)
            writeParameterToPreset (i, held);
    }
}

void VelmorAudioProcessor::applySavedParameters (const juce::ValueTree& saved)
{
    for (const auto& child : saved)
    {
        if (! child.hasType (paramNodeType))
            continue;

        const auto index = PluginParameters::indexOf (child.getProperty (paramIdProperty).toString());
        const auto& stored = child.getProperty (paramValueProperty);

        if (index < 0 || ! (stored.isDouble() || stored.isInt() || stored.isInt64() || stored.isString()))
            continue;

        const auto value = TreeValues::toFloat (stored, std::numeric_limits<float>::quiet_NaN());

        if (! std::isfinite (value))
            continue;

        auto* parameter = parameterAt (index);
        const auto normalised = parameter->convertTo0to1 (value);

        if (std::isfinite (normalised) && normalised != parameter->getValue())
            parameter->setValueNotifyingHost (normalised);
    }
}

bool VelmorAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return variant == PluginVariant::instrument || layouts.getMainInputChannelSet() == output;
}
