// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>

#include <functional>
#include <memory>
#include <vector>

class QWebEnginePage;

namespace tarvello::pdf {

// How a document too large to print at once is printed: a piece at a time, each piece a run of the body's
// blocks with the rest hidden, and the pieces' PDFs joined into one.
struct PieceOptions {
    // The most one piece may hold, counted as its elements plus its characters / 64. The browser engine keeps
    // the layout of everything it prints in one heap of fixed size; a 35 MB document of about 700,000
    // elements overruns it (measured). That heap also holds the whole document and what earlier pieces left
    // behind: pieces of 150,000 ran a 44 MB document of 950,000 elements out of it once in two runs.
    long long budget = 100'000;
    // Whether the rest of the document is hidden in print only (for a page that someone sees) or everywhere
    // (for a page of its own, where this also spares laying the rest out for the screen).
    bool hideOnScreenToo = false;
};

// What a print has printed so far. Handed to PrintPageToPdf again once the page has loaded its document anew
// (after the page's process ended, say), the new print goes on from the piece the old one was printing, when
// the document plans into as many pieces as before; else it starts over. Starting a print on it makes an
// older print on it stop without a word: the older one never calls its done again.
struct PiecesPrinted {
    int pieces = 0;               // the pieces in all, once planned
    std::vector<QByteArray> pdfs; // the pieces printed, in order
    int print = 0;                // counts the prints started on it; only the newest goes on
};

// The number of pieces PrintPageToPdf would print the page's document in, handed to counted on the page's
// thread; the document stays as it is.
void CountPdfPieces(QWebEnginePage& page, std::function<void(int pieces)> counted, PieceOptions options = {});

// Prints what a page shows on PdfPageLayout's pages, with the document's title as the PDF's title, and hands
// the PDF to done on the page's thread (an empty one when the engine made none or the pieces could not be
// joined). Links to places inside the document stay links in the PDF. A document within one piece's budget is
// printed as it is; a larger one in pieces, each starting a new page: where the document starts a new page
// anyway when one is near, else after the block that fills the piece. progress is told after each piece
// (pieces printed, pieces in all). The page must live until done has run; the page's document is as it was
// once done runs. What is printed is kept in `printed`, which may be shared with an earlier print (above).
void PrintPageToPdf(QWebEnginePage& page, std::function<void(const QByteArray&)> done,
                    std::function<void(int printed, int pieces)> progress = {}, PieceOptions options = {},
                    std::shared_ptr<PiecesPrinted> printed = std::make_shared<PiecesPrinted>());

} // namespace tarvello::pdf
