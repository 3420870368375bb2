#pragma once

#include "Base/NotchToast.h"
#include "NotchCore/AlertToast.h"

/// The toast of the same case and payload as a toast decided by the alert rules.
NotchToast toNotchToast(const NotchCore::AlertToast& toast);
