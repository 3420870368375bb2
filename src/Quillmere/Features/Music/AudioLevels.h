#pragma once

#include <QList>
#include <QObject>

/// The live audio levels of the playing application, six bands from 0 to 1.
class AudioLevels final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<float> levels READ levels NOTIFY levelsChanged)
    Q_PROPERTY(bool live READ live NOTIFY liveChanged)

public:
    static constexpr int kBands = 6;

    static AudioLevels& shared();

    /// Follows the music store and taps the player's audio while it plays. Called once at launch.
    void start();

    QList<float> levels() const { return m_levels; }
    bool live() const { return m_live; }

signals:
    void levelsChanged();
    void liveChanged();

private:
    AudioLevels();

    QList<float> m_levels;
    bool m_live = false;
};
