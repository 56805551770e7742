#pragma once

#include "ui/ControlRig.h"
#include "ui/UiHarness.h"
#include "ui/toolkit/knob/Knob.h"

#include <gtest/gtest.h>

namespace kolvaray::testing
{

// Drags a card's knob up by the pointer (the card on the desktop, bound to the rig's channel): the knob's
// property, absent before, holds a value above the default after, as one undo step that undoing removes.
inline void expectKnobDragIsOneUndoStep (ControlRig& rig, juce::Component& card, ui::Knob& knob)
{
    const auto id = knob.getId();
    rig.processor.undoManager.clearUndoHistory();
    ASSERT_FALSE (rig.channel.hasProperty (id)) << id.toString();

    Pointer pointer (card);
    const auto face = knob.getFace().getCentre() + knob.getPosition().toFloat();
    pointer.down (face);
    pointer.dragTo (face.translated (0.0f, -20.0f), 4);
    pointer.dragTo (face.translated (0.0f, -40.0f), 4);
    pointer.up();

    ASSERT_TRUE (rig.channel.hasProperty (id)) << id.toString();
    EXPECT_GT ((float) rig.channel.getProperty (id), knob.getDefaultValue()) << id.toString();

    rig.processor.undoManager.undo();
    EXPECT_FALSE (rig.channel.hasProperty (id)) << id.toString();
    EXPECT_FALSE (rig.processor.undoManager.canUndo()) << id.toString() << ": the drag was more than one undo step";
    dispatchPendingMessages();
}

} // namespace kolvaray::testing
