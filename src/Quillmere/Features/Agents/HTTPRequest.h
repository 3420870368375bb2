#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

/// One request read by the agent hook server: the request line's method and path, the
/// headers and exactly the body that the content length announces.
struct HTTPRequest {
    /// The first word of the request line, case kept.
    QString method;
    /// The second word without its query part.
    QString path;
    /// Names lower-cased, values trimmed of spaces and tabs; a repeated name keeps the last value.
    QHash<QString, QString> headers;
    QByteArray body;

    /// The request held by `bytes`, or nothing while they do not yet hold a whole one.
    /// A missing, malformed or negative content length counts as 0; bytes beyond the
    /// body are ignored.
    static std::optional<HTTPRequest> parse(const QByteArray& bytes);
};
