/*
 * Hands QML the shared meter width rule, passing its arguments unchanged.
 */
#include "Features/Stats/StatsLook.h"

#include "NotchCore/StatsSampler.h"

double StatsLook::meterFill(double value, double width)
{
    return NotchCore::meterFill(value, width);
}
