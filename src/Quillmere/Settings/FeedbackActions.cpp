/*
 * Connects the feedback tab to the desktop. Kinds cross from QML as their names and are turned
 * back into enum values through Feedback::fromString(). system() gathers the live values,
 * diagnostics() formats them, and send() builds the mail link and passes it to m_open, which is
 * either the given opener or a default made in the constructor.
 */
#include "Settings/FeedbackActions.h"

#include "Platform/Clock.h"
#include "Platform/CrashReports.h"
#include "Platform/DesktopEntries.h"
#include "Platform/Log.h"
#include "Platform/QmlInstances.h"
#include "Platform/Screens.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QSysInfo>

FeedbackActions::FeedbackActions(Collaborators parts, MailOpener open, QObject* parent)
    : QObject(parent), m_parts(parts), m_open(std::move(open))
{
    if (!m_open) {
        // Captures the DesktopEntries object itself, not this or m_parts, so that object must
        // outlive every call of the opener.
        m_open = [&entries = m_parts.entries](const QUrl& url) {
            // xdg-open accepts a mailto link even with no mail application to give it to.
            if (!entries.defaultFor(QStringLiteral("x-scheme-handler/mailto"))) {
                Log::info(QStringLiteral("Feedback: no email app is set up for mailto links"));
                return false;
            }
            return QDesktopServices::openUrl(url);
        };
    }
}

FeedbackActions* FeedbackActions::create(QQmlEngine* engine, QJSEngine*)
{
    return Platform::QmlInstances::create<FeedbackActions>(engine);
}

QStringList FeedbackActions::kinds() const
{
    QStringList names;
    for (Feedback::Kind kind : Feedback::kinds())
        names.append(Feedback::toString(kind));
    return names;
}

QString FeedbackActions::placeholder(const QString& kind)
{
    const auto known = Feedback::fromString(kind);
    // An unknown name gives an empty string, as it does in symbol().
    return known ? Feedback::placeholder(*known) : QString();
}

QString FeedbackActions::symbol(const QString& kind)
{
    const auto known = Feedback::fromString(kind);
    return known ? Feedback::symbol(*known) : QString();
}

Feedback::System FeedbackActions::system() const
{
    Feedback::System system;
    system.appVersion = Feedback::appVersion();
    system.os = QSysInfo::kernelVersion() + QStringLiteral(" (") + QSysInfo::prettyProductName() + QLatin1Char(')');
    QFile product(QStringLiteral("/sys/class/dmi/id/product_name"));
    // If the file cannot be read the model stays empty, which the summary prints as "unknown".
    // Trimming removes the line break at the end.
    if (product.open(QIODevice::ReadOnly))
        system.model = QString::fromUtf8(product.readAll()).trimmed();
    system.architecture = QSysInfo::currentCpuArchitecture();
    const QList<Platform::ScreenInfo> screens = m_parts.screens.screens();
    // Only the first screen counts. With no screens the value stays unset, which differs from
    // false, a screen whose top inset is 0.
    if (!screens.isEmpty())
        system.cutout = screens.first().topInset > 0;
    system.crash = m_parts.crashes.latest(m_parts.clock.now());
    return system;
}

QString FeedbackActions::diagnostics() const
{
    return Feedback::diagnostics(system());
}

bool FeedbackActions::send(const QString& kind, const QString& message, const QVariant& diagnostics)
{
    const auto known = Feedback::fromString(kind);
    if (!known)
        return false;
    std::optional<QString> attached;
    // QML's undefined arrives as an invalid variant and its null as a null one; both mean a note
    // without diagnostics.
    if (diagnostics.isValid() && !diagnostics.isNull())
        attached = diagnostics.toString();
    const QUrl link = Feedback::mailto(*known, message, attached);
    if (!link.isValid())
        return false;
    // Without a given opener, false here can mean that no mail handler is set up or that the
    // desktop refused the link.
    return m_open(link);
}

void FeedbackActions::copyAddress() const
{
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(Feedback::address());
    }
}
