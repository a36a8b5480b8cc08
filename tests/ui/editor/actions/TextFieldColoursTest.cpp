// Every text field the editor shows (a value box opened for typing, the
// dialog's name field, the palette's search field) draws ink text on the field
// colour with an accent caret and highlight, in every theme and however the
// theme was chosen: at start, switched before the field opens, or switched
// while it is open. Checked on the pixels of the drawn field.

#include "ActionsTestSupport.h"

#include "twk/Theme.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace editor::actions::test;
using twk::ColourRole;

const char* const themeNames[] = { "midnight", "porcelain", "high-contrast" };

juce::Colour role (ColourRole r, int theme)
{
    const twk::ScopedTheme scope (theme);
    return twk::themeColour (r);
}

int distance (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()) });
}

// Contrast ratio of two colours as readability guidelines define it.
double contrast (juce::Colour a, juce::Colour b)
{
    const auto luminance = [] (juce::Colour c)
    {
        const auto channel = [] (juce::uint8 v)
        {
            const auto s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
    };
    const auto la = luminance (a), lb = luminance (b);
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

juce::Colour closestTo (const juce::Image& image, juce::Colour target)
{
    auto best = image.getPixelAt (0, 0);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const auto c = image.getPixelAt (x, y); distance (c, target) < distance (best, target))
                best = c;

    return best;
}

juce::CaretComponent* findCaret (juce::Component& component)
{
    for (auto* child : component.getChildren())
    {
        if (auto* caret = dynamic_cast<juce::CaretComponent*> (child))
            return caret;

        if (auto* caret = findCaret (*child))
            return caret;
    }

    return nullptr;
}

// The value box's editor while the box is open for typing.
juce::TextEditor* valueBoxEditor (twk::ParameterControl& control)
{
    for (auto* child : control.slider.getChildren())
        if (auto* box = dynamic_cast<juce::Label*> (child))
            if (auto* field = box->getCurrentTextEditor())
                return field;

    return nullptr;
}

class TextFieldColours : public ActionsTest
{
protected:
    struct Field
    {
        const char* name;
        std::function<juce::TextEditor*()> open;
        std::function<void()> close;
    };

    std::vector<Field> fields()
    {
        const auto valueBox = [this] (const char* name, size_t index)
        {
            return Field { name, [this, index]
                           {
                               auto& control = Access::control (editor(), index);
                               control.slider.grabKeyboardFocus();
                               control.slider.showTextBox();
                               return valueBoxEditor (control); },
                           [this, index]
                           { Access::control (editor(), index).slider.hideTextBox (true); } };
        };

        return {
            valueBox ("value box of the hero knob", 0),
            valueBox ("value box of a number", 1),
            valueBox ("value box of a bar", 3),
            { "name field of the save dialog", [this]
              {
                  Actions::presetMenuResult (editor(), 1);
                  return &Access::dialog (editor()).getTextField(); },
              [this]
              { Access::dialog (editor()).close(); } },
            { "search field of the palette", [this]
              {
                  Access::showCommands (editor());
                  return &Access::commands (editor()).getSearchBox(); },
              [this]
              { Access::commands (editor()).close(); } },
        };
    }

    /** The field as drawn, inside its outline, without the blinking caret
        (its colour is checked on its own). */
    juce::Image draw (juce::TextEditor& field)
    {
        pumpMessages (40);
        auto* caret = findCaret (field);
        const bool caretShown = caret != nullptr && caret->isVisible();

        if (caretShown)
            caret->setVisible (false);

        const auto area = editor().getLocalArea (&field, field.getLocalBounds()).reduced (4);
        auto image = editor().createComponentSnapshot (area, true);

        if (caretShown)
            caret->setVisible (true);

        return image;
    }

    /** Ink text on the given ground: some pixel of the text reaches ink, and
        it stands out from the ground at a readable contrast. */
    void expectInkText (const juce::Image& image, juce::Colour ground, int theme, const juce::String& what)
    {
        const auto ink = role (ColourRole::ink, theme);
        const auto text = closestTo (image, ink);
        EXPECT_LE (distance (text, ink), 24) << what << ": text " << text.toDisplayString (false) << ", ink " << ink.toDisplayString (false);
        EXPECT_GE (contrast (text, ground), 4.5) << what << ": text " << text.toDisplayString (false) << " on " << ground.toDisplayString (false);
    }

    void checkField (juce::TextEditor& field, int theme, const juce::String& what, bool typeFirst)
    {
        const auto fieldColour = role (ColourRole::field, theme);
        const auto accent = role (ColourRole::accent, theme);

        if (! typeFirst)
        {
            // Just opened: a value box and the name field open with their text selected.
            if (! field.getHighlightedRegion().isEmpty())
            {
                const auto image = draw (field);
                EXPECT_TRUE (gui::test::saveArtefact (image, what.replaceCharacter (' ', '-') + "-selected"));
                expectInkText (image, fieldColour.overlaidWith (accent.withAlpha (0.3f)), theme, what + ", selected");
            }

            field.insertTextAtCaret ("2.5 s");
        }

        const auto image = draw (field);
        EXPECT_TRUE (gui::test::saveArtefact (image, what.replaceCharacter (' ', '-')));
        EXPECT_EQ (gui::test::dominantColour (image, image.getBounds()), fieldColour) << what;
        expectInkText (image, fieldColour, theme, what);

        EXPECT_EQ (field.findColour (juce::TextEditor::highlightColourId), accent.withAlpha (0.3f)) << what;

        if (auto* caret = findCaret (field))
            EXPECT_EQ (caret->findColour (juce::CaretComponent::caretColourId, true), accent) << what;
        else
            ADD_FAILURE() << what << ": no caret";
    }

    void restartIn (int theme)
    {
        fixture->editor.reset();
        fixture->processor.editorTheme = theme;
        fixture->create (true);
    }
};

TEST_F (TextFieldColours, InkOnFieldInEveryThemeAtStartAndAfterASwitch)
{
    for (int theme = 0; theme < 3; ++theme)
    {
        for (const bool atStart : { true, false })
        {
            // Switched: the editor starts in another theme first.
            restartIn (atStart ? theme : (theme + 1) % 3);

            if (! atStart)
                editor().applyTheme (theme);

            for (const auto& field : fields())
            {
                const auto what = juce::String (themeNames[theme]) + (atStart ? " at start " : " after a switch ") + field.name;
                SCOPED_TRACE (what);

                auto* textField = field.open();
                ASSERT_NE (textField, nullptr);
                ASSERT_TRUE (textField->isShowing());
                checkField (*textField, theme, what, false);
                field.close();
                pumpMessages (20);
            }
        }
    }
}

// A host can restore a state with another theme while a dialog or the palette
// is open; the text already typed follows the new theme.
TEST_F (TextFieldColours, TypedTextFollowsASwitchWhileTheFieldIsOpen)
{
    for (int theme = 0; theme < 3; ++theme)
    {
        for (const auto& field : fields())
        {
            // A value box is rebuilt for the new theme and closes (see the
            // focus tests); the overlays keep their fields open.
            if (juce::String (field.name).startsWith ("value box"))
                continue;

            const auto what = juce::String (themeNames[theme]) + " switched while open " + field.name;
            SCOPED_TRACE (what);
            editor().applyTheme ((theme + 1) % 3);
            auto* textField = field.open();
            ASSERT_NE (textField, nullptr);
            textField->insertTextAtCaret ("Quiet hall");
            editor().applyTheme (theme);

            ASSERT_TRUE (textField->isShowing());
            EXPECT_EQ (textField->getText(), "Quiet hall");
            checkField (*textField, theme, what, true);
            field.close();
            pumpMessages (20);
        }
    }
}
} // namespace
