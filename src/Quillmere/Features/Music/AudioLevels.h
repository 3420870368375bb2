#pragma once

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

/// The live audio levels of the playing application, six bands from 0 to 1.
class AudioLevels final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QList<float> levels READ levels NOTIFY levelsChanged)
    Q_PROPERTY(bool live READ live NOTIFY liveChanged)

public:
    static constexpr int kBands = 6;

    /// QML would make its own default-constructed one in place of the engine's; hence no default.
    explicit AudioLevels(QObject* parent);
    /// The QML singleton: the engine's AudioLevels (see Platform::QmlInstances).
    static AudioLevels* create(QQmlEngine* engine, QJSEngine*);

    /// Follows the music store and taps the player's audio while it plays. Called once at launch.
    void start();

    QList<float> levels() const { return m_levels; }
    bool live() const { return m_live; }

signals:
    void levelsChanged();
    void liveChanged();

private:
    QList<float> m_levels;
    bool m_live = false;
};
