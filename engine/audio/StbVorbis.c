/* The stb_vorbis implementation, compiled once as C. */
#include <stb_vorbis.h>
