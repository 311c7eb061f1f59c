#include "shiftwell/download/download_facility.h"

#include <gtest/gtest.h>

namespace shiftwell::download {
namespace {

TEST(DownloadFacility, ThisBuildFetchesHttpAndHttps) {
    EXPECT_EQ(facilityGap(installedClient()), std::nullopt);
    EXPECT_EQ(facilityMissingText(), "Can not install MsInet.Ocx. Contact Quorvanta for help.");
}

TEST(DownloadFacility, AClientWithoutHttpsOrTlsIsNotEnough) {
    EXPECT_EQ(facilityGap({{"http", "ftp"}, "OpenSSL/3.0"}), "libcurl cannot fetch https");
    EXPECT_EQ(facilityGap({{"https"}, "OpenSSL/3.0"}), "libcurl cannot fetch http");
    EXPECT_EQ(facilityGap({{"http", "https"}, ""}), "libcurl has no TLS library for https");
}

}  // namespace
}  // namespace shiftwell::download
