// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The MyHTML declarations this library uses. MyHTML's api.h and its internal headers declare the same
// types twice, so only the internal headers are included, and only from our .cpp files.
#include <myhtml/myhtml.h>
#include <myhtml/tree.h>
