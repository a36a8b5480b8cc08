#include "StateValueText.h"

#include <charconv>
#include <cmath>

std::optional<float> parseStateValue (const juce::String& text)
{
    const auto* begin = text.toRawUTF8();
    const auto* end = begin + text.getNumBytesAsUTF8();

    float value = 0.0f;
    const auto result = std::from_chars (begin, end, value, std::chars_format::general);

    // from_chars also takes "inf" and "nan"; a state never holds them.
    if (result.ec != std::errc() || result.ptr != end || ! std::isfinite (value))
        return std::nullopt;

    return value;
}
