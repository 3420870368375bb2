#pragma once

#include "NotchCore/Lyrics.h"
#include "Platform/WebClient.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <map>
#include <string>
#include <vector>

class QQmlEngine;
class QJSEngine;

namespace Platform {
class WebServices;
} // namespace Platform

/// The lyrics of the shown track, from the public lyrics service: time-stamped lines when
/// it has them, plain text otherwise. Every answer is kept per track for the rest of the
/// run; a lookup that could not reach the service is not, so the track is asked again the
/// next time it is shown. The Shell makes one and gives it to the views as the QML
/// singleton LyricsStore. GUI thread only.
class LyricsStore final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// "idle", "loading", "synced", "plain" or "none".
    Q_PROPERTY(QString state READ stateName NOTIFY changed)
    /// One map per line: id, time (-1 without one) and text.
    Q_PROPERTY(QVariantList lines READ lineList NOTIFY changed)

public:
    using State = NotchCore::Lyrics::State;
    using LyricLine = NotchCore::Lyrics::LyricLine;

    /// The header every request carries.
    static QByteArray userAgent();

    LyricsStore(Platform::WebClient& web, const Platform::WebServices& services, QObject* parent = nullptr);
    ~LyricsStore() override;
    /// The QML singleton: the engine's LyricsStore (see Platform::QmlInstances).
    static LyricsStore* create(QQmlEngine* engine, QJSEngine*);

    State state() const { return m_state; }
    const std::vector<LyricLine>& lines() const { return m_lines; }
    QString stateName() const;
    QVariantList lineList() const;

    /// Switches to a track: the demo lines when `mock`, the kept answer when there is one,
    /// else a lookup (exact, then search). A call for the track already asked for (same
    /// artist and title) changes nothing. A newer track cancels the older lookup.
    Q_INVOKABLE void load(const QString& title, const QString& artist, const QString& album, double duration,
                          bool mock);
    /// The index of the synced line current at `position` seconds; -1 for none.
    Q_INVOKABLE int currentIndex(double position) const;

signals:
    void changed();

private:
    struct Kept {
        State state;
        std::vector<LyricLine> lines;
    };

    void show(State state, std::vector<LyricLine> lines);
    void askExact(const std::string& key, const QString& title, const QString& artist, const QString& album,
                  double duration);
    void askSearch(const std::string& key, const QString& title, const QString& artist, bool exactUnreached);
    void finish(const std::string& key, NotchCore::Lyrics::Result result);
    Platform::WebRequest request(const QString& path, const NotchCore::Lyrics::QueryItems& items) const;

    Platform::WebClient& m_web;
    const Platform::WebServices& m_services;
    State m_state = State::idle;
    std::vector<LyricLine> m_lines;
    std::string m_key;
    Platform::WebHandle m_flight;
    std::map<std::string, Kept> m_cache;
};
