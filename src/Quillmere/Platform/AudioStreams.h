#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace Platform {

/// One stream of sound that an application sends to an output device.
struct AudioStream {
    quint32 index = 0;       ///< the sound server's number for the stream
    quint32 sink = 0;        ///< the output device it plays on
    qint64 pid = 0;          ///< the process that sends it; 0 when the client did not say
    qint64 appPid = 0;       ///< the application that process belongs to; 0 when unknown
    QString program;         ///< that application's program file name ("firefox-esr", "mpv")
    QString applicationName; ///< the name the client gave ("Firefox", "mpv")
    QString binary;          ///< the client's own program name as it gave it
    QString iconName;        ///< the icon the client named; may be empty
    QString mediaName;       ///< what the client says it plays; may be empty
    bool corked = false;     ///< paused by its application: no sound is sent

    bool operator==(const AudioStream&) const = default;
};

/// The applications that are sending audio: the sound server's playback streams, each
/// with the application it belongs to, followed as they come, change and go. GUI thread,
/// except streams(), which any thread may call.
class AudioStreams : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// Every playback stream, in the server's order.
    virtual QList<AudioStream> streams() const = 0;
    /// The processes of applications whose streams are not paused.
    QList<qint64> sendingApplications() const;

signals:
    void streamsChanged();
};

} // namespace Platform
