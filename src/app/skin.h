// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

class QWidget;

namespace tarvello {

// Applies the skin "x/o.cjs" beside the program when it is there as an ordinary file: the window and its
// labels, frames, check boxes and option buttons get the face colour first, then the skin (a Qt style sheet)
// is loaded onto the window. Without the file nothing changes. Returns true when a skin was applied.
bool ApplySkin(QWidget& window, const std::string& programFolder);

} // namespace tarvello
