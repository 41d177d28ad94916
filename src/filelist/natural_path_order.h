// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <unicode/uversion.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

U_NAMESPACE_BEGIN
class Collator;
U_NAMESPACE_END

namespace tarvello {

// The order in which people expect file names: by the name after the last "/", numbers by their value ("2"
// before "10"), letter case ignored, letters as the locale's collation orders them; paths whose names are the
// same stand in the order of their folders (compared the same way).
class NaturalPathOrder {
public:
    // locale: an ICU or POSIX locale id such as "de_DE" or "sv_SE.UTF-8"; "", "C" and "POSIX" give the root
    // collation (Unicode's default order). Throws std::runtime_error when no collator can be made.
    explicit NaturalPathOrder(const std::string& locale);
    ~NaturalPathOrder();
    NaturalPathOrder(const NaturalPathOrder&) = delete;
    NaturalPathOrder& operator=(const NaturalPathOrder&) = delete;

    // The positions (0-based) of the paths in their sorted order; paths that compare the same keep their
    // present order.
    std::vector<std::size_t> SortedPositions(const std::vector<std::string>& paths) const;

private:
    std::string SortKey(const std::string& text) const;

    std::unique_ptr<icu::Collator> collator_;
};

} // namespace tarvello
