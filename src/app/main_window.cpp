// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/main_window.h"

#include "app/about.h"
#include "app/file_list_widget.h"
#include "app/home_page.h"
#include "app/icon_button.h"
#include "app/join_option_settings.h"
#include "app/skin.h"
#include "app/splash_window.h"
#include "core/handler_steps.h"
#include "core/shared_procedures.h"
#include "filelist/add_files.h"
#include "filelist/add_folder.h"
#include "filelist/drop_files.h"
#include "filelist/load_samples.h"
#include "filelist/natural_path_order.h"
#include "filelist/reorder.h"
#include "join/start_joining.h"
#include "platform/qt/fonts.h"
#include "platform/qt/pointer_image.h"
#include "platform/qt/qt_strings.h"
#include "platform/qt/twips.h"
#include "platform/qt/window_procedures.h"
#include "preview/preview_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QIcon>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include <stdexcept>

namespace tarvello {
// Builds the window in three steps whose order matters. The menus come first, because
// CreateControls places the surface below the menu bar by its height. Then come the controls, and
// then the connections, which need every control to exist. Skin, settings and splash wait for
// Form_Load.
Form1::Form1(platform::Platform& platform, join::WordRoute& word, QWidget* parent)
    : QWidget(parent)
    , platform_(platform)
    , reporter_(platform.messageBox)
    , context_{fileList_, platform_, reporter_, *this, running_}
    , drag_(
          fileList_, platform.cursor,
          ListDrag::Hooks{[this](bool dragPointer) { SetListDragPointer(dragPointer); }, [this] { Form_MouseMove(); }})
    , word_(word)
{
    setObjectName(QStringLiteral("Form1"));
    setFont(ArialBold(9));
    CreateMenus();
    CreateControls();
    ConnectHandlers();
}

Form1::~Form1() = default;

void Form1::CreateControls()
{
    // The menu bar (made first, so its height is known) sits above the designed client area; the controls keep their
    // designed places on a surface of their own below it, and the window grows by the bar's height.
    const int barHeight = menuBar1_->sizeHint().height();
    // All sizes are designed in twips and converted to pixels. The designed area is 8040 twips
    // wide and 4830 tall below the bar.
    menuBar1_->setGeometry(0, 0, Pixels(8040), barHeight);
    surface_ = new QWidget(this);
    surface_->setObjectName(QStringLiteral("Surface"));
    surface_->setGeometry(0, barHeight, Pixels(8040), Pixels(4830));
    // A fixed size: the window cannot be resized, so the designed places never need a new layout.
    setFixedSize(Pixels(8040), Pixels(4830) + barHeight);

    listView1_ = new FileListWidget(fileList_, surface_);
    // The list spans 120 to 6975 across, leaving room for the arrow column at 7080 to 7920. It
    // ends at 2655, just above the first button row at 2760.
    listView1_->setGeometry(TwipsRect(120, 120, 6855, 2535));
    listView1_->setFont(ArialBold(9));

    const QFont buttonFont = ArialBold(11.25);
    // Both makers give each button its object name, its geometry and the shared bold font.
    auto makeButton = [&](const char* name, const QString& caption, QRect geometry) {
        auto* button = new QPushButton(caption, surface_);
        button->setObjectName(QString::fromLatin1(name));
        button->setGeometry(geometry);
        button->setFont(buttonFont);
        return button;
    };
    auto makeIconButton = [&](const char* name, const QString& caption, const QString& icon, QRect geometry) {
        auto* button = new IconButton(caption, QIcon(icon), surface_);
        button->setObjectName(QString::fromLatin1(name));
        button->setGeometry(geometry);
        button->setFont(buttonFont);
        return button;
    };
    // The arrow buttons stack in the right column: the first ends at 120 + 1200 = 1320, and the
    // second runs from 1440 to 2640.
    pushButton4_ = makeIconButton("PushButton4", QStringLiteral("Move Up"),
                                  QStringLiteral(":/tarvello/icons/move-up.png"), TwipsRect(7080, 120, 840, 1200));
    pushButton5_ = makeIconButton("PushButton5", QStringLiteral("Move Down"),
                                  QStringLiteral(":/tarvello/icons/move-down.png"), TwipsRect(7080, 1440, 840, 1200));
    // Screen readers say what the arrows mean, whether or not the caption fits beside the picture.
    pushButton4_->setAccessibleName(QStringLiteral("Move Up"));
    pushButton4_->setAccessibleDescription(QStringLiteral("Moves the selected file one place up (Alt+Up)"));
    pushButton5_->setAccessibleName(QStringLiteral("Move Down"));
    pushButton5_->setAccessibleDescription(QStringLiteral("Moves the selected file one place down (Alt+Down)"));
    // Button rows are 405 tall on a pitch of 510 (2760, 3270, 3780, 4290). Each half-width pair
    // sits at 120 and 4080 with a width of 3840, so the pair ends at 7920, leaving the same 120
    // margin as on the left.
    pushButton1_ = makeButton("PushButton1", QStringLiteral("Add HTM/HTML File(s)"), TwipsRect(120, 2760, 3840, 405));
    pushButton3_ =
        makeButton("PushButton3", QStringLiteral("Add All HTML File(s) In Folder"), TwipsRect(4080, 2760, 3840, 405));
    pushButton7_ = makeButton("PushButton7", QStringLiteral("Clear List"), TwipsRect(120, 3270, 3840, 405));
    pushButton8_ =
        makeButton("PushButton8", QStringLiteral("Load Sample/Example Files"), TwipsRect(4080, 3270, 3840, 405));
    pushButton2_ = makeButton("PushButton2", QStringLiteral("Start Joining"), TwipsRect(120, 3780, 7800, 405));

    progressBar1_ = new QProgressBar(surface_);
    progressBar1_->setObjectName(QStringLiteral("ProgressBar1"));
    progressBar1_->setGeometry(TwipsRect(120, 4290, 7800, 405));
    // The range 0 to 100 lets SetProgress pass a percentage straight through.
    progressBar1_->setRange(0, 100);
    progressBar1_->setValue(0);
    progressBar1_->setTextVisible(false);

    // Tab order as designed: the list, then Move Up, Move Down, the two adding buttons, Start Joining, Clear
    // List and the samples.
    QWidget* order[] = {listView1_,   pushButton4_, pushButton5_, pushButton1_,
                        pushButton3_, pushButton2_, pushButton7_, pushButton8_};
    // Each neighbouring pair is linked once: eight widgets give seven setTabOrder calls.
    for (size_t i = 0; i + 1 < std::size(order); ++i) {
        setTabOrder(order[i], order[i + 1]);
    }
    pointer_ = new FormPointer(*this);
    // Moves over any button report PushButton_MouseMove, and moves over the surface or the menu
    // bar report Form_MouseMove. The list is in neither set; its pointer is handled through
    // SetListDragPointer.
    pointer_->WatchButtons(
        {pushButton1_, pushButton2_, pushButton3_, pushButton4_, pushButton5_, pushButton7_, pushButton8_},
        [this] { PushButton_MouseMove(); });
    pointer_->WatchSurface({surface_, menuBar1_}, [this] { Form_MouseMove(); });
}

void Form1::CreateMenus()
{
    menuBar1_ = new QMenuBar(this);
    menuBar1_->setObjectName(QStringLiteral("MenuBar1"));
    menuBar1_->setFont(QApplication::font());
    // Each action is parented to the window and given an object name, which ShowListLocked uses to
    // find it again. The handler is either a member function or a lambda.
    auto item = [this](const char* name, const char* caption, const QKeySequence& shortcut, auto handler) {
        auto* action = new QAction(QString::fromUtf8(caption), this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(shortcut);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    QAction* addFiles =
        item("mnuAddFiles", "&Add HTM/HTML File(s)...", QKeySequence(Qt::CTRL | Qt::Key_O), &Form1::PushButton1_Click);
    QAction* addFolder = item("mnuAddFolder", "Add All HTML File(s) In &Folder...",
                              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), &Form1::PushButton3_Click);
    QAction* samples = item("mnuLoadSamples", "&Load Sample/Example Files", {}, &Form1::PushButton8_Click);
    QAction* quit = item("mnuQuit", "&Quit", QKeySequence(Qt::CTRL | Qt::Key_Q), &Form1::Form_Unload);
    QAction* moveUp = item("mnuMoveUp", "Move &Up", QKeySequence(Qt::ALT | Qt::Key_Up), &Form1::PushButton4_Click);
    QAction* moveDown =
        item("mnuMoveDown", "Move &Down", QKeySequence(Qt::ALT | Qt::Key_Down), &Form1::PushButton5_Click);
    // The Delete key of the list, wherever the focus is in the window.
    QAction* remove =
        item("mnuRemove", "&Remove", QKeySequence(Qt::Key_Delete), [this] { ListView1_KeyDown(Qt::Key_Delete); });
    QAction* clear = item("mnuClearList", "&Clear List", {}, &Form1::PushButton7_Click);
    QAction* sort = item("mnuSortByName", "&Sort by Name", {}, &Form1::SortByName_Click);
    QAction* reverse = item("mnuReverseOrder", "Re&verse Order", {}, &Form1::ReverseOrder_Click);
    QAction* join =
        item("mnuStartJoining", "&Start Joining", QKeySequence(Qt::CTRL | Qt::Key_J), &Form1::PushButton2_Click);
    QAction* about = item("mnuAbout", "&About Tarvello", {}, &Form1::About_Click);
    // The roles let Qt move About and Quit to where the platform expects them, such as the
    // application menu on macOS.
    about->setMenuRole(QAction::AboutRole);
    quit->setMenuRole(QAction::QuitRole);

    QMenu* file = menuBar1_->addMenu(QStringLiteral("&File"));
    file->addActions({addFiles, addFolder, samples});
    file->addSeparator();
    file->addAction(quit);
    QMenu* edit = menuBar1_->addMenu(QStringLiteral("&Edit"));
    edit->addActions({moveUp, moveDown, remove, clear});
    edit->addSeparator();
    edit->addActions({sort, reverse});
    QMenu* joinMenu = menuBar1_->addMenu(QStringLiteral("&Join"));
    joinMenu->addAction(join);
    joinMenu->addSeparator();
    // One checkable action is made per JoinOptionItems entry and pushed in the array's order, so
    // optionItems_[i] always belongs to JoinOptionItems[i].
    for (const JoinOptionItem& option : JoinOptionItems) {
        auto* check = new QAction(QString::fromUtf8(option.caption), this);
        // For example, the key "KeepLook" gives the name "mnuKeepLook".
        check->setObjectName(QStringLiteral("mnu") + QString::fromLatin1(option.key));
        check->setCheckable(true);
        // Only the user's choice is saved, not the state read from the settings.
        connect(check, &QAction::triggered, this, [this, &option](bool on) {
            joinOptions_.*option.flag = on;
            SaveJoinOption(platform_.settings, option, on);
        });
        joinMenu->addAction(check);
        optionItems_.push_back(check);
    }
    QMenu* help = menuBar1_->addMenu(QStringLiteral("&Help"));
    help->addAction(about);

    // The list's context menu: the commands that act on the list, the same items as in the menu bar.
    listView1Menu_ = new QMenu(this);
    listView1Menu_->setObjectName(QStringLiteral("ListView1Menu"));
    listView1Menu_->addActions({addFiles, addFolder, samples});
    listView1Menu_->addSeparator();
    listView1Menu_->addActions({moveUp, moveDown, remove, clear});
    listView1Menu_->addSeparator();
    listView1Menu_->addActions({sort, reverse});
    listView1Menu_->addSeparator();
    listView1Menu_->addAction(join);
}

void Form1::ConnectHandlers()
{
    connect(pushButton1_, &QPushButton::clicked, this, &Form1::PushButton1_Click);
    connect(pushButton2_, &QPushButton::clicked, this, &Form1::PushButton2_Click);
    connect(pushButton3_, &QPushButton::clicked, this, &Form1::PushButton3_Click);
    connect(pushButton7_, &QPushButton::clicked, this, &Form1::PushButton7_Click);
    connect(pushButton8_, &QPushButton::clicked, this, &Form1::PushButton8_Click);
    connect(listView1_, &FileListWidget::FilesDropped, this, &Form1::ListView1_OLEDragDrop);
    connect(pushButton4_, &QPushButton::clicked, this, &Form1::PushButton4_Click);
    connect(pushButton5_, &QPushButton::clicked, this, &Form1::PushButton5_Click);
    connect(listView1_, &FileListWidget::ItemClick, this, &Form1::ListView1_ItemClick);
    connect(listView1_, &FileListWidget::MouseDown, this, &Form1::ListView1_MouseDown);
    connect(listView1_, &FileListWidget::MouseUp, this, &Form1::ListView1_MouseUp);
    // Drops are refused while a job runs. The widget asks this each time a drag enters, moves or
    // drops.
    listView1_->SetDropAllowed([this] { return !running_.Active(); });
    // The modifiers are dropped, because only the key matters to ListView1_KeyDown.
    connect(listView1_, &FileListWidget::KeyDown, this, [this](int key) { ListView1_KeyDown(key); });
    connect(listView1_, &FileListWidget::DblClick, this, &Form1::ListView1_DblClick);
    connect(listView1_, &FileListWidget::MouseMove, this, &Form1::ListView1_MouseMove);
    // With the custom policy, the list emits its request with a position in viewport coordinates,
    // which ListView1_ContextMenu maps to the screen.
    listView1_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(listView1_, &FileListWidget::customContextMenuRequested, this, &Form1::ListView1_ContextMenu);
    connect(listView1_, &FileListWidget::ListLocked, this, &Form1::ShowListLocked);
}

// While a join reads the list, every command that would change it (or start another job) is refused without
// a word; greyed, the buttons say so before they are pressed.
void Form1::ShowListLocked(bool locked)
{
    for (QPushButton* button :
         {pushButton1_, pushButton2_, pushButton3_, pushButton4_, pushButton5_, pushButton7_, pushButton8_}) {
        button->setEnabled(!locked);
    }
    // These names must match those given in CreateMenus; a name with no match is skipped. About,
    // Quit and the join option checks stay enabled.
    for (const char* name : {"mnuAddFiles", "mnuAddFolder", "mnuLoadSamples", "mnuMoveUp", "mnuMoveDown", "mnuRemove",
                             "mnuClearList", "mnuSortByName", "mnuReverseOrder", "mnuStartJoining"}) {
        if (auto* action = findChild<QAction*>(QString::fromLatin1(name))) {
            action->setEnabled(!locked);
        }
    }
}

QPushButton& Form1::PushButton(int number)
{
    // Maps the designed button numbers to their widgets. There is no button 6, so 6, like any
    // number outside 1 to 8, throws std::out_of_range.
    switch (number) {
    case 1:
        return *pushButton1_;
    case 2:
        return *pushButton2_;
    case 3:
        return *pushButton3_;
    case 4:
        return *pushButton4_;
    case 5:
        return *pushButton5_;
    case 7:
        return *pushButton7_;
    case 8:
        return *pushButton8_;
    default:
        throw std::out_of_range("Form1 has no PushButton" + std::to_string(number) + ".");
    }
}

void Form1::Form_Load()
{
    const std::string programFolder = platform_.environment.ProgramFolder();
    ApplySkin(*this, programFolder);
    CenterForm(*this);
    setWindowTitle(QStringLiteral("Tarvello"));
    setWindowIcon(QIcon(QStringLiteral(":/tarvello/tarvello.png")));
    // SetCustomImage is called only when the pointer file is in the program folder.
    if (FileExists(programFolder + "/HAND-M.CUR")) {
        pointer_->SetCustomImage(LoadPointerImage(programFolder + "/HAND-M.CUR"));
    }
    // The result is not used; loading goes on whether or not the page opened.
    HomePageChance(platform_.random, platform_.shell);
    splash_ = new Splash(platform_, this);
    splash_->SplashShow();
    // 6500 twips leaves the column slightly narrower than the 6855-twip list.
    listView1_->AddColumn(QStringLiteral("HTML File(s)"), 6500);
    // Starts from default options and overwrites each flag named in JoinOptionItems with its saved
    // value. SetJoinOptions then brings the menu checks into step.
    join::JoinOptions remembered;
    for (const JoinOptionItem& option : JoinOptionItems) {
        remembered.*option.flag = LoadJoinOption(platform_.settings, option);
    }
    SetJoinOptions(remembered);
}

void Form1::SetJoinOptions(const join::JoinOptions& options)
{
    joinOptions_ = options;
    // optionItems_[i] was made from JoinOptionItems[i] in CreateMenus, so the same index reads the
    // matching flag.
    for (std::size_t i = 0; i < optionItems_.size(); ++i) {
        optionItems_[i]->setChecked(joinOptions_.*JoinOptionItems[i].flag);
    }
}

void Form1::SetPointer(platform::MousePointer pointer)
{
    pointer_->Set(pointer);
}

void Form1::PushButton_MouseMove()
{
    pointer_->OverButton();
}

void Form1::Form_MouseMove()
{
    pointer_->OverSurface();
}

void Form1::ListView1_ItemClick()
{
    drag_.ItemClick();
}

void Form1::ListView1_MouseDown()
{
    drag_.MouseDown();
}

void Form1::ListView1_MouseMove(int x, int y)
{
    drag_.MouseMove(x, y);
}

void Form1::ListView1_MouseUp()
{
    drag_.MouseUp();
}

void Form1::SetListDragPointer(bool dragPointer)
{
    // Without the drag pointer the list shows the window's own pointer, so a busy window is busy over the
    // list too; nor does a click during a long operation replace the busy pointer there.
    if (!dragPointer || Pointer() == platform::MousePointer::Busy) {
        listView1_->unsetCursor();
        return;
    }
    // Read once, at the first entry click, not at every click.
    if (!dragPointer_) {
        const auto image = LoadPointerImage(platform_.environment.ProgramFolder() + "/drag.ico");
        // The result is cached in dragPointer_, including the fallback, so a missing or unreadable
        // file is not looked for again.
        dragPointer_ = image ? *image : QCursor(Qt::DragMoveCursor);
    }
    listView1_->setCursor(*dragPointer_);
}

void Form1::PushButton4_Click()
{
    // MoveUp receives a callback that puts the keyboard focus back on the list.
    MoveUp(fileList_, [this] { listView1_->setFocus(); });
}

void Form1::PushButton5_Click()
{
    MoveDown(fileList_, [this] { listView1_->setFocus(); });
}

void Form1::PushButton1_Click()
{
    AddFiles(context_);
}

void Form1::PushButton2_Click()
{
    join::StartJoining(context_, word_, *this, joinOptions_);
}

Form2& Form1::LoadedPreviewWindow()
{
    // The preview window is created and loaded on first use only. Every later call, including each
    // text accessor below, reuses the same one.
    if (!form2_) {
        form2_ = std::make_unique<Form2>(platform_, *this);
        form2_->Form_Load();
    }
    return *form2_;
}

void Form1::SetProgress(int percent)
{
    progressBar1_->setValue(percent);
}

void Form1::SetText3(std::string text)
{
    LoadedPreviewWindow().SetText3(std::move(text));
}

const std::string& Form1::Text3()
{
    // The reference points into the preview window, which lives as long as form2_ holds it.
    return LoadedPreviewWindow().Text3();
}

void Form1::SetText2(const std::string& text)
{
    LoadedPreviewWindow().SetText2(text);
}

void Form1::SetDocumentFolder(const std::string& folder)
{
    LoadedPreviewWindow().SetDocumentFolder(folder);
}

void Form1::ShowPreviewWindow()
{
    LoadedPreviewWindow().show();
}

void Form1::HideMainWindow()
{
    hide();
}

void Form1::PushButton3_Click()
{
    AddAllFilesInFolder(context_);
}

void Form1::PushButton8_Click()
{
    LoadSamples(context_);
}

void Form1::ListView1_OLEDragDrop(const std::vector<std::string>& paths)
{
    DropPaths(context_, paths);
}

void Form1::PushButton7_Click()
{
    if (fileList_.Locked()) {
        return; // a join reads the list: refused without a word, as every change is while it runs
    }
    HandlerSteps steps(reporter_, "Form1", "PushButton7_Click", FailurePolicy::ReportAndGoOn);
    steps.Run(100, [&] { fileList_.Clear(); });
}

void Form1::ListView1_KeyDown(int key)
{
    // Both the list's KeyDown signal and the Remove menu item arrive here. Any key but Delete, or
    // a locked list, does nothing.
    if (key != Qt::Key_Delete || fileList_.Locked()) {
        return;
    }
    HandlerSteps steps("Form1", "ListView1_KeyDown");
    steps.Run(100, [&] { fileList_.RemoveSelected(); });
}

void Form1::ListView1_DblClick()
{
    if (fileList_.Locked()) {
        return;
    }
    HandlerSteps steps("Form1", "ListView1_DblClick");
    // A double-click removes the selected entry, as the list's tool tip tells the user; the press
    // before it has already selected the row.
    steps.Run(100, [&] { fileList_.RemoveSelected(); });
}

void Form1::SortByName_Click()
{
    if (fileList_.Locked()) {
        return; // refused without a word while a join reads the list, like every other change
    }
    HandlerSteps steps(reporter_, "Form1", "SortByName_Click", FailurePolicy::ReportAndGoOn);
    steps.Run(100, [&] {
        // The collation of the user's locale (LC_COLLATE), numbers by value, letter case ignored.
        fileList_.SortByName(NaturalPathOrder(qt::ToStdString(QLocale::system().collation().name())));
    });
}

void Form1::ReverseOrder_Click()
{
    if (fileList_.Locked()) {
        return;
    }
    HandlerSteps steps(reporter_, "Form1", "ReverseOrder_Click", FailurePolicy::ReportAndGoOn);
    steps.Run(100, [&] { fileList_.Reverse(); });
}

void Form1::About_Click()
{
    ShowAbout(platform_.messageBox);
}

void Form1::ListView1_ContextMenu(const QPoint& at)
{
    // The menu takes the button-up that would have ended a drag begun by the press that opened it, so the drag
    // ends here; otherwise the next pointer move over the list would move entries.
    ListView1_MouseUp();
    // The position comes in viewport coordinates, so it is mapped from the viewport, not from the
    // list widget.
    listView1Menu_->popup(listView1_->viewport()->mapToGlobal(at));
}

void Form1::OpenStartupPaths(const std::vector<std::string>& paths)
{
    // Paths given on the command line are added through the same context as the other add
    // commands.
    AddStartupPaths(context_, paths);
}

void Form1::Form_Unload()
{
    platform_.eventLoop.EndProgram();
}

void Form1::closeEvent(QCloseEvent* event)
{
    event->accept();
    // Closing the window takes the same way out as Quit.
    Form_Unload();
}

} // namespace tarvello
