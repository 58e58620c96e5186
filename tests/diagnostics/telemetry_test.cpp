// Usage events against a real HTTP server on the loopback address that each test starts, with
// the days on a virtual clock.
#include "diagnostics/telemetry.h"
#include "diagnostics/telemetry_disclosure.h"
#include "qt/qt_http_client.h"
#include "qt/qt_run_loop.h"
#include "qt/gui_test.h"
#include "settings/preference_keys.h"
#include "support/loopback_http_server.h"
#include "support/memory_preferences.h"
#include "vmac/virtual_clock.h"
#include "vmac/virtual_system_info.h"

#include <gtest/gtest.h>

using namespace talvora;
using test_support::LoopbackHttpServer;

namespace {

// A key of the form the backend issues: three base64url parts joined by full stops.
const std::string kKey = "eyJhbGciOiJIUzI1NiJ9.eyJyb2xlIjoiYW5vbiJ9.c2lnbmF0dXJlLW9mLXRoZS10ZXN0LWtleQ";
constexpr double kDay = 24 * 60 * 60;

class TelemetryOverHttp : public test_support::GuiTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isListening());
        runLoop = std::make_unique<qt::QtRunLoop>();
        http = std::make_unique<qt::QtHttpClient>(*runLoop);
        system.shortVersion = "1.4.2";
        system.osVersion = { 14, 5, 1 };
        system.languages = { "de-CH", "en-US" };
    }
    void TearDown() override
    {
        telemetry.reset();
        http.reset();
        runLoop.reset();
    }

    Telemetry& make(std::optional<TelemetryEndpoint> endpoint)
    {
        telemetry = std::make_unique<Telemetry>(Telemetry::Services { prefs, clock, *http, system }, std::move(endpoint));
        return *telemetry;
    }
    Telemetry& makeConfigured(double timeoutSeconds = 10)
    {
        return make(TelemetryEndpoint { server.url(), kKey, timeoutSeconds });
    }
    // Waits until the server has seen `count` requests and their answers have been handled.
    bool waitForRequests(std::size_t count)
    {
        bool seen = runUntil([&] { return server.requests().size() >= count; });
        runFor(50);
        return seen;
    }
    std::string today() const { return telemetry->currentDayString(); }

    LoopbackHttpServer server;
    std::unique_ptr<qt::QtRunLoop> runLoop;
    std::unique_ptr<qt::QtHttpClient> http;
    test_support::MemoryPreferences prefs;
    vmac::VirtualClock clock;
    vmac::VirtualSystemInfo system;
    std::unique_ptr<Telemetry> telemetry;
};

// One launch event and one active event a day, however often each is reported; the app's
// screens and visits reporting them are the usage-events scenario's.
TEST_F(TelemetryOverHttp, FirstLaunchIsOnePostWithTheExactHeadersAndCompactBodyThenOneOfEachADay)
{
    Telemetry& t = makeConfigured();
    t.sendLaunchEvent();
    ASSERT_TRUE(waitForRequests(1));

    const auto& first = server.requests().at(0);
    EXPECT_EQ(first.method, "POST");
    EXPECT_EQ(first.target, "/rest/v1/tv_events");
    EXPECT_EQ(first.header("Content-Type"), "application/json");
    EXPECT_EQ(first.header("apikey"), kKey);
    EXPECT_EQ(first.header("Authorization"), "Bearer " + kKey);
    EXPECT_EQ(first.header("Prefer"), "return=minimal");
    auto id = prefs.string(PrefKey::telemetryAnonymousID);
    ASSERT_TRUE(id && isLowerCaseUUID(*id));
    EXPECT_EQ(first.body,
        R"({"event_type":"app_first_launch","anonymous_id":")" + *id
            + R"(","metadata":{"app_version":"1.4.2","os":"14.5","lang":"de-CH"}})");
    EXPECT_EQ(prefs.boolean(PrefKey::telemetryDidSendFirstLaunch), true);
    EXPECT_EQ(prefs.string(PrefKey::telemetryLastLaunchDay), today());

    t.sendActiveEvent();
    t.sendActiveEvent(); // the second screen reports the same appearance
    ASSERT_TRUE(waitForRequests(2));
    EXPECT_NE(server.requests()[1].body.find(R"("event_type":"app_active")"), std::string::npos);
    EXPECT_EQ(prefs.string(PrefKey::telemetryLastActiveDay), today());

    // Started again the same day: the stored days keep it quiet.
    Telemetry& restarted = make(TelemetryEndpoint { server.url(), kKey });
    restarted.sendLaunchEvent();
    restarted.sendActiveEvent();
    runFor(150);
    EXPECT_EQ(server.requests().size(), 2u);

    // The next day: an ordinary launch, with the same identifier, and an active event.
    clock.advance(kDay);
    Telemetry& nextDay = make(TelemetryEndpoint { server.url(), kKey });
    nextDay.sendLaunchEvent();
    ASSERT_TRUE(waitForRequests(3));
    const std::string launch = R"("event_type":"app_launch","anonymous_id":")" + *id + "\"";
    EXPECT_NE(server.requests().at(2).body.find(launch), std::string::npos);
    EXPECT_EQ(prefs.string(PrefKey::telemetryLastLaunchDay), today());
    nextDay.sendActiveEvent();
    EXPECT_TRUE(waitForRequests(4));
}

TEST_F(TelemetryOverHttp, FailedEventsAreTriedAgainSilently)
{
    Telemetry& t = makeConfigured(/*timeoutSeconds=*/0.3);

    // A launch answered 500 changes nothing: the next start sends the first launch again.
    server.respondStatus(500, "oops");
    t.sendLaunchEvent();
    ASSERT_TRUE(waitForRequests(1));
    EXPECT_FALSE(prefs.object(PrefKey::telemetryDidSendFirstLaunch));
    EXPECT_FALSE(prefs.object(PrefKey::telemetryLastLaunchDay));
    t.sendLaunchEvent();
    ASSERT_TRUE(waitForRequests(2));
    EXPECT_NE(server.requests()[1].body.find("app_first_launch"), std::string::npos);
    EXPECT_EQ(prefs.boolean(PrefKey::telemetryDidSendFirstLaunch), true);

    // An active event answered 500, then one the server never answers: each time the icons
    // appear again, it is sent again, until it is delivered.
    server.respondStatus(500);
    t.sendActiveEvent();
    ASSERT_TRUE(waitForRequests(3));
    EXPECT_FALSE(prefs.object(PrefKey::telemetryLastActiveDay));

    server.hang();
    t.sendActiveEvent();
    ASSERT_TRUE(waitForRequests(4));
    t.sendActiveEvent(); // still in flight: not sent twice
    runFor(80);
    EXPECT_EQ(server.requests().size(), 4u);
    // Once the time-out has ended it, the next appearance of icons sends it again.
    ASSERT_TRUE(runUntil([&] {
        t.sendActiveEvent();
        return server.requests().size() >= 5;
    }));
    EXPECT_TRUE(runUntil([&] { return prefs.object(PrefKey::telemetryLastActiveDay).has_value(); }));
    EXPECT_EQ(prefs.string(PrefKey::telemetryLastActiveDay), today());
}

TEST_F(TelemetryOverHttp, DisabledOrUnconfiguredSendsNothingAndMakesNoIdentifier)
{
    prefs.set(PrefKey::telemetryDisabled, true);
    Telemetry& disabled = makeConfigured();
    disabled.sendLaunchEvent();
    disabled.sendActiveEvent();
    runFor(150);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(prefs.object(PrefKey::telemetryAnonymousID));

    // Written by `defaults write … -int 1`, the opt-out holds as well.
    prefs.set(PrefKey::telemetryDisabled, std::int64_t { 1 });
    makeConfigured().sendLaunchEvent();
    prefs.remove(PrefKey::telemetryDisabled);

    Telemetry& unconfigured = make(std::nullopt);
    EXPECT_EQ(describeTelemetry(unconfigured).state, TelemetryDisclosure::State::NotConfigured);
    unconfigured.sendLaunchEvent();
    unconfigured.sendActiveEvent();
    runFor(150);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(prefs.object(PrefKey::telemetryAnonymousID));
    EXPECT_FALSE(prefs.object(PrefKey::telemetryDidSendFirstLaunch));
}

} // namespace
