// Shelf packing of an atlas's sprites into one PNG with its JSON.
#include "tools/contentgen/Art.h"
#include "tools/contentgen/PngOut.h"

#include <algorithm>
#include <fstream>

#include <cairo/cairo.h>

namespace grooble::contentgen {

using nlohmann::ordered_json;

// Packs the queued sprites into rows, paints them onto one cairo surface and saves it as PNG plus
// JSON. Packing runs over a height-sorted index list, while painting and the JSON go in the order
// of Add; at[i] links the two by sprite index. The draw callbacks run here and not in Add, so
// whatever they captured by reference must still be alive. A PNG that can't be written throws
// before the JSON is started.
ordered_json AtlasBuilder::Write(const std::string& dir) const {
    struct Place {
        int x, y;
    };
    std::vector<Place> at(sprites_.size());
    // Shelf packing, tallest first (stable, so the same sources give the same layout).
    std::vector<size_t> order(sprites_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return sprites_[a].h > sprites_[b].h; });
    const int pad = 2;
    int x = pad, y = pad, shelf = 0, width = width_;
    // Widened so the widest sprite fits a shelf of its own with padding on both sides; the wrap
    // below therefore never leaves an empty shelf.
    for (const SpriteDef& s : sprites_) width = std::max(width, s.w + 2 * pad);
    for (size_t i : order) {
        const SpriteDef& s = sprites_[i];
        if (x + s.w + pad > width) {
            x = pad;
            y += shelf + pad;
            shelf = 0;
        }
        at[i] = {x, y};
        x += s.w + pad;
        shelf = std::max(shelf, s.h);
    }
    // Rounded up to a multiple of 4: y 2, shelf 101 and pad 2 make 105, which becomes 108. With no
    // sprites it is 4.
    const int height = (y + shelf + pad + 3) / 4 * 4;
    cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surf);
    ordered_json sprites = ordered_json::array();
    for (size_t i = 0; i < sprites_.size(); ++i) {
        const SpriteDef& s = sprites_[i];
        cairo_save(cr);
        // The clip keeps a callback that draws past its box out of its neighbours.
        cairo_rectangle(cr, at[i].x, at[i].y, s.w, s.h);
        cairo_clip(cr);
        cairo_translate(cr, at[i].x, at[i].y);
        cairo_new_path(cr);
        s.draw(cr);
        cairo_restore(cr);
        ordered_json sj = {{"name", s.name},
                           {"x", at[i].x},
                           {"y", at[i].y},
                           {"w", s.w},
                           {"h", s.h},
                           {"pivot", {s.pivot[0], s.pivot[1]}},
                           {"border", {s.border[0], s.border[1], s.border[2], s.border[3]}},
                           {"ppu", 100}};
        sprites.push_back(sj);
    }
    cairo_destroy(cr);
    const std::string png = dir + "/" + name_ + ".png";
    if (!WritePng(surf, png)) throw ContentError(png + ": cannot write");
    cairo_surface_destroy(surf);
    ordered_json j = {{"image", name_ + ".png"}, {"width", width}, {"height", height}, {"sprites", sprites}};
    std::ofstream(dir + "/" + name_ + ".json") << j.dump(1) << "\n";
    return j;
}

}  // namespace grooble::contentgen
