// What the constructor builds: every child's texts, tooltips, accessible
// titles, look-and-feel properties and switches, the control set, the
// overlays above everything else, and the look-and-feel reaching children
// that were added after the editor took it on.

#include "EditorTestSupport.h"

#include "twk/PropertyKeys.h"
#include "twk/Theme.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace editor::test;

// One row of expectations for a button. The text, name, tooltip and title are compared as they
// stand; icon and titleFace are compared with properties stored on the component.
struct ButtonCase
{
    // Takes the editor as an argument because the table is static and exists before any test has
    // built an editor.
    twk::ActionButton& (*get) (VesperinEditor&);
    const char* text;
    // Differs from the text in two rows: the button showing "On" is named "Unmask power", and the
    // one showing "Ctrl+K" is named "Commands".
    const char* name;
    const char* tooltip;
    bool toggles;
    // An empty string is an expectation too: the test then requires that the button has no title
    // set.
    const char* title;
    // Empty for a button that shows its text. The expected iconOnly flag has no column of its own
    // and is worked out from this one.
    const char* icon;
    bool titleFace;
};

// Builds a captureless lambda, which converts to the plain function pointer that ButtonCase::get
// needs. The name is undefined again after the table.
#define MEMBER(name) [] (VesperinEditor& e) -> twk::ActionButton& { return Access::name (e); }

// Rows are filled by position, so a new field in ButtonCase has to be added at the same place in
// every row. Text, name, tooltip and title are all strings, and swapping two of them still
// compiles.
const ButtonCase buttonCases[] = {
    { MEMBER (aboutButton), "Vesperin", "Vesperin", "About Vesperin: version, authorship and open-source license.", false, "About Vesperin", "", true },
    { MEMBER (previousPresetButton), "Previous preset", "Previous preset", "Load the previous preset.", false, "Previous preset", "prev", false },
    { MEMBER (nextPresetButton), "Next preset", "Next preset", "Load the next preset.", false, "Next preset", "next", false },
    { MEMBER (presetActionsButton), "Preset actions", "Preset actions", "Save, update, rename or delete a user preset.", false, "Preset actions", "menu", false },
    { MEMBER (resetButton), "Reset", "Reset", "Reset every audio control to its default value.", false, "", "reset", false },
    { MEMBER (helpButton), "Help", "Help", "Open the quick guide and keyboard shortcuts.", false, "Help and keyboard shortcuts", "help", false },
    { MEMBER (settingsButton), "Settings", "Settings", "Interface size, tooltips and reduced-motion preferences.", false, "", "settings", false },
    { MEMBER (bypassButton), "Bypass", "Bypass", "Listen to dry audio with a smooth bypass transition.", true, "", "", false },
    { MEMBER (soloButton), "Solo reverb", "Solo reverb", "Remove the dry signal and hear the reverb bus alone.", true, "Solo reverb", "", false },
    { MEMBER (unmaskPowerButton), "On", "Unmask power", "Enable dry-driven spectral unmasking on the reverb bus.", true, "Unmask enabled", "", false },
    { MEMBER (deltaButton), "Delta", "Delta", "Hear only the reverb removed by unmasking. Silent when unmasking is disabled.", true, "", "", false },
    { MEMBER (commandsButton), "Ctrl+K", "Commands", "Search presets, editable parameters, themes and actions.", false, "", "", false },
};

#undef MEMBER

// Runs the whole table against one editor. The checks are EXPECTs, so a wrong text on one button
// does not hide faults on the next, and the trace gives the button's name with each failure.
TEST (EditorConstruction, EveryButtonIsConfigured)
{
    EditorFixture fixture (false);
    auto& editor = *fixture.editor;

    for (const auto& c : buttonCases)
    {
        auto& button = c.get (editor);
        SCOPED_TRACE (c.name);

        EXPECT_EQ (button.getButtonText(), c.text);
        EXPECT_EQ (button.getName(), c.name);
        EXPECT_EQ (button.getTooltip(), c.tooltip);
        EXPECT_EQ (button.getClickingTogglesState(), c.toggles);
        EXPECT_EQ (button.getTitle(), c.title);
        EXPECT_TRUE (button.getWantsKeyboardFocus());
        // The buttons must be direct children of the canvas, not of the editor or of some group
        // between them.
        EXPECT_EQ (button.getParentComponent(), &Access::canvas (editor));
        EXPECT_TRUE (button.isVisible());

        // Icon buttons draw the icon alone; the others show their text.
        EXPECT_EQ (twk::stringProperty (button, twk::propertyKeys::icon), c.icon);
        // For example, "prev" on the previous-preset button requires iconOnly to be true, while
        // the empty icon of Bypass requires it to be false.
        EXPECT_EQ (twk::boolProperty (button, twk::propertyKeys::iconOnly), juce::String (c.icon).isNotEmpty());
        EXPECT_EQ (twk::boolProperty (button, twk::propertyKeys::title), c.titleFace);
    }
}

TEST (EditorConstruction, BoxesTogglesStatusLineAndControls)
{
    EditorFixture fixture (false);
    auto& editor = *fixture.editor;
    auto& canvas = Access::canvas (editor);

    // The editor itself stays out of keyboard focus; the canvas, which holds the controls, is the
    // container within which focus moves.
    EXPECT_FALSE (editor.getWantsKeyboardFocus());
    EXPECT_TRUE (canvas.isKeyboardFocusContainer());

    auto& presetBox = Access::presetBox (editor);
    EXPECT_EQ (presetBox.getName(), "Preset");
    EXPECT_EQ (presetBox.getTooltip(), "Original factory spaces and your saved Vesperin presets.");
    EXPECT_EQ (presetBox.getTextWhenNothingSelected(), "Custom");

    auto& modeBox = Access::modeBox (editor);
    EXPECT_EQ (modeBox.getName(), "Reverb mode");
    EXPECT_EQ (modeBox.getTooltip(), "Six distinct spaces, from close ambience to a long cathedral bloom.");
    const char* modes[] = { "Hall", "Chamber", "Room", "Plate", "Ambience", "Cathedral" };
    // Stops the test on a wrong count, since the loop below reads six items by index.
    ASSERT_EQ (modeBox.getNumItems(), 6);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (modeBox.getItemText (i), modes[i]);
        // Item IDs start at 1 because a JUCE combo box reserves ID 0 for no selection. Hall is
        // index 0 with ID 1, Cathedral index 5 with ID 6.
        EXPECT_EQ (modeBox.getItemId (i), i + 1);
    }

    // The box follows the mode parameter through its attachment.
    setParameter (fixture.processor, "mode", 5.0f);
    // The parameter value equals the item index, not the item ID: 5 selects Cathedral, whose ID is
    // 6.
    EXPECT_EQ (modeBox.getSelectedItemIndex(), 5);

    auto& reducedMotion = Access::reducedMotionToggle (editor);
    EXPECT_EQ (reducedMotion.getButtonText(), "Reduced motion");
    EXPECT_EQ (reducedMotion.getName(), "Reduced motion");
    EXPECT_EQ (reducedMotion.getTooltip(), "Update the spectrum less often, without animated interpolation. Audio is unchanged.");

    auto& tooltips = Access::tooltipsToggle (editor);
    EXPECT_EQ (tooltips.getButtonText(), "Show tooltips");
    EXPECT_EQ (tooltips.getName(), "Show tooltips");
    EXPECT_EQ (tooltips.getTooltip(), "");

    const auto statusFont = Access::statusLabel (editor).getFont();
    EXPECT_FLOAT_EQ (statusFont.getHeight(), 12.0f);
    EXPECT_FALSE (statusFont.isBold());
    EXPECT_FALSE (statusFont.isItalic());

    // The eleven controls in their fixed order, on the right parameters.
    const struct
    {
        const char* id;
        const char* name;
        const char* description;
        bool secondary;
    } controls[] = {
        { "amount", "Reverb", "Additive reverb level. Dry stays at unity. 50% gives -6 dB wet gain; 100% gives 0 dB.", false },
        { "decay", "Decay", "Set the nominal time for the reverberant field to decay by 60 dB.", false },
        { "predelay", "Pre-delay", "Separate the original sound from the start of the reverb.", false },
        { "width", "Width", "Set the stereo width of the wet field. 0% is mono; 100% is the native stereo image.", false },
        { "tilt", "Tone", "Tilt the wet spectrum around its tonal centre: negative is darker; positive is brighter.", false },
        { "lowcut", "Low cut / 24 dB", "Remove low frequencies from the reverb with a 24 dB-per-octave high-pass filter.", false },
        { "highcut", "High cut / 24 dB", "Remove high frequencies from the reverb with a 24 dB-per-octave low-pass filter.", false },
        { "unmask", "Unmask", "Reduce wet energy at frequencies occupied by the dry source.", true },
        { "sensitivity", "Sensitivity", "Set how readily the dry spectrum triggers frequency-dependent reduction.", true },
        { "attack", "Attack", "Set how quickly spectral reduction reacts to dry energy.", true },
        { "release", "Release", "Set how smoothly reduction returns to zero when the dry source clears.", true },
    };

    // Guards the loop below, which uses one index for both the table and the editor's controls. A
    // control added to the editor therefore needs a row here, at its place in the order.
    ASSERT_EQ (Access::numControls (editor), std::size (controls));

    for (size_t i = 0; i < std::size (controls); ++i)
    {
        auto& control = Access::control (editor, i);
        SCOPED_TRACE (controls[i].id);
        EXPECT_EQ (control.slider.getComponentID(), controls[i].id);
        EXPECT_EQ (control.label.getText(), controls[i].name);
        EXPECT_EQ (control.slider.getDescription(), controls[i].description);
        // Expected only on the last four rows: unmask, sensitivity, attack and release.
        EXPECT_EQ (twk::boolProperty (control.slider, twk::propertyKeys::secondary), controls[i].secondary);
        EXPECT_EQ (control.getParentComponent(), &canvas);
    }

    // The spectrum's handles are bound and shown.
    EXPECT_TRUE (Access::spectrum (editor).lowCutHandle.isVisible());
    EXPECT_TRUE (Access::spectrum (editor).highCutHandle.isVisible());

    // The overlays lie above every other child, the palette topmost, hidden.
    const auto count = canvas.getNumChildComponents();
    // Keeps count - 2 from going negative. In JUCE a higher child index lies nearer the front, so
    // the last child is the topmost.
    ASSERT_GE (count, 2);
    EXPECT_EQ (canvas.getChildComponent (count - 2), &Access::dialog (editor));
    EXPECT_EQ (canvas.getChildComponent (count - 1), &Access::commands (editor));
    EXPECT_FALSE (Access::dialog (editor).isVisible());
    EXPECT_FALSE (Access::commands (editor).isVisible());
}

//==============================================================================
/** The slider's value box: the one label child of the slider. */
juce::Label* valueBoxOf (juce::Slider& slider)
{
    // Looks at direct children only and takes the first label.
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;

    // Callers must check for null; expectChildrenInCurrentTheme does so before it reads the font.
    return nullptr;
}

/** The label a combo box shows its text in. */
juce::Label* textLabelOf (juce::ComboBox& box)
{
    for (auto* child : box.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;

    return nullptr;
}

/** Children that copy fonts and colours when they are built (value boxes,
    the combo boxes' labels, the controls' names) hold those of the editor's
    look-and-feel in its current theme, not of whatever was in effect when
    they were made. */
void expectChildrenInCurrentTheme (VesperinEditor& editor)
{
    // The theme goes into the trace because one test calls this helper several times. A failed
    // ASSERT in here leaves only the helper, so the calling test goes on to its next theme.
    auto& lookAndFeel = Access::lookAndFeel (editor);
    SCOPED_TRACE ("theme " + std::to_string (lookAndFeel.theme));

    for (size_t i = 0; i < Access::numControls (editor); ++i)
    {
        auto& control = Access::control (editor, i);
        SCOPED_TRACE ("control " + std::to_string (i));

        auto* box = valueBoxOf (control.slider);
        ASSERT_NE (box, nullptr);
        // A reference box made now, under the current theme. The existing box must match it, which
        // avoids writing fonts and colours into the test. The caller owns the returned label,
        // hence the unique_ptr.
        const std::unique_ptr<juce::Label> fresh (lookAndFeel.createSliderTextBox (control.slider));

        EXPECT_EQ (box->getFont(), fresh->getFont());
        // The TextEditor colours matter while a value is being typed, when an editor takes the
        // place of the label's text.
        const int colourIds[] = { juce::Label::textColourId, juce::Label::backgroundColourId, juce::TextEditor::backgroundColourId, juce::TextEditor::textColourId, juce::TextEditor::outlineColourId };
        for (auto id : colourIds)
            EXPECT_EQ (box->findColour (id), fresh->findColour (id)) << "colour id " << id;

        EXPECT_EQ (control.label.findColour (juce::Label::textColourId), lookAndFeel.findColour (juce::Label::textColourId));
    }

    for (auto* combo : { &Access::presetBox (editor), &Access::modeBox (editor) })
    {
        auto* label = textLabelOf (*combo);
        ASSERT_NE (label, nullptr);
        // The label inside a combo box must carry the combo box's text colour, not the general
        // label text colour.
        EXPECT_EQ (label->findColour (juce::Label::textColourId), lookAndFeel.findColour (juce::ComboBox::textColourId)) << combo->getName();
    }

    // themeColour is given a role but no theme, so the scope supplies the editor's current one for
    // the check below.
    const twk::ScopedTheme scoped (lookAndFeel.theme);
    EXPECT_EQ (Access::statusLabel (editor).findColour (juce::Label::textColourId), twk::themeColour (twk::ColourRole::muted));
}

// Goes through all the ways a child could keep old colours: construction under a stored theme, a
// switch in the normal layout, value boxes rebuilt by a layout change, and a switch while compact.
TEST (EditorConstruction, ChildrenTakeTheStoredThemeAndFollowEverySwitch)
{
    EditorFixture fixture (false);
    // The fixture's first editor was built before the stored theme changed. It is destroyed so
    // that a second one can be built on the same processor.
    fixture.editor.reset();

    // The children are built before the stored theme is applied; they must
    // not keep the start theme's value boxes and label colours.
    fixture.processor.editorTheme = 2;
    fixture.create (false);
    auto& editor = *fixture.editor;
    // Needed because the helper compares children with whatever theme the look-and-feel holds.
    // Without this check it would also pass if the stored theme had been ignored.
    ASSERT_EQ (Access::lookAndFeel (editor).theme, 2);
    expectChildrenInCurrentTheme (editor);

    editor.applyTheme (1);
    expectChildrenInCurrentTheme (editor);

    // Width and tone rebuild their value boxes when the layout turns compact.
    editor.setSize (832, 496);
    // Still theme 1: the height of 496 makes the layout compact, and the rebuilt boxes must take
    // the current theme rather than the stored theme 2.
    expectChildrenInCurrentTheme (editor);

    editor.applyTheme (0);
    expectChildrenInCurrentTheme (editor);
}
} // namespace
