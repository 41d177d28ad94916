// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/allocator_tuning.h"

#include <malloc.h>

namespace tarvello::engine {

void TuneAllocatorForParsing()
{
    constexpr int Kept = 8 * 1024 * 1024;
    ::mallopt(M_TRIM_THRESHOLD, Kept);
    ::mallopt(M_MMAP_THRESHOLD, Kept);
}

} // namespace tarvello::engine
