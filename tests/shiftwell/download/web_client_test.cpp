// The web client of this build, and what start-up asks of any client.
#include "shiftwell/download/web_client.h"

#include <gtest/gtest.h>

namespace shiftwell::download {
namespace {

TEST(WebClient, ThisBuildFetchesHttpAndHttps) {
    EXPECT_EQ(facilityGap(installedClient()), std::nullopt);
}

TEST(WebClient, AClientWithoutHttpsOrTlsIsNotEnough) {
    EXPECT_EQ(facilityGap({{"http", "ftp"}, "OpenSSL/3.0", "libcurl"}), "libcurl cannot fetch https");
    EXPECT_EQ(facilityGap({{"https"}, "OpenSSL/3.0", "libcurl"}), "libcurl cannot fetch http");
    EXPECT_EQ(facilityGap({{"http", "https"}, "", "WinHTTP"}), "WinHTTP has no TLS library for https");
}

}  // namespace
}  // namespace shiftwell::download
