// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "filelist/file_list_view.h"

#include <QTreeWidget>

#include <functional>
#include <string>
#include <vector>

namespace tarvello {

class FileList;

// ListView1: shows the FileList in one column "HTML File(s)" and turns the user's keys, clicks, pointer moves
// and file drops into signals for the main window. The list is the model; this widget only shows it.
class FileListWidget final : public QTreeWidget, public FileListView {
    Q_OBJECT

public:
    static constexpr const char* ToolTipText =
        "Double-click item to remove it. Move bar to right and out of window to reveal full names.";

    FileListWidget(FileList& fileList, QWidget* parent);
    ~FileListWidget() override;
    Q_DISABLE_COPY_MOVE(FileListWidget)

    // Adds the one column with its heading and width in twips.
    void AddColumn(const QString& heading, int widthTwips);

    // Asked during every file drag: while it answers false (a long operation runs) the drag shows the
    // no-drop effect.
    void SetDropAllowed(std::function<bool()> allowed) { dropAllowed_ = std::move(allowed); }

    // FileListView
    void EntriesInserted(int position, int count) override;
    void EntriesRemoved(int position, int count) override;
    void EntryChanged(int position) override;
    void EntriesRearranged(int count) override;
    void SelectionChanged(int position) override;
    void EnsureVisible(int position) override;
    int HitTest(int x, int y) override;

Q_SIGNALS:
    void KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void DblClick();
    void ItemClick();
    void MouseDown();
    void MouseMove(int x, int y);
    void MouseUp();
    void FilesDropped(const std::vector<std::string>& paths);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void TakeSelectionFromView();
    bool CarriesFiles(const QMimeData* mime) const;

    FileList& fileList_;
    bool syncing_ = false;
    std::function<bool()> dropAllowed_;
};

} // namespace tarvello
