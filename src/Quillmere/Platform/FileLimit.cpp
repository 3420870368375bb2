/*
 * Lifts the soft limit to the hard one, which needs no privilege; if that fails, the old limit is
 * returned, and an infinite one gives -1.
 */
#include "Platform/FileLimit.h"

#include <sys/resource.h>

namespace Platform {

long raiseDescriptorLimit()
{
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0)
        return -1;
    if (files.rlim_cur < files.rlim_max) {
        rlimit raised = files;
        raised.rlim_cur = files.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            files = raised;
    }
    return files.rlim_cur == RLIM_INFINITY ? -1 : long(files.rlim_cur);
}

} // namespace Platform
