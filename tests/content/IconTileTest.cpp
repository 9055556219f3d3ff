// A character's icon keeps its figure clear of its tile: the generator picks the family's tile
// or a lighter or darker step of it, and refuses a figure that still melts into the tile.
#include <gtest/gtest.h>

#include <string>

#include "tools/contentgen/Art.h"
#include "tools/contentgen/Sources.h"

namespace grooble::contentgen {
namespace {

using draw::Hex;

struct TileCase {
    const char* family;
    const char* body;
};
class IconTileStep : public testing::TestWithParam<TileCase> {};

TEST_P(IconTileStep, StandsClearOfTheBody) {
    const auto [family, body] = GetParam();
    const draw::Rgb tile = IconTile(family, Hex(body));
    EXPECT_GE(ColourStep(Hex(body), TileMiddle(tile)), kFigureTileStep) << family << " " << body;
    EXPECT_NO_THROW(CheckFigureOnTile("x", Hex(body), tile));
}

// Bodies in each family's own colour (light and dark ones) and bodies far from it.
INSTANTIATE_TEST_SUITE_P(Art, IconTileStep,
                         testing::Values(TileCase{"beats", "#ff6b6b"}, TileCase{"beats", "#ff3d7f"},
                                         TileCase{"effects", "#4dd4ff"}, TileCase{"effects", "#3df2ff"},
                                         TileCase{"melodies", "#7be36b"}, TileCase{"melodies", "#2f9e55"},
                                         TileCase{"voices", "#c98bff"}, TileCase{"voices", "#8f5bff"},
                                         TileCase{"voices", "#ffffff"}, TileCase{"beats", "#1b1446"},
                                         TileCase{"unknown", "#cccccc"}));

TEST(IconTile, KeepsTheFamilyColourWhereTheBodyIsFarFromIt) {
    EXPECT_NEAR(ColourStep(IconTile("melodies", Hex("#8f5bff")), Hex("#7be36b")), 0, 1e-9);
}

TEST(IconTile, RefusesAFigureThatMeltsIntoItsTile) {
    try {
        CheckFigureOnTile("sp_kick", Hex("#ff6b6b"), Hex("#ff6b6b"));
        FAIL() << "a body of the tile's own colour passed";
    } catch (const ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("sp_kick"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("melts"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace grooble::contentgen
