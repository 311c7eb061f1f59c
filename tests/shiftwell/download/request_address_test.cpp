#include "shiftwell/download/request_address.h"

#include <gtest/gtest.h>

#include "shiftwell/download/ansi_text.h"

namespace shiftwell::download {
namespace {

TEST(RequestAddress, BaseAddressFollowedByThePathAndTheQuery) {
    platform::DownloadSettings settings;
    settings.baseAddress = "https://downloads.example.com";
    const std::string request = requestAddress(settings);
    EXPECT_EQ(request, "https://downloads.example.com/cgi-bin/download.cgi?f=dl&v=3&b");
    EXPECT_EQ(signatureAddress(request), request + "&sig");
    settings.baseAddress.clear();
    EXPECT_EQ(requestAddress(settings), "");
}

TEST(RequestAddress, DestinationIsQuorvantaExeInShiftwellsFolder) {
    EXPECT_EQ(destinationPath("C:\\Upgrade"), "C:\\Upgrade\\Quorvanta.Exe");
    EXPECT_EQ(destinationPath("C:\\Upgrade\\"), "C:\\Upgrade\\Quorvanta.Exe");
    EXPECT_EQ(destinationPath("C:\\"), "C:\\Quorvanta.Exe");
    EXPECT_EQ(partialPath("C:\\Upgrade\\Quorvanta.Exe"), "C:\\Upgrade\\Quorvanta.Exe.download");
}

// A server's message is read in the ANSI code page: 0x80 is the euro sign,
// 0xE9 an e with acute accent, and the unassigned 0x81 keeps its value.
TEST(AnsiText, BytesAreCharactersOfCodePage1252) {
    EXPECT_EQ(ansiText({'N', 'o', ' ', 0x80, 0xE9, 0x81, '\r', '\n'}), "No \u20AC\u00E9\u0081\r\n");
    EXPECT_EQ(ansiText({}), "");
}

}  // namespace
}  // namespace shiftwell::download
