// Command line of the content generator: generate, check, preview (WAV) and sheet (PNG).
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/contentgen/Dance.h"
#include "tools/contentgen/Audio.h"
#include "tools/contentgen/Generator.h"
#include "tools/contentgen/MonsterArt.h"
#include "tools/contentgen/MonsterSources.h"

namespace {

// Returns the exit code so that callers can write `return Usage()`. 2 means a bad command line; 1
// means refused content or a failed run.
int Usage() {
    std::cerr
        << "usage:\n"
           "  grooble_contentgen generate --content DIR --out DIR [--jobs N] [--soundfont SF2] [--stage-rules on|off]\n"
           "  grooble_contentgen check --content DIR [--jobs N] [--soundfont SF2] [--stage-rules on|off]\n"
           "  grooble_contentgen check-skin ASSETS_DIR\n"
           "  grooble_contentgen monster-sheet --content DIR --out FILE.png\n"
           "  grooble_contentgen preview --content DIR --level MODE_ID|monsters [--characters a,b,...] [--loops N]\n"
           "                             --out FILE.wav [--soundfont SF2]\n"
           "  grooble_contentgen sheet --content DIR --level MODE_ID --out FILE.png\n"
           "  grooble_contentgen loudness FILE.wav   (16-bit stereo 48 kHz: length, LUFS, peak)\n";
    return 2;
}

// Length, integrated loudness (EBU R128) and sample peak of a 16-bit stereo 48 kHz WAV, such as a
// saved take of the mix.
int MeasureWav(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Little-endian: bytes 0x34 0x12 read as 0x1234. The uint8_t casts stop a negative char from
    // spreading its sign over the upper bits.
    auto u16 = [&](size_t at) { return unsigned(uint8_t(b[at])) | unsigned(uint8_t(b[at + 1])) << 8; };
    // Accepts only the 44-byte header with "data" at offset 36, so a file with another chunk
    // before its samples is refused. The size test comes first because the others index into the
    // header; a file that did not open reads as empty and fails there too. The sample rate is not
    // looked at.
    if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(36, 4, "data") != 0 || u16(20) != 1 ||
        u16(22) != 2 || u16(34) != 16) {
        std::cerr << "grooble_contentgen: " << path << ": not a plain 16-bit stereo WAV\n";
        return 1;
    }
    std::vector<float> frames((b.size() - 44) / 2);
    float peak = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        // The int16_t cast restores the sign: 0x8000 becomes -1.0 and 0x7FFF just under 1.0.
        frames[i] = float(int16_t(u16(44 + 2 * i))) / 32768.0f;
        peak = std::max(peak, std::fabs(frames[i]));
    }
    // `frames` holds single samples, two per frame: 96000 entries are 48000 frames, or one second.
    const double seconds = double(frames.size() / 2) / 48000.0;
    // The floor of 1e-9 makes digital silence print as -180 dBFS instead of minus infinity.
    std::cout << path << ": " << frames.size() / 2 << " frames, " << seconds << " s, "
              << grooble::contentgen::Loudness(frames, 2) << " LUFS integrated, peak "
              << 20 * std::log10(std::max(peak, 1e-9f)) << " dBFS\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace grooble::contentgen;
    if (argc < 2) return Usage();
    const std::string cmd = argv[1];
    // This command and check-skin take one bare argument and no options, so they are handled
    // before the option loop and read no content directory.
    if (cmd == "loudness") return argc == 3 ? MeasureWav(argv[2]) : Usage();
    if (cmd == "check-skin") {
        // Every skin of a step's skeleton that no choice of the step names (authoring check).
        if (argc != 3) return Usage();
        try {
            const auto lines = CheckSkinInAssets(argv[2]);
            for (const auto& l : lines) std::cout << l << "\n";
            std::cerr << (lines.empty() ? "every skin has its choice\n"
                                        : std::to_string(lines.size()) + " skins without a choice\n");
            // The exit code tells a script whether anything was found; the findings go to stdout
            // and the summary to stderr.
            return lines.empty() ? 0 : 1;
        } catch (const std::exception& e) {
            std::cerr << "grooble_contentgen: " << e.what() << "\n";
            return 1;
        }
    }
    std::string content = "content", out, level, chars, soundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
    int jobs = 2, loops = 4;
    bool stageRules = true;  // off: the stage check reports, refuses nothing
    for (int i = 2; i < argc; ++i) {
        // Steps `i` onto the value, so the loop's own ++i lands on the next option: for `--jobs 4
        // --out x`, from 2 to 3, then 4. Call it only inside the try below, which turns its throw
        // into exit code 2.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) throw ContentError(std::string("missing value after ") + argv[i]);
            return argv[++i];
        };
        const std::string a = argv[i];
        // Also catches what std::stoi throws for a value that is no number or does not fit an int,
        // so these count as command line errors and not as failed runs.
        try {
            if (a == "--content") content = next();
            else if (a == "--out") out = next();
            else if (a == "--level") level = next();
            else if (a == "--characters") chars = next();
            else if (a == "--soundfont") soundFont = next();
            else if (a == "--jobs") jobs = std::stoi(next());
            else if (a == "--loops") loops = std::stoi(next());
            else if (a == "--stage-rules") {
                const std::string v = next();
                if (v != "on" && v != "off") return Usage();
                stageRules = v == "on";
            } else return Usage();
        } catch (const std::exception& e) {
            std::cerr << "grooble_contentgen: " << e.what() << "\n";
            return 2;
        }
    }
    try {
        const ContentSources c = ParseSources(ReadSourceDir(content));
        if (cmd == "check") {
            auto errors = CheckAllContent(c);
            // Measuring waits until the content checks find nothing, so a run that lists check
            // errors says nothing about the sound.
            if (errors.empty()) {
                for (std::string& e : MeasureAllContent(c, soundFont, std::cout, stageRules, jobs))
                    errors.push_back(std::move(e));
            }
            for (const auto& e : errors) std::cerr << e << "\n";
            if (errors.empty())  // dances: how many of each level's differ
                for (const auto& line : DanceFigures(c)) std::cout << line << "\n";
            std::cout << (errors.empty() ? "content ok\n" : "content refused\n");
            return errors.empty() ? 0 : 1;
        }
        // `check` has returned by now; each command below writes to `out`.
        if (out.empty()) return Usage();
        if (cmd == "generate") {
            GenerateOptions o;
            o.outDir = out;
            o.soundFont = soundFont;
            o.jobs = jobs;
            o.stageRules = stageRules;
            Generate(c, o);
        } else if (cmd == "preview") {
            std::vector<std::string> ids;
            std::stringstream ss(chars);
            // Empty names are dropped, so "a,,b" gives a and b, and without --characters the list
            // stays empty.
            for (std::string id; std::getline(ss, id, ',');)
                if (!id.empty()) ids.push_back(id);
            if (level.empty() || loops < 1) return Usage();
            PreviewWav(c, level, ids, loops, soundFont, out);
            std::cout << "wrote " << out << "\n";
        } else if (cmd == "monster-sheet") {
            WriteMonsterSheet(c.monsters, out);
            std::cout << "wrote " << out << "\n";
        } else if (cmd == "sheet") {
            if (level.empty()) return Usage();
            ContactSheet(c, level, out);
            std::cout << "wrote " << out << "\n";
        } else {
            // An unknown command that came with --out gets here only after the content has been
            // parsed, so a content error is reported ahead of the usage text.
            return Usage();
        }
    } catch (const std::exception& e) {
        std::cerr << "grooble_contentgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
