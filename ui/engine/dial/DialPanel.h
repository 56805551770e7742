#pragma once

#include "ui/engine/dial/DialLists.h"
#include "ui/engine/page/LayerCache.h"
#include "ui/toolkit/controls/Segments.h"
#include "ui/toolkit/controls/TextButton.h"
#include "ui/toolkit/look/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <optional>
#include <vector>

// The ENGINE page's eye dial panel: the edited scene's CHARACTER column on the left and, under two tabs, the
// settings that move with the eye (EYE MAP) or the macro links (MACROS) on the right. It edits only the two
// scene trees it is given and the macro links of their channels, always through undo::undoManagerForEdit.
namespace kolvaray::ui
{

class DialPanel : public juce::Component
{
public:
    enum HitKind
    {
        characterAmount = 0,
        macroAmount = 1,
        macroRemove = 2
    };

    // One interactive area, registered while painting and valid until the next paint.
    struct HitArea
    {
        juce::Rectangle<float> bounds;
        juce::Identifier id; // the scene property of a CHARACTER row, the parameter id of a macro row
        int kind = characterAmount;
        juce::ValueTree channel; // the channel holding the macro link (macro rows)
        int macroIndex = 0;      // 0..7 (macro rows)
    };

    struct Layout
    {
        juce::Rectangle<int> closeButton, tabs;
        juce::Rectangle<float> title, subtitle, column, list;
    };

    static Layout layoutFor (int width, int height);

    struct AmountRowLayout
    {
        juce::Rectangle<float> label, bar, fill, value, hit;
    };

    // A CHARACTER row taken from the top of the area, which shrinks by it.
    static AmountRowLayout takeAmountRow (juce::Rectangle<float>& area, float value);

    struct CharacterColumnLayout
    {
        juce::Rectangle<float> header;
        std::array<AmountRowLayout, 6> rows; // the scene's CHARACTER, then its side's five cores
        juce::Rectangle<float> otherScene, note;
    };

    static CharacterColumnLayout characterColumnLayout (juce::Rectangle<float> area,
                                                        const std::array<float, 6>& values);

    // The rows of a list that fit from its scroll position on, and its footer.
    struct ListLayout
    {
        juce::Rectangle<float> header;
        int scroll = 0; // clamped to the rows that can be hidden above
        std::vector<juce::Rectangle<float>> rows;
        juce::Rectangle<float> footer; // empty when every row is drawn
        int above = 0, below = 0;
    };

    static ListLayout listLayout (juce::Rectangle<float> area, int rowCount, int scroll, float rowHeight);

    struct EyeMapRowLayout
    {
        juce::Rectangle<float> name, start, end, now;
    };

    static EyeMapRowLayout eyeMapRowLayout (juce::Rectangle<float> row);

    struct MacroRowLayout
    {
        juce::Rectangle<float> chip, name, bar, fill, value, button, plate;
    };

    static MacroRowLayout macroRowLayout (juce::Rectangle<float> row, float amount);

    // What a drag or a wheel step makes of a value. fine is 0.2 with Shift, else 1.
    static double characterDragValue (float startValue, float dx, float fine);
    static float macroDragAmount (float startAmount, float dx, float fine);
    static int scrollAfterWheel (int scroll, float deltaY);

    // The CHARACTER and core properties of a side: the scene's CHARACTER first, then its five cores.
    static std::array<juce::Identifier, 6> columnProperties (bool destroy);
    static std::array<juce::String, 6> columnLabels (bool destroy);
    static juce::String otherSceneText (bool destroy, float otherCharacter);

    DialPanel (const Palette* palette, std::function<juce::String (int)> channelName);
    ~DialPanel() override;

    std::function<void()> onClose;

    void setScenes (const juce::ValueTree& editedScene, const juce::ValueTree& otherSceneTree);
    bool isMacrosTab() const;

    const std::vector<HitArea>& getHitAreas() const noexcept { return hitAreas; }
    int getScroll (int list) const noexcept { return scroll[(size_t) juce::jlimit (0, 1, list)]; }
    const juce::ValueTree& getUiState() const noexcept { return dialUi; }

    // What the cached background was last rendered for.
    const juce::String& getBackgroundKey() const noexcept { return background.getKey(); }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

private:
    bool editsDestroy() const noexcept;
    juce::Colour accentOf (bool destroy) const;
    void paintBackground (juce::Graphics& g);
    void paintCharacterColumn (juce::Graphics& g, juce::Rectangle<float> area, bool destroy, juce::Colour accent);
    void paintAmountRow (juce::Graphics& g, const AmountRowLayout& row, const juce::String& label,
                         const juce::Identifier& property, float value, juce::Colour colour);
    void paintEyeMap (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour accent);
    void paintMacros (juce::Graphics& g, juce::Rectangle<float> area);
    void paintFooter (juce::Graphics& g, const ListLayout& list, const char* emptyText);
    void endPress();

    const Palette* palette;
    std::function<juce::String (int)> channelName;
    TextButton closeButton;
    Segments tabs;
    juce::ValueTree dialUi{"DIALUI"}; // the tab choice: private, never saved, never recorded for undo
    juce::ValueTree scene, otherScene;
    std::vector<HitArea> hitAreas;
    int activeHit = -1;
    std::array<int, 2> scroll{0, 0}; // first shown row of the EYE MAP and of the MACROS list
    float dragStartValue = 1.0f;
    float dragStartX = 0.0f;

    // A drag edits what was pressed: the hit areas are rebuilt at every paint, and a scroll, a shorter list or
    // a scene switch during the drag would otherwise move it to another row or past the end.
    std::optional<HitArea> pressed;
    juce::ValueTree pressedScene;

    // The page background costs milliseconds per paint over the whole panel and changes only with its size.
    LayerCache background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DialPanel)
};

} // namespace kolvaray::ui
