#pragma once

#include <QObject>

/// Spoken questions and voice commands.
class VoiceAsk final : public QObject {
    Q_OBJECT

public:
    explicit VoiceAsk(QObject* parent = nullptr) : QObject(parent) { }

    /// Starts a spoken question: opens quick search and streams the recognised words into it.
    void start();
};
