/*
 * Plays one recording at a time on a player that is made on first use and then kept, and reports
 * its end or failure under the id that play() returned. m_current is the id still awaiting its
 * outcome, or 0.
 */
#include "Platform/QtRecordingPlayer.h"

#include "Platform/Log.h"
#include "Platform/MediaModule.h"

namespace Platform {

QtRecordingPlayer::QtRecordingPlayer(QObject* parent) : RecordingPlayer(parent)
{
}

QtRecordingPlayer::~QtRecordingPlayer() = default;

QObject* QtRecordingPlayer::player()
{
    if (m_player || !media())
        return m_player;
    const std::function<void()> onEnd = [this] {
        // The id is cleared before the slots run, so a slot may call play() at once and its new id
        // stays in place.
        if (m_current)
            emit playedToEnd(std::exchange(m_current, 0));
    };
    const std::function<void(const QString&)> onError = [this](const QString& why) {
        if (!m_current)
            return;
        Log::info(QStringLiteral("Cannot play the recording %1 because %2")
                      .arg(Log::escaped(media()->playerSource(m_player).toDisplayString()), Log::escaped(why)));
        emit failed(std::exchange(m_current, 0), why);
    };
    m_player = media()->newPlayer(this, &onEnd, &onError);
    return m_player;
}

int QtRecordingPlayer::play(const QUrl& url)
{
    // The old recording's end must not count for the new one.
    m_current = 0;
    QObject* recording = player();
    if (!recording) {
        const int id = m_nextId++;
        const QString why = QStringLiteral("the media module is missing");
        // Queued, so the caller has the id before failed() names it.
        QMetaObject::invokeMethod(
            this, [this, id, why] { emit failed(id, why); }, Qt::QueuedConnection);
        return id;
    }
    media()->stopPlayer(recording);
    media()->setPlayerSource(recording, &url);
    m_current = m_nextId++;
    media()->playPlayer(recording);
    return m_current;
}

void QtRecordingPlayer::pause()
{
    // Uses m_player rather than player(), so pausing before anything has played does not make a
    // player.
    if (m_player)
        media()->pausePlayer(m_player);
}

} // namespace Platform
