/*
 * Registers the throwaway home with googletest during static initialisation, ahead of the tests.
 */
#include "TempHome.h"

namespace {
const auto* const g_home = ::testing::AddGlobalTestEnvironment(new TempHome);
}
