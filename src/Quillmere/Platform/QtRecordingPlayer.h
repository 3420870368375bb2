#pragma once

#include "Platform/SpeechOutput.h"

class QAudioOutput;
class QMediaPlayer;

namespace Platform {

/// Recordings through Qt Multimedia (QMediaPlayer on the default output); each play()
/// starts the recording anew from its beginning.
class QtRecordingPlayer final : public RecordingPlayer {
    Q_OBJECT

public:
    explicit QtRecordingPlayer(QObject* parent = nullptr);
    ~QtRecordingPlayer() override;

    int play(const QUrl& url) override;
    void pause() override;

private:
    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_output = nullptr;
    int m_current = 0;
    int m_nextId = 1;
};

} // namespace Platform
