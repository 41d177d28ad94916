// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/file_dialog.h"
#include "platform/folder_chooser.h"
#include "platform/input_box.h"
#include "platform/message_box.h"

#include <QString>

namespace tarvello::qt {

// The title used when a message box or input box is given an empty title.
inline constexpr const char* ApplicationTitle = "Tarvello";

// Turns "HTML Files (*.htm;*.html)|*.htm;*.html|All Files (*.*)|*.*|" into Qt's
// "HTML Files (*.htm *.html);;All Files (*)".
QString QtFilter(const std::string& filter);

// Maps the platform's button and icon choices onto a QMessageBox.
class QtMessageBox final : public platform::MessageBox {
public:
    platform::MessageAnswer Show(const std::string& prompt, platform::MessageButtons buttons,
                                 platform::MessageIcon icon, const std::string& title) override;
};

// Wraps QInputDialog::getText, turning a cancel into "".
class QtInputBox final : public platform::InputBox {
public:
    std::string Ask(const std::string& prompt, const std::string& title, const std::string& defaultAnswer) override;
};

// Maps the "Description|patterns|" filter form onto Qt's dialogs via QtFilter.
class QtFileDialog final : public platform::FileDialog {
public:
    std::string ShowOpen(const std::string& title, const std::string& filter) override;
    std::string ShowSave(const std::string& title, const std::string& filter) override;
};

// Shows only folders and returns "" when cancelled.
class QtFolderChooser final : public platform::FolderChooser {
public:
    std::string Browse(const std::string& prompt) override;
};

} // namespace tarvello::qt
