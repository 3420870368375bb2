/*
 * Bends nominal spring numbers by speed and bounce, and converts them to the mass-spring form that
 * SpringMotion uses.
 */
#include "Design/SpringRule.h"

#include "Base/MotionTuning.h"

#include <algorithm>
#include <cmath>
#include <numbers>

Spring SpringRule::spring(double response, double damping, const MotionTuning& tuning)
{
    return spring(response, damping, tuning.speed(), tuning.bounce());
}

Spring SpringRule::spring(double response, double damping, double speed, double bounce)
{
    const double s = std::max(speed, kMinimumSpeed);
    // Bounce scales the distance from critical damping: 0.76 stays 0.76 at bounce 0.5, and at
    // bounce 1 gives 0.52, raised to 0.55. A damping of 1 stays 1 at any bounce.
    const double d = std::clamp(1.0 - (1.0 - damping) * 2.0 * bounce, kMinimumDamping, 1.0);
    return Spring{response / s, d, 0.0};
}

double SpringRule::timedDuration(double seconds, const MotionTuning& tuning)
{
    return timedDuration(seconds, tuning.speed());
}

double SpringRule::timedDuration(double seconds, double speed)
{
    return seconds / std::max(speed, kMinimumSpeed);
}

double SpringRule::stiffness(double response)
{
    const double omega = 2.0 * std::numbers::pi / response;
    return omega * omega;
}

double SpringRule::dampingCoefficient(double response, double dampingFraction)
{
    return 2.0 * dampingFraction * std::sqrt(stiffness(response));
}
