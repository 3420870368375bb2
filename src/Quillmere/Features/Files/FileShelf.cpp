#include "Features/Files/FileShelf.h"

FileShelf::FileShelf(QObject* parent) : QObject(parent) {}
