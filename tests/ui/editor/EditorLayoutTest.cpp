// The window layout at the listed sizes and at the narrow and compact
// thresholds: every child's bounds as the editor places it.

#include "EditorTestSupport.h"

#include "twk/PropertyKeys.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace editor::test;
using Getter = juce::Component& (*) (VesperinEditor&);

// Returns the base class so that controls, buttons and overlays fit the same Getter type. The
// named functions below exist because a plain function pointer cannot carry an index.
juce::Component& control (VesperinEditor& e, size_t index) { return Access::control (e, index); }

// Control indices, in the editor's creation order.
juce::Component& amount (VesperinEditor& e) { return control (e, 0); }
// These indices must follow the editor's order. The EditorConstruction test checks the same order
// by slider ID, so a reordering shows up there under the control's ID and here as misplaced
// bounds.
juce::Component& decay (VesperinEditor& e) { return control (e, 1); }
juce::Component& predelay (VesperinEditor& e) { return control (e, 2); }
// Width and tilt, indices 3 and 4, are the two controls whose presentation changes with the
// compact layout; the tests below address them by these numbers.
juce::Component& width (VesperinEditor& e) { return control (e, 3); }
juce::Component& tilt (VesperinEditor& e) { return control (e, 4); }
juce::Component& lowCut (VesperinEditor& e) { return control (e, 5); }
juce::Component& highCut (VesperinEditor& e) { return control (e, 6); }
juce::Component& unmask (VesperinEditor& e) { return control (e, 7); }
juce::Component& sensitivity (VesperinEditor& e) { return control (e, 8); }
juce::Component& attack (VesperinEditor& e) { return control (e, 9); }
juce::Component& release (VesperinEditor& e) { return control (e, 10); }

// One child's expected place at one window size.
struct Placement
{
    // Used only in the failure message, beside the window size.
    const char* what;
    Getter get;
    // Relative to the child's parent, as getBounds reports it, and in whole pixels, so a changed
    // rounding in the layout shows up as a failure.
    juce::Rectangle<int> bounds;
};

// One window size with all that is expected of it.
struct LayoutCase
{
    int width, height;
    // Does not simply scale with the window: widths 640, 779 and 780 all expect 172, and 1664
    // expects 236, only 8 more than 1040 does.
    int leftColumnWidth;
    // Two independent switches: compact depends on the height and narrow on the width. The 832 x
    // 496 case is compact without being narrow.
    bool compact, narrow;
    // Need not name every child; one left out is not checked for position at that size. The two
    // threshold cases list only a few whose bounds tell the layouts apart.
    std::vector<Placement> placements;
};

// Getters for members (function pointers keep the table plain).
#define MEMBER(name) [] (VesperinEditor& e) -> juce::Component& { return Access::name (e); }

// The numbers depend on each other. At 1040 the top row leaves 4 pixels between neighbours: the
// preset box starts at 216 and is 392 wide, so it ends at 608 and the next button starts at 612.
// Help ends at 1024, 16 short of the edge. The preset box takes up extra width: 624 more pixels of
// window turn its 392 into 1016. In the compact layout, low cut, pre-delay, decay and high cut
// share the strip under the spectrum: at 640 its 440 pixels give 110 each.
const std::vector<LayoutCase> layoutCases = {
    { 1040, 620, 228, false, false, {
                                        { "about", MEMBER (aboutButton), { 10, 6, 164, 37 } },
                                        { "previous", MEMBER (previousPresetButton), { 180, 8, 32, 34 } },
                                        { "preset box", MEMBER (presetBox), { 216, 8, 392, 34 } },
                                        { "next", MEMBER (nextPresetButton), { 612, 8, 32, 34 } },
                                        { "preset actions", MEMBER (presetActionsButton), { 648, 8, 32, 34 } },
                                        { "solo", MEMBER (soloButton), { 684, 8, 95, 34 } },
                                        { "bypass", MEMBER (bypassButton), { 783, 8, 65, 34 } },
                                        { "reset", MEMBER (resetButton), { 852, 8, 32, 34 } },
                                        { "commands", MEMBER (commandsButton), { 888, 8, 64, 34 } },
                                        { "settings", MEMBER (settingsButton), { 956, 8, 32, 34 } },
                                        { "help", MEMBER (helpButton), { 992, 8, 32, 34 } },
                                        { "mode box", MEMBER (modeBox), { 20, 65, 198, 32 } },
                                        { "amount", amount, { 15, 102, 208, 230 } },
                                        { "width", width, { 23, 350, 192, 57 } },
                                        { "tilt", tilt, { 23, 412, 192, 57 } },
                                        { "spectrum", MEMBER (spectrum), { 244, 133, 784, 317 } },
                                        { "pre-delay", predelay, { 254, 65, 93, 52 } },
                                        { "decay", decay, { 350, 65, 93, 52 } },
                                        { "low cut", lowCut, { 244, 454, 128, 52 } },
                                        { "high cut", highCut, { 900, 454, 128, 52 } },
                                        { "unmask", unmask, { 23, 520, 332, 57 } },
                                        { "attack", attack, { 367, 521, 167, 54 } },
                                        { "release", release, { 539, 521, 167, 54 } },
                                        { "sensitivity", sensitivity, { 711, 521, 167, 54 } },
                                        { "unmask power", MEMBER (unmaskPowerButton), { 892, 531, 60, 34 } },
                                        { "delta", MEMBER (deltaButton), { 958, 531, 59, 34 } },
                                        { "status line", MEMBER (statusLabel), { 14, 588, 736, 32 } },
                                        { "tooltips toggle", MEMBER (tooltipsToggle), { 754, 588, 123, 32 } },
                                        { "reduced-motion toggle", MEMBER (reducedMotionToggle), { 883, 588, 145, 32 } },
                                        { "canvas", MEMBER (canvas), { 0, 0, 1040, 620 } },
                                        { "dialog", MEMBER (dialog), { 0, 0, 1040, 620 } },
                                        { "commands palette", MEMBER (commands), { 0, 0, 1040, 620 } },
                                    } },
    { 640, 382, 172, true, true, {
                                     { "about", MEMBER (aboutButton), { 10, 6, 127, 37 } },
                                     { "previous", MEMBER (previousPresetButton), { 143, 8, 32, 34 } },
                                     { "preset box", MEMBER (presetBox), { 179, 8, 121, 34 } },
                                     { "solo", MEMBER (soloButton), { 376, 8, 71, 34 } },
                                     { "settings", MEMBER (settingsButton), { 556, 8, 32, 34 } },
                                     { "help", MEMBER (helpButton), { 592, 8, 32, 34 } },
                                     { "mode box", MEMBER (modeBox), { 20, 65, 142, 32 } },
                                     { "amount", amount, { 45, 102, 92, 114 } },
                                     { "width", width, { 14, 215, 77, 51 } },
                                     { "tilt", tilt, { 91, 215, 77, 51 } },
                                     { "spectrum", MEMBER (spectrum), { 188, 57, 440, 155 } },
                                     { "low cut", lowCut, { 188, 216, 110, 52 } },
                                     { "pre-delay", predelay, { 298, 216, 110, 52 } },
                                     { "decay", decay, { 408, 216, 110, 52 } },
                                     { "high cut", highCut, { 518, 216, 110, 52 } },
                                     { "unmask", unmask, { 23, 282, 172, 57 } },
                                     { "status line", MEMBER (statusLabel), { 14, 350, 336, 32 } },
                                     { "dialog", MEMBER (dialog), { 0, 0, 640, 382 } },
                                 } },
    { 832, 496, 183, true, false, {
                                      { "about", MEMBER (aboutButton), { 10, 6, 164, 37 } },
                                      { "preset box", MEMBER (presetBox), { 216, 8, 184, 34 } },
                                      { "commands", MEMBER (commandsButton), { 680, 8, 64, 34 } },
                                      { "help", MEMBER (helpButton), { 784, 8, 32, 34 } },
                                      { "amount", amount, { 15, 102, 163, 185 } },
                                      { "width", width, { 14, 329, 82, 51 } },
                                      { "tilt", tilt, { 96, 329, 82, 51 } },
                                      { "spectrum", MEMBER (spectrum), { 199, 57, 621, 269 } },
                                      { "low cut", lowCut, { 199, 330, 155, 52 } },
                                      { "pre-delay", predelay, { 354, 330, 155, 52 } },
                                      { "decay", decay, { 509, 330, 155, 52 } },
                                      { "high cut", highCut, { 665, 330, 155, 52 } },
                                      { "unmask", unmask, { 23, 396, 250, 57 } },
                                      { "attack", attack, { 285, 397, 126, 54 } },
                                      { "release", release, { 416, 397, 126, 54 } },
                                      { "sensitivity", sensitivity, { 547, 397, 126, 54 } },
                                      { "unmask power", MEMBER (unmaskPowerButton), { 684, 407, 60, 34 } },
                                      { "delta", MEMBER (deltaButton), { 750, 407, 59, 34 } },
                                      { "reduced-motion toggle", MEMBER (reducedMotionToggle), { 675, 464, 145, 32 } },
                                  } },
    { 1664, 992, 236, false, false, {
                                        { "preset box", MEMBER (presetBox), { 216, 8, 1016, 34 } },
                                        { "help", MEMBER (helpButton), { 1616, 8, 32, 34 } },
                                        { "mode box", MEMBER (modeBox), { 20, 65, 206, 32 } },
                                        { "amount", amount, { 15, 102, 216, 238 } },
                                        { "width", width, { 23, 358, 200, 57 } },
                                        { "tilt", tilt, { 23, 420, 200, 57 } },
                                        { "spectrum", MEMBER (spectrum), { 252, 133, 1400, 689 } },
                                        { "pre-delay", predelay, { 262, 65, 93, 52 } },
                                        { "decay", decay, { 358, 65, 93, 52 } },
                                        { "low cut", lowCut, { 252, 826, 128, 52 } },
                                        { "high cut", highCut, { 1524, 826, 128, 52 } },
                                        { "unmask", unmask, { 23, 892, 582, 57 } },
                                        { "sensitivity", sensitivity, { 1211, 893, 292, 54 } },
                                        { "delta", MEMBER (deltaButton), { 1582, 903, 59, 34 } },
                                        { "status line", MEMBER (statusLabel), { 14, 960, 1360, 32 } },
                                    } },
    // Thresholds: 780 wide is not narrow, 779 is; 500 high is not compact, 499 is.
    { 780, 500, 172, false, false, {
                                       { "about", MEMBER (aboutButton), { 10, 6, 164, 37 } },
                                       { "commands", MEMBER (commandsButton), { 628, 8, 64, 34 } },
                                       { "pre-delay", predelay, { 198, 65, 93, 52 } },
                                   } },
    { 779, 499, 172, true, true, {
                                     { "about", MEMBER (aboutButton), { 10, 6, 127, 37 } },
                                     { "help", MEMBER (helpButton), { 731, 8, 32, 34 } },
                                     { "pre-delay", predelay, { 332, 333, 144, 52 } },
                                 } },
};

#undef MEMBER

// Holds no state; it only ties the test to its parameter type. Each case builds its own editor, so
// no size inherits bounds or presentations from the one before it.
class EditorLayout : public ::testing::TestWithParam<LayoutCase>
{
};

// Resizes a new editor to the case's size, then checks the layout's switches, the listed bounds,
// the texts and presentations that depend on the size, and finally the size stored in the
// processor.
TEST_P (EditorLayout, PlacesEveryChildForTheSize)
{
    const auto& layout = GetParam();
    EditorFixture fixture (false);
    auto& editor = *fixture.editor;

    // JUCE calls resized() from within setSize when the size changes, so the children are already
    // placed when the checks below run.
    editor.setSize (layout.width, layout.height);
    // Stops here if the editor did not take the requested size, since each comparison of bounds
    // below would then fail without saying why.
    ASSERT_EQ (editor.getWidth(), layout.width);
    ASSERT_EQ (editor.getHeight(), layout.height);

    EXPECT_EQ (Access::leftColumnWidth (editor), layout.leftColumnWidth);
    // Narrow has no such direct check; it is judged further down by the commands button and the
    // solo text.
    EXPECT_EQ (Access::compactLayout (editor), layout.compact);

    // EXPECT lets the loop run on, so one run reports all misplaced children of this size. The
    // message names the child, which the rectangles alone would not.
    for (const auto& placement : layout.placements)
        EXPECT_EQ (placement.get (editor).getBounds(), placement.bounds) << placement.what << " at " << layout.width << " x " << layout.height;

    // Narrow drops the commands button and shortens the solo text.
    EXPECT_EQ (Access::commandsButton (editor).isVisible(), ! layout.narrow);
    // The short text goes with a smaller button: solo is 71 wide at 640 and 95 at 1040.
    EXPECT_EQ (Access::soloButton (editor).getButtonText(), layout.narrow ? "Solo" : "Solo reverb");
    // The name must stay the full one at all sizes, even while the button shows only "Solo".
    EXPECT_EQ (Access::soloButton (editor).getName(), "Solo reverb");

    // Width and tone become number fields in the compact layout.
    const auto expected = layout.compact ? twk::ParameterControl::numeric : twk::ParameterControl::horizontal;
    // Indices 3 and 4 are width and tilt, as in the getters at the top.
    for (size_t index : { size_t { 3 }, size_t { 4 } })
    {
        auto& c = Access::control (editor, index);
        EXPECT_EQ (c.presentation, expected);
        // The choice is kept twice, as the control's own field and by name in the slider's
        // properties, and both must change together.
        EXPECT_EQ (c.slider.getProperties()[twk::propertyKeys::presentation].toString(), twk::ParameterControl::presentationName (expected));
    }

    // The layout is what the processor keeps.
    EXPECT_EQ (fixture.processor.editorWidth.load(), layout.width);
    // Read from the processor, which outlives the editor, so that an editor opened later can start
    // from this size.
    EXPECT_EQ (fixture.processor.editorHeight.load(), layout.height);
}

// The size becomes the test's name, such as W1040xH620. GoogleTest requires these names to be
// unique, so two cases of the same size cannot both be in the table without adding something to
// the name.
INSTANTIATE_TEST_SUITE_P (Sizes, EditorLayout, ::testing::ValuesIn (layoutCases), [] (const auto& info)
                          { return "W" + std::to_string (info.param.width) + "xH" + std::to_string (info.param.height); });

// The size cases each start from a new editor; this test covers what one editor carries over from
// one layout to the next.
TEST (EditorLayoutChanges, CompactAndBackRestoresBarsAndKeepsOtherPresentations)
{
    EditorFixture fixture (false);
    auto& editor = *fixture.editor;

    // Presentation values by control index. The 2 at indices 3 and 4 is the horizontal bar that
    // the size cases expect outside the compact layout. Index 7, unmask, has it too, but is not
    // expected to become a number field when compact.
    const int expectedAfterConstruction[] = { 0, 4, 4, 2, 2, 4, 4, 2, 4, 4, 4 };
    ASSERT_EQ (Access::numControls (editor), std::size (expectedAfterConstruction));

    // Checked before any resize, so that a failure in the second loop can be put down to the
    // layout changes and not to the construction.
    for (size_t i = 0; i < Access::numControls (editor); ++i)
        EXPECT_EQ (Access::control (editor, i).presentation, expectedAfterConstruction[i]) << "control " << i;

    // Into the compact layout, as 496 is below 500, and straight back out. Nothing is checked in
    // between because the 832 x 496 case covers that state.
    editor.setSize (832, 496);
    editor.setSize (1040, 620);

    // All eleven are compared, not just width and tilt, to catch a change back that resets
    // controls it should leave alone.
    for (size_t i = 0; i < Access::numControls (editor); ++i)
        EXPECT_EQ (Access::control (editor, i).presentation, expectedAfterConstruction[i]) << "control " << i;

    // When narrow, the hidden commands button keeps its former bounds.
    editor.setSize (700, 620);
    // 700 is below the narrow threshold of 780, while the height of 620 keeps the layout from
    // being compact, so only the narrow switch is at work.
    EXPECT_FALSE (Access::commandsButton (editor).isVisible());
    // These are the bounds from 1040 x 620. An x of 888 lies outside a window 700 wide, which
    // shows that the narrow layout skips the hidden button instead of placing it.
    EXPECT_EQ (Access::commandsButton (editor).getBounds(), juce::Rectangle<int> (888, 8, 64, 34));
}
} // namespace
