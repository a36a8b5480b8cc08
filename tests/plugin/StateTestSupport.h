#pragma once

#include "VesperinProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vesperin_state_test
{
inline void setEnvironmentVariable (const char* name, const juce::String& value)
{
#ifdef _WIN32
    _putenv_s (name, value.toRawUTF8());
#else
    setenv (name, value.toRawUTF8(), 1);
#endif
}

inline void clearEnvironmentVariable (const char* name)
{
#ifdef _WIN32
    _putenv_s (name, "");
#else
    unsetenv (name);
#endif
}

/** Sets an environment variable for the life of the object, then puts the old value back. */
class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable (const char* variableName, const juce::String& value)
        : name (variableName), hadValue (std::getenv (variableName) != nullptr), oldValue (hadValue ? juce::String (std::getenv (variableName)) : juce::String())
    {
        setEnvironmentVariable (name, value);
    }

    ~ScopedEnvironmentVariable()
    {
        if (hadValue)
            setEnvironmentVariable (name, oldValue);
        else
            clearEnvironmentVariable (name);
    }

    ScopedEnvironmentVariable (const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator= (const ScopedEnvironmentVariable&) = delete;

private:
    const char* name;
    bool hadValue;
    juce::String oldValue;
};

/** A fresh, empty temporary folder, deleted with everything in it at the end.
    CTest runs these tests as parallel processes, so the name must be unique
    across processes, not just free at the moment it is chosen. */
struct TemporaryFolder
{
    TemporaryFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vesperin-state-test-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }

    ~TemporaryFolder() { folder.deleteRecursively(); }

    TemporaryFolder (const TemporaryFolder&) = delete;
    TemporaryFolder& operator= (const TemporaryFolder&) = delete;

    juce::File folder;
};

/** Bytes in JUCE's binary XML wrapper around the given text, laid out as
    AudioProcessor::copyXmlToBinary writes them. */
inline std::string wrapStateText (const std::string& text)
{
    std::string blob (8, '\0');
    const auto magic = juce::ByteOrder::swapIfBigEndian (static_cast<juce::uint32> (0x21324356));
    const auto length = juce::ByteOrder::swapIfBigEndian (static_cast<juce::uint32> (text.size()));
    std::memcpy (blob.data(), &magic, 4);
    std::memcpy (blob.data() + 4, &length, 4);
    blob += text;
    blob += '\0';
    return blob;
}

inline void setState (VesperinProcessor& processor, const std::string& blob)
{
    processor.setStateInformation (blob.data(), static_cast<int> (blob.size()));
}

inline std::string stateBlobOf (VesperinProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block.getSize() == 0 ? std::string() : std::string (static_cast<const char*> (block.getData()), block.getSize());
}

/** The saved state of the processor as an XML element. */
inline std::unique_ptr<juce::XmlElement> stateXmlOf (VesperinProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
}

inline std::string stateTextOf (VesperinProcessor& processor)
{
    auto xml = stateXmlOf (processor);
    return xml == nullptr ? std::string() : xml->toString (juce::XmlElement::TextFormat().singleLine()).toStdString();
}

inline float rawValue (VesperinProcessor& processor, const char* id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}

inline void setParameter (VesperinProcessor& processor, const char* id, float plainValue)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

/** The raw values of the 16 parameters, in parameterIds order. */
inline std::array<float, numParameters> parameterValuesOf (VesperinProcessor& processor)
{
    std::array<float, numParameters> values {};
    for (std::size_t i = 0; i < numParameters; ++i)
        values[i] = rawValue (processor, parameterIds[i]);
    return values;
}

/** Everything a state or preset load may change, for checking that a refused one changed nothing. */
struct Snapshot
{
    std::array<float, numParameters> values {};
    int width = 0, height = 0, theme = 0;
    bool reducedMotion = false, tooltips = false;
    juce::String presetName;
    int presetIndex = 0;
    int revision = 0;
    std::string savedState; // also carries the preset kind

    static Snapshot of (VesperinProcessor& processor)
    {
        Snapshot s;
        s.values = parameterValuesOf (processor);
        s.width = processor.editorWidth.load();
        s.height = processor.editorHeight.load();
        s.theme = processor.editorTheme.load();
        s.reducedMotion = processor.reducedMotion.load();
        s.tooltips = processor.tooltips.load();
        s.presetName = processor.getCurrentPresetName();
        s.presetIndex = processor.getCurrentPresetIndex();
        s.revision = processor.stateRevision.load();
        s.savedState = stateTextOf (processor);
        return s;
    }

    bool operator== (const Snapshot& o) const
    {
        return values == o.values && width == o.width && height == o.height && theme == o.theme
               && reducedMotion == o.reducedMotion && tooltips == o.tooltips && presetName == o.presetName
               && presetIndex == o.presetIndex && revision == o.revision && savedState == o.savedState;
    }
};

/** True when every parameter holds a finite value inside its range and the
    editor settings lie within their limits. */
inline bool holdsValidState (VesperinProcessor& processor)
{
    for (auto id : parameterIds)
    {
        const auto value = rawValue (processor, id);
        const auto& range = processor.parameters.getParameter (id)->getNormalisableRange();
        if (! std::isfinite (value) || value < range.start || value > range.end)
            return false;
    }

    return processor.editorWidth >= 640 && processor.editorWidth <= 1664
           && processor.editorHeight >= 382 && processor.editorHeight <= 1216
           && processor.editorTheme >= 0 && processor.editorTheme <= 2;
}
} // namespace vesperin_state_test
