#pragma once

#include "Features/Music/MediaKind.h"

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace Platform {
class Clock;
}

/// The now-playing store. Starts empty: nothing plays until the player sources report or the
/// demo track is switched on. The Shell makes one and gives it to the views as the QML
/// singleton MusicController.
class MusicController final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(QImage artwork READ artwork NOTIFY artworkChanged)
    Q_PROPERTY(QColor tint READ tint NOTIFY tintChanged)
    Q_PROPERTY(QString title READ title NOTIFY trackChanged)
    Q_PROPERTY(QString artist READ artist NOTIFY trackChanged)
    Q_PROPERTY(QString album READ album NOTIFY trackChanged)
    Q_PROPERTY(double duration READ duration NOTIFY trackChanged)
    Q_PROPERTY(bool mockEnabled READ mockEnabled WRITE setMockEnabled NOTIFY mockEnabledChanged)

public:
    /// `clock` stamps where playback stands.
    explicit MusicController(Platform::Clock& clock, QObject* parent = nullptr);
    /// The QML singleton: the engine's MusicController (see Platform::QmlInstances).
    static MusicController* create(QQmlEngine* engine, QJSEngine*);

    bool isPlaying() const { return m_isPlaying; }
    MediaKind kind() const { return m_kind; }
    /// Null when the current item has no artwork.
    QImage artwork() const { return m_artwork; }
    QColor tint() const { return m_tint; }
    QString title() const { return m_title; }
    QString artist() const { return m_artist; }
    QString album() const { return m_album; }
    double duration() const { return m_duration; }
    double basePosition() const { return m_basePosition; }
    QDateTime baseDate() const { return m_baseDate; }

    /// The demo track: on fills a playing item of `mockKind`, off clears the now-playing state.
    bool mockEnabled() const { return m_mockEnabled; }
    void setMockEnabled(bool on);
    MediaKind mockKind() const { return m_mockKind; }
    /// Refills the demo item when the demo is on.
    void setMockKind(MediaKind kind);

signals:
    void isPlayingChanged();
    void kindChanged();
    void artworkChanged();
    void tintChanged();
    void trackChanged();
    void mockEnabledChanged();
    void mockKindChanged();

private:
    void applyMock();
    void clear();
    void setPlaying(bool playing);
    void setKind(MediaKind kind);
    void setArtwork(const QImage& image);
    void setTrack(const QString& title, const QString& artist, const QString& album, double duration);

    Platform::Clock& m_clock;
    bool m_isPlaying = false;
    MediaKind m_kind = MediaKind::music;
    QImage m_artwork;
    QColor m_tint;
    QString m_title;
    QString m_artist;
    QString m_album;
    double m_duration = 0;
    double m_basePosition = 0;
    QDateTime m_baseDate;
    bool m_mockEnabled = false;
    MediaKind m_mockKind = MediaKind::music;
};
