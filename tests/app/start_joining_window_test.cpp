// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/main_window.h"
#include "join/streaming_join.h"
#include "preview/preview_window.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"
#include "support/word_processor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tarvello {
namespace {

// Pumps Qt events in slices of at most 20 ms until the condition holds or the time limit runs out.
// It checks once more at the end, so a condition met on the last pass still counts.
bool WaitUntil(const std::function<bool()>& done, int milliseconds = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
}

TEST(StartJoiningWindowTest, JoinPreviewGoBackJoinAgainAndSave)
{
    testing::TempDir temp;
    testing::TempDir files;
    testing::TempDir program;
    testing::FakePlatform fake;
    fake.environment.programFolder = program.Path();
    fake.environment.variables["TEMP"] = temp.Path();
    // Each pause in the code under test runs the real Qt event loop, so the join and the preview
    // window can make progress meanwhile.
    fake.eventLoop.onDoEvents = [] { QApplication::processEvents(); };
    fake.clock.stepPerReading = 0.0005;

    testing::WordProcessor word(fake.clipboard);
    // Form_Load runs before show, as it would at start-up.
    Form1 form1(fake.platform, word.route);
    form1.Form_Load();
    form1.show();
    // Three pages with different shapes and byte content: a full document with a title, a fragment
    // with a charset meta tag, and a table with bytes above 0x7F.
    const std::vector<std::string> paths = {
        files.Write("1.htm", "<html><head><title>one</title></head><body><h1>Caf\xC3\xA9</h1></body></html>"),
        files.Write("2.htm", "<meta charset=windows-1252><p>na\xEFve &amp; \x93quoted\x94</p>"),
        files.Write("3.htm", "<table><tr><td>\xCE\xB1\xCE\xB2<td>\xE6\x97\xA5\xE6\x9C\xAC</table>"),
    };
    for (const auto& path : paths) {
        form1.Files().Append(path);
    }

    // Button 2 starts the join. Form1 hides and the preview window takes over.
    form1.PushButton(2).click();
    Form2* form2 = form1.PreviewWindow();
    ASSERT_NE(form2, nullptr);
    // The test waits for both the loaded preview and the pointer reset, because the pointer goes
    // back to default only once the work has ended.
    ASSERT_TRUE(
        WaitUntil([&] { return form2->PreviewLoaded() && form2->Pointer() == platform::MousePointer::Default; }));
    EXPECT_FALSE(form1.isVisible());
    EXPECT_TRUE(form2->isVisible());
    EXPECT_EQ(form1.ProgressBar1().value(), 0);
    EXPECT_EQ(form1.Pointer(), platform::MousePointer::Default);
    // The expected text is built from the same paths by the join code alone, without the windows.
    const std::string expected = join::JoinedDocumentText(paths);
    EXPECT_EQ(form2->Text2Text(), expected);
    EXPECT_NE(expected.find("\xE2\x80\x9Cquoted\xE2\x80\x9D"), std::string::npos); // windows-1252 quotes decoded
    EXPECT_TRUE(fake.messageBox.shown.empty());
    // The first preview path is kept so the second join can be recognised by its new file.
    const std::string firstPreview = form2->PreviewPath();

    // Back, one more file, join again: the same preview window shows the new document from a new file.
    form2->PushButton8().click();
    EXPECT_TRUE(form1.isVisible());
    form1.Files().Append(files.Write("4.htm", "<p>four</p>"));
    form1.PushButton(2).click();
    // Joining again reuses the existing Form2 rather than making a second one.
    EXPECT_EQ(form1.PreviewWindow(), form2);
    ASSERT_TRUE(WaitUntil([&] { return form2->PreviewPath() != firstPreview && form2->PreviewLoaded(); }));
    EXPECT_TRUE(form2->Text2Text().ends_with("<p>four</p></body></html>"));

    // The next save dialog answers with this path.
    fake.fileDialog.saveResults = {files / "joined.htm"};
    // Button 6 saves the shown text. The file must equal the join of all four pages, and exactly
    // one "Done." message is shown.
    form2->PushButton6().click();
    EXPECT_EQ(testing::ReadFile(files / "joined.htm"), form2->Text2Text());
    EXPECT_EQ(testing::ReadFile(files / "joined.htm"),
              join::JoinedDocumentText({paths[0], paths[1], paths[2], files / "4.htm"}));
    ASSERT_EQ(fake.messageBox.shown.size(), 1u);
    EXPECT_EQ(fake.messageBox.shown[0].prompt, "Done.");
}

} // namespace
} // namespace tarvello
