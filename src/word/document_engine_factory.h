// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/word_application.h"
#include "word/saved_document_cache.h"

namespace tarvello::word {

// Starts DocumentEngine instances that copy to and paste from one clipboard and share the document saved
// last, so that re-opening the job file it just wrote costs nothing.
class DocumentEngineFactory final : public platform::WordApplicationFactory {
public:
    // The clipboard must outlive the factory and every instance it makes.
    explicit DocumentEngineFactory(platform::Clipboard& clipboard);
    DocumentEngineFactory(const DocumentEngineFactory&) = delete;
    DocumentEngineFactory& operator=(const DocumentEngineFactory&) = delete;

    // The instances must not outlive the factory.
    std::unique_ptr<platform::WordApplication> Create() override;
    platform::Clipboard& SystemClipboard() override { return clipboard_; }

private:
    platform::Clipboard& clipboard_;
    SavedDocumentCache cache_;
};

} // namespace tarvello::word
