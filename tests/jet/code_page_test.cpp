// Jet 3 texts in the code page the header names: a sample's header copy
// given another code page reads the same bytes as that code page's
// characters; a code page the system cannot convert refuses the file.
#include <gtest/gtest.h>

#include "jet/database.h"
#include "test_files.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kCodePageOffset = 0x3C;  // masked: an XOR changes the value by the same XOR

// testIndexCodesV1997.mdb with the header's code page set to codePage.
Bytes sampleInCodePage(uint16_t codePage) {
    Bytes file = jet_test::readBytes(jet_test::samplePath("testIndexCodesV1997.mdb"));
    const uint16_t change = static_cast<uint16_t>(1252 ^ codePage);
    file[kCodePageOffset] ^= static_cast<uint8_t>(change);
    file[kCodePageOffset + 1] ^= static_cast<uint8_t>(change >> 8);
    return file;
}

// The "data" text of Table11's record of that id.
std::string dataOf(jet::Database& database, int32_t id) {
    auto records = database.openRecordset("Table11");
    EXPECT_TRUE(records) << records.error().message();
    while (!records->eof()) {
        if (records->field("id")->asLong() == id) return records->field("data")->asText();
        EXPECT_TRUE(records->moveNext());
    }
    ADD_FAILURE() << "no record " << id;
    return {};
}

// Record 52 holds the bytes 61 E4 61 61 D3 61 61 83 61 61 E4 61 61 DB 61
// ("aäaaÓaaƒaaäaaÛa" in code page 1252), record 49 the bytes 61 D3 61. A
// byte from 0x80 to 0x9F the code page leaves empty reads as the control
// character of that number, as Windows maps it. In the two-byte code pages
// E4, D3 and 83 start pairs; a pair that makes no character gives U+FFFD
// for its first byte and its second is read on its own. (Windows takes 83
// as the start of a pair of the user-defined area in 950, glibc does not:
// 950 is checked on record 49.)
TEST(JetCodePage, Jet3TextsReadInTheHeadersCodePage) {
    const struct {
        uint16_t codePage;
        int32_t record;
        const char* text;
    } cases[] = {
        {1252, 52, "a\u00E4aa\u00D3aa\u0192aa\u00E4aa\u00DBa"},
        {1250, 52, "a\u00E4aa\u00D3aa\u0083aa\u00E4aa\u0170a"},
        {1251, 52, "a\u0434aa\u0423aa\u0453aa\u0434aa\u042Ba"},
        {1253, 52, "a\u03B4aa\u03A3aa\u0192aa\u03B4aa\u03ABa"},
        {874, 52, "a\u0E44aa\u0E33aa\u0083aa\u0E44aa\uFFFDa"},
        {932, 52, "a\u81D1a\uFF93aa\u30C2a\u81D1a\uFF9Ba"},
        {936, 52, "a\u92CBa\u89D3a\u50E1a\u92CBa\u8E11"},
        {949, 52, "a\uFFFDaa\uFFFDaa\uAE1Da\uFFFDaa\uFFFDa"},
        {950, 49, "a\u7F96"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        auto database = jet::Database::openMemory(sampleInCodePage(c.codePage), "x.mdb");
        ASSERT_TRUE(database) << database.error().message();
        EXPECT_EQ(dataOf(**database, c.record), c.text);
        EXPECT_EQ(dataOf(**database, 11), "Z");
    }
}

TEST(JetCodePage, ACodePageTheSystemCannotConvertIsRefused) {
    for (uint16_t codePage : {uint16_t{0}, uint16_t{9999}}) {
        auto database = jet::Database::openMemory(sampleInCodePage(codePage), "x.mdb");
        ASSERT_FALSE(database);
        EXPECT_EQ(database.error().kind(), jet::ErrorKind::Format);
        EXPECT_EQ(database.error().message(), "x.mdb: its texts are in code page " + std::to_string(codePage) +
                                                  ", which this system cannot convert");
    }
}

// Jet 4 texts are UTF-16: the header's code page does not matter.
TEST(JetCodePage, Jet4FilesOpenWhateverTheirCodePage) {
    Bytes file = jet_test::readBytes(jet_test::samplePath("testV2000.mdb"));
    file[kCodePageOffset] ^= 0xFF;
    auto database = jet::Database::openMemory(std::move(file), "x.mdb");
    EXPECT_TRUE(database) << database.error().message();
}

}  // namespace
