#include "Features/Calendar/CalendarStore.h"

CalendarStore::CalendarStore(QObject* parent) : QObject(parent) {}
