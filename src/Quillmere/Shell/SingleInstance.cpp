/*
 * Settles at launch whether this process serves the session or hands its URLs to one that already
 * does. claim() exports the bus object, asks for the name, and on losing withdraws the object and
 * sends each URL as a blocking OpenURL call. The adaptor made there relays later launches' URLs as
 * openRequested, and serveIntents() relies on it, so claim() comes first.
 */
#include "Shell/SingleInstance.h"

#include "Platform/Log.h"
#include "Shell/AppBusAdaptor.h"
#include "Shell/RawUrl.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

namespace {
// RequestName's flag and answer as the bus defines them.
constexpr uint kDoNotQueue = 0x4;
constexpr uint kPrimaryOwner = 1;
} // namespace

SingleInstance::SingleInstance(QDBusConnection bus, QObject* parent) : QObject(parent), m_bus(std::move(bus))
{
}

SingleInstance::Role SingleInstance::claim(const QStringList& urls)
{
    const QString service = QString::fromLatin1(kService);
    if (!m_bus.isConnected() || !m_bus.interface()) {
        Log::info(QStringLiteral("Cannot keep to one instance because there is no session bus; running on its own"));
        return Role::Standalone;
    }
    if (!m_adaptor) {
        // The object is exported before the name is taken, so no caller ever finds the
        // name without the method.
        m_adaptor = new AppBusAdaptor(this, m_bus);
        connect(m_adaptor, &AppBusAdaptor::openRequested, this, &SingleInstance::openRequested);
        m_bus.registerObject(QString::fromLatin1(kPath), this, QDBusConnection::ExportAdaptors);
    }
    QDBusMessage request =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("RequestName"));
    // The bus expects an unsigned 32-bit flag, hence the cast. Without the flag a losing process
    // would be queued and could inherit the name later.
    request << service << uint(kDoNotQueue);
    // A blocking call: no event loop runs, so no timer or input gets in before the launch.
    const QDBusReply<uint> reply = m_bus.call(request, QDBus::Block);
    if (reply.isValid() && reply.value() == kPrimaryOwner)
        return Role::Primary;
    m_bus.unregisterObject(QString::fromLatin1(kPath));

    for (const QString& url : urls) {
        if (RawUrl::refusedAsTooLong(url))
            continue;
        QDBusMessage call = QDBusMessage::createMethodCall(service, QString::fromLatin1(kPath),
                                                           QString::fromLatin1(kInterface), QStringLiteral("OpenURL"));
        call << url;
        // Sending stops at the first error: if the second of three URLs fails, the first is
        // already delivered and the third is never sent.
        const QDBusMessage answer = m_bus.call(call);
        if (answer.type() == QDBusMessage::ErrorMessage) {
            Log::info(QStringLiteral("Cannot hand the URL to the running Quillmere because ")
                      + Log::escaped(answer.errorMessage()));
            return Role::Failed;
        }
    }
    Log::info(QStringLiteral("Quillmere is already running; handed over %1 URL(s)").arg(urls.size()));
    return Role::Forwarded;
}

void SingleInstance::serveIntents(const IntentBridge& intents)
{
    // Without a session bus claim() returns before making the adaptor, so there is nothing to
    // serve.
    if (m_adaptor)
        m_adaptor->serveIntents(intents);
}
