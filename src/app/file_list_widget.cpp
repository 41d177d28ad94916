// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/file_list_widget.h"

#include "filelist/file_list.h"
#include "platform/qt/qt_strings.h"
#include "platform/qt/twips.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace tarvello {

// Sets up a flat, single-column, single-selection list and registers itself with the FileList,
// which then calls the FileListView methods below to keep the rows in step. Tree rows count from
// 0, while the list counts from 1 and uses 0 for no entry.
FileListWidget::FileListWidget(FileList& fileList, QWidget* parent)
    : QTreeWidget(parent)
    , fileList_(fileList)
{
    setObjectName(QStringLiteral("ListView1"));
    setColumnCount(1);
    setHeaderLabels({QString()});
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Names are never cut short with an ellipsis. With per-pixel horizontal scrolling and a column
    // that does not stretch, a long path runs past the edge and is reached by scrolling or by
    // widening the column.
    setTextElideMode(Qt::ElideNone);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    header()->setSectionsMovable(false);
    setToolTip(QString::fromLatin1(ToolTipText));
    setDragEnabled(false); // a press-and-move reorders; it never drags entries out of the list
    // An item view receives drops on its viewport, so the viewport must accept them as well as the
    // widget.
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    // Without tracking, mouseMoveEvent fires only while a button is held, and MouseMove would not
    // report plain hovering.
    setMouseTracking(true);

    // A selection made in the view is passed on to the list. TakeSelectionFromView and
    // SelectionChanged together keep that change from bouncing back.
    connect(this, &QTreeWidget::itemSelectionChanged, this, &FileListWidget::TakeSelectionFromView);
    fileList_.SetView(this);
}

FileListWidget::~FileListWidget()
{
    fileList_.SetView(nullptr);
}

void FileListWidget::AddColumn(const QString& heading, int widthTwips)
{
    setHeaderLabels({heading});
    setColumnWidth(0, Pixels(widthTwips));
}

void FileListWidget::EntriesInserted(int position, int count)
{
    QList<QTreeWidgetItem*> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        auto* item = new QTreeWidgetItem; // owned by the tree once inserted
        // The list already holds the new entries, so their paths are read from it; position + i is
        // the list's 1-based number.
        item->setText(0, qt::PathToQString(fileList_.PathAt(position + i)));
        items.append(item);
    }
    // Blocked so that no selection signal raised while rows go in reaches TakeSelectionFromView
    // and rewrites the list's selection.
    const QSignalBlocker blocker(this);
    // Entries inserted at list position 1 go in before tree row 0.
    insertTopLevelItems(position - 1, items);
}

void FileListWidget::EntriesRemoved(int position, int count)
{
    const QSignalBlocker blocker(this);
    // Removing every row goes through one clear() instead of taking the rows off one by one.
    if (position == 1 && count == topLevelItemCount()) {
        clear();
        return;
    }
    for (int i = 0; i < count; ++i) {
        // The index stays fixed because each removal moves the following rows up. Position 3 with
        // count 2 takes row 2 twice: first the old third entry, then the old fourth.
        delete takeTopLevelItem(position - 1);
    }
}

void FileListWidget::EntryChanged(int position)
{
    // A position past the last row gives no item and is ignored.
    if (QTreeWidgetItem* item = topLevelItem(position - 1)) {
        item->setText(0, qt::PathToQString(fileList_.PathAt(position)));
    }
}

void FileListWidget::EntriesRearranged(int count)
{
    // One repaint for the whole list rather than a change signal per row, which the view handles slowly on long
    // lists (50,000 rearranged rows: 0.35 s row by row, 0.10 s at once).
    {
        // Blocking the model's signals suppresses the per-row change notices; the viewport update
        // after the block repaints everything once.
        const QSignalBlocker blocker(model());
        // Rows keep their items, and only their texts are rewritten from the list in its new
        // order. The topLevelItemCount bound keeps a count larger than the view within range.
        for (int i = 0; i < count && i < topLevelItemCount(); ++i) {
            topLevelItem(i)->setText(0, qt::PathToQString(fileList_.PathAt(i + 1)));
        }
    }
    viewport()->update();
}

void FileListWidget::SelectionChanged(int position)
{
    // Set while TakeSelectionFromView hands the view's selection to the list, so the list's echo
    // of that same change stops here.
    if (syncing_) {
        return;
    }
    const QSignalBlocker blocker(this);
    // Position 0 means no entry is selected, so the view drops both its selection and its current
    // row.
    if (position == 0) {
        clearSelection();
        setCurrentItem(nullptr);
        return;
    }
    QTreeWidgetItem* item = topLevelItem(position - 1);
    setCurrentItem(item);
    item->setSelected(true);
}

void FileListWidget::EnsureVisible(int position)
{
    if (QTreeWidgetItem* item = topLevelItem(position - 1)) {
        scrollToItem(item, QAbstractItemView::EnsureVisible);
    }
}

int FileListWidget::HitTest(int x, int y)
{
    QTreeWidgetItem* item = itemAt(x, y);
    // Maps a point to the list's numbering. The third row gives index 2 and returns 3; empty space
    // below the rows returns 0.
    return item != nullptr ? indexOfTopLevelItem(item) + 1 : 0;
}

void FileListWidget::TakeSelectionFromView()
{
    // Raised around the calls into the list, so the list's SelectionChanged callback returns at
    // once instead of reselecting in the view.
    syncing_ = true;
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (selected.isEmpty()) {
        fileList_.Deselect();
    } else {
        // With single selection, the first selected row is the only one.
        fileList_.Select(indexOfTopLevelItem(selected.front()) + 1);
    }
    syncing_ = false;
}

void FileListWidget::keyPressEvent(QKeyEvent* event)
{
    Q_EMIT KeyDown(event->key(), event->modifiers());
    // Delete is kept from the tree's own key handling; acting on it is left to whoever receives
    // KeyDown.
    if (event->key() != Qt::Key_Delete) {
        QTreeWidget::keyPressEvent(event);
    }
}

void FileListWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeWidget::mouseDoubleClickEvent(event);
    Q_EMIT DblClick();
}

void FileListWidget::mousePressEvent(QMouseEvent* event)
{
    // The base handler selects the pressed row before the signals go out, so listeners already see
    // the new selection.
    QTreeWidget::mousePressEvent(event);
    if (itemAt(event->position().toPoint()) != nullptr) {
        // ItemClick is emitted only when the press lands on a row; MouseDown is emitted for every
        // press.
        Q_EMIT ItemClick();
    }
    Q_EMIT MouseDown();
}

void FileListWidget::mouseMoveEvent(QMouseEvent* event)
{
    // With a button held the list would drag-select; moving a held entry is the main window's business.
    if (event->buttons() == Qt::NoButton) {
        QTreeWidget::mouseMoveEvent(event);
    }
    const QPoint at = event->position().toPoint();
    // Every move is reported, with or without a button held.
    Q_EMIT MouseMove(at.x(), at.y());
}

void FileListWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeWidget::mouseReleaseEvent(event);
    Q_EMIT MouseUp();
}

bool FileListWidget::CarriesFiles(const QMimeData* mime) const
{
    // A missing callback allows drops. A callback that answers false, absent data, or data without
    // URLs refuses them.
    if ((dropAllowed_ && !dropAllowed_()) || mime == nullptr || !mime->hasUrls()) {
        return false;
    }
    // One local file among the URLs is enough; a drag carrying only web links is refused.
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile()) {
            return true;
        }
    }
    return false;
}

void FileListWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (CarriesFiles(event->mimeData())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void FileListWidget::dragMoveEvent(QDragMoveEvent* event)
{
    if (CarriesFiles(event->mimeData())) {
        event->acceptProposedAction();
    } else {
        // The ignore action makes the pointer show that nothing can be dropped here.
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
}

void FileListWidget::dropEvent(QDropEvent* event)
{
    if (!CarriesFiles(event->mimeData())) {
        event->ignore();
        return;
    }
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            QString path = url.toLocalFile();
            // A folder keeps no trailing separator, except the root folder itself.
            while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
                path.chop(1);
            }
            paths.push_back(qt::PathToStdString(path));
        }
    }
    event->acceptProposedAction();
    Q_EMIT FilesDropped(paths);
}

} // namespace tarvello
