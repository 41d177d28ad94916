// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "join/word_route.h"
#include "support/temp_dir.h"
#include "support/word_documents.h"
#include "word/document_content.h"
#include "word/document_engine.h"
#include "word/in_process_clipboard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace tarvello::word {
namespace {

using testing::ReadFile;
using testing::TempDir;

// Each test gets a fresh engine over an in-process clipboard and its own saved-document cache, so
// no state carries over between tests.
class DocumentEngineTest : public ::testing::Test {
protected:
    // The body content of the file as the engine saved it.
    std::string SavedBody(const std::string& path)
    {
        const std::string html = ReadFile(path);
        // The body starts just after the '>' that closes the body tag, and ends at the last
        // closing body tag.
        const size_t start = html.find('>', html.find("<body")) + 1;
        const size_t end = html.rfind("</body>");
        std::string body = html.substr(start, end - start);
        // Takes one newline per pass, from the front when there is one, otherwise from the back.
        // For example, "\n<p>A</p>\n\n" becomes "<p>A</p>".
        while (!body.empty() && (body.back() == '\n' || body.front() == '\n')) {
            body = body.front() == '\n' ? body.substr(1) : body.substr(0, body.size() - 1);
        }
        return body;
    }

    TempDir dir;
    InProcessClipboard clipboard;
    SavedDocumentCache cache;
    DocumentEngine word{clipboard, cache};
};

TEST_F(DocumentEngineTest, CopyPutsTheWholeDocumentWithItsStylesOnTheClipboard)
{
    const std::string path = dir.Write("letter.htm", testing::WordPage("Dear reader,", "teal"));
    word.DocumentsOpen(path).Range()->Copy();
    const std::string html = clipboard.Html();
    // rfind at position 0 tests for a prefix: the copied page starts with a bare html tag, without
    // the Word page's namespace attributes.
    EXPECT_EQ(html.rfind("<html>", 0), 0u);
    EXPECT_NE(html.find("<style>\n<!--\n /* Style Definitions */"), std::string::npos);
    EXPECT_NE(html.find("color:teal;}"), std::string::npos);
    // Attributes come out quoted, and the generator meta line is not copied.
    EXPECT_NE(html.find("<body lang=\"EN-US\" style=\"tab-interval:.5in\">"), std::string::npos);
    EXPECT_NE(html.find("<p class=\"MsoNormal\">Dear reader,</p>"), std::string::npos);
    EXPECT_EQ(html.find("Microsoft Word 15"), std::string::npos);
    // The plain form joins paragraph texts with newlines. The empty paragraph and the title add
    // nothing, and each &nbsp; becomes a no-break space.
    EXPECT_EQ(clipboard.Text(), "Dear reader,\no\u00A0\u00A0 Itemteal");
}

TEST_F(DocumentEngineTest, OpensUtf16AndDeclaredCharsetsWithTheEnginesDecoding)
{
    // A leading FF FE pair marks little-endian UTF-16; each following byte with a zero byte after
    // it forms one code unit. The clipboard text is expected in UTF-8.
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("<p>caf\xE9</p>")) {
        utf16 += c;
        utf16 += '\0';
    }
    word.DocumentsOpen(dir.Write("utf16.htm", utf16)).Range()->Copy();
    EXPECT_EQ(clipboard.Text(), "caf\xC3\xA9");
    // Without a byte-order mark, the declared charset decides how the byte above 0x7F is read.
    word.DocumentsOpen(dir.Write("latin.htm", "<meta charset=windows-1252><p>na\xEFve</p>")).Range()->Copy();
    EXPECT_EQ(clipboard.Text(), "na\xC3\xAFve");
}

TEST_F(DocumentEngineTest, PasteInsertsAtTheInsertionPointAndBackspaceDeletesWhatStandsBeforeIt)
{
    const std::string job = dir / "job.htm";
    word.DocumentsOpen(dir.Write("a.htm", "<p>A</p>")).Range()->Copy();
    word.DocumentsAdd();
    word.SelectionPaste();
    word.SelectionInsertBreak(platform::WordPageBreak);
    word.ActiveDocumentSaveAs(job, platform::WordFormatHtml);
    EXPECT_EQ(SavedBody(job), std::string("<p>A</p>") + WordPageBreakHtml);

    // An opened document has its insertion point at the start.
    word.DocumentsOpen(dir.Write("b.htm", "<p>B</p>")).Range()->Copy();
    // Reopened, the insertion point is at the start, so B goes before A. EndKey moves to the end
    // of the story, and the backspace removes the page break that stood last.
    word.DocumentsOpen(job);
    word.SelectionPaste();
    word.SelectionEndKey(platform::WordUnitStory, platform::WordMove);
    word.SelectionTypeBackspace();
    word.ActiveDocumentSaveAs(job, platform::WordFormatHtml);
    EXPECT_EQ(SavedBody(job), "<p>B</p><p>A</p>");

    // Backspace at the start deletes nothing; a selection made with Extend is deleted as a whole.
    word.DocumentsOpen(job);
    word.SelectionTypeBackspace();
    // Passing 1 rather than platform::WordMove extends the selection to the end of the story, so
    // the next backspace deletes everything.
    word.SelectionEndKey(platform::WordUnitStory, 1);
    word.SelectionTypeBackspace();
    word.ActiveDocumentSaveAs(job, platform::WordFormatHtml);
    EXPECT_EQ(SavedBody(job), "");
}

TEST_F(DocumentEngineTest, AnEmptyClipboardPastesNothing)
{
    word.DocumentsAdd();
    // An empty clipboard pastes nothing, and the saved body is empty.
    word.SelectionPasteAndFormat(platform::WordPasteDefault);
    word.ActiveDocumentSaveAs(dir / "job.htm", platform::WordFormatHtml);
    EXPECT_EQ(SavedBody(dir / "job.htm"), "");
}

TEST_F(DocumentEngineTest, AJobFileChangedBehindTheEnginesBackIsReadAgain)
{
    const std::string job = dir / "job.htm";
    word.DocumentsOpen(dir.Write("a.htm", "<p>A</p>")).Range()->Copy();
    word.DocumentsAdd();
    word.SelectionPaste();
    // This save leaves the document in the cache; rewriting the file afterwards must make the next
    // open read the file, not the cached copy.
    word.ActiveDocumentSaveAs(job, platform::WordFormatHtml);
    {
        std::ofstream changed(job, std::ios::trunc);
        changed << "<html><body><p>Changed</p></body></html>";
    }
    word.DocumentsOpen(job).Range()->Copy();
    EXPECT_EQ(clipboard.Text(), "Changed");
}

TEST_F(DocumentEngineTest, SaveAsReplacesAnyFileAndWritesOnlyHtml)
{
    // The old file is far larger than the new output, so any old bytes left behind would show up
    // in the saved file.
    const std::string job = dir.Write("job.htm", "<p>Old content</p>" + std::string(100000, ' '));
    word.DocumentsAdd();
    // Only the HTML format is accepted; format 0 throws invalid_argument.
    EXPECT_THROW(word.ActiveDocumentSaveAs(job, 0), std::invalid_argument);
    word.ActiveDocumentSaveAs(job, platform::WordFormatHtml);
    const std::string saved = ReadFile(job);
    EXPECT_EQ(saved.find("Old content"), std::string::npos);
    EXPECT_NE(saved.find(word::WordMarker), std::string::npos);

    // A link planted at the path is refused, never followed to the file it names.
    const std::string victim = dir.Write("victim.txt", "keep");
    // The symlink at the target path makes SaveAs throw, and the file the link names keeps its
    // content.
    std::filesystem::create_symlink(victim, dir / "planted.htm");
    EXPECT_THROW(word.ActiveDocumentSaveAs(dir / "planted.htm", platform::WordFormatHtml), std::runtime_error);
    EXPECT_EQ(ReadFile(victim), "keep");
}

TEST_F(DocumentEngineTest, ClosedDocumentsAndAQuitInstanceRefuseTheirOperations)
{
    // A missing file cannot be opened, and pasting with no document open throws.
    EXPECT_THROW(word.DocumentsOpen(dir / "missing.htm"), std::runtime_error);
    EXPECT_THROW(word.SelectionPaste(), std::runtime_error);
    platform::WordDocument& document = word.DocumentsAdd();
    // Closing the only document brings the count to 0, after which selection operations throw.
    // After Quit, even DocumentsAdd throws.
    document.Close();
    EXPECT_EQ(word.OpenDocumentCount(), 0);
    EXPECT_THROW(word.SelectionInsertBreak(platform::WordPageBreak), std::runtime_error);
    word.DocumentsAdd();
    word.Quit();
    EXPECT_EQ(word.OpenDocumentCount(), 0);
    EXPECT_THROW(word.DocumentsAdd(), std::runtime_error);
}

TEST(DocumentContent, ReadsBackThePageBreakItWrites)
{
    DocumentContent document;
    // Content is a list of fragments. A break between two block elements is written in its plain
    // form, without the extra style sheet, and reads back as the same fragments.
    document.content = {"<p>A</p>", WordPageBreakHtml, "<p>B</p>"};
    const DocumentContent read = DocumentContentFromHtml(WordHtml(document));
    EXPECT_EQ(read.content, document.content);
    EXPECT_EQ(WordHtml(document).find(PageBreakBeforeLineStyleSheet), std::string::npos);

    // Before text or an inline element (white space and comments passed over) the break is written so that
    // its marker starts the page, with its sheet once; read back, and written again, it is the same.
    document.content = {"<p>A</p>",       WordPageBreakHtml, "\n", "<!--c-->",    "B <b>b</b>", WordPageBreakHtml,
                        "<span>C</span>", WordPageBreakHtml, "\n", "<div>D</div>"};
    // Of the three breaks, the two followed, past white space and comments, by text or an inline
    // element take the line form. The third, before the div, stays plain. Searching from at + 1
    // counts each match once.
    const std::string written = WordHtml(document);
    size_t lineBreaks = 0;
    for (size_t at = written.find(WordPageBreakBeforeLineHtml); at != std::string::npos;
         at = written.find(WordPageBreakBeforeLineHtml, at + 1)) {
        ++lineBreaks;
    }
    EXPECT_EQ(lineBreaks, 2u);
    EXPECT_LT(written.find(WordPageBreakHtml), written.find("<div>D"));
    EXPECT_NE(written.find(PageBreakBeforeLineStyleSheet), std::string::npos);
    const DocumentContent readAgain = DocumentContentFromHtml(written);
    // Reading back turns all three breaks into the plain fragment again, and writing that result
    // gives the same text.
    EXPECT_EQ(std::count(readAgain.content.begin(), readAgain.content.end(), WordPageBreakHtml), 3);
    EXPECT_EQ(WordHtml(readAgain), written);
    // A page-break br inside a span reads as a single break fragment; the span around it is not
    // kept.
    EXPECT_EQ(
        DocumentContentFromHtml("<body><span><br clear=\"ALL\" style=\"page-break-before: always\"></span>").content,
        std::vector<std::string>{WordPageBreakHtml});
}

TEST(SavedDocumentCache, GivesTheSavedDocumentOnceAndOnlyWhileTheFileIsUnchanged)
{
    TempDir dir;
    const std::string path = dir.Write("job.htm", "<p>saved</p>");
    DocumentContent saved;
    saved.content = {"<p>saved</p>"};
    SavedDocumentCache cache;
    // Take gives the stored content only for the stored path, and only once; a second Take of the
    // same path gives nothing.
    cache.Store(path, saved);
    EXPECT_FALSE(cache.Take(dir / "other.htm").has_value());
    const auto taken = cache.Take(path);
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->content, saved.content);
    EXPECT_FALSE(cache.Take(path).has_value());

    // A file of the same size written anew in its place is not the saved one.
    cache.Store(path, saved);
    // Both files are 12 bytes long, so the renamed replacement matches the stored file's size, yet
    // the cache still refuses it.
    dir.Write("replacement.htm", "<p>other</p>");
    ASSERT_EQ(std::rename((dir / "replacement.htm").c_str(), path.c_str()), 0);
    EXPECT_FALSE(cache.Take(path).has_value());
}

} // namespace
} // namespace tarvello::word
