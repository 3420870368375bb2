#pragma once

namespace Platform {

/// Raises the process's soft limit of open descriptors to its hard limit, so that a flood of
/// connections or files cannot starve the event loop of the few descriptors it needs. Returns
/// the soft limit in force afterwards (-1 when it cannot be read). Called once, at launch.
long raiseDescriptorLimit();

} // namespace Platform
