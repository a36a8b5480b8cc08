// Drawing and layout of twk::LookAndFeel: every widget and presentation is
// rendered in every theme and state; a few pixels per picture prove the
// geometry and the colours. The pictures are kept for a person to look at.

#include "twk/LookAndFeel.h"
#include "twk/ActionButton.h"
#include "twk/Fonts.h"
#include "twk/MotionToggle.h"
#include "twk/ParameterControl.h"
#include "twk/Theme.h"

#include "KitTestSupport.h"
#include "VesperinProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using twk::ColourRole;
using twk::test::colourDistance;

// The index is the theme number that the tests pass to Scene, setTheme and role, so the order must
// match the kit's themes. The loops run from 0 to 2 and read one name per theme for failure
// messages and picture names.
const char* const themeNames[] = { "midnight", "porcelain", "high-contrast" };

// Looks a colour up independently of the theme in force. The scope object is still alive while the
// return value is worked out, and its end puts the current theme back.
juce::Colour role (ColourRole r, int theme)
{
    const twk::ScopedTheme scope (theme);
    return twk::themeColour (r);
}

// The numeric values double as column numbers in Sheet, which casts in both directions: focused is
// 1 and lands in the second column. A new state needs a wider loop and a wider sheet in
// Sheet::save.
enum class State
{
    normal,
    focused,
    disabled
};

const char* stateName (State s)
{
    // There is no default branch, so the empty string at the end is reached only by a value
    // outside the enumerators.
    switch (s)
    {
        case State::normal:
            return "normal";
        case State::focused:
            return "focused";
        case State::disabled:
            return "disabled";
    }

    return "";
}

// Paints the theme's window background under the widget, as the editor does.
class Backdrop : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        // The theme comes from the component and not from the global setting, so the backdrop
        // matches the widget on it. The scope has to exist before the colour is looked up.
        const twk::ScopedTheme scope (twk::themeOf (*this));
        g.fillAll (twk::themeColour (ColourRole::background));
    }
};

// Collects the pictures of one theme into one sheet: a row per widget, a
// column per state.
class Sheet
{
public:
    // Rows are identified by their label: the first use appends a row and later uses find it
    // again. Adding "button" for three states therefore fills three columns of one row, while the
    // same label and state twice would draw the second picture over the first.
    void add (const juce::String& row, State state, const juce::Image& image)
    {
        if (! rows.contains (row))
            rows.add (row);

        cells.push_back ({ rows.indexOf (row), static_cast<int> (state), image });
    }

    // Works in two passes. The first measures the stored pictures to find the common column width
    // and the height of each row, the second creates the sheet at that size and draws labels and
    // pictures.
    void save (const juce::String& name) const
    {
        constexpr int labelWidth = 170, gap = 10;
        // Columns share one width, that of the widest picture plus the gap, and at least 100. In
        // the buttons sheet the 220-pixel title gives a 240-pixel snapshot, so columns are 250
        // wide and the sheet is 170 + 3 * 250 = 920.
        int cellWidth = 100;

        for (const auto& c : cells)
            cellWidth = std::max (cellWidth, c.image.getWidth() + gap);

        // Rows start at 30 pixels, so the 20-pixel label fits, and grow to their tallest picture
        // plus the gap.
        std::vector<int> rowHeights (static_cast<size_t> (rows.size()), 30);

        for (const auto& c : cells)
            rowHeights[static_cast<size_t> (c.row)] = std::max (rowHeights[static_cast<size_t> (c.row)], c.image.getHeight() + gap);

        // The first 30 pixels hold the state names, so y starts at the same value when the rows
        // are drawn.
        int height = 30;
        for (auto h : rowHeights)
            height += h;

        juce::Image sheet (juce::Image::RGB, labelWidth + 3 * cellWidth, height, true);
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (0xff808080));
        g.setColour (juce::Colours::black);
        g.setFont (twk::uiFont (13.0f, true));

        for (int s = 0; s < 3; ++s)
            g.drawText (stateName (static_cast<State> (s)), labelWidth + s * cellWidth, 5, cellWidth, 20, juce::Justification::centredLeft);

        int y = 30;

        for (int r = 0; r < rows.size(); ++r)
        {
            g.drawText (rows[r], 5, y, labelWidth - 10, 20, juce::Justification::centredLeft);

            // Walks the cells for every row. A state that was not added, such as the focused one
            // of "iconOnly, no icon", simply leaves its column grey.
            for (const auto& c : cells)
                if (c.row == r)
                    g.drawImageAt (c.image, labelWidth + c.column * cellWidth, y);

            y += rowHeights[static_cast<size_t> (r)];
        }

        twk::test::saveArtefact (sheet, name);
    }

private:
    struct Cell
    {
        // The row is an index into rows, the column is the State as a number.
        int row, column;
        juce::Image image;
    };

    juce::StringArray rows;
    std::vector<Cell> cells;
};

// A window under the kit's look-and-feel; each widget is placed on a backdrop
// 10 pixels in from its corner and rendered with createComponentSnapshot.
class Scene
{
public:
    static constexpr int margin = 10;

    // The theme is chosen before the window takes the look-and-feel, so the components added
    // afterwards are under the right theme from the start.
    explicit Scene (int theme)
    {
        lf.setTheme (theme);
        window.setLookAndFeel (&lf);
        window.addAndMakeVisible (backdrop);
    }

    // The window must let go of the look-and-feel before that is destroyed, because a component
    // keeps only a reference to it.
    ~Scene() { window.setLookAndFeel (nullptr); }

    /** Renders the widget at its size; `focusTarget` is the part that takes
        the keyboard focus (the widget itself unless given). */
    juce::Image render (juce::Component& widget, int width, int height, State state, juce::Component* focusTarget = nullptr)
    {
        // The backdrop leaves a margin on all four sides, so a 120 x 30 widget gives a 140 x 50
        // picture. The margin shows anything drawn right up to the edge against the plain
        // background, and the pixel helpers add it to their coordinates.
        backdrop.setBounds (0, 0, width + 2 * margin, height + 2 * margin);
        backdrop.addAndMakeVisible (widget);
        widget.setBounds (margin, margin, width, height);
        // Reparenting sends no look-and-feel change; the editor's own setting
        // of its look-and-feel and each theme change do, so do it here too.
        widget.sendLookAndFeelChange();
        // Must be set for each call, since the tests render one widget in several states one after
        // the other.
        widget.setEnabled (state != State::disabled);

        // A ParameterControl is rendered as a whole, but its inner slider is the part that takes
        // the focus, so the tests pass that slider here.
        auto& target = focusTarget != nullptr ? *focusTarget : widget;

        if (state == State::focused)
        {
            EXPECT_TRUE (window.focus (target)) << "could not focus " << widget.getName();
        }
        else
            juce::Component::unfocusAllComponents();

        // Checks both directions: the target has the focus in the focused state and lacks it in
        // the others. Without this a failed focus change would show up later as a puzzling pixel
        // difference. The argument true also accepts focus on a child of the target.
        EXPECT_EQ (target.hasKeyboardFocus (true), state == State::focused);

        // At scale 1 one picture pixel is one component pixel, which lets the helpers below index
        // the picture directly.
        auto image = backdrop.createComponentSnapshot (backdrop.getLocalBounds(), true, 1.0f);
        // Leaves nothing behind for the next call: no focus, no old widget on the backdrop, and
        // the widget enabled again. The widget stays the caller's property.
        juce::Component::unfocusAllComponents();
        backdrop.removeChildComponent (&widget);
        widget.setEnabled (true);
        return image;
    }

    // Declared before the window, so it is destroyed after the window and the backdrop that use
    // it.
    twk::LookAndFeel lf;
    twk::test::TestWindow window { 900, 700 };
    Backdrop backdrop;
};

// Pixel of the widget at widget coordinates.
juce::Colour at (const juce::Image& image, float x, float y)
{
    // Takes the pixel that contains the point: floor turns x = 75.9 into 75, and the margin makes
    // it column 85 of the picture. Rounding the coordinate itself would pick the neighbour.
    // roundToInt is only the conversion to int here.
    return image.getPixelAt (Scene::margin + juce::roundToInt (std::floor (x)), Scene::margin + juce::roundToInt (std::floor (y)));
}

// True when the pixel is nearer to `a` than to `b` (edges of thin antialiased lines).
bool leansTo (juce::Colour pixel, juce::Colour a, juce::Colour b)
{
    // Equal distances count as not leaning to `a`.
    return colourDistance (pixel, a) < colourDistance (pixel, b);
}

// Smallest distance to the colour among the pixels of a widget-coordinate area.
int closest (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    // Larger than the greatest possible distance of 255. An area with no pixels returns 1000,
    // which fails a "close enough" check but passes a "far enough" one, so areas have to lie
    // inside the picture.
    int best = 1000;
    // Moves the area from widget to picture coordinates and cuts it to the picture, so the loops
    // read existing pixels only.
    area = area.translated (Scene::margin, Scene::margin).getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            best = std::min (best, colourDistance (image.getPixelAt (x, y), colour));

    return best;
}

// Bounding box (widget coordinates) of the pixels that differ from `base` by more than `threshold`.
juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Rectangle<int> area, juce::Colour base, int threshold)
{
    // Stays an empty rectangle when no pixel differs enough; the test of the button without an
    // icon compares against exactly that.
    juce::Rectangle<int> found;
    bool any = false;
    area = area.translated (Scene::margin, Scene::margin).getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (colourDistance (image.getPixelAt (x, y), base) > threshold)
            {
                // Takes the margin off again, so the result is in the same coordinates as the area
                // passed in. The first hit replaces the empty rectangle, later ones extend it.
                const juce::Rectangle<int> pixel (x - Scene::margin, y - Scene::margin, 1, 1);
                found = any ? found.getUnion (pixel) : pixel;
                any = true;
            }

    return found;
}

// The colour a vertical gradient from `top` at y0 to `bottom` at y1 gives at the centre of pixel row y.
juce::Colour verticalGradientAt (juce::Colour top, juce::Colour bottom, float y0, float y1, int y)
{
    // Samples at the middle of the row and holds the end colours outside y0..y1. With the 30-pixel
    // button's range 0.75 to 29.25, row 5 gives 4.75 / 28.5 = 1/6 and row 24 gives 23.75 / 28.5 =
    // 5/6. y1 must differ from y0.
    const auto t = juce::jlimit (0.0f, 1.0f, (static_cast<float> (y) + 0.5f - y0) / (y1 - y0));
    return top.interpolatedWith (bottom, t);
}

// Angles in radians count clockwise from the top, as for JUCE's rotary sliders, with y growing
// downwards: 0 gives the top point, pi / 2 the right one and pi the bottom one.
juce::Point<float> onArc (float cx, float cy, float radius, float angle)
{
    return { cx + radius * std::sin (angle), cy - radius * std::cos (angle) };
}

// The normal state has to come first: the combo box and knob tests keep its pixels in that pass
// and compare the later states with them.
const State allStates[] = { State::normal, State::focused, State::disabled };

//==============================================================================
TEST (LookAndFeel, FontsOfButtonsMenusAndComboBoxes)
{
    twk::LookAndFeel lf;
    twk::ActionButton plain, title;
    title.getProperties().set ("title", true);
    juce::ComboBox box;

    // The typeface name is compared with what uiFont returns and not with a fixed name, so the
    // check holds whichever typeface the kit uses.
    const auto expectFont = [] (const juce::Font& font, float height, bool bold)
    {
        EXPECT_EQ (font.getTypefaceName(), twk::uiFont (height, bold).getTypefaceName());
        EXPECT_FLOAT_EQ (font.getHeight(), height);
        EXPECT_EQ (font.isBold(), bold);
    };

    // The button heights 40 and 10 are chosen against the expected sizes: the tall plain button
    // still gets 12 points and the low title button 23, so the font depends on the "title"
    // property and not on the height.
    expectFont (lf.getTextButtonFont (plain, 40), 12.0f, true);
    expectFont (lf.getTextButtonFont (title, 10), 23.0f, true);
    expectFont (lf.getPopupMenuFont(), 14.0f, false);
    expectFont (lf.getComboBoxFont (box), 13.0f, false);

    juce::Label label;
    // The label starts at 14 and leaves 28 pixels at the right, 42 in total. A width of 200 gives
    // 158; a width of 30 would give -12 and has to end at 0.
    for (const int width : { 200, 30 })
    {
        box.setSize (width, 28);
        lf.positionComboBoxText (box, label);
        EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (14, 0, std::max (width - 42, 0), 28));
        expectFont (label.getFont(), 13.0f, false);
    }
}

TEST (LookAndFeel, SliderLayoutFollowsThePresentation)
{
    twk::LookAndFeel lf;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::TextBoxBelow);

    using R = juce::Rectangle<int>;
    // Knobs keep the whole area and have the text box centred over them. A hero 90 wide has a
    // 74-pixel box at (90 - 74) / 2 = 8; the 30 and 300 wide cases hit the limits of 20 and 100. A
    // compact knob only 20 high gets a 23-pixel box at (20 - 23) / 2 = -1, since integer division
    // drops the fraction.
    const struct
    {
        const char* presentation;
        int w, h;
        // For bars the text box takes the bottom 22 pixels and the bar an inset part of the rest:
        // horizontal 200 x 40 leaves 18 above the box, less 3 at top and bottom makes 12, and 200
        // - 16 makes 184. Sizes that would go negative end at 0. "numeric" has no bar, so its
        // slider area is empty.
        R sliderBounds, textBounds;
    } cases[] = {
        { "hero", 90, 120, { 0, 0, 90, 120 }, { 8, 44, 74, 32 } },
        { "hero", 30, 40, { 0, 0, 30, 40 }, { 5, 4, 20, 32 } },
        { "hero", 300, 200, { 0, 0, 300, 200 }, { 100, 84, 100, 32 } },
        { "hero", 91, 121, { 0, 0, 91, 121 }, { 8, 44, 75, 32 } },
        { "compact", 100, 100, { 0, 0, 100, 100 }, { 15, 38, 70, 23 } },
        { "compact", 25, 20, { 0, 0, 25, 20 }, { 2, -1, 20, 23 } },
        { "horizontal", 200, 40, { 8, 3, 184, 12 }, { 0, 18, 200, 22 } },
        { "horizontal", 10, 15, { 8, 3, 0, 0 }, { 0, 0, 10, 15 } },
        { "vertical", 70, 160, { 2, 8, 66, 122 }, { 0, 138, 70, 22 } },
        { "vertical", 3, 30, { 2, 8, 0, 0 }, { 0, 8, 3, 22 } },
        { "numeric", 120, 30, { 0, 0, 0, 0 }, { 2, 1, 116, 28 } },
        { "numeric", 1, 1, { 0, 0, 0, 0 }, { 2, 1, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        slider.getProperties().set ("presentation", c.presentation);
        slider.setSize (c.w, c.h);
        // The look-and-feel is asked directly, so the slider need not have it set; it supplies
        // only its size, properties and text box settings.
        const auto layout = lf.getSliderLayout (slider);
        EXPECT_EQ (layout.sliderBounds, c.sliderBounds) << c.presentation << " " << c.w << "x" << c.h;
        EXPECT_EQ (layout.textBoxBounds, c.textBounds) << c.presentation << " " << c.w << "x" << c.h;
    }

    // No or an unknown presentation: the framework's own layout.
    for (const auto* presentation : { "", "Hero", "bar" })
    {
        // "Hero" differs from a known name only in its capital letter, so the comparison of names
        // has to respect case.
        slider.getProperties().set ("presentation", presentation);
        slider.setSize (200, 60);
        const auto ours = lf.getSliderLayout (slider);
        // The qualified name bypasses the virtual call and runs the framework's version on the
        // same slider, which gives the values to compare with.
        const auto base = lf.juce::LookAndFeel_V2::getSliderLayout (slider);
        EXPECT_EQ (ours.sliderBounds, base.sliderBounds) << presentation;
        EXPECT_EQ (ours.textBoxBounds, base.textBoxBounds) << presentation;
    }
}

//==============================================================================
TEST (LookAndFeel, ActionButtonFaceOutlineTextAndFocusRing)
{
    for (int theme = 0; theme < 3; ++theme)
    {
        // A new scene for each theme, so no colours or focus carry over from the theme before.
        Scene scene (theme);
        Sheet sheet;
        const auto panel = role (ColourRole::panel, theme);
        const auto accent = role (ColourRole::accent, theme);
        const auto ink = role (ColourRole::ink, theme);

        for (const bool on : { false, true })
        {
            twk::ActionButton button;
            button.setButtonText ("Apply");
            button.setToggleState (on, juce::dontSendNotification);

            for (const auto state : allStates)
            {
                const auto image = scene.render (button, 120, 30, state);
                sheet.add (on ? "button, toggled on" : "button", state, image);
                const auto what = juce::String (themeNames[theme]) + (on ? " on " : " off ") + stateName (state);

                // Face: a slight top-to-bottom gradient of f, the face colour.
                const auto face = on ? accent.interpolatedWith (panel, 0.83f) : panel;
                // A toggled face is 83 % panel with 17 % accent. Rows 24 and 5 lie at 5/6 and 1/6
                // of the gradient, so a flat or upside-down fill is noticed where the shades
                // differ enough. Column 4 is inside the outline and the focus ring and left of the
                // text; the tolerance of 2 absorbs rounding.
                EXPECT_LE (colourDistance (at (image, 4, 24), verticalGradientAt (face.brighter (0.035f), face, 0.75f, 29.25f, 24)), 2) << what;
                EXPECT_LE (colourDistance (at (image, 4, 5), verticalGradientAt (face.brighter (0.035f), face, 0.75f, 29.25f, 5)), 2) << what;

                // Focus ring in accent just inside the outline.
                EXPECT_EQ (colourDistance (at (image, 1, 15), accent) <= 2, state == State::focused) << what;

                // Text: accent when on, ink when off, at 0.4 alpha when disabled.
                const juce::Rectangle<int> textArea (30, 6, 60, 18);
                const auto textColour = on ? accent : ink;
                // Fainter text is blended with the face, so in the disabled state no pixel of the
                // area may come near the full text colour.
                if (state == State::disabled)
                {
                    EXPECT_GT (closest (image, textArea, textColour), 30) << what;
                }
                else
                {
                    EXPECT_LE (closest (image, textArea, textColour), 12) << what;
                }

                // Finding ink is not enough for a button that is off; this makes sure accent is
                // absent as well. The focus ring is accent too, but lies outside the text area.
                if (! on && state != State::disabled)
                {
                    EXPECT_GT (closest (image, textArea, accent), 30) << what;
                }
            }
        }

        // The outline of a toggled button leans to accent; of a plain one, to the outline colour.
        {
            // The outline is translucent, so its pixel is a mixture with what lies under it and
            // has no simple expected value. The two buttons are therefore compared with each
            // other.
            twk::ActionButton plain, toggled;
            toggled.setToggleState (true, juce::dontSendNotification);
            const auto a = scene.render (plain, 120, 30, State::normal);
            const auto b = scene.render (toggled, 120, 30, State::normal);
            EXPECT_LT (colourDistance (at (b, 0, 15), accent), colourDistance (at (a, 0, 15), accent)) << themeNames[theme];
        }

        // Title: no face, the emblem in accent, text from x = 39 on a 36-pixel button.
        {
            twk::ActionButton title;
            title.setButtonText ("Vesperin");
            title.getProperties().set ("title", true);
            const auto background = role (ColourRole::background, theme);

            for (const auto state : allStates)
            {
                const auto image = scene.render (title, 220, 36, state);
                sheet.add ("title button", state, image);
                const auto what = juce::String (themeNames[theme]) + " title " + stateName (state);

                // Two points away from the emblem and the text, which must be exactly the window
                // background because a title has no face.
                EXPECT_EQ (at (image, 150, 3), background) << what;
                EXPECT_EQ (at (image, 215, 30), background) << what;
                EXPECT_LE (closest (image, { 3, 4, 28, 28 }, accent), 10) << what;

                // Starts at x = 32, right of the area searched for the emblem, so only the letters
                // count. The threshold of 60 skips the faint edges of the letters.
                const auto text = inkBounds (image, { 32, 3, 180, 30 }, background, 60);
                EXPECT_GE (text.getX(), 39) << what;
                // The text starts at 39; the three pixels of play allow for the space a letter has
                // at its left side.
                EXPECT_LE (text.getX(), 42) << what;
                EXPECT_GE (text.getHeight(), 14) << what; // 23-point bold letters

                EXPECT_EQ (colourDistance (at (image, 1, 18), accent) <= 2, state == State::focused) << what;
            }
        }

        // Icon buttons: the icon is min(h - 10, 19) pixels; "next" spans 14 of its 24 units.
        for (const int height : { 30, 20 })
        {
            twk::ActionButton icon;
            icon.setButtonText ("Next preset");
            icon.getProperties().set ("icon", "next");
            icon.getProperties().set ("iconOnly", true);

            for (const auto state : allStates)
            {
                const auto image = scene.render (icon, 40, height, state);
                sheet.add ("icon only, " + juce::String (height) + " px", state, image);
                const auto what = juce::String (themeNames[theme]) + " icon " + juce::String (height) + stateName (state);

                // A 30-pixel button gives min (20, 19) = 19, a 20-pixel one min (10, 19) = 10, so
                // both the limit and the height rule are covered.
                const auto s = std::min (height - 10, 19);
                // The area leaves out the outline and the focus ring, which would otherwise count
                // as ink. A disabled icon is fainter and needs the lower threshold to be found at
                // all.
                const auto bounds = inkBounds (image, { 6, 4, 28, height - 8 }, panel, state == State::disabled ? 12 : 40);
                // For 19 pixels the expected height is 14 * 19 / 24 = 11.1, for 10 pixels 5.8. The
                // drawing's own middle is at unit 13 of 24, so its centre lies slightly right of
                // the button's centre: 20 + 0.8 for the larger icon.
                EXPECT_NEAR (bounds.getHeight(), 14.0 * s / 24.0, 1.5) << what;
                EXPECT_NEAR (bounds.getCentreX(), 20.0 + (13.0 / 24.0 - 0.5) * s, 1.5) << what; // centred square
            }
        }

        // Icon before text: the icon at x + 10, the text after it.
        {
            twk::ActionButton both;
            both.setButtonText ("Menu");
            both.getProperties().set ("icon", "menu");

            for (const auto state : allStates)
            {
                const auto image = scene.render (both, 120, 30, state);
                sheet.add ("icon and text", state, image);

                // The faint disabled picture goes on the sheet but is not measured, as the
                // threshold below suits full-strength drawing.
                if (state == State::disabled)
                    continue;

                // The area ends at x = 30, before the text. The right limit is the icon's start at
                // 10 plus its 19 pixels, plus one for a soft edge.
                const auto icon = inkBounds (image, { 4, 4, 26, 22 }, panel, 40);
                EXPECT_GE (icon.getX(), 10) << themeNames[theme];
                EXPECT_LE (icon.getRight(), 10 + 19 + 1) << themeNames[theme];
                EXPECT_LE (closest (image, { 40, 6, 70, 18 }, ink), 12) << themeNames[theme];
            }
        }

        // "iconOnly" without an icon: only the face.
        {
            // The button has a text, so this also shows that "iconOnly" suppresses the text when
            // there is no icon to take its place.
            twk::ActionButton blank;
            blank.setButtonText ("Hidden");
            blank.getProperties().set ("iconOnly", true);
            const auto image = scene.render (blank, 120, 30, State::normal);
            sheet.add ("iconOnly, no icon", State::normal, image);
            // An empty rectangle means that no pixel was found. The threshold of 10 lets the
            // face's slight gradient pass, and the 3-pixel inset keeps the outline out.
            EXPECT_EQ (inkBounds (image, { 3, 3, 114, 24 }, panel, 10), juce::Rectangle<int>()) << themeNames[theme];
        }

        // EXPECT checks do not end the test, so the sheet is saved after a failed pixel check too,
        // when it is most useful.
        sheet.save (juce::String ("buttons-") + themeNames[theme]);
    }
}

TEST (LookAndFeel, SwitchTrackKnobLabelAndFocusRing)
{
    for (int theme = 0; theme < 3; ++theme)
    {
        Scene scene (theme);
        Sheet sheet;

        for (const bool on : { false, true })
        {
            twk::MotionToggle toggle;
            toggle.setButtonText ("Reduced motion");
            toggle.setToggleState (on, juce::dontSendNotification);

            for (const auto state : allStates)
            {
                const auto image = scene.render (toggle, 170, 30, state);
                sheet.add (on ? "switch on" : "switch off", state, image);
                const auto what = juce::String (themeNames[theme]) + (on ? " on " : " off ") + stateName (state);

                // Track and knob ignore enablement.
                const auto track = role (on ? ColourRole::accentSecondary : ColourRole::outline, theme);
                const auto knob = role (on ? ColourRole::background : ColourRole::muted, theme);
                // Samples the end of the track away from the knob: x = 22 when off, x = 6 when on.
                // Track and knob are flat fills, so the colours have to match exactly.
                EXPECT_EQ (at (image, on ? 6 : 22, 15), track) << what;
                // The knob sits at x = 19 when on and at x = 9 when off. The next check swaps the
                // two positions and must find the track there.
                EXPECT_EQ (at (image, on ? 19 : 9, 15), knob) << what;
                EXPECT_EQ (at (image, on ? 9 : 19, 15), track) << what; // the knob is on the other side

                // Label in muted when not hovered; fainter when disabled.
                const auto muted = role (ColourRole::muted, theme);
                if (state == State::disabled)
                {
                    EXPECT_GT (closest (image, { 36, 5, 120, 20 }, muted), 30) << what;
                }
                else
                {
                    EXPECT_LE (closest (image, { 36, 5, 120, 20 }, muted), 12) << what;
                }

                // Comparing two truth values tests both directions: accent at the left edge when
                // focused, and something else when not.
                EXPECT_EQ (at (image, 0, 15) == role (ColourRole::accent, theme), state == State::focused) << what;
            }
        }

        sheet.save (juce::String ("switches-") + themeNames[theme]);
    }
}

TEST (LookAndFeel, ComboBoxFaceBorderAndChevron)
{
    for (int theme = 0; theme < 3; ++theme)
    {
        Scene scene (theme);
        Sheet sheet;
        juce::ComboBox box;
        box.addItem ("Initial light", 1);
        box.setSelectedId (1, juce::dontSendNotification);

        const auto panel = role (ColourRole::panel, theme);
        const auto accent = role (ColourRole::accent, theme);
        // Filled in the normal pass and read in the focused one, which comes later in allStates.
        juce::Colour unfocusedBorder;

        for (const auto state : allStates)
        {
            const auto image = scene.render (box, 200, 30, state);
            sheet.add ("combo box", state, image);
            const auto what = juce::String (themeNames[theme]) + " " + stateName (state);

            // The face darkens towards the bottom. Row 15 lies at (15.5 - 0.75) / 28.5 = 0.52 of
            // the way, and column 6 is left of the text, which starts at 14.
            EXPECT_LE (colourDistance (at (image, 6, 15), verticalGradientAt (panel, panel.darker (0.12f), 0.75f, 29.25f, 15)), 2) << what;
            // The chevron lies in the strip at the right that the text leaves free. Its thin lines
            // are softened at the edges, hence the wide tolerance.
            EXPECT_LE (closest (image, { 178, 10, 12, 10 }, role (ColourRole::muted, theme)), 25) << what;
            if (state != State::disabled)
            {
                EXPECT_LE (closest (image, { 14, 6, 100, 18 }, role (ColourRole::ink, theme)), 40) << what;
            }

            if (state == State::normal)
                unfocusedBorder = at (image, 0, 15);
            if (state == State::focused)
            {
                // The border pixel may be a mixture, so it only has to move towards accent
                // compared with the unfocused box.
                EXPECT_LT (colourDistance (at (image, 0, 15), accent), colourDistance (unfocusedBorder, accent)) << what;
            }
        }

        sheet.save (juce::String ("combo-boxes-") + themeNames[theme]);
    }
}

//==============================================================================
class ParameterDrawing : public ::testing::Test
{
protected:
    // The controls refer to this processor's parameters. As a member of the fixture it outlives
    // the controls, which are local to the test bodies.
    VesperinProcessor processor;

    // A new control each time, so no presentation or focus carries over. The caller owns it and
    // has to destroy it before the fixture goes.
    std::unique_ptr<twk::ParameterControl> control (int presentation, const char* id = "amount")
    {
        auto c = std::make_unique<twk::ParameterControl> (processor.parameters, id, "Amount", "", false, false);
        c->setPresentation (presentation);
        return c;
    }

    void setAmount (float value)
    {
        auto* p = processor.parameters.getParameter ("amount");
        // The parameter takes values from 0 to 1, so the amount is converted first. The tests set
        // 35 and expect to find it at 0.35 of the range.
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }
};

TEST_F (ParameterDrawing, RotaryKnobArcsPointerAndFocusRing)
{
    // The sweep from 1.2 pi to 2.8 pi covers 1.6 pi, that is 288 degrees clockwise from the lower
    // left over the top to the lower right. The gap of 72 degrees is centred on the bottom, at
    // angle pi.
    constexpr float start = juce::MathConstants<float>::pi * 1.2f;
    constexpr float end = juce::MathConstants<float>::pi * 2.8f;

    for (int theme = 0; theme < 3; ++theme)
    {
        Scene scene (theme);
        Sheet sheet;
        const auto background = role (ColourRole::background, theme);
        const auto accent = role (ColourRole::accent, theme);
        const auto trackColour = background.interpolatedWith (role (ColourRole::muted, theme), 0.48f);

        for (const int presentation : { twk::ParameterControl::hero, twk::ParameterControl::compact })
        {
            const bool hero = presentation == twk::ParameterControl::hero;
            auto c = control (presentation);
            // Set again in every pass, because each pass ends with the control at its maximum.
            setAmount (35.0f);
            juce::Image enabledImage;

            for (const auto state : allStates)
            {
                // 120 x 145: the knob gets 120 x 120 above the label strip.
                const auto image = scene.render (*c, 120, hero ? 145 : 140, state, &c->slider);
                sheet.add (hero ? "hero knob" : "compact knob", state, image);
                const auto what = juce::String (themeNames[theme]) + (hero ? " hero " : " compact ") + stateName (state);

                // The centre is that of the 120 x 120 knob area, and the arc's radius is half of
                // it less 5: 120 / 2 - 5 = 55.
                const float cx = 60.0f, cy = 60.0f, r = 55.0f;
                // The value angle for 0.35 of the range is 1.2 pi + 0.35 * 1.6 pi = 1.76 pi, at
                // the upper left.
                const float a = start + 0.35f * (end - start);
                const auto pixel = [&] (float radius, float angle)
                { const auto p = onArc (cx, cy, radius, angle); return at (image, p.x, p.y); };

                // Value arc in accent from the start angle to the value, track beyond it, gap at the bottom.
                EXPECT_LE (colourDistance (pixel (r, start + 0.08f), accent), 3) << what;
                // On this radius 0.08 radians are about 4 pixels and 0.15 about 8. The samples
                // keep that distance from the arc ends and from the pointer, where colours mix.
                EXPECT_LE (colourDistance (pixel (r, a - 0.08f), accent), 3) << what;
                EXPECT_LE (colourDistance (pixel (r, a + 0.15f), trackColour), 3) << what;
                EXPECT_LE (colourDistance (pixel (r, end - 0.08f), trackColour), 3) << what;
                // The middle of the gap; the two checks after it look just outside either end of
                // the arc. Nothing is drawn there, so the match is exact.
                EXPECT_EQ (pixel (r, juce::MathConstants<float>::pi), background) << what;
                EXPECT_EQ (pixel (r, start - 0.15f), background) << what;
                EXPECT_EQ (pixel (r, end + 0.15f), background) << what;

                // Stroke 5 for "hero", 3 otherwise.
                EXPECT_EQ (leansTo (pixel (r + 2.0f, start + 0.3f), accent, background), hero) << what;
                // A stroke reaches half its width from the radius: 2.5 pixels for "hero" and 1.5
                // for "compact". One pixel out is therefore inside both, while the two pixels of
                // the check before are inside the wider one only.
                EXPECT_LE (colourDistance (pixel (r + 1.0f, start + 0.3f), accent), 3) << what;

                // Knob: panel at the top shading to field; pointer in ink along the value angle.
                const auto k = 0.86f * r;
                // The knob's radius is 0.86 * 55 = 47.3, so its top is at 60 - 47.3 = 12.7. The
                // sample is 4 pixels lower, in row 16 and close to the panel end of the gradient.
                EXPECT_LE (colourDistance (at (image, cx, cy - k + 4.0f), verticalGradientAt (role (ColourRole::panel, theme), role (ColourRole::field, theme), cy - k, cy + k, static_cast<int> (cy - k + 4.0f))), 3) << what;
                // A point near the outer end of the pointer, 46.5 pixels from the centre. A 3 x 3
                // area is searched because a thin slanted line need not cover one given pixel
                // fully.
                const auto tip = onArc (cx, cy, 0.845f * r, a);
                EXPECT_LE (closest (image, juce::Rectangle<int> (juce::roundToInt (tip.x) - 1, juce::roundToInt (tip.y) - 1, 3, 3), role (ColourRole::ink, theme)), 20) << what;

                EXPECT_EQ (leansTo (at (image, 1, 60), accent, background), state == State::focused) << what;

                // Drawn the same whether enabled or not.
                if (state == State::normal)
                    enabledImage = image;
                // Compares with the picture kept in the normal pass, at the same four angles on
                // the arc as above.
                if (state == State::disabled)
                {
                    for (const float angle : { start + 0.08f, a - 0.08f, a + 0.15f, end - 0.08f })
                    {
                        const auto p = onArc (cx, cy, r, angle);
                        EXPECT_EQ (at (image, p.x, p.y), at (enabledImage, p.x, p.y)) << what;
                    }
                }
            }

            // At the end of the range the value arc reaches the end angle.
            c->slider.keyPressed (juce::KeyPress (juce::KeyPress::endKey));
            // Rendered after the End key. The point just before the end angle was track at 35 and
            // must now be accent.
            const auto full = scene.render (*c, 120, hero ? 145 : 140, State::normal, &c->slider);
            sheet.add (hero ? "hero knob at maximum" : "compact knob at maximum", State::normal, full);
            const auto p = onArc (60.0f, 60.0f, 55.0f, end - 0.08f);
            EXPECT_LE (colourDistance (at (full, p.x, p.y), accent), 3) << themeNames[theme];
        }

        sheet.save (juce::String ("knobs-") + themeNames[theme]);
    }
}

TEST_F (ParameterDrawing, LinearBarsTrackFillThumbAndFocusRing)
{
    for (int theme = 0; theme < 3; ++theme)
    {
        Scene scene (theme);
        Sheet sheet;
        const auto background = role (ColourRole::background, theme);
        const auto accent = role (ColourRole::accent, theme);
        const auto second = role (ColourRole::accentSecondary, theme);
        const auto ink = role (ColourRole::ink, theme);
        const auto panel = role (ColourRole::panel, theme);
        const auto trackColour = background.interpolatedWith (role (ColourRole::muted, theme), 0.46f);
        // Accepts a colour on the way from accent to the second accent without knowing how far
        // along it is. For a blend the two distances add up to the distance between the ends:
        // halfway between (0, 0, 0) and (100, 50, 0) they are 50 + 50 = 100. The 6 allow for
        // rounding.
        const auto isFill = [&] (juce::Colour c)
        { return colourDistance (c, accent) <= 3 || colourDistance (c, second) <= 3 || (colourDistance (c, accent) + colourDistance (c, second) <= colourDistance (accent, second) + 6); };

        // Once per theme is enough, as none of the three blocks below changes the value.
        setAmount (35.0f);

        // Horizontal, 200 x 60: the bar lies in (8, 3, 184, 12), its track at y 6..12.
        {
            auto c = control (twk::ParameterControl::horizontal);

            for (const auto state : allStates)
            {
                const auto image = scene.render (*c, 200, 60, state, &c->slider);
                sheet.add ("horizontal", state, image);
                const auto what = juce::String (themeNames[theme]) + " horizontal " + stateName (state);
                // The thumb's centre is at 8 + 0.35 * 184 = 72.4, so x = 30 is in the filled part
                // and x = 150 in the empty one.
                const float thumb = 8.0f + 0.35f * 184.0f;

                if (state != State::disabled)
                {
                    EXPECT_TRUE (isFill (at (image, 30, 8))) << what << " " << at (image, 30, 8).toString();
                    // The thumb is a ring of ink around a panel centre: 3.5 pixels from the centre
                    // hits the ring, the centre itself the inside.
                    EXPECT_EQ (at (image, thumb + 3.5f, 9), ink) << what;
                    EXPECT_EQ (at (image, thumb, 9), panel) << what;
                }
                else
                {
                    EXPECT_GT (colourDistance (at (image, thumb + 3.5f, 9), ink), 40) << what;
                }

                EXPECT_LE (colourDistance (at (image, 150, 8), trackColour), 2) << what;
                EXPECT_EQ (at (image, 100, 3), background) << what; // above the track
                EXPECT_EQ (leansTo (at (image, 1, 20), accent, background), state == State::focused) << what;
            }
        }

        // Vertical, 70 x 180: the bar lies in (2, 8, 66, 122), filled from the bottom.
        {
            auto c = control (twk::ParameterControl::vertical);

            for (const auto state : allStates)
            {
                const auto image = scene.render (*c, 70, 180, state, &c->slider);
                sheet.add ("vertical", state, image);
                const auto what = juce::String (themeNames[theme]) + " vertical " + stateName (state);
                // The bar fills from the bottom while y grows downwards, so the value is taken
                // from the other end: 8 + (1 - 0.35) * 122 = 87.3. Row 120 is below the thumb and
                // filled, row 30 above it and empty.
                const float thumb = 8.0f + 0.65f * 122.0f;

                if (state != State::disabled)
                {
                    EXPECT_TRUE (isFill (at (image, 35, 120))) << what;
                    EXPECT_EQ (at (image, 35, thumb - 3.5f), ink) << what;
                }

                EXPECT_LE (colourDistance (at (image, 35, 30), trackColour), 2) << what;
                // The track is centred on x = 35 and covers 30 to 40, so 26 is just beside it.
                EXPECT_EQ (at (image, 26, 30), background) << what; // left of the 10-pixel track
                EXPECT_EQ (leansTo (at (image, 1, 80), accent, background), state == State::focused) << what;
            }
        }

        // Numeric, 120 x 50: no bar at all, the value box in field with accent text; a 2-pixel ring when focused.
        {
            auto c = control (twk::ParameterControl::numeric);

            for (const auto state : allStates)
            {
                const auto image = scene.render (*c, 120, 50, state, &c->slider);
                sheet.add ("numeric", state, image);
                const auto what = juce::String (themeNames[theme]) + " numeric " + stateName (state);

                // The value box starts at (2, 1), so this point is inside it and clear of its
                // edge.
                EXPECT_EQ (at (image, 4, 4), role (ColourRole::field, theme)) << what;
                // The ring takes the two columns to the left of the value box, x = 0 and 1, and
                // both have to be pure accent.
                EXPECT_EQ (at (image, 0, 15) == accent, state == State::focused) << what;
                EXPECT_EQ (at (image, 1, 15) == accent, state == State::focused) << what;
                if (state != State::focused)
                {
                    EXPECT_EQ (at (image, 1, 15), background) << what;
                }
                if (state != State::disabled)
                {
                    EXPECT_LE (closest (image, { 2, 1, 116, 28 }, accent), 40) << what;
                }
                // The value is written in accent and the thumbs of the bars are drawn in ink, so
                // ink in this area would mean that a thumb was drawn.
                EXPECT_GT (closest (image, { 2, 1, 116, 28 }, ink), 40) << what; // no thumb
            }
        }

        sheet.save (juce::String ("bars-") + themeNames[theme]);
    }
}

TEST (LookAndFeel, LinearSliderPositionLeftOfItsBoundsShowsNoFill)
{
    for (int theme = 0; theme < 3; ++theme)
    {
        twk::LookAndFeel lf;
        lf.setTheme (theme);
        juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        slider.getProperties().set ("presentation", "horizontal");
        slider.setBounds (0, 0, 140, 30);

        juce::Image image (juce::Image::ARGB, 140, 30, true);
        {
            juce::Graphics g (image);
            g.fillAll (role (ColourRole::background, theme));
            // Called directly with a position of 3, left of the area that starts at x = 20, to see
            // that the thumb is held at the edge and no fill runs backwards.
            lf.drawLinearSlider (g, 20, 5, 100, 20, 3.0f, 0.0f, 0.0f, juce::Slider::LinearHorizontal, slider);
        }

        // The thumb sits on the left edge (x 20); right of it only track.
        EXPECT_EQ (image.getPixelAt (20, 15), role (ColourRole::panel, theme)) << themeNames[theme];
        EXPECT_EQ (image.getPixelAt (24, 15), role (ColourRole::ink, theme)) << themeNames[theme];
        const auto track = role (ColourRole::background, theme).interpolatedWith (role (ColourRole::muted, theme), 0.46f);
        // Close to the thumb and near the far end, both must show plain track.
        EXPECT_LE (colourDistance (image.getPixelAt (40, 14), track), 2) << themeNames[theme];
        EXPECT_LE (colourDistance (image.getPixelAt (110, 14), track), 2) << themeNames[theme];
        // Drawing may switch the theme only for its own duration. A theme left behind would change
        // the colours that later code looks up.
        EXPECT_EQ (twk::currentTheme, 0);
    }
}

TEST (LookAndFeel, RotaryRadiusNeverDropsBelowOnePixel)
{
    twk::LookAndFeel lf;
    juce::Slider slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);

    // 40 x 20 gives r = 5; 10 x 10 gives r = 1 (not 0): the arcs still show.
    const struct
    {
        int w, h;
        // The expected radius is half the shorter side less 5: 40 x 20 gives 10 - 5 = 5. For 10 x
        // 10 that would be 0, and the lower limit makes it 1.
        float r;
    } cases[] = { { 40, 20, 5.0f }, { 10, 10, 1.0f } };

    for (const auto& c : cases)
    {
        juce::Image image (juce::Image::ARGB, c.w, c.h, true);
        {
            juce::Graphics g (image);
            // The block ends the Graphics object before the pixels are read, so the drawing is
            // complete by then.
            lf.drawRotarySlider (g, 0, 0, c.w, c.h, 0.5f, juce::MathConstants<float>::pi * 1.2f, juce::MathConstants<float>::pi * 2.8f, slider);
        }

        // The most common colour must still be fully transparent, which a filled background would
        // break.
        EXPECT_EQ (twk::test::dominantColour (image, image.getBounds()).getAlpha(), 0); // mostly untouched

        int touched = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
            {
                // Measured from the centre of the area to the centre of the pixel, hence the
                // halves.
                const auto d = std::hypot (x + 0.5f - c.w * 0.5f, y + 0.5f - c.h * 0.5f);
                if (image.getPixelAt (x, y).getAlpha() > 0)
                {
                    ++touched;
                    // Half the 3-pixel stroke plus one pixel for soft edges: nothing may lie
                    // further out than 7.5 pixels for r = 5, or 3.5 for r = 1.
                    EXPECT_LE (d, c.r + 1.5f + 1.0f) << c.w << "x" << c.h; // within the 3-pixel stroke around r
                }
            }

        // An empty picture would pass all the checks above, so something must have been drawn.
        EXPECT_GT (touched, 0);
    }
}

TEST (LookAndFeel, ValueBoxesTakeTheirFontAndColoursFromThePresentation)
{
    for (int theme = 0; theme < 3; ++theme)
    {
        twk::LookAndFeel lf;
        lf.setTheme (theme);

        // The empty name stands for a slider without a presentation, which gets the same box as
        // the plain ones.
        for (const auto* presentation : { "hero", "compact", "horizontal", "vertical", "numeric", "" })
        {
            juce::Slider slider;
            slider.getProperties().set ("presentation", presentation);
            // The look-and-feel returns a new label that belongs to the caller, so it is held in a
            // unique_ptr here.
            std::unique_ptr<juce::Label> box (lf.createSliderTextBox (slider));
            const bool numeric = juce::String (presentation) == "numeric";
            const auto what = juce::String (themeNames[theme]) + " '" + presentation + "'";

            EXPECT_FLOAT_EQ (box->getFont().getHeight(), juce::String (presentation) == "hero" ? 16.0f : 13.0f) << what;
            EXPECT_FALSE (box->getFont().isBold()) << what;
            EXPECT_EQ (box->getFont().getTypefaceName(), twk::valueBoxFont (13.0f).getTypefaceName()) << what;
            EXPECT_EQ (box->findColour (juce::Label::textColourId), role (numeric ? ColourRole::accent : ColourRole::ink, theme)) << what;
            // Only "numeric" has an opaque box; for the others the knob or the background shows
            // through.
            EXPECT_EQ (box->findColour (juce::Label::backgroundColourId), numeric ? role (ColourRole::field, theme) : juce::Colours::transparentBlack) << what;
            EXPECT_EQ (box->findColour (juce::Label::outlineColourId), juce::Colours::transparentBlack) << what;
            // The label also carries colours for the text editor that appears while a value is
            // typed. They are the same for every presentation.
            EXPECT_EQ (box->findColour (juce::TextEditor::backgroundColourId), role (ColourRole::field, theme)) << what;
            EXPECT_EQ (box->findColour (juce::TextEditor::textColourId), role (ColourRole::ink, theme)) << what;
            EXPECT_EQ (box->findColour (juce::TextEditor::outlineColourId), role (ColourRole::accent, theme)) << what;
        }

        EXPECT_EQ (twk::currentTheme, 0);
    }
}
} // namespace

namespace
{
// Hover and press need a real mouse; draw those states directly instead.
TEST (LookAndFeel, HoveredAndPressedButtonsBrightenTheirFace)
{
    for (int theme = 0; theme < 3; ++theme)
    {
        twk::LookAndFeel lf;
        lf.setTheme (theme);
        const auto panel = role (ColourRole::panel, theme);

        const struct
        {
            // The table gives the rule for combined states: pressing decides the face, 0.18
            // brighter whether hovered or not, and hovering decides the outline.
            bool highlighted, down;
            juce::Colour face;
            float outlineAlpha;
        } cases[] = {
            { false, false, panel, 0.28f },
            { true, false, panel.brighter (0.09f), 0.9f },
            { false, true, panel.brighter (0.18f), 0.28f },
            { true, true, panel.brighter (0.18f), 0.9f },
        };
        // Filled in the order of the cases, so the indices in the checks below are 0 plain, 1
        // hovered, 2 pressed and 3 both.
        std::vector<juce::Colour> edges;

        for (const auto& c : cases)
        {
            twk::ActionButton button;
            button.setSize (120, 30);
            juce::Image image (juce::Image::ARGB, 120, 30, true);
            {
                // Nothing under it, so the top pixel row holds the outline's coverage in its alpha.
                juce::Graphics g (image);
                // The red argument is a colour that appears nowhere in the expected result. If it
                // were used for the face, the check below would fail.
                lf.drawButtonBackground (g, button, juce::Colours::red, c.highlighted, c.down);
            }

            const auto what = juce::String (themeNames[theme]) + (c.highlighted ? " hover" : "") + (c.down ? " down" : "");
            // Row 20 lies at (20.5 - 0.75) / 28.5 = 0.69 of the gradient.
            const auto expected = verticalGradientAt (c.face.brighter (0.035f), c.face, 0.75f, 29.25f, 20);
            EXPECT_LE (colourDistance (image.getPixelAt (60, 20), expected), 2) << what;

            edges.push_back (image.getPixelAt (60, 0));
        }

        // The hovered outline (alpha 0.9) stands out more than the plain one (0.28).
        const auto strength = [] (juce::Colour c)
        { return c.getFloatAlpha(); };
        EXPECT_GT (strength (edges[1]), strength (edges[0]) + 0.1f) << themeNames[theme];
        // Pressing alone must leave the outline as it is, and pressing a hovered button must keep
        // the stronger one.
        EXPECT_NEAR (strength (edges[2]), strength (edges[0]), 0.02f) << themeNames[theme];
        EXPECT_NEAR (strength (edges[3]), strength (edges[1]), 0.02f) << themeNames[theme];

        // A hovered switch shows its label in ink instead of muted.
        twk::MotionToggle toggle;
        toggle.setButtonText ("Tooltips");
        toggle.setSize (160, 30);

        for (const bool highlighted : { false, true })
        {
            juce::Image image (juce::Image::ARGB, 160, 30, true);
            {
                juce::Graphics g (image);
                g.fillAll (role (ColourRole::background, theme));
                // The hover state is passed as an argument, so the mouse position plays no part.
                lf.drawToggleButton (g, toggle, highlighted, false);
            }

            // The two colours swap roles with the hover state, so the same checks serve both
            // passes.
            const auto text = role (highlighted ? ColourRole::ink : ColourRole::muted, theme);
            const auto other = role (highlighted ? ColourRole::muted : ColourRole::ink, theme);
            int nearestText = 1000, nearestOther = 1000;

            // Covers the label only; the track and knob, which use muted as well when the switch
            // is off, lie left of x = 36.
            for (int y = 5; y < 25; ++y)
                for (int x = 36; x < 150; ++x)
                {
                    nearestText = std::min (nearestText, colourDistance (image.getPixelAt (x, y), text));
                    nearestOther = std::min (nearestOther, colourDistance (image.getPixelAt (x, y), other));
                }

            EXPECT_LE (nearestText, 12) << themeNames[theme] << (highlighted ? " hover" : "");
            // Soft edges of ink letters mix with the background and can come near muted, so the
            // other colour is only required to be further away than the right one.
            EXPECT_GT (nearestOther, nearestText) << themeNames[theme] << (highlighted ? " hover" : "");
        }

        EXPECT_EQ (twk::currentTheme, 0);
    }
}
} // namespace
