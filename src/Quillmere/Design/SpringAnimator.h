#pragma once

#include "Design/SpringRule.h"

#include <QAbstractAnimation>
#include <QEasingCurve>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class MotionTuning;

namespace Platform {
class ReduceMotion;
}

/// Closed-form motion of a unit-mass damped spring (stiffness and damping coefficient from
/// SpringRule) released at `from` with `velocity` toward `to`.
struct SpringMotion {
    double from = 0.0;
    double to = 0.0;
    double velocity = 0.0;
    double omega = 0.0; ///< undamped angular frequency, 2π / response
    double zeta = 1.0; ///< damping fraction

    static SpringMotion make(double from, double to, double velocity, const Spring& spring);
    double valueAt(double t) const;
    double velocityAt(double t) const;
};

/// Drives one number toward `target` with a spring of the spring rule, or with the short
/// timed curve that replaces it while Reduce Motion is on. Views bind to `value`:
///     SpringAnimator { id: w; preset: SpringAnimator.Open; target: open ? 600 : 200 }
///     width: w.value
/// MotionTuning and Reduce Motion are read when a change of `target` starts an animation; a
/// change in flight continues from the current value and velocity. The first target set while
/// the object is being created is taken without animation. Made by QML, it finds both through
/// its engine (Platform::QmlInstances); without them springs are neutral and motion is on.
class SpringAnimator : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(double target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(double value READ value NOTIFY valueChanged)
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)
    Q_PROPERTY(Preset preset READ preset WRITE setPreset NOTIFY presetChanged)
    Q_PROPERTY(double response READ response WRITE setResponse NOTIFY parametersChanged)
    Q_PROPERTY(double dampingFraction READ dampingFraction WRITE setDampingFraction NOTIFY parametersChanged)
    Q_PROPERTY(Curve reducedCurve READ reducedCurve WRITE setReducedCurve NOTIFY parametersChanged)
    Q_PROPERTY(double reducedDuration READ reducedDuration WRITE setReducedDuration NOTIFY parametersChanged)
    Q_PROPERTY(double epsilon READ epsilon WRITE setEpsilon NOTIFY parametersChanged)
    /// Whether the next animation uses the reduced curve; follows the desktop setting until set.
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)

public:
    /// The named springs; Custom keeps what was set by hand. The default is Hover
    /// (response 0.38, damping 1.0, ease-in-out 0.2 s), the pair most places use.
    enum Preset { Custom, Open, Page, Content, Collapse, Hover, Swipe };
    Q_ENUM(Preset)
    enum Curve { EaseIn, EaseOut, EaseInOut };
    Q_ENUM(Curve)

    explicit SpringAnimator(QObject* parent = nullptr);
    ~SpringAnimator() override;

    double target() const { return m_target; }
    void setTarget(double target);
    double value() const { return m_value; }
    bool isRunning() const { return m_running; }
    Preset preset() const { return m_preset; }
    void setPreset(Preset preset);
    double response() const { return m_response; }
    void setResponse(double response);
    double dampingFraction() const { return m_damping; }
    void setDampingFraction(double damping);
    Curve reducedCurve() const { return m_reducedCurve; }
    void setReducedCurve(Curve curve);
    double reducedDuration() const { return m_reducedDuration; }
    void setReducedDuration(double seconds);
    double epsilon() const { return m_epsilon; }
    void setEpsilon(double epsilon);

    bool reduceMotion() const;
    void setReduceMotion(bool on);

    /// Sets target and value at once, stopping any animation.
    Q_INVOKABLE void jumpTo(double value);

    /// The Reduce Motion source, for an animator made outside QML (QML's come from the engine).
    void setReduceMotionSource(Platform::ReduceMotion* source);
    /// The speed and bounce factors, for an animator made outside QML.
    void setMotionTuning(MotionTuning* tuning);

    /// The easing of a reduced curve (the standard ease cubic beziers).
    static QEasingCurve easing(Curve curve);

    void classBegin() override;
    void componentComplete() override;

signals:
    void targetChanged();
    void valueChanged();
    void runningChanged();
    void presetChanged();
    void parametersChanged();
    void reduceMotionChanged();

private:
    class Ticker;
    void start();
    void tick(double seconds);
    void setValue(double value);
    void setRunning(bool running);
    void applyNamed(const NamedSpring& spring);
    // Sets one of the spring's own parameters, telling of a change.
    template <class T> void setParameter(T& field, T value)
    {
        if (value == field)
            return;
        field = value;
        emit parametersChanged();
    }

    double m_target = 0.0;
    double m_value = 0.0;
    bool m_running = false;
    bool m_complete = true;
    Preset m_preset = Hover;
    double m_response = Springs::hover.response;
    double m_damping = Springs::hover.damping;
    Curve m_reducedCurve = EaseInOut;
    double m_reducedDuration = Springs::hover.reduced.duration;
    double m_epsilon = 0.001;

    // The animation in flight: a spring, or a timed curve from m_curveFrom.
    bool m_curveMode = false;
    SpringMotion m_motion;
    double m_curveFrom = 0.0;
    double m_curveDuration = 0.0;
    QEasingCurve m_curve;
    double m_elapsed = 0.0;
    double m_velocity = 0.0;

    std::unique_ptr<Ticker> m_ticker;
    QPointer<Platform::ReduceMotion> m_reduceMotion;
    QPointer<MotionTuning> m_tuning;
    std::optional<bool> m_reduceMotionSet;
};
