// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "pdf/page_to_pdf.h"

#include <QByteArray>

#include <chrono>
#include <functional>
#include <string>

namespace tarvello::pdf {

// Makes the PDF of an HTML file without a window, with the engine of the preview window: the file is loaded
// in an off-the-record page of its own (its scripts run, but may not read local files, as in the preview)
// and printed on PdfPageLayout's pages once it has loaded, in pieces when it is large (hidden on screen too,
// as nobody sees this page). Needs a QGuiApplication; the offscreen platform
// will do. Throws std::runtime_error with the reason when the file does not load within loadLimit, the
// engine's page process ends, or the engine makes no PDF.
QByteArray PdfOfHtmlFile(const std::string& htmlPath, std::chrono::milliseconds loadLimit,
                         std::function<void(int printed, int pieces)> progress = {},
                         PieceOptions pieces = {.hideOnScreenToo = true});

} // namespace tarvello::pdf
