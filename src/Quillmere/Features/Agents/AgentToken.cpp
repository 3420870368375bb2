/*
 * Keeps the secret that hooks present to the agent server. loadOrCreate() takes the stored token,
 * or makes one and writes it out, and a FollowedToken starts from such a token and compares offers
 * with it. On a mismatch it goes back to the file, but only when the file's identity differs from
 * the one it last saw.
 */
#include "Features/Agents/AgentToken.h"

#include "Platform/AtomicFile.h"
#include "Platform/Log.h"
#include "Platform/Paths.h"

#include <QFile>
#include <QStringDecoder>
#include <QUuid>

#include <cerrno>
#include <cstring>

namespace {

constexpr qint64 kMaxTokenFile = 4096;

QString newToken()
{
    // Each UUID without braces has 36 characters, so two give 72.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Writes the token through a private temporary file renamed over the old one, so that the
// token is never readable by others, not even for a moment.
bool writeToken(const QString& path, const QByteArray& bytes, QString* error)
{
    return Platform::AtomicFile::write(path, bytes, 0600, error, false) == 0;
}

} // namespace

QString AgentToken::path()
{
    return Platform::Paths::dotDir() + QStringLiteral("/token");
}

QString AgentToken::loadOrCreate()
{
    const QString folder = Platform::Paths::dotDir();
    const QString path = AgentToken::path();

    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = QString(utf8(file.readAll())).trimmed();
        if (!utf8.hasError() && !text.isEmpty()) {
            struct stat info { };
            // The mask picks the group and other bits: 0644 leaves 044 and is tightened, 0600
            // leaves 0. The check uses the open handle, so it concerns the very file that was
            // read.
            if (::fstat(file.handle(), &info) == 0 && (info.st_mode & 077) != 0) {
                if (::fchmod(file.handle(), 0600) == 0)
                    Log::info(QStringLiteral("The token file ") + Log::escaped(path)
                              + QStringLiteral(" was readable by others; it is now private to its owner"));
                else
                    Log::info(QStringLiteral("Cannot make the token file ") + Log::escaped(path)
                              + QStringLiteral(" private: ") + QString::fromLocal8Bit(std::strerror(errno)));
            }
            return text;
        }
    }

    // Reached when the file is missing, unreadable, blank or not valid UTF-8; a new token then
    // takes its place. A failed write is only logged, and the token is returned all the same.
    const QString token = newToken();
    Platform::Paths::ensureDir(folder, 0700);
    QString error;
    if (!writeToken(path, token.toUtf8(), &error))
        Log::info(QStringLiteral("Cannot write the token file ") + Log::escaped(path) + QStringLiteral(": ") + error);
    return token;
}

FollowedToken::FollowedToken(const QString& token) : m_token(token.toUtf8()), m_seen(identity())
{
}

bool FollowedToken::matches(QByteArrayView offered)
{
    if (offered == m_token)
        return true;
    const Identity now = identity();
    if (now == m_seen)
        return false;
    // Noted before the read, so a file replaced meanwhile still differs at the next mismatch. An
    // unreadable or blank file leaves the old token in force.
    m_seen = now;
    QFile file(AgentToken::path());
    if (file.open(QIODevice::ReadOnly)) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = QString(utf8(file.read(kMaxTokenFile))).trimmed();
        if (!utf8.hasError() && !text.isEmpty() && text.toUtf8() != m_token) {
            m_token = text.toUtf8();
            Log::info(QStringLiteral("The token file changed; hooks now use the new token"));
        }
    }
    return offered == m_token;
}

FollowedToken::Identity FollowedToken::identity()
{
    struct stat info { };
    // A missing file gives the default identity, whose size of -1 no real file has.
    if (::stat(QFile::encodeName(AgentToken::path()).constData(), &info) != 0)
        return {};
    return {info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}
