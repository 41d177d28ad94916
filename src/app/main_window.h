// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/failure_report.h"
#include "core/main_window_context.h"
#include "core/running_operation.h"
#include "filelist/file_list.h"
#include "filelist/list_drag.h"
#include "join/join_options.h"
#include "join/join_windows.h"
#include "join/word_route.h"
#include "platform/platform.h"
#include "platform/qt/form_pointer.h"
#include "platform/window_pointer.h"

#include <QCursor>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QPoint;
class QProgressBar;
class QPushButton;

namespace tarvello {

class FileListWidget;
class Form2;
class Splash;

// The main window: the menu bar, and below it the file list, the buttons that fill, order and join it, and the
// progress bar. It owns its controls and turns their events into the handlers below; the work behind each
// handler lives with the list, the join or the preview. Every menu item runs the handler of its button, and
// the list's context menu holds the same items.
class Form1 final : public QWidget, public platform::WindowPointer, private join::JoinWindows {
    Q_OBJECT

public:
    // The word processor behind the Word route must outlive the window.
    Form1(platform::Platform& platform, join::WordRoute& word, QWidget* parent = nullptr);
    ~Form1() override;
    Q_DISABLE_COPY_MOVE(Form1)

    // The start-up sequence: skin, centring, caption, icon, hand pointer, home-page chance, splash, column.
    void Form_Load();

    void PushButton1_Click();
    void PushButton2_Click();
    void PushButton3_Click();
    void PushButton4_Click();
    void PushButton5_Click();
    void PushButton7_Click();
    void PushButton8_Click();
    void ListView1_OLEDragDrop(const std::vector<std::string>& paths);
    void ListView1_KeyDown(int key);
    void ListView1_DblClick();
    void PushButton_MouseMove();
    void Form_MouseMove();
    void ListView1_ItemClick();
    void ListView1_MouseDown();
    void ListView1_MouseMove(int x, int y);
    void ListView1_MouseUp();
    void Form_Unload();
    // Menu items without a button of their own.
    void SortByName_Click();
    void ReverseOrder_Click();
    void About_Click();
    // The list's context menu (right button or the menu key), at a point of the list's viewport.
    void ListView1_ContextMenu(const QPoint& at);
    // The files and folders named on the command line, added once the window has loaded.
    void OpenStartupPaths(const std::vector<std::string>& paths);

    // WindowPointer: 0 default arrow, 11 busy, 99 the hand image (the arrow when there is none).
    platform::MousePointer Pointer() const override { return pointer_->Get(); }
    void SetPointer(platform::MousePointer pointer) override;

    FileList& Files() { return fileList_; }
    MainWindowContext& Context() { return context_; }
    FileListWidget& ListView1() { return *listView1_; }
    QMenuBar& MenuBar1() { return *menuBar1_; }
    QMenu& ListView1Menu() { return *listView1Menu_; }
    QPushButton& PushButton(int number);
    QProgressBar& ProgressBar1() { return *progressBar1_; }
    bool HasHandPointer() const { return pointer_->HasCustomImage(); }
    ListDrag& Drag() { return drag_; }
    // The preview window, once the first join has made it.
    Form2* PreviewWindow() { return form2_.get(); }
    // What the next join does beyond appending every file's body: the "Join" menu's check items, remembered in
    // the settings (read by Form_Load, written when the user changes one).
    const join::JoinOptions& JoinOptions() const { return joinOptions_; }
    void SetJoinOptions(const join::JoinOptions& options);
    Splash& SplashWindow() { return *splash_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // JoinWindows: where a finished join goes.
    void SetProgress(int percent) override;
    void SetText3(std::string text) override;
    const std::string& Text3() override;
    void SetText2(const std::string& text) override;
    void ShowPreviewWindow() override;
    void SetDocumentFolder(const std::string& folder) override;
    void HideMainWindow() override;
    Form2& LoadedPreviewWindow();

    void CreateControls();
    void CreateMenus();
    void ConnectHandlers();
    void SetListDragPointer(bool dragPointer);
    void ShowListLocked(bool locked);

    platform::Platform& platform_;
    FileList fileList_;
    MessageBoxReporter reporter_;
    RunningOperation running_;
    MainWindowContext context_;
    FormPointer* pointer_ = nullptr;
    std::optional<QCursor> dragPointer_;
    ListDrag drag_;
    Splash* splash_ = nullptr;
    join::WordRoute& word_;
    join::JoinOptions joinOptions_;
    std::unique_ptr<Form2> form2_;

    QMenuBar* menuBar1_ = nullptr;
    QWidget* surface_ = nullptr; // holds the controls below the menu bar, in their designed geometry
    QMenu* listView1Menu_ = nullptr;
    std::vector<QAction*> optionItems_; // parallel to JoinOptionItems
    FileListWidget* listView1_ = nullptr;
    QPushButton* pushButton1_ = nullptr;
    QPushButton* pushButton2_ = nullptr;
    QPushButton* pushButton3_ = nullptr;
    QPushButton* pushButton4_ = nullptr;
    QPushButton* pushButton5_ = nullptr;
    QPushButton* pushButton7_ = nullptr;
    QPushButton* pushButton8_ = nullptr;
    QProgressBar* progressBar1_ = nullptr;
};

} // namespace tarvello
