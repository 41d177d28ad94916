// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/qt_dialogs.h"

#include "platform/qt/qt_strings.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>

namespace tarvello::qt {
namespace {

// QApplication::activeWindow is null when no window of the program is active, and the dialog then
// has no parent.
QWidget* DialogParent()
{
    return QApplication::activeWindow();
}

QString TitleOrApplication(const std::string& title)
{
    return title.empty() ? QString::fromLatin1(ApplicationTitle) : ToQString(title);
}

} // namespace

// Reads the filter as description/pattern pairs, so the empty text after the trailing '|' has no
// partner and is dropped. The parenthesised part of a description is removed because the patterns
// are rebuilt from the next part. The check open > 0 keeps a description that starts with "(".
// Only a pattern list that is exactly "*.*" becomes "*", so files without an extension also show.
QString QtFilter(const std::string& filter)
{
    const QStringList parts = ToQString(filter).split(QLatin1Char('|'));
    QStringList choices;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        const qsizetype open = description.lastIndexOf(QLatin1Char('('));
        if (open > 0 && description.endsWith(QLatin1Char(')'))) {
            description = description.left(open).trimmed();
        }
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        if (patterns == QStringLiteral("*.*")) {
            patterns = QStringLiteral("*");
        }
        choices.append(description + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return choices.join(QStringLiteral(";;"));
}

platform::MessageAnswer QtMessageBox::Show(const std::string& prompt, platform::MessageButtons buttons,
                                           platform::MessageIcon icon, const std::string& title)
{
    QMessageBox box(icon == platform::MessageIcon::Exclamation ? QMessageBox::Warning : QMessageBox::NoIcon,
                    TitleOrApplication(title), DisplayText(prompt), QMessageBox::NoButton, DialogParent());
    // Enter picks Yes and Escape picks No.
    if (buttons == platform::MessageButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    const int answer = box.exec();
    // Any result other than Yes, including closing the box, counts as No. The Ok form always
    // answers Ok.
    if (buttons == platform::MessageButtons::YesNo) {
        return answer == QMessageBox::Yes ? platform::MessageAnswer::Yes : platform::MessageAnswer::No;
    }
    return platform::MessageAnswer::Ok;
}

std::string QtInputBox::Ask(const std::string& prompt, const std::string& title, const std::string& defaultAnswer)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(DialogParent(), TitleOrApplication(title), DisplayText(prompt),
                                                 QLineEdit::Normal, ToQString(defaultAnswer), &ok);
    // Cancelling and confirming an empty entry both give "".
    return ok ? ToStdString(answer) : std::string();
}

std::string QtFileDialog::ShowOpen(const std::string& title, const std::string& filter)
{
    const QStringList files =
        QFileDialog::getOpenFileNames(DialogParent(), ToQString(title), QString(), QtFilter(filter));
    if (files.isEmpty()) {
        return {};
    }
    if (files.size() == 1) {
        return PathToStdString(files.front());
    }
    // Several files: the folder, then each name, separated by NUL, as a multi-select result reads.
    std::string result = PathToStdString(QFileInfo(files.front()).absolutePath());
    for (const QString& file : files) {
        result.push_back('\0');
        result += PathToStdString(QFileInfo(file).fileName());
    }
    return result;
}

std::string QtFileDialog::ShowSave(const std::string& title, const std::string& filter)
{
    const QString file = QFileDialog::getSaveFileName(DialogParent(), ToQString(title), QString(), QtFilter(filter),
                                                      nullptr, QFileDialog::DontConfirmOverwrite);
    return PathToStdString(file);
}

std::string QtFolderChooser::Browse(const std::string& prompt)
{
    const QString folder =
        QFileDialog::getExistingDirectory(DialogParent(), ToQString(prompt), QString(), QFileDialog::ShowDirsOnly);
    return PathToStdString(folder);
}

} // namespace tarvello::qt
