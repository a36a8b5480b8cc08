/*
 * Pins down what a host sees of the processor's parameters: order, ids, names, units, ranges,
 * skews and defaults, on which saved automation depends. The main test walks a table in step with
 * the processor's own list. The others check skewed defaults on the host's 0 to 1 scale, the mode
 * choices, rounding to the step and the absence of groups.
 */
#include "VesperinProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Numbers are in the parameter's own unit, not on the 0 to 1 scale. Range, step and skew are
// compared exactly, so they must be the same floats as in the layout.
struct ParameterRow
{
    const char* id;
    const char* name;
    float start, end, step, defaultValue, skew;
    const char* label;
};

// Host order. Choice and switches carry the range the framework gives them.
const ParameterRow table[] = {
    { "mode", "Reverb mode", 0.0f, 5.0f, 1.0f, 0.0f, 1.0f, "" },
    { "amount", "Reverb amount", 0.0f, 100.0f, 0.1f, 35.0f, 1.0f, "%" },
    { "predelay", "Pre-delay", 0.0f, 1000.0f, 0.1f, 20.0f, 0.5f, "ms" },
    { "decay", "Decay", 0.0f, 30.0f, 0.01f, 2.4f, 0.35f, "s" },
    { "width", "Stereo width", 0.0f, 200.0f, 0.1f, 100.0f, 1.0f, "%" },
    { "tilt", "Tonal tilt", -100.0f, 100.0f, 0.1f, 0.0f, 1.0f, "%" },
    { "lowcut", "Low cut", 20.0f, 20000.0f, 1.0f, 80.0f, 0.25f, "Hz" },
    { "highcut", "High cut", 20.0f, 20000.0f, 1.0f, 18000.0f, 0.25f, "Hz" },
    { "unmask", "Unmask amount", 0.0f, 100.0f, 0.1f, 50.0f, 1.0f, "%" },
    { "attack", "Unmask attack", 0.0f, 1000.0f, 0.1f, 20.0f, 0.4f, "ms" },
    { "release", "Unmask release", 0.0f, 2000.0f, 1.0f, 250.0f, 0.4f, "ms" },
    { "sensitivity", "Unmask sensitivity", 0.0f, 100.0f, 0.1f, 50.0f, 1.0f, "%" },
    { "enabled", "Unmask enabled", 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, "" },
    { "solo", "Solo reverb", 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, "" },
    { "delta", "Delta audition", 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, "" },
    { "bypass", "Bypass", 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, "" },
};

class ParameterLayoutTest : public ::testing::Test
{
protected:
    // Declared before the processor because members are built in this order and destroyed in
    // reverse, which keeps JUCE's message manager alive for as long as the processor.
    juce::ScopedJuceInitialiser_GUI juce;
    VesperinProcessor processor;

    // The id must be one from the table, since getParameter returns null for an unknown one.
    juce::RangedAudioParameter& parameter (const char* id) { return *processor.parameters.getParameter (id); }
};
} // namespace

TEST_F (ParameterLayoutTest, HostSeesSixteenParametersAsTabled)
{
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), 16);
    // The loop uses one index for the host's list, table and parameterIds. These two assertions
    // stop the test before that index could run past the end of the shorter one.
    ASSERT_EQ (std::size (table), parameterIds.size());

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& row = table[i];
        SCOPED_TRACE (row.id);
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (p, nullptr);

        EXPECT_EQ (p->getParameterIndex(), i);
        EXPECT_EQ (p->getParameterID(), row.id);
        EXPECT_STREQ (parameterIds[static_cast<size_t> (i)], row.id);
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_EQ (p->getName (100), row.name);
        EXPECT_EQ (p->getLabel(), row.label);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
        EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter);

        const auto& range = p->getNormalisableRange();
        EXPECT_EQ (range.start, row.start);
        EXPECT_EQ (range.end, row.end);
        EXPECT_EQ (range.interval, row.step);
        EXPECT_EQ (range.skew, row.skew);
        EXPECT_FALSE (range.symmetricSkew);
        // The framework holds values on the step grid, so 2.4 s reads back one float step away.
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getDefaultValue()), row.defaultValue);
        // A new processor holds every parameter at its default.
        EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (row.id)->load(), row.defaultValue);
    }

    // Index 15 is "bypass", the table's last row. The host must get that same object, so its
    // bypass control and the listed parameter are one.
    EXPECT_EQ (processor.getBypassParameter(), parameters[15]);
    EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (parameters[0]), nullptr);
    // Indices 1 to 11 run from "amount" to "sensitivity", and 12 to 15 are the switches from
    // "enabled" to "bypass".
    for (int i = 1; i <= 11; ++i)
        EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (parameters[i]), nullptr) << i;
    for (int i = 12; i <= 15; ++i)
        EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (parameters[i]), nullptr) << i;
}

TEST_F (ParameterLayoutTest, SkewedDefaultsSitWhereTheHostExpectsThem)
{
    // The host's value is the linear proportion raised to the skew. For 80 Hz that is (80 - 20) /
    // 19980 = 0.0030, and to the power 0.25 it gives 0.234.
    EXPECT_NEAR (parameter ("lowcut").getDefaultValue(), 0.234f, 0.001f);
    EXPECT_NEAR (parameter ("decay").getDefaultValue(), 0.413f, 0.001f);
    EXPECT_NEAR (parameter ("predelay").getDefaultValue(), 0.141f, 0.001f);
}

TEST_F (ParameterLayoutTest, ModeHasSixChoicesEndingInCathedral)
{
    auto& mode = dynamic_cast<juce::AudioParameterChoice&> (parameter ("mode"));
    EXPECT_EQ (mode.choices, (juce::StringArray { "Hall", "Chamber", "Room", "Plate", "Ambience", "Cathedral" }));
    // The cast reaches getNumSteps through the base class, where it is public;
    // AudioParameterChoice overrides it as private.
    EXPECT_EQ (static_cast<juce::AudioProcessorParameter&> (mode).getNumSteps(), 6);
    // The range is 0 to 5, so 1.0 selects index 5, the last of six. The raw value holds that
    // index, not the fraction.
    mode.setValueNotifyingHost (1.0f);
    EXPECT_EQ (mode.getCurrentChoiceName(), "Cathedral");
    EXPECT_EQ (processor.parameters.getRawParameterValue ("mode")->load(), 5.0f);
}

TEST_F (ParameterLayoutTest, ValuesStayOnTheirGrid)
{
    auto& release = parameter ("release");
    // 2500 ms lies beyond the end of the range, so the round trip comes back clamped to 2000.
    EXPECT_EQ (release.convertFrom0to1 (release.convertTo0to1 (2500.0f)), 2000.0f);
    release.setValueNotifyingHost (1.0f);
    EXPECT_EQ (processor.parameters.getRawParameterValue ("release")->load(), 2000.0f);

    for (const char* id : { "lowcut", "highcut" })
    {
        auto& p = parameter (id);
        // 1234.4 Hz is off the 1 Hz step. It must come back as exactly 1234 although it passes
        // through the skewed 0 to 1 scale as a float.
        p.setValueNotifyingHost (p.convertTo0to1 (1234.4f));
        EXPECT_EQ (processor.parameters.getRawParameterValue (id)->load(), 1234.0f) << id;
    }
}

TEST_F (ParameterLayoutTest, LayoutHasNoGroups)
{
    EXPECT_EQ (processor.getParameterTree().getSubgroups (false).size(), 0);
}
