#pragma once

#include "AppSession.h"
#include "AtSpi.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

namespace Testing {

/// The program under test on a session bus of its own, reached as an assistive tool reaches
/// it: the bus, then (after whatever else the test starts on that bus) the program, found
/// on the accessibility bus.
class AccessibleSession {
public:
    /// Starts the bus for `env` with accessibility turned on and connects to its accessibility
    /// bus under `name`; the failure's text, or empty.
    QString startBus(QProcessEnvironment env, const QString& name, int ms)
    {
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        QString why = m_session.startBus(env, ms);
        if (!why.isEmpty())
            return why;
        const QDBusConnection a11y = accessibilityBus(m_session.address(), name, &why);
        if (!a11y.isConnected())
            return why;
        m_atspi.emplace(a11y);
        return {};
    }

    /// Starts `program` until it says it is ready and waits for it on the accessibility bus;
    /// the failure's text with the program's output, or empty.
    QString startApp(const QString& program, const QStringList& arguments, int ms)
    {
        if (!m_atspi)
            return QStringLiteral("no accessibility bus");
        const QString why = m_session.startApp(program, arguments, ms);
        if (!why.isEmpty())
            return why;
        if (QTest::qWaitFor([&] { return (m_self = m_atspi->application(QStringLiteral("Quillmere"))).has_value(); },
                            ms))
            return {};
        return QStringLiteral("the program did not show on the accessibility bus:\n")
            + QString::fromUtf8(m_session.app().output());
    }

    /// The environment of everything on the bus (its address included).
    const QProcessEnvironment& env() const { return m_session.env(); }
    Atspi& atspi() { return *m_atspi; }
    const AtspiRef& self() const { return *m_self; }
    Child& app() { return m_session.app(); }

private:
    AppSession m_session;
    std::optional<Atspi> m_atspi;
    std::optional<AtspiRef> m_self;
};

} // namespace Testing
