// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

// The module that prints tarvello-join's PDFs: the preview's browser engine on the offscreen platform.

#include "cli/pdf_printer.h"
#include "pdf/offscreen_pdf.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

// Copies at most errorSize - 1 bytes and a NUL, so a 2000-byte reason in a 1024-byte buffer keeps
// its first 1023 bytes; with errorSize 0 nothing is written. Returns 1, so callers return it
// directly.
int Fail(const std::string& reason, char* error, std::size_t errorSize)
{
    if (errorSize > 0) {
        const std::size_t length = std::min(reason.size(), errorSize - 1);
        std::copy_n(reason.data(), length, error);
        error[length] = '\0';
    }
    return 1;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int
tarvello_print_to_pdf(const char* htmlPath, const char* program,
                      void (*write)(void* context, const char* data, std::size_t size), void* context,
                      void (*progress)(int printed, int pieces), char* error, std::size_t errorSize)
{
    // A platform already named in the environment is kept; the variable must be set before the
    // application object is built.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    // This is checked before any Qt set-up.
    if (::geteuid() == 0 && std::getenv("QTWEBENGINE_DISABLE_SANDBOX") == nullptr) {
        return Fail("The browser engine's sandbox does not run as root; to make a PDF as root anyway, set "
                    "QTWEBENGINE_DISABLE_SANDBOX=1.",
                    error, errorSize);
    }
    // The engine's own notes (its graphics set-up, the pages' console) are not the user's business; what
    // fails is reported by the caller.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        // Only fatal messages reach standard error; every other message is dropped.
        if (type == QtFatalMsg) {
            std::cerr << "tarvello-join: " << message.toStdString() << "\n";
        }
    });
    // Qt's browser engine needs shared OpenGL contexts set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    int argc = 1;
    std::string name = program;
    // The application keeps argc and argv for its lifetime, so both are locals that outlive it.
    char* argv[] = {name.data(), nullptr};
    QGuiApplication application(argc, argv);
    try {
        const QByteArray pdf =
            tarvello::pdf::PdfOfHtmlFile(htmlPath, std::chrono::minutes(10), [progress](int printed, int pieces) {
                if (progress != nullptr) {
                    progress(printed, pieces);
                }
            });
        // The whole PDF goes to write in one call.
        write(context, pdf.constData(), static_cast<std::size_t>(pdf.size()));
    } catch (const std::exception& failure) {
        return Fail(failure.what(), error, errorSize);
    }
    return 0;
}
