// Prints the log line of the message "ready" logged at the time of day given as the first
// argument (HH:mm:ss), in the locale the environment chooses. LogTest runs it under several
// locales: a process reads its system locale from the environment once.
#include "Platform/Log.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QTime time = QTime::fromString(QCoreApplication::arguments().value(1), QStringLiteral("HH:mm:ss"));
    if (!time.isValid())
        return 2;
    std::fputs(Log::stamp(QStringLiteral("ready"), time).toUtf8().constData(), stdout);
    return 0;
}
