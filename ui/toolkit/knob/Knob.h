#pragma once

#include "engine/model/ParamLinks.h"
#include "ui/toolkit/knob/KnobModel.h"
#include "ui/toolkit/look/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace kolvaray::ui
{

// The rotary control for module parameters and a channel's mix and gain, bound to one numeric property of a
// channel tree (MASTER or a BAND). Besides the value (the value at the eye's full turn) it shows and edits the
// parameter's relation to the eye, its start value ("_s") and follow flag ("_f"), and the macro links of the
// channel ("MOD" children). One gesture edits the value, the start or one macro amount; every write goes
// through undo::undoManagerForEdit. The knob reads the palette's snapshot only when it paints; owners call
// refreshModulation when the eye or the macros move.
class Knob : public juce::Component,
             public juce::SettableTooltipClient,
             public juce::DragAndDropTarget,
             private juce::ValueTree::Listener
{
public:
    explicit Knob (const Palette* palette);
    ~Knob() override;

    std::function<juce::String (float)> textFromValue;
    std::function<void()> onChange; // after every edit the knob makes

    Knob& setup (const juce::String& label, const juce::Identifier& id, float low, float high, float defaultValue,
                 float skew, const juce::String& suffix, int decimals);
    // Adopts the parameter's row when it is log-scaled: its range, default and log mapping.
    Knob& useParameterSpec();
    Knob& setDiscreteValues (std::vector<float> values, std::function<int (float)> stepIndexOf);
    void clearDiscreteValues();
    void setLabel (const juce::String& text);
    void setState (const juce::ValueTree& tree);

    const juce::ValueTree& getState() const noexcept { return state; }
    const juce::Identifier& getId() const noexcept { return id; }
    int getCatalogueIndex() const noexcept { return catalogueIndex; }
    float getDefaultValue() const noexcept { return defaultValue; }

    // The value as the audio reads it: a module parameter as its slot record holds it (clamped only where the
    // parameter clamps on read); another property (a channel's mix or gain) as stored, the knob's default when
    // absent or not a number. Unbound, the knob's default.
    float getValue() const;
    float getStartValue() const;
    // Writes a finite value, within the parameter's range for a module parameter; ignores anything else.
    void setValue (float value);

    const ParamLink& getLinkInfo() const;
    float eyeDepth() const;
    juce::String valueText (float value) const;
    // Under the round face: the value, or "START " and the start while the start is being dragged.
    juce::String valueLineText() const;
    float toProportion (float value) const { return map.toProportion (value); }
    float fromProportion (float proportion) const { return map.fromProportion (proportion); }

    void updateLayout();
    juce::Rectangle<float> getFace() const noexcept { return face; }
    KnobGeometry faceGeometry() const { return knobGeometryFor (face.getWidth()); }
    float rimRadius() const { return knobRimRadius (faceGeometry()); }
    juce::Point<float> startDotPosition() const;
    // The ring of a linked macro (in macro order), or -1 when the macro is not linked.
    int ringOfMacro (int macro) const;

    void setRelevant (bool shouldBeRelevant);
    bool isRelevant() const noexcept { return relevant; }
    void setBarStyle (bool shouldBeBar);
    void setFillFromEnd (bool shouldFillFromEnd);

    juce::String getTooltip() override;
    juce::String tooltipAt (juce::Point<float> position);

    // What the rim or the lanes show now, at the snapshot's eye and macro values.
    KnobLinkView linkView() const;
    // Repaints when the eye or macro values now show differently on this knob than when it last painted.
    void refreshModulation();

    int macroRingAt (juce::Point<float> position) const;
    void showMenu();
    void handleMenuResult (int result);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

private:
    enum DragMode
    {
        dragNone = 0,
        dragValue,
        dragStartValue,
        dragMacroAmount
    };

    bool isLinkable() const { return catalogueIndex >= 0 && state.isValid(); }
    bool followsEye() const { return isLinkable() && getLinkInfo().followsEye; }
    void linksChanged();
    void linkEdited();
    bool isOwnLink (const juce::ValueTree& tree) const;
    juce::String idText() const { return id.toString(); }
    juce::Colour eyeColour() const;

    void paintLinkRings (juce::Graphics& g, bool dimmed, const KnobLinkView& view);
    void drawRimArc (juce::Graphics& g, float radius, float p1, float p2, juce::Colour colour, float thickness);
    void drawRimDot (juce::Graphics& g, float radius, float p, juce::Colour colour, float diameter);
    void paintBar (juce::Graphics& g, const KnobLinkView& view);

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;

    const Palette* palette;
    juce::ValueTree state;
    juce::Identifier id{"x"}, startId{"x_s"}, followsId{"x_f"};
    mutable ParamLink link;
    mutable bool linkDirty = true;
    juce::String label, suffix;
    KnobValueMap map;
    float defaultValue = 0.0f;
    int decimals = 1;
    int catalogueIndex = -1;
    bool relevant = true;
    bool dragHover = false;
    int dragMode = dragNone;
    int dragMacro = -1;
    float dragStart = 0.0f;
    float downY = 0.0f, downX = 0.0f;
    bool barStyle = false;
    bool fillFromEnd = false;
    juce::Rectangle<float> face;
    KnobLinkView painted; // what the last paint showed of the links

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};

} // namespace kolvaray::ui
