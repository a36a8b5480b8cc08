/*
 * Tests the preset library through the processor: listing, loading, saving, renaming and deleting
 * files in a temporary folder. A preset's index is its place in one list, with the twelve factory
 * presets at 0 to 11 and the sorted user files from 12, so a user preset's index depends on which
 * other files exist. getPresetNames scans the folder and also looks up the current preset again,
 * so tests call it when files were changed behind the processor's back. Refused operations are
 * checked by comparing a Snapshot from before with one from after.
 */
#include "FactoryPresets.h"
#include "StateTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

#if JUCE_LINUX
#include <csignal>
#include <sys/resource.h>
#endif

// The preset library, with VESPERIN_PRESET_DIR pointing at a fresh temporary
// folder. Results are those of Linux, where file names are case-sensitive.

using namespace vesperin_state_test;

namespace
{
class PresetTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    // The order of these members matters: the temporary folder gives the path, folder names a
    // child of it, and the variable is set before the processor is built. Destruction runs the
    // other way, so the processor goes first.
    TemporaryFolder temporary;
    // Only a path. Nothing is created on disk, and some tests rely on the folder being absent at
    // the start.
    juce::File folder { temporary.folder.getChildFile ("Presets") };
    ScopedEnvironmentVariable presetDir { "VESPERIN_PRESET_DIR", folder.getFullPathName() };
    VesperinProcessor processor;

    static juce::StringArray factoryNames()
    {
        juce::StringArray names;
        for (const auto& preset : factoryPresets)
            names.add (preset.name);
        return names;
    }

    // Takes the name as stored, without clean-up: for a typed "a/b" ask for "ab".
    juce::File presetFile (const juce::String& name) const { return folder.getChildFile (name + ".vesperin"); }

    /** Writes a preset file holding the saved state of a processor set to a factory preset. */
    void writePreset (const juce::String& name, int factoryIndex = 0)
    {
        // A second processor supplies the state, so the one under test keeps its values and its
        // selection.
        VesperinProcessor other;
        other.loadPreset (factoryIndex);
        folder.createDirectory();
        const auto xml = stateXmlOf (other);
        // The text still carries the factory preset's name in presetName, which differs from the
        // file name.
        ASSERT_TRUE (presetFile (name).replaceWithText (xml->toString()));
    }

    // The call to getPresetNames scans, so a file just written is found. The list puts "User / "
    // before the name, while getCurrentPresetName leaves it out. A missing name gives index -1,
    // which the check against 12 catches. A failed assertion here ends only this helper, not the
    // calling test.
    void selectUserPreset (const juce::String& name)
    {
        const auto index = processor.getPresetNames().indexOf ("User / " + name);
        ASSERT_GE (index, 12) << name;
        processor.loadPreset (index);
        ASSERT_EQ (processor.getCurrentPresetIndex(), index);
    }
};

TEST_F (PresetTest, ListsFactoryPresetsThenSortedUserFiles)
{
    const juce::StringArray expectedFactory {
        "Initial light", "Voice / Northern air", "Drums / Copper room", "Keys / Glass chamber", "Guitar / Silver plate", "Strings / Winter hall", "Mix / Close ambience", "Pad / Polar cathedral", "Piano / Velvet space", "Send / Open sky", "Percussion / Tin halo", "Atmosphere / Long night"
    };

    ASSERT_FALSE (folder.exists());
    EXPECT_EQ (processor.getPresetNames(), expectedFactory);
    EXPECT_FALSE (folder.exists()) << "listing creates nothing";

    folder.createDirectory();
    EXPECT_EQ (processor.getPresetNames(), expectedFactory);

    for (auto name : { "Bright.vesperin", "air.vesperin", ".hidden.vesperin", "notes.txt", "Upper.VESPERIN", "Bright.vesperin.bak" })
        folder.getChildFile (name).replaceWithText ("x");
    // A folder with the right extension is not a preset, so it is absent from the list expected
    // below. The files above are listed by name alone, though "x" is no XML.
    folder.getChildFile ("Folder.vesperin").createDirectory();

    // Byte order of the full path on Linux: '.' < 'B' < 'U' < 'a'. JUCE matches
    // the wildcard ignoring case, so the upper-case extension is listed too.
    auto expected = expectedFactory;
    expected.addArray (juce::StringArray { "User / .hidden", "User / Bright", "User / Upper", "User / air" });
    // Joined so that a failure prints both lists as readable text.
    EXPECT_EQ (processor.getPresetNames().joinIntoString ("|"), expected.joinIntoString ("|"));

    // Such a file loads under its name, but the next scan looks for "Upper.vesperin",
    // which is another file on Linux.
    writePreset ("Upper", 4);
    // This replaces the "x" file of that name, so the index from the scan above now leads to a
    // real preset.
    presetFile ("Upper").moveFileTo (folder.getChildFile ("Upper.VESPERIN"));
    processor.loadPreset (expected.indexOf ("User / Upper"));
    EXPECT_EQ (processor.getCurrentPresetName(), "Upper");
    // User files start at 12: .hidden is 12, Bright 13 and Upper 14.
    EXPECT_EQ (processor.getCurrentPresetIndex(), 14);
    processor.getPresetNames();
    EXPECT_EQ (processor.getCurrentPresetIndex(), -1);
}

TEST_F (PresetTest, FactoryPresetSetsEachParameterInItsOwnGesture)
{
    // Keeps the events of all parameters in one list, so their order across parameters is tested
    // too: one gesture must end before the next begins.
    struct Recorder : juce::AudioProcessorParameter::Listener
    {
        juce::StringArray events;
        void parameterValueChanged (int index, float) override { events.add ("value " + juce::String (index)); }
        void parameterGestureChanged (int index, bool starting) override { events.add ((starting ? "begin " : "end ") + juce::String (index)); }
    } recorder;

    for (auto* parameter : processor.getParameters())
        parameter->addListener (&recorder);

    processor.loadPreset (3);

    // The recorder dies at the end of this test, before the fixture's processor, so no parameter
    // may keep a pointer to it.
    for (auto* parameter : processor.getParameters())
        parameter->removeListener (&recorder);

    juce::StringArray expected;
    // A value event is expected even where nothing changes: sensitivity is 50 by default and 50 in
    // this preset.
    for (int i = 0; i < static_cast<int> (numParameters); ++i)
        expected.addArray (juce::StringArray { "begin " + juce::String (i), "value " + juce::String (i), "end " + juce::String (i) });
    EXPECT_EQ (recorder.events, expected);

    EXPECT_EQ (processor.getCurrentPresetName(), "Keys / Glass chamber");
    EXPECT_EQ (processor.getCurrentPresetIndex(), 3);
    EXPECT_FLOAT_EQ (rawValue (processor, "tilt"), 16.7f); // 2 dB / 0.12, on the 0.1 % grid
    EXPECT_FLOAT_EQ (rawValue (processor, "sensitivity"), 50.0f);
    EXPECT_FLOAT_EQ (rawValue (processor, "mode"), 1.0f);
    EXPECT_FLOAT_EQ (rawValue (processor, "highcut"), 16000.0f);
}

TEST_F (PresetTest, EveryFactoryPresetReachesTheEngineAsItsTableGivesIt)
{
    for (int index = 0; index < numFactoryPresets; ++index)
    {
        const auto& preset = factoryPresets[static_cast<std::size_t> (index)];
        processor.loadPreset (index);
        EXPECT_EQ (processor.getCurrentPresetName(), preset.name);
        EXPECT_EQ (processor.getCurrentPresetIndex(), index);

        std::array<float, numParameters> table;
        // Reads the preset's values as a flat array. This holds only while that struct consists of
        // numParameters floats in parameter order.
        std::memcpy (table.data(), &preset.values, sizeof (table));

        for (std::size_t i = 0; i < numParameters; ++i)
        {
            auto value = rawValue (processor, parameterIds[i]);
            // The table gives tilt and sensitivity in dB, the parameters in per cent. A tilt of
            // 16.7 % is 2.004 dB; a sensitivity of 50 % is 0 dB, and each per cent beyond it adds
            // 0.48 dB.
            if (i == ParameterIndex::tilt)
                value *= 0.12f;
            if (i == ParameterIndex::sensitivity)
                value = (value - 50.0f) * 0.48f;
            // Within half a step of the parameter's grid (0.06 dB for tilt, 0.024 dB for sensitivity).
            EXPECT_NEAR (value, table[i], 0.061f) << preset.name << " " << parameterIds[i];
        }
    }

    processor.resetToDefaults();
    // An untouched processor is the reference, so the defaults need not be repeated here.
    VesperinProcessor defaults;
    for (auto id : parameterIds)
        EXPECT_EQ (rawValue (processor, id), rawValue (defaults, id)) << id;
    EXPECT_EQ (processor.getCurrentPresetName(), "Initial light");
    EXPECT_EQ (processor.getCurrentPresetIndex(), 0);
}

TEST_F (PresetTest, SavesAndLoadsUserPresets)
{
    processor.loadPreset (8);
    setParameter (processor, "amount", 71.5f);
    // Spaces around the name are trimmed, those inside it are kept.
    ASSERT_TRUE (processor.saveUserPreset ("  Piano take 2 ").wasOk());
    EXPECT_EQ (processor.getCurrentPresetName(), "Piano take 2");
    EXPECT_EQ (processor.getCurrentPresetIndex(), 12);
    EXPECT_TRUE (processor.isUserPresetSelected());
    // Kind 2 marks a user preset in the saved state; the restore test further down writes the same
    // value by hand.
    EXPECT_EQ (stateXmlOf (processor)->getStringAttribute ("presetKind"), "2");

    const auto saved = Snapshot::of (processor);
    // Another preset comes in between, so the values compared below must have been read from the
    // file.
    processor.loadPreset (2);
    processor.loadPreset (12);
    const auto loaded = Snapshot::of (processor);
    EXPECT_EQ (loaded.values, saved.values);
    EXPECT_EQ (loaded.presetName, "Piano take 2");
    EXPECT_EQ (loaded.presetIndex, 12);
    EXPECT_EQ (loaded.revision, 0);
}

TEST_F (PresetTest, PresetFileFormat)
{
    setParameter (processor, "width", 133.0f);
    ASSERT_TRUE (processor.saveUserPreset ("Format").wasOk());

    // Read as raw bytes because loadFileAsString would drop a byte-order mark and so hide it from
    // the check.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (presetFile ("Format").loadFileAsData (bytes));
    const auto text = bytes.toString();

    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << "no byte-order mark, declaration first";
    // Every line feed must follow a carriage return. With the check for a doubled carriage return
    // below, this also catches line ends that were converted twice.
    for (int i = text.indexOfChar ('\n'); i >= 0; i = text.indexOfChar (i + 1, '\n'))
        EXPECT_EQ (text[i - 1], '\r') << "at " << i;
    EXPECT_FALSE (text.contains ("\r\r"));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("VESPERIN_STATE"));
    // A preset file holds less than the processor's full state, which also carries presetKind.
    ASSERT_EQ (xml->getNumAttributes(), 2);
    EXPECT_EQ (xml->getAttributeName (0), "schemaVersion");
    EXPECT_EQ (xml->getAttributeValue (0), "1");
    EXPECT_EQ (xml->getAttributeName (1), "presetName");
    EXPECT_EQ (xml->getAttributeValue (1), "Format");
    EXPECT_EQ (xml->getNumChildElements(), static_cast<int> (numParameters));
    EXPECT_DOUBLE_EQ (xml->getChildByAttribute ("id", "width")->getDoubleAttribute ("value"), 133.0);
}

TEST_F (PresetTest, NonFiniteParameterIsSavedAsItsDefault)
{
    // setValueNotifyingHost is the route by which a bad value could reach the parameter and then
    // the file.
    processor.parameters.getParameter ("release")->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
    ASSERT_TRUE (processor.saveUserPreset ("Odd").wasOk());
    EXPECT_FALSE (presetFile ("Odd").loadFileAsString().containsIgnoreCase ("nan"));

    // Loading preset 0 replaces the NaN in the live parameter, then the file is read back. The 250
    // expected below is the default of "release".
    processor.loadPreset (0);
    processor.loadPreset (12);
    EXPECT_EQ (processor.getCurrentPresetName(), "Odd");
    EXPECT_FLOAT_EQ (rawValue (processor, "release"), 250.0f);
}

TEST_F (PresetTest, BrokenOrVanishedUserFilesChangeNothing)
{
    writePreset ("A good one", 6);
    folder.getChildFile ("Broken.vesperin").replaceWithText ("<VESPERIN_STATE schemaVersion=\"1\"><PARAM id=");
    // A valid preset except for the name of its root element, so only that name can be the reason
    // for refusing it.
    folder.getChildFile ("Other root.vesperin").replaceWithText (presetFile ("A good one").loadFileAsString().replace ("VESPERIN_STATE", "SOMETHING_ELSE"));
    folder.getChildFile ("Empty.vesperin").replaceWithText ("");
    folder.getChildFile ("Deep.vesperin").replaceWithText (juce::String::repeatedString ("<VESPERIN_STATE>", 50000));
    folder.getChildFile ("Vanished.vesperin").replaceWithText (presetFile ("A good one").loadFileAsString());

    // Another file that a document type names must never be read.
    const auto elsewhere = temporary.folder.getChildFile ("elsewhere.xml");
    elsewhere.replaceWithText ("<!ENTITY v \"0\">");
    // The XML declaration may stand only at the very start, so it is cut off before a document
    // type is put in front.
    auto withDoctype = presetFile ("A good one").loadFileAsString().fromFirstOccurrenceOf ("?>", false, false);
    folder.getChildFile ("External.vesperin").replaceWithText ("<!DOCTYPE VESPERIN_STATE SYSTEM \"" + elsewhere.getFullPathName() + "\">" + withDoctype.replace ("value=\"4\"", "value=\"&v;\""));
    folder.getChildFile ("Zero.vesperin").replaceWithText ("<!DOCTYPE VESPERIN_STATE SYSTEM \"/dev/zero\">" + withDoctype);

    // A preset "file" that never ends is read only up to the size limit.
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (folder.getChildFile ("Endless.vesperin"), false));

    const auto names = processor.getPresetNames();
    processor.loadPreset (5);
    // Deleted after the scan, so the name still has an index but no file behind it.
    folder.getChildFile ("Vanished.vesperin").deleteFile();
    // The current state comes from factory preset 5, while the good file and its copies come from
    // preset 6. One loaded by mistake would therefore show in the comparison.
    const auto before = Snapshot::of (processor);

    for (auto name : { "Broken", "Other root", "Empty", "Deep", "Vanished", "External", "Zero", "Endless" })
    {
        const auto index = names.indexOf ("User / " + juce::String (name));
        ASSERT_GE (index, 12) << name;
        processor.loadPreset (index);
        EXPECT_TRUE (Snapshot::of (processor) == before) << name;
    }

    // The third value works out as names.size(), the first index past the end of the list.
    for (int index : { -1, -100, 12 + names.size() - 12, 1000 })
    {
        processor.loadPreset (index);
        EXPECT_TRUE (Snapshot::of (processor) == before) << index;
    }

    // The intact file still loads, which shows that the refusals above were due to the files
    // themselves.
    processor.loadPreset (names.indexOf ("User / A good one"));
    EXPECT_EQ (processor.getCurrentPresetName(), "A good one");
}

TEST_F (PresetTest, PresetFileSizeLimit)
{
    writePreset ("Limit", 10);
    const auto text = presetFile ("Limit").loadFileAsString().toStdString();

    // White space after the root element is legal XML, so the padding brings the file to exactly
    // 1048576 bytes without changing its meaning. A std::string counts bytes, as the file size
    // does.
    const auto exactly = text + std::string (1048576 - text.size(), ' ');
    ASSERT_TRUE (presetFile ("Limit").replaceWithData (exactly.data(), exactly.size()));
    ASSERT_EQ (presetFile ("Limit").getSize(), 1048576);
    processor.getPresetNames();
    processor.loadPreset (12);
    EXPECT_EQ (processor.getCurrentPresetName(), "Limit");

    // With preset 0 selected, a load of the oversized file would change the name and the index and
    // be noticed.
    processor.loadPreset (0);
    const auto before = Snapshot::of (processor);
    // One byte more and still well formed, so only the size can explain the refusal.
    const auto over = exactly + " ";
    ASSERT_TRUE (presetFile ("Limit").replaceWithData (over.data(), over.size()));
    processor.loadPreset (12);
    EXPECT_TRUE (Snapshot::of (processor) == before);
}

TEST_F (PresetTest, SaveRefusesUnusableNames)
{
    // Nothing is left of any of these once spaces are trimmed and punctuation and accented letters
    // are dropped; the last is two accented letters in UTF-8.
    for (auto name : { "", "    ", "!!!", "./..", "\xc3\xa9\xc3\xa8" })
    {
        const auto result = processor.saveUserPreset (juce::String::fromUTF8 (name));
        EXPECT_TRUE (result.failed()) << name;
        EXPECT_EQ (result.getErrorMessage(), "Use a name containing letters or numbers.") << name;
    }
    EXPECT_EQ (processor.getCurrentPresetName(), "Initial light");
    EXPECT_EQ (processor.getCurrentPresetIndex(), 0);
    // The refusal comes before the folder is created.
    EXPECT_FALSE (folder.exists());
}

TEST_F (PresetTest, NamesNeverLeaveTheFolder)
{
    // The typed text is decoded as UTF-8 before saving. The stored name is expected both as the
    // current preset name and as the file name.
    struct Case
    {
        const char* typed;
        juce::String stored;
    };

    const juce::String hundred = juce::String::repeatedString ("k", 100);
    // As the rows show, letters, digits, spaces inside the name, parentheses, hyphens and
    // underscores stay, while slashes, backslashes, dots, colons, tabs and accented letters go.
    // Without slashes and dots no step to another folder can remain: "../../evil" becomes "evil".
    const std::vector<Case> cases {
        { "a/b", "ab" },
        { "../../evil", "evil" },
        { "..\\up", "up" },
        { "/etc/passwd", "etcpasswd" },
        { "C:\\Windows\\x", "CWindowsx" },
        { "Caf\xc3\xa9 (live)_1-2", "Caf (live)_1-2" },
        { "tab\there", "tabhere" },
        { "k", "k" },
    };

    for (const auto& c : cases)
    {
        const auto result = processor.saveUserPreset (juce::String::fromUTF8 (c.typed));
        ASSERT_TRUE (result.wasOk()) << c.typed << ": " << result.getErrorMessage();
        EXPECT_EQ (processor.getCurrentPresetName(), c.stored);
        EXPECT_TRUE (presetFile (c.stored).existsAsFile()) << c.typed;
    }

    // A long name is cut to 80 characters, not refused.
    ASSERT_TRUE (processor.saveUserPreset (hundred).wasOk());
    EXPECT_EQ (processor.getCurrentPresetName(), hundred.substring (0, 80));

    // 78 letters, then spaces past the 80th character: the kept spaces are trimmed.
    ASSERT_TRUE (processor.saveUserPreset (juce::String::repeatedString ("m", 78) + "     tail").wasOk());
    EXPECT_EQ (processor.getCurrentPresetName(), juce::String::repeatedString ("m", 78));

    // Nothing was written anywhere but directly in the preset folder.
    EXPECT_EQ (temporary.folder.findChildFiles (juce::File::findFilesAndDirectories, false).size(), 1);
    EXPECT_EQ (folder.findChildFiles (juce::File::findDirectories, true).size(), 0);
    // Eight rows and the two long names make ten files, so no save landed on the file of another.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*.vesperin").size(), static_cast<int> (cases.size()) + 2);
}

TEST_F (PresetTest, SavingOverAnExistingFileNeedsItSelected)
{
    writePreset ("Taken", 1);
    processor.loadPreset (4);
    processor.getPresetNames();
    const auto before = Snapshot::of (processor);
    const auto original = presetFile ("Taken").loadFileAsString();

    // "Taken" is in the list, but factory preset 4 is selected, so saving would overwrite a file
    // the user did not choose.
    const auto refused = processor.saveUserPreset ("Taken");
    EXPECT_EQ (refused.getErrorMessage(), "That preset name already exists. Select it before updating.");
    EXPECT_TRUE (Snapshot::of (processor) == before);
    EXPECT_EQ (presetFile ("Taken").loadFileAsString(), original);

    selectUserPreset ("Taken");
    setParameter (processor, "decay", 13.0f);
    // Allowed now, because the selected preset is the very file being replaced. No file is added,
    // so the index stays 12.
    ASSERT_TRUE (processor.saveUserPreset (processor.getCurrentPresetName()).wasOk());
    EXPECT_EQ (processor.getCurrentPresetName(), "Taken");
    EXPECT_EQ (processor.getCurrentPresetIndex(), 12);
    EXPECT_TRUE (presetFile ("Taken").loadFileAsString().contains ("value=\"13.0\""));
}

TEST_F (PresetTest, SaveReportsFoldersThatCannotBeCreatedOrWritten)
{
    // A plain file stands where a parent folder is needed. Creating a folder beneath it fails even
    // for root, which a read-only folder would not ensure.
    const auto blocker = temporary.folder.getChildFile ("a file");
    blocker.replaceWithText ("not a folder");
    const auto impossible = blocker.getChildFile ("Presets");
    // The expected text comes from the same failing call, so the test does not depend on the
    // system's wording.
    const auto juceMessage = juce::File (impossible).createDirectory().getErrorMessage();
    ASSERT_TRUE (juceMessage.isNotEmpty());

    {
        // Set after the processor was built, so the expected error also shows that the folder is
        // looked up at the time of saving.
        ScopedEnvironmentVariable unusable ("VESPERIN_PRESET_DIR", impossible.getFullPathName());
        const auto result = processor.saveUserPreset ("Anything");
        EXPECT_TRUE (result.failed());
        EXPECT_EQ (result.getErrorMessage(), juceMessage);
        EXPECT_EQ (processor.getCurrentPresetName(), "Initial light");
    }

    // A folder with something in it in the way of the file: the write fails.
    presetFile ("Blocked").getChildFile ("inside").createDirectory();
    const auto result = processor.saveUserPreset ("Blocked");
    EXPECT_EQ (result.getErrorMessage(), "The preset could not be written.");
    EXPECT_EQ (processor.getCurrentPresetName(), "Initial light");
    EXPECT_EQ (processor.getCurrentPresetIndex(), 0);
}

#if JUCE_LINUX
/** Makes every write past the first few bytes of any file fail, as a full disk
    does: the write that crosses the limit is cut short, the next one fails. */
class ScopedFileSizeLimit
{
public:
    // The limit applies to the whole process, so any other file written while it is in force is
    // cut short too.
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &previous);
        // By default SIGXFSZ ends the process when a write crosses the limit. Ignored, it lets the
        // write return an error, so this must come before the limit is lowered.
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit limited = previous;
        // Only the soft limit is lowered. A process without privileges may raise it again up to
        // the hard limit, and the destructor depends on that.
        limited.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &limited);
    }

    ~ScopedFileSizeLimit()
    {
        // The limit goes back first, so no write can meet it once the old signal handler is in
        // place again.
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    // A copy would restore the limit and the handler a second time, when its own scope ends.
    ScopedFileSizeLimit (const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator= (const ScopedFileSizeLimit&) = delete;

private:
    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};

TEST_F (PresetTest, AWriteCutShortLeavesTheFileAsItWas)
{
    writePreset ("Kept", 3);
    selectUserPreset ("Kept");
    const auto original = presetFile ("Kept").loadFileAsString();
    // The file must be longer than the 200 bytes allowed below, or the save would not be cut
    // short.
    ASSERT_GT (original.length(), 200);

    setParameter (processor, "decay", 13.0f);
    // Taken after the edit: a failed save must keep the edited decay, not fall back to what the
    // file holds.
    const auto before = Snapshot::of (processor);
    juce::Result result = juce::Result::ok();
    {
        // Both kinds of save run under the limit, one replacing an existing file and one creating
        // a new file.
        ScopedFileSizeLimit limit (200);
        result = processor.saveUserPreset ("Kept");
        const auto other = processor.saveUserPreset ("New one");
        EXPECT_EQ (other.getErrorMessage(), "The preset could not be written.");
    }

    EXPECT_EQ (result.getErrorMessage(), "The preset could not be written.");
    EXPECT_EQ (presetFile ("Kept").loadFileAsString(), original);
    EXPECT_FALSE (presetFile ("New one").exists());
    EXPECT_TRUE (Snapshot::of (processor) == before);
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), 1) << "no temporary file left behind";
}
#endif

TEST_F (PresetTest, RenamesTheSelectedUserPreset)
{
    // Checks the message and also that the Snapshot is unchanged, so each refusal in this test
    // must leave the selection and the values alone.
    auto expectFailure = [this] (const juce::String& name, const juce::String& message)
    {
        const auto before = Snapshot::of (processor);
        const auto result = processor.renameUserPreset (name);
        EXPECT_EQ (result.getErrorMessage(), message) << name;
        EXPECT_TRUE (Snapshot::of (processor) == before) << name;
    };

    writePreset ("Air", 2);
    writePreset ("Other", 3);
    expectFailure ("New", "Select a user preset first. Factory presets are read-only.");

    selectUserPreset ("Air");
    expectFailure ("  ?? ", "Enter a valid preset name.");
    expectFailure ("Other", "That preset name already exists.");
    // A folder blocks the name although the preset list leaves folders out.
    folder.getChildFile ("Dir.vesperin").createDirectory();
    expectFailure ("Dir", "That preset name already exists.");

    const auto before = Snapshot::of (processor);
    // Renaming to the current name succeeds and changes nothing; it must not be refused as a name
    // already in use.
    EXPECT_TRUE (processor.renameUserPreset ("Air").wasOk());
    EXPECT_TRUE (Snapshot::of (processor) == before);

    // On Linux a change of letter case names another file, so it is a real rename.
    ASSERT_TRUE (processor.renameUserPreset ("air").wasOk());
    EXPECT_FALSE (presetFile ("Air").exists());
    EXPECT_TRUE (presetFile ("air").existsAsFile());
    EXPECT_EQ (processor.getCurrentPresetName(), "air");
    EXPECT_EQ (processor.getCurrentPresetIndex(), 13); // "Other" < "air"

    ASSERT_TRUE (processor.renameUserPreset ("Renamed: again!").wasOk());
    EXPECT_EQ (processor.getCurrentPresetName(), "Renamed again");
    EXPECT_EQ (processor.getCurrentPresetIndex(), 13); // "Other" < "Renamed again"
    // Factory preset 2, from which the file was written, is "Drums / Copper room".
    EXPECT_TRUE (presetFile ("Renamed again").loadFileAsString().contains ("presetName=\"Drums / Copper room\""))
        << "the content is not rewritten";

    // The file still holds the old factory name inside, so the name expected after this load comes
    // from the file name.
    processor.loadPreset (0);
    processor.loadPreset (13);
    EXPECT_EQ (processor.getCurrentPresetName(), "Renamed again");

    // Removed without a new scan, so the preset is still selected and the rename gets as far as
    // the disk before it fails.
    presetFile ("Renamed again").deleteFile();
    expectFailure ("Gone", "The preset could not be renamed.");
}

TEST_F (PresetTest, DeletesTheSelectedUserPreset)
{
    EXPECT_EQ (processor.deleteUserPreset().getErrorMessage(), "Select a user preset first. Factory presets are read-only.");

    writePreset ("One");
    writePreset ("Two");
    selectUserPreset ("Two");
    ASSERT_TRUE (processor.deleteUserPreset().wasOk());
    EXPECT_FALSE (presetFile ("Two").exists());
    // The name changes to "Custom" and the index to -1, so no entry of the list counts as
    // selected.
    EXPECT_EQ (processor.getCurrentPresetName(), "Custom");
    EXPECT_EQ (processor.getCurrentPresetIndex(), -1);
    EXPECT_FALSE (processor.isUserPresetSelected());
    EXPECT_EQ (processor.getPresetNames().size(), 13);

    // A file that already vanished counts as deleted.
    selectUserPreset ("One");
    // No scan follows, so "One" is still the selected preset when it is deleted.
    presetFile ("One").deleteFile();
    EXPECT_TRUE (processor.deleteUserPreset().wasOk());

    // Something that cannot be deleted: a non-empty folder now stands where the file was.
    writePreset ("Stuck");
    selectUserPreset ("Stuck");
    presetFile ("Stuck").deleteFile();
    // deleteFile does not remove a folder that has something in it, so the deletion fails whatever
    // rights the test runs with.
    presetFile ("Stuck").getChildFile ("inside").createDirectory();
    const auto before = Snapshot::of (processor);
    EXPECT_EQ (processor.deleteUserPreset().getErrorMessage(), "The preset could not be deleted.");
    // Unlike a successful deletion, a failed one leaves the preset selected.
    EXPECT_TRUE (Snapshot::of (processor) == before);
}

TEST_F (PresetTest, RestoredUserPresetFindsItsFileAtTheNextScan)
{
    // Sorts before "My Preset" and moves it to 13, so the lookup below must find the right file
    // and not just the first user entry.
    writePreset ("A first");
    writePreset ("My Preset", 3);

    auto xml = stateXmlOf (processor);
    xml->setAttribute ("presetKind", 2);
    // Restoring cleans the name as saving does: without the colon and the exclamation mark it
    // matches the file.
    xml->setAttribute ("presetName", "My: Preset!");
    setState (processor, wrapStateText (xml->toString (juce::XmlElement::TextFormat().singleLine()).toStdString()));

    EXPECT_EQ (processor.getCurrentPresetName(), "My Preset");
    // The file exists, but restoring alone does not tie the name to it. The scan below does.
    EXPECT_EQ (processor.getCurrentPresetIndex(), -1);
    EXPECT_FALSE (processor.isUserPresetSelected());

    processor.getPresetNames();
    EXPECT_EQ (processor.getCurrentPresetIndex(), 13);
    EXPECT_TRUE (processor.isUserPresetSelected());

    presetFile ("My Preset").deleteFile();
    processor.getPresetNames();
    EXPECT_EQ (processor.getCurrentPresetIndex(), -1);
    // Losing the file this way costs only the index. The name stays, where deleteUserPreset would
    // turn it into "Custom".
    EXPECT_EQ (processor.getCurrentPresetName(), "My Preset");
}

TEST_F (PresetTest, FileNamedOutsideTheRulesLoadsUnderItsOwnName)
{
    // Typed names lose the exclamation mark, so only a file put there by other means can be called
    // this.
    writePreset ("We!rd", 7);
    selectUserPreset ("We!rd");
    EXPECT_EQ (processor.getCurrentPresetName(), "We!rd");

    // The next scan looks for the sanitised name.
    processor.getPresetNames();
    EXPECT_EQ (processor.getCurrentPresetIndex(), -1);

    // Updating writes a new file under the sanitised name and leaves the old one.
    ASSERT_TRUE (processor.saveUserPreset (processor.getCurrentPresetName()).wasOk());
    // The name becomes "Werd", which no file had yet, so the save is not refused as already taken.
    EXPECT_TRUE (presetFile ("Werd").existsAsFile());
    EXPECT_TRUE (presetFile ("We!rd").existsAsFile());
    EXPECT_EQ (processor.getCurrentPresetName(), "Werd");
}

TEST_F (PresetTest, PresetFolderFromTheEnvironment)
{
    // Empty counts as not set: the folder under the roaming application data, on Linux ~/.config.
    TemporaryFolder home;
    {
        // Points the home directory at a temporary folder, so the default location is tested
        // without writing to the real one.
        ScopedEnvironmentVariable homeDir ("HOME", home.folder.getFullPathName());
        ScopedEnvironmentVariable empty ("VESPERIN_PRESET_DIR", "");
        ASSERT_TRUE (processor.saveUserPreset ("Default place").wasOk());
        EXPECT_TRUE (home.folder.getChildFile (".config/Tarnwick/Vesperin/Presets/Default place.vesperin").existsAsFile());
    }

    // A relative folder is taken relative to the working directory.
    const auto previous = juce::File::getCurrentWorkingDirectory();
    // The working directory belongs to the whole process, so it is put back below for the tests
    // that follow.
    temporary.folder.setAsCurrentWorkingDirectory();
    {
        ScopedEnvironmentVariable relative ("VESPERIN_PRESET_DIR", "relative/Presets");
        ASSERT_TRUE (processor.saveUserPreset ("Relative").wasOk());
        // Listing resolves the relative folder as saving does: twelve factory names and the file
        // just saved.
        EXPECT_EQ (processor.getPresetNames().size(), 13);
    }
    previous.setAsCurrentWorkingDirectory();
    // Checked by absolute path after the directory was put back, which shows where the file really
    // went.
    EXPECT_TRUE (temporary.folder.getChildFile ("relative/Presets/Relative.vesperin").existsAsFile());
}
} // namespace
