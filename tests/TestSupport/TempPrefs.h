#pragma once

#include "Base/MotionTuning.h"
#include "Base/Prefs.h"
#include "Platform/Clock.h"
#include "Platform/UserDefaults.h"

#include <QTemporaryDir>

namespace Testing {

/// Preferences of their own on a throwaway file, for the tests of what reads them.
struct TempPrefs {
    QTemporaryDir dir;
    Platform::SystemClock clock;
    Platform::UserDefaults defaults{dir.filePath(QStringLiteral("defaults.json")), clock};
    MotionTuning motion;
    Prefs prefs{defaults, motion};
};

} // namespace Testing
