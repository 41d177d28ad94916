// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "word/document_engine_factory.h"

#include "word/document_engine.h"

namespace tarvello::word {

DocumentEngineFactory::DocumentEngineFactory(platform::Clipboard& clipboard)
    : clipboard_(clipboard)
{}

// Every engine made here shares the factory's clipboard and cache, so a document one engine saves
// can be taken by another that opens the same file.
std::unique_ptr<platform::WordApplication> DocumentEngineFactory::Create()
{
    return std::make_unique<DocumentEngine>(clipboard_, cache_);
}

} // namespace tarvello::word
