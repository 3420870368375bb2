#include "App/Services.h"

Services& Services::shared()
{
    static Services instance;
    return instance;
}
