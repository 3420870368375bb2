#pragma once

class MotionTuning;

/// A spring as the rule hands it to an animator: response (seconds per undamped
/// oscillation), damping fraction (1 = critically damped) and blend duration.
struct Spring {
    double response = 0.0;
    double dampingFraction = 1.0;
    double blendDuration = 0.0;
};

/// The timed curves that replace springs while Reduce Motion is on.
enum class Ease { easeIn, easeOut, easeInOut };

struct TimedCurve {
    Ease ease = Ease::easeInOut;
    double duration = 0.0;
};

/// A named spring of the notch surface: its nominal response and damping, and the curve
/// that replaces it under Reduce Motion.
struct NamedSpring {
    double response;
    double damping;
    TimedCurve reduced;
};

/// The one rule every spring animation goes through: the nominal response and damping of a
/// place, bent by MotionTuning's speed and bounce.
class SpringRule {
public:
    /// The spring for nominal response R and damping D bent by `tuning`.
    static Spring spring(double response, double damping, const MotionTuning& tuning);
    /// The same with explicit speed and bounce.
    static Spring spring(double response, double damping, double speed, double bounce);
    /// A timed curve's duration that follows the speed factor of `tuning`.
    static double timedDuration(double seconds, const MotionTuning& tuning);
    static double timedDuration(double seconds, double speed);

    /// Mass-spring form with mass 1: stiffness (2π / response)².
    static double stiffness(double response);
    /// Mass-spring form with mass 1: damping coefficient 2 ζ √stiffness.
    static double dampingCoefficient(double response, double dampingFraction);

    static constexpr double kMinimumSpeed = 0.3;
    static constexpr double kMinimumDamping = 0.55;
};

/// The named springs of the notch surface and its pages.
namespace Springs {
inline constexpr NamedSpring open{0.46, 0.76, {Ease::easeOut, 0.2}};
inline constexpr NamedSpring page{0.42, 0.86, {Ease::easeInOut, 0.2}};
inline constexpr NamedSpring content{0.32, 1.0, {Ease::easeOut, 0.18}};
inline constexpr NamedSpring collapse{0.36, 0.94, {Ease::easeOut, 0.18}};
inline constexpr NamedSpring hover{0.38, 1.0, {Ease::easeInOut, 0.2}};
inline constexpr NamedSpring swipe{0.35, 0.8, {Ease::easeInOut, 0.2}};
} // namespace Springs
