/* stb_vorbis calls that return a failure instead of aborting (or, with NDEBUG, running on in a
 * broken state) when crafted data trips one of its internal checks (StbVorbis.c). A decoder
 * whose call failed must not be used again; its arena may simply be dropped. Every decoder is
 * opened in an arena (stb_vorbis_alloc). Any thread, one decoder per thread at a time. */
#pragma once
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#ifdef __cplusplus
extern "C" {
#endif

stb_vorbis* grooble_vorbis_open(const unsigned char* data, int len, int* error, const stb_vorbis_alloc* arena);
unsigned int grooble_vorbis_length(stb_vorbis* f);                                   /* 0 on failure */
int grooble_vorbis_samples(stb_vorbis* f, int channels, float** buffer, int frames); /* -1 on failure */
/* Seeks: 1 done, 0 not possible (past the end), -1 a check failed (corrupt data). */
int grooble_vorbis_seek(stb_vorbis* f, unsigned int frame);
int grooble_vorbis_seek_start(stb_vorbis* f);

#ifdef __cplusplus
}
#endif
