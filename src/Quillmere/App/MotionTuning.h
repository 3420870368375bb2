#pragma once

/// The global speed and bounce factors that every spring animation goes through.
/// Prefs copies motionSpeed and motionBounce into them at start and on every change;
/// animations read them when they start. GUI thread only.
class MotionTuning {
public:
    MotionTuning() = delete;

    static double speed() { return s_speed; }
    static void setSpeed(double value) { s_speed = value; }
    static double bounce() { return s_bounce; }
    static void setBounce(double value) { s_bounce = value; }

private:
    static inline double s_speed = 1.0;
    static inline double s_bounce = 0.5;
};
