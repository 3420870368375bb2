#pragma once

#include <QDBusAbstractAdaptor>
#include <QString>

/// The program's own session-bus interface "org.quillmere.Quillmere": later launches hand
/// their URLs to the running one through it.
class AppBusAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.quillmere.Quillmere")

public:
    explicit AppBusAdaptor(QObject* parent);

public slots:
    /// Runs one quillmere:// URL as if the desktop had opened it.
    void OpenURL(const QString& url);

signals:
    void openRequested(const QString& url);
};
