// PNG output of cairo surfaces. Rows are written without a PNG filter: the flat-coloured art
// compresses as well that way, and the game decodes such files about four times faster
// (the Paeth filter dominates decoding; boot and level loads wait on it).
#pragma once
#include <string>

#include <cairo/cairo.h>

namespace grooble::contentgen {

// Straight-alpha RGBA PNG of an ARGB32 surface; false when the file cannot be written.
bool WritePng(cairo_surface_t* surface, const std::string& path);

}  // namespace grooble::contentgen
