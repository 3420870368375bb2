#pragma once

#include "NotchCore/MediaRecords.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <optional>
#include <string>

class QObject;

namespace Platform {
class WebClient;
class WebServices;
} // namespace Platform

/// Finds a cover image address for an item that brings none, in the public music and film
/// catalogue, and keeps what it found for the rest of the run. Lookups that find nothing
/// are not kept, so they are asked again. GUI thread only: the web client answers there,
/// so the cache needs no lock.
class ArtworkSearch {
public:
    ArtworkSearch(Platform::WebClient& web, const Platform::WebServices& services);

    using Done = std::function<void(const std::optional<QUrl>& address)>;

    /// Looks `term` up for `kind` and hands the address (or nothing) to `done`, never inside
    /// this call, and not at all once `context` is gone. A cached term makes no request.
    void find(const QString& term, NotchCore::MediaKind kind, QObject* context, Done done);

    /// The cached address of a term, if any.
    std::optional<QUrl> cached(const QString& term, NotchCore::MediaKind kind) const;

private:
    void tryType(std::string key, QString term, NotchCore::MediaKind kind, std::size_t typeIndex, QObject* context,
                 Done done);

    Platform::WebClient& m_web;
    const Platform::WebServices& m_services;
    std::map<std::string, QUrl> m_cache;
};
