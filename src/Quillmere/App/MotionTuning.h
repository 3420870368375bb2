#pragma once

/// The global speed and bounce factors that every spring of the application goes through.
/// Prefs copies motionSpeed and motionBounce in here; animations read them when they start,
/// so a change affects the next animation, not one already running. GUI thread only.
class MotionTuning {
public:
    static double speed();
    static void setSpeed(double speed);
    static double bounce();
    static void setBounce(double bounce);

private:
    static double s_speed;
    static double s_bounce;
};
