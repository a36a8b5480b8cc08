#pragma once

#include "ParameterLayout.h"
#include "PresetKind.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

struct ReverbEngine;
struct ReverbParams;

/** The effect's audio processor: the 16 parameters, the audio path through the
    engine, latency and tail, the host state, the presets, and what the editor
    reads (spectra, editor settings, stateRevision). */
class VesperinProcessor : public juce::AudioProcessor
{
public:
    static constexpr int numSpectrumBins = 128;
    static constexpr int maxStateSize = 1048576;

    VesperinProcessor();
    ~VesperinProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    //==============================================================================
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    // Only the float overloads are ours; the double ones keep the base's behaviour.
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    void reset() override;

    juce::AudioProcessorParameter* getBypassParameter() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    // Host state
    /** Validates a state tree and, when valid, replaces the parameter state; with
        restoreSession also restores the editor settings and the preset identity and
        bumps stateRevision. A rejected tree changes nothing. */
    bool applyState (const juce::ValueTree& tree, bool restoreSession);

    //==============================================================================
    // Presets (message thread)
    juce::StringArray getPresetNames();
    int getCurrentPresetIndex() const;
    juce::String getCurrentPresetName() const;
    void loadPreset (int index);
    juce::Result saveUserPreset (juce::String name);
    juce::Result renameUserPreset (juce::String name);
    juce::Result deleteUserPreset();
    void resetToDefaults();
    bool isUserPresetSelected() const;

    //==============================================================================
    // Spectrum copies for the editor; bins may mix two consecutive blocks.
    std::array<float, numSpectrumBins> getDrySpectrum() const;
    std::array<float, numSpectrumBins> getWetSpectrum() const;
    std::array<float, numSpectrumBins> getReductionSpectrum() const;

    //==============================================================================
    juce::AudioProcessorValueTreeState parameters;

    // Editor settings, kept here so that a new editor and the host state see them.
    std::atomic<int> editorWidth { 1040 };
    std::atomic<int> editorHeight { 620 };
    std::atomic<int> editorTheme { 0 };
    std::atomic<bool> reducedMotion { false };
    std::atomic<bool> tooltips { true };

    /** Incremented after every restored host state; the editor polls it. */
    std::atomic<int> stateRevision { 0 };

private:
    void processAudio (juce::AudioBuffer<float>& buffer, bool bypassed);

    /** The parameter state as saved (host state, preset files): a value that no
        reader would accept, such as NaN, is replaced by the parameter's default. */
    juce::ValueTree copyStateForSaving();

    void setCurrentPreset (const juce::String& name, PresetKind kind, int index);
    void applyPresetValues (const ReverbParams& values);
    void rescanUserPresets();
    juce::File getPresetFolder() const;

    std::array<std::atomic<float>*, numParameters> rawParameterValues {};

    std::array<std::atomic<float>, numSpectrumBins> drySpectrum;
    std::array<std::atomic<float>, numSpectrumBins> wetSpectrum;
    std::array<std::atomic<float>, numSpectrumBins> reductionSpectrum;

    ReverbEngine* engine = nullptr; // owned; freed with reverb_engine_free

    /** Held across each whole state or preset operation (saving or restoring the
        host state, loading a preset, every change to the preset library), so that
        operations from different threads never interleave into a state that names
        one preset and holds another's values. Recursive, so one operation may call
        another; taken before presetLock, never on the audio thread. */
    juce::CriticalSection stateLock;

    juce::Array<juce::File> userPresetFiles; // guarded by stateLock
    juce::String currentPresetName { "Initial light" }; // guarded by presetLock
    int currentPresetKind = static_cast<int> (PresetKind::factory); // guarded by presetLock
    juce::CriticalSection presetLock;
    std::atomic<int> currentPresetIndex { 0 }; // written under presetLock

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VesperinProcessor)
};
