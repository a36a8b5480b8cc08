#pragma once

#include "SpectrumFilterHandle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace twk
{
/** The live view of the signal: dry and wet spectra as filled curves in
        the lower part of the plot, the unmask reduction as a dashed curve
        hanging from the top on its own 0 to -24 dB scale, the ranges that the
        wet low and high cut remove, and the two filter handles.

        It never reads the processor: the editor passes it plain copies of the
        spectra through updateSpectra, which eases the shown curves towards
        them and repaints only when something moved. */
class SpectrumDisplay : public juce::Component
{
public:
    static constexpr size_t numBins = 128;

    SpectrumDisplay();
    ~SpectrumDisplay() override;

    /** Eases the shown curves towards the given spectra (128 values each,
            dB, bin order) and repaints once if any bin moved noticeably.
            With reducedMotion the curves jump to the targets at once. */
    void updateSpectra (const float* dry, const float* wet, const float* reduction, bool reducedMotion);

    /** The plot area, recomputed from the current size. */
    juce::Rectangle<float> getPlotArea() const;

    void paint (juce::Graphics&) override;
    void resized() override;

    const std::array<float, numBins>& getDryLevels() const noexcept { return dryLevels; }
    const std::array<float, numBins>& getWetLevels() const noexcept { return wetLevels; }
    const std::array<float, numBins>& getReductionLevels() const noexcept { return reductionLevels; }

private:
    std::array<float, numBins> dryLevels;
    std::array<float, numBins> wetLevels;
    std::array<float, numBins> reductionLevels;

public:
    SpectrumFilterHandle lowCutHandle { true };
    SpectrumFilterHandle highCutHandle { false };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumDisplay)
};

/** The readout of the largest reduction, e.g. "3.5 dB reduction". */
juce::String reductionReadout (float largestReduction);
} // namespace twk
