// SPDX-License-Identifier: MIT
// The canvas as a PNG file: 8-bit RGB, pixel for pixel, written without any toolkit, so
// the same image gives the same file on every platform.
#pragma once

#include <string>

class Canvas;

// The PNG file's bytes.
std::string EncodePng(const Canvas& canvas);
