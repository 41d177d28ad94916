#pragma once

#include <string>

namespace tarvello::join {

// Removes "about:" from the start of every double-quoted src value: each occurrence of src="about:
// (letter case ignored) becomes src=" in lower case. Nothing else changes; single-quoted and unquoted
// values stay as they are.
std::string SourceFixUp(const std::string& html);

} // namespace tarvello::join
