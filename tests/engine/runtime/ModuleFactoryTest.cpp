/*
 * Checks that createDsp answers a type id with the expected concrete class, and that the new
 * object can take audio once prepared and reset. One parameterized test runs over ids inside and
 * outside the range of real kinds and compares the runtime class name with a table. An id outside
 * the range must give a StubDsp, which has to pass audio unchanged, while a kind not marked as
 * built may give either. A new kind needs an entry in the table, and in ownsStereoTap if its
 * module has a tap.
 */
#include "engine/runtime/ModuleFactory.h"
#include "TestSignals.h"
#include "dsp/drive/DistDsp.h"
#include "engine/model/ModuleTypes.h"
#include "engine/runtime/StubDsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cxxabi.h>
#include <string>
#include <typeinfo>
#include <vector>

using namespace kolvaray;

namespace
{
// The module class of every type id; a kind whose module is not built yet may still get a StubDsp.
constexpr const char* classOfType[kNumModuleTypes + 1] = {
    nullptr,     "AmpDsp",      "ClipDsp",      "CompDsp",    "DelayCompDsp", "DistDsp",
    "EqCompDsp", "FilterDsp",   "GateDsp",      "LimiterDsp", "OttDsp",       "PhaserDsp",
    "RoomDsp",   "SpreaderDsp", "TransientDsp", "UtilityDsp", "WidthDsp"};

// Kinds built already: they must never come back as a stub.
bool isBuilt (std::int32_t typeId)
{
    return typeId == ModuleType::distort;
}

bool ownsStereoTap (std::int32_t typeId)
{
    return typeId == ModuleType::delay || typeId == ModuleType::reverb || typeId == ModuleType::spreader ||
           typeId == ModuleType::utility || typeId == ModuleType::width;
}

std::string className (const ComponentDsp& module)
{
    int status = 0;
    // typeid through the reference yields the dynamic class. The demangler returns a malloc'd
    // string, hence std::free below; on failure it returns null, the mangled name is used and
    // freeing null does nothing.
    char* name = abi::__cxa_demangle (typeid (module).name(), nullptr, nullptr, &status);
    std::string result = status == 0 && name != nullptr ? name : typeid (module).name();
    std::free (name);
    return result;
}

std::vector<std::int32_t> everyTypeId()
{
    // 17 is the first id past the 16 kinds. Once kNumModuleTypes reaches 17 it has to leave this
    // list, or it would occur twice and gtest would reject the duplicate test name.
    std::vector<std::int32_t> ids = {-1, 0, 17, 99, 256};
    for (std::int32_t id = 1; id <= kNumModuleTypes; ++id)
        ids.push_back (id);
    return ids;
}

std::string caseName (const testing::TestParamInfo<std::int32_t>& info)
{
    const auto id = info.param;
    // gtest parameter names may not contain a minus sign, so -1 becomes minus1.
    return id < 0 ? "minus" + std::to_string (-id) : "type" + std::to_string (id);
}

// A slot as the chain hands it over: the kind's default parameters, every current mark set.
SlotRecord defaultSlot (std::int32_t typeId)
{
    SlotRecord slot;
    // Limiting before the cast keeps 256 from wrapping to 0: it becomes 255, and -1 becomes 0.
    slot.typeId = (std::uint8_t) juce::jlimit (0, 255, (int) typeId);
    slot.instance = 1;
    slot.behaviour = slotBehaviourFor (newestSlotMarks);

    const auto& info = getModuleTypeInfo (typeId);
    for (int i = 0; i < info.paramCount; ++i)
        slot.params[i] = info.params[i].defaultValue;

    return slot;
}
} // namespace

class ModuleFactoryKinds : public testing::TestWithParam<std::int32_t>
{
};

TEST_P (ModuleFactoryKinds, MakesTheClassOfTheTypeIdInItsInitialState)
{
    const auto typeId = GetParam();

    auto module = createDsp (typeId);
    ASSERT_NE (module, nullptr);
    const auto& made = *module;
    const bool stub = typeid (made) == typeid (StubDsp);
    const bool kind = typeId >= 1 && typeId <= kNumModuleTypes;

    if (!kind)
        EXPECT_TRUE (stub) << className (made);
    else if (isBuilt (typeId) || !stub)
    {
        ASSERT_NE (classOfType[typeId], nullptr) << "a new kind's class belongs in classOfType";
        EXPECT_EQ (className (made), std::string ("kolvaray::") + classOfType[typeId]);
    }

    EXPECT_EQ (module->sampleRate, 96000.0);
    EXPECT_EQ (module->lastMix, -1.0f);
    EXPECT_EQ (module->dry.getNumSamples(), 0);
    EXPECT_EQ (module->record.typeId, 0);
    for (float p : module->record.params)
        ASSERT_EQ (p, 0.0f);

    // Usable once prepared and reset, as the chain does before the first block.
    module->prepare (48000.0, 256);
    module->reset();
    auto slot = defaultSlot (typeId);
    module->record = slot;

    // The + 1 keeps the cast from seeing a negative number: id -1 gives seed 17, id 0 gives 18.
    const auto input = testsig::lcgNoiseFloatBuffer (2, 256, 17u + (std::uint32_t) (typeId + 1), 0.5f);
    auto block = input;
    ProcessContext ctx;
    ctx.midSide = true;
    for (int b = 0; b < 8; ++b)
    {
        // Each pass starts from the same input again, so the stub check below compares a single
        // pass with it.
        block = input;
        processSlot (*module, block, slot, ctx);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE (std::isfinite (block.getSample (ch, i)));
    }

    if (kind && !stub)
        EXPECT_EQ (module->getTap() != nullptr, ownsStereoTap (typeId)) << className (made);

    if (stub)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ (block.getSample (ch, i), input.getSample (ch, i)) << "a stub leaves audio untouched";

        EXPECT_FALSE (module->needsGlide (slot));
        EXPECT_EQ (module->getLatencySamples(), 0);
        EXPECT_EQ (module->getMeter(), 0.0f);
        EXPECT_EQ (module->getTap(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P (ModuleFactory, ModuleFactoryKinds, testing::ValuesIn (everyTypeId()), caseName);
