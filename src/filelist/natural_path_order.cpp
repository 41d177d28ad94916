// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "filelist/natural_path_order.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace tarvello {
namespace {

// ICU reads the POSIX "C" locale as en_US_POSIX, whose collation puts every capital letter before every small
// one; "C" means no locale preference, so it gets the root collation.
icu::Locale CollationLocale(const std::string& id)
{
    const std::string language = id.substr(0, id.find_first_of(".@"));
    if (language.empty() || language == "C" || language == "POSIX") {
        return icu::Locale::getRoot();
    }
    return icu::Locale::createCanonical(id.c_str());
}

} // namespace

NaturalPathOrder::NaturalPathOrder(const std::string& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    collator_.reset(icu::Collator::createInstance(CollationLocale(locale), status));
    if (U_FAILURE(status) || !collator_) {
        throw std::runtime_error("Cannot order names for the locale \"" + locale + "\": " + u_errorName(status) + ".");
    }
    // Secondary strength tells accents apart but not letter case.
    collator_->setStrength(icu::Collator::SECONDARY);
    collator_->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    if (U_FAILURE(status)) {
        throw std::runtime_error(std::string("Cannot order numbers by value: ") + u_errorName(status) + ".");
    }
}

NaturalPathOrder::~NaturalPathOrder() = default;

std::string NaturalPathOrder::SortKey(const std::string& text) const
{
    const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    std::string key(64, '\0');
    while (true) {
        const int32_t length =
            collator_->getSortKey(unicode, reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
        if (length <= static_cast<int32_t>(key.size())) {
            key.resize(static_cast<std::size_t>(length));
            return key;
        }
        key.resize(static_cast<std::size_t>(length));
    }
}

std::vector<std::size_t> NaturalPathOrder::SortedPositions(const std::vector<std::string>& paths) const
{
    // One key per name and per folder, made once: comparing keys is a byte comparison, so sorting stays cheap
    // for long lists.
    struct Keys {
        std::string name;
        std::string folder;
    };
    std::vector<Keys> keys;
    keys.reserve(paths.size());
    for (const auto& path : paths) {
        const auto slash = path.rfind('/');
        const std::size_t nameBegin = slash == std::string::npos ? 0 : slash + 1;
        keys.push_back({SortKey(path.substr(nameBegin)), SortKey(path.substr(0, nameBegin))});
    }
    std::vector<std::size_t> positions(paths.size());
    std::iota(positions.begin(), positions.end(), std::size_t{0});
    std::stable_sort(positions.begin(), positions.end(), [&](std::size_t a, std::size_t b) {
        if (const int byName = keys[a].name.compare(keys[b].name); byName != 0) {
            return byName < 0;
        }
        return keys[a].folder < keys[b].folder;
    });
    return positions;
}

} // namespace tarvello
