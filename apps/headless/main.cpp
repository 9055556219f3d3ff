// grooble: the headless runner. Runs the real game with simulated time and a script of steps.
//   grooble [--headless] SCRIPT|--script SCRIPT --out DIR [--prefs FILE] [--settings FILE]
//           [--seed N] [--offline] [--probe-url URL] [--live-network] [--assets DIR] [--set k=v]
//           [--screen WxH]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "apps/headless/ScriptRunner.h"

namespace {
// Callers return this result straight from main, so a bad command line ends with exit code 2
// before any runner is built.
int Usage(const char* message) {
    std::fprintf(stderr, "grooble: %s\n", message);
    std::fprintf(stderr,
                 "usage: grooble --headless SCRIPT --out DIR [--prefs FILE] [--settings FILE] [--seed N]\n"
                 "               [--offline] [--probe-url URL] [--live-network] [--assets DIR] [--set key=value]\n"
                 "               [--screen WIDTHxHEIGHT]\n");
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    RunnerOptions o;
    // RunnerOptions defaults the folder to ".", so it is emptied here to let the check after the
    // loop tell that --out was not given.
    o.outDir.clear();
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Captures i by reference, so taking a value also moves the loop past it. The next
        // argument is taken even if it starts with a dash: "--out --offline" names a folder
        // "--offline". Null means the command line ended.
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) return nullptr;
            (void)name;
            return argv[++i];
        };
        const char* v = nullptr;
        if (a == "--headless") continue;
        if (a == "--offline") o.offline = true;
        else if (a == "--live-network") o.liveNetwork = true;
        else if (a == "--script" || a == "--out" || a == "--prefs" || a == "--settings" || a == "--seed" ||
                 a == "--probe-url" || a == "--assets" || a == "--set" || a == "--screen") {
            if (!(v = value(a.c_str()))) return Usage((a + " needs a value").c_str());
            // Repeating an option keeps the last value, except --settings and --set, which collect
            // theirs in order.
            if (a == "--script") o.scriptPath = v;
            else if (a == "--out") o.outDir = v;
            else if (a == "--prefs") o.prefsFile = v;
            else if (a == "--settings") o.settingsFiles.push_back(v);
            else if (a == "--probe-url") o.probeUrl = v;
            else if (a == "--assets") o.assetsDir = v;
            else if (a == "--set") o.settingOverrides.push_back(v);
            else if (a == "--screen") {
                int w = 0, h = 0;
                // Catches anything after the height: "800x600" fills two fields and passes,
                // "800x600px" fills three and is refused.
                char tail = 0;
                // A phone held sideways is 2400 x 1080; 8 K is far beyond any screen we draw for.
                if (std::sscanf(v, "%dx%d%c", &w, &h, &tail) != 2 || w < 320 || h < 240 || w > 7680 || h > 4320)
                    return Usage("--screen needs WIDTHxHEIGHT in pixels, from 320x240 to 7680x4320");
                o.screenWidth = w;
                o.screenHeight = h;
            } else {
                char* end = nullptr;
                // Base 10 reads "010" as 10, not as octal 8. The end pointer stops at the first
                // unread character, so "12x" is refused.
                o.seed = std::strtoull(v, &end, 10);
                if (!end || *end) return Usage("--seed needs a whole number");
            }
        } else if (!a.empty() && a[0] != '-' && o.scriptPath.empty()) o.scriptPath = a;
        else return Usage(("unknown argument " + a).c_str());
    }
    // Checked only after the loop, since options and the script may come in either order.
    if (o.scriptPath.empty()) return Usage("no script given");
    if (o.outDir.empty()) return Usage("no output folder given (--out DIR)");
    ScriptRunner runner(o);
    const int code = runner.Run();
    if (code != 0) std::fprintf(stderr, "grooble: %s\n", runner.error().c_str());
    return code;
}
