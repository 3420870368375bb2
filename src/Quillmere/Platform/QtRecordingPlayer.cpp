#include "Platform/QtRecordingPlayer.h"

#include "Platform/Log.h"

#include <QAudioOutput>
#include <QMediaPlayer>

namespace Platform {

QtRecordingPlayer::QtRecordingPlayer(QObject* parent)
    : RecordingPlayer(parent), m_player(new QMediaPlayer(this)), m_output(new QAudioOutput(this))
{
    m_player->setAudioOutput(m_output);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia && m_current)
            emit playedToEnd(std::exchange(m_current, 0));
    });
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString& why) {
        if (!m_current)
            return;
        Log::info(QStringLiteral("Cannot play the recording %1 because %2")
                      .arg(Log::escaped(m_player->source().toDisplayString()), Log::escaped(why)));
        emit failed(std::exchange(m_current, 0), why);
    });
}

QtRecordingPlayer::~QtRecordingPlayer() = default;

int QtRecordingPlayer::play(const QUrl& url)
{
    // The old recording's end must not count for the new one.
    m_current = 0;
    m_player->stop();
    m_player->setSource(url);
    m_current = m_nextId++;
    m_player->play();
    return m_current;
}

void QtRecordingPlayer::pause()
{
    m_player->pause();
}

} // namespace Platform
