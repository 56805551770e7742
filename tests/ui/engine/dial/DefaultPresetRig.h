#pragma once

#include "MessageLoop.h"

#include "presets/PresetLoader.h"
#include "processor/KolvaRayProcessor.h"

#include <gtest/gtest.h>

namespace kolvaray::testing
{

// Loads the factory preset a new instance starts on, as a preset load does: its DESTROY side moves the CLIP's
// input with the eye and links it and the CLIP's mix to the first macro; its ENHANCE side links the DISTORT's
// drive. The engine sync it schedules has run when this returns.
inline void loadDefaultPreset (KolvaRayProcessor& processor)
{
    presets::PresetLoadTarget target{&processor, false};
    EXPECT_TRUE (presets::loadFactoryPreset (target, presets::findFactoryPreset ("Default")).isEmpty());
    dispatchPendingMessages();
}

} // namespace kolvaray::testing
