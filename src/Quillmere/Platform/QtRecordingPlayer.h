#pragma once

#include "Platform/SpeechOutput.h"

namespace Platform {

/// Recordings through Qt Multimedia (QMediaPlayer on the default output, from the media
/// module, loaded with the first recording played); each play() starts the recording anew
/// from its beginning.
class QtRecordingPlayer final : public RecordingPlayer {
    Q_OBJECT

public:
    explicit QtRecordingPlayer(QObject* parent = nullptr);
    ~QtRecordingPlayer() override;

    int play(const QUrl& url) override;
    void pause() override;

private:
    QObject* player();

    QObject* m_player = nullptr;
    int m_current = 0;
    int m_nextId = 1;
};

} // namespace Platform
