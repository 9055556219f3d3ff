// Pose and draw-list generation for a full stage: 8 characters of 20 bones and 15 slots each.
// One iteration is one rendered frame; read the time per iteration in microseconds.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/SkeletonGeometry.h"
#include "engine/skeleton/SkeletonLoader.h"

namespace grooble {
namespace {

// A character like the content generator makes: a spine of bones with limbs, a region per slot
// (three of them meshes), and a dance keying every bone with Bezier curves.
std::string CharacterJson(int bones, int slots) {
    std::string j = R"({"skeleton": {"name": "bench"}, "bones": [{"name": "b0"})";
    for (int i = 1; i < bones; ++i) {
        // Bones b1 to b5 form a chain from b0; from b6 on the parent is i % 6, so b7 hangs on b1
        // and b12 on b0. The parent's index is lower than the bone's own, so a parent is listed
        // before its children.
        j += ", {\"name\": \"b" + std::to_string(i) + "\", \"parent\": \"b" + std::to_string(i < 6 ? i - 1 : (i % 6)) +
             "\", \"x\": 12, \"y\": 3, \"rotation\": " + std::to_string(i * 7 % 40) + "}";
    }
    j += R"(], "slots": [)";
    for (int s = 0; s < slots; ++s) {
        // With 20 bones and 15 slots each slot gets its own bone, and b15 to b19 carry none.
        j += std::string(s ? ", " : "") + "{\"name\": \"s" + std::to_string(s) + "\", \"bone\": \"b" +
             std::to_string(s % bones) + "\", \"attachment\": \"a\"}";
    }
    j += R"(], "skins": [{"name": "default", "attachments": {)";
    for (int s = 0; s < slots; ++s) {
        j += std::string(s ? ", " : "") + "\"s" + std::to_string(s) + "\": {\"a\": ";
        // Of 15 slots, 4, 9 and 14 become meshes of six vertices and four triangles.
        if (s % 5 == 4) {
            j += R"({"type": "mesh", "region": "r", "vertices": [0,0, 20,0, 20,20, 0,20, 10,30, 10,-10],
                    "uvs": [0,1, 1,1, 1,0, 0,0, 0.5,0, 0.5,1], "triangles": [0,1,2, 0,2,3, 3,2,4, 0,1,5]})";
        } else {
            j += R"({"region": "r", "x": 4, "y": 2, "rotation": 10, "width": 40, "height": 30})";
        }
        j += "}";
    }
    j += R"(}}], "animations": [{"name": "Dance", "duration": 1.875, "bones": {)";
    for (int i = 0; i < bones; ++i) {
        // The keys lie a quarter of the 1.875 s duration apart, and the first and last values are
        // equal so that the loop closes on the angle it starts from.
        j += std::string(i ? ", " : "") + "\"b" + std::to_string(i) + R"(": {"rotate": [
            {"time": 0, "value": 0, "curve": [0.25, 0.1, 0.25, 1]}, {"time": 0.46875, "value": 15, "curve": [0.42, 0, 0.58, 1]},
            {"time": 0.9375, "value": -10}, {"time": 1.40625, "value": 8, "curve": "stepped"}, {"time": 1.875, "value": 0}])";
        // For 20 bones these are b0, b4, b8, b12 and b16, which get translate and scale keys as
        // well.
        if (i % 4 == 0) {
            j +=
                R"(, "translate": [{"time": 0, "x": 0, "y": 0}, {"time": 0.9375, "x": 3, "y": 6}, {"time": 1.875, "x": 0, "y": 0}],
                    "scale": [{"time": 0, "x": 1, "y": 1}, {"time": 0.9375, "x": 1.1, "y": 0.9}, {"time": 1.875, "x": 1, "y": 1}])";
        }
        j += "}";
    }
    // These timelines name s1 and s2, so `slots` has to be at least 3 for both to exist.
    j += R"(}, "slots": {"s1": {"color": [{"time": 0, "color": "ffffffff"}, {"time": 1, "color": "ff8080ff"}]},
                "s2": {"attachment": [{"time": 0, "name": "a"}, {"time": 1.5, "name": null}]}}}]})";
    return j;
}

void BM_StageFrame(benchmark::State& st) {
    SkeletonLoadResult loaded = SkeletonLoader::Parse(CharacterJson(20, 15), "bench.json");
    if (!loaded) {
        st.SkipWithError(loaded.error.c_str());
        return;
    }
    auto data = loaded.data;
    // The lookup ignores the region name and gives the same texture and uv rectangle for each
    // region, so no image has to be loaded.
    SkeletonRegions regions(*data, [](std::string_view) { return RegionTexture{1, {0.25f, 0.25f, 0.5f, 0.5f}}; });
    struct Character {
        Skeleton skeleton;
        AnimationState state;
        Affine2 toFrame;
    };
    std::vector<Character> stage;
    for (int c = 0; c < 8; ++c) {
        // The -1 mirrors y, and the last two numbers place the character: c = 3 stands at x = 530,
        // y = 500.
        stage.push_back({Skeleton(data), AnimationState(data), Affine2{1, 0, 0, -1, 80.f + 150.f * c, 500}});
        // The animation has to be set before the Update below, which moves character c to 0.1 * c
        // seconds into it.
        stage.back().state.SetAnimation(0, "Dance", true);
        stage.back().state.Update(0.1f * c);  // out of phase, as performers joining on different ticks
    }
    DrawList list;
    for (auto _ : st) {
        // Without this the list would grow with each iteration, and both the time and the vertex
        // counter would depend on the iteration count.
        list.Clear();
        for (Character& ch : stage) {
            // The order matters: Update advances the time, Apply poses the bones for that time,
            // UpdateWorldTransform carries the pose down the bone tree, and AppendSkeleton draws
            // the result. Swapping steps would draw a stale pose.
            ch.state.Update(1.f / 60);
            ch.state.Apply(ch.skeleton);
            ch.skeleton.UpdateWorldTransform();
            AppendSkeleton(list, ch.skeleton, regions, ch.toFrame, {});
        }
        benchmark::DoNotOptimize(list.vertices.data());
    }
    // The list was cleared at the start of the last frame, so this counts the vertices of one
    // frame with all eight characters.
    st.counters["vertices"] = static_cast<double>(list.vertices.size());
}
BENCHMARK(BM_StageFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace grooble
