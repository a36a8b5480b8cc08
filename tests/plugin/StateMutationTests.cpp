/*
 * Damages a fresh copy of a valid host-state text or preset file on each round and loads the
 * result into one processor that lives through the whole test. Mutator makes the damage;
 * checkOutcome compares Snapshots from before and after the load to tell applied from refused. An
 * applied input must leave valid values that a further processor accepts. The host-state test also
 * runs the XML screen directly and measures the nesting of what passes it. The final counts guard
 * against a mix that applies too few inputs to prove anything.
 */
#include "OutsideXml.h"
#include "StateTestSupport.h"

#include <gtest/gtest.h>

// Seeded random damage to valid host states and preset files: every result must
// be either applied as a valid state or refused with nothing changed, and must
// never crash or hang. The seeds are fixed, so every run sees the same inputs.

using namespace vesperin_state_test;

namespace
{
class Mutator
{
public:
    explicit Mutator (juce::int64 seed)
        : random (seed) {}

    std::string mutate (std::string text)
    {
        const auto rounds = 1 + random.nextInt (3);
        for (int i = 0; i < rounds; ++i)
            text = mutateOnce (std::move (text));
        return text;
    }

    int nextInt (int maxExclusive) { return random.nextInt (maxExclusive); }

private:
    juce::Random random;

    // The result runs from 0 to size() inclusive. The end itself is a legal place for insert,
    // substr and erase, so no caller needs a bounds check.
    std::size_t position (const std::string& text) { return static_cast<std::size_t> (random.nextInt (static_cast<int> (text.size()) + 1)); }

    std::string spanAt (const std::string& text, std::size_t start)
    {
        const auto length = static_cast<std::size_t> (random.nextInt (64) + 1);
        return text.substr (start, length);
    }

    std::string mutateOnce (std::string text)
    {
        // The order matters, since the cases pick by index: 0 to 4 are document types, 5 to 14 are
        // entity and character references, and the rest are loose markup and broken UTF-8 bytes. A
        // new entry changes the constants 5 and 10 below if it joins one of the first two groups.
        static const char* const tricks[] = {
            "<!DOCTYPE VESPERIN_STATE SYSTEM \"/dev/zero\">",
            "<!DOCTYPE VESPERIN_STATE [<!ENTITY a \"x&a;\">]>",
            "<!DOCTYPE VESPERIN_STATE [<!ENTITY &a \"x&a;\">]>",
            "<!DOCTYPE VESPERIN_STATE [<!ENTITY e \"<PARAM id='mode' value='1'/>\">]>",
            "<!DOCTYPE VESPERIN_STATE [<!ELEMENT a b c d e f g h i j k l m n o p> <!ENTITY e \"<q>&e;</q>\">]>",
            "&e;",
            "&&a;",
            "&#xFFFFFFFF;",
            "&#99999999999999;",
            "&#0;",
            "&#x110000;",
            "&#xD800;",
            "&amp;",
            "&lt;",
            "&unknown;",
            "<![CDATA[",
            "]]>",
            "<!--",
            "-->",
            "<?",
            "?>",
            "</",
            "/>",
            "\"",
            "'",
            "<",
            ">",
            "=",
            "&",
            "\xc3",
            "\xff\xfe",
        };

        // An earlier round may have cut everything away, and nextInt needs a bound above zero, so
        // the cases below rely on text that is not empty.
        if (text.empty())
            return "<";

        switch (random.nextInt (10))
        {
            case 0: // flip bits
            {
                for (int i = random.nextInt (4) + 1; --i >= 0;)
                    text[static_cast<std::size_t> (random.nextInt (static_cast<int> (text.size())))] ^= static_cast<char> (1 << random.nextInt (8));
                return text;
            }
            case 1: // truncate
                return text.substr (0, position (text));
            case 2: // duplicate a span
            {
                const auto at = position (text);
                return text.insert (position (text), spanAt (text, at));
            }
            case 3: // delete a span
            {
                const auto at = position (text);
                return text.erase (at, static_cast<std::size_t> (random.nextInt (64) + 1));
            }
            case 4: // deep nesting, closed or not
            {
                // One time in three the depth is 60000, otherwise 1 to 40. Closed, 60000 levels
                // add 60000 * (7 + 8) = 900000 bytes, which alone stays below the 1048576 bytes
                // that a state blob may have.
                const auto depth = static_cast<std::size_t> (random.nextInt (3) == 0 ? 60000 : random.nextInt (40) + 1);
                std::string opening, closing;
                for (std::size_t i = 0; i < depth; ++i)
                    opening += "<PARAM>";
                if (random.nextBool())
                    for (std::size_t i = 0; i < depth; ++i)
                        closing += "</PARAM>";
                return text.insert (position (text), opening + closing);
            }
            case 5: // huge attribute
            {
                const auto at = text.find (' ');
                const auto value = std::string (static_cast<std::size_t> (random.nextInt (300000)), random.nextBool() ? 'x' : '&');
                return text.insert (at == std::string::npos ? 0 : at, " huge=\"" + value + "\"");
            }
            case 6: // document type at the start
            {
                const auto at = text.find ("<VESPERIN_STATE");
                return text.insert (at == std::string::npos ? 0 : at, tricks[random.nextInt (5)]);
            }
            case 7: // replace a value by a trick
            {
                const auto at = text.find ("value=\"", static_cast<std::size_t> (random.nextInt (static_cast<int> (text.size()))));
                if (at == std::string::npos)
                    return text;
                // The 7 is the length of value=", so the trick lands just behind the opening quote
                // and the old value stays after it: value="44" becomes value="&#0;44".
                return text.insert (at + 7, tricks[5 + random.nextInt (10)]);
            }
            default: // insert a structural fragment anywhere
                // Draws 8 and 9 both come here. Entries 0 to 4 are left out, since case 6 places
                // the document types.
                return text.insert (position (text), tricks[5 + random.nextInt (static_cast<int> (std::size (tricks)) - 5)]);
        }
    }
};

// A leaf counts as 1 and the root is included, so a root with a child and a grandchild gives 3.
int depthOf (const juce::XmlElement& element)
{
    int deepest = 0;
    for (auto* child : element.getChildIterator())
        deepest = juce::jmax (deepest, depthOf (*child));
    return deepest + 1;
}

class StateMutationTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;

    /** Checks one outcome; returns true when the input was applied. */
    static bool checkOutcome (VesperinProcessor& processor, const Snapshot& before)
    {
        const auto after = Snapshot::of (processor);

        // The snapshot holds the revision, so an applied host state differs even when all its
        // values match. A preset load leaves the revision alone and must be told apart by name,
        // index or values.
        if (after == before)
            return false;

        EXPECT_TRUE (holdsValidState (processor));

        // An applied state must itself save and load again.
        VesperinProcessor again;
        setState (again, stateBlobOf (processor));
        EXPECT_EQ (again.stateRevision.load(), 1);
        return true;
    }
};

TEST_F (StateMutationTest, DamagedHostStatesAreAppliedWhole_OrChangeNothing)
{
    VesperinProcessor source;
    source.loadPreset (11);
    source.editorWidth = 1234;
    source.reducedMotion = true;
    const std::vector<std::string> seeds { stateTextOf (source), stateTextOf (source).insert (0, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n") };

    VesperinProcessor processor;
    Mutator mutator (20261221);
    int applied = 0;
    int screenedOut = 0;

    for (int i = 0; i < 3000; ++i)
    {
        // Each round damages an intact seed, while the processor keeps whatever the last applied
        // input left in it.
        const auto text = mutator.mutate (seeds[static_cast<std::size_t> (i % 2)]);
        auto blob = wrapStateText (text);

        // Damage to the wrapper itself now and then.
        if (i % 10 == 0)
            blob = mutator.mutate (blob);

        const auto before = Snapshot::of (processor);
        setState (processor, blob);

        if (checkOutcome (processor, before))
        {
            ++applied;
            EXPECT_EQ (processor.stateRevision.load(), before.revision + 1);
        }

        // Whatever the screen passes, JUCE parses within the nesting limit.
        const auto juceText = juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
        // The screen sees the text before any wrapper damage, so this check does not depend on how
        // the load went. Text may pass it and still fail to parse, which is no error.
        if (isAcceptableXmlText (juceText))
        {
            if (auto xml = juce::parseXML (juceText))
            {
                EXPECT_LE (depthOf (*xml), maxXmlNestingDepth);
            }
        }
        else
        {
            ++screenedOut;
        }

        if (HasFailure())
        {
            ADD_FAILURE() << "input " << i << ": " << text.substr (0, 400);
            break;
        }
    }

    // The mix covers both outcomes.
    EXPECT_GT (applied, 100);
    EXPECT_GT (screenedOut, 300);
}

TEST_F (StateMutationTest, DamagedPresetFilesLoadWhole_OrChangeNothing)
{
    TemporaryFolder temporary;
    // Folder and variable are declared before the processor and so outlive it; at the end the
    // variable is put back first and the folder deleted after.
    ScopedEnvironmentVariable presetDir ("VESPERIN_PRESET_DIR", temporary.folder.getFullPathName());

    VesperinProcessor processor;
    processor.loadPreset (9);
    ASSERT_TRUE (processor.saveUserPreset ("Seed").wasOk());
    const auto seed = temporary.folder.getChildFile ("Seed.vesperin").loadFileAsString().toStdString();
    const auto target = temporary.folder.getChildFile ("Damaged.vesperin");
    processor.loadPreset (0);

    Mutator mutator (4);
    int applied = 0;

    for (int i = 0; i < 400; ++i)
    {
        const auto text = mutator.mutate (seed);
        ASSERT_TRUE (target.replaceWithData (text.data(), text.size()));
        // The list is read again after each write. Factory presets hold 0 to 11, so a user preset
        // comes at 12 or later.
        const auto names = processor.getPresetNames();
        const auto index = names.indexOf ("User / Damaged");
        ASSERT_GE (index, 12);

        const auto before = Snapshot::of (processor);
        processor.loadPreset (index);

        if (checkOutcome (processor, before))
        {
            ++applied;
            EXPECT_EQ (processor.getCurrentPresetName(), "Damaged");
            EXPECT_EQ (processor.getCurrentPresetIndex(), index);
            EXPECT_EQ (processor.stateRevision.load(), before.revision);
            // Leaves the damaged preset, so that the next load of it changes name and index.
            // Without this, a second input with the same values would give an equal snapshot and
            // be counted as refused.
            processor.loadPreset (i % 12);
        }

        if (HasFailure())
        {
            ADD_FAILURE() << "input " << i << ": " << text.substr (0, 400);
            break;
        }
    }

    EXPECT_GT (applied, 20);
}
} // namespace
