// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace tarvello::pdf {

// One PDF of the pieces of a document that was printed a part at a time, their pages in order. Links
// inside the document work across the pieces: a link names its destination (the browser engine writes
// links to places in the document that way), and the named destinations of every piece are gathered in the
// joined PDF's table of them, the first piece's where two pieces name the same one. The joined PDF is
// titled `title` (unless it is empty). Pages that show nothing, or nothing but a coloured strip, are left out
// (the engine moves the bottom edge of a box that does not fit, such as a table's spacing below its last row
// or a box's padding and border, to a page of its own, which shows nothing else when a page break follows);
// a destination on one lands at the top of the next page.
// One piece is finished the same way. Throws std::runtime_error when a piece is not a PDF that can be read.
QByteArray JoinPdfPieces(const std::vector<QByteArray>& pieces, const QString& title);

} // namespace tarvello::pdf
