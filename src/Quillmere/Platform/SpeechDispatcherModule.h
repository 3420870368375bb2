#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>

namespace Platform {

/// The calls of the module "quillmere-speech", which holds libspeechd so that the program
/// maps it only once something is spoken. The module exports `quillmere_speech_api`,
/// returning this table. A handle is one connection to speech-dispatcher.
struct SpeechDispatcherApi {
    /// Called on libspeechd's own thread when message `message` ended: spoken to its end
    /// (`finished`) or cancelled.
    using Ended = std::function<void(std::size_t message, bool finished)>;

    /// Opens a connection to `address` ("unix_socket:/path", "inet_socket:host:port", or
    /// empty for the desktop's own), filling `languages` with its voices' languages. Null
    /// with `error` saying why when it fails. Blocks: call it off the GUI thread.
    void* (*open)(const QString* address, bool autospawn, QStringList* languages, QString* error);
    /// Asks for the end of every message; `ended` is called until close().
    void (*listen)(void* connection, const Ended* ended);
    /// Speaks `text` (UTF-8) with the voice of `language` (UTF-8; empty keeps the current
    /// one). The message's id, negative when the service no longer answers.
    int (*say)(void* connection, const QByteArray* language, const QByteArray* text);
    void (*cancel)(void* connection);
    /// Closes the connection; no `ended` call follows.
    void (*close)(void* connection);
};

using SpeechDispatcherApiFn = const SpeechDispatcherApi* (*)();

} // namespace Platform
