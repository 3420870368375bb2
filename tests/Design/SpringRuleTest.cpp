/*
 * Pins the arithmetic behind the springs. A nominal response and damping are first adjusted by the
 * speed and bounce tuning, and the adjusted pair can then be turned into mass-spring constants or
 * into a motion that gives value and velocity at any time. The rule and the conversion are
 * compared with worked numbers, the motion with textbook properties of an oscillator.
 */
#include "Design/SpringRule.h"
#include "Base/MotionTuning.h"
#include "Design/SpringAnimator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// One row of the rule: the nominal pair, the tuning applied to it, and the pair that must come
// out. The text is printed when the row fails.
struct RuleCase {
    const char* what;
    double response, damping, speed, bounce;
    double expectedResponse, expectedDamping;
};

class SpringRuleCases : public ::testing::TestWithParam<RuleCase> { };

TEST_P(SpringRuleCases, GivesResponseAndDamping)
{
    const RuleCase& c = GetParam();
    const Spring s = SpringRule::spring(c.response, c.damping, c.speed, c.bounce);
    EXPECT_NEAR(s.response, c.expectedResponse, 1e-9) << c.what;
    EXPECT_NEAR(s.dampingFraction, c.expectedDamping, 1e-9) << c.what;
    EXPECT_EQ(s.blendDuration, 0.0);
}

// The rows fit two formulas. Response is divided by speed, with speed held to at least 0.3: 0.42 /
// 0.3 = 1.4. Damping keeps its distance from 1 in proportion to bounce, where 0.5 is neutral: at
// bounce 1, 1 - 0.14 * 2 = 0.72. The result is then held between 0.55 and 1, so 0.76 at bounce 3
// would fall to -0.44 and gives 0.55.
INSTANTIATE_TEST_SUITE_P(WorkedValues, SpringRuleCases,
                         ::testing::Values(RuleCase{"defaults keep the nominal pair", 0.42, 0.86, 1.0, 0.5, 0.42, 0.86},
                                           RuleCase{"bounce 1 loosens", 0.42, 0.86, 1.0, 1.0, 0.42, 0.72},
                                           RuleCase{"bounce 0 is critical", 0.42, 0.86, 1.0, 0.0, 0.42, 1.0},
                                           RuleCase{"slow speed floors at 0.3", 0.42, 0.86, 0.2, 0.5, 1.4, 0.86},
                                           RuleCase{"speed 2 halves", 0.42, 0.86, 2.0, 0.5, 0.21, 0.86},
                                           RuleCase{"speed 0 never divides by zero", 0.38, 1.0, 0.0, 0.5, 0.38 / 0.3,
                                                    1.0},
                                           RuleCase{"D 1 stays 1 at high bounce", 0.38, 1.0, 1.0, 3.0, 0.38, 1.0},
                                           RuleCase{"damping floors at 0.55", 0.46, 0.76, 1.0, 3.0, 0.46, 0.55},
                                           RuleCase{"negative bounce caps at 1", 0.46, 0.76, 1.0, -1.0, 0.46, 1.0}));

TEST(SpringRule, ReadsMotionTuningAtCallTime)
{
    MotionTuning tuning;
    EXPECT_EQ(tuning.speed(), 1.0);
    EXPECT_EQ(tuning.bounce(), 0.5);
    tuning.setSpeed(2.0);
    tuning.setBounce(1.0);
    const Spring s = SpringRule::spring(Springs::page.response, Springs::page.damping, tuning);
    EXPECT_NEAR(s.response, 0.21, 1e-9);
    EXPECT_NEAR(s.dampingFraction, 0.72, 1e-9);
    // A timed duration follows speed alone: 0.11 / 2 = 0.055. After the change to 0.1 the same
    // object gives 0.11 / 0.3, so the floor holds here too.
    EXPECT_NEAR(SpringRule::timedDuration(0.11, tuning), 0.055, 1e-9);
    tuning.setSpeed(0.1);
    EXPECT_NEAR(SpringRule::timedDuration(0.11, tuning), 0.11 / 0.3, 1e-9);
}

TEST(SpringRule, MassSpringConversion)
{
    // With unit mass, stiffness is omega squared and the damping coefficient is 2 * damping *
    // omega. For a response of 0.38 omega is about 16.53, giving a stiffness of about 273.4.
    const double omega = 2.0 * std::numbers::pi / 0.38;
    EXPECT_NEAR(SpringRule::stiffness(0.38), omega * omega, 1e-9);
    EXPECT_NEAR(SpringRule::dampingCoefficient(0.38, 1.0), 2.0 * omega, 1e-9);
    EXPECT_NEAR(SpringRule::dampingCoefficient(0.42, 0.86), 2.0 * 0.86 * (2.0 * std::numbers::pi / 0.42), 1e-9);
}

// Checks of the closed-form motion against properties of a damped oscillator that do not
// depend on how it is written.
TEST(SpringMotion, UndampedSpringCompletesOneOscillationPerResponse)
{
    // The arguments are start, target, initial velocity and spring. Without damping the value
    // swings about the target of 100, between 0 and 200.
    const SpringMotion m = SpringMotion::make(0.0, 100.0, 0.0, Spring{0.5, 0.0});
    EXPECT_NEAR(m.valueAt(0.25), 200.0, 1e-6); // half a period: the far side
    EXPECT_NEAR(m.valueAt(0.5), 0.0, 1e-6);
}

TEST(SpringMotion, OvershootMatchesDampingFraction)
{
    for (double zeta : {0.55, 0.76, 0.86}) {
        const Spring spring{0.42, zeta};
        const SpringMotion m = SpringMotion::make(0.0, 1.0, 0.0, spring);
        // Damping slows the oscillation to wd, and starting from rest the first peak comes at pi /
        // wd, where the velocity is back to zero. At a damping of 0.76 the overshoot is about 2.5
        // percent, at 0.55 about 12.6.
        const double wd = m.omega * std::sqrt(1.0 - zeta * zeta);
        const double peak = std::numbers::pi / wd;
        const double overshoot = std::exp(-zeta * std::numbers::pi / std::sqrt(1.0 - zeta * zeta));
        EXPECT_NEAR(m.valueAt(peak), 1.0 + overshoot, 1e-9) << zeta;
        EXPECT_NEAR(m.velocityAt(peak), 0.0, 1e-9) << zeta;
    }
}

TEST(SpringMotion, CriticalSpringNeverOvershootsAndSettles)
{
    const SpringMotion m = SpringMotion::make(0.0, 10.0, 0.0, Spring{0.38, 1.0});
    for (double t = 0.0; t < 3.0; t += 0.01)
        ASSERT_LE(m.valueAt(t), 10.0) << t;
    EXPECT_NEAR(m.valueAt(1.0), 10.0, 0.01);
}

TEST(SpringMotion, VelocityIsTheDerivativeOfValue)
{
    // One value each below, at and above critical damping, since the solution has a different form
    // in each range.
    for (double zeta : {0.6, 1.0, 1.4}) {
        const SpringMotion m = SpringMotion::make(3.0, -2.0, 7.0, Spring{0.4, zeta});
        EXPECT_NEAR(m.velocityAt(0.0), 7.0, 1e-9) << zeta;
        EXPECT_NEAR(m.valueAt(0.0), 3.0, 1e-9) << zeta;
        for (double t : {0.05, 0.2, 0.5}) {
            // A central difference over a tiny step stands for the true slope. The earliest time
            // is 0.05, so t - h never goes below zero.
            const double h = 1e-6;
            const double slope = (m.valueAt(t + h) - m.valueAt(t - h)) / (2 * h);
            EXPECT_NEAR(m.velocityAt(t), slope, 1e-4) << zeta << " at " << t;
        }
    }
}

} // namespace
