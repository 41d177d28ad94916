// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>

#include <functional>

class QWebEnginePage;

namespace tarvello::pdf {

// Prints what a page shows on PdfPageLayout's pages, with the document's title as the PDF's title, and hands
// the PDF to done on the page's thread (an empty one when the engine made none). Links to places inside the
// document stay links in the PDF. The page must live until done has run.
void PrintPageToPdf(QWebEnginePage& page, std::function<void(const QByteArray&)> done);

} // namespace tarvello::pdf
