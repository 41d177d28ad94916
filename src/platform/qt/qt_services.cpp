// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/qt_services.h"

#include "platform/qt/qt_strings.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMimeData>
#include <QSettings>
#include <QTime>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace tarvello::qt {

bool QtShell::OpenUrl(const std::string& url)
{
    // Returns whether the desktop accepted the URL, not whether the page loaded.
    return QDesktopServices::openUrl(QUrl(ToQString(url)));
}

bool QtShell::OpenFolder(const std::string& folder)
{
    // fromLocalFile turns the path into a file URL, so spaces and '#' in folder names survive.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(PathToQString(folder)));
}

void QtEventLoop::DoEvents()
{
    QCoreApplication::processEvents();
}

void QtEventLoop::DoEventsAndWait(double seconds)
{
    // Handles events as they come for that long, sleeping in between.
    QEventLoop loop;
    // Runs a nested loop until the timer quits it, at least 1 ms. For example, 0.0004 seconds
    // truncates to 0 and becomes 1.
    QTimer::singleShot(std::max(1, static_cast<int>(seconds * 1000)), &loop, &QEventLoop::quit);
    loop.exec();
}

void QtEventLoop::EndProgram()
{
    // Handlers may be waiting inside an event loop of their own; ending the process is the only way to stop
    // at once. Settings are written when saved, so nothing is lost that should be kept.
    std::fflush(nullptr);
    // std::_Exit skips atexit handlers and static destructors and need not flush streams, hence
    // the fflush of every C stream first.
    std::_Exit(0);
}

double SteadyClock::Seconds()
{
    using namespace std::chrono;
    // Counts from an unspecified epoch, so only differences between two readings mean anything.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void TimeSeededRandom::Randomize()
{
    // Seeds with milliseconds since midnight, so two calls in the same millisecond give the same
    // sequence.
    engine_.seed(static_cast<std::mt19937::result_type>(QTime::currentTime().msecsSinceStartOfDay()));
}

double TimeSeededRandom::Rnd()
{
    // Uniform in [0, 1).
    return std::uniform_real_distribution<double>(0.0, 1.0)(engine_);
}

int QtCursorPosition::ScreenY()
{
    // Global screen coordinates, not relative to any window.
    return QCursor::pos().y();
}

void QtClipboard::Clear()
{
    QGuiApplication::clipboard()->clear();
}

void QtClipboard::SetHtml(const std::string& html, const std::string& text)
{
    auto* data = new QMimeData; // the clipboard takes ownership
    data->setHtml(ToQString(html));
    data->setText(ToQString(text));
    // Replaces whatever the clipboard held before.
    QGuiApplication::clipboard()->setMimeData(data);
}

std::string QtClipboard::Html()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr && data->hasHtml() ? ToStdString(data->html()) : std::string();
}

std::string QtEnvironment::ProgramFolder()
{
    return PathToStdString(QCoreApplication::applicationDirPath());
}

std::optional<std::string> QtEnvironment::Variable(const std::string& name)
{
    const char* value = std::getenv(name.c_str());
    // A variable that is set but empty gives "", not nothing.
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

std::string QtSettingsStore::GetSetting(const std::string& application, const std::string& section,
                                        const std::string& key, const std::string& defaultValue)
{
    // The caller's application name is passed as Qt's organization, with "Tarvello" as Qt's
    // application name. Both methods must build the key this way to find the same store.
    QSettings settings(ToQString(application), QStringLiteral("Tarvello"));
    settings.beginGroup(ToQString(section));
    return ToStdString(settings.value(ToQString(key), ToQString(defaultValue)).toString());
}

void QtSettingsStore::SaveSetting(const std::string& application, const std::string& section, const std::string& key,
                                  const std::string& value)
{
    QSettings settings(ToQString(application), QStringLiteral("Tarvello"));
    settings.beginGroup(ToQString(section));
    settings.setValue(ToQString(key), ToQString(value));
    settings.endGroup();
    // Writes to storage at once rather than on destruction, which EndProgram's immediate exit
    // relies on.
    settings.sync();
}

} // namespace tarvello::qt
