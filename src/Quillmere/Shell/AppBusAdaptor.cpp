#include "Shell/AppBusAdaptor.h"

#include "Shell/RawUrl.h"

AppBusAdaptor::AppBusAdaptor(QObject* parent) : QDBusAbstractAdaptor(parent)
{
}

void AppBusAdaptor::OpenURL(const QString& url)
{
    if (RawUrl::refusedAsTooLong(url))
        return;
    emit openRequested(url);
}
