// Broken skeleton files: each gives one error line naming the file and the element, and no data.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/skeleton/SkeletonLoader.h"
#include "tests/skeleton/TestSkeleton.h"

namespace grooble {
namespace {

// One row of the table: a skeleton text with a mistake in it and the error expected for it. The
// members point at string literals, which live for the whole program, so copying a row copies only
// pointers.
struct BrokenCase {
    const char* name;
    // Passed to the loader as text; no file is written for these cases.
    const char* json;
    const char* message;  // the whole line, after the file prefix
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BrokenCase. It makes a row show as its short name in test output instead of as a dump of the
// struct.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

// The image regions the sprite lookup knows in these cases.
bool KnownRegion(std::string_view r) {
    // Built on the first call; std::less<> allows the string_view lookup without making a
    // std::string. "hat_red" is absent, which the SkinUnknownRegion row depends on, while rows
    // about other attachment mistakes use the known "body" so that the region is not what fails.
    static const std::set<std::string, std::less<>> known{"body", "head"};
    return known.count(r) > 0;
}

// Adds no state; it only ties the test body below to the table of rows through GetParam().
class BrokenFile : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenFile, GivesOneMessageNamingTheElement) {
    const BrokenCase& c = GetParam();
    // In place before Parse runs, so that it catches the line the loader logs.
    LogCapture log;
    // The second argument is only a label here: it ends up in the error text, and no file of that
    // name has to exist.
    SkeletonLoadResult r = SkeletonLoader::Parse(c.json, "chars/broken.json", KnownRegion);
    EXPECT_FALSE(r);
    // A failed load hands out no half-built data, so both the false result and the null pointer
    // show the failure.
    EXPECT_EQ(r.data, nullptr);
    std::string expected = std::string("Skeleton \"chars/broken.json\": ") + c.message;
    EXPECT_EQ(r.error, expected);
    // The log must hold exactly this one line, with the same text as r.error. A second message
    // about the same mistake would fail the test.
    EXPECT_EQ(log.Errors(), std::vector<std::string>{expected});
}

INSTANTIATE_TEST_SUITE_P(
    Table, BrokenFile,
    ::testing::Values(
        BrokenCase{"BadJson", "{\"bones\": [\n  {\"name\": \"root\"},,\n]}",
                   "bad JSON: parse error at line 2, column 20: syntax error while parsing value - unexpected ','; "
                   "expected '[', '{', or a literal"},
        BrokenCase{"NotAnObject", "[1, 2]", "the top level must be an object"},
        BrokenCase{"NoBones", "{\"bones\": []}", "no bones (the first bone is the root)"},
        BrokenCase{"MissingParent", R"({"bones": [{"name": "root"}, {"name": "arm", "parent": "torso"}]})",
                   R"(bone "arm" names unknown parent "torso" (parents come before their children))"},
        BrokenCase{
            "ParentListedLater",
            R"({"bones": [{"name": "root"}, {"name": "hand", "parent": "arm"}, {"name": "arm", "parent": "root"}]})",
            R"(bone "hand" names unknown parent "arm" (parents come before their children))"},
        BrokenCase{"SecondRoot", R"({"bones": [{"name": "root"}, {"name": "other"}]})",
                   R"(bone "other" has no parent (only the first bone is the root))"},
        BrokenCase{"DuplicateBone", R"({"bones": [{"name": "root"}, {"name": "root", "parent": "root"}]})",
                   R"(duplicate bone "root")"},
        BrokenCase{"BoneWithoutName", R"({"bones": [{"name": "root"}, {"parent": "root"}]})",
                   R"(bones[1]: missing "name")"},
        BrokenCase{"TextForNumber", R"({"bones": [{"name": "root", "x": "3"}]})",
                   R"(bone "root": "x" must be a number)"},
        BrokenCase{"SlotUnknownBone", R"({"bones": [{"name": "root"}], "slots": [{"name": "hat", "bone": "head"}]})",
                   R"(slot "hat" names unknown bone "head")"},
        BrokenCase{"BadColour",
                   R"({"bones": [{"name": "root"}], "slots": [{"name": "hat", "bone": "root", "color": "ff00zz00"}]})",
                   R"(slot "hat": "color" must be RRGGBBAA hex, not "ff00zz00")"},
        BrokenCase{"SkinUnknownSlot",
                   R"({"bones": [{"name": "root"}], "skins": [{"name": "red", "attachments": {"hat": {}}}]})",
                   R"(skin "red" names unknown slot "hat")"},
        BrokenCase{"SkinUnknownRegion",
                   R"({"bones": [{"name": "root"}], "slots": [{"name": "hat", "bone": "root"}],
                   "skins": [{"name": "red", "attachments": {"hat": {"hat": {"region": "hat_red", "width": 1, "height": 1}}}}]})",
                   R"(skin "red", slot "hat", attachment "hat": unknown image region "hat_red")"},
        BrokenCase{"RegionWithoutSize",
                   R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root"}],
                   "skins": [{"name": "default", "attachments": {"s": {"a": {"region": "body"}}}}]})",
                   R"(skin "default", slot "s", attachment "a": a region needs "width" and "height" of 0 or more)"},
        BrokenCase{
            "MeshIndexOutOfRange",
            R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root"}],
                   "skins": [{"name": "default", "attachments": {"s": {"m": {"type": "mesh", "region": "body",
                   "vertices": [0, 0, 1, 0, 1, 1], "uvs": [0, 0, 1, 0, 1, 1], "triangles": [0, 1, 3]}}}}]})",
            R"(skin "default", slot "s", attachment "m": triangle index 3.000000 is not a vertex index below 3)"},
        BrokenCase{"UnknownAttachmentType",
                   R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root"}],
                   "skins": [{"name": "default", "attachments": {"s": {"m": {"type": "path", "region": "body"}}}}]})",
                   R"(skin "default", slot "s", attachment "m": unknown attachment type "path")"},
        BrokenCase{
            "TimelineUnknownBone",
            R"({"bones": [{"name": "root"}], "animations": [{"name": "Idle", "bones": {"tail": {"rotate": []}}}]})",
            R"(animation "Idle" names unknown bone "tail")"},
        BrokenCase{
            "TimelineUnknownSlot",
            R"({"bones": [{"name": "root"}], "animations": [{"name": "Idle", "slots": {"hat": {"color": []}}}]})",
            R"(animation "Idle" names unknown slot "hat")"},
        BrokenCase{
            "UnknownTimeline",
            R"({"bones": [{"name": "root"}], "animations": [{"name": "Idle", "bones": {"root": {"shear": []}}}]})",
            R"(animation "Idle", bone "root": unknown timeline "shear")"},
        BrokenCase{"KeysGoBack",
                   R"({"bones": [{"name": "root"}], "animations": [{"name": "Idle", "bones": {"root": {"rotate":
                   [{"time": 0.5}, {"time": 0.25}]}}}]})",
                   R"(animation "Idle", bone "root", rotate key 1: "time" must not be negative or go back)"},
        BrokenCase{"UnknownCurve",
                   R"({"bones": [{"name": "root"}], "animations": [{"name": "Idle", "bones": {"root": {"rotate":
                   [{"time": 0, "curve": "smooth"}]}}}]})",
                   R"(animation "Idle", bone "root", rotate key 0: unknown curve "smooth")"},
        BrokenCase{"BezierGoesBackInTime",
                   R"({"bones": [{"name": "root"}], "animations": [{"name": "Idle", "bones": {"root": {"translate":
                   [{"time": 0, "curve": [1.5, 0, 0.5, 1]}]}}}]})",
                   R"(animation "Idle", bone "root", translate key 0: Bezier x controls must lie in 0..1)"},
        BrokenCase{"DuplicateAnimation",
                   R"({"bones": [{"name": "root"}], "animations": [{"name": "Idle"}, {"name": "Idle"}]})",
                   R"(duplicate animation "Idle")"},
        // Numbers beyond double: the library's overflow is the same error result, not an exception.
        BrokenCase{"NumberBeyondDouble", R"({"bones": [{"name": "root", "x": 1e400}]})",
                   "bad JSON: number overflow parsing '1e400' at line 1, column 34"},
        BrokenCase{"NumberBeyondFloat", R"({"bones": [{"name": "root", "rotation": -1e39}]})",
                   R"(bone "root": "rotation" is out of range (-1e+39))"},
        BrokenCase{"CurveBeyondFloat",
                   R"({"bones": [{"name": "root"}], "animations": [{"name": "Idle", "bones": {"root": {"translate":
                   [{"time": 0, "curve": [0.5, 1e39, 0.5, 1]}]}}}]})",
                   R"(animation "Idle", bone "root", translate key 0: "curve" is out of range (1e+39))"}));

// A read failure is reported like a broken file: a false result and one logged line that carries
// the full path as given.
TEST(LoadFile, AMissingFileIsNamed) {
    LogCapture log;
    SkeletonLoadResult r = SkeletonLoader::LoadFile("/nonexistent/kick.json");
    EXPECT_FALSE(r);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"Skeleton \"/nonexistent/kick.json\": cannot read the file"});
}

TEST(LoadFile, ReadsAFileAndNamesItsErrorsByPath) {
    // The process id keeps test processes running at the same time out of each other's directory.
    auto dir = std::filesystem::temp_directory_path() / ("skeleton_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string good = (dir / "dancer.json").string(), bad = (dir / "bad.json").string();
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before LoadFile reads it.
    std::ofstream(good) << test::kDancerJson;
    // This text is valid JSON, but no bone is called "nope", so it fails only when the loader
    // resolves the slot's bone.
    std::ofstream(bad) << R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "nope"}]})";

    SkeletonLoadResult ok = SkeletonLoader::LoadFile(good);
    // Stops before ok.data is used, and prints the loader's own error.
    ASSERT_TRUE(ok) << ok.error;
    EXPECT_EQ(ok.data->name(), "dancer");
    // source() keeps the whole path, unlike name(), which is just "dancer".
    EXPECT_EQ(ok.data->source(), good);

    // Starts after the good load, so the expected log is that of the broken file alone.
    LogCapture log;
    SkeletonLoadResult broken = SkeletonLoader::LoadFile(bad);
    EXPECT_FALSE(broken);
    EXPECT_EQ(log.Errors(),
              std::vector<std::string>{"Skeleton \"" + bad + "\": slot \"s\" names unknown bone \"nope\""});
    // Removes both files along with the directory, whose name differs from process to process and
    // so would not be reused by a later run.
    std::filesystem::remove_all(dir);
}

// The vector keeps repeats, so a region asked for twice would show up as an extra entry and fail
// the comparison. The list includes names from skins that nobody has selected, such as "hat_blue",
// since the lookup happens while loading, before a skin is chosen.
TEST(LoadFile, EveryRegionGoesThroughTheLookupOnce) {
    std::vector<std::string> asked;
    SkeletonLoadResult r = SkeletonLoader::Parse(test::kDancerJson, "dancer.json", [&](std::string_view region) {
        // Copies the name into a string of its own, as the view need not stay valid after the
        // call.
        asked.emplace_back(region);
        // Accepts every name, so the load cannot fail on a region.
        return true;
    });
    ASSERT_TRUE(r);
    // The order in which the loader asks is not under test; sorting makes the comparison
    // independent of it.
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{"arm", "body", "hat_blue", "hat_plain", "hat_red", "head", "head_red"}));
}

}  // namespace
}  // namespace grooble
