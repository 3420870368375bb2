#pragma once

#include <chrono>

namespace NotchCore {

/// A moment on one monotonic clock, as seconds since that clock's arbitrary epoch (the
/// application passes Platform::Clock::uptime()). The rules that keep time take it as an
/// argument and never read a clock, so tests play any sequence of moments.
using SteadyTime = std::chrono::duration<double>;

} // namespace NotchCore
