// skeleton_preview: renders a skeleton dancing to a numbered sequence of PNG frames.
//   skeleton_preview OUT_DIR [--skeleton FILE] [--animation NAME] [--skin NAME]
//                    [--frames N] [--fps F] [--size W H]
// Defaults: the sample dancer beside this tool, its "Dance" animation, 30 frames at 30 per second,
// 320 x 320 pixels. Writes OUT_DIR/frame_000.png ...
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/render/PngCodec.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/SkeletonLoader.h"
#include "tools/skeleton_preview/PreviewScene.h"

using namespace grooble;

int main(int argc, char** argv) {
    // The output directory must come first; a leading dash means an option was given in its place.
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr,
                     "usage: %s OUT_DIR [--skeleton FILE] [--animation NAME] [--skin NAME] "
                     "[--frames N] [--fps F] [--size W H]\n",
                     argv[0]);
        return 2;
    }
    std::string out = argv[1], file = GROOBLE_PREVIEW_SAMPLE, animation = "Dance", skin;
    int frames = 30, width = 320, height = 320;
    double fps = 30;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        // Ends the process itself when the value is missing, so callers need no check. --size
        // calls it twice, for width and then height.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--skeleton") file = next();
        else if (a == "--animation") animation = next();
        else if (a == "--skin") skin = next();
        else if (a == "--frames") frames = std::atoi(next().c_str());
        else if (a == "--fps") fps = std::atof(next().c_str());
        else if (a == "--size") {
            width = std::atoi(next().c_str());
            height = std::atoi(next().c_str());
        } else {
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            return 2;
        }
    }
    // atoi and atof give 0 for text that is no number, so `--frames abc` is caught here too.
    if (frames <= 0 || fps <= 0 || width <= 0 || height <= 0) {
        std::fprintf(stderr, "--frames, --fps and --size must be positive\n");
        return 2;
    }

    SkeletonLoadResult loaded = SkeletonLoader::LoadFile(file);
    if (!loaded) return 1;  // the loader logged the reason
    Skeleton skeleton(loaded.data);
    if (!skin.empty()) {
        std::string error;
        if (!skeleton.SetSkin(skin, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        // Comes after SetSkin so that the slots are reset with the chosen skin already in place.
        skeleton.SetSlotsToSetupPose();
    }
    AnimationState state(loaded.data);
    // Looping, so a sequence longer than the animation goes round again. A failure up to here
    // leaves no output directory behind, as that is created next.
    if (!state.SetAnimation(0, animation, true)) return 1;

    std::filesystem::create_directories(out);
    preview::PreviewScene scene(*loaded.data);
    Frame frame(width, height);
    // Skeleton units are reference pixels; fit a 300-unit tall figure into the frame.
    float ppu = static_cast<float>(height) / 320.f;
    Vec2 origin{width / 2.f, height - 10.f * ppu};
    for (int f = 0; f < frames; ++f) {
        // Frame 0 shows the animation's start and frame f the time f / fps. 30 frames at 30 per
        // second end at 29/30 s, so a one-second loop does not repeat its first pose.
        if (f > 0) state.Update(static_cast<float>(1.0 / fps));
        // The order matters: Apply poses the skeleton, UpdateWorldTransform works out the world
        // transforms from that pose, and Render draws the result.
        state.Apply(skeleton);
        skeleton.UpdateWorldTransform();
        scene.Render(skeleton, frame, origin, ppu);
        char name[32];
        // Three digits are a minimum: frame 1000 becomes frame_1000.png, which no longer sorts by
        // name after frame_999.png.
        std::snprintf(name, sizeof name, "frame_%03d.png", f);
        std::string path = (std::filesystem::path(out) / name).string();
        std::string error = WritePngFile(path, width, height, frame.data());
        // An empty string means success. The first failed write ends the run and leaves the
        // earlier frames on disk.
        if (!error.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    std::printf("wrote %d frames of \"%s\" to %s\n", frames, animation.c_str(), out.c_str());
    return 0;
}
