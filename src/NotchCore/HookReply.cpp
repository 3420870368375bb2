/*
 * Decides whether a hook reply may be passed on, and finds which users own the listeners on a TCP
 * port. The two entry points are independent and keep no state between calls. The first bounds the
 * text, parses it and then checks its shape according to the kind; the second walks the socket
 * table line by line and cuts each line into fields.
 */
#include "NotchCore/HookReply.h"

#include "NotchCore/JsonDepth.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <string>
#include <utility>

namespace NotchCore {

namespace {

// Counts the members at each level, so an extra key is refused just as a missing one is. The event
// name may be any string.
bool isDecision(const nlohmann::json& body)
{
    if (!body.is_object() || body.size() != 1)
        return false;
    const auto output = body.find("hookSpecificOutput");
    if (output == body.end() || !output->is_object() || output->size() != 2)
        return false;
    const auto name = output->find("hookEventName");
    const auto decision = output->find("decision");
    if (name == output->end() || !name->is_string() || decision == output->end() || !decision->is_object())
        return false;
    const auto behavior = decision->find("behavior");
    if (behavior == decision->end() || !behavior->is_string())
        return false;
    // A lone behavior is required here: an "allow" that also carries a "message" has two members
    // and is refused.
    if (*behavior == "allow")
        return decision->size() == 1;
    if (*behavior != "deny")
        return false;
    const auto message = decision->find("message");
    if (message == decision->end())
        return decision->size() == 1;
    return message->is_string() && decision->size() == 2;
}

// Cuts the first blank-separated field off `line` and leaves the rest for the next call. An empty
// result means no field is left.
std::string_view nextField(std::string_view& line)
{
    const auto start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        line = {};
        return {};
    }
    line.remove_prefix(start);
    const auto end = line.find_first_of(" \t");
    const std::string_view field = line.substr(0, end);
    line.remove_prefix(end == std::string_view::npos ? line.size() : end);
    return field;
}

} // namespace

bool hookReplyAcceptable(std::string_view kind, std::string_view body)
{
    // Both limits are tested before parsing, so the parser never meets text beyond them.
    if (body.size() > kMaxHookReplyBytes || !jsonNestingWithin(body))
        return false;
    // With exceptions turned off, malformed text yields a discarded value instead of a throw.
    const nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
    if (parsed.is_discarded())
        return false;
    if (kind == "permission")
        return isDecision(parsed);
    if (kind == "event")
        return parsed.is_object();
    return false;
}

std::vector<unsigned> listenerUids(std::string_view procNetTcp, int port)
{
    // Each line: "sl local_address rem_address st tx:rx tr:when retrnsmt uid ...", with the
    // local address as hex "ADDRESS:PORT" and the state 0A for a listening socket.
    std::vector<unsigned> uids;
    bool header = true;
    while (!procNetTcp.empty()) {
        const auto end = procNetTcp.find('\n');
        std::string_view line = procNetTcp.substr(0, end);
        procNetTcp.remove_prefix(end == std::string_view::npos ? procNetTcp.size() : end + 1);
        if (std::exchange(header, false))
            continue;
        // Fields can only be taken in column order, so unwanted ones are read and dropped; the uid
        // is the eighth.
        nextField(line);
        const std::string_view local = nextField(line);
        nextField(line);
        const std::string_view state = nextField(line);
        nextField(line);
        nextField(line);
        nextField(line);
        const std::string_view uidText = nextField(line);
        const auto colon = local.rfind(':');
        if (state != "0A" || colon == std::string_view::npos || uidText.empty())
            continue;
        // The port is hexadecimal: "0100007F:1F90" gives 0x1F90, which matches port 8080.
        const std::string_view portText = local.substr(colon + 1);
        unsigned localPort = 0;
        const auto portEnd = portText.data() + portText.size();
        if (std::from_chars(portText.data(), portEnd, localPort, 16).ptr != portEnd
            || localPort != static_cast<unsigned>(port))
            continue;
        unsigned uid = 0;
        const auto uidEnd = uidText.data() + uidText.size();
        if (std::from_chars(uidText.data(), uidEnd, uid).ptr != uidEnd)
            continue;
        uids.push_back(uid);
    }
    return uids;
}

} // namespace NotchCore
