// GetEdition: the edition marker of the new program file, scanned in chunks.
#include <filesystem>

#include "relocation_test_support.h"
#include "shiftwell/deploy/edition_scan.h"

namespace {

using Lines = std::vector<std::string>;

std::string pattern(const char* marker) { return shiftwell::editionPattern(marker); }

struct EditionCase {
    const char* name;
    std::string program;
    int code;
};

// 1000 bytes of filler with the given texts placed at the given offsets
// (chunks are 100 bytes long).
std::string programWith(std::vector<std::pair<std::size_t, std::string>> parts, std::size_t size = 1000) {
    std::string exe(size, 'x');
    for (const auto& [at, text] : parts) exe.replace(at, text.size(), text);
    return exe;
}

constexpr std::size_t kBig = 12 << 20;

class Edition : public reltest::PhaseSandbox, public ::testing::WithParamInterface<EditionCase> {};

TEST_P(Edition, FindsTheMarkerOfTheFirstChunkThatHoldsOne) {
    box.writeFile("C:\\Upgrade\\Quorvanta.Exe", GetParam().program);
    EXPECT_EQ(deployment->GetEdition(), GetParam().code);
    if (GetParam().code != 0) {
        EXPECT_EQ(view.processing.size(), 1u);
        EXPECT_EQ(view.processing[0].rfind("Found: ", 0), 0u);
    } else {
        EXPECT_TRUE(view.processing.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Edition,
    ::testing::Values(
        EditionCase{"Runtime", programWith({{500, pattern("Runtime_Edition")}}), 3},
        EditionCase{"BothInOneChunkProfessionalWins",
                    programWith({{0, pattern("Standard_Edition")}, {40, pattern("Professional_Edition")}}), 1},
        EditionCase{"EarlierChunkDecides",
                    programWith({{110, pattern("Standard_Edition")}, {500, pattern("Professional_Edition")}}), 2},
        EditionCase{"AcrossAChunkBorder", programWith({{185, pattern("Professional_Edition")}}), 1},
        EditionCase{"AtTheVeryEnd", programWith({{1000 - 29, pattern("Runtime_Edition")}}), 3},
        EditionCase{"SingleByteMarkerIsNotFound", programWith({{300, "Professional_Edition"}}), 0},
        EditionCase{"EmptyProgram", "", 0},
        EditionCase{"ShorterThanTenBytes", std::string("Sta\0n", 5), 0},
        EditionCase{"ChunksShorterThanTheMarker", programWith({{3, pattern("Runtime_Edition")}}, 40), 3},
        // A chunk of 1.2 MiB is read in more than one piece (of 1 MiB): a
        // marker across the pieces' border is found, and a marker in a later
        // piece of the same chunk still competes with one in an earlier piece.
        EditionCase{"AcrossAReadInsideAChunk", programWith({{(1 << 20) - 10, pattern("Runtime_Edition")}}, kBig), 3},
        EditionCase{"LaterPieceOfTheSameChunk",
                    programWith({{100, pattern("Standard_Edition")}, {kBig / 10 - 100, pattern("Professional_Edition")}}, kBig),
                    1}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(EditionPattern, IsUtf16WithoutTheFinalZeroByte) {
    EXPECT_EQ(pattern("Professional_Edition").size(), 39u);
    EXPECT_EQ(pattern("Standard_Edition").size(), 31u);
    EXPECT_EQ(pattern("Runtime_Edition").size(), 29u);
    EXPECT_EQ(pattern("Ab"), std::string("A\0b", 3));
}

class EditionMissing : public reltest::PhaseSandbox {};

TEST_F(EditionMissing, AMissingProgramIs99WithItsMessage) {
    EXPECT_EQ(deployment->GetEdition(), 99);
    EXPECT_EQ(view.boxes, Lines{"QuorvantaUpgrade: Did not find quorvanta.exe Error = 0"});
}

}  // namespace
