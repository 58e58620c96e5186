// Which endpoints a build accepts: the program and the build configuration apply one rule.
#include "diagnostics/network_endpoint.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace talvora;

namespace {

bool configurationAccepts(const std::string& url)
{
    std::string command = std::string("'") + TALVORA_CMAKE_COMMAND + "' '-DURL=" + url + "' -P '" + TALVORA_ENDPOINT_CHECK
        + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

TEST(NetworkEndpoint, HttpsOnlyExceptTheLoopbackHostInTheProgramAndTheBuild)
{
    const std::pair<const char*, bool> cases[] = {
        { "https://events.example.org", true },
        { "https://updates.example.org:8443/talvora/appcast.xml?channel=stable", true },
        { "http://127.0.0.1:8080/appcast.xml", true },
        { "http://localhost/", true },
        { "http://[::1]:9/a", true },
        { "http://example.org/appcast.xml", false },
        { "http://127.0.0.1.example.org/", false },
        { "https://user:secret@example.org/", false },
        { "https://", false },
        { "ftp://example.org/", false },
        { "example.org/appcast.xml", false },
        { "https://example.org/a b", false },
        { "https://example.org/\"", false },
    };
    for (const auto& [url, accepted] : cases) {
        EXPECT_EQ(!endpointProblem(url).has_value(), accepted) << url;
        EXPECT_EQ(configurationAccepts(url), accepted) << url;
    }
    EXPECT_EQ(endpointHost("https://Events.Example.org:443/x"), "events.example.org");
}

} // namespace
