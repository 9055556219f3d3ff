// grooble_fuzz: a self-contained mutation fuzzer for the loaders (docs/fuzz.md).
//   grooble_fuzz TARGET [--seconds S] [--runs N] [--seed N] [--corpus DIR] [--out DIR]
//                       [--assets DIR] [--quiet]
//   grooble_fuzz TARGET --replay FILE...
//   grooble_fuzz --list
// Runs every seed first (the committed corpus, the generated seeds and a few files of the
// generated assets), then mutates them until the budget is spent: bit and byte changes,
// inserts, deletes, repeats, interesting integers and numbers, dictionary tokens and splices,
// stacked up to eight deep, from a fixed seed so a run repeats. An input that crashes, trips
// a sanitizer, throws out of the loader or takes longer than the target's timeout is written
// to the output folder (crash-<target>-<hash>) and the run fails.
#include <algorithm>
#include <cctype>
#include <optional>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <unistd.h>

#include "engine/core/Log.h"
#include "tests/fuzz/Fuzz.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
// The sanitizer runtime calls this by name at startup, so these options apply without any
// environment variable; ASAN_OPTIONS is read afterwards and can still override them.
extern "C" const char* __asan_default_options() {
    // A request for gigabytes is a finding (a loader sized something from a hostile field).
    return "allocator_may_return_null=0:max_allocation_size_mb=1024:detect_leaks=1";
}
// UBSan keeps its own runtime, which never calls the death callback: it aborts instead, and the
// SIGABRT handler saves the input.
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:abort_on_error=1"; }
#endif

namespace fs = std::filesystem;
using fuzz::Bytes;

namespace {

// Edge coverage of the decoders built with -fsanitize-coverage=trace-pc (CMakeLists.txt): each
// basic block calls the hook, which counts the pair (previous block, this block), AFL-style.
constexpr size_t kEdges = 1 << 16;
// Hit counts for the input being run: the coverage hook adds to them, and NewCoverage reads and
// then clears them.
uint8_t gEdges[kEdges];
uint8_t gSeen[kEdges];  // per edge, the count buckets any input has reached
// The previous block's id already shifted right by one, as the hook leaves it.
uintptr_t gPrevBlock = 0;

// Gives each range of counts its own bit, so one byte of gSeen can hold a set of ranges. A loop
// run 5 times and then 6 stays in bucket 8 and is not new; going from 7 to 8 moves to bucket 16
// and is.
uint8_t Bucket(uint8_t n) {
    return n == 0    ? 0
           : n == 1  ? 1
           : n == 2  ? 2
           : n == 3  ? 4
           : n < 8   ? 8
           : n < 16  ? 16
           : n < 32  ? 32
           : n < 128 ? 64
                     : 128;
}

// True when the last input reached an edge, or a count bucket of one, that none had before.
bool NewCoverage() {
    bool fresh = false;
    // The scan goes on after the first new bucket, because every bucket this input reached must be
    // recorded; otherwise a later input would be kept for the same ones.
    for (size_t i = 0; i < kEdges; ++i) {
        if (!gEdges[i]) continue;
        const uint8_t b = Bucket(gEdges[i]);
        // With counts 1 and 2 already seen, gSeen holds 3. A count of 3 gives bucket 4, which is
        // not in it, so the input is fresh and gSeen becomes 7.
        if (!(gSeen[i] & b)) {
            gSeen[i] |= b;
            fresh = true;
        }
    }
    // Both resets are needed before the next input: leftover counts would be credited to it, and
    // its first edge would depend on where the last one ended.
    std::memset(gEdges, 0, sizeof gEdges);
    gPrevBlock = 0;
    return fresh;
}

// Counts table slots, not true edges: two edges that hash to one slot count once, and the result
// cannot exceed kEdges.
size_t EdgesSeen() {
    size_t n = 0;
    for (uint8_t s : gSeen) n += s != 0;
    return n;
}

// The input being run, for the crash handlers (which may only make plain system calls).
const Bytes* gCurrent = nullptr;
// Filled in before an input runs, since a signal handler must not allocate or format. While it is
// empty WriteCrash saves nothing.
char gCrashPath[4096] = {};

// 64-bit FNV-1a. The same bytes give the same file name, so hitting a crash again overwrites its
// file instead of adding another.
uint64_t Fnv1a(const Bytes& b) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (uint8_t c : b) h = (h ^ c) * 0x100000001b3ull;
    return h;
}

void PrepareCrashPath(const std::string& outDir, const std::string& target, const Bytes& input) {
    // The fixed parts, 16 hash digits and the NUL take 24 bytes, which leaves 40 characters for
    // the target's name before snprintf would cut the hash.
    char name[64];
    std::snprintf(name, sizeof name, "crash-%s-%016llx", target.c_str(), static_cast<unsigned long long>(Fnv1a(input)));
    std::snprintf(gCrashPath, sizeof gCrashPath, "%s/%s", outDir.c_str(), name);
}

// Reached from the signal handler, the sanitizer's death callback and the catch in runOne. It may
// run twice for one input: O_TRUNC makes the second write replace the first with the same bytes.
void WriteCrash() {
    if (!gCurrent || !gCrashPath[0]) return;
    const int fd = ::open(gCrashPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    const uint8_t* p = gCurrent->data();
    // write may take fewer bytes than asked, so the loop continues from where it stopped; an error
    // or a zero return ends it with what has been written so far.
    for (size_t left = gCurrent->size(); left > 0;) {
        const ssize_t n = ::write(fd, p, left);
        if (n <= 0) break;
        p += n;
        left -= size_t(n);
    }
    ::close(fd);
    const char msg[] = "\nfuzz: the input is saved as ";
    (void)!::write(2, msg, sizeof msg - 1);
    (void)!::write(2, gCrashPath, std::strlen(gCrashPath));
    (void)!::write(2, "\n", 1);
}

void OnSignal(int sig) {
    if (sig == SIGALRM) {
        const char msg[] = "\nfuzz: an input took longer than its timeout (a hang)\n";
        (void)!::write(2, msg, sizeof msg - 1);
    }
    WriteCrash();
    // The default action must be back before the raise, or the handler would be entered again
    // without end. For a timeout only SIGALRM is reset, so the raised SIGABRT passes through this
    // handler once more, saves the same file and then ends the process.
    std::signal(sig, SIG_DFL);
    std::raise(sig == SIGALRM ? SIGABRT : sig);
}

// A xorshift generator: the same start gives the same sequence. The state must not be zero, since
// it would then stay zero for good.
struct Rng {
    uint64_t s;
    uint64_t Next() {
        s ^= s << 13, s ^= s >> 7, s ^= s << 17;
        return s;
    }
    // Returns 0 to n - 1. For n of 0 it returns 0 without a division by zero and without advancing
    // the sequence.
    size_t Below(size_t n) { return n ? size_t(Next() % n) : 0; }
};

// Texts at the edges of number types: beyond float (1e39) and double (1e309), a subnormal
// (1e-320), both sides of the 32-bit limits, 2^53 + 1, which a double cannot hold, and NaN, which
// is not JSON.
const char* const kNumbers[] = {"0",
                                "-0",
                                "1",
                                "-1",
                                "1e39",
                                "-1e39",
                                "1e300",
                                "1e-320",
                                "1e309",
                                "2147483647",
                                "2147483648",
                                "-2147483648",
                                "4294967295",
                                "4294967296",
                                "9007199254740993",
                                "18446744073709551616",
                                "0.5",
                                "3600.0001",
                                "NaN",
                                "1e5"};

// All choices come from one generator, so adding, removing or reordering a draw changes every
// input after it for a given seed.
class Mutator {
public:
    Mutator(uint64_t seed, std::vector<std::string> dict, size_t maxLength)
        : rng_{seed ? seed : 1}, dict_(std::move(dict)), maxLength_(maxLength) {}

    Bytes Mutate(const Bytes& base, const std::vector<Bytes>& pool) {
        Bytes d = base;
        // The inner draw picks a limit from 1 to 8 and the outer one a count up to it, so small
        // counts are favoured: a single change comes up about a third of the time.
        const size_t n = 1 + rng_.Below(rng_.Below(8) + 1);
        for (size_t i = 0; i < n; ++i) One(d, pool);
        // The length is cut once, after all the changes, so d may exceed the limit between them.
        if (d.size() > maxLength_) d.resize(maxLength_);
        return d;
    }

private:
    // Includes the position after the last byte, so an insert can append and also works on an
    // empty input.
    size_t Pos(const Bytes& d) { return rng_.Below(d.size() + 1); }
    void One(Bytes& d, const std::vector<Bytes>& pool) {
        // Cases 7 and 8 share a body, which gives dictionary tokens twice the weight of any other
        // change. Changes that need existing bytes leave a too-short input as it is.
        switch (rng_.Below(14)) {
            case 0:
                if (!d.empty()) d[rng_.Below(d.size())] ^= uint8_t(1u << rng_.Below(8));
                break;
            case 1:
                if (!d.empty()) d[rng_.Below(d.size())] = uint8_t(rng_.Next());
                break;
            case 2: {
                static const uint8_t kBytes[] = {0,   1,   0x7f, 0x80, 0xff, '0', '9', '-', '.',
                                                 'e', '"', '{',  '}',  '[',  ']', ',', ':', '\\'};
                if (!d.empty()) d[rng_.Below(d.size())] = kBytes[rng_.Below(sizeof kBytes)];
                break;
            }
            case 3: {
                const size_t at = Pos(d), len = 1 + rng_.Below(8);
                Bytes add(len);
                for (auto& b : add) b = uint8_t(rng_.Next());
                d.insert(d.begin() + long(at), add.begin(), add.end());
                break;
            }
            case 4:
                if (!d.empty()) {
                    // The length is bounded by what remains after the start: with 10 bytes and a
                    // start of 7 it is 1 to 3, so the erase cannot run past the end.
                    const size_t at = rng_.Below(d.size()), len = 1 + rng_.Below(std::min<size_t>(d.size() - at, 64));
                    d.erase(d.begin() + long(at), d.begin() + long(at + len));
                }
                break;
            case 5:
                if (!d.empty()) {  // copy a chunk elsewhere
                    const size_t from = rng_.Below(d.size()),
                                 len = 1 + rng_.Below(std::min<size_t>(d.size() - from, 128));
                    // The chunk is copied out first, because inserting a vector's own range into
                    // itself is undefined: the insert may move or reallocate the source.
                    const Bytes chunk(d.begin() + long(from), d.begin() + long(from + len));
                    const size_t at = Pos(d);
                    d.insert(d.begin() + long(at), chunk.begin(), chunk.end());
                }
                break;
            case 6:
                if (d.size() >= 4) {  // an interesting little-endian integer
                    static const uint64_t kInts[] = {0,          1,          0x7f,       0x80,    0xff,
                                                     0x100,      0x7fff,     0x8000,     0xffff,  0x7fffffff,
                                                     0x80000000, 0xffffffff, 0xfffffffe, 0x10000, 0x1000000};
                    const uint64_t v = kInts[rng_.Below(std::size(kInts))];
                    const size_t width = size_t(1) << rng_.Below(3);  // 1, 2 or 4 bytes
                    // The check for 4 bytes above keeps this subtraction from wrapping. With 4
                    // bytes and a width of 4, the only position is 0.
                    const size_t at = rng_.Below(d.size() - width + 1);
                    // Low byte first. A width narrower than the value drops its high bytes, so
                    // 0x8000 written in one byte is 0.
                    for (size_t k = 0; k < width; ++k) d[at + k] = uint8_t(v >> (8 * k));
                }
                break;
            case 7:
            case 8:
                if (!dict_.empty()) {
                    const std::string& t = dict_[rng_.Below(dict_.size())];
                    const size_t at = Pos(d);
                    // Half the time the token overwrites bytes in place, which keeps the length;
                    // if it would not fit before the end it is inserted instead, so the copy stays
                    // in bounds.
                    if (rng_.Below(2) || d.size() - at < t.size()) d.insert(d.begin() + long(at), t.begin(), t.end());
                    else std::copy(t.begin(), t.end(), d.begin() + long(at));
                }
                break;
            case 9:
                if (!pool.empty()) {  // splice: our head, another input's tail
                    const Bytes& o = pool[rng_.Below(pool.size())];
                    const size_t cut = Pos(d), from = rng_.Below(o.size() + 1);
                    d.resize(cut);
                    d.insert(d.end(), o.begin() + long(from), o.end());
                }
                break;
            case 10: {  // replace a number in text
                std::vector<size_t> starts;
                // Only the first digit of each run counts as a start, so "12.5" offers two: the 1
                // and the 5.
                for (size_t i = 0; i < d.size(); ++i)
                    if (std::isdigit(d[i]) && (i == 0 || !std::isdigit(d[i - 1]))) starts.push_back(i);
                if (starts.empty()) break;
                const size_t at = starts[rng_.Below(starts.size())];
                size_t end = at;
                // Takes in a fraction and exponent, so "1e-5" is replaced whole. A minus before
                // the first digit is outside the range and stays: "-7" replaced by "-1" becomes
                // "--1".
                while (end < d.size() && (std::isdigit(d[end]) || d[end] == '.' || d[end] == 'e' || d[end] == '-'))
                    ++end;
                const std::string n = kNumbers[rng_.Below(std::size(kNumbers))];
                d.erase(d.begin() + long(at), d.begin() + long(end));
                d.insert(d.begin() + long(at), n.begin(), n.end());
                break;
            }
            case 11:
                // Shifts the byte by -16 to +16, wrapping at 256: 250 plus 10 becomes 4.
                if (!d.empty()) d[rng_.Below(d.size())] += uint8_t(rng_.Below(33)) - 16;
                break;
            case 12:
                if (!d.empty()) {  // a chunk repeated many times (nesting, long lists)
                    const size_t from = rng_.Below(d.size()),
                                 len = 1 + rng_.Below(std::min<size_t>(d.size() - from, 8));
                    const Bytes chunk(d.begin() + long(from), d.begin() + long(from + len));
                    const size_t times = 1 + rng_.Below(rng_.Below(2) ? 16 : 2000);
                    Bytes rep;
                    // Stops growing at the length limit, as Mutate would cut the rest anyway. With
                    // a limit of 4096, an 8-byte chunk stops after 512 copies.
                    for (size_t k = 0; k < times && rep.size() < maxLength_; ++k)
                        rep.insert(rep.end(), chunk.begin(), chunk.end());
                    // The copies go in front of the original chunk, so it ends up standing in a
                    // row one time more than was added.
                    d.insert(d.begin() + long(from), rep.begin(), rep.end());
                }
                break;
            default:
                if (d.size() > 1) d.resize(rng_.Below(d.size()));  // cut short
                break;
        }
    }
    Rng rng_;
    std::vector<std::string> dict_;
    size_t maxLength_;
};

// Null means the file could not be opened. An empty file is a valid, empty input.
std::optional<Bytes> ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    return Bytes((std::istreambuf_iterator<char>(in)), {});
}

// Quoted strings of the seeds (member names, enum values), for the dictionary.
void AddQuoted(const Bytes& b, std::set<std::string>& out) {
    // The limit of 400 counts the target's own tokens already in the set, so earlier seeds get
    // their strings in first.
    for (size_t i = 0; i < b.size() && out.size() < 400; ++i) {
        if (b[i] != '"') continue;
        size_t j = i + 1;
        while (j < b.size() && b[j] != '"' && j - i < 40 && b[j] >= 0x20) ++j;
        // The quotes are kept, so the token can be dropped in as a whole JSON string. Empty
        // strings, those over 39 bytes and those with control characters are left out.
        if (j < b.size() && b[j] == '"' && j > i + 1)
            out.insert(std::string(b.begin() + long(i), b.begin() + long(j + 1)));
        // The loop's increment then steps past the closing quote, which would otherwise be taken
        // for the start of another string.
        i = j;
    }
}

}  // namespace

// The instrumented code calls this by its C name, and the return address identifies the calling
// block. Code built with that flag must not include this function, or it would call itself.
extern "C" void __sanitizer_cov_trace_pc() {
    const auto pc = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
    // Folds higher address bits in and masks to 16 bits. As kEdges is a power of two, the XOR of
    // two such values also stays inside the table.
    const uintptr_t block = (pc ^ (pc >> 16)) & (kEdges - 1);
    uint8_t& count = gEdges[block ^ gPrevBlock];
    // Stays at 255 instead of wrapping to 0, which would make a heavily used edge look unreached.
    if (count < 255) ++count;
    // The shift keeps direction: blocks 6 then 4 use slot 7, while 4 then 6 use slot 4. Without it
    // both orders would share slot 2, and every block looping to itself would use slot 0.
    gPrevBlock = block >> 1;
}

namespace {

int Usage() {
    std::cerr
        << "usage: grooble_fuzz TARGET [--seconds S] [--runs N] [--seed N] [--corpus DIR] [--out DIR] [--assets DIR] [--quiet]\n"
           "       grooble_fuzz TARGET --replay FILE...\n"
           "       grooble_fuzz --list\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    std::string targetName = argv[1];
    double seconds = 10;
    // Negative means no count was given and the time budget decides; with a count of zero or more,
    // the time is not looked at.
    long long runs = -1;
    uint64_t seed = 1;
    std::string corpusDir, outDir = ".", assetsDir;
#ifdef GROOBLE_ASSETS_DIR
    assetsDir = GROOBLE_ASSETS_DIR;
#endif
    // The environment wins over the built-in path, and --assets, parsed later, wins over both.
    if (const char* env = std::getenv("GROOBLE_ASSETS_DIR"); env && *env) assetsDir = env;
    bool quiet = false;
    std::vector<std::string> replay;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        // Consumes the option's value by advancing the loop's own index, so the value is not then
        // read as an option.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                Usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--seconds") seconds = std::stod(next());
        else if (a == "--runs") runs = std::stoll(next());
        else if (a == "--seed") seed = std::stoull(next());
        else if (a == "--corpus") corpusDir = next();
        else if (a == "--out") outDir = next();
        else if (a == "--assets") assetsDir = next();
        else if (a == "--quiet") quiet = true;
        else if (a == "--replay") {
            while (i + 1 < argc) replay.push_back(argv[++i]);
        } else return Usage();
    }

    grooble::Log::SetEcho(false);  // loaders log every refused input
    std::vector<fuzz::Target> targets = fuzz::AllTargets(assetsDir);
    if (targetName == "--list") {
        for (const auto& t : targets) std::cout << t.name << "\n";
        return 0;
    }
    auto it = std::find_if(targets.begin(), targets.end(), [&](const fuzz::Target& t) { return t.name == targetName; });
    if (it == targets.end()) {
        std::cerr << "grooble_fuzz: no target \"" << targetName << "\" (--list names them)\n";
        return 2;
    }
    fuzz::Target& target = *it;
    // Must exist before any input runs, because WriteCrash only opens a file and creates no
    // folders.
    fs::create_directories(outDir);
#if defined(__SANITIZE_ADDRESS__)
    // A sanitizer report can end the process without raising a signal, so OnSignal alone would
    // miss it.
    __sanitizer_set_death_callback(WriteCrash);
#endif
    for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGALRM}) std::signal(sig, OnSignal);

    std::set<std::string> outcomes;
    long long tried = 0;
    // Runs one input under the timeout and returns true if its outcome text or its coverage is
    // new. The path and gCurrent are set before the loader is called, so a crash at any point in
    // it can be saved.
    auto runOne = [&](const Bytes& input) {
        PrepareCrashPath(outDir, target.name, input);
        gCurrent = &input;
        ::alarm(unsigned(target.timeoutSeconds));
        std::string outcome;
        try {
            outcome = target.run(input);
        } catch (const std::exception& e) {
            std::cerr << "fuzz: " << target.name << ": an exception escaped the loader: " << e.what() << "\n";
            WriteCrash();
            std::exit(1);
        }
        ::alarm(0);
        // Cleared because the input belongs to the caller and may be gone by the time of a later
        // crash.
        gCurrent = nullptr;
        ++tried;
        // Called for every input, whatever its outcome, since it also clears the counts for the
        // next one.
        const bool covered = NewCoverage();
        return outcomes.insert(outcome).second || covered;
    };

    if (!replay.empty()) {
        for (const std::string& f : replay) {
            auto b = ReadFile(f);
            if (!b) {
                std::cerr << "grooble_fuzz: cannot read " << f << "\n";
                return 2;
            }
            // Replay sets no alarm, so an input can take as long as it needs, for example under a
            // debugger.
            PrepareCrashPath(outDir, target.name, *b);
            gCurrent = &*b;
            std::cout << f << ": " << target.run(*b) << "\n";
        }
        return 0;
    }

    std::vector<Bytes> seeds;
    // A sorted set drops duplicates and fixes the order of tokens, which the mutator picks by
    // index.
    std::set<std::string> dict(target.dictionary.begin(), target.dictionary.end());
    if (corpusDir.empty()) corpusDir = std::string(GROOBLE_SOURCE_DIR) + "/tests/fuzz/corpus/" + target.name;
    if (fs::is_directory(corpusDir)) {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(corpusDir))
            if (e.is_regular_file()) files.push_back(e.path());
        // Directory order is unspecified; sorting keeps the pool's order, and so the run, the same
        // between machines.
        std::sort(files.begin(), files.end());
        for (const auto& f : files)
            if (auto b = ReadFile(f)) seeds.push_back(std::move(*b));
    }
    const size_t committed = seeds.size();
    if (target.generated)
        for (Bytes& b : target.generated()) seeds.push_back(std::move(b));
    // Files that cannot be read are skipped, so a run also works without the generated assets.
    for (const std::string& rel : target.assetSeeds)
        if (auto b = ReadFile(fs::path(assetsDir) / rel)) seeds.push_back(std::move(*b));
    for (const Bytes& s : seeds) AddQuoted(s, dict);

    const auto start = std::chrono::steady_clock::now();
    std::vector<Bytes> pool;
    // Every seed joins the pool, new or not. Running them first sets the baseline of outcomes and
    // edges that a mutated input must go beyond to be kept.
    for (const Bytes& s : seeds) {
        runOne(s);
        pool.push_back(s);
    }
    if (!quiet)
        std::cout << "fuzz " << target.name << ": " << seeds.size() << " seeds (" << committed
                  << " committed) ran clean\n";

    Mutator mutator(seed, std::vector<std::string>(dict.begin(), dict.end()), target.maxLength);
    // Choosing the base uses its own generator, apart from the mutator's. Adding 1 gives seed 0 a
    // nonzero state.
    Rng pick{seed * 0x9e3779b97f4a7c15ull + 1};
    // Counted from before the seeds ran, so they use up part of the time.
    const auto deadline = start + std::chrono::duration<double>(seconds);
    size_t kept = 0;
    // tried includes the seeds, so --runs counts mutated inputs only: 100 runs with 7 seeds stop
    // at 107. A timed run tries as many as the machine manages, so only a count repeats exactly.
    while (runs < 0 ? std::chrono::steady_clock::now() < deadline : tried < runs + long(seeds.size())) {
        // With no seeds at all, mutation starts from an empty input, which the inserting changes
        // can grow.
        if (pool.empty()) pool.push_back({});
        Bytes input = mutator.Mutate(pool[pick.Below(pool.size())], pool);
        // runOne comes first so that the input runs even when the pool is full; the cap bounds
        // memory and only stops further additions.
        if (runOne(input) && pool.size() < 5000) {
            pool.push_back(std::move(input));
            ++kept;
        }
    }
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << "fuzz " << target.name << ": " << tried << " inputs in " << int(took + 0.5) << " s, "
              << outcomes.size() << " distinct outcomes, " << EdgesSeen() << " decoder edges, " << kept
              << " inputs kept for new outcomes or edges, no findings\n";
    // A crash, a timeout or an escaped exception ends the process earlier, so getting here means
    // none occurred.
    return 0;
}
