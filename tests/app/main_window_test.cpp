// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/file_list_widget.h"
#include "app/main_window.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"
#include "support/word_processor.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace tarvello {
namespace {

using platform::MousePointer;
using testing::FakePlatform;
using testing::TempDir;

// One window on a fake platform, with a word processor that shares the fake's clipboard.
class MainWindowTest : public ::testing::Test {
protected:
    // Each test gets its own empty program folder, so hand-pointer and skin files exist only where
    // a test writes them.
    MainWindowTest() { fake.environment.programFolder = programFolder.Path(); }

    void Load()
    {
        form.Form_Load();
        form.show();
    }

    // Reads the first column of each top-level row, so tests can compare what the view shows with
    // the list's own entries.
    std::vector<std::string> ShownRows()
    {
        std::vector<std::string> rows;
        rows.reserve(static_cast<size_t>(form.ListView1().topLevelItemCount()));
        for (int i = 0; i < form.ListView1().topLevelItemCount(); ++i) {
            rows.push_back(form.ListView1().topLevelItem(i)->text(0).toStdString());
        }
        return rows;
    }

    // Appends through the file list, not the view, so the view has to follow on its own.
    void Fill(std::initializer_list<const char*> paths)
    {
        for (const char* p : paths) {
            form.Files().Append(p);
        }
    }

    // Declaration order is construction order: the program folder exists before the constructor
    // points the fake at it, the word processor needs the fake's clipboard, and the form needs
    // both.
    TempDir programFolder;
    FakePlatform fake;
    testing::WordProcessor word{fake.clipboard};
    Form1 form{fake.platform, word.route};
};

TEST_F(MainWindowTest, LoadsWithTheDesignedLayoutCaptionAndColumn)
{
    Load();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Tarvello"));
    // The list's parent is the client area; the menu bar sits above it, so the parent has exactly
    // the designed size.
    EXPECT_EQ(form.ListView1().parentWidget()->size(), QSize(536, 322)); // the client area below the menu bar
    EXPECT_EQ(form.ListView1().geometry(), QRect(8, 8, 457, 169));
    EXPECT_EQ(form.PushButton(4).geometry(), QRect(472, 8, 56, 80));
    EXPECT_EQ(form.PushButton(2).geometry(), QRect(8, 252, 520, 27));
    EXPECT_EQ(form.ProgressBar1().geometry(), QRect(8, 286, 520, 27));
    EXPECT_EQ(form.PushButton(3).text(), QStringLiteral("Add All HTML File(s) In Folder"));
    EXPECT_EQ(form.PushButton(8).text(), QStringLiteral("Load Sample/Example Files"));
    EXPECT_EQ(form.ListView1().headerItem()->text(0), QStringLiteral("HTML File(s)"));
    EXPECT_EQ(form.ListView1().columnWidth(0), 433);
    EXPECT_EQ(form.ListView1().toolTip(), QString::fromLatin1(FileListWidget::ToolTipText));
    EXPECT_TRUE(form.ListView1().font().bold());
    EXPECT_DOUBLE_EQ(form.PushButton(1).font().pointSizeF(), 11.25);
    // No skin file beside the program: no skin, the built-in colours stay.
    EXPECT_TRUE(form.styleSheet().isEmpty());
    EXPECT_FALSE(form.HasHandPointer());
}

TEST_F(MainWindowTest, ClearListFailureShowsTheExactReport)
{
    Load();
    Fill({"/a.htm"});
    form.Files().SetLocked(true); // a running join makes Clear fail
    form.PushButton(7).click();
    ASSERT_EQ(fake.messageBox.shown.size(), 1u);
    const auto& shown = fake.messageBox.shown[0];
    EXPECT_EQ(shown.title, "Application Error");
    EXPECT_EQ(shown.icon, platform::MessageIcon::Exclamation);
    EXPECT_EQ(shown.buttons, platform::MessageButtons::Ok);
    // The prompt is the error text, then the handler's name and line on a line of its own, then a
    // support request after two carriage returns.
    EXPECT_EQ(shown.prompt, "The list cannot change while its files are being joined.\r\n"
                            "in Quimble11/7/2013.Form1.PushButton7_Click at line 100\r\r"
                            "Please email screenshot of this message to support@tarvello.app");
    EXPECT_EQ(form.Files().Count(), 1);
}

TEST_F(MainWindowTest, ClearListEmptiesTheListAndIsQuietWhenEmpty)
{
    Load();
    // Clearing an empty list is silent too.
    form.PushButton(7).click();
    Fill({"/a.htm", "/b.htm"});
    form.PushButton(7).click();
    EXPECT_EQ(form.Files().Count(), 0);
    EXPECT_TRUE(ShownRows().empty());
    EXPECT_TRUE(fake.messageBox.shown.empty());
}

TEST_F(MainWindowTest, DeleteWithAnyModifiersRemovesTheSelectedEntry)
{
    Load();
    QTest::keyClick(&form.ListView1(), Qt::Key_Delete); // empty list: nothing
    Fill({"/a.htm", "/b.htm", "/c.htm", "/d.htm"});
    QTest::keyClick(&form.ListView1(), Qt::Key_Delete); // nothing selected: nothing
    EXPECT_EQ(form.Files().Count(), 4);
    // List positions count from 1: selecting 2 removes the second entry, /b.htm.
    form.Files().Select(2);
    QTest::keyClick(&form.ListView1(), Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(ShownRows(), (std::vector<std::string>{"/a.htm", "/c.htm", "/d.htm"}));
    form.Files().Select(1);
    QTest::keyClick(&form.ListView1(), Qt::Key_Delete, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(form.Files().Entries(), (std::vector<std::string>{"/c.htm", "/d.htm"}));
    QTest::keyClick(&form.ListView1(), Qt::Key_A); // other keys are the list's own
    EXPECT_EQ(form.Files().Count(), 2);
    EXPECT_TRUE(fake.messageBox.shown.empty());
}

TEST_F(MainWindowTest, DoubleClickRemovesTheRowClickedAndSelectingFollowsTheView)
{
    Load();
    Fill({"/a.htm", "/b.htm", "/c.htm"});
    QWidget* viewport = form.ListView1().viewport();
    const QRect row = form.ListView1().visualItemRect(form.ListView1().topLevelItem(1));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, row.center());
    // The view's row 1 is the list's entry 2, since the list counts from 1.
    EXPECT_EQ(form.Files().SelectedIndex(), 2);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, row.center());
    EXPECT_EQ(ShownRows(), (std::vector<std::string>{"/a.htm", "/c.htm"}));
    EXPECT_EQ(form.Files().Entries(), (std::vector<std::string>{"/a.htm", "/c.htm"}));
    form.Files().Deselect();
    form.ListView1_DblClick(); // nothing selected: nothing, silently
    EXPECT_EQ(form.Files().Count(), 2);
    EXPECT_TRUE(fake.messageBox.shown.empty());
}

TEST_F(MainWindowTest, ScreenOrderIsTheListOrder)
{
    Load();
    // Duplicates are allowed; after inserting, rewriting and removing by position, the view still
    // shows the list in its order.
    Fill({"/x/1.htm", "/x/2.htm", "/x/1.htm"});
    form.Files().InsertAt(2, "/y/3.htm");
    form.Files().SetText(4, "/z/4.htm");
    form.Files().RemoveAt(1);
    EXPECT_EQ(ShownRows(), form.Files().Entries());
}

TEST_F(MainWindowTest, PointerRulesNeverReplaceTheBusyPointer)
{
    Load();
    // Moving over a button asks for the custom hand pointer; with no hand image beside the program
    // the widget shows the arrow.
    form.PushButton_MouseMove();
    EXPECT_EQ(form.Pointer(), MousePointer::Custom);
    EXPECT_EQ(form.cursor().shape(), Qt::ArrowCursor); // no hand image: the standard arrow
    // Moving over the form goes back to the default pointer.
    form.Form_MouseMove();
    EXPECT_EQ(form.Pointer(), MousePointer::Default);
    // While busy, none of the move handlers may replace the wait cursor.
    form.SetPointer(MousePointer::Busy);
    form.PushButton_MouseMove();
    form.Form_MouseMove();
    form.ListView1_MouseMove(5, 5);
    EXPECT_EQ(form.Pointer(), MousePointer::Busy);
    EXPECT_EQ(form.cursor().shape(), Qt::WaitCursor);
    form.SetPointer(MousePointer::Default);
    // A real mouse-move event on a button reaches the same rule as calling the handler directly.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&form.PushButton(1), &move);
    EXPECT_EQ(form.Pointer(), MousePointer::Custom);
}

TEST_F(MainWindowTest, HandPointerComesFromTheFileBesideTheProgram)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    image.save(QString::fromStdString(programFolder / "hand.ico"), "ICO");
    std::string bytes = testing::ReadFile(programFolder / "hand.ico");
    bytes[2] = 2; // a cursor file
    // Bytes 10 and 12 are the low bytes of the hotspot's x and y, the same bytes the artwork test
    // reads, so the cursor's hotspot becomes (5, 1).
    bytes[10] = 5;
    bytes[12] = 1;
    programFolder.Write("HAND-M.CUR", bytes);
    Load();
    ASSERT_TRUE(form.HasHandPointer());
    form.PushButton_MouseMove();
    EXPECT_EQ(form.cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(form.cursor().hotSpot(), QPoint(5, 1));
}

TEST_F(MainWindowTest, SkinBesideTheProgramIsApplied)
{
    // The file's text becomes the window's style sheet unchanged.
    programFolder.Write("x/o.cjs", "QPushButton { color: #123456; }");
    Load();
    EXPECT_EQ(form.styleSheet(), QStringLiteral("QPushButton { color: #123456; }"));
}

// Sends a drag over the list and, when the list accepts it, the drop; returns whether it was accepted.
bool DragAndDrop(QWidget* viewport, QMimeData& data)
{
    // A real drag sends enter then move; the view decides on the move, and only an accepted move
    // is followed by a drop.
    const QPoint at(20, 20);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    if (!move.isAccepted()) {
        return false;
    }
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    return true;
}

TEST_F(MainWindowTest, DroppedFilesAndFoldersAreAppendedInDropOrder)
{
    Load();
    TempDir files;
    // A file dropped by name is taken although its name starts with ~ and it is not HTML, while
    // inside a dropped folder ~skip.htm is left out and sub/c.doc is taken.
    const auto loose = files.Write("loose/~b.txt", "x");
    files.Write("tree/a.htm", "a");
    files.Write("tree/~skip.htm", "s");
    files.Write("tree/sub/c.doc", "c");
    Fill({"/first.htm"});
    // With the first entry selected, dropped files still go to the end of the list, in the order
    // dropped.
    form.Files().Select(1);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(loose)),
                  QUrl::fromLocalFile(QString::fromStdString(files / "tree") + QStringLiteral("/"))});
    ASSERT_TRUE(DragAndDrop(form.ListView1().viewport(), data));
    EXPECT_EQ(form.Files().Entries(),
              (std::vector<std::string>{"/first.htm", loose, files / "tree/a.htm", files / "tree/sub/c.doc"}));
    EXPECT_EQ(ShownRows(), form.Files().Entries());
    // The pointer is back to the default once the drop is done.
    EXPECT_EQ(form.Pointer(), MousePointer::Default);
    EXPECT_TRUE(fake.messageBox.shown.empty());
}

TEST_F(MainWindowTest, DragsWithoutFilesAreRefused)
{
    Load();
    // Plain text and a web address are refused, even when they look like a path or an HTML file.
    QMimeData text;
    text.setText(QStringLiteral("/etc/passwd"));
    EXPECT_FALSE(DragAndDrop(form.ListView1().viewport(), text));
    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.org/a.htm"))});
    EXPECT_FALSE(DragAndDrop(form.ListView1().viewport(), web));
    EXPECT_EQ(form.Files().Count(), 0);
}

TEST_F(MainWindowTest, MoveButtonsAndDraggingReorderTheList)
{
    Load();
    Fill({"A", "B", "C", "D"});
    // With A, B, C, D and C (entry 3) selected, Move Up gives A, C, B, D and the selection follows
    // C to entry 2; Move Down puts it back.
    form.Files().Select(3);
    form.PushButton(4).click();
    EXPECT_EQ(ShownRows(), (std::vector<std::string>{"A", "C", "B", "D"}));
    EXPECT_EQ(form.Files().SelectedIndex(), 2);
    form.PushButton(5).click();
    EXPECT_EQ(ShownRows(), (std::vector<std::string>{"A", "B", "C", "D"}));

    // Press on row 1 and move straight onto row 4: the two exchange places.
    QWidget* viewport = form.ListView1().viewport();
    auto rowCenter = [&](int row) {
        return form.ListView1().visualItemRect(form.ListView1().topLevelItem(row)).center();
    };
    QTest::mousePress(viewport, Qt::LeftButton, {}, rowCenter(0));
    // The move carries the held left button in its buttons, as during a drag, with no button of
    // its own changing.
    QMouseEvent move(QEvent::MouseMove, QPointF(rowCenter(3)), viewport->mapToGlobal(QPointF(rowCenter(3))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, rowCenter(3));
    // A and D exchange places, B and C stay, and the selection follows A to entry 4; the drag is
    // over after the release.
    EXPECT_EQ(ShownRows(), (std::vector<std::string>{"D", "B", "C", "A"}));
    EXPECT_EQ(form.Files().SelectedIndex(), 4);
    EXPECT_FALSE(form.Drag().Dragging());
}

TEST_F(MainWindowTest, ClosingEndsTheProgramWithoutAQuestion)
{
    Load();
    Fill({"/a.htm"});
    form.close();
    // Closing ends the event loop exactly once and asks nothing, even with files in the list.
    EXPECT_EQ(fake.eventLoop.endProgramCalls, 1);
    EXPECT_TRUE(fake.messageBox.shown.empty());
}

QAction& Item(QWidget& window, const char* name)
{
    // Menu actions are found by object name; a missing one fails the test with that name.
    auto* action = window.findChild<QAction*>(QString::fromLatin1(name));
    EXPECT_NE(action, nullptr) << name;
    return *action;
}

TEST_F(MainWindowTest, MenuBarSitsAboveTheDesignedControls)
{
    Load();
    const int bar = form.MenuBar1().height();
    EXPECT_GT(bar, 10);
    // The window is the designed client area plus the menu bar, and every control is shifted down
    // by the bar's height.
    EXPECT_EQ(form.size(), QSize(536, 322 + bar));
    EXPECT_EQ(form.ListView1().mapTo(&form, QPoint(0, 0)), QPoint(8, 8 + bar));
    QStringList menus;
    for (QAction* menu : form.MenuBar1().actions()) {
        menus << menu->text();
    }
    EXPECT_EQ(menus, (QStringList{QStringLiteral("&File"), QStringLiteral("&Edit"), QStringLiteral("&Join"),
                                  QStringLiteral("&Help")}));
    EXPECT_EQ(form.PushButton(4).accessibleName(), QStringLiteral("Move Up"));
    EXPECT_EQ(form.PushButton(5).accessibleName(), QStringLiteral("Move Down"));
}

TEST_F(MainWindowTest, EveryShortcutRunsItsButtonsHandler)
{
    Load();
    // Window shortcuts fire only in the active window, so the test waits for activation first.
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(&form, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(fake.fileDialog.opened.size(), 1u); // "Add HTM/HTML File(s)"
    QTest::keyClick(&form, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(fake.inputBox.asked.size(), 1u); // "Add All HTML File(s) In Folder" asks for the extension
    // Ctrl+J on an empty list runs the join handler, which reports that no files were added.
    QTest::keyClick(&form, Qt::Key_J, Qt::ControlModifier);
    ASSERT_EQ(fake.messageBox.shown.size(), 1u);
    EXPECT_EQ(fake.messageBox.shown[0].prompt, "No files added.");

    Fill({"A", "B", "C"});
    form.Files().Select(2);
    form.PushButton(1).setFocus();
    // Alt+Up pressed on a button moves the selected entry up, B above A, and hands focus to the
    // list.
    QTest::keyClick(&form.PushButton(1), Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(ShownRows(), (std::vector<std::string>{"B", "A", "C"}));
    EXPECT_TRUE(form.ListView1().hasFocus()); // as the button gives it
    QTest::keyClick(&form.ListView1(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(ShownRows(), (std::vector<std::string>{"A", "B", "C"}));
    QTest::keyClick(&form.ListView1(), Qt::Key_Delete); // one entry, not one per handler
    EXPECT_EQ(ShownRows(), (std::vector<std::string>{"A", "C"}));
    form.PushButton(1).setFocus();
    QTest::keyClick(&form.PushButton(1), Qt::Key_Delete);
    EXPECT_EQ(ShownRows(), (std::vector<std::string>{"A"}));

    Item(form, "mnuAbout").trigger();
    ASSERT_EQ(fake.messageBox.shown.size(), 2u);
    EXPECT_EQ(fake.messageBox.shown[1].title, "About Tarvello");
    // The About box names the program's version and ICU.
    EXPECT_NE(fake.messageBox.shown[1].prompt.find(TARVELLO_VERSION), std::string::npos);
    EXPECT_NE(fake.messageBox.shown[1].prompt.find("ICU"), std::string::npos);
    // Ctrl+Q ends the program through the event loop.
    QTest::keyClick(&form, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(fake.eventLoop.endProgramCalls, 1);
}

TEST_F(MainWindowTest, SortAndReverseFromTheMenuAreRefusedWhileAJobReadsTheList)
{
    Load();
    Fill({"/d/page-10.htm", "/d/page-9.htm", "/c/Page-1.htm"});
    Item(form, "mnuSortByName").trigger();
    // Sorting by name puts page-9 before page-10, so runs of digits compare by number, and Page-1
    // comes first; Reverse then flips the order.
    EXPECT_EQ(ShownRows(), (std::vector<std::string>{"/c/Page-1.htm", "/d/page-9.htm", "/d/page-10.htm"}));
    Item(form, "mnuReverseOrder").trigger();
    EXPECT_EQ(ShownRows(), (std::vector<std::string>{"/d/page-10.htm", "/d/page-9.htm", "/c/Page-1.htm"}));
    // A locked list refuses sorting: the order stays and the error report names the sort handler.
    form.Files().SetLocked(true);
    Item(form, "mnuSortByName").trigger();
    EXPECT_EQ(form.Files().PathAt(1), "/d/page-10.htm");
    ASSERT_EQ(fake.messageBox.shown.size(), 1u);
    EXPECT_NE(fake.messageBox.shown[0].prompt.find("Form1.SortByName_Click at line 100"), std::string::npos);
}

TEST_F(MainWindowTest, JoinOptionsComeFromTheSettingsAndTheUsersChoiceIsKept)
{
    // A stored "1" turns page breaks on at load; keep-look, with no stored value, starts off.
    fake.settings.values["Veltrane/Tarvello/PageBreaks"] = "1";
    Load();
    EXPECT_TRUE(Item(form, "mnuPageBreaks").isChecked());
    EXPECT_TRUE(form.JoinOptions().pageBreaks);
    EXPECT_FALSE(form.JoinOptions().keepLook);
    Item(form, "mnuKeepLook").trigger();
    Item(form, "mnuPageBreaks").trigger();
    EXPECT_TRUE(form.JoinOptions().keepLook);
    EXPECT_FALSE(form.JoinOptions().pageBreaks);
    // Each toggle writes its option at once as "1" or "0".
    EXPECT_EQ(fake.settings.values["Veltrane/Tarvello/KeepLook"], "1");
    EXPECT_EQ(fake.settings.values["Veltrane/Tarvello/PageBreaks"], "0");
    EXPECT_EQ(fake.settings.values.count("Veltrane/Tarvello/Embed"), 0u); // only what the user chose
}

TEST_F(MainWindowTest, TheListsContextMenuHoldsTheSameItemsAndEndsAPressDrag)
{
    Load();
    Fill({"A", "B"});
    const QList<QAction*> items = form.ListView1Menu().actions();
    // The context menu holds the same action objects as the menus, so each item runs the same
    // handler.
    for (const char* name : {"mnuAddFiles", "mnuMoveUp", "mnuRemove", "mnuSortByName", "mnuStartJoining"}) {
        EXPECT_TRUE(items.contains(&Item(form, name))) << name;
    }
    // The right button goes down on an entry and the menu opens; the menu takes the button-up.
    QWidget* viewport = form.ListView1().viewport();
    const QPoint row = form.ListView1().visualItemRect(form.ListView1().topLevelItem(0)).center();
    // A right press on a row followed by the context menu must leave no drag started: moving the
    // mouse afterwards leaves the order alone.
    QTest::mousePress(viewport, Qt::RightButton, {}, row);
    form.ListView1_ContextMenu(row);
    EXPECT_FALSE(form.Drag().Dragging());
    form.ListView1Menu().close();
    form.ListView1_MouseMove(row.x(), row.y() + 20);
    EXPECT_EQ(ShownRows(), (std::vector<std::string>{"A", "B"}));
}

} // namespace
} // namespace tarvello
