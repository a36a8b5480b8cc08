#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace twk
{
/** The draggable marker on the spectrum plot's bottom edge that shows and
        sets one wet filter frequency (low cut or high cut).

        The slider base holds the value in Hz and serves keyboard focus,
        accessibility and tooltips; dragging and drawing are the handle's own.
        The handle never moves itself: it only sets the parameter, and the
        parameter's change comes back through the attachment, which updates
        the value and asks the owner (through onMoved) to re-place it. */
class SpectrumFilterHandle : public juce::Slider
{
public:
    explicit SpectrumFilterHandle (bool isLowCut);
    ~SpectrumFilterHandle() override;

    /** Attaches the handle to one parameter of the state; may be called
            again to re-bind. An ID the state does not hold disables the
            handle and leaves it unbound. */
    void bind (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID);

    /** x in the parent's coordinates -> frequency in Hz; used while dragging. */
    std::function<float (float)> xToFrequency;
    /** Frequency in Hz -> x of the handle's centre in the parent's coordinates. */
    std::function<float (float)> frequencyToX;
    /** Called after every parameter update; the owner re-places the handle. */
    std::function<void()> onMoved;

    /** True for the low-cut handle; fixed for the handle's life. */
    const bool isLowCut;

    /** Whether a mouse gesture is open on the parameter. */
    bool isDragging() const noexcept { return dragging; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusLost (FocusChangeType) override;

private:
    void parameterChanged (float newValue);
    void endDrag();
    float clampToRange (double value) const;

    bool dragging = false;
    float dragStartValue = 0.0f;
    float dragStartMouseX = 0.0f;
    float dragStartHandleX = 0.0f;
    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<juce::ParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumFilterHandle)
};

/** The tooltip of a handle named `name` at `hz`: one decimal place below
        1 kHz, whole hertz from there up. */
juce::String filterHandleTooltip (const juce::String& name, float hz);
} // namespace twk
