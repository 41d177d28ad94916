// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <string_view>

namespace tarvello::engine {

// A document written to be shown from one folder, made ready to be shown from another: every relative
// address in it (in the attributes that hold addresses, srcset, style attributes, <style> elements and
// url() of SVG attributes) is rewritten to lead from the new folder to the file it led to from the old
// one. Absolute addresses, "data:", "#..." and the rest of the text stay exactly as they are; an attribute
// whose value holds a character reference the rewriting does not know is left alone. Both folders are
// absolute paths.
std::string RebaseAddresses(std::string_view html, std::string_view fromFolder, std::string_view toFolder);

} // namespace tarvello::engine
