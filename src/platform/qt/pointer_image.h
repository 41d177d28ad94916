// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QCursor>

#include <optional>
#include <string>

namespace tarvello {

// Loads a pointer from a Windows cursor (.CUR) or icon (.ICO) file. Qt reads the picture but not a cursor's
// hotspot, which is stored in bytes 10 to 13 of the file (x, then y, little-endian); an icon's hotspot is
// its top left corner. Nothing when the file is missing or not a picture.
std::optional<QCursor> LoadPointerImage(const std::string& path);

} // namespace tarvello
