#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace NotchCore {

/// The longest reply body the hook helper hands to the agent.
constexpr std::size_t kMaxHookReplyBytes = 65536;

/// Whether the hook helper may print `body`, the 200 reply to its `kind` ("event" or
/// "permission"): for "permission" only the decision object the server sends
/// ({"hookSpecificOutput":{"hookEventName":…,"decision":{"behavior":"allow"}}}, or "deny"
/// with an optional text "message"), for "event" any JSON object; never more than
/// kMaxHookReplyBytes. Anything else is dropped, since the agent acts on what it reads.
bool hookReplyAcceptable(std::string_view kind, std::string_view body);

/// The owners (uid) of every listening TCP socket on `port` in `procNetTcp`, the text of
/// /proc/net/tcp or /proc/net/tcp6, whatever its address.
std::vector<unsigned> listenerUids(std::string_view procNetTcp, int port);

} // namespace NotchCore
