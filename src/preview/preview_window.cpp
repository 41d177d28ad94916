// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "preview/preview_window.h"

#include "core/handler_steps.h"
#include "core/shared_procedures.h"
#include "core/temporary_folder.h"
#include "core/while_events_turn.h"
#include "core/wildcard.h"
#include "pdf/local_file_guard.h"
#include "platform/qt/fonts.h"
#include "platform/qt/pointer_image.h"
#include "platform/qt/qt_strings.h"
#include "platform/qt/twips.h"
#include "platform/qt/window_procedures.h"
#include "preview/preview_file.h"
#include "preview/print_commands.h"
#include "preview/save_results.h"
#include "preview/text_box_filler.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <filesystem>
#include <stdexcept>

namespace tarvello {
namespace {

// True when the folder holds a name that matches the pattern (the first step of a listing).
bool AnyMatch(const std::string& folder, const std::string& pattern)
{
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (WildcardMatch(pattern, it->path().filename().string())) {
            return true;
        }
    }
    return false;
}

} // namespace

Form2::Form2(platform::Platform& platform, QWidget& mainWindow, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint)
    , platform_(platform)
    , mainWindow_(mainWindow)
    , reporter_(platform.messageBox)
{
    setObjectName(QStringLiteral("Form2"));
    CreateMenus();
    CreateControls();
}

Form2::~Form2()
{
    // The page must go before the profile it was made with.
    delete webBrowser1_;
}

void Form2::CreateControls()
{
    // An off-the-record profile of the window's own, so the interceptor guards exactly these previews.
    profile_ = new QWebEngineProfile(this);
    profile_->setUrlRequestInterceptor(new pdf::LocalFileGuard(profile_));

    // The menu bar (made first, so its height is known) sits above the designed client area; the controls keep their
    // designed places on a surface of their own below it, and the window grows by the bar's height.
    const int barHeight = menuBar1_->sizeHint().height();
    menuBar1_->setGeometry(0, 0, Pixels(8040), barHeight);
    surface_ = new QWidget(this);
    surface_->setObjectName(QStringLiteral("Surface"));
    surface_->setGeometry(0, barHeight, Pixels(8040), Pixels(9420));
    setFixedSize(Pixels(8040), Pixels(9420) + barHeight);

    // The rendered page and the document text sit one above the other; the user may move the bar between them.
    splitter_ = new QSplitter(Qt::Vertical, surface_);
    splitter_->setGeometry(TwipsRect(120, 120, 7800, 8640));
    splitter_->setChildrenCollapsible(false);

    webBrowser1_ = new QWebEngineView(splitter_);
    webBrowser1_->setObjectName(QStringLiteral("WebBrowser1"));
    webBrowser1_->setPage(new QWebEnginePage(profile_, webBrowser1_));
    webBrowser1_->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    connect(webBrowser1_, &QWebEngineView::loadFinished, this, [this](bool) { WebBrowser1_DownloadComplete(); });

    text2_ = new QPlainTextEdit(splitter_);
    text2_->setObjectName(QStringLiteral("Text2"));
    // Lines wrap: a box that does not wrap lays out every long line in full, which takes seconds for the
    // long lines joined pages often have.
    text2_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSize(9);
    text2_->setFont(mono);
    splitter_->setSizes({Pixels(4320), Pixels(4320)});
    text2Filler_ = new TextBoxFiller(*text2_);
    connect(text2_, &QPlainTextEdit::textChanged, this, [this] {
        if (!text2Filler_->Inserting()) {
            text2Edited_ = true;
        }
    });

    const QFont buttonFont = ArialBold(11.25);
    pushButton6_ = new QPushButton(QStringLiteral("Save Results"), surface_);
    pushButton6_->setObjectName(QStringLiteral("PushButton6"));
    pushButton6_->setGeometry(TwipsRect(3960, 8880, 3960, 405));
    pushButton6_->setFont(buttonFont);
    pushButton8_ = new QPushButton(QStringLiteral("< Back"), surface_);
    pushButton8_->setObjectName(QStringLiteral("PushButton8"));
    pushButton8_->setGeometry(TwipsRect(120, 8880, 3720, 405));
    pushButton8_->setFont(buttonFont);

    setTabOrder(pushButton6_, pushButton8_);
    setTabOrder(pushButton8_, webBrowser1_);
    setTabOrder(webBrowser1_, text2_);

    printCommands_ = new PrintCommands(*this, *webBrowser1_, platform_, reporter_, *this);
    printCommands_->AddTo(*mnuFile_, backSeparator_);

    pointer_ = new FormPointer(*this);
    pointer_->WatchButtons({pushButton6_, pushButton8_}, [this] { PushButton_MouseMove(); });
    pointer_->WatchSurface({surface_, menuBar1_}, [this] { Form_MouseMove(); });
    connect(pushButton6_, &QPushButton::clicked, this, &Form2::PushButton6_Click);
    connect(pushButton8_, &QPushButton::clicked, this, &Form2::PushButton8_Click);
}

void Form2::CreateMenus()
{
    menuBar1_ = new QMenuBar(this);
    menuBar1_->setObjectName(QStringLiteral("MenuBar1"));
    menuBar1_->setFont(QApplication::font());
    mnuFile_ = menuBar1_->addMenu(QStringLiteral("&File"));
    mnuFile_->setObjectName(QStringLiteral("mnuFile"));
    QAction* save = mnuFile_->addAction(QStringLiteral("&Save Results..."));
    save->setObjectName(QStringLiteral("mnuSaveResults"));
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(save, &QAction::triggered, this, &Form2::PushButton6_Click);
    backSeparator_ = mnuFile_->addSeparator();
    QAction* back = mnuFile_->addAction(QStringLiteral("&Back"));
    back->setObjectName(QStringLiteral("mnuBack"));
    back->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(back, &QAction::triggered, this, &Form2::PushButton8_Click);
}

void Form2::Form_Load()
{
    SetFaceColors(*this);
    CenterForm(*this);
    setWindowTitle(QStringLiteral("Tarvello"));
    setWindowIcon(QIcon(QStringLiteral(":/tarvello/tarvello.png")));
    const std::string programFolder = platform_.environment.ProgramFolder();
    if (FileExists(programFolder + "/HAND-M.CUR")) {
        pointer_->SetCustomImage(LoadPointerImage(programFolder + "/HAND-M.CUR"));
    }
    // Preview files of earlier runs; this run has made none yet.
    try {
        const std::string folder = TemporaryFolder(platform_.environment);
        if (AnyMatch(folder, PreviewFilePattern)) {
            DeleteFiles(folder + "/" + PreviewFilePattern);
        }
    } catch (const std::exception&) {
        // Without a temporary folder there is nothing to clean up; the preview reports the problem.
    }
    loaded_ = true;
}

void Form2::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Shown by a join (not a window brought back by the desktop): the window becomes the active one of the
    // program, which renders the new document once the show has finished.
    if (!event->spontaneous()) {
        QTimer::singleShot(0, this, [this] {
            if (isVisible()) {
                Form_Activate();
            }
        });
    }
}

void Form2::Form_Activate()
{
    ShowPreview();
}

void Form2::ShowPreview()
{
    // A new activation (a join after "< Back" while the last preview still loads) takes over from the one
    // under way, which stops waiting: the new text is what the view must show.
    const unsigned activation = ++activation_;
    auto current = [&] { return activation == activation_; };
    HandlerSteps steps(reporter_, "Form2", "ShowPreview", FailurePolicy::ReportAndGoOn);
    std::string path;
    bool written = false;

    steps.Run(100, [&] { SetPointer(platform::MousePointer::Busy); });
    steps.Run(102, [&] {
        const std::string folder = TemporaryFolder(platform_.environment);
        // A taken name only leads to another draw; a generator stuck on taken names ends the search.
        for (int attempt = 0; attempt < 10000; ++attempt) {
            const std::string candidate = folder + "/" + PreviewFileName(platform_.random);
            if (!FileExists(candidate)) {
                path = candidate;
                return;
            }
        }
        throw std::runtime_error("No free name for a preview file in " + folder + ".");
    });
    steps.Run(104, [&] { previewLoaded_ = false; });
    if (!path.empty()) {
        // The file holds the user's document in a folder others may read: for the user's eyes only.
        written = steps.Run(106, [&] {
            // The writer shares the text the box was given rather than copying tens of megabytes first.
            const std::shared_ptr<const std::string> text = Text2Snapshot();
            RunWhileEventsTurn([this] { platform_.eventLoop.DoEvents(); },
                               [&] { WriteNewTextFile(path, *text, 0600); });
        });
    }
    // A preview that could not be written is not waited for.
    if (written) {
        steps.Run(108, [&] {
            const double start = platform_.clock.Seconds();
            while (current() && !FileExists(path) && platform_.clock.Seconds() - start < PreviewTimeLimitSeconds) {
                platform_.eventLoop.DoEventsAndWait(0.005);
            }
        });
        if (!current()) {
            return;
        }
        previewPath_ = path;
        steps.Run(110, [&] { webBrowser1_->load(QUrl::fromLocalFile(qt::PathToQString(path))); });
        steps.Run(112, [&] {
            const double start = platform_.clock.Seconds();
            while (current() && !previewLoaded_ && platform_.clock.Seconds() - start < PreviewTimeLimitSeconds) {
                platform_.eventLoop.DoEventsAndWait(0.005);
            }
        });
    }
    if (current()) {
        steps.Run(114, [&] { SetPointer(platform::MousePointer::Default); });
    }
}

void Form2::SetText2(const std::string& text)
{
    text2Exact_ = &text == text3_.get() ? text3_ : std::make_shared<const std::string>(text);
    text2Edited_ = false;
    text2Filler_->Fill(*text2Exact_);
}

bool Form2::Text2Complete() const
{
    return !text2Filler_->Filling();
}

std::shared_ptr<const std::string> Form2::Text2Snapshot() const
{
    return text2Edited_ ? std::make_shared<const std::string>(Text2Text()) : text2Exact_;
}

std::string Form2::Text2Text() const
{
    if (!text2Edited_) {
        return *text2Exact_;
    }
    // The raw text keeps non-breaking spaces; only the paragraph separators become line feeds again.
    QString text = text2_->document()->toRawText();
    text.replace(QChar(QChar::ParagraphSeparator), QLatin1Char('\n'));
    return qt::ToStdString(text);
}

void Form2::WebBrowser1_DownloadComplete()
{
    previewLoaded_ = true;
}

void Form2::PushButton6_Click()
{
    SaveResults(platform_.fileDialog, platform_.messageBox, reporter_,
                [this](const std::string& path) { return DocumentTextFor(Text2Text(), documentFolder_, path); });
}

void Form2::PushButton8_Click()
{
    HandlerSteps steps(reporter_, "Form2", "PushButton8_Click", FailurePolicy::ReportAndGoOn);
    steps.Run(100, [&] { mainWindow_.show(); });
    steps.Run(102, [&] { hide(); });
}

void Form2::SetPointer(platform::MousePointer pointer)
{
    pointer_->Set(pointer);
}

void Form2::PushButton_MouseMove()
{
    pointer_->OverButton();
}

void Form2::Form_MouseMove()
{
    pointer_->OverSurface();
}

void Form2::Form_Unload()
{
    platform_.eventLoop.EndProgram();
}

void Form2::closeEvent(QCloseEvent* event)
{
    event->accept();
    Form_Unload();
}

} // namespace tarvello
