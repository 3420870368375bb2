/*
 * Builds a whole WAV file in memory, little-endian throughout, and writes it to disk in a single
 * call. The samples and the tag list are made first, because the size in front of each chunk must
 * be known before the chunk is appended. A separate check looks for a player and its plugin on
 * this machine.
 */
#include "ToneFixture.h"

#include <QFile>
#include <QStandardPaths>
#include <QtEndian>

#include <cmath>

namespace Testing {

namespace {
void put32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void put16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

// One tag of the RIFF INFO list: zero-terminated, padded to an even length.
QByteArray infoTag(const char* id, const QString& text)
{
    QByteArray value = text.toUtf8() + '\0';
    // "ab" plus its zero is 3 bytes and grows to 4; "abc" is already 4. The stored length counts
    // both the zero and the padding.
    if (value.size() % 2)
        value += '\0';
    QByteArray tag(id, 4);
    put32(tag, quint32(value.size()));
    return tag + value;
}
} // namespace

bool writeTone(const QString& path, const QString& title, const QString& artist, const QString& album,
               int seconds, double hertz)
{
    constexpr int kRate = 8000;
    QByteArray samples;
    samples.reserve(kRate * seconds * 2);
    for (int i = 0; i < kRate * seconds; ++i)
        put16(samples, quint16(qint16(8000 * std::sin(2 * M_PI * hertz * i / kRate))));

    const QByteArray info = "INFO" + infoTag("INAM", title) + infoTag("IART", artist) + infoTag("IPRD", album);
    QByteArray body = "WAVE";
    body += "fmt ";
    put32(body, 16);
    put16(body, 1); // PCM
    put16(body, 1); // mono
    put32(body, kRate);
    // Bytes per second: 8000 samples of 2 bytes make 16000.
    put32(body, kRate * 2);
    put16(body, 2);
    put16(body, 16);
    body += "LIST";
    put32(body, quint32(info.size()));
    body += info;
    body += "data";
    put32(body, quint32(samples.size()));
    body += samples;

    QByteArray file = "RIFF";
    // The RIFF size leaves out its own 8 bytes of header.
    put32(file, quint32(body.size()));
    file += body;
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(file) == file.size();
}

bool mpvWithMprisInstalled()
{
    return !QStandardPaths::findExecutable(QStringLiteral("mpv")).isEmpty()
           && (QFile::exists(QStringLiteral("/etc/mpv/scripts/mpris.so"))
               || QFile::exists(QStringLiteral("/usr/lib/mpv-mpris/mpris.so")));
}

} // namespace Testing
