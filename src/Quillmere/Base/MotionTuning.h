#pragma once

#include <QObject>

/// The global speed and bounce factors that every spring animation goes through. Prefs
/// copies motionSpeed and motionBounce into it at start and on every change; animations read
/// it when they start (views find it through their engine). GUI thread only.
class MotionTuning final : public QObject {
    Q_OBJECT

public:
    /// The factors that leave every spring as its place names it.
    static constexpr double kNeutralSpeed = 1.0;
    static constexpr double kNeutralBounce = 0.5;

    using QObject::QObject;

    double speed() const { return m_speed; }
    void setSpeed(double value) { m_speed = value; }
    double bounce() const { return m_bounce; }
    void setBounce(double value) { m_bounce = value; }

private:
    // Neutral until Prefs copies the preferences in.
    double m_speed = kNeutralSpeed;
    double m_bounce = kNeutralBounce;
};
