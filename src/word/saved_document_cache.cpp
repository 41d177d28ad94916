// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "word/saved_document_cache.h"

#include <sys/stat.h>

namespace tarvello::word {

std::optional<SavedDocumentCache::FileIdentity> SavedDocumentCache::IdentityOf(const std::string& path)
{
    struct stat info {};
    // A failing stat or a path that is not a regular file gives no identity, so it can never match
    // a stored entry.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return FileIdentity{info.st_dev, info.st_ino, info.st_size, static_cast<long long>(info.st_mtim.tv_sec),
                        info.st_mtim.tv_nsec};
}

void SavedDocumentCache::Store(const std::string& path, DocumentContent document)
{
    // The old entry goes first, so if the written file cannot be stat'ed the cache ends empty.
    entry_.reset();
    if (const auto identity = IdentityOf(path)) {
        entry_ = Entry{path, *identity, std::move(document)};
    }
}

std::optional<DocumentContent> SavedDocumentCache::Take(const std::string& path)
{
    if (!entry_ || entry_->path != path || IdentityOf(path) != entry_->identity) {
        return std::nullopt;
    }
    // A hit moves the content out and empties the cache, so the next Take of that path misses; a
    // miss keeps the entry. Paths compare as plain strings.
    std::optional<DocumentContent> document(std::move(entry_->document));
    entry_.reset();
    return document;
}

} // namespace tarvello::word
