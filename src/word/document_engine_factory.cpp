#include "word/document_engine_factory.h"

#include "word/document_engine.h"

namespace tarvello::word {

DocumentEngineFactory::DocumentEngineFactory(platform::Clipboard& clipboard)
    : clipboard_(clipboard)
{}

std::unique_ptr<platform::WordApplication> DocumentEngineFactory::Create()
{
    return std::make_unique<DocumentEngine>(clipboard_, cache_);
}

} // namespace tarvello::word
