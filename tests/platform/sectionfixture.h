#pragma once
// Pictures written the way the section files are written, for the tests of
// the tiled section loading.
#include <cstdlib>
#include <random>
#include <vector>

#include <jpeglib.h>

#include "core/restartinterval.h"

namespace tavrel::test {

using Bytes = std::vector<unsigned char>;

// Restart markers of encodeSection: as the section files have them
// (sectionRestartInterval), one after every MCU row, or every given number of
// MCUs (above 0).
constexpr int RestartsAsSections = 0, RestartsPerRow = -1;

// A picture written as the section files are: baseline, optimised Huffman
// tables, 4:2:2, restart markers cutting every MCU row into equal intervals
// (or progressive, for the fallback). Noise over colour gradients, so chroma
// differs from column to column and any upsampling fault at a tile edge shows.
inline Bytes encodeSection(int w, int h, bool progressive = false, unsigned seed = 0,
                           int restarts = RestartsAsSections)
{
    std::mt19937 random(static_cast<unsigned>(w + h) + seed);
    std::vector<unsigned char> rgb(std::size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char *p = &rgb[(std::size_t(y) * w + x) * 3];
            p[0] = static_cast<unsigned char>(x * 7 % 200 + random() % 56);
            p[1] = static_cast<unsigned char>((x / 3 + y * 5) % 180 + random() % 76);
            p[2] = static_cast<unsigned char>((x * 13 / 7) % 160 + random() % 96);
        }
    jpeg_compress_struct c;
    jpeg_error_mgr e;
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    unsigned char *out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    c.optimize_coding = TRUE;
    c.comp_info[0].h_samp_factor = 2;
    c.comp_info[0].v_samp_factor = 1;
    for (int i = 1; i < 3; ++i)
        c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
    if (progressive)
        jpeg_simple_progression(&c);
    else if (restarts == RestartsPerRow)
        c.restart_in_rows = 1;
    else
        c.restart_interval = unsigned(restarts > 0 ? restarts : sectionRestartInterval((w + 15) / 16));
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = &rgb[std::size_t(c.next_scanline) * w * 3];
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    Bytes bytes(out, out + size);
    std::free(out);
    return bytes;
}

} // namespace tavrel::test
