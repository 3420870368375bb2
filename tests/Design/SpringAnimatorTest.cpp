/*
 * Drives SpringAnimator by stepping animation time by hand and checks the motion by its values: a
 * new target starts it, and it ends exactly there and stops. The animators built in C++ are given
 * a fixed reduce-motion source, so the desktop's setting cannot choose the curve. The last test
 * builds one in QML, where the first target is taken as the starting value.
 */
#include "Design/SpringAnimator.h"
#include "Base/MotionTuning.h"
#include "Platform/ReduceMotion.h"

#include "ViewHarness.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using Testing::AnimationStepper;

// Fixes the reduce-motion answer for one test. The variable is set only while the source is being
// built, so the tests rely on the source keeping what it read then.
struct ReduceMotionFixture {
    explicit ReduceMotionFixture(bool on)
    {
        qputenv("QUILLMERE_REDUCE_MOTION", on ? "1" : "0");
        source = std::make_unique<Platform::ReduceMotion>(QDBusConnection(QString()));
        qunsetenv("QUILLMERE_REDUCE_MOTION");
    }
    // Animators get this as a raw pointer. Each is declared after the fixture and so is destroyed
    // before the source.
    std::unique_ptr<Platform::ReduceMotion> source;
};

TEST(SpringAnimator, SpringsToTheTargetAndStops)
{
    AnimationStepper stepper;
    ReduceMotionFixture motion(false);
    SpringAnimator a;
    a.setReduceMotionSource(motion.source.get());
    a.setPreset(SpringAnimator::Open);
    a.jumpTo(0.0);
    a.setTarget(100.0);
    EXPECT_TRUE(a.isRunning());

    stepper.step(0.1);
    const double early = a.value();
    EXPECT_GT(early, 0.0);
    EXPECT_LT(early, 100.0);

    // The open spring (D 0.76) overshoots before it settles.
    double highest = 0.0;
    // The limit of 100 steps, 5 s in all, makes a spring that never settles fail the checks below
    // instead of looping forever.
    for (int i = 0; i < 100 && a.isRunning(); ++i) {
        stepper.step(0.05);
        highest = std::max(highest, a.value());
    }
    EXPECT_GT(highest, 100.5);
    EXPECT_FALSE(a.isRunning());
    EXPECT_EQ(a.value(), 100.0);
}

TEST(SpringAnimator, SpeedFactorIsReadWhenAnimationStarts)
{
    AnimationStepper stepper;
    ReduceMotionFixture motion(false);
    MotionTuning tuning;
    // Speed goes back to 1.0 before time advances. Were it read in flight, both calls would travel
    // the same distance and the margin of 10 below would fail.
    auto distanceAfter = [&](double speed) {
        SpringAnimator a;
        a.setReduceMotionSource(motion.source.get());
        a.setMotionTuning(&tuning);
        tuning.setSpeed(speed);
        a.setTarget(100.0);
        tuning.setSpeed(1.0); // a change in flight does not touch this animation
        stepper.step(0.08);
        return a.value();
    };
    const double normal = distanceAfter(1.0);
    const double fast = distanceAfter(2.0);
    EXPECT_GT(fast, normal + 10.0);
}

TEST(SpringAnimator, ReduceMotionUsesTheShortCurve)
{
    AnimationStepper stepper;
    ReduceMotionFixture motion(true);
    SpringAnimator a;
    a.setReduceMotionSource(motion.source.get());
    a.setPreset(SpringAnimator::Page); // ease-in-out 0.2 s
    a.setTarget(100.0);
    // 0.096 s is just short of half the curve, where an ease-in-out is near its midpoint. The next
    // step brings the total to 0.208 s, past the end.
    stepper.step(0.096);
    EXPECT_NEAR(a.value(), 50.0, 6.0);
    stepper.step(0.112);
    EXPECT_EQ(a.value(), 100.0);
    EXPECT_FALSE(a.isRunning());
}

TEST(SpringAnimator, RetargetInFlightIsContinuous)
{
    AnimationStepper stepper;
    ReduceMotionFixture motion(false);
    SpringAnimator a;
    a.setReduceMotionSource(motion.source.get());
    a.setTarget(100.0);
    stepper.step(0.1);
    const double before = a.value();
    a.setTarget(-50.0);
    stepper.step(0.016);
    // Still carried forward by its velocity for a moment, not jumping back.
    EXPECT_NEAR(a.value(), before, 15.0);
    stepper.step(3.0);
    EXPECT_EQ(a.value(), -50.0);
}

TEST(SpringAnimator, FirstValueFromQmlIsNotAnimated)
{
    Testing::ViewHarness view;
    QQuickItem* item = view.load("Item { property alias spring: s; SpringAnimator { id: s; target: 42 } }");
    ASSERT_TRUE(item) << qPrintable(view.errors());
    auto* s = item->property("spring").value<SpringAnimator*>();
    ASSERT_TRUE(s);
    // An animated start would still be on its way to 42 and running.
    EXPECT_EQ(s->value(), 42.0);
    EXPECT_FALSE(s->isRunning());
}

} // namespace
