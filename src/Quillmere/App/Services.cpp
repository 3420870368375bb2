#include "App/Services.h"

Services& Services::shared()
{
    // Kept for the whole process and never destroyed, so nothing outlives the application object.
    static auto* instance = new Services;
    return *instance;
}
