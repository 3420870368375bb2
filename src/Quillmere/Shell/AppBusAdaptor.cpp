#include "Shell/AppBusAdaptor.h"

AppBusAdaptor::AppBusAdaptor(QObject* parent) : QDBusAbstractAdaptor(parent)
{
}

void AppBusAdaptor::OpenURL(const QString& url)
{
    emit openRequested(url);
}
