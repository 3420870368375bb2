#pragma once

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

/// The collected frames of the views that a notch tags with a probe name, in the notch
/// canvas's coordinates. One per notch view. GUI thread only.
class NotchProbeKey : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// Every probe reported so far.
    Q_PROPERTY(QVariantMap value READ valueMap NOTIFY valueChanged)
    /// While set, `probes` follows `value`; otherwise it keeps its last map.
    Q_PROPERTY(bool collecting READ collecting WRITE setCollecting NOTIFY collectingChanged)
    Q_PROPERTY(QVariantMap probes READ probesMap NOTIFY probesChanged)

public:
    using QObject::QObject;

    /// A tagged view's frame; a later report under the same name replaces the earlier one.
    Q_INVOKABLE void report(const QString& name, const QRectF& frame);
    /// The view tagged `name` is no longer shown.
    Q_INVOKABLE void remove(const QString& name);

    const QMap<QString, QRectF>& value() const { return m_value; }
    const QMap<QString, QRectF>& probes() const { return m_probes; }
    bool collecting() const { return m_collecting; }
    void setCollecting(bool on);

    /// Merges reports in order; the later of two with one name wins.
    static QMap<QString, QRectF> reduce(const QList<std::pair<QString, QRectF>>& reports);
    static QVariantMap toVariant(const QMap<QString, QRectF>& map);

signals:
    void valueChanged();
    void collectingChanged();
    void probesChanged();

private:
    QVariantMap valueMap() const { return toVariant(m_value); }
    QVariantMap probesMap() const { return toVariant(m_probes); }

    QMap<QString, QRectF> m_value;
    QMap<QString, QRectF> m_probes;
    bool m_collecting = false;
};

/// Tags a view: laid over it (at its frame, drawing nothing), it reports that frame in
/// `space` to `key` under `name` whenever the frame moves.
class NotchProbe : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name MEMBER m_name NOTIFY nameChanged)
    Q_PROPERTY(NotchProbeKey* key MEMBER m_key NOTIFY keyChanged)
    Q_PROPERTY(QQuickItem* space MEMBER m_space NOTIFY spaceChanged)

public:
    explicit NotchProbe(QQuickItem* parent = nullptr);

signals:
    void nameChanged();
    void keyChanged();
    void spaceChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    void measure();

    QString m_name;
    QPointer<NotchProbeKey> m_key;
    QPointer<QQuickItem> m_space;
    QRectF m_last;
    QMetaObject::Connection m_frames;
};
