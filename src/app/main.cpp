// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/command_line.h"
#include "app/main_window.h"
#include "engine/allocator_tuning.h"
#include "join/word_procedures.h"
#include "platform/qt/qt_platform.h"
#include "preview/browser_engine_start.h"
#include "word/document_engine_factory.h"

#include <QApplication>
#include <QIcon>

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> Arguments(int argc, char* argv[])
{
    return {argv + std::min(argc, 1), argv + argc};
}

std::string CurrentFolder()
{
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) {
            return "/";
        }
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

// --help and --version are answered before Qt starts, so they need no display.
int Answer(const tarvello::CommandLine& commandLine)
{
    using Action = tarvello::CommandLine::Action;
    switch (commandLine.action) {
    case Action::Help:
        std::cout << tarvello::CommandLineHelp;
        return 0;
    case Action::Version:
        std::cout << "tarvello " << TARVELLO_VERSION << "\n";
        return 0;
    case Action::BadUsage:
        std::cerr << "tarvello: " << commandLine.problem << "\nTry 'tarvello --help'.\n";
        return 2;
    case Action::Run:
        break;
    }
    return -1;
}

} // namespace

int main(int argc, char* argv[])
{
    tarvello::engine::TuneAllocatorForParsing();
    const std::string currentFolder = CurrentFolder();
    if (const auto early = tarvello::ParseCommandLine(Arguments(argc, argv), currentFolder);
        early.action == tarvello::CommandLine::Action::Help || early.action == tarvello::CommandLine::Action::Version) {
        return Answer(early);
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvello"));
    QApplication::setApplicationVersion(QStringLiteral(TARVELLO_VERSION));
    QApplication::setOrganizationName(QStringLiteral("Veltrane"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tarvello/tarvello.png")));
    // Lets the desktop match the windows to the menu entry and its icon.
    QApplication::setDesktopFileName(QStringLiteral("app.tarvello.Tarvello"));

    // Qt has taken its own options (-platform, -style...) out of argv; the rest is ours.
    const auto commandLine = tarvello::ParseCommandLine(Arguments(argc, argv), currentFolder);
    if (commandLine.action != tarvello::CommandLine::Action::Run) {
        return Answer(commandLine);
    }

    tarvello::qt::QtPlatform platform;
    // The word processor of the Word route copies to and pastes from the desktop's clipboard.
    tarvello::word::DocumentEngineFactory wordProcessor(platform.Get().clipboard);
    tarvello::Form1* mainWindow = nullptr;
    tarvello::join::WordProcedures word(wordProcessor, [&mainWindow] {
        if (mainWindow != nullptr) {
            mainWindow->SetPointer(tarvello::platform::MousePointer::Busy);
        }
    });
    tarvello::Form1 form1(platform.Get(), word);
    mainWindow = &form1;
    form1.Form_Load();
    form1.OpenStartupPaths(commandLine.paths);
    form1.show();
    tarvello::StartBrowserEngineSoon(application);
    return QApplication::exec();
}
