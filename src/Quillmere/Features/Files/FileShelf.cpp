#include "Features/Files/FileShelf.h"

#include "Platform/QmlInstances.h"

FileShelf::FileShelf(QObject* parent) : QObject(parent)
{
}

FileShelf* FileShelf::create(QQmlEngine* engine, QJSEngine*)
{
    return Platform::QmlInstances::create<FileShelf>(engine);
}
