#include "Features/Music/MusicController.h"

#include "Features/Music/DemoCover.h"
#include "Platform/Clock.h"
#include "Platform/QmlInstances.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

// The artwork of the video and movie demos: purple to orange at 45 degrees over the whole image.
QImage gradientArt(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // 45 degrees upwards in a bottom-left origin is from the bottom-left to the top-right corner.
    QLinearGradient gradient(0, height, width, 0);
    gradient.setColorAt(0, QColor(175, 82, 222));
    gradient.setColorAt(1, QColor(255, 149, 0));
    painter.fillRect(image.rect(), gradient);
    return image;
}

} // namespace

MusicController::MusicController(Platform::Clock& clock, QObject* parent) : QObject(parent), m_clock(clock)
{
}

MusicController* MusicController::create(QQmlEngine* engine, QJSEngine*)
{
    return Platform::QmlInstances::create<MusicController>(engine);
}

void MusicController::setMockEnabled(bool on)
{
    if (m_mockEnabled == on)
        return;
    m_mockEnabled = on;
    if (on)
        applyMock();
    else
        clear();
    emit mockEnabledChanged();
}

void MusicController::setMockKind(MediaKind kind)
{
    if (m_mockKind == kind)
        return;
    m_mockKind = kind;
    emit mockKindChanged();
    if (m_mockEnabled)
        applyMock();
}

void MusicController::applyMock()
{
    setKind(m_mockKind);
    switch (m_mockKind) {
    case MediaKind::music:
        setTrack(QStringLiteral("Midnight Drive"), QStringLiteral("Quillmere Sessions"), QStringLiteral("Playground"),
                 214);
        break;
    case MediaKind::video:
        setTrack(QStringLiteral("How the notch works"), QStringLiteral("YouTube"), QString(), 0);
        break;
    case MediaKind::movie:
        setTrack(QStringLiteral("The Long Night"), QStringLiteral("Netflix"), QString(), 0);
        break;
    }
    m_basePosition = 42;
    m_baseDate = m_clock.nowUtc();
    setPlaying(true);
    switch (m_mockKind) {
    case MediaKind::music:
        setArtwork(DemoCover::image());
        break;
    case MediaKind::video:
        setArtwork(gradientArt(352, 198));
        break;
    case MediaKind::movie:
        setArtwork(gradientArt(200, 300));
        break;
    }
}

void MusicController::clear()
{
    setTrack({}, {}, {}, 0);
    m_basePosition = 0;
    m_baseDate = {};
    setPlaying(false);
    setKind(MediaKind::music);
    setArtwork({});
}

void MusicController::setPlaying(bool playing)
{
    if (m_isPlaying == playing)
        return;
    m_isPlaying = playing;
    emit isPlayingChanged();
}

void MusicController::setKind(MediaKind kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    emit kindChanged();
}

void MusicController::setArtwork(const QImage& image)
{
    m_artwork = image;
    emit artworkChanged();
}

void MusicController::setTrack(const QString& title, const QString& artist, const QString& album, double duration)
{
    if (m_title == title && m_artist == artist && m_album == album && m_duration == duration)
        return;
    m_title = title;
    m_artist = artist;
    m_album = album;
    m_duration = duration;
    emit trackChanged();
}
