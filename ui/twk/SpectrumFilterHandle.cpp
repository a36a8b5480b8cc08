#include "SpectrumFilterHandle.h"

#include "KeyRules.h"
#include "Theme.h"

#include <cmath>
#include <optional>

namespace twk
{
namespace
{
    // The event's x in the parent's coordinates, which is where the owner's
    // mappings work. A handle without a parent has no such space (the
    // framework would dereference a null component here), so it has no x.
    std::optional<float> xInParent (const SpectrumFilterHandle& handle, const juce::MouseEvent& e)
    {
        auto* parent = handle.getParentComponent();

        if (parent == nullptr)
            return std::nullopt;

        return e.getEventRelativeTo (parent).position.x;
    }

    constexpr double arrowStep = 0.015; // about 3.5 % per press
    constexpr double fineArrowStep = 0.0015; // about 0.35 % with Ctrl
} // namespace

juce::String filterHandleTooltip (const juce::String& name, float hz)
{
    const auto value = hz < 1000.0f ? juce::String (hz, 1) : juce::String (juce::roundToInt (hz));
    return name + ": " + value + " Hz. Drag or use arrow keys.";
}

SpectrumFilterHandle::SpectrumFilterHandle (bool isLowCutHandle)
    : isLowCut (isLowCutHandle)
{
    const juce::String name = isLowCut ? "Low cut graph handle" : "High cut graph handle";
    setName (name);
    setComponentID (isLowCut ? "filter-handle-lowcut" : "filter-handle-highcut");
    setTitle (name);
    setDescription ("Drag to change the wet filter frequency. Ctrl-drag for precision. Arrow keys adjust; double-click resets.");

    setSliderStyle (juce::Slider::LinearHorizontal);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setWantsKeyboardFocus (true);
    setScrollWheelEnabled (false);
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);

    // Changes that arrive through the slider itself (the accessibility value
    // interface, for instance) go on to the parameter. The handle's own
    // updates use dontSendNotification and never come here.
    onValueChange = [this]
    {
        if (attachment != nullptr && ! dragging)
            attachment->setValueAsCompleteGesture (static_cast<float> (getValue()));
    };
}

SpectrumFilterHandle::~SpectrumFilterHandle()
{
    endDrag();
    attachment.reset();
}

void SpectrumFilterHandle::bind (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID)
{
    endDrag();
    attachment.reset();

    parameter = state.getParameter (parameterID);

    if (parameter == nullptr)
    {
        setEnabled (false);
        return;
    }

    // The slider holds plain Hz; the parameter's skew stays with the parameter.
    const auto range = parameter->getNormalisableRange();
    setRange (range.start, range.end, range.interval);

    attachment = std::make_unique<juce::ParameterAttachment> (
        *parameter, [this] (float value)
        { parameterChanged (value); },
        nullptr);
    attachment->sendInitialUpdate();
}

void SpectrumFilterHandle::parameterChanged (float newValue)
{
    setValue (newValue, juce::dontSendNotification);
    setTooltip (filterHandleTooltip (getName(), newValue));

    if (onMoved)
        onMoved();

    repaint();
}

void SpectrumFilterHandle::endDrag()
{
    if (dragging && attachment != nullptr)
        attachment->endGesture();

    dragging = false;
}

float SpectrumFilterHandle::clampToRange (double value) const
{
    const auto minimum = getMinimum();
    return static_cast<float> (value < minimum ? minimum : std::min (value, getMaximum()));
}

void SpectrumFilterHandle::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled() || attachment == nullptr)
        return;

    const auto mouseX = xInParent (*this, e);

    if (! mouseX.has_value())
        return;

    // A second press while a gesture is open (another finger or pen, or a
    // release that never arrived) ends that gesture first, so every begin
    // still has exactly one end.
    endDrag();

    grabKeyboardFocus();

    dragStartValue = static_cast<float> (getValue());
    dragStartMouseX = *mouseX;
    dragStartHandleX = frequencyToX ? frequencyToX (dragStartValue) : dragStartMouseX;

    dragging = true;
    attachment->beginGesture();
}

void SpectrumFilterHandle::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging || ! xToFrequency || attachment == nullptr)
        return;

    const auto mouseX = xInParent (*this, e);

    if (! mouseX.has_value())
        return;

    // The factor applies to the whole displacement since mouse-down, so
    // pressing or releasing Ctrl mid-drag rescales it at once. Measuring from
    // the handle's own start position keeps an off-centre grab from jumping.
    const auto dx = *mouseX - dragStartMouseX;
    const auto factor = e.mods.isCtrlDown() ? 0.1f : 1.0f;
    const auto frequency = xToFrequency (dragStartHandleX + dx * factor);

    attachment->setValueAsPartOfGesture (clampToRange (frequency));
}

void SpectrumFilterHandle::mouseUp (const juce::MouseEvent&)
{
    endDrag();
}

void SpectrumFilterHandle::focusLost (FocusChangeType)
{
    endDrag();
}

void SpectrumFilterHandle::mouseDoubleClick (const juce::MouseEvent&)
{
    endDrag();

    if (attachment != nullptr && parameter != nullptr)
        attachment->setValueAsCompleteGesture (parameter->convertFrom0to1 (parameter->getDefaultValue()));
}

bool SpectrumFilterHandle::keyPressed (const juce::KeyPress& key)
{
    if (parameter == nullptr || attachment == nullptr)
        return false;

    if (dragging && isUnmodifiedKey (key, juce::KeyPress::escapeKey))
    {
        attachment->setValueAsPartOfGesture (dragStartValue);
        endDrag();
        return true;
    }

    const auto code = key.getKeyCode();
    const auto step = key.getModifiers().isCtrlDown() ? fineArrowStep : arrowStep;
    const auto value = getValue();
    double newValue = 0.0;

    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::downKey)
        newValue = value * std::pow (10.0, -step);
    else if (code == juce::KeyPress::rightKey || code == juce::KeyPress::upKey)
        newValue = value * std::pow (10.0, step);
    else if (code == juce::KeyPress::homeKey)
        newValue = getMinimum();
    else if (code == juce::KeyPress::endKey)
        newValue = getMaximum();
    else
        return juce::Slider::keyPressed (key);

    attachment->setValueAsCompleteGesture (clampToRange (newValue));
    return true;
}

void SpectrumFilterHandle::paint (juce::Graphics& g)
{
    const ScopedTheme scopedTheme (themeOf (*this));
    const auto cx = static_cast<float> (getWidth()) / 2.0f;

    if (hasKeyboardFocus (true) || isMouseOverOrDragging())
    {
        g.setColour (themeColour (ColourRole::accent).withAlpha (0.35f));
        g.fillEllipse (cx - 12.0f, 0.0f, 24.0f, 24.0f);
    }

    g.setColour (themeColour (ColourRole::ink));
    g.fillEllipse (cx - 8.0f, 4.0f, 16.0f, 16.0f);

    // A small slope in the shape of the filter: rising for the low cut,
    // falling for the high cut.
    const auto s = isLowCut ? 1.0f : -1.0f;
    juce::Path mark;
    mark.startNewSubPath (cx - 4.0f * s, 16.0f);
    mark.quadraticTo (cx - s, 9.0f, cx + 4.0f * s, 8.0f);

    g.setColour (themeColour (ColourRole::field));
    g.strokePath (mark, juce::PathStrokeType (1.1f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
} // namespace twk
