// SPDX-License-Identifier: MIT
#include "view/png.h"

#include <cstdint>
#include <vector>

#include "view/canvas.h"

#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

// Each 0xFFRRGGBB word is repacked as three bytes, with the alpha byte dropped. The encoder is
// then given the packed buffer with a stride of Width * 3 bytes.
std::string EncodePng(const Canvas& canvas) {
    // The encoder takes bytes in R, G, B order; the canvas holds 0xFFRRGGBB words.
    std::vector<unsigned char> rgb(static_cast<std::size_t>(Canvas::Width) * Canvas::Height * 3);
    const std::uint32_t* pixels = canvas.Pixels();
    for (std::size_t i = 0; i < std::size_t{Canvas::Width} * Canvas::Height; ++i) {
        // Shifting moves the wanted channel into the low byte, and the cast keeps only those eight
        // bits: 0xFF102030 gives 0x10, 0x20 and 0x30.
        rgb[3 * i] = static_cast<unsigned char>(pixels[i] >> 16);
        rgb[3 * i + 1] = static_cast<unsigned char>(pixels[i] >> 8);
        rgb[3 * i + 2] = static_cast<unsigned char>(pixels[i]);
    }
    std::string bytes;
    // The encoder hands the file over in chunks through the callback, which appends each one in
    // order to bytes, passed as the context.
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                       static_cast<std::size_t>(size));
        },
        &bytes, Canvas::Width, Canvas::Height, 3, rgb.data(), Canvas::Width * 3);
    return bytes;
}
