#include "VesperinProcessor.h"

#include "BoundedTextFile.h"
#include "FactoryPresets.h"
#include "OutsideXml.h"
#include "PresetNames.h"

#include <cstring>

// Presets: the factory table and the user preset files in the preset folder.
// Each whole operation holds stateLock, so that a host saving or restoring
// the state on a thread of its own sees it either before or after; presetLock
// is held only around the current preset's name, kind and index.

namespace
{
constexpr int firstUserPresetIndex = numFactoryPresets;

/** The file of preset index `index` in the list, or no file when the index
    names no user preset. Callers read the atomic index once and pass it here:
    a host state restored meanwhile on another thread can change it between
    two reads, and the second would then name no file at all. */
juce::File userPresetFileAt (const juce::Array<juce::File>& files, int index)
{
    const auto fileIndex = index - firstUserPresetIndex;
    return juce::isPositiveAndBelow (fileIndex, files.size()) ? files.getReference (fileIndex) : juce::File();
}

/** Writes the text (UTF-8 without byte-order mark, CR LF line ends) to a
    temporary file beside the target, which then replaces the target. Unlike
    juce::File::replaceWithText, which moves a short or failed write into place
    and reports success, the target is replaced only when every byte reached
    the temporary file, so a full disk never costs the existing preset. */
bool replaceFileWithText (const juce::File& target, const juce::String& text)
{
    juce::MemoryOutputStream bytes;

    if (! bytes.writeText (text, false, false, "\r\n"))
        return false;

    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temporary.getFile());

        if (out.failedToOpen() || ! out.write (bytes.getData(), bytes.getDataSize()))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    // A write cut short reports no error of its own; the size tells.
    if (temporary.getFile().getSize() != static_cast<juce::int64> (bytes.getDataSize()))
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace

juce::StringArray VesperinProcessor::getPresetNames()
{
    const juce::ScopedLock operation (stateLock);
    rescanUserPresets();

    juce::StringArray names;

    for (const auto& preset : factoryPresets)
        names.add (preset.name);

    for (const auto& file : userPresetFiles)
        names.add ("User / " + file.getFileNameWithoutExtension());

    return names;
}

int VesperinProcessor::getCurrentPresetIndex() const
{
    return currentPresetIndex.load();
}

juce::String VesperinProcessor::getCurrentPresetName() const
{
    const juce::ScopedLock lock (presetLock);
    return currentPresetName;
}

void VesperinProcessor::loadPreset (int index)
{
    const juce::ScopedLock operation (stateLock);
    if (index >= 0 && index < numFactoryPresets)
    {
        const auto& preset = factoryPresets[static_cast<std::size_t> (index)];
        applyPresetValues (preset.values);
        setCurrentPreset (preset.name, PresetKind::factory, index);
        return;
    }

    const auto fileIndex = index - firstUserPresetIndex;

    if (fileIndex < 0 || fileIndex >= userPresetFiles.size())
        return;

    const auto file = userPresetFiles.getReference (fileIndex);

    // Read as bounded text and parse as a string: a preset file must not make
    // the parser read other files, devices or network paths, nor take the
    // process down with its size or nesting.
    juce::String text;

    if (! loadTextFileWithLimit (file, maxStateSize, text))
        return;

    if (auto xml = parseOutsideXml (text))
        if (applyState (juce::ValueTree::fromXml (*xml), false))
            setCurrentPreset (file.getFileNameWithoutExtension(), PresetKind::user, index);
}

juce::Result VesperinProcessor::saveUserPreset (juce::String name)
{
    const juce::ScopedLock operation (stateLock);
    name = sanitisePresetName (name);

    if (name.isEmpty())
        return juce::Result::fail ("Use a name containing letters or numbers.");

    const auto folder = getPresetFolder();
    const auto created = folder.createDirectory();

    if (created.failed())
        return created;

    auto tree = copyStateForSaving();
    tree.setProperty ("schemaVersion", 1, nullptr);
    tree.setProperty ("presetName", name, nullptr);
    const auto xml = tree.createXml();

    const auto target = folder.getChildFile (name + presetFileExtension);
    const auto current = userPresetFileAt (userPresetFiles, currentPresetIndex.load());

    if (target.existsAsFile() && target != current)
        return juce::Result::fail ("That preset name already exists. Select it before updating.");

    if (xml == nullptr || ! replaceFileWithText (target, xml->toString()))
        return juce::Result::fail ("The preset could not be written.");

    rescanUserPresets();
    const auto position = userPresetFiles.indexOf (target);
    setCurrentPreset (name, PresetKind::user, position >= 0 ? firstUserPresetIndex + position : -1);
    return juce::Result::ok();
}

juce::Result VesperinProcessor::renameUserPreset (juce::String name)
{
    const juce::ScopedLock operation (stateLock);
    const auto current = userPresetFileAt (userPresetFiles, currentPresetIndex.load());

    if (current == juce::File())
        return juce::Result::fail ("Select a user preset first. Factory presets are read-only.");

    name = sanitisePresetName (name);

    if (name.isEmpty())
        return juce::Result::fail ("Enter a valid preset name.");

    const auto target = current.getSiblingFile (name + presetFileExtension);

    if (target == current)
        return juce::Result::ok();

    if (target.exists())
        return juce::Result::fail ("That preset name already exists.");

    if (! current.moveFileTo (target))
        return juce::Result::fail ("The preset could not be renamed.");

    rescanUserPresets();
    const auto position = userPresetFiles.indexOf (target);
    setCurrentPreset (name, PresetKind::user, position >= 0 ? firstUserPresetIndex + position : -1);
    return juce::Result::ok();
}

juce::Result VesperinProcessor::deleteUserPreset()
{
    const juce::ScopedLock operation (stateLock);
    const auto current = userPresetFileAt (userPresetFiles, currentPresetIndex.load());

    if (current == juce::File())
        return juce::Result::fail ("Select a user preset first. Factory presets are read-only.");

    if (! current.deleteFile())
        return juce::Result::fail ("The preset could not be deleted.");

    setCurrentPreset ("Custom", PresetKind::custom, -1);
    rescanUserPresets();
    return juce::Result::ok();
}

void VesperinProcessor::resetToDefaults()
{
    const juce::ScopedLock operation (stateLock);
    applyPresetValues (factoryPresets[0].values);
    setCurrentPreset (factoryPresets[0].name, PresetKind::factory, 0);
}

bool VesperinProcessor::isUserPresetSelected() const
{
    const juce::ScopedLock operation (stateLock);
    return userPresetFileAt (userPresetFiles, currentPresetIndex.load()) != juce::File();
}

void VesperinProcessor::setCurrentPreset (const juce::String& name, PresetKind kind, int index)
{
    const juce::ScopedLock lock (presetLock);
    currentPresetName = name;
    currentPresetKind = static_cast<int> (kind);
    currentPresetIndex.store (index);
}

void VesperinProcessor::applyPresetValues (const ReverbParams& values)
{
    std::array<float, numParameters> v;
    static_assert (sizeof (ReverbParams) == sizeof (v), "ReverbParams is 16 floats in parameter order");
    std::memcpy (v.data(), &values, sizeof (v));

    // Engine units back to parameter units: tilt and sensitivity are percentages here.
    v[ParameterIndex::tilt] = v[ParameterIndex::tilt] / 0.12f;
    v[ParameterIndex::sensitivity] = v[ParameterIndex::sensitivity] / 0.48f + 50.0f;

    for (std::size_t i = 0; i < numParameters; ++i)
    {
        auto* parameter = parameters.getParameter (parameterIds[i]);
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (v[i]));
        parameter->endChangeGesture();
    }
}

void VesperinProcessor::rescanUserPresets()
{
    const juce::ScopedLock operation (stateLock);
    userPresetFiles.clear();

    const auto folder = getPresetFolder();

    if (folder.isDirectory())
        userPresetFiles = folder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + presetFileExtension);

    // juce::File order: the full path, ignoring case only where the platform's
    // file names do (Windows); on Linux "Bright" sorts before "air".
    userPresetFiles.sort();

    const juce::ScopedLock lock (presetLock);

    if (currentPresetKind == static_cast<int> (PresetKind::user))
    {
        const auto position = userPresetFiles.indexOf (folder.getChildFile (sanitisePresetName (currentPresetName) + presetFileExtension));
        currentPresetIndex.store (position >= 0 ? firstUserPresetIndex + position : -1);
    }
}

juce::File VesperinProcessor::getPresetFolder() const
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("VESPERIN_PRESET_DIR", {});

    if (fromEnvironment.isNotEmpty())
    {
        // A relative path means relative to the working directory; juce::File
        // itself only takes absolute paths.
        if (juce::File::isAbsolutePath (fromEnvironment))
            return juce::File (fromEnvironment);

        return juce::File::getCurrentWorkingDirectory().getChildFile (fromEnvironment);
    }

    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Tarnwick")
        .getChildFile ("Vesperin")
        .getChildFile ("Presets");
}
