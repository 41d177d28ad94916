// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <string_view>

namespace tarvello::engine {

// A style sheet's bytes as text, decoded as CSS Syntax says a sheet that arrives without a transport-level
// charset is: a byte-order mark, else an "@charset" rule at its very start (UTF-16 there means UTF-8), else
// the encoding of the document or sheet that refers to it (fallback, an encoding name as EncodingForLabel
// gives it; empty for none), else UTF-8. Malformed bytes become U+FFFD.
std::string DecodeStyleSheet(std::string_view bytes, const std::string& fallback);

} // namespace tarvello::engine
