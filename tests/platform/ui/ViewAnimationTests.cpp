/*
 * Tests block and begin/commit animations against a virtual run-loop clock. New property values
 * apply at once, while completions wait for the duration plus any delay as time is advanced with
 * runFor. Each animation is recorded with its duration, nesting, order, options and name. The
 * fixture resets the shared clock, enables animations and clears the record before every test.
 */
#include "platform/ui/View.h"

#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

using foundation::RunLoop;
using graphics::Rect;
using ui::View;

namespace {

class ViewAnimationTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        RunLoop::adoptCurrentThread();
        RunLoop::main().setClockMode(foundation::ClockMode::Virtual);
        RunLoop::main().reset();
        View::setAnimationsEnabled(true);
        View::clearRecordedAnimations();
    }
    void TearDown() override
    {
        // Re-enables animations because the setting is global and one test turns it off.
        View::setAnimationsEnabled(true);
        RunLoop::main().reset();
    }
};

}

TEST_F(ViewAnimationTests, EndStateAtOnceCompletionAfterTheDuration)
{
    auto view = View::create({ 0, 435, 320, 45 });
    int finished = 0;
    // A finished completion adds 1 and an unfinished one adds 100, so a total of 1 shows exactly
    // one call with done true.
    View::animate(0.3, [&] { view->setFrame({ 0, 480, 320, 45 }); }, [&](bool done) { finished += done ? 1 : 100; });
    EXPECT_EQ(view->frame(), (Rect { 0, 480, 320, 45 }));
    EXPECT_EQ(finished, 0);
    RunLoop::main().runFor(0.29);
    EXPECT_EQ(finished, 0);
    // 0.29 + 0.01 reaches the 0.3 duration exactly.
    RunLoop::main().runFor(0.01);
    EXPECT_EQ(finished, 1);
    ASSERT_EQ(View::recordedAnimations().size(), 1u);
    EXPECT_DOUBLE_EQ(View::recordedAnimations()[0].duration, 0.3);
}

TEST_F(ViewAnimationTests, DelayAddsToTheWaitAndNestedBlocksKeepTheirOwn)
{
    std::vector<std::string> order;
    View::animate(1.0, 0.5, ui::AnimationOptions::CurveEaseIn, [&] {
        // The inner block keeps its own 0.2 duration and is not held back by the outer delay, so
        // it completes first.
        View::animate(0.2, [] { }, [&](bool) { order.push_back("inner"); });
    }, [&](bool) { order.push_back("outer"); });
    RunLoop::main().runFor(0.2);
    EXPECT_EQ(order, (std::vector<std::string> { "inner" }));
    RunLoop::main().runFor(1.29);
    EXPECT_EQ(order.size(), 1u);
    // The outer completion comes at delay plus duration, 0.5 + 1.0 = 1.5, which 0.2 + 1.29 + 0.01
    // reaches exactly.
    RunLoop::main().runFor(0.01);
    EXPECT_EQ(order, (std::vector<std::string> { "inner", "outer" }));
    const auto& recorded = View::recordedAnimations();
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0].nesting, 0);
    EXPECT_EQ(recorded[1].nesting, 1);
    EXPECT_LT(recorded[0].sequence, recorded[1].sequence);
    EXPECT_EQ(recorded[0].options, ui::AnimationOptions::CurveEaseIn);
}

TEST_F(ViewAnimationTests, DisabledAnimationsCompleteOnTheNextTurn)
{
    View::setAnimationsEnabled(false);
    bool finished = false;
    View::animate(5, [] { }, [&](bool) { finished = true; });
    EXPECT_FALSE(finished);
    // Running for zero time still drains the pending turn that delivers the completion.
    RunLoop::main().runFor(0);
    EXPECT_TRUE(finished);
}

TEST_F(ViewAnimationTests, BeginCommitRecordsItsSettingsAndCallsDidStop)
{
    auto view = View::create({ 0, 0, 10, 10 });
    bool stopped = false;
    View::beginAnimations("slide");
    View::setAnimationDuration(0.4);
    View::setAnimationDidStop([&] { stopped = true; });
    view->setAlpha(0);
    View::commitAnimations();
    EXPECT_EQ(view->alpha(), 0);
    ASSERT_EQ(View::recordedAnimations().size(), 1u);
    EXPECT_EQ(View::recordedAnimations()[0].name, "slide");
    RunLoop::main().runFor(0.39);
    EXPECT_FALSE(stopped);
    RunLoop::main().runFor(0.01);
    EXPECT_TRUE(stopped);
}
