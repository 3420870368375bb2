#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

/// Which probed views reach under the camera cut-out, for the debug outline; logs each new
/// non-empty list of them. GUI thread only.
class CutoutHits : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QRectF cutout READ cutout WRITE setCutout NOTIFY inputsChanged)
    Q_PROPERTY(QVariantMap probes READ probes WRITE setProbes NOTIFY inputsChanged)
    /// The hits in name order: {name, x, y, width, height} with the part under the cut-out.
    Q_PROPERTY(QVariantList hits READ hitValues NOTIFY hitsChanged)
    Q_PROPERTY(bool any READ any NOTIFY hitsChanged)

public:
    using QObject::QObject;

    struct Hit {
        QString name;
        QRectF rect;
        bool operator==(const Hit&) const = default;
    };

    /// Probes wider than 0.5 whose overlap with the cut-out is wider than 0.5, sorted by
    /// name, each cut to the cut-out.
    static QList<Hit> hits(const QRectF& cutout, const QVariantMap& probes);

    QRectF cutout() const { return m_cutout; }
    void setCutout(const QRectF& value);
    QVariantMap probes() const { return m_probes; }
    void setProbes(const QVariantMap& value);
    bool any() const { return !m_hits.isEmpty(); }

    /// The overlay appears when its creation completes; what it shows then is not logged.
    void classBegin() override { m_complete = false; }
    void componentComplete() override;

signals:
    void inputsChanged();
    void hitsChanged();

private:
    void recompute();
    QVariantList hitValues() const;

    QRectF m_cutout;
    QVariantMap m_probes;
    QList<Hit> m_hits;
    std::optional<QStringList> m_loggedNames;
    bool m_complete = true;
};
