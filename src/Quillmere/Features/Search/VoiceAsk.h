#pragma once

#include <QObject>

/// Spoken questions and voice commands.
class VoiceAsk final : public QObject {
    Q_OBJECT

public:
    static VoiceAsk& shared();

    /// Starts a spoken question: opens quick search and streams the recognised words into it.
    void start();

private:
    VoiceAsk() = default;
};
