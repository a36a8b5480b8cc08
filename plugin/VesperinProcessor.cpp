/*
 * Connects the host to the reverb engine and publishes the engine's analysis for the editor. The
 * constructor builds the parameters and caches pointers to their live values, and prepareToPlay
 * creates the engine for the given sample rate. Both processBlock variants lead to processAudio,
 * which gathers the parameters into one record, processes the buffer in place and stores the
 * spectra in atomics that the getters copy out. The engine pointer itself is neither atomic nor
 * locked, so prepareToPlay must not overlap with processing or reset.
 */
#include "VesperinProcessor.h"

#include "VesperinEditor.h"
#include "reverb_engine.h"

#include <cmath>
#include <cstring>

VesperinProcessor::VesperinProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , parameters (*this, nullptr, "VESPERIN_STATE", createParameterLayout())
{
    // Caching the pointers spares the audio thread a lookup by string. An ID that the layout lacks
    // would give a null pointer here, which processAudio would then dereference.
    for (std::size_t i = 0; i < numParameters; ++i)
        rawParameterValues[i] = parameters.getRawParameterValue (parameterIds[i]);

    // Until the first block is processed, the editor reads these values: both spectra at -100 and
    // no reduction.
    for (int j = 0; j < numSpectrumBins; ++j)
    {
        const auto bin = static_cast<std::size_t> (j);
        drySpectrum[bin].store (-100.0f);
        wetSpectrum[bin].store (-100.0f);
        reductionSpectrum[bin].store (0.0f);
    }

    // Provisional figure for hosts that ask before an engine exists; prepareToPlay replaces it
    // with the engine's own latency.
    setLatencySamples (1024);
}

VesperinProcessor::~VesperinProcessor()
{
    if (engine != nullptr)
        reverb_engine_free (engine);
}

//==============================================================================
const juce::String VesperinProcessor::getName() const
{
    return "Vesperin";
}

void VesperinProcessor::prepareToPlay (double sampleRate, int)
{
    // Every start of the audio begins from a fresh, silent engine.
    if (engine != nullptr)
        reverb_engine_free (engine);

    // Creation may yield null; the reported latency is then 0 and processAudio outputs silence.
    engine = reverb_engine_create (sampleRate);
    setLatencySamples (engine != nullptr ? reverb_engine_latency (engine) : 0);
}

void VesperinProcessor::releaseResources()
{
    // The engine stays until the next prepareToPlay or the destructor.
}

void VesperinProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processAudio (buffer, false);
}

void VesperinProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Host bypass still runs the engine, with its bypass field forced to 1, so the spectra keep
    // updating.
    processAudio (buffer, true);
}

double VesperinProcessor::getTailLengthSeconds() const
{
    // A host can push a parameter to NaN; the tail then falls back to the
    // parameter's default and stays within its 2..87 s span.
    auto plainValue = [this] (std::size_t index)
    {
        const auto* parameter = parameters.getParameter (parameterIds[index]);
        const auto& range = parameter->getNormalisableRange();
        const auto value = rawParameterValues[index]->load();
        return static_cast<double> (std::isfinite (value) ? juce::jlimit (range.start, range.end, value)
                                                          : parameter->convertFrom0to1 (parameter->getDefaultValue()));
    };

    const auto decay = plainValue (ParameterIndex::decay);
    const auto predelay = plainValue (ParameterIndex::predelay);
    // With the defaults this gives 2.4 * 2.8 + 20 / 1000 + 2 = 8.74 s.
    return decay * 2.8 + predelay / 1000.0 + 2.0;
}

bool VesperinProcessor::acceptsMidi() const
{
    return false;
}

bool VesperinProcessor::producesMidi() const
{
    return false;
}

void VesperinProcessor::reset()
{
    // Hosts may call this before the first prepareToPlay, when there is no engine to reset.
    if (engine != nullptr)
        reverb_engine_reset (engine);
}

juce::AudioProcessorParameter* VesperinProcessor::getBypassParameter() const
{
    // Bypass switched through this parameter reaches processAudio among the raw values, not
    // through its bypassed argument.
    return parameters.getParameter ("bypass");
}

juce::AudioProcessorEditor* VesperinProcessor::createEditor()
{
    return new VesperinEditor (*this);
}

bool VesperinProcessor::hasEditor() const
{
    return true;
}

int VesperinProcessor::getNumPrograms()
{
    // Some hosts cope badly with zero programs, so one fixed program is reported; the plugin's own
    // presets are handled by separate methods.
    return 1;
}

int VesperinProcessor::getCurrentProgram()
{
    return 0;
}

void VesperinProcessor::setCurrentProgram (int)
{
}

const juce::String VesperinProcessor::getProgramName (int)
{
    return "Vesperin session";
}

void VesperinProcessor::changeProgramName (int, const juce::String&)
{
}

bool VesperinProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();
    const auto output = layouts.getMainOutputChannelSet();
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    // Stereo into mono is the one mono/stereo pairing refused.
    return (input == mono && output == mono)
           || (input == mono && output == stereo)
           || (input == stereo && output == stereo);
}

//==============================================================================
void VesperinProcessor::processAudio (juce::AudioBuffer<float>& buffer, bool bypassed)
{
    // Decaying reverb tails drift into denormal floats, which can slow the processor sharply; this
    // flushes them to zero for the length of the call.
    juce::ScopedNoDenormals noDenormals;

    const auto numChannels = buffer.getNumChannels();

    if (engine == nullptr || numChannels < 1)
    {
        buffer.clear();
        return;
    }

    // Each value is loaded once per block, so the engine sees constant settings from the first
    // sample to the last.
    std::array<float, numParameters> p;
    for (std::size_t i = 0; i < numParameters; ++i)
        p[i] = rawParameterValues[i]->load();

    ReverbParams r;
    static_assert (sizeof (ReverbParams) == sizeof (float) * numParameters, "ReverbParams is 16 floats in parameter order");
    // The copy relies on parameterIds and ReverbParams sharing one order; the static_assert checks
    // the size, not the order. The three fields set below differ from the raw values and must be
    // written after it.
    std::memcpy (&r, p.data(), sizeof (r));
    // Tilt of -25 % becomes -3 dB, and the full range spans -12 to 12 dB. Sensitivity is centred
    // on 50 %: 56.25 % gives 6.25 * 0.48 = 3 dB, and the ends give -24 and 24 dB.
    r.tilt_db = p[ParameterIndex::tilt] * 0.12f;
    r.sensitivity_db = (p[ParameterIndex::sensitivity] - 50.0f) * 0.48f;
    r.bypass = bypassed ? 1.0f : p[ParameterIndex::bypass];

    float* left = buffer.getWritePointer (0);
    float* right = numChannels >= 2 ? buffer.getWritePointer (1) : nullptr;
    // A mono input bus feeds the engine a mono signal even into a stereo output.
    const float* inputRight = getTotalNumInputChannels() > 1 ? right : nullptr;

    // Input and output share the same memory. A null right output means a mono buffer, and a null
    // right input means a mono source.
    reverb_engine_process (engine, left, inputRight, left, right, static_cast<uint32_t> (buffer.getNumSamples()), &r);

    // The engine is given two channels at most, so any further ones would otherwise pass their old
    // contents to the output.
    for (int channel = 2; channel < numChannels; ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    AnalysisSnapshot snapshot {};
    // The engine fills the snapshot as a flat run of floats, so the struct's layout has to match
    // what it writes.
    reverb_engine_copy_analysis (engine, reinterpret_cast<float*> (&snapshot));

    // Relaxed order is enough because each bin stands alone and no other data is published through
    // it.
    for (std::size_t j = 0; j < static_cast<std::size_t> (numSpectrumBins); ++j)
    {
        drySpectrum[j].store (snapshot.dry_db[j], std::memory_order_relaxed);
        wetSpectrum[j].store (snapshot.wet_db[j], std::memory_order_relaxed);
        reductionSpectrum[j].store (snapshot.reduction_db[j], std::memory_order_relaxed);
    }
}

//==============================================================================
std::array<float, VesperinProcessor::numSpectrumBins> VesperinProcessor::getDrySpectrum() const
{
    // Atomics cannot be copied as a whole array, so each bin is loaded separately.
    std::array<float, numSpectrumBins> copy;
    for (std::size_t j = 0; j < copy.size(); ++j)
        copy[j] = drySpectrum[j].load();
    return copy;
}

std::array<float, VesperinProcessor::numSpectrumBins> VesperinProcessor::getWetSpectrum() const
{
    std::array<float, numSpectrumBins> copy;
    for (std::size_t j = 0; j < copy.size(); ++j)
        copy[j] = wetSpectrum[j].load();
    return copy;
}

std::array<float, VesperinProcessor::numSpectrumBins> VesperinProcessor::getReductionSpectrum() const
{
    std::array<float, numSpectrumBins> copy;
    for (std::size_t j = 0; j < copy.size(); ++j)
        copy[j] = reductionSpectrum[j].load();
    return copy;
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // JUCE's plugin wrapper calls this to create the processor and takes ownership of it.
    return new VesperinProcessor();
}
