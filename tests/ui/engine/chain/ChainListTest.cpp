/*
 * Tests the chain list in three stages. Pure functions come first: row geometry, hit areas, texts,
 * drag arithmetic and the component menu. Next a list is read, written and painted on a bare
 * channel tree without a window. Last, a list in a window on a real processor's channel is driven
 * by the pointer, and the edits are checked against the processor's undo manager. The chain itself
 * is the channel's comma-separated order property, and a component's settings are properties that
 * start with its id, such as k1Mix.
 */
#include "ui/engine/chain/ChainList.h"

#include "engine/model/EngineTree.h"
#include "engine/model/ModuleTypes.h"
#include "processor/KolvaRayProcessor.h"
#include "ui/UiHarness.h"
#include "ui/engine/chain/ChainOps.h"

#include <optional>

namespace kolvaray
{
namespace
{
    using testing::DesktopHost;
    using testing::isBlank;
    using testing::paintToImage;
    using testing::Pointer;

    // ---------------------------------------------------------------------------------------------------------
    // The pure parts

    TEST (ChainListGeometry, TheRowStepFillsElevenStepsUpTo40)
    {
        // The step is (height + 4) / 11, at most 40: ten components and the add row, with the last
        // row needing no 4 px gap below it. 436 gives 440 / 11 = 40, and 220 gives 224 / 11 =
        // 20.36. Heights of 0 and 0.5 fall back to 40 instead of giving rows without height.
        const struct
        {
            float height, step;
        } cases[] = {
            {436.0f, 40.0f},          {440.0f, 40.0f}, {1000.0f, 40.0f}, {220.0f, 224.0f / 11.0f},
            {100.0f, 104.0f / 11.0f}, {0.0f, 40.0f},   {0.5f, 40.0f},
        };

        for (const auto& c : cases)
        {
            const auto g = ui::ChainListGeometry::forSize (212.0f, c.height);
            EXPECT_FLOAT_EQ (g.rowStep, c.step) << c.height;
            EXPECT_FLOAT_EQ (g.row (3).getY(), 3.0f * c.step) << c.height;
            // A row is its step less the 4 px gap, so a 40 px step leaves 36 px to paint and hit.
            EXPECT_FLOAT_EQ (g.row (3).getHeight(), c.step - 4.0f) << c.height;
            EXPECT_FLOAT_EQ (g.row (3).getWidth(), 212.0f);
        }

        EXPECT_NEAR (ui::ChainListGeometry::forSize (212.0f, 220.0f).rowHeight(), 16.36f, 0.01f);
    }

    TEST (ChainListGeometry, LampRemoveButtonAndRingSitInTheirColumns)
    {
        // Row 1 is measured, so each y includes one step. At full size the cross starts at 212 -
        // 24 = 188, and the 18 px ring is centred in its row at 40 + (36 - 18) / 2 = 49. At a
        // width of 20 the cross stops at x = 0, while the ring moves out of the list to -21.
        const struct
        {
            float width, height;
            juce::Rectangle<float> lamp, remove, ring;
        } cases[] = {
            // a 40 px step: rows 36 high
            {212.0f, 436.0f, {4, 40, 22, 36}, {188, 48, 20, 20}, {160, 49, 18, 18}},
            // a 20.36 px step: the ring shrinks to step - 10
            {212.0f,
             220.0f,
             {4, 224.0f / 11.0f, 22, 224.0f / 11.0f - 4.0f},
             {188, 224.0f / 11.0f + (224.0f / 11.0f - 4.0f) / 2.0f - 10.0f, 20, 20},
             {158.0f + (22.0f - (224.0f / 11.0f - 10.0f)) / 2.0f, 224.0f / 11.0f + 3.0f, 224.0f / 11.0f - 10.0f,
              224.0f / 11.0f - 10.0f}},
            // narrow: the columns shrink to what is there
            {20.0f, 436.0f, {4, 40, 16, 36}, {0, 48, 20, 20}, {-21, 49, 18, 18}},
            {50.0f, 436.0f, {4, 40, 22, 36}, {26, 48, 20, 20}, {0, 49, 18, 18}},
        };

        for (const auto& c : cases)
        {
            const auto g = ui::ChainListGeometry::forSize (c.width, c.height);
            // Compares with a small tolerance, because the expected numbers reach their floats by
            // another route than the geometry does.
            const auto near = [] (juce::Rectangle<float> a, juce::Rectangle<float> b)
            {
                return std::abs (a.getX() - b.getX()) < 1.0e-3f && std::abs (a.getY() - b.getY()) < 1.0e-3f &&
                       std::abs (a.getWidth() - b.getWidth()) < 1.0e-3f &&
                       std::abs (a.getHeight() - b.getHeight()) < 1.0e-3f;
            };
            EXPECT_TRUE (near (g.lampColumn (1), c.lamp))
                << c.width << "x" << c.height << " " << g.lampColumn (1).toString();
            EXPECT_TRUE (near (g.removeButton (1), c.remove))
                << c.width << "x" << c.height << " " << g.removeButton (1).toString();
            EXPECT_TRUE (near (g.mixRing (1), c.ring)) << c.width << "x" << c.height << " " << g.mixRing (1).toString();
            // The ring can be grabbed 3 px outside its edge on each side, so an 18 px ring has a
            // 24 px target.
            EXPECT_TRUE (near (g.mixHitArea (1), c.ring.expanded (3.0f)));
        }

        // A height of 0 uses the 40 px step, and the ring keeps its full 18. A height of 50 gives
        // a step of 4.9, and 4.9 - 10 would be negative, so the side stops at 0.
        EXPECT_FLOAT_EQ (ui::ChainListGeometry::forSize (212.0f, 0.0f).ringSide, 18.0f);
        EXPECT_FLOAT_EQ (ui::ChainListGeometry::forSize (212.0f, 50.0f).ringSide, 0.0f) << "never a negative side";
    }

    TEST (ChainListGeometry, OnlyComponentRowsAreHit)
    {
        const auto g = ui::ChainListGeometry::forSize (212.0f, 436.0f);

        // Edges are half open: y = 35.9 is still row 0 and 36 is not, x = 211.9 is inside and 212
        // is outside. With three components y = 125 falls on the add row at 120 to 156. A count of
        // 12 still gives no row at 405, since the list has ten component rows.
        const struct
        {
            juce::Point<float> p;
            int count, row;
        } cases[] = {
            {{100, 0}, 3, 0},     {{100, 35.9f}, 3, 0},  {{100, 36}, 3, -1}, // the gap belongs to no row
            {{100, 40}, 3, 1},    {{100, 115.9f}, 3, 2}, {{100, 116}, 3, -1},
            {{100, 125}, 3, -1}, // the add row is no component row
            {{100, 200}, 3, -1},  {{0, 10}, 3, 0},       {{211.9f, 10}, 3, 0},
            {{212, 10}, 3, -1},   {{-0.1f, 10}, 3, -1},  {{100, -1}, 3, -1},
            {{100, 10}, 0, -1},   {{100, 365}, 10, 9},   {{100, 405}, 10, -1}, // the add row of a full chain
            {{100, 405}, 12, -1},
        };

        for (const auto& c : cases)
            EXPECT_EQ (g.rowAt (c.p, c.count), c.row) << c.p.toString() << " of " << c.count;
    }

    TEST (ChainListGeometry, ADropLandsOnAPlaceOfTheChain)
    {
        const auto g = ui::ChainListGeometry::forSize (212.0f, 436.0f);

        // The place is the y divided by the 40 px step, rounded down and held within the chain:
        // 195 / 40 gives 4, and -10 gives 0. Unlike a click, a drop in the gap counts for the row
        // above it. An empty chain gives 0 rather than -1.
        const struct
        {
            float y;
            int count, place;
        } cases[] = {
            {-10.0f, 5, 0}, {0.0f, 5, 0},    {39.9f, 5, 0},  {40.0f, 5, 1},
            {195.0f, 5, 4}, {1000.0f, 5, 4}, {100.0f, 0, 0}, {100.0f, 1, 0},
        };

        for (const auto& c : cases)
            EXPECT_EQ (g.dropIndexAt (c.y, c.count), c.place) << c.y << " of " << c.count;

        const juce::StringArray ids{"d1", "k1", "e1", "r1", "u1"};
        // Turns the final place into the gap where the marker goes. e1 sits at 2 and still takes
        // up its row during the drag, so places from 2 on lie one gap further down: 4 becomes 5
        // and 2 becomes 3. Places above it stay as they are, and so does the place for an id that
        // is not in the chain.
        EXPECT_EQ (ui::reorderGapIndex (ids, "e1", 4), 5) << "down: past its own gap";
        EXPECT_EQ (ui::reorderGapIndex (ids, "e1", 2), 3) << "its own place";
        EXPECT_EQ (ui::reorderGapIndex (ids, "e1", 0), 0);
        EXPECT_EQ (ui::reorderGapIndex (ids, "x1", 3), 3);
    }

    TEST (ChainListGeometry, AreasAreTestedInTheirOrderAndGiveTheirTooltips)
    {
        const auto g = ui::ChainListGeometry::forSize (212.0f, 436.0f);
        using Area = ui::ChainListArea;

        // The lamp, ring and cross lie inside a row, so they must be tested before the row or it
        // would swallow them. The point (158, 47) misses the ring drawn from (160, 49) but lies in
        // its hit area from (157, 46). The last two points are a gap and the space below the add
        // row.
        const struct
        {
            juce::Point<float> p;
            Area area;
            const char* tooltip;
        } cases[] = {
            {{100, 138}, Area::addRow, "Add a component (up to 10 per channel)"},
            {{198, 58}, Area::removeButton, "Remove this component (its settings are kept if you add it back)"},
            {{10, 58}, Area::lamp, "On / off: bypass this component (its settings and place are kept)"},
            {{158, 47}, Area::mixRing, "MIX: drag up / down for this component's dry / wet. Double-click: 100%"},
            {{100, 58}, Area::row, "Click: open it on the right. Drag: reorder. Right-click: more"},
            {{100, 38}, Area::none, ""},
            {{100, 300}, Area::none, ""},
        };

        for (const auto& c : cases)
        {
            const auto area = ui::chainListAreaAt (g, c.p, 3);
            EXPECT_EQ (area, c.area) << c.p.toString();
            EXPECT_EQ (ui::chainListTooltip (area), c.tooltip) << c.p.toString();
        }

        // Row 10 runs from 400 to 436 here, so y = 418 is the middle of the add row below ten
        // components.
        EXPECT_EQ (ui::chainListAreaAt (g, {100, 418}, 10), Area::addRow) << "a full chain keeps its add row";
    }

    TEST (ChainListGeometry, RowTextsAndTheirBoxes)
    {
        EXPECT_EQ (ui::chainRowLabel ("d1", true, false, 0.5f), "DISTORT");
        EXPECT_EQ (ui::chainRowLabel ("d2", false, false, 0.5f), "DISTORT 2  OFF");
        // With the third argument set, the mix takes the place of both the name and the OFF mark:
        // the next case is switched off and still reads MIX 100%. The value is rounded to whole
        // percent, 0.404 to 40.
        EXPECT_EQ (ui::chainRowLabel ("k1", true, true, 0.404f), "MIX 40%");
        EXPECT_EQ (ui::chainRowLabel ("k1", false, true, 1.0f), "MIX 100%");

        // 36 px come off the row's width first, leaving 176 of 212. The label runs from 48 to 150
        // and so ends 8 px before the ring's column at 158.
        const auto wide = ui::chainRowTextBoxes ({0, 40, 212, 36});
        EXPECT_EQ (wide.number, juce::Rectangle<float> (26, 40, 18, 36));
        EXPECT_EQ (wide.label, juce::Rectangle<float> (48, 40, 102, 36)) << "176 less 18, 22, 26 and 8";

        // 40 - 36 leaves 4 px, which all go to the number, so the label gets none. At 10 px there
        // is nothing left, and the widths stop at 0 instead of turning negative.
        const auto narrow = ui::chainRowTextBoxes ({0, 0, 40, 36});
        EXPECT_EQ (narrow.number.getWidth(), 4.0f);
        EXPECT_EQ (narrow.label.getWidth(), 0.0f);
        EXPECT_EQ (ui::chainRowTextBoxes ({0, 0, 10, 36}).number.getWidth(), 0.0f);
    }

    TEST (ChainListGeometry, ARingDragMovesTheMixBy200PixelsAStep)
    {
        // Up is a negative dy. The full range takes 200 px, or 1000 px when fine: -100 adds 0.5,
        // or 0.1 when fine, and the result is held within 0 to 1. It snaps to steps of 0.005: 0.4
        // px would add 0.002 and is dropped, 0.6 px would add 0.003 and becomes 0.505.
        const struct
        {
            float grab, dy;
            bool fine;
            float mix;
        } cases[] = {
            {0.2f, -100.0f, false, 0.7f}, {0.2f, -100.0f, true, 0.3f},  {0.9f, -100.0f, false, 1.0f},
            {0.1f, 100.0f, false, 0.0f},  {0.5f, -0.4f, false, 0.5f},   {0.5f, -0.6f, false, 0.505f},
            {0.0f, -200.0f, false, 1.0f}, {0.0f, -1000.0f, true, 1.0f},
        };

        for (const auto& c : cases)
            EXPECT_NEAR (ui::mixAfterDrag (c.grab, c.dy, c.fine), c.mix, 1.0e-6f)
                << c.grab << " by " << c.dy << (c.fine ? " fine" : "");
    }

    TEST (ChainListGeometry, TheComponentMenuNamesItsFiveActions)
    {
        // The power state changes the last item's text but no id, so the code that handles a
        // result need not know which text was shown. The ids start at 1 because JUCE reports 0 for
        // a dismissed menu.
        for (const bool on : {true, false})
        {
            juce::StringArray items;
            juce::Array<int> ids;
            const auto menu = ui::chainComponentMenu (on);

            for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            {
                items.add (it.getItem().text);
                ids.add (it.getItem().itemID);
                EXPECT_TRUE (it.getItem().isEnabled);
            }

            EXPECT_EQ (items, juce::StringArray ("Remove component", "Move to start", "Move to end", "Reset component",
                                                 on ? "Turn off (bypass)" : "Turn on"));
            EXPECT_EQ (ids, juce::Array<int> (1, 2, 3, 4, 5));
        }
    }

    // ---------------------------------------------------------------------------------------------------------
    // The list on a channel

    class ChainList : public testing::UiTest
    {
    protected:
        ui::Palette palette;
        juce::ValueTree channel{"MASTER"};
        ui::ChainList list{&palette};

        void SetUp() override
        {
            initEmptyChannel (channel);
            // A ValueTree is a handle to shared data, so the list and the test work on the same
            // channel: what one writes, the other reads at once.
            list.channel = channel;
            // At this size the step is 40 px, with room for ten rows and the add row.
            list.setSize (212, 436);
        }
    };

    TEST_F (ChainList, ReadsPowerAndMixAndWritesThemClamped)
    {
        channel.setProperty ("order", "d1,k1", nullptr);
        EXPECT_TRUE (list.isOn ("d1")) << "absent is on";
        channel.setProperty ("d1Power", false, nullptr);
        EXPECT_FALSE (list.isOn ("d1"));
        list.setOn ("d1", true);
        EXPECT_TRUE ((bool) channel["d1Power"]);

        // The test has written no k1Mix yet, so the list has to give the default of its kind,
        // which is looked up through the type's mixIndex.
        EXPECT_FLOAT_EQ (
            list.getMix ("k1"),
            getModuleTypeInfo (ModuleType::comp).params[getModuleTypeInfo (ModuleType::comp).mixIndex].defaultValue);
        list.setMix ("k1", 1.7f);
        EXPECT_EQ (channel["k1Mix"], juce::var (1.0));
        list.setMix ("k1", -0.5f);
        EXPECT_EQ (channel["k1Mix"], juce::var (0.0));
        // Checked apart from the values, because var compares numbers across types and an integer
        // 0 would pass as equal to 0.0.
        EXPECT_TRUE (channel["k1Mix"].isDouble());

        // The whole tree is compared, so a stray property written under a malformed name such as
        // "Mix" would be noticed too.
        const auto before = channel.createCopy();
        list.setMix ("x1", 0.5f);
        list.setMix ("", 0.5f);
        EXPECT_TRUE (channel.isEquivalentTo (before)) << "an id of no kind writes nothing";

        EXPECT_TRUE (list.canAdd());
        // Ten components are the limit; the same call with two in the chain was true just above.
        channel.setProperty ("order", "d1,d2,d3,d4,d5,d6,d7,d8,d9,d10", nullptr);
        EXPECT_FALSE (list.canAdd());
    }

    TEST_F (ChainList, WithoutAChannelItShowsOnlyTheAddRowAndWritesNothing)
    {
        // An empty handle stands for "no channel". The writes below must return without effect,
        // and the chain counts as empty, so canAdd() stays true.
        list.channel = {};
        list.setOn ("d1", false);
        list.setMix ("d1", 0.5f);
        EXPECT_TRUE (list.canAdd());
        EXPECT_FALSE (isBlank (paintToImage (list)));
    }

    TEST_F (ChainList, PaintsAtTwoSizesOnEmptyShortAndFullChains)
    {
        for (const auto* order : {"", "d1,k1,e1,r1,u1", "d1,d2,d3,d4,d5,d6,d7,d8,d9,d10"})
        {
            channel.setProperty ("order", order, nullptr);
            // These settings are written for chains that lack the component as well. Likewise the
            // selection and the hovered row name a row that the empty chain does not have, and
            // painting must cope with both.
            channel.setProperty ("k1Power", false, nullptr);
            channel.setProperty ("d1Mix", 0.4, nullptr);
            list.selectedId = "d1";
            list.hoverRow = 1;

            for (const auto& size : {juce::Point<int> (212, 436), juce::Point<int> (120, 150)})
            {
                list.setSize (size.x, size.y);
                EXPECT_FALSE (isBlank (paintToImage (list))) << order;
                EXPECT_FALSE (isBlank (paintToImage (list, 2.0f))) << order;
            }
        }

        // Nothing is compared here: the paint just has to get through a list without any area.
        list.setSize (0, 0);
        paintToImage (list);
    }

    // ---------------------------------------------------------------------------------------------------------
    // The list driven by the pointer on a real processor's channel: each gesture is one undo step.

    class ChainListDesktop : public testing::UiTest
    {
    protected:
        KolvaRayProcessor processor;
        juce::ValueTree channel;
        ui::Palette palette;
        // The list, its window and the pointer are optionals so that they can be built in SetUp
        // and taken down in a chosen order, or early by a test.
        std::optional<ui::ChainList> list;
        std::optional<DesktopHost> host;
        std::optional<Pointer> pointer;
        juce::StringArray selections;

        void SetUp() override
        {
            channel = processor.getScene (0).getChildWithName (EngineIds::master);
            ASSERT_TRUE (channel.isValid());
            // Messages that are already waiting run before store(), whose last act is to clear the
            // undo history, so each test starts with nothing to undo.
            testing::dispatchPendingMessages();
            store ({{"order", "d1,k1,e1,r1,u1"}});

            list.emplace (&palette);
            list->channel = channel;
            list->onSelect = [this] (const juce::String& id) { selections.add (id); };
            host.emplace (*list, 212, 436); // 40 px rows: row i from 40 i to 40 i + 36
            pointer.emplace (*list);
        }

        // Menus are closed and their results delivered while the list still exists. Then the three
        // go in reverse order of creation, as each was built on the one before. Resetting an empty
        // optional does nothing, so a test may already have done this itself.
        void TearDown() override
        {
            testing::dismissMenus();
            testing::dispatchPendingMessages();
            pointer.reset();
            host.reset();
            list.reset();
        }

        // Prepares a state that is not part of any undo step: the null undo manager keeps the
        // writes out of the history, and clearing it drops what was recorded earlier.
        void store (std::initializer_list<std::pair<const char*, juce::var>> properties)
        {
            for (const auto& [name, value] : properties)
                channel.setProperty (name, value, nullptr);

            processor.undoManager.clearUndoHistory();
        }

        juce::String order() const { return channel[EngineIds::order].toString(); }
        // The whole engine tree, so that a gesture that changes something outside this channel is
        // noticed as well. It is a live handle, not a snapshot: createCopy() is needed to keep a
        // state for later comparison.
        juce::ValueTree engine() const { return processor.parameters.state.getChildWithName (EngineIds::engine); }

        // Points for 40 px rows, 18 being half of the 36 px height. x = 100 lies on the label, 15
        // in the middle of the lamp column (4 + 11), 198 in the cross (188 + 10) and 169 in the
        // ring (160 + 9). The row after the last component is the add row, so with five components
        // rowCentre (5) hits it.
        static juce::Point<float> rowCentre (int row) { return {100.0f, 40.0f * (float) row + 18.0f}; }
        static juce::Point<float> lamp (int row) { return {15.0f, 40.0f * (float) row + 18.0f}; }
        static juce::Point<float> cross (int row) { return {198.0f, 40.0f * (float) row + 18.0f}; }
        static juce::Point<float> ring (int row) { return {169.0f, 40.0f * (float) row + 18.0f}; }

        // Runs a gesture and checks that it is one undo step that undo takes back to exactly the tree before
        // and redo brings back.
        void expectOneUndoStep (const std::function<void()>& gesture)
        {
            processor.undoManager.clearUndoHistory();
            const auto before = engine().createCopy();

            gesture();
            // Menu picks arrive by message, so the tree is copied only after the dispatch;
            // earlier, the edit might not be in it yet.
            testing::dispatchPendingMessages();
            const auto after = engine().createCopy();

            // A fatal check in a helper leaves just the helper. The test goes on with its own
            // checks afterwards.
            ASSERT_TRUE (processor.undoManager.canUndo()) << "the gesture recorded nothing";
            processor.undoManager.undo();
            EXPECT_TRUE (engine().isEquivalentTo (before)) << "undo did not restore the tree";
            // The history was cleared before the gesture, so after one undo it must be empty
            // again; a gesture split in two would leave a step behind.
            EXPECT_FALSE (processor.undoManager.canUndo()) << "the gesture was more than one undo step";
            // The redo also leaves the edited state in place, which the callers rely on when they
            // check the order or a property afterwards.
            processor.undoManager.redo();
            EXPECT_TRUE (engine().isEquivalentTo (after)) << "redo did not bring the edit back";
        }

        juce::StringArray shownMenuTexts()
        {
            juce::StringArray texts;

            for (const auto& entry : testing::shownMenuEntries())
                texts.add (entry.text);

            return texts;
        }
    };

    TEST_F (ChainListDesktop, ThePickOfTheAddMenuAppendsAComponentAndSelectsIt)
    {
        expectOneUndoStep (
            [&]
            {
                pointer->click (rowCentre (5));
                ASSERT_NE (testing::shownMenu(), nullptr) << "a press on the add row opens the add menu";
                EXPECT_TRUE (shownMenuTexts().contains ("DISTORT"));
                EXPECT_TRUE (selections.isEmpty());
                ASSERT_TRUE (testing::pickMenuItem ("DISTORT"));
                testing::dispatchPendingMessages();
                // d1 is in use, so the new DISTORT gets the id d2, and it goes to the end of the
                // chain.
                EXPECT_EQ (order(), "d1,k1,e1,r1,u1,d2");
            });

        // Selected once, by the pick itself: the undo and redo that followed must not add another
        // selection.
        EXPECT_EQ (selections, juce::StringArray ("d2"));
        EXPECT_EQ ((int) channel["d2V12"], 1) << "the add wrote the new slot's marks";
    }

    TEST_F (ChainListDesktop, ARightPressOnTheAddRowOpensTheAddMenuToo)
    {
        pointer->rightClick (rowCentre (5));
        ASSERT_NE (testing::shownMenu(), nullptr);
        EXPECT_TRUE (shownMenuTexts().contains ("REVERB"));
        EXPECT_FALSE (shownMenuTexts().contains ("Remove component"));
    }

    TEST_F (ChainListDesktop, DismissingTheAddMenuAddsNothing)
    {
        pointer->click (rowCentre (5));
        ASSERT_NE (testing::shownMenu(), nullptr);
        testing::dismissMenus();
        testing::dispatchPendingMessages();
        EXPECT_EQ (order(), "d1,k1,e1,r1,u1");
        EXPECT_FALSE (processor.undoManager.canUndo());
        EXPECT_TRUE (selections.isEmpty());
    }

    TEST_F (ChainListDesktop, AFullChainsAddRowOpensNothingAndKeepsItsTooltip)
    {
        // Ten components put the add row at row 10, the last one that fits the list's height.
        store ({{"order", "d1,d2,d3,d4,d5,d6,d7,d8,d9,d10"}});
        pointer->click (rowCentre (10));
        EXPECT_EQ (testing::shownMenu(), nullptr);
        pointer->move (rowCentre (10));
        EXPECT_EQ (list->getTooltip(), "Add a component (up to 10 per channel)");
        EXPECT_FALSE (processor.undoManager.canUndo());
    }

    TEST_F (ChainListDesktop, TheCrossRemovesItsComponentWithoutSelecting)
    {
        list->selectedId = "d1";
        expectOneUndoStep ([&] { pointer->click (cross (1)); });
        EXPECT_EQ (order(), "d1,e1,r1,u1");
        EXPECT_TRUE (selections.isEmpty());
        // Another component moves up into the removed one's row, so the old hover must not stay on
        // it.
        EXPECT_EQ (list->hoverRow, -1);
    }

    TEST_F (ChainListDesktop, TheLampSwitchesItsComponentOffWithoutTouchingTheSelection)
    {
        list->selectedId = "k1";
        expectOneUndoStep ([&] { pointer->click (lamp (1)); });
        EXPECT_EQ (channel[eng::powerId ("k1")], juce::var (false));
        EXPECT_EQ (list->selectedId, "k1");
        EXPECT_TRUE (selections.isEmpty()) << "the lamp does not reselect";

        expectOneUndoStep ([&] { pointer->click (lamp (1)); });
        // Switching back on writes an explicit true instead of removing the property.
        EXPECT_EQ (channel[eng::powerId ("k1")], juce::var (true));
    }

    TEST_F (ChainListDesktop, AClickSelectsAndAShortDragIsAClick)
    {
        pointer->click (rowCentre (2));
        // A press that moves 3 px is still a click: it selects r1, moves nothing and leaves
        // nothing to undo.
        pointer->drag (rowCentre (3), rowCentre (3).translated (0.0f, 3.0f));
        EXPECT_EQ (selections, juce::StringArray ("e1", "r1"));
        EXPECT_EQ (order(), "d1,k1,e1,r1,u1");
        EXPECT_FALSE (processor.undoManager.canUndo());
    }

    TEST_F (ChainListDesktop, ADragPutsTheComponentOnTheRowUnderThePointer)
    {
        // The second number is the row under the pointer and thus the component's final place, not
        // the gap before it: from 0 to 1 gives k1,d1. Row 8 is past the five components and is
        // held at the last place, 4.
        const struct
        {
            int from, to;
            const char* order;
        } cases[] = {
            {2, 4, "d1,k1,r1,u1,e1"}, {2, 0, "e1,d1,k1,r1,u1"}, {0, 1, "k1,d1,e1,r1,u1"},
            {4, 3, "d1,k1,e1,u1,r1"}, {1, 8, "d1,e1,r1,u1,k1"}, // below the last row: the end
        };

        for (const auto& c : cases)
        {
            store ({{"order", "d1,k1,e1,r1,u1"}});
            selections.clear();
            // Read before the gesture, because afterwards the same index can name another
            // component.
            const auto dragged = eng::chainSlotIds (channel, false)[c.from];

            expectOneUndoStep (
                [&]
                {
                    pointer->down (rowCentre (c.from));
                    pointer->dragTo (rowCentre (c.to), 4);
                    EXPECT_TRUE (list->isReorderDragging());
                    EXPECT_FALSE (isBlank (paintToImage (*list))) << "the list paints its gap while dragging";
                    pointer->up();
                });

            EXPECT_EQ (order(), c.order) << c.from << " to " << c.to;
            EXPECT_EQ (selections, juce::StringArray (dragged)) << "a finished reorder selects the component";
            EXPECT_FALSE (list->isReorderDragging());
        }
    }

    TEST_F (ChainListDesktop, ADragOfTheRingSetsTheComponentsMix)
    {
        // 100 px up adds 100 / 200 = 0.5, or 0.1 with Shift or Ctrl held. 0.9 + 0.5 stops at 1,
        // and 0.3 - 0.75 stops at 0.
        const struct
        {
            double start;
            float dy;
            juce::ModifierKeys mods;
            double mix;
        } cases[] = {
            {0.2, -100.0f, {}, 0.7},
            {0.2, -100.0f, juce::ModifierKeys::shiftModifier, 0.3},
            {0.2, -100.0f, juce::ModifierKeys::ctrlModifier, 0.3},
            {0.9, -100.0f, {}, 1.0},
            {0.3, 150.0f, {}, 0.0},
        };

        for (const auto& c : cases)
        {
            store ({{"r1Mix", c.start}});
            selections.clear();

            expectOneUndoStep (
                [&]
                {
                    pointer->down (ring (3), c.mods);
                    pointer->dragTo (ring (3).translated (0.0f, c.dy), 5);
                    EXPECT_TRUE (list->isMixDragging());
                    EXPECT_FALSE (isBlank (paintToImage (*list)));
                    pointer->up();
                });

            EXPECT_NEAR ((double) channel["r1Mix"], c.mix, 1.0e-6) << c.start << " by " << c.dy;
            EXPECT_EQ (selections, juce::StringArray ("r1")) << "a finished ring drag selects the component";
        }

        // The ring drags pass over other rows, but a press that starts on the ring must never turn
        // into a reorder.
        EXPECT_EQ (order(), "d1,k1,e1,r1,u1");
    }

    TEST_F (ChainListDesktop, ADoubleClickOnTheRingSetsFullMix)
    {
        store ({{"k1Mix", 0.25}});
        // A double click is two presses on the ring, and together they may leave just one undo
        // step.
        expectOneUndoStep ([&] { pointer->doubleClick (ring (1)); });
        EXPECT_EQ (channel["k1Mix"], juce::var (1.0));
    }

    TEST_F (ChainListDesktop, ARightClickOpensTheComponentMenuWithoutSelecting)
    {
        pointer->rightClick (rowCentre (1));
        ASSERT_NE (testing::shownMenu(), nullptr);
        EXPECT_EQ (shownMenuTexts(), juce::StringArray ("Remove component", "Move to start", "Move to end",
                                                        "Reset component", "Turn off (bypass)"));

        for (const auto& entry : testing::shownMenuEntries())
            EXPECT_TRUE (entry.enabled) << entry.text;

        testing::dismissMenus();
        testing::dispatchPendingMessages();
        EXPECT_TRUE (selections.isEmpty());
        EXPECT_FALSE (processor.undoManager.canUndo()) << "a dismissed menu does nothing";

        store ({{"k1Power", false}});
        pointer->rightClick (rowCentre (1));
        EXPECT_TRUE (shownMenuTexts().contains ("Turn on"));
    }

    TEST_F (ChainListDesktop, EachMenuPickIsOneUndoStep)
    {
        // store() resets the order but not the power, so the case that turns k1 off has to stay
        // last: any case after it would find k1 off and its menu reading "Turn on".
        const struct
        {
            const char* item;
            int row;
            const char* order;
            bool k1On;
        } cases[] = {
            {"Remove component", 1, "d1,e1,r1,u1", true},      {"Move to start", 1, "k1,d1,e1,r1,u1", true},
            {"Move to end", 1, "d1,e1,r1,u1,k1", true},        {"Move to start", 0, "d1,k1,e1,r1,u1", true},
            {"Turn off (bypass)", 1, "d1,k1,e1,r1,u1", false},
        };

        for (const auto& c : cases)
        {
            store ({{"order", "d1,k1,e1,r1,u1"}});

            // Handled apart from the others because expectOneUndoStep() fails a gesture that
            // records nothing.
            if (juce::String (c.item) == "Move to start" && c.row == 0)
            {
                // Already first: the order stays and nothing is recorded.
                pointer->rightClick (rowCentre (0));
                ASSERT_TRUE (testing::pickMenuItem (c.item));
                testing::dispatchPendingMessages();
                EXPECT_EQ (order(), c.order);
                continue;
            }

            expectOneUndoStep (
                [&]
                {
                    pointer->rightClick (rowCentre (c.row));
                    ASSERT_TRUE (testing::pickMenuItem (c.item)) << c.item;
                });

            EXPECT_EQ (order(), c.order) << c.item;
            // This also holds after "Remove component": the power is read from the channel's
            // properties, which outlive the component's place in the order.
            EXPECT_EQ (list->isOn ("k1"), c.k1On) << c.item;
            EXPECT_TRUE (selections.isEmpty()) << "the menu does not select";
            EXPECT_EQ (testing::shownMenu(), nullptr);
        }
    }

    TEST_F (ChainListDesktop, ResetGivesTheComponentItsFreshValues)
    {
        store ({{"d1Drive", 0.93}, {"d1Power", false}, {"d1Drive_s", 0.1}});
        // The expected tree comes from calling the reset directly on a copy. Comparing whole
        // engine trees then shows that the menu does the same and touches no other component,
        // channel or scene.
        auto expected = engine().createCopy();
        eng::resetComponent (expected.getChildWithName (EngineIds::sceneD).getChildWithName (EngineIds::master), "d1");

        expectOneUndoStep (
            [&]
            {
                pointer->rightClick (rowCentre (0));
                ASSERT_TRUE (testing::pickMenuItem ("Reset component"));
            });

        EXPECT_TRUE (engine().isEquivalentTo (expected));
        // A reset does more than write defaults: this extra property has to disappear, and the
        // component that was stored as off has to be on again.
        EXPECT_FALSE (channel.hasProperty ("d1Drive_s"));
        EXPECT_TRUE (list->isOn ("d1"));
    }

    TEST_F (ChainListDesktop, APickForAComponentNoLongerInTheChainDoesNothing)
    {
        store ({{"k1Drive", 0.5}, {"k1Thr", -30.0}});
        pointer->rightClick (rowCentre (1));
        ASSERT_NE (testing::shownMenu(), nullptr);

        // Meanwhile another view takes the component out; its settings wait for it to come back.
        channel.setProperty ("order", "d1,e1,r1,u1", nullptr);
        // Copied after k1 has been taken out, so any later difference comes from the pick. Row 1
        // now holds e1; a menu that remembered the row instead of the component would reset e1 and
        // fail the comparison.
        const auto before = engine().createCopy();
        ASSERT_TRUE (testing::pickMenuItem ("Reset component"));
        testing::dispatchPendingMessages();

        EXPECT_TRUE (engine().isEquivalentTo (before));
        EXPECT_EQ (channel["k1Thr"], juce::var (-30.0));
    }

    TEST_F (ChainListDesktop, HoverFollowsTheRowsAndTheTooltipTheAreas)
    {
        pointer->move (rowCentre (2));
        EXPECT_EQ (list->hoverRow, 2);
        EXPECT_EQ (list->getTooltip(), "Click: open it on the right. Drag: reorder. Right-click: more");
        pointer->move (cross (2));
        EXPECT_EQ (list->getTooltip(), "Remove this component (its settings are kept if you add it back)");
        pointer->move (lamp (0));
        EXPECT_EQ (list->hoverRow, 0);
        EXPECT_EQ (list->getTooltip(), "On / off: bypass this component (its settings and place are kept)");
        pointer->move (ring (4));
        EXPECT_EQ (list->getTooltip(), "MIX: drag up / down for this component's dry / wet. Double-click: 100%");
        pointer->move (rowCentre (5));
        EXPECT_EQ (list->hoverRow, -1) << "the add row is no component row";
        EXPECT_EQ (list->getTooltip(), "Add a component (up to 10 per channel)");
        // y = 38 is in the 4 px gap between rows 0 and 1, where both the hover and the tooltip
        // must be cleared.
        pointer->move ({100.0f, 38.0f});
        EXPECT_EQ (list->hoverRow, -1);
        EXPECT_EQ (list->getTooltip(), "");
    }

    TEST_F (ChainListDesktop, AMenuResultAfterTheListIsGoneIsIgnored)
    {
        pointer->rightClick (rowCentre (1));
        ASSERT_NE (testing::shownMenu(), nullptr);
        // Takes the list down while its menu is still open, in the same order as TearDown. The
        // dispatch afterwards delivers whatever the menu still had pending, which must not reach
        // the destroyed list or change the chain.
        pointer.reset();
        host.reset();
        list.reset();
        testing::dispatchPendingMessages();
        EXPECT_EQ (testing::shownMenu(), nullptr) << "the list closes its menus as it goes";
        EXPECT_EQ (order(), "d1,k1,e1,r1,u1");
    }
} // namespace
} // namespace kolvaray
