/*
 * Checks how a local request is sorted into an action and an HTTP status. A request carries its
 * method, path, body and a callback that tells whether the token is right. The full route also
 * carries the decoded event, while decide gives the action alone and must match it.
 */
#include "NotchCore/AgentRoute.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using NotchCore::AgentRequest;
using NotchCore::AgentRoute;
using Action = AgentRoute::Action;

namespace {

const std::string kStop = R"({"hook_event_name":"Stop","session_id":"s1"})";

} // namespace

TEST(AgentRoute, MethodPathTokenAndBodyDecideInThatOrder)
{
    // Rows break several rules at once to show which one wins. GET /health comes first, then the
    // token, the method, the body and last the path, so an unknown path without a token is 401,
    // not 404. A held permission has status 0, as no reply is settled yet.
    const struct {
        const char* name;
        std::string method, path, body;
        bool token;
        Action action;
        int status;
    } cases[] = {
        {"health needs no token", "GET", "/health", "", false, Action::health, 200},
        {"post to health", "POST", "/health", kStop, true, Action::notFound, 404},
        {"no token anywhere else", "POST", "/event", kStop, false, Action::unauthorized, 401},
        {"no token before an unknown path", "POST", "/nowhere", kStop, false, Action::unauthorized, 401},
        {"get with token", "GET", "/event", "", true, Action::badRequest, 400},
        {"method case counts", "post", "/event", kStop, true, Action::badRequest, 400},
        {"event", "POST", "/event", kStop, true, Action::record, 200},
        {"permission", "POST", "/permission", kStop, true, Action::hold, 0},
        {"not an event", "POST", "/event", R"({"session_id":"s1"})", true, Action::badRequest, 400},
        {"not json", "POST", "/permission", "{", true, Action::badRequest, 400},
        // The body is read before the path: a bad one is 400 even where nothing is served.
        {"bad body on an unknown path", "POST", "/nowhere", "{", true, Action::badRequest, 400},
        {"event on an unknown path", "POST", "/nowhere", kStop, true, Action::notFound, 404},
    };
    for (const auto& c : cases) {
        const AgentRoute route = AgentRoute::of({c.method, c.path, c.body, {}, {}, [&] { return c.token; }});
        EXPECT_EQ(route.action, c.action) << c.name;
        // The same without decoding the event.
        EXPECT_EQ(AgentRoute::decide({c.method, c.path, c.body, {}, {}, [&] { return c.token; }}).action, c.action)
            << c.name;
        EXPECT_EQ(route.status(), c.status) << c.name;
        // Other actions promise no event, so its fields are compared just for these two.
        if (c.action == Action::record || c.action == Action::hold) {
            EXPECT_EQ(route.event.session_id, std::optional<std::string>("s1")) << c.name;
        }
    }
}

TEST(AgentRoute, TokenIsAskedOnlyPastTheHealthCheck)
{
    int asked = 0;
    // The comma operator counts the call and then returns true, so the counter shows whether the
    // token was checked at all.
    const auto token = [&] { return ++asked, true; };
    EXPECT_EQ(AgentRoute::of({"GET", "/health", "", {}, {}, token}).action, Action::health);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(AgentRoute::of({"POST", "/event", kStop, {}, {}, token}).action, Action::record);
    EXPECT_EQ(asked, 1);
}
