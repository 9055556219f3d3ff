/* The stb_vorbis implementation, compiled once as C, behind guards.
 *
 * stb_vorbis has asserts that crafted data reaches (seeking: "channel_buffer_start + ... <=
 * channel_buffer_end"; the page search; the Huffman tables). With asserts on they abort the
 * game; with NDEBUG (release and web builds) they vanish and the decoder goes on in a state
 * that writes outside its buffers. Here every assert is a check that unwinds to the guarded
 * call in progress, which then fails: the stream reports an error and is not used again.
 * Decoders always run in a caller's arena (no malloc, no free: STB_VORBIS_NO_CRT), so
 * unwinding leaks nothing. Thread-safe: one guard a thread. */
#include <alloca.h>
#include <limits.h>
#include <math.h>
#include <pthread.h>
#include <setjmp.h>
#include <stdlib.h>
#include <string.h>

static _Thread_local jmp_buf* grooble_vorbis_guard;

static void grooble_vorbis_check_failed(void) {
    if (grooble_vorbis_guard) longjmp(*grooble_vorbis_guard, 1);
    abort(); /* only the guarded calls below reach the decoder */
}

#define assert(x) ((x) ? (void)0 : grooble_vorbis_check_failed())

/* stb_vorbis refills its global CRC table (read when seeking) on every open, so opening a
 * stream on the main thread wrote it while the render thread sought in another: a data race
 * (ThreadSanitizer), same values or not. The macro sends the definition, `crc32_init(void)`,
 * to the fill and the call in the decoder's setup, `crc32_init()`, to a once-only guard. */
static void grooble_vorbis_crc_fill(void);
static void grooble_vorbis_crc_once(void);
#define GROOBLE_CRC32_INIT_void grooble_vorbis_crc_fill(void)
#define GROOBLE_CRC32_INIT_ grooble_vorbis_crc_once()
#define crc32_init(...) GROOBLE_CRC32_INIT_##__VA_ARGS__
/* A crafted last page (its granule position below the samples before it) cuts a frame short of
 * its window, leaving a negative overlap that the next frame doubles with a left shift: undefined
 * behaviour. The call inside the decoder, `get_window(f, n)`, goes to a checked lookup that fails
 * the stream; the definition, `get_window(vorb *f, int len)`, keeps its body under another name. */
struct stb_vorbis;
static float* grooble_vorbis_window(struct stb_vorbis* f, int len);
#define get_window(first, ...) GROOBLE_WINDOW_##first, __VA_ARGS__)
#define GROOBLE_WINDOW_vorb grooble_vorbis_window_of(vorb
#define GROOBLE_WINDOW_f grooble_vorbis_window(f
#define STB_VORBIS_NO_CRT
#define STB_VORBIS_NO_INTEGER_CONVERSION /* the float API only (its short one needs realloc) */
#include <stb_vorbis.h>

#include "engine/audio/StbVorbisGuarded.h" /* after the implementation, which it would skip */

static float* grooble_vorbis_window(struct stb_vorbis* f, int len) {
    if (len <= 0) grooble_vorbis_check_failed();
    return grooble_vorbis_window_of(f, len);
}

static pthread_once_t grooble_vorbis_crc_done = PTHREAD_ONCE_INIT;
static void grooble_vorbis_crc_once(void) { pthread_once(&grooble_vorbis_crc_done, grooble_vorbis_crc_fill); }

/* Runs `call` under a guard; `failed` is the result when a check fails inside. */
#define GUARDED(type, failed, call)                     \
    do {                                                \
        jmp_buf here;                                   \
        jmp_buf* volatile outer = grooble_vorbis_guard; \
        volatile type result = (failed);                \
        if (setjmp(here) == 0) {                        \
            grooble_vorbis_guard = &here;               \
            result = (call);                            \
        }                                               \
        grooble_vorbis_guard = outer;                   \
        return result;                                  \
    } while (0)

stb_vorbis* grooble_vorbis_open(const unsigned char* data, int len, int* error, const stb_vorbis_alloc* arena) {
    GUARDED(stb_vorbis*, NULL, stb_vorbis_open_memory(data, len, error, arena));
}

unsigned int grooble_vorbis_length(stb_vorbis* f) { GUARDED(unsigned int, 0, stb_vorbis_stream_length_in_samples(f)); }

int grooble_vorbis_samples(stb_vorbis* f, int channels, float** buffer, int frames) {
    GUARDED(int, -1, stb_vorbis_get_samples_float(f, channels, buffer, frames));
}

int grooble_vorbis_seek(stb_vorbis* f, unsigned int frame) { GUARDED(int, -1, stb_vorbis_seek(f, frame)); }

int grooble_vorbis_seek_start(stb_vorbis* f) { GUARDED(int, -1, stb_vorbis_seek_start(f)); }
