#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <sys/stat.h>

/// The token the hooks must show the agent server, kept in ~/.quillmere/token.
namespace AgentToken {

QString path();
/// Reads the token file, or makes a new 72-character token and writes it into a file that
/// is private (0600, in a 0700 folder) from its first byte. An existing file that others
/// may read is restricted to its owner.
QString loadOrCreate();

} // namespace AgentToken

/// The token as the token file holds it now. The file is replaced, not edited, when someone
/// makes a new token, so a changed identity or time means it must be read again; without
/// that every hook would be refused until a restart.
class FollowedToken {
public:
    explicit FollowedToken(const QString& token);

    /// Whether `offered` is the token; a mismatch reads the file again if it changed since.
    bool matches(QByteArrayView offered);

private:
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = -1;
        timespec changed{};
        bool operator==(const Identity& other) const
        {
            return device == other.device && inode == other.inode && size == other.size
                && changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
        }
    };
    static Identity identity();

    QByteArray m_token;
    Identity m_seen;
};
