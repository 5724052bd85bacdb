// SPDX-License-Identifier: MIT
// The program's texts are UTF-8; Win32's W functions take UTF-16.
#pragma once

#include <string>
#include <string_view>

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);
