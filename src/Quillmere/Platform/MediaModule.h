#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QIODevice;
class QObject;

namespace Platform {

/// The calls of the module "quillmere-media", which holds Qt Multimedia (and the sound
/// server's and GStreamer's libraries it brings) so that the program maps it only once a
/// sound, a recording, the microphone or the camera is first used. The module exports
/// `quillmere_media_api`, returning this table. The objects it makes are QObjects that the
/// caller parents or deletes; every call is made on the thread of the object it is given,
/// and every callback comes on that thread.
struct MediaApi {
    /// An audio input or a camera.
    struct Device {
        QByteArray id;
        QString description;
        bool isDefault = false;
        /// The module's own description of it, for startCamera.
        std::shared_ptr<const void> native;
    };
    enum class Sample { Unknown, UInt8, Int16, Int32, Float };
    struct AudioFormat {
        int rate = 0;
        int channels = 0;
        Sample sample = Sample::Unknown;
    };
    /// A camera frame, made a picture when called (empty: no frame).
    using Frame = std::function<QImage()>;

    // Short sounds: a sound effect of `source`, played by playSound.
    QObject* (*newSound)(const QUrl* source);
    void (*playSound)(QObject* sound);

    // Recordings: a player on the default output, a child of `parent`. `ended` is called when
    // the recording plays to its end, `failed` with the reason when it cannot be played.
    QObject* (*newPlayer)(QObject* parent, const std::function<void()>* ended,
                          const std::function<void(const QString& why)>* failed);
    void (*setPlayerSource)(QObject* player, const QUrl* source);
    QUrl (*playerSource)(QObject* player);
    void (*playPlayer)(QObject* player);
    void (*pausePlayer)(QObject* player);
    void (*stopPlayer)(QObject* player);

    // Audio inputs. `changed` is called while `parent` lives when inputs come or go.
    QList<Device> (*audioInputs)();
    void (*watchAudioInputs)(QObject* parent, const std::function<void()>* changed);
    /// The default input and the format it prefers (Float instead when it takes floats);
    /// false when the system has none.
    bool (*defaultAudioInput)(Device* device, AudioFormat* preferred);
    /// Opens the default input in `format`, a child of `parent`, with a buffer of `bufferBytes`.
    /// `stopped` is called with the error (QAudio::Error's value) when it stops on an error.
    QObject* (*newAudioInput)(QObject* parent, const AudioFormat* format, qsizetype bufferBytes,
                              const std::function<void(int error)>* stopped);
    /// Starts hearing it: the device to read, null when it cannot be opened.
    QIODevice* (*startAudioInput)(QObject* input);
    /// Its error (QAudio::Error's value, 0 for none).
    int (*audioInputError)(QObject* input);
    /// Stops it and lets it go (later, from the event loop); nothing is called afterwards.
    void (*dropAudioInput)(QObject* input);
    /// `count` samples of `format` at `data` as values between -1 and 1.
    void (*toFloats)(const AudioFormat* format, const char* data, qsizetype count, float* out);

    // Cameras. `changed` is called while `parent` lives when cameras come or go.
    QList<Device> (*videoInputs)();
    void (*watchVideoInputs)(QObject* parent, const std::function<void()>* changed);
    /// A capture session, a child of `parent`, made on the thread that runs it. Its frames
    /// are given to `frame` on whichever thread they come; `failed` is called with the reason
    /// when the running camera fails.
    QObject* (*newCameraSession)(QObject* parent, const std::function<void(const Frame& frame)>* frame,
                                 const std::function<void(const QString& why)>* failed);
    /// Starts the camera `device` (one of videoInputs()); false with the reason when it does not start.
    bool (*startCamera)(QObject* session, const Device* device, QString* why);
    void (*stopCamera)(QObject* session);
};

using MediaApiFn = const MediaApi* (*)();

/// The module's calls, loading it on the first call (the program's side, never the
/// module's); null when it is missing, which the loader has logged.
const MediaApi* media();

} // namespace Platform
