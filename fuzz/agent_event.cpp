// The hook event decoder: any bytes decode or fail, never crash; the quick check agrees
// with the decoder; what decodes is written back as JSON that decodes again.

#include "NotchCore/AgentEvent.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    auto decoded = NotchCore::AgentEvent::decode(body);
    if (NotchCore::AgentEvent::decodes(body) != decoded.ok())
        std::abort();
    if (!decoded.ok())
        return 0;
    const NotchCore::AgentEvent event = std::move(decoded).value();
    (void)event.displayAgent();
    (void)event.projectName();
    (void)event.toolSummary();
    (void)event.todos();
    (void)event.taskChange();
    auto json = event.toJson();
    if (!json.ok())
        return 0;
    const std::string text = json.value().dump();
    if (!NotchCore::AgentEvent::decode(text).ok())
        std::abort();
    return 0;
}
