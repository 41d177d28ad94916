// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "word/document_content.h"

#include <optional>
#include <string>
#include <sys/types.h>

namespace tarvello::word {

// The document that the engine saved last, with the identity of the file it wrote (device, inode, size and
// modification time). Opening that file again while it is unchanged takes the kept document instead of
// reading and parsing the file: a job that re-opens its growing result for every file then stays linear.
class SavedDocumentCache {
public:
    // Keeps the document saved to path, which must have just been written.
    void Store(const std::string& path, DocumentContent document);
    // The document saved to path when the file is still exactly as saved; it leaves the cache.
    std::optional<DocumentContent> Take(const std::string& path);
    void Clear() { entry_.reset(); }

private:
    struct FileIdentity {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        long long modifiedSeconds = 0;
        long modifiedNanoseconds = 0;
        bool operator==(const FileIdentity&) const = default;
    };
    struct Entry {
        std::string path;
        FileIdentity identity;
        DocumentContent document;
    };
    static std::optional<FileIdentity> IdentityOf(const std::string& path);

    std::optional<Entry> entry_;
};

} // namespace tarvello::word
