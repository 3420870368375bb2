/*
 * Reduces the current streams to the distinct, known application pids that have an unpaused
 * stream, in stream order.
 */
#include "Platform/AudioStreams.h"

namespace Platform {

QList<qint64> AudioStreams::sendingApplications() const
{
    QList<qint64> pids;
    for (const AudioStream& stream : streams()) {
        if (!stream.corked && stream.appPid > 0 && !pids.contains(stream.appPid))
            pids.append(stream.appPid);
    }
    return pids;
}

} // namespace Platform
