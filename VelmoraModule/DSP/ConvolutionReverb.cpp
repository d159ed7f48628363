// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/ConvolutionReverb.h"

#include "VelmoraBinaryData.h"

#include <algorithm>

namespace
{
    struct EmbeddedResponse
    {
        const char* data;
        int size;
    };

    /** In `ImpulseResponse` order. */
    const EmbeddedResponse embeddedResponses[ConvolutionReverb::numResponses] {
        { VelmoraBinaryData::Plate_aif, VelmoraBinaryData::Plate_aifSize },
        { VelmoraBinaryData::Room_aif, VelmoraBinaryData::Room_aifSize },
        { VelmoraBinaryData::Hall_aif, VelmoraBinaryData::Hall_aifSize },
        { VelmoraBinaryData::Church_aif, VelmoraBinaryData::Church_aifSize },
        { VelmoraBinaryData::Gallery_wav, VelmoraBinaryData::Gallery_wavSize },
    };

    /** Longer than any response we ship; a reader claiming more is not one of ours. */
    constexpr juce::int64 maxResponseFrames = 10 * 192000;
}

//==============================================================================
void BufferTransfer::bind (juce::AudioBuffer<float>& decodedResponse, double rate) noexcept
{
    numChannels = std::min (decodedResponse.getNumChannels(), (int) Velmora::DSP::maxUnitChannels);
    numSamples = decodedResponse.getNumSamples();
    sampleRate = rate;

    for (int c = 0; c < numChannels; ++c)
        channels[c] = decodedResponse.getWritePointer (c);
}

//==============================================================================
ConvolutionReverb::ConvolutionReverb()
    : convolver (std::make_unique<Velmora::DSP::ConvolutionEngine>()),
      mixer (std::make_unique<juce::dsp::DryWetMixer<float>>()),
      bufferTransferPlate (std::make_unique<BufferTransfer>()),
      bufferTransferRoom (std::make_unique<BufferTransfer>()),
      bufferTransferHall (std::make_unique<BufferTransfer>()),
      bufferTransferChurch (std::make_unique<BufferTransfer>()),
      bufferTransferGallery (std::make_unique<BufferTransfer>())
{
    mixer->setMixingRule (juce::dsp::DryWetMixingRule::linear);
}

ConvolutionReverb::~ConvolutionReverb()
{
    // The engine's loader thread may still be copying one of the decoded responses, which
    // are destroyed before the engine: stop the engine (and its thread) first.
    convolver.reset();
}

void ConvolutionReverb::prepare (const juce::dsp::ProcessSpec& spec)
{
    numChannels = (int) spec.numChannels;
    sampleRate = (float) spec.sampleRate;
    blockSize = spec.maximumBlockSize;

    // A load still queued refers to the decoded responses, which are decoded again below.
    convolver->reset();
    convolver->dropQueuedResponse();

    loadImpulseResponses();

    // The selected response is built before this returns, so a host hears it from the first
    // block, live or offline; the others wait in their slots until they are selected.
    auto built = false;

    slotFor (currentIR).get ([this, &spec, &built] (BufferWithSampleRate& response)
    {
        convolver->prepare (spec, response.buffer, response.sampleRate);
        built = true;
    });

    if (! built)
        convolver->prepare (spec);

    prepared = true;

    wetAmount = juce::jlimit (0.0f, 1.0f, parameters.mix / 100.0f);
    mixer->reset();
    mixer->prepare (spec);
    mixer->setWetMixProportion (wetAmount);
}

void ConvolutionReverb::loadImpulseResponses()
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    for (int i = 0; i < numResponses; ++i)
    {
        const auto ir = (ImpulseResponse) i;
        const auto& embedded = embeddedResponses[i];
        std::unique_ptr<juce::AudioFormatReader> reader (
            formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (embedded.data, (size_t) embedded.size, false)));

        if (reader == nullptr || reader->numChannels == 0 || reader->lengthInSamples <= 0
            || reader->lengthInSamples > maxResponseFrames)
            break;

        // Same size on every preparation, so the samples stay where the slot refers to them.
        auto& buffer = bufferFor (ir);
        const auto length = (int) reader->lengthInSamples;
        buffer.setSize ((int) reader->numChannels, length, false, false, true);

        if (! reader->read (&buffer, 0, length, 0, true, true))
        {
            buffer.setSize (0, 0);
            break;
        }

        auto& slot = slotFor (ir);
        slot.bind (buffer, sampleRateIR);
        slot.set();
        responseSeconds[(size_t) i] = (float) (length / sampleRateIR);
    }
}

void ConvolutionReverb::reset() noexcept
{
    convolver->reset();
    mixer->reset();
}

void ConvolutionReverb::setParameters (const ConvolutionReverbParameters& p) noexcept
{
    parameters = p;
    parameters.mix = juce::jlimit (0.0f, 100.0f, p.mix);
    previousIR = currentIR;
    currentIR = p.ir;

    if (currentIR != previousIR)
    {
        slotFor (currentIR).set();

        // Handed to the engine now rather than with the next processed block, which may be a
        // while away when silence comes in: its loader starts building at once.
        if (prepared)
            handOverSelectedResponse();
    }

    wetAmount = parameters.mix / 100.0f;
    mixer->setWetMixProportion (wetAmount);
}

const juce::AudioBuffer<float>& ConvolutionReverb::getDecodedResponse (ImpulseResponse ir) const noexcept
{
    return const_cast<ConvolutionReverb*> (this)->bufferFor (ir);
}

BufferTransfer& ConvolutionReverb::slotFor (ImpulseResponse ir) noexcept
{
    switch (ir)
    {
        case room:    return *bufferTransferRoom;
        case hall:    return *bufferTransferHall;
        case church:  return *bufferTransferChurch;
        case gallery: return *bufferTransferGallery;
        case plate:
        default:      return *bufferTransferPlate;
    }
}

juce::AudioBuffer<float>& ConvolutionReverb::bufferFor (ImpulseResponse ir) noexcept
{
    switch (ir)
    {
        case room:    return roomBuffer;
        case hall:    return hallBuffer;
        case church:  return churchBuffer;
        case gallery: return galleryBuffer;
        case plate:
        default:      return plateBuffer;
    }
}

void ConvolutionReverb::handOverSelectedResponse() noexcept
{
    slotFor (currentIR).get ([this] (BufferWithSampleRate& response)
    {
        convolver->loadImpulseResponse (response.buffer, response.sampleRate);
    });
}

double ConvolutionReverb::getResponseSeconds (ImpulseResponse ir) const noexcept
{
    const auto index = juce::isPositiveAndBelow ((int) ir, numResponses) ? (size_t) ir : (size_t) plate;
    return (double) responseSeconds[index].load (std::memory_order_relaxed);
}

void ConvolutionReverb::processBlock (juce::dsp::AudioBlock<float> block) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    handOverSelectedResponse();

    // The engine and the mixer hold at most one prepared block.
    const auto channels = std::min (block.getNumChannels(), (size_t) std::max (1, numChannels));

    for (size_t start = 0; start < block.getNumSamples(); start += blockSize)
    {
        auto part = block.getSubsetChannelBlock (0, channels)
                         .getSubBlock (start, std::min<size_t> (blockSize, block.getNumSamples() - start));
        mixer->pushDrySamples (part);
        convolver->process (part);
        mixer->mixWetSamples (part);
    }
}
