#include "VesperinProcessor.h"

#include "FactoryPresets.h"
#include "OutsideXml.h"
#include "PresetNames.h"
#include "StateBlob.h"
#include "StateValueText.h"

// Host state: the parameter state plus the current preset's identity and the
// editor settings, as XML in JUCE's binary wrapper. applyState is also the
// reader for user preset files.

namespace
{
constexpr int schemaVersion = 1;

constexpr int minEditorWidth = 640;
constexpr int maxEditorWidth = 1664;
constexpr int minEditorHeight = 382;
constexpr int maxEditorHeight = 1216;
constexpr int maxEditorTheme = 2;
} // namespace

juce::ValueTree VesperinProcessor::copyStateForSaving()
{
    auto tree = parameters.copyState();

    // A host can push a parameter to NaN. Saved as "nan", it would make the whole
    // state unreadable later, so such a value is saved as the parameter's default.
    for (auto child : tree)
    {
        if (! child.hasType ("PARAM"))
            continue;

        if (auto* parameter = parameters.getParameter (child.getProperty ("id").toString()))
            if (! parseStateValue (child.getProperty ("value").toString().trim()).has_value())
                child.setProperty ("value", parameter->convertFrom0to1 (parameter->getDefaultValue()), nullptr);
    }

    return tree;
}

void VesperinProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    const juce::ScopedLock operation (stateLock);
    auto tree = copyStateForSaving();
    tree.setProperty ("schemaVersion", schemaVersion, nullptr);

    {
        const juce::ScopedLock lock (presetLock);
        tree.setProperty ("presetName", currentPresetName, nullptr);
        tree.setProperty ("presetKind", currentPresetKind, nullptr);
    }

    tree.setProperty ("editorWidth", editorWidth.load(), nullptr);
    tree.setProperty ("editorTheme", editorTheme.load(), nullptr);
    tree.setProperty ("editorHeight", editorHeight.load(), nullptr);
    tree.setProperty ("reducedMotion", reducedMotion.load(), nullptr);
    tree.setProperty ("tooltips", tooltips.load(), nullptr);

    if (auto xml = tree.createXml())
        copyXmlToBinary (*xml, destination);
}

void VesperinProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (sizeInBytes < 1 || sizeInBytes > maxStateSize)
        return;

    // JUCE's parser would recurse through deeply nested text before any check
    // of ours runs, so the wrapped text is screened first.
    if (! isAcceptableXmlText (getStateBlobText (data, sizeInBytes)))
        return;

    if (auto xml = getXmlFromBinary (data, sizeInBytes))
        applyState (juce::ValueTree::fromXml (*xml), true);
}

bool VesperinProcessor::applyState (const juce::ValueTree& tree, bool restoreSession)
{
    const juce::ScopedLock operation (stateLock);

    if (! tree.hasType ("VESPERIN_STATE"))
        return false;

    if (static_cast<int> (tree.getProperty ("schemaVersion", schemaVersion)) != schemaVersion)
        return false;

    // Validate everything before touching anything, so a rejected tree changes nothing.
    std::array<float, numParameters> values {};

    for (std::size_t i = 0; i < numParameters; ++i)
    {
        const juce::String id (parameterIds[i]);
        juce::ValueTree child;
        int matches = 0;

        for (auto candidate : tree)
        {
            if (candidate.getProperty ("id").toString() == id)
            {
                if (matches++ == 0)
                    child = candidate;
            }
        }

        if (matches != 1 || ! child.hasType ("PARAM") || ! child.hasProperty ("value"))
            return false;

        const auto value = parseStateValue (child.getProperty ("value").toString().trim());

        if (! value.has_value())
            return false;

        const auto& range = parameters.getParameter (id)->getNormalisableRange();
        values[i] = juce::jlimit (range.start, range.end, *value);
    }

    juce::ValueTree replacement ("VESPERIN_STATE");
    replacement.setProperty ("schemaVersion", schemaVersion, nullptr);

    for (std::size_t i = 0; i < numParameters; ++i)
    {
        juce::ValueTree param ("PARAM");
        param.setProperty ("id", juce::String (parameterIds[i]), nullptr);
        param.setProperty ("value", static_cast<double> (values[i]), nullptr);
        replacement.appendChild (param, nullptr);
    }

    parameters.replaceState (replacement);

    if (! restoreSession)
        return true;

    editorWidth.store (juce::jlimit (minEditorWidth, maxEditorWidth, static_cast<int> (tree.getProperty ("editorWidth", editorWidth.load()))));
    editorTheme.store (juce::jlimit (0, maxEditorTheme, static_cast<int> (tree.getProperty ("editorTheme", editorTheme.load()))));
    editorHeight.store (juce::jlimit (minEditorHeight, maxEditorHeight, static_cast<int> (tree.getProperty ("editorHeight", editorHeight.load()))));
    reducedMotion.store (static_cast<bool> (tree.getProperty ("reducedMotion", reducedMotion.load())));
    tooltips.store (static_cast<bool> (tree.getProperty ("tooltips", tooltips.load())));

    const auto kind = static_cast<int> (tree.getProperty ("presetKind", static_cast<int> (PresetKind::custom)));
    const auto name = tree.getProperty ("presetName", "Custom").toString().substring (0, maxPresetNameLength);

    juce::String restoredName ("Custom");
    auto restoredKind = PresetKind::custom;
    int restoredIndex = -1;

    if (kind == static_cast<int> (PresetKind::factory))
    {
        for (int i = 0; i < numFactoryPresets; ++i)
        {
            if (name == factoryPresets[static_cast<std::size_t> (i)].name)
            {
                restoredName = name;
                restoredKind = PresetKind::factory;
                restoredIndex = i;
            }
        }
    }
    else if (kind == static_cast<int> (PresetKind::user))
    {
        const auto sanitised = sanitisePresetName (name);

        // The file's position is only known after the next folder scan.
        if (sanitised.isNotEmpty())
        {
            restoredName = sanitised;
            restoredKind = PresetKind::user;
        }
    }

    setCurrentPreset (restoredName, restoredKind, restoredIndex);

    // After the identity is stored, so an editor that sees the new revision sees it too.
    ++stateRevision;
    return true;
}
