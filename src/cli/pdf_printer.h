// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>

// tarvello-join prints PDFs through a module of its own (tarvello-pdf.so), loaded only when a PDF is asked
// for, so that joining HTML never starts the browser engine or even loads its libraries.

extern "C" {
// Prints the HTML file with the preview's browser engine and hands the PDF to write(context, data, size);
// returns 0. On failure it copies the reason (ending in a NUL) into error and returns 1. program is argv[0].
// progress (when not null) is told after each piece a large document is printed in.
using TarvelloPrintToPdf = int (*)(const char* htmlPath, const char* program,
                                   void (*write)(void* context, const char* data, std::size_t size), void* context,
                                   void (*progress)(int printed, int pieces), char* error, std::size_t errorSize);
}

inline constexpr const char* PrintToPdfSymbol = "tarvello_print_to_pdf";
inline constexpr const char* PdfModuleFile = "tarvello-pdf.so";
