// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/failure_report.h"
#include "platform/platform.h"
#include "platform/qt/form_pointer.h"
#include "platform/window_pointer.h"

#include <QCursor>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>

class QAction;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QWebEngineProfile;
class QWebEngineView;

namespace tarvello {

class TextBoxFiller;
class PrintCommands;

// The preview window: the joined document rendered above its text, below a menu bar. Each time a join shows it,
// the text is written to a fresh preview file in the temporary folder and the view opens that file. "Save
// Results" writes the text; "< Back" returns to the main window. The "File" menu runs the same two handlers,
// and holds "Export PDF..." and "Print..." between them.
class Form2 final : public QWidget, public platform::WindowPointer {
    Q_OBJECT

public:
    // The longest wait for the view to finish loading a preview.
    static constexpr double PreviewTimeLimitSeconds = 30.0;

    Form2(platform::Platform& platform, QWidget& mainWindow, QWidget* parent = nullptr);
    ~Form2() override;
    Q_DISABLE_COPY_MOVE(Form2)

    void Form_Load();
    void Form_Activate();
    void ShowPreview();
    void PushButton6_Click();
    void PushButton8_Click();
    void PushButton_MouseMove();
    void Form_MouseMove();
    void Form_Unload();

    platform::MousePointer Pointer() const override { return pointer_->Get(); }
    void SetPointer(platform::MousePointer pointer) override;

    QPlainTextEdit& Text2() { return *text2_; }
    // False while a long text is still being put into Text2 a slice at a time.
    bool Text2Complete() const;

    // The document text of Text2 exactly as a join put it there, or as the user has edited it since.
    // A text box would turn non-breaking spaces into spaces on the way out; the text a join gave is kept
    // as it was and used until the user changes it.
    void SetText2(const std::string& text);
    std::string Text2Text() const;
    // The same, without a copy when the box holds the text it was given: for a writer on another thread.
    std::shared_ptr<const std::string> Text2Snapshot() const;
    // Where the relative addresses of the document a join put in Text2 lead from (see JoinWindows).
    void SetDocumentFolder(const std::string& folder) { documentFolder_ = folder; }
    // The join's staging box, never shown. Its text is kept unchangeable, so that Text2 given this very
    // text shares it rather than copying tens of megabytes while the window waits.
    void SetText3(std::string text) { text3_ = std::make_shared<const std::string>(std::move(text)); }
    const std::string& Text3() const { return *text3_; }
    QWebEngineView& WebBrowser1() { return *webBrowser1_; }
    QPushButton& PushButton6() { return *pushButton6_; }
    QPushButton& PushButton8() { return *pushButton8_; }
    // "Export PDF..." and "Print...".
    PrintCommands& Printing() { return *printCommands_; }
    QMenuBar& MenuBar1() { return *menuBar1_; }
    // The "File" menu: "Save Results...", then a separator before "Back"; more commands on the document go in
    // before that separator.
    QMenu& FileMenu() { return *mnuFile_; }
    QAction& BackSeparator() { return *backSeparator_; }
    bool PreviewLoaded() const { return previewLoaded_; }
    // The preview file written last, "" before the first.
    const std::string& PreviewPath() const { return previewPath_; }
    bool Loaded() const { return loaded_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateControls();
    void CreateMenus();
    void WebBrowser1_DownloadComplete();

    platform::Platform& platform_;
    QWidget& mainWindow_;
    MessageBoxReporter reporter_;
    FormPointer* pointer_ = nullptr;
    bool previewLoaded_ = false;
    std::string documentFolder_;
    bool loaded_ = false;
    unsigned activation_ = 0; // counts the previews begun; a newer one ends the wait of an older one
    std::string previewPath_;

    QWebEngineProfile* profile_ = nullptr;
    QMenuBar* menuBar1_ = nullptr;
    QMenu* mnuFile_ = nullptr;
    QAction* backSeparator_ = nullptr;
    QWidget* surface_ = nullptr; // holds the controls below the menu bar, in their designed geometry
    QSplitter* splitter_ = nullptr;
    QWebEngineView* webBrowser1_ = nullptr;
    QPushButton* pushButton6_ = nullptr;
    QPushButton* pushButton8_ = nullptr;
    QPlainTextEdit* text2_ = nullptr;
    TextBoxFiller* text2Filler_ = nullptr;
    PrintCommands* printCommands_ = nullptr;
    std::shared_ptr<const std::string> text3_ = std::make_shared<const std::string>();
    // The text the box was given, shared with writers on other threads; what the box shows once edited.
    std::shared_ptr<const std::string> text2Exact_ = std::make_shared<const std::string>();
    bool text2Edited_ = true;
};

} // namespace tarvello
