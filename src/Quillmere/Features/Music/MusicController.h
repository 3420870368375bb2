#pragma once

#include "Features/Music/MediaKind.h"

#include <QColor>
#include <QImage>
#include <QObject>

/// The now-playing store. Starts empty: nothing plays until the player sources report.
class MusicController final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(QImage artwork READ artwork NOTIFY artworkChanged)
    Q_PROPERTY(QColor tint READ tint NOTIFY tintChanged)

public:
    explicit MusicController(QObject* parent = nullptr);

    bool isPlaying() const { return m_isPlaying; }
    MediaKind kind() const { return m_kind; }
    /// Null when the current item has no artwork.
    QImage artwork() const { return m_artwork; }
    QColor tint() const { return m_tint; }

signals:
    void isPlayingChanged();
    void kindChanged();
    void artworkChanged();
    void tintChanged();

private:
    bool m_isPlaying = false;
    MediaKind m_kind = MediaKind::music;
    QImage m_artwork;
    QColor m_tint;
};
