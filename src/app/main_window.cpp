#include "app/main_window.h"

#include "app/file_list_widget.h"
#include "app/home_page.h"
#include "app/icon_button.h"
#include "app/skin.h"
#include "app/splash_window.h"
#include "core/handler_steps.h"
#include "core/shared_procedures.h"
#include "filelist/add_files.h"
#include "filelist/add_folder.h"
#include "filelist/drop_files.h"
#include "filelist/load_samples.h"
#include "filelist/reorder.h"
#include "join/start_joining.h"
#include "platform/qt/fonts.h"
#include "platform/qt/pointer_image.h"
#include "platform/qt/qt_strings.h"
#include "platform/qt/twips.h"
#include "platform/qt/window_procedures.h"
#include "preview/preview_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QEvent>
#include <QIcon>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include <stdexcept>

namespace tarvello {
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
    setFixedSize(Pixels(8040), Pixels(4830));
    CreateControls();
    CreateOptionActions();
    ConnectHandlers();
}

namespace {

constexpr const char* SettingsApplication = "Veltrane";
constexpr const char* SettingsSection = "Tarvello";

} // namespace

void Form1::CreateOptionActions()
{
    auto option = [&](const QString& caption, bool join::JoinOptions::*member, const char* key) {
        auto* action = new QAction(caption, this);
        action->setCheckable(true);
        const bool on = platform_.settings.GetSetting(SettingsApplication, SettingsSection, key, "0") == "1";
        joinOptions_.*member = on;
        action->setChecked(on);
        connect(action, &QAction::toggled, this,
                [this, member, key](bool checked) { SetJoinOption(member, key, checked); });
        addAction(action);
        return action;
    };
    keepLookAction_ = option(QStringLiteral("Keep Each File's Look"), &join::JoinOptions::keepLook, "KeepLook");
    embedAction_ = option(QStringLiteral("Embed Pictures and Styles"), &join::JoinOptions::embed, "Embed");
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void Form1::SetJoinOption(bool join::JoinOptions::*option, const char* key, bool on)
{
    joinOptions_.*option = on;
    platform_.settings.SaveSetting(SettingsApplication, SettingsSection, key, on ? "1" : "0");
}

Form1::~Form1() = default;

void Form1::CreateControls()
{
    listView1_ = new FileListWidget(fileList_, this);
    listView1_->setGeometry(TwipsRect(120, 120, 6855, 2535));
    listView1_->setFont(ArialBold(9));

    const QFont buttonFont = ArialBold(11.25);
    auto makeButton = [&](const char* name, const QString& caption, QRect geometry) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(QString::fromLatin1(name));
        button->setGeometry(geometry);
        button->setFont(buttonFont);
        return button;
    };
    auto makeIconButton = [&](const char* name, const QString& caption, const QString& icon, QRect geometry) {
        auto* button = new IconButton(caption, QIcon(icon), this);
        button->setObjectName(QString::fromLatin1(name));
        button->setGeometry(geometry);
        button->setFont(buttonFont);
        return button;
    };
    pushButton4_ = makeIconButton("PushButton4", QStringLiteral("Move Up"),
                                  QStringLiteral(":/tarvello/icons/move-up.png"), TwipsRect(7080, 120, 840, 1200));
    pushButton5_ = makeIconButton("PushButton5", QStringLiteral("Move Down"),
                                  QStringLiteral(":/tarvello/icons/move-down.png"), TwipsRect(7080, 1440, 840, 1200));
    pushButton1_ = makeButton("PushButton1", QStringLiteral("Add HTM/HTML File(s)"), TwipsRect(120, 2760, 3840, 405));
    pushButton3_ =
        makeButton("PushButton3", QStringLiteral("Add All HTML File(s) In Folder"), TwipsRect(4080, 2760, 3840, 405));
    pushButton7_ = makeButton("PushButton7", QStringLiteral("Clear List"), TwipsRect(120, 3270, 3840, 405));
    pushButton8_ =
        makeButton("PushButton8", QStringLiteral("Load Sample/Example Files"), TwipsRect(4080, 3270, 3840, 405));
    pushButton2_ = makeButton("PushButton2", QStringLiteral("Start Joining"), TwipsRect(120, 3780, 7800, 405));

    progressBar1_ = new QProgressBar(this);
    progressBar1_->setObjectName(QStringLiteral("ProgressBar1"));
    progressBar1_->setGeometry(TwipsRect(120, 4290, 7800, 405));
    progressBar1_->setRange(0, 100);
    progressBar1_->setValue(0);
    progressBar1_->setTextVisible(false);

    // Tab order as designed: the list, then Move Up, Move Down, the two adding buttons, Start Joining, Clear
    // List and the samples.
    QWidget* order[] = {listView1_,   pushButton4_, pushButton5_, pushButton1_,
                        pushButton3_, pushButton2_, pushButton7_, pushButton8_};
    for (size_t i = 0; i + 1 < std::size(order); ++i) {
        setTabOrder(order[i], order[i + 1]);
    }
    pointer_ = new FormPointer(*this);
    pointer_->WatchButtons(
        {pushButton1_, pushButton2_, pushButton3_, pushButton4_, pushButton5_, pushButton7_, pushButton8_},
        [this] { PushButton_MouseMove(); });
    pointer_->WatchSurface([this] { Form_MouseMove(); });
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
    listView1_->SetDropAllowed([this] { return !running_.Active(); });
    connect(listView1_, &FileListWidget::KeyDown, this, [this](int key) { ListView1_KeyDown(key); });
    connect(listView1_, &FileListWidget::DblClick, this, &Form1::ListView1_DblClick);
    connect(listView1_, &FileListWidget::MouseMove, this, &Form1::ListView1_MouseMove);
}

QPushButton& Form1::PushButton(int number)
{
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
    if (FileExists(programFolder + "/HAND-M.CUR")) {
        pointer_->SetCustomImage(LoadPointerImage(programFolder + "/HAND-M.CUR"));
    }
    HomePageChance(platform_.random, platform_.shell);
    splash_ = new Splash(platform_, this);
    splash_->SplashShow();
    listView1_->AddColumn(QStringLiteral("HTML File(s)"), 6500);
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
    if (!dragPointer) {
        listView1_->setCursor(Qt::ArrowCursor);
        return;
    }
    // Read once, at the first entry click, not at every click.
    if (!dragPointer_) {
        const auto image = LoadPointerImage(platform_.environment.ProgramFolder() + "/drag.ico");
        dragPointer_ = image ? *image : QCursor(Qt::DragMoveCursor);
    }
    listView1_->setCursor(*dragPointer_);
}

void Form1::PushButton4_Click()
{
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

void Form1::SetText3(const std::string& text)
{
    LoadedPreviewWindow().SetText3(text);
}

std::string Form1::Text3()
{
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
    HandlerSteps steps(reporter_, "Form1", "PushButton7_Click", FailurePolicy::ReportAndGoOn);
    steps.Run(100, [&] { fileList_.Clear(); });
}

void Form1::ListView1_KeyDown(int key)
{
    if (key != Qt::Key_Delete) {
        return;
    }
    HandlerSteps steps("Form1", "ListView1_KeyDown");
    steps.Run(100, [&] { fileList_.RemoveSelected(); });
}

void Form1::ListView1_DblClick()
{
    HandlerSteps steps("Form1", "ListView1_DblClick");
    steps.Run(100, [&] { fileList_.RemoveSelected(); });
}

void Form1::Form_Unload()
{
    platform_.eventLoop.EndProgram();
}

void Form1::closeEvent(QCloseEvent* event)
{
    event->accept();
    Form_Unload();
}

} // namespace tarvello
