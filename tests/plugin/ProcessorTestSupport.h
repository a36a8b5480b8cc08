#pragma once

#include "VesperinProcessor.h"
#include "reverb_engine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace vesperin_test
{
/** The default decay as the parameter holds it: 2.4 s on its 0.01 s grid, one float step above 2.4f. */
inline float defaultDecayOnGrid()
{
    return juce::NormalisableRange<float> (0.0f, 30.0f, 0.01f, 0.35f).snapToLegalValue (2.4f);
}

/** Engine parameters that the processor's default parameter values convert to. */
inline ReverbParams defaultEngineParams()
{
    return { 0.0f, 35.0f, 20.0f, defaultDecayOnGrid(), 100.0f, 0.0f, 80.0f, 18000.0f, 50.0f, 20.0f, 250.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f };
}

/** Deterministic noise in -0.5..0.5. */
inline std::vector<float> noise (int numSamples, int seed)
{
    juce::Random random (seed);
    std::vector<float> samples (static_cast<size_t> (numSamples));
    for (auto& s : samples)
        s = random.nextFloat() - 0.5f;
    return samples;
}

inline void setParameter (VesperinProcessor& processor, const char* id, float plainValue)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

inline bool isSilent (const juce::AudioBuffer<float>& buffer, int channel)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        if (buffer.getSample (channel, i) != 0.0f)
            return false;
    return true;
}

/** A fresh engine run directly, as the reference for what the processor should produce. */
struct ReferenceEngine
{
    explicit ReferenceEngine (double sampleRate)
        : engine (reverb_engine_create (sampleRate)) {}
    ~ReferenceEngine() { reverb_engine_free (engine); }
    ReferenceEngine (const ReferenceEngine&) = delete;
    ReferenceEngine& operator= (const ReferenceEngine&) = delete;

    void process (const float* inL, const float* inR, float* outL, float* outR, int numSamples, const ReverbParams& params)
    {
        reverb_engine_process (engine, inL, inR, outL, outR, static_cast<uint32_t> (numSamples), &params);
    }

    ReverbEngine* engine;
};
} // namespace vesperin_test
