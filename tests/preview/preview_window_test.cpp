// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "preview/preview_window.h"
#include "preview/print_commands.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <regex>
#include <sys/resource.h>

namespace tarvello {
namespace {

using platform::MousePointer;
namespace fs = std::filesystem;

// Pumps Qt events in slices of at most 20 ms until done() holds or the limit passes, then asks
// done() once more, so a condition met during the last pump still counts. It returns false on
// timeout instead of failing, which is why callers wrap it in ASSERT or EXPECT.
bool WaitUntil(const std::function<bool()>& done, int milliseconds = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
}

// Returns bare file names, not paths, sorted so comparisons with expected vectors do not depend on
// directory iteration order.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Each test gets its own TEMP folder, program folder, fake platform, main window and form. The
// form is declared last because it takes fake.platform and mainWindow by reference: it is built
// after them and destroyed before them.
class PreviewWindowTest : public ::testing::Test {
protected:
    PreviewWindowTest()
    {
        fake.environment.variables["TEMP"] = temp.Path();
        fake.environment.programFolder = program.Path();
        // The fake DoEvents pumps real Qt events so that waits inside the form make progress; a
        // test may swap it for its own hook.
        fake.eventLoop.onDoEvents = [] { QApplication::processEvents(QEventLoop::AllEvents, 5); };
        // Each reading of the fake clock moves it forward by only 0.0005, so consecutive readings
        // are almost the same.
        fake.clock.stepPerReading = 0.0005;
    }

    // What a join does: the text into Text3(0), then into Text2, then the window shown.
    void Join(const std::string& html)
    {
        // Form_Load removes preview files from TEMP, so it runs only once; a second load would
        // delete this run's own previews, which later checks expect to stay.
        if (!form.Loaded()) {
            form.Form_Load();
        }
        // Text2 is filled from whatever Text3 returns, not from html directly, so the join goes
        // through the same two steps as the form's own join.
        form.SetText3(html);
        form.SetText2(form.Text3());
        form.show();
        mainWindow.hide();
    }

    testing::TempDir temp;
    testing::TempDir program;
    testing::FakePlatform fake;
    QWidget mainWindow;
    Form2 form{fake.platform, mainWindow};
};

// plemor.htm and both eight-digit names are removed as old previews; only other.htm survives.
// Loading sets the title and raises no message.
TEST_F(PreviewWindowTest, LoadRemovesOnlyOldPreviewFiles)
{
    temp.Write("plemor11111111.htm", "");
    temp.Write("plemor99999999.htm", "");
    temp.Write("plemor.htm", "");
    temp.Write("other.htm", "");
    form.Form_Load();
    EXPECT_EQ(Names(temp.Path()), std::vector<std::string>{"other.htm"});
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Tarvello"));
    EXPECT_TRUE(fake.messageBox.shown.empty());
}

TEST_F(PreviewWindowTest, EveryJoinWritesAFreshPreviewAndRendersIt)
{
    // One queued value is drawn per digit, in order, so the first join's name uses the eight 0.0
    // values (11111111) and the second join's name uses the eight 0.99 values (99999999).
    for (int i = 0; i < 8; ++i) {
        fake.random.values.push_back(0.0); // digit 1
    }
    for (int i = 0; i < 8; ++i) {
        fake.random.values.push_back(0.99); // digit 9
    }
    Join("<html><head><title>first</title></head><body><p>one</p></body></html>");
    // Waiting for the pointer's return to Default as well means the join has fully ended before
    // its path and file are read.
    ASSERT_TRUE(WaitUntil([&] { return form.PreviewLoaded() && form.Pointer() == MousePointer::Default; }));
    const std::string first = form.PreviewPath();
    EXPECT_EQ(fs::path(first).filename().string(), "plemor11111111.htm");
    EXPECT_EQ(testing::ReadFile(first), "<html><head><title>first</title></head><body><p>one</p></body></html>");
    // Only the owner may read the preview: no group or other permission bit may be set.
    EXPECT_EQ(fs::status(first).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    // The rendered title proves the page shown came from the file just written.
    EXPECT_TRUE(WaitUntil([&] { return form.WebBrowser1().title() == QStringLiteral("first"); }));

    form.PushButton8().click(); // "< Back"
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_FALSE(form.isVisible());

    Join("<html><head><title>second</title></head><body></body></html>");
    // A new path is required as well, so the wait cannot pass on state left over from the first
    // join.
    ASSERT_TRUE(WaitUntil([&] { return form.PreviewPath() != first && form.PreviewLoaded(); }));
    EXPECT_EQ(fs::path(form.PreviewPath()).filename().string(), "plemor99999999.htm");
    EXPECT_TRUE(fs::exists(first)); // a run's own preview files stay
    EXPECT_TRUE(WaitUntil([&] { return form.WebBrowser1().title() == QStringLiteral("second"); }));
    EXPECT_TRUE(fake.messageBox.shown.empty());
}

TEST_F(PreviewWindowTest, JoiningAgainWhileThePreviewStillLoadsShowsTheNewText)
{
    bool joinedAgain = false;
    // Hooks the form's own event pumping. The first time a preview path exists but is not yet
    // loaded, it presses Back and joins again from inside that pump; joinedAgain keeps this from
    // repeating on every later pump.
    fake.eventLoop.onDoEvents = [&] {
        if (!joinedAgain && !form.PreviewPath().empty() && !form.PreviewLoaded()) {
            joinedAgain = true;
            form.PushButton8().click(); // "< Back" while the first preview loads, and a second join
            Join("<html><head><title>second</title></head><body></body></html>");
        }
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    Join("<html><head><title>first</title></head><body><p>one</p></body></html>");
    ASSERT_TRUE(
        WaitUntil([&] { return joinedAgain && form.PreviewLoaded() && form.Pointer() == MousePointer::Default; }));
    // The file finally shown holds the second text, not the first.
    EXPECT_EQ(testing::ReadFile(form.PreviewPath()), "<html><head><title>second</title></head><body></body></html>");
    EXPECT_TRUE(WaitUntil([&] { return form.WebBrowser1().title() == QStringLiteral("second"); }));
    QTest::qWait(300); // the first load, had it gone on, would show by now
    EXPECT_EQ(form.WebBrowser1().title(), QStringLiteral("second"));
}

TEST_F(PreviewWindowTest, DrawnNamesHaveEightDigitsFromOneToNine)
{
    // This first join consumes no queued values; the values are queued afterwards so that they
    // feed the second name.
    Join("<p>x</p>");
    ASSERT_TRUE(WaitUntil([&] { return form.PreviewLoaded(); }));
    form.hide();
    for (int i = 0; i < 8; ++i) {
        // The values 0.01, 0.135, ... up to 0.885 spread across the range, so each digit in the
        // name comes from a different part of it.
        fake.random.values.push_back(i / 8.0 + 0.01);
    }
    Join("<p>y</p>");
    ASSERT_TRUE(WaitUntil([&] { return form.PreviewLoaded() && form.Pointer() == MousePointer::Default; }));
    const std::string name = fs::path(form.PreviewPath()).filename().string();
    // 18 is 6 for "plemor", 8 digits and 4 for ".htm".
    EXPECT_EQ(name.size(), 18u);
    EXPECT_TRUE(std::regex_match(name, std::regex("plemor[1-9]{8}\\.htm"))) << name;
}

TEST_F(PreviewWindowTest, AnUnwritablePreviewIsReportedAndNotWaitedFor)
{
    // A TEMP folder that does not exist makes writing the preview fail. The error must name
    // Form2.ShowPreview, and the pointer must not stay busy.
    fake.environment.variables["TEMP"] = temp / "missing";
    Join("<p>x</p>");
    ASSERT_TRUE(WaitUntil([&] { return !fake.messageBox.shown.empty(); }));
    EXPECT_NE(fake.messageBox.shown[0].prompt.find("Form2.ShowPreview"), std::string::npos);
    EXPECT_EQ(form.Pointer(), MousePointer::Default);
}

TEST_F(PreviewWindowTest, ScriptsCannotReadLocalFilesButPicturesLoad)
{
    // The page loads a picture from the program folder and runs a script that tries to fetch a
    // file from TEMP. The script sets the title to 'blocked' or to 'read:' plus the content.
    const std::string secret = temp.Write("secret.txt", "TOP-SECRET");
    const std::string html =
        "<html><head><title>start</title></head><body><img id=pic src='file://" +
        program.Write(
            "pic.svg",
            "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='10' height='10'/></svg>") +
        "'><script>fetch('file://" + secret +
        "').then(r => r.text()).then(t => document.title = 'read:' + t).catch(() => document.title = 'blocked');"
        "</script></body></html>";
    Join(html);
    // Waiting for either outcome, and printing the title on timeout, shows what was read if the
    // fetch ever succeeds.
    ASSERT_TRUE(WaitUntil(
        [&] {
            const QString title = form.WebBrowser1().title();
            return title == QStringLiteral("blocked") || title.startsWith(QStringLiteral("read:"));
        },
        15000))
        << form.WebBrowser1().title().toStdString();
    EXPECT_EQ(form.WebBrowser1().title(), QStringLiteral("blocked"));
    bool pictureLoaded = false;
    form.WebBrowser1().page()->runJavaScript(QStringLiteral("document.getElementById('pic').naturalWidth"),
                                             [&](const QVariant& width) { pictureLoaded = width.toInt() == 10; });
    EXPECT_TRUE(WaitUntil([&] { return pictureLoaded; }, 5000));
}

TEST_F(PreviewWindowTest, PointerRulesAndClosing)
{
    form.Form_Load();
    // When the pointer is not busy, moving over a button sets the custom pointer. While it is
    // Busy, neither button nor form movement changes it.
    form.PushButton_MouseMove();
    EXPECT_EQ(form.Pointer(), MousePointer::Custom);
    form.SetPointer(MousePointer::Busy);
    form.PushButton_MouseMove();
    form.Form_MouseMove();
    EXPECT_EQ(form.Pointer(), MousePointer::Busy);
    form.SetPointer(MousePointer::Default);
    form.close();
    // Closing the form ends the program exactly once.
    EXPECT_EQ(fake.eventLoop.endProgramCalls, 1);
}

TEST_F(PreviewWindowTest, TheJoinedTextIsKeptExactlyUntilEdited)
{
    const std::string exact = "<p>a\xC2\xA0"
                              "b\r\nc\xE2\x80\xA8"
                              "d</p>"; // no-break space, CR LF, line separator
    // Text2Text must return the joined bytes unchanged, even though the text box holds them.
    Join(exact);
    EXPECT_EQ(form.Text2Text(), exact);
    // After a real edit, the text comes from the box; both the original no-break space and the
    // typed one must survive.
    form.Text2().moveCursor(QTextCursor::End);
    form.Text2().insertPlainText(QStringLiteral("\u00a0!"));
    EXPECT_EQ(form.Text2Text().substr(0, 7), "<p>a\xC2\xA0"
                                             "b");
    EXPECT_TRUE(form.Text2Text().ends_with("\xC2\xA0!"));
}

TEST_F(PreviewWindowTest, MenuItemsAndTheirShortcutsRunTheButtonsHandlers)
{
    Join("<p>joined</p>");
    ASSERT_TRUE(WaitUntil([&] { return form.PreviewLoaded(); }));
    // The 628-pixel layout sits below the menu bar, so the window grows by the bar's height;
    // button coordinates are relative to that surface.
    EXPECT_EQ(form.size().height(), 628 + form.MenuBar1().height());
    EXPECT_EQ(form.PushButton6().geometry(), QRect(264, 592, 264, 27)); // on the surface below the bar
    // Shortcuts fire only in the active window, so the test activates the form and waits before
    // sending keys.
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    fake.fileDialog.saveResults = {temp / "out.htm"};
    QTest::keyClick(&form.Text2(), Qt::Key_S, Qt::ControlModifier);
    // Ctrl+S saves Text2 to the path from the fake dialog, and Escape then acts like Back.
    EXPECT_EQ(testing::ReadFile(temp / "out.htm"), "<p>joined</p>");
    QTest::keyClick(&form.Text2(), Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(mainWindow.isVisible());
}

TEST_F(PreviewWindowTest, SaveResultsWritesTheEditedText)
{
    Join("<p>joined</p>");
    ASSERT_TRUE(WaitUntil([&] { return form.PreviewLoaded(); }));
    form.Text2().setPlainText(QStringLiteral("<p>edited \u00e9</p>"));
    fake.fileDialog.saveResults = {temp / "out.htm"};
    form.PushButton6().click();
    // The é typed as U+00E9 is written as the UTF-8 bytes C3 A9, followed by a single "Done."
    // message.
    EXPECT_EQ(testing::ReadFile(temp / "out.htm"), "<p>edited \xC3\xA9</p>");
    ASSERT_EQ(fake.messageBox.shown.size(), 1u);
    EXPECT_EQ(fake.messageBox.shown[0].prompt, "Done.");
}

TEST_F(PreviewWindowTest, ExportPdfAsksLikeSavingAndWritesTheTitledPdf)
{
    Join("<html><head><title>Book</title></head><body><p>one</p></body></html>");
    ASSERT_TRUE(WaitUntil([&] { return form.PreviewLoaded(); }));
    const auto before = Names(temp.Path());
    const QMenu* file = form.findChild<QMenu*>(QStringLiteral("mnuFile"));
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->actions().contains(&form.Printing().ExportPdfAction()));
    EXPECT_TRUE(file->actions().contains(&form.Printing().PrintAction()));
    // No save result is queued, so the dialog counts as cancelled. It is recorded once, with the
    // export title and a filter in "description|pattern|" form.
    QTest::keyClick(&form, Qt::Key_E, Qt::ControlModifier); // cancelled: nothing written, nothing said
    ASSERT_EQ(fake.fileDialog.saved.size(), 1u);
    EXPECT_EQ(fake.fileDialog.saved[0].title, "Export PDF");
    EXPECT_EQ(fake.fileDialog.saved[0].filter, "PDF Files (*.pdf)|*.pdf|");
    EXPECT_TRUE(fake.messageBox.shown.empty());
    EXPECT_EQ(Names(temp.Path()), before);

    const std::string path = temp / "book.pdf";
    fake.fileDialog.saveResults = {path};
    form.Printing().mnuExportPdf_Click();
    // The export runs asynchronously: the pointer is Busy at once, and Running() is polled for up
    // to a minute.
    EXPECT_EQ(form.Pointer(), MousePointer::Busy);
    ASSERT_TRUE(WaitUntil([&] { return !form.Printing().Running(); }, 60000));
    const std::string pdf = testing::ReadFile(path);
    EXPECT_TRUE(pdf.starts_with("%PDF-"));
    // "Book", as QPDF writes a title that PDF's own encoding holds
    EXPECT_TRUE(pdf.find("/Title (Book)") != std::string::npos ||
                pdf.find("/Title <FEFF0042006F006F006B>") != std::string::npos);
    ASSERT_EQ(fake.messageBox.shown.size(), 1u);
    EXPECT_EQ(fake.messageBox.shown[0].prompt, "Done.");
    EXPECT_EQ(form.Pointer(), MousePointer::Default);

    fake.fileDialog.saveResults = {path}; // the same question as saving; "No" keeps the file
    form.Printing().mnuExportPdf_Click();
    // The second message is the overwrite question; the export never starts and the PDF stays byte
    // for byte the same.
    ASSERT_EQ(fake.messageBox.shown.size(), 2u);
    EXPECT_EQ(fake.messageBox.shown[1].prompt, "Are you sure you wish to overwrite " + path + " ?");
    EXPECT_FALSE(form.Printing().Running());
    EXPECT_EQ(testing::ReadFile(path), pdf);
}

TEST_F(PreviewWindowTest, AFailedExportIsReportedAndLeavesTheOldFileAsItWas)
{
    Join("<p>one</p>");
    ASSERT_TRUE(WaitUntil([&] { return form.PreviewLoaded(); }));
    // A missing folder fails at once: the error is reported and nothing keeps running.
    fake.fileDialog.saveResults = {temp / "missing/x.pdf"}; // a folder that cannot be written
    form.Printing().mnuExportPdf_Click();
    ASSERT_EQ(fake.messageBox.shown.size(), 1u);
    EXPECT_NE(fake.messageBox.shown[0].prompt.find("Form2.mnuExportPdf_Click at line 106"), std::string::npos)
        << fake.messageBox.shown[0].prompt;
    EXPECT_FALSE(form.Printing().Running());

    // A full disk: the file size limit stops the write of the PDF half-way.
    const std::string old = temp.Write("old.pdf", "the old PDF");
    fake.fileDialog.saveResults = {old};
    fake.messageBox.answers = {platform::MessageAnswer::Yes};
    // Ignoring SIGXFSZ makes a write past the size limit fail with an error instead of killing the
    // test process. The 2048-byte soft limit then caps every file the process writes.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 2048;
    ::setrlimit(RLIMIT_FSIZE, &small);
    form.Printing().mnuExportPdf_Click();
    const bool ended = WaitUntil([&] { return !form.Printing().Running(); }, 60000);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_TRUE(ended);
    EXPECT_EQ(testing::ReadFile(old), "the old PDF");
    // Three messages: the earlier error, the overwrite question answered Yes, and the failed
    // write.
    ASSERT_EQ(fake.messageBox.shown.size(), 3u);
    EXPECT_NE(fake.messageBox.shown[2].prompt.find("at line 108"), std::string::npos)
        << fake.messageBox.shown[2].prompt;
    // No file whose name starts with ".old.pdf" may be left behind in the folder.
    for (const std::string& name : Names(temp.Path())) {
        EXPECT_FALSE(name.starts_with(".old.pdf")) << name;
    }
}

TEST_F(PreviewWindowTest, ACancelledPrintDialogPrintsNothing)
{
    Join("<p>one</p>");
    ASSERT_TRUE(WaitUntil([&] { return form.PreviewLoaded(); }));
    bool dialogShown = false;
    // The single shot fires inside the print dialog's modal loop and closes the dialog. keyClick
    // returns only after that, and dialogShown proves a dialog was open.
    QTimer::singleShot(100, [&] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            dialogShown = true;
            dialog->close();
        }
    });
    QTest::keyClick(&form, Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(dialogShown);
    EXPECT_FALSE(form.Printing().Running());
    EXPECT_TRUE(fake.messageBox.shown.empty());
}

} // namespace
} // namespace tarvello

namespace tarvello {
namespace {

TEST_F(PreviewWindowTest, ALongTextFillsTheTextBoxASliceAtATimeAndComesOutExact)
{
    // Short lines, a long line, CR LF pairs and characters of two to four bytes, so slices end in every way.
    std::string text;
    // Every seventh line (5715 of the 40000) carries characters of two, three and four bytes and
    // ends in CR LF. A 300000-byte line ending in é follows.
    for (int k = 0; k < 40000; ++k) {
        text += k % 7 == 0 ? "<p>caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80</p>\r\n" : "<p>line</p>\n";
    }
    text += std::string(300000, 'x') + "\xC3\xA9";
    form.Form_Load();
    form.SetText2(text);
    // SetText2 fills the box in slices, keeping it read-only until the last slice. More than one
    // event-loop turn proves it does not fill in one go.
    EXPECT_FALSE(form.Text2Complete());
    EXPECT_TRUE(form.Text2().isReadOnly());
    int turns = 0;
    while (!form.Text2Complete()) {
        QApplication::processEvents();
        ++turns;
    }
    EXPECT_GT(turns, 1);
    EXPECT_FALSE(form.Text2().isReadOnly());
    QPlainTextEdit whole;
    whole.setPlainText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    // Filling the box in one go gives the reference text, so any slice boundary that split a
    // character or a CR LF pair would show here.
    EXPECT_TRUE(form.Text2().toPlainText() == whole.toPlainText());
    EXPECT_TRUE(form.Text2Text() == text); // filling is not an edit
}

} // namespace
} // namespace tarvello
