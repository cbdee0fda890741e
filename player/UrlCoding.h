#pragma once

#include <string>

// Percent encoding as libcurl does it.
std::string URLEncode(const std::string& text);
// False when the text cannot be decoded; decoded is left alone then.
bool URLDecode(const std::string& text, std::string& decoded);
