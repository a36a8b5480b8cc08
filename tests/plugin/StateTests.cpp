/*
 * Drives a processor's save and load paths and checks what comes back. Many cases take the state
 * of a new processor as XML, edit it, wrap the text again as a host blob and load it into a
 * processor first moved off the defaults, so that both a change and its absence show. Acceptance
 * is read from stateRevision, which rises by one for each applied host state; refusal is a
 * Snapshot equal to the one taken before. Other tests work on raw bytes, on the preset form of
 * applyState, and on NaN values, the tail length and the first factory preset.
 */
#include "FactoryPresets.h"
#include "StateTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace vesperin_state_test;

namespace
{
class StateTest : public ::testing::Test
{
protected:
    // Declared first so that JUCE is initialised before the processor is built and shut down only
    // after it is gone.
    juce::ScopedJuceInitialiser_GUI juce;
    VesperinProcessor processor;

    /** The saved state of a new processor, for a case to edit. */
    std::unique_ptr<juce::XmlElement> freshStateXml()
    {
        VesperinProcessor fresh;
        return stateXmlOf (fresh);
    }

    // Finds the child by its id whatever its tag name, and gives null when there is none. The
    // callers use the result at once, so they must pass an id that the tree still has.
    static juce::XmlElement* paramChild (juce::XmlElement& root, const char* id)
    {
        return root.getChildByAttribute ("id", id);
    }

    // Goes through text and the binary wrapper, as a host load would, so parsing is part of what
    // is tested.
    void restore (const juce::XmlElement& xml)
    {
        setState (processor, wrapStateText (xml.toString (juce::XmlElement::TextFormat().singleLine()).toStdString()));
    }
};

TEST_F (StateTest, NewProcessorStateRoundTripsIntoAChangedProcessor)
{
    VesperinProcessor source;
    const auto blob = stateBlobOf (source);

    const auto xml = stateXmlOf (source);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("VESPERIN_STATE"));
    const juce::StringArray expectedAttributes { "schemaVersion", "presetName", "presetKind", "editorWidth", "editorTheme", "editorHeight", "reducedMotion", "tooltips" };
    ASSERT_EQ (xml->getNumAttributes(), expectedAttributes.size());
    for (int i = 0; i < expectedAttributes.size(); ++i)
        EXPECT_EQ (xml->getAttributeName (i), expectedAttributes[i]);
    EXPECT_EQ (xml->getStringAttribute ("schemaVersion"), "1");
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "Initial light");
    EXPECT_EQ (xml->getStringAttribute ("presetKind"), "1");
    EXPECT_EQ (xml->getNumChildElements(), static_cast<int> (numParameters));

    // Move everything away from the defaults, then restore the new processor's state.
    processor.loadPreset (11);
    processor.editorWidth = 1500;
    processor.editorHeight = 900;
    processor.editorTheme = 2;
    processor.reducedMotion = true;
    processor.tooltips = false;

    setState (processor, blob);

    for (auto id : parameterIds)
        EXPECT_EQ (rawValue (processor, id), rawValue (source, id)) << id;
    EXPECT_EQ (processor.getCurrentPresetName(), "Initial light");
    EXPECT_EQ (processor.getCurrentPresetIndex(), 0);
    EXPECT_EQ (processor.editorWidth.load(), 1040);
    EXPECT_EQ (processor.editorHeight.load(), 620);
    EXPECT_EQ (processor.editorTheme.load(), 0);
    EXPECT_FALSE (processor.reducedMotion.load());
    EXPECT_TRUE (processor.tooltips.load());
    // The preset load above does not count: only the one host state raised the revision.
    EXPECT_EQ (processor.stateRevision.load(), 1);

    const auto restored = stateXmlOf (processor);
    for (int i = 0; i < xml->getNumAttributes(); ++i)
        EXPECT_EQ (restored->getAttributeValue (i), xml->getAttributeValue (i)) << xml->getAttributeName (i);
}

TEST_F (StateTest, ChangedStateRoundTripsIntoANewProcessor)
{
    processor.loadPreset (7);
    // Converting to 0..1 and back may round this value, so the check below compares the raw values
    // of the two processors and not 61.3 itself. Moving the parameter does not drop the preset
    // identity: the name of preset 7 is still saved and restored.
    setParameter (processor, "amount", 61.3f);
    processor.editorWidth = 1300;
    processor.editorHeight = 775;
    processor.editorTheme = 1;
    processor.reducedMotion = true;
    processor.tooltips = false;

    VesperinProcessor restored;
    setState (restored, stateBlobOf (processor));

    for (auto id : parameterIds)
        EXPECT_EQ (rawValue (restored, id), rawValue (processor, id)) << id;
    EXPECT_EQ (restored.getCurrentPresetName(), "Pad / Polar cathedral");
    EXPECT_EQ (restored.getCurrentPresetIndex(), 7);
    EXPECT_EQ (restored.editorWidth.load(), 1300);
    EXPECT_EQ (restored.editorHeight.load(), 775);
    EXPECT_EQ (restored.editorTheme.load(), 1);
    EXPECT_TRUE (restored.reducedMotion.load());
    EXPECT_FALSE (restored.tooltips.load());
    EXPECT_EQ (restored.stateRevision.load(), 1);

    // A replaced parameter state lists its children in parameter order.
    const auto xml = stateXmlOf (restored);
    ASSERT_EQ (xml->getNumChildElements(), static_cast<int> (numParameters));
    for (int i = 0; i < xml->getNumChildElements(); ++i)
        EXPECT_EQ (xml->getChildElement (i)->getStringAttribute ("id"), parameterIds[static_cast<std::size_t> (i)]);
}

// One edit of a valid state and its outcome. The edit receives the whole tree, in which amount
// already reads 44. For an accepted state, check inspects the processor, and a null check stands
// for the default one, that amount became 44; an accepted case that changes amount therefore needs
// its own. For a refused state, check is not used.
struct StateCase
{
    const char* description;
    std::function<void (juce::XmlElement&)> edit;
    bool accepted;
    std::function<void (VesperinProcessor&)> check;
};

TEST_F (StateTest, AcceptsAndRefusesStatesAsTheirContentRequires)
{
    auto setValue = [] (const char* id, const char* value)
    {
        return [id, value] (juce::XmlElement& root)
        { paramChild (root, id)->setAttribute ("value", value); };
    };
    auto expectValue = [] (const char* id, float expected)
    {
        return [id, expected] (VesperinProcessor& p)
        { EXPECT_FLOAT_EQ (rawValue (p, id), expected) << id; };
    };

    // Three rules run through the list. A wrong root, a schemaVersion other than 1, or a parameter
    // child that is missing, doubled or misnamed refuses the whole state, though an absent
    // schemaVersion is accepted. A value must be a complete, finite decimal number that fits a
    // float, so 12.5dB and 1e39 (the largest float is about 3.4e38) refuse it too. A number that
    // is merely out of range is clamped: amount 250 becomes 100, lowcut 5 becomes 20, mode 9
    // becomes 5 and enabled -4 becomes 0.
    const std::vector<StateCase> cases {
        { "unchanged", [] (juce::XmlElement&) {}, true, nullptr },
        { "no schemaVersion", [] (juce::XmlElement& r)
          { r.removeAttribute ("schemaVersion"); },
          true,
          nullptr },
        { "schemaVersion 2", [] (juce::XmlElement& r)
          { r.setAttribute ("schemaVersion", 2); },
          false,
          nullptr },
        { "schemaVersion text", [] (juce::XmlElement& r)
          { r.setAttribute ("schemaVersion", "one"); },
          false,
          nullptr },
        { "wrong root type", [] (juce::XmlElement& r)
          { r.setTagName ("VESPERIN_PRESET"); },
          false,
          nullptr },
        { "no children", [] (juce::XmlElement& r)
          { r.deleteAllChildElements(); },
          false,
          nullptr },
        { "two tilt children", [] (juce::XmlElement& r)
          { r.addChildElement (new juce::XmlElement (*paramChild (r, "tilt"))); },
          false,
          nullptr },
        { "missing release", [] (juce::XmlElement& r)
          { r.removeChildElement (paramChild (r, "release"), true); },
          false,
          nullptr },
        { "id in other letter case", [] (juce::XmlElement& r)
          { paramChild (r, "mode")->setAttribute ("id", "Mode"); },
          false,
          nullptr },
        { "wrong element type", [] (juce::XmlElement& r)
          { paramChild (r, "amount")->setTagName ("PARAMETER"); },
          false,
          nullptr },
        { "missing value", [] (juce::XmlElement& r)
          { paramChild (r, "width")->removeAttribute ("value"); },
          false,
          nullptr },
        { "value with spaces", setValue ("amount", "  12.5 "), true, expectValue ("amount", 12.5f) },
        { "scientific value", setValue ("amount", "1e1"), true, expectValue ("amount", 10.0f) },
        { "upper-case exponent", setValue ("amount", "2.5E1"), true, expectValue ("amount", 25.0f) },
        { "negative value", setValue ("tilt", "-12.5"), true, expectValue ("tilt", -12.5f) },
        { "unit after value", setValue ("amount", "12.5dB"), false, nullptr },
        { "plus sign", setValue ("amount", "+3"), false, nullptr },
        { "empty value", setValue ("amount", ""), false, nullptr },
        { "hexadecimal", setValue ("amount", "0x10"), false, nullptr },
        { "nan", setValue ("amount", "nan"), false, nullptr },
        { "NaN", setValue ("amount", "NaN"), false, nullptr },
        { "inf", setValue ("amount", "inf"), false, nullptr },
        { "-Infinity", setValue ("amount", "-Infinity"), false, nullptr },
        { "too large for a float", setValue ("amount", "1e39"), false, nullptr },
        { "two points", setValue ("amount", "1.2.3"), false, nullptr },
        { "amount above range", setValue ("amount", "250"), true, expectValue ("amount", 100.0f) },
        { "low cut below range", setValue ("lowcut", "5"), true, expectValue ("lowcut", 20.0f) },
        { "mode above range", setValue ("mode", "9"), true, expectValue ("mode", 5.0f) },
        { "switch below range", setValue ("enabled", "-4"), true, expectValue ("enabled", 0.0f) },
        { "extra child and root attribute",
          [] (juce::XmlElement& r)
          {
              // Unknown content is no reason to refuse the state, but it must be gone when the
              // state is saved again.
              auto* extra = r.createNewChildElement ("PARAM");
              extra->setAttribute ("id", "freeze");
              extra->setAttribute ("value", "1");
              r.createNewChildElement ("NOTES")->setAttribute ("text", "hi");
              r.setAttribute ("junk", "x");
          },
          true,
          [] (VesperinProcessor& p)
          {
              const auto xml = stateXmlOf (p);
              EXPECT_EQ (xml->getNumChildElements(), static_cast<int> (numParameters));
              EXPECT_EQ (xml->getChildByAttribute ("id", "freeze"), nullptr);
              EXPECT_FALSE (xml->hasAttribute ("junk"));
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        auto xml = freshStateXml();
        paramChild (*xml, "amount")->setAttribute ("value", "44"); // so an accepted state shows
        c.edit (*xml);

        // A new target for each case, so no case sees what an earlier one left. Preset 5 moves it
        // off the defaults, so that values taken from a state that should be refused would show.
        VesperinProcessor target;
        target.loadPreset (5);
        const auto before = Snapshot::of (target);
        setState (target, wrapStateText (xml->toString (juce::XmlElement::TextFormat().singleLine()).toStdString()));

        if (c.accepted)
        {
            EXPECT_EQ (target.stateRevision.load(), before.revision + 1);
            EXPECT_TRUE (holdsValidState (target));
            if (c.check)
                c.check (target);
            else
                EXPECT_FLOAT_EQ (rawValue (target, "amount"), 44.0f);
        }
        else
        {
            EXPECT_TRUE (Snapshot::of (target) == before);
        }
    }
}

TEST_F (StateTest, EditorSettingsAreClampedAndMissingOnesKept)
{
    processor.editorWidth = 1200;
    processor.editorHeight = 700;
    processor.editorTheme = 2;
    processor.reducedMotion = true;
    processor.tooltips = false;

    // First load: all five settings are absent, so the processor must keep its own and not fall
    // back to the defaults.
    auto xml = freshStateXml();
    for (auto name : { "editorWidth", "editorHeight", "editorTheme", "reducedMotion", "tooltips" })
        xml->removeAttribute (name);
    restore (*xml);
    EXPECT_EQ (processor.stateRevision.load(), 1);
    EXPECT_EQ (processor.editorWidth.load(), 1200);
    EXPECT_EQ (processor.editorHeight.load(), 700);
    EXPECT_EQ (processor.editorTheme.load(), 2);
    EXPECT_TRUE (processor.reducedMotion.load());
    EXPECT_FALSE (processor.tooltips.load());

    // Second load: 5000 comes down to 1664, 100 goes up to 382 and -3 up to 0. The flags are
    // reversed to show that present ones are taken.
    xml->setAttribute ("editorWidth", 5000);
    xml->setAttribute ("editorHeight", 100);
    xml->setAttribute ("editorTheme", -3);
    xml->setAttribute ("reducedMotion", "0");
    xml->setAttribute ("tooltips", "1");
    restore (*xml);
    EXPECT_EQ (processor.editorWidth.load(), 1664);
    EXPECT_EQ (processor.editorHeight.load(), 382);
    EXPECT_EQ (processor.editorTheme.load(), 0);
    EXPECT_FALSE (processor.reducedMotion.load());
    EXPECT_TRUE (processor.tooltips.load());

    // Text that is no number reads as 0 and is then clamped.
    xml->setAttribute ("editorWidth", "wide");
    xml->setAttribute ("editorHeight", "1216");
    xml->setAttribute ("editorTheme", "9");
    restore (*xml);
    EXPECT_EQ (processor.editorWidth.load(), 640);
    EXPECT_EQ (processor.editorHeight.load(), 1216);
    EXPECT_EQ (processor.editorTheme.load(), 2);
    // Three loads, all accepted: a bad editor setting does not refuse the state, unlike a bad
    // parameter value.
    EXPECT_EQ (processor.stateRevision.load(), 3);
}

TEST_F (StateTest, RestoresThePresetIdentity)
{
    struct Case
    {
        const char* kind;
        juce::String name;
        juce::String expectedName;
        int expectedIndex;
        const char* expectedKind;
    };

    const juce::String longName = juce::String::repeatedString ("ab", 60);
    // Kind 1 names a factory preset and must match its name exactly, letter case included; the
    // index then follows from the name. Kind 2 names a user preset, whose name is cleaned first:
    // ../../etc/passwd loses its dots and slashes and becomes etcpasswd, the 120 characters of
    // longName are cut to 80, and !!! leaves nothing. An empty result, another kind or a factory
    // name without a match falls back to Custom with index -1 and kind 0.
    const std::vector<Case> cases {
        { "1", "Keys / Glass chamber", "Keys / Glass chamber", 3, "1" },
        { "1", "keys / glass chamber", "Custom", -1, "0" },
        { "1", "Atmosphere / Long night", "Atmosphere / Long night", 11, "1" },
        { "2", "My: Preset!", "My Preset", -1, "2" },
        { "2", "  ../../etc/passwd ", "etcpasswd", -1, "2" },
        { "2", "!!!", "Custom", -1, "0" },
        { "2", longName, longName.substring (0, 80), -1, "2" },
        { "0", "Keys / Glass chamber", "Custom", -1, "0" },
        { "7", "Keys / Glass chamber", "Custom", -1, "0" },
        { "factory", "Keys / Glass chamber", "Custom", -1, "0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name + " kind " + c.kind);
        auto xml = freshStateXml();
        xml->setAttribute ("presetKind", c.kind);
        xml->setAttribute ("presetName", c.name);
        // Preset 4 is the expected result of no case, so an identity that was simply left in place
        // is noticed.
        processor.loadPreset (4);
        restore (*xml);
        EXPECT_EQ (processor.getCurrentPresetName(), c.expectedName);
        EXPECT_EQ (processor.getCurrentPresetIndex(), c.expectedIndex);
        EXPECT_EQ (stateXmlOf (processor)->getStringAttribute ("presetKind"), c.expectedKind);
        // Even a restored kind 2 does not count as a selected user preset; its index is -1 too.
        EXPECT_FALSE (processor.isUserPresetSelected());
    }

    // Missing identity: "Custom".
    auto xml = freshStateXml();
    xml->removeAttribute ("presetKind");
    xml->removeAttribute ("presetName");
    processor.loadPreset (4);
    restore (*xml);
    EXPECT_EQ (processor.getCurrentPresetName(), "Custom");
    EXPECT_EQ (processor.getCurrentPresetIndex(), -1);
}

TEST_F (StateTest, PresetFileTreeChangesOnlyTheParameters)
{
    processor.loadPreset (2);
    processor.editorWidth = 1111;
    const auto before = Snapshot::of (processor);

    auto xml = freshStateXml();
    xml->removeAttribute ("presetKind");
    xml->setAttribute ("presetName", "Other");
    xml->setAttribute ("editorWidth", 700);
    paramChild (*xml, "decay")->setAttribute ("value", "9.5");

    // With false as the second argument, applyState takes the parameters alone: the name Other and
    // the width 700 in this tree must have no effect, and the revision stays as it was.
    EXPECT_TRUE (processor.applyState (juce::ValueTree::fromXml (*xml), false));
    EXPECT_FLOAT_EQ (rawValue (processor, "decay"), 9.5f);
    EXPECT_EQ (processor.editorWidth.load(), 1111);
    EXPECT_EQ (processor.getCurrentPresetName(), before.presetName);
    EXPECT_EQ (processor.getCurrentPresetIndex(), before.presetIndex);
    EXPECT_EQ (processor.stateRevision.load(), before.revision);

    xml->setTagName ("OTHER");
    EXPECT_FALSE (processor.applyState (juce::ValueTree::fromXml (*xml), true));
}

TEST_F (StateTest, BlobSizeLimits)
{
    const auto text = stateTextOf (processor);
    // wrapStateText adds 9 bytes, 8 of header and a closing zero, hence the 9 taken off the
    // padding. The size must be at least text.size() + 9, or the unsigned subtraction wraps to a
    // huge count.
    auto paddedBlob = [&text] (std::size_t size)
    {
        // JUCE's parser ignores what follows the document element.
        return wrapStateText (text + std::string (size - text.size() - 9, ' '));
    };

    VesperinProcessor target;
    const auto largest = paddedBlob (1048576);
    ASSERT_EQ (largest.size(), 1048576u);
    setState (target, largest);
    EXPECT_EQ (target.stateRevision.load(), 1);

    const auto tooLarge = paddedBlob (1048577);
    ASSERT_EQ (tooLarge.size(), 1048577u);
    const auto before = Snapshot::of (target);
    setState (target, tooLarge);
    EXPECT_TRUE (Snapshot::of (target) == before);

    // Sizes 0 and 1 do not reach the end of the header, 8 is the header with no text, and 9 adds a
    // single character. The data stays the accepted blob, so only the size argument is under test.
    for (int size : { 0, 1, 8, 9 })
    {
        target.setStateInformation (largest.data(), size);
        EXPECT_TRUE (Snapshot::of (target) == before) << size;
    }
    target.setStateInformation (largest.data(), -5);
    EXPECT_TRUE (Snapshot::of (target) == before);
}

TEST_F (StateTest, BlobsThatAreNoValidWrapperChangeNothing)
{
    const auto good = stateBlobOf (processor);
    const auto before = Snapshot::of (processor);

    // Overwrites bytes 4 to 7, the little-endian text length, and leaves the text as it is, so
    // header and content can disagree.
    auto withLength = [&good] (juce::uint32 length)
    {
        auto blob = good;
        const auto le = juce::ByteOrder::swapIfBigEndian (length);
        std::memcpy (blob.data() + 4, &le, 4);
        return blob;
    };

    // 0xffffffff is -1 as a signed 32-bit number and is refused like 0, whereas 0x7fffffff, the
    // largest positive one, is accepted at the end of the test. Length 20 and the half blob both
    // leave XML that breaks off.
    std::vector<std::string> blobs {
        std::string ("not a state at all"),
        withLength (0),
        withLength (0xffffffffu),
        withLength (20), // cuts the text short
        good.substr (0, good.size() / 2),
        wrapStateText ("<VESPERIN_STATE"),
        wrapStateText ("plain text"),
    };
    blobs.push_back (good);
    blobs.back()[0] ^= 0x20; // wrong magic number

    for (const auto& blob : blobs)
    {
        setState (processor, blob);
        EXPECT_TRUE (Snapshot::of (processor) == before);
    }

    // A length larger than the data reads what is there.
    setState (processor, withLength (0x7fffffffu));
    EXPECT_EQ (processor.stateRevision.load(), 1);
}

TEST_F (StateTest, HostileStatesChangeNothing)
{
    const auto valid = stateTextOf (processor);
    // The index of the first PARAM tag, just behind the > that ends the root tag. The search needs
    // the single-line text, where nothing stands between the two tags.
    const auto rootEnd = valid.find ("><PARAM") + 1;
    // The added elements sit inside the root and are closed properly, so the XML stays well
    // formed. Unknown children alone are accepted, as the NOTES case above shows, which leaves the
    // depth as the reason for refusal.
    auto nestedInside = [&valid, rootEnd] (int depth)
    {
        std::string opening, closing;
        for (int i = 0; i < depth; ++i)
        {
            opening += "<a>";
            closing += "</a>";
        }
        return std::string (valid).insert (rootEnd, opening + closing);
    };
    // Drops what stands before the root, since a document type must follow an XML declaration and
    // not precede it.
    const auto body = valid.substr (valid.find ("<VESPERIN_STATE"));
    auto repeated = [] (const std::string& piece, int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += piece;
        return text;
    };

    // Each of these crashed or hung the process before JUCE's parser was shielded.
    const std::vector<std::string> texts {
        nestedInside (5000),
        nestedInside (40000),
        "<!DOCTYPE VESPERIN_STATE [<!ELEMENT a b c d e f g h i j k l m n o p> <!ENTITY e \"<q>&e;</q>\">]>" + std::string (body).insert (body.find ("><PARAM") + 1, "&e;"),
        "<!DOCTYPE VESPERIN_STATE SYSTEM \"/dev/zero\">" + body,
        // A lead byte whose sequence swallows the closing quote: the nesting
        // that follows looks like an attribute value unless the bytes are checked.
        std::string (body).insert (body.find (' '), " a=\"\xe1\"b='\" >" + repeated ("<a>", 40000) + "'"),
    };

    processor.loadPreset (6);
    const auto before = Snapshot::of (processor);

    for (const auto& text : texts)
    {
        // Keeps the texts below the size limit, so that the refusal comes from their content.
        ASSERT_LT (text.size(), 1048576u);
        setState (processor, wrapStateText (text));
        EXPECT_TRUE (Snapshot::of (processor) == before) << text.substr (0, 120);
    }
}

TEST_F (StateTest, NonFiniteParameterIsSavedAsItsDefault)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    processor.parameters.getParameter ("decay")->setValueNotifyingHost (nan);
    processor.parameters.getParameter ("predelay")->setValueNotifyingHost (nan);
    processor.parameters.getParameter ("amount")->setValueNotifyingHost (nan);
    setParameter (processor, "width", 150.0f);
    ASSERT_TRUE (std::isnan (rawValue (processor, "decay"))) << "a host can store NaN";

    const auto xml = stateXmlOf (processor);
    for (auto* child : xml->getChildIterator())
        EXPECT_FALSE (child->getStringAttribute ("value").containsIgnoreCase ("nan")) << child->getStringAttribute ("id");

    VesperinProcessor restored;
    // Set away from its default, so that the default found later must have come from the saved
    // state.
    setParameter (restored, "decay", 20.0f);
    setState (restored, stateBlobOf (processor));
    EXPECT_EQ (restored.stateRevision.load(), 1);

    VesperinProcessor defaults;
    for (auto id : { "decay", "predelay", "amount" })
        EXPECT_EQ (rawValue (restored, id), rawValue (defaults, id)) << id;
    EXPECT_FLOAT_EQ (rawValue (restored, "width"), 150.0f);

    // The tail uses the defaults too: 2.4 s decay and 20 ms pre-delay.
    EXPECT_NEAR (processor.getTailLengthSeconds(), defaults.getTailLengthSeconds(), 1e-9);
    EXPECT_NEAR (processor.getTailLengthSeconds(), 8.74, 0.01);
}

TEST_F (StateTest, TailStaysWithinItsSpan)
{
    // Decay 30 with a pre-delay of 1000 gives 87 seconds; with both set to zero 2 seconds remain,
    // so the tail does not shrink to nothing.
    setParameter (processor, "decay", 30.0f);
    setParameter (processor, "predelay", 1000.0f);
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 87.0);
    setParameter (processor, "decay", 0.0f);
    setParameter (processor, "predelay", 0.0f);
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 2.0);
}

TEST_F (StateTest, FactoryPresetZeroHoldsTheParameterDefaults)
{
    std::array<float, numParameters> engineDefaults;
    // Copies the values as a plain run of floats, which works only while they are laid out in the
    // order of parameterIds. The loop below indexes both by the same i.
    std::memcpy (engineDefaults.data(), &factoryPresets[0].values, sizeof (engineDefaults));

    for (std::size_t i = 0; i < numParameters; ++i)
    {
        auto* parameter = processor.parameters.getParameter (parameterIds[i]);
        auto expected = parameter->convertFrom0to1 (parameter->getDefaultValue());
        // The preset values hold tilt and sensitivity on another scale than the parameters do: a
        // tilt of 10 corresponds to 1.2, and a sensitivity of 75 to (75 - 50) * 0.48 = 12.
        if (i == ParameterIndex::tilt)
            expected *= 0.12f;
        if (i == ParameterIndex::sensitivity)
            expected = (expected - 50.0f) * 0.48f;
        EXPECT_NEAR (engineDefaults[i], expected, 1e-5f) << parameterIds[i];
    }
}
} // namespace
