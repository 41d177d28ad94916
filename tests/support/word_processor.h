// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "join/word_procedures.h"
#include "platform/clipboard.h"
#include "word/document_engine_factory.h"

namespace tarvello::testing {

// The program's own word processor behind the Word route, copying to and pasting from a given clipboard.
struct WordProcessor {
    explicit WordProcessor(platform::Clipboard& clipboard)
        : factory(clipboard)
    {}

    word::DocumentEngineFactory factory;
    join::WordProcedures route{factory, [] {}};
};

} // namespace tarvello::testing
