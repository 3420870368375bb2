/*
 * Moves one number to its target, either along a closed-form damped spring or along a timed easing
 * curve. setTarget() calls start(), which picks the mode once and restarts the ticker. Each
 * animation frame then reaches tick(), which computes value and velocity from the time since that
 * start and stops the ticker at the end. Position and velocity survive a change of target, so a
 * new spring picks up where the last motion was. SpringMotion holds the pure mathematics and has
 * no tie to Qt's clock.
 */
#include "Design/SpringAnimator.h"

#include "Base/MotionTuning.h"
#include "Platform/QmlInstances.h"
#include "Platform/ReduceMotion.h"

#include <QPointF>

#include <cmath>

// Works back from the mass-spring form to ω and ζ. A response of 0.38 s gives ω = 2π / 0.38 ≈
// 16.53. Both the coefficient and ω come from the same square root, so a damping fraction of 1
// comes out as exactly 1, which the equality tests in valueAt() and velocityAt() rely on.
SpringMotion SpringMotion::make(double from, double to, double velocity, const Spring& spring)
{
    SpringMotion m;
    m.from = from;
    m.to = to;
    m.velocity = velocity;
    // stiffness = ω², damping coefficient = 2ζω (mass 1)
    m.omega = std::sqrt(SpringRule::stiffness(spring.response));
    m.zeta = SpringRule::dampingCoefficient(spring.response, spring.dampingFraction) / (2.0 * m.omega);
    return m;
}

// Solves for the distance from the target, x0 at t = 0, and adds the target back at the end. The
// three branches are the under-, critically and overdamped solutions; each starts at `from` with
// speed `velocity`. The critical case needs its own formula because wd and root would be 0 there
// and the others divide by them.
double SpringMotion::valueAt(double t) const
{
    const double x0 = from - to;
    const double v0 = velocity;
    const double w = omega;
    if (zeta < 1.0) {
        const double wd = w * std::sqrt(1.0 - zeta * zeta);
        const double decay = std::exp(-zeta * w * t);
        return to + decay * (x0 * std::cos(wd * t) + (v0 + zeta * w * x0) / wd * std::sin(wd * t));
    }
    if (zeta == 1.0)
        return to + std::exp(-w * t) * (x0 + (v0 + w * x0) * t);
    // Two plain exponentials, with c1 + c2 = x0 and c1·r1 + c2·r2 = v0. Springs from
    // SpringRule::spring() have their damping clamped to at most 1, so those of start() take the
    // branches above.
    const double root = std::sqrt(zeta * zeta - 1.0);
    const double r1 = -w * (zeta - root);
    const double r2 = -w * (zeta + root);
    const double c2 = (v0 - r1 * x0) / (r2 - r1);
    const double c1 = x0 - c2;
    return to + c1 * std::exp(r1 * t) + c2 * std::exp(r2 * t);
}

// The exact time derivative of valueAt(), branch by branch; a change to one formula must be made
// in the other too. At t = 0 each branch gives back v0.
double SpringMotion::velocityAt(double t) const
{
    const double x0 = from - to;
    const double v0 = velocity;
    const double w = omega;
    if (zeta < 1.0) {
        const double wd = w * std::sqrt(1.0 - zeta * zeta);
        const double decay = std::exp(-zeta * w * t);
        const double a = x0;
        const double b = (v0 + zeta * w * x0) / wd;
        return decay
            * ((-zeta * w) * (a * std::cos(wd * t) + b * std::sin(wd * t))
               + (-a * wd * std::sin(wd * t) + b * wd * std::cos(wd * t)));
    }
    if (zeta == 1.0) {
        const double b = v0 + w * x0;
        return std::exp(-w * t) * (b - w * (x0 + b * t));
    }
    const double root = std::sqrt(zeta * zeta - 1.0);
    const double r1 = -w * (zeta - root);
    const double r2 = -w * (zeta + root);
    const double c2 = (v0 - r1 * x0) / (r2 - r1);
    const double c1 = x0 - c2;
    return c1 * r1 * std::exp(r1 * t) + c2 * r2 * std::exp(r2 * t);
}

// Frame ticks come from Qt's animation timer, so springs step with QML's animations (and with
// a test's animation driver).
class SpringAnimator::Ticker : public QAbstractAnimation {
public:
    explicit Ticker(SpringAnimator* owner) : m_owner(owner) { }
    // -1 means no set end: the animation runs until tick() or jumpTo() stops it.
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int ms) override { m_owner->tick(ms / 1000.0); }

private:
    SpringAnimator* m_owner;
};

SpringAnimator::SpringAnimator(QObject* parent) : QObject(parent), m_ticker(std::make_unique<Ticker>(this))
{
}

// Defined here, where Ticker is a complete type, as the unique_ptr needs. The ticker holds a plain
// pointer to this object, so it is stopped before any member goes away.
SpringAnimator::~SpringAnimator()
{
    m_ticker->stop();
}

// QML calls this before it sets the properties. An animator made in C++ gets no such call, keeps
// m_complete true and animates from its first target. Sources that were set earlier are kept.
void SpringAnimator::classBegin()
{
    m_complete = false;
    if (!m_reduceMotion)
        setReduceMotionSource(Platform::QmlInstances::of<Platform::ReduceMotion>(this));
    if (!m_tuning)
        m_tuning = Platform::QmlInstances::of<MotionTuning>(this);
}

void SpringAnimator::componentComplete()
{
    m_complete = true;
}

void SpringAnimator::setTarget(double target)
{
    if (target == m_target)
        return;
    m_target = target;
    emit targetChanged();
    // During creation the value follows the target directly, so a view appears at its bound size
    // instead of growing from 0.
    if (!m_complete) {
        setValue(target);
        return;
    }
    start();
}

// Sets m_target itself, since setTarget() would start an animation. The velocity is cleared so
// that the next spring starts from rest.
void SpringAnimator::jumpTo(double value)
{
    m_ticker->stop();
    m_velocity = 0.0;
    setRunning(false);
    if (value != m_target) {
        m_target = value;
        emit targetChanged();
    }
    setValue(value);
}

void SpringAnimator::setReduceMotionSource(Platform::ReduceMotion* source)
{
    m_reduceMotion = source;
    if (source) {
        connect(source, &Platform::ReduceMotion::activeChanged, this, [this] {
            // With an explicit setting in place, the source no longer affects reduceMotion(), so
            // its changes are not passed on.
            if (!m_reduceMotionSet)
                emit reduceMotionChanged();
        });
    }
}

void SpringAnimator::setMotionTuning(MotionTuning* tuning)
{
    // Held through a QPointer and not owned: if the tuning object is destroyed, start() falls back
    // to the neutral factors.
    m_tuning = tuning;
}

void SpringAnimator::setReduceMotion(bool on)
{
    // An empty optional equals neither true nor false, so the first call is stored and announced
    // even when it matches the source.
    if (m_reduceMotionSet == on)
        return;
    m_reduceMotionSet = on;
    emit reduceMotionChanged();
}

bool SpringAnimator::reduceMotion() const
{
    if (m_reduceMotionSet)
        return *m_reduceMotionSet;
    return m_reduceMotion && m_reduceMotion->isActive();
}

QEasingCurve SpringAnimator::easing(Curve curve)
{
    // The spline starts at (0, 0) by itself; each segment gives two control points and the end
    // point (1, 1).
    QEasingCurve c(QEasingCurve::BezierSpline);
    switch (curve) {
    case EaseIn:
        c.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(1.0, 1.0), QPointF(1.0, 1.0));
        break;
    case EaseOut:
        c.addCubicBezierSegment(QPointF(0.0, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
        break;
    case EaseInOut:
        c.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
        break;
    }
    return c;
}

void SpringAnimator::start()
{
    m_elapsed = 0.0;
    // Mode, start value, duration and curve are copied here, so changing a parameter or Reduce
    // Motion leaves the animation in flight as it is.
    m_curveMode = reduceMotion();
    if (m_curveMode) {
        m_curveFrom = m_value;
        m_curveDuration = m_reducedDuration;
        m_curve = easing(m_reducedCurve);
    } else {
        const Spring spring = m_tuning
            ? SpringRule::spring(m_response, m_damping, *m_tuning)
            : SpringRule::spring(m_response, m_damping, MotionTuning::kNeutralSpeed, MotionTuning::kNeutralBounce);
        // m_velocity still holds the speed of the interrupted motion, whichever mode it ran in, so
        // the movement has no kink.
        m_motion = SpringMotion::make(m_value, m_target, m_velocity, spring);
    }
    // Restarting puts the ticker's clock back to 0, so tick() times count from this change.
    m_ticker->stop();
    m_ticker->start();
    setRunning(true);
}

void SpringAnimator::tick(double seconds)
{
    // Qt also updates the time from inside m_ticker->start(), which on a fresh start comes before
    // setRunning(true); that tick is dropped.
    if (!m_running)
        return;
    m_elapsed = seconds;
    bool done = false;
    if (m_curveMode) {
        // A duration of 0 or less counts as finished, so the first tick lands on the target.
        const double progress = m_curveDuration > 0.0 ? std::min(seconds / m_curveDuration, 1.0) : 1.0;
        const double eased = m_curve.valueForProgress(progress);
        const double next = m_curveFrom + (m_target - m_curveFrom) * eased;
        // Estimates the speed from the curve's rise over the next 0.01 of progress, for a spring
        // that may take over. Going from 200 to 600 in 0.2 s, a rise of 0.02 gives 400 × 0.02 /
        // 0.002 = 4000 units per second.
        m_velocity = m_curveDuration > 0.0 && progress < 1.0 ? (m_target - m_curveFrom)
                * (m_curve.valueForProgress(std::min(progress + 0.01, 1.0)) - eased) / (0.01 * m_curveDuration)
                                                             : 0.0;
        done = progress >= 1.0;
        setValue(done ? m_target : next);
    } else {
        const double next = m_motion.valueAt(seconds);
        m_velocity = m_motion.velocityAt(seconds);
        // Both tests are needed: a bouncing spring crosses its target at full speed, and is
        // momentarily still at the far point of a swing. Scaling by ω fits the speed limit to the
        // spring: 0.001 × 16.53 ≈ 0.017 units per second at a response of 0.38 s.
        done = std::abs(next - m_target) < m_epsilon && std::abs(m_velocity) < m_epsilon * m_motion.omega;
        setValue(done ? m_target : next);
    }
    if (done) {
        m_velocity = 0.0;
        m_ticker->stop();
        setRunning(false);
    }
}

void SpringAnimator::setValue(double value)
{
    if (value == m_value)
        return;
    m_value = value;
    emit valueChanged();
}

void SpringAnimator::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    emit runningChanged();
}

// Writes the fields directly, so one parametersChanged covers them all.
void SpringAnimator::applyNamed(const NamedSpring& spring)
{
    m_response = spring.response;
    m_damping = spring.damping;
    m_reducedDuration = spring.reduced.duration;
    switch (spring.reduced.ease) {
    case Ease::easeIn:
        m_reducedCurve = EaseIn;
        break;
    case Ease::easeOut:
        m_reducedCurve = EaseOut;
        break;
    case Ease::easeInOut:
        m_reducedCurve = EaseInOut;
        break;
    }
    emit parametersChanged();
}

void SpringAnimator::setPreset(Preset preset)
{
    if (preset == m_preset)
        return;
    m_preset = preset;
    switch (preset) {
    case Custom:
        break;
    case Open:
        applyNamed(Springs::open);
        break;
    case Page:
        applyNamed(Springs::page);
        break;
    case Content:
        applyNamed(Springs::content);
        break;
    case Collapse:
        applyNamed(Springs::collapse);
        break;
    case Hover:
        applyNamed(Springs::hover);
        break;
    case Swipe:
        applyNamed(Springs::swipe);
        break;
    }
    emit presetChanged();
}

void SpringAnimator::setResponse(double response)
{
    setParameter(m_response, response);
}

void SpringAnimator::setDampingFraction(double damping)
{
    setParameter(m_damping, damping);
}

void SpringAnimator::setReducedCurve(Curve curve)
{
    setParameter(m_reducedCurve, curve);
}

void SpringAnimator::setReducedDuration(double seconds)
{
    setParameter(m_reducedDuration, seconds);
}

// Unlike the other parameters, this one is read in every spring tick, so a change also affects the
// animation in flight.
void SpringAnimator::setEpsilon(double epsilon)
{
    setParameter(m_epsilon, epsilon);
}
