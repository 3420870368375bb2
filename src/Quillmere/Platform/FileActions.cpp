/*
 * Builds the drag text, in which the last URL also ends in CRLF.
 */
#include "Platform/FileActions.h"

namespace Platform {

QByteArray FileActions::uriList(const QList<QUrl>& urls)
{
    QByteArray text;
    for (const QUrl& url : urls)
        text += url.toEncoded() + "\r\n";
    return text;
}

} // namespace Platform
