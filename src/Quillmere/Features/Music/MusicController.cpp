#include "Features/Music/MusicController.h"

MusicController::MusicController(QObject* parent) : QObject(parent) {}
