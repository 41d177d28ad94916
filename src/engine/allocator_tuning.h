// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace tarvello::engine {

// Tunes the C library's allocator for parsing page after page: each parse builds its tree in memory of its
// own and frees it at the end, and by default the allocator hands freed memory back to the system at once,
// so that the next page takes it again at the cost of a page fault every 4 KB (a fifth of the job's time
// on small pages, measured). Up to 8 MB of freed memory per arena is kept for reuse; blocks of 8 MB and
// more still come from the system and go back to it when freed. Call once, before any thread starts.
void TuneAllocatorForParsing();

} // namespace tarvello::engine
