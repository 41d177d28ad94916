// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#define POINTERHOLDER_TRANSITION 4

#include "pdf/offscreen_print.h"
#include "pdf/page_to_pdf.h"
#include "pdf/pdf_pieces.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <gtest/gtest.h>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <regex>
#include <stdexcept>

namespace tarvello::pdf {
namespace {

bool WaitUntil(const std::function<bool()>& done, int milliseconds = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
}

// The text of every page of a PDF, as poppler's pdftotext reads it.
std::vector<std::string> PageTexts(const std::string& path, int pages)
{
    std::vector<std::string> texts;
    for (int page = 1; page <= pages; ++page) {
        const std::string command =
            "pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + path + "' -";
        std::string text;
        if (FILE* out = ::popen(command.c_str(), "r")) {
            char buffer[4096];
            for (size_t read = 0; (read = std::fread(buffer, 1, sizeof buffer, out)) > 0;) {
                text.append(buffer, read);
            }
            ::pclose(out);
        }
        texts.push_back(text);
    }
    return texts;
}

class PdfPiecesTest : public ::testing::Test {
protected:
    // Prints the loaded page with the given budget; the progress it was told lands in `progress`.
    std::string Print(long long budget, std::vector<std::pair<int, int>>& progress, bool hideOnScreenToo = false)
    {
        QByteArray pdf;
        bool done = false;
        PrintPageToPdf(
            page, [&](const QByteArray& data) { pdf = data, done = true; },
            [&](int printed, int pieces) { progress.emplace_back(printed, pieces); },
            {.budget = budget, .hideOnScreenToo = hideOnScreenToo});
        EXPECT_TRUE(WaitUntil([&] { return done; }));
        const std::string path =
            temp / ("budget" + std::to_string(budget) + (hideOnScreenToo ? "hidden" : "") + ".pdf");
        std::ofstream(path, std::ios::binary).write(pdf.constData(), pdf.size());
        return path;
    }

    // Loads a file into the page; false when it did not load.
    bool Load(const std::string& path)
    {
        bool loaded = false;
        const auto connection = QObject::connect(&page, &QWebEnginePage::loadFinished, [&](bool ok) { loaded = ok; });
        page.load(QUrl::fromLocalFile(QString::fromStdString(path)));
        const bool done = WaitUntil([&] { return loaded; });
        QObject::disconnect(connection);
        return done;
    }

    std::string Html()
    {
        QString html;
        bool done = false;
        page.runJavaScript(QStringLiteral("document.documentElement.outerHTML"),
                           [&](const QVariant& value) { html = value.toString(), done = true; });
        EXPECT_TRUE(WaitUntil([&] { return done; }));
        return html.toStdString();
    }

    testing::TempDir temp;
    QWebEngineProfile profile;
    QWebEnginePage page{&profile};
};

TEST_F(PdfPiecesTest, APrintInPiecesHasTheWholePrintsPagesTitleAndLinksAndLeavesTheDocumentAsItWas)
{
    // Four pieces: the link, the first chapter with the loose text after it, and one for each other chapter;
    // the empty blocks that print nothing make no piece of their own, and the element fixed to the viewport,
    // which every page repeats, is in every piece.
    const std::string html = temp.Write(
        "book.htm", "<html><head><title>Pieces</title></head><body><p><a href=\"#three\">To three</a></p>\n"
                    "<div style=\"position:fixed;bottom:0\">Fixed</div>"
                    "<div></div><div><b></b></div>\n"
                    "<div style=\"break-before:page\"><h1 id=\"one\">One</h1><p>first</p></div>\nLoose text\n"
                    "<div style=\"break-before:page\"><h1>Two</h1><p>second</p></div>\n"
                    "<div style=\"break-before:page\"><h1 id=\"three\">Three</h1><p>third</p></div></body></html>");
    ASSERT_TRUE(Load(html));
    const std::string before = Html();

    std::vector<std::pair<int, int>> wholeProgress, piecesProgress;
    const std::string whole = Print(1'000'000, wholeProgress);
    const std::string pieces = Print(3, piecesProgress);
    EXPECT_EQ(wholeProgress, (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_EQ(piecesProgress, (std::vector<std::pair<int, int>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    EXPECT_EQ(Html(), before);

    QPDF pdf;
    pdf.processFile(pieces.c_str());
    auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_EQ(PageTexts(pieces, 4), PageTexts(whole, 4));
    EXPECT_NE(PageTexts(pieces, 4)[1].find("Loose text"), std::string::npos);
    EXPECT_NE(PageTexts(pieces, 4)[3].find("Fixed"), std::string::npos);
    EXPECT_EQ(pdf.getTrailer().getKey("/Info").getKey("/Title").getUTF8Value(), "Pieces");

    // The link on the first page names a destination that lies on the fourth, in the last piece.
    auto links = pages[0].getObjectHandle().getKey("/Annots");
    ASSERT_TRUE(links.isArray());
    ASSERT_EQ(links.getArrayNItems(), 1);
    auto name = links.getArrayItem(0).getKey("/Dest");
    ASSERT_TRUE(name.isName());
    EXPECT_EQ(name.getName(), "/three");
    auto destination = pdf.getRoot().getKey("/Dests").getKey(name.getName());
    ASSERT_TRUE(destination.isArray());
    EXPECT_EQ(destination.getArrayItem(0).getObjGen(), pages[3].getObjectHandle().getObjGen());
}

TEST_F(PdfPiecesTest, ListsAndStyleSheetCountersSplitBetweenPiecesGoOnCountingAsInOnePrint)
{
    // Pieces of three items or blocks each: one starts after an item with a value of its own, one in the
    // middle of a reversed list. Chapters are counted on the body and sections within each chapter by
    // generated content; the third chapter sets its own section counter, the fourth the chapter counter.
    const std::string html = temp.Write(
        "numbers.htm",
        "<html><head><style>body{counter-reset:chapter} h1{counter-increment:chapter;counter-reset:section}"
        "h1::before{content:'Chapter ' counter(chapter) ': '} h2::before{counter-increment:section;"
        "content:counter(chapter) '.' counter(section) ' '}</style></head><body>"
        "<ol start=\"3\"><li>a</li><li>b</li><li value=\"10\">c</li><li>d</li><li>e</li><li>f</li></ol>"
        "<ol reversed><li>v</li><li>w</li><li>x</li><li>y</li><li>z</li></ol>"
        "<div style=\"break-before:page\"><h1>A</h1><h2>a</h2><h2>b</h2></div>"
        "<div style=\"break-before:page\"><h1>B</h1><h2>c</h2></div>"
        "<div style=\"break-before:page\"><h2>d</h2><h1 style=\"counter-set:section 5\">C</h1><h2>e</h2></div>"
        "<div style=\"break-before:page;counter-set:chapter 9\"><h1>D</h1><h2>f</h2></div></body></html>");
    ASSERT_TRUE(Load(html));
    const std::string before = Html();

    // The lines of all pages, one after another: a piece cut inside a list starts a page of its own.
    const auto lines = [](const std::string& path) {
        QPDF pdf;
        pdf.processFile(path.c_str());
        std::string all;
        for (const std::string& text :
             PageTexts(path, static_cast<int>(QPDFPageDocumentHelper(pdf).getAllPages().size()))) {
            for (const char c : text) {
                if (c != '\f' && !(c == '\n' && (all.empty() || all.back() == '\n'))) {
                    all += c;
                }
            }
        }
        return all;
    };
    std::vector<std::pair<int, int>> wholeProgress, piecesProgress;
    const std::string whole = lines(Print(1'000'000, wholeProgress));
    EXPECT_EQ(lines(Print(3, piecesProgress)), whole);
    EXPECT_GT(piecesProgress.size(), 4u);
    // In one print: the items after the value go on from it, the reversed list counts down from 5, the
    // second chapter's sections end with it, and the chapter counter set to 9 goes on at 10.
    for (const char* shown : {"10. c\n11. d", "5. v", "2.1 d", "3.6 e", "Chapter 10: D"}) {
        EXPECT_NE(whole.find(shown), std::string::npos) << shown;
    }
    EXPECT_EQ(Html(), before);
}

// The scale each page of a PDF draws the document at: the engine's second transformation, after the one
// from its own units to the page's.
std::vector<double> PageScales(const std::string& path)
{
    QPDF pdf;
    pdf.processFile(path.c_str());
    std::vector<double> scales;
    const std::regex transform(R"(([-\d.]+) 0 0 [-\d.]+ [-\d.]+ [-\d.]+ cm)");
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        const auto data = page.getObjectHandle().getKey("/Contents").getStreamData();
        const std::string content(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
        auto match = std::sregex_iterator(content.begin(), content.end(), transform);
        scales.push_back(match != std::sregex_iterator() && ++match != std::sregex_iterator() ? std::stod((*match)[1])
                                                                                              : 0.0);
    }
    return scales;
}

TEST_F(PdfPiecesTest, EveryPieceIsShrunkAsTheWholePrintIsForContentWiderThanThePage)
{
    // The engine shrinks a print whose content is wider than the page; here only the second chapter is.
    const std::string html =
        temp.Write("wide.htm", "<html><body><div style=\"break-before:page\"><h1>One</h1></div>"
                               "<div style=\"break-before:page\"><h1>Two</h1><pre>" +
                                   std::string(110, 'w') +
                                   "</pre></div><div style=\"break-before:page\"><h1>Three</h1></div></body></html>");
    ASSERT_TRUE(Load(html));

    std::vector<std::pair<int, int>> wholeProgress, piecesProgress;
    const std::vector<double> whole = PageScales(Print(1'000'000, wholeProgress));
    ASSERT_EQ(whole.size(), 3u);
    EXPECT_EQ(whole[0], whole[1]);
    // Measured on the whole document, and a piece at a time when the pieces are hidden on screen too.
    for (const bool hideOnScreenToo : {false, true}) {
        piecesProgress.clear();
        const std::vector<double> pieces = PageScales(Print(3, piecesProgress, hideOnScreenToo));
        EXPECT_EQ(piecesProgress.size(), 3u);
        ASSERT_EQ(pieces.size(), 3u);
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(pieces[k], whole[k], whole[k] / 200) << "page " << k + 1 << " " << hideOnScreenToo;
        }
    }
}

TEST_F(PdfPiecesTest, APieceIsNotCutWhereAnInlineElementAsksForABreakThatNeverComes)
{
    // The inline element's break is ignored in print; the piece is cut at the block's break before it.
    const std::string html =
        temp.Write("inline.htm", "<html><body><p>1</p><p>2</p><div style=\"break-before:page\">3</div><p>4</p>"
                                 "<a style=\"break-before:page\">5</a><p>6</p></body></html>");
    ASSERT_TRUE(Load(html));

    std::vector<std::pair<int, int>> wholeProgress, piecesProgress;
    const std::string whole = Print(1'000'000, wholeProgress);
    const std::string pieces = Print(5, piecesProgress);
    EXPECT_EQ(piecesProgress.size(), 2u);
    QPDF pdf;
    pdf.processFile(pieces.c_str());
    ASSERT_EQ(QPDFPageDocumentHelper(pdf).getAllPages().size(), 2u);
    EXPECT_EQ(PageTexts(pieces, 2), PageTexts(whole, 2));
}

TEST_F(PdfPiecesTest, NoPrintedPageIsBlankOrOnlyAnEdgeThoughABoxsBottomSpillsOntoOne)
{
    // A table whose last row just fits at a page's foot leaves the spacing below it for the next page, and a
    // box its coloured padding and border, which the following page break leaves without anything else: at
    // some of these heights, on A4 and on Letter paper.
    std::string body;
    for (int height = 900; height <= 1020; ++height) {
        const std::string above = "<div style=\"break-before:page\"><div style=\"height:" + std::to_string(height) +
                                  "px\">" + std::to_string(height) + "</div>";
        body += above + "<table cellspacing=\"3\"><tr><td>row</td></tr></table></div>";
        body +=
            above + "<div style=\"border-bottom:8px solid blue;padding-bottom:6px;background:#eef\">box</div></div>";
    }
    const std::string html = temp.Write("spill.htm", "<html><body style=\"margin:0\">" + body + "</body></html>");
    ASSERT_TRUE(Load(html));
    std::vector<std::pair<int, int>> progress;
    const std::string printed = Print(1'000'000, progress);
    QPDF pdf;
    pdf.processFile(printed.c_str());
    const auto texts = PageTexts(printed, static_cast<int>(QPDFPageDocumentHelper(pdf).getAllPages().size()));
    EXPECT_GT(texts.size(), 242u);
    for (size_t k = 0; k < texts.size(); ++k) {
        EXPECT_NE(texts[k].find_first_not_of(" \n\f"), std::string::npos) << "page " << k + 1 << " is blank";
    }
}

// A PDF of three pages, the middle one filled white only, with a destination on it and one on the first.
QByteArray ThreePagesTheMiddleBlank(const std::string& middleContent)
{
    QPDF pdf;
    pdf.emptyPDF();
    QPDFPageDocumentHelper pages(pdf);
    std::vector<QPDFObjectHandle> made;
    for (const std::string& content :
         {std::string("0 0 1 rg 0 0 50 50 re f"), middleContent, std::string("0 0 0 RG 0 0 m 5 5 l S")}) {
        QPDFObjectHandle page =
            pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 300] >>"));
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
        pages.addPage(QPDFPageObjectHelper(page), false);
        made.push_back(pages.getAllPages().back().getObjectHandle());
    }
    QPDFObjectHandle dests = QPDFObjectHandle::newDictionary();
    dests.replaceKey("/first", QPDFObjectHandle::parse("[null /XYZ 0 100 null]"));
    dests.getKey("/first").setArrayItem(0, made[0]);
    dests.replaceKey("/middle", QPDFObjectHandle::parse("[null /XYZ 0 100 null]"));
    dests.getKey("/middle").setArrayItem(0, made[1]);
    pdf.getRoot().replaceKey("/Dests", dests);
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.write();
    const auto buffer = writer.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), static_cast<qsizetype>(buffer->getSize()));
}

TEST(JoinPdfPieces, APageFilledOnlyWhiteIsLeftOutAndItsDestinationLandsAtTheNextPagesTop)
{
    const QByteArray joined = JoinPdfPieces({ThreePagesTheMiddleBlank("q 1 1 1 rg 0 0 200 300 re f Q")}, "T");
    QPDF pdf;
    pdf.processMemoryFile("joined", joined.constData(), static_cast<size_t>(joined.size()));
    auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
    ASSERT_EQ(pages.size(), 2u);
    auto dests = pdf.getRoot().getKey("/Dests");
    EXPECT_EQ(dests.getKey("/first").getArrayItem(0).getObjGen(), pages[0].getObjectHandle().getObjGen());
    EXPECT_EQ(dests.getKey("/middle").getArrayItem(0).getObjGen(), pages[1].getObjectHandle().getObjGen());
    EXPECT_EQ(dests.getKey("/middle").getArrayItem(3).getNumericValue(), 300.0);

    // So is a page that shows only an edge: a coloured strip, drawn so or clipped so.
    for (const std::string& edge :
         {std::string("0 0 1 rg 0 290 200 8 re f"), std::string("q 0 0 200 8 re W n 0 0 1 rg 0 0 200 300 re f Q")}) {
        const QByteArray dropped = JoinPdfPieces({ThreePagesTheMiddleBlank(edge)}, "T");
        QPDF again;
        again.processMemoryFile("dropped", dropped.constData(), static_cast<size_t>(dropped.size()));
        EXPECT_EQ(QPDFPageDocumentHelper(again).getAllPages().size(), 2u) << edge;
    }

    // A page that fills more than a strip in any other colour (scaled up to it included), fills another
    // shape, or shows text, stays; so does one whose content is long.
    std::string longContent;
    for (int k = 0; k < 200; ++k) {
        longContent += "q 1 1 1 rg 0 0 200 300 re f Q\n";
    }
    for (const std::string& shown :
         {std::string("0.5 g 0 0 50 50 re f"), std::string("q 10 0 0 10 0 0 cm 0 0 1 rg 0 0 20 2 re f Q"),
          std::string("0 0 1 rg 0 0 m 5 5 l 0 5 l h f"), std::string("BT /F1 9 Tf (x) Tj ET"), longContent}) {
        const QByteArray kept = JoinPdfPieces({ThreePagesTheMiddleBlank(shown)}, "T");
        QPDF again;
        again.processMemoryFile("kept", kept.constData(), static_cast<size_t>(kept.size()));
        EXPECT_EQ(QPDFPageDocumentHelper(again).getAllPages().size(), 3u) << shown.substr(0, 40);
    }
}

TEST(JoinPdfPieces, WhatIsNotAPdfIsReported)
{
    EXPECT_THROW(JoinPdfPieces({QByteArray("%PDF-1.4\nnot really")}, QString()), std::runtime_error);
    EXPECT_THROW(JoinPdfPieces({}, QString()), std::runtime_error);
}

TEST(OffscreenPrint, APrintWhosePageProcessIsKilledGoesOnFromThePieceItWasPrintingButNotTwiceFromOne)
{
    testing::TempDir temp;
    std::string body;
    for (int chapter = 1; chapter <= 4; ++chapter) {
        body += "<div style=\"break-before:page\"><h1>Chapter " + std::to_string(chapter) + "</h1></div>";
    }
    const std::string html = temp.Write("killed.htm", "<html><body>" + body + "</body></html>");
    // The page's process is killed once the second piece is printed; the second time round it is killed
    // again as soon as the page has loaded anew, before the third piece is printed.
    for (const bool killedAgain : {false, true}) {
        OffscreenPrint print(html, std::chrono::seconds(60), nullptr, {.budget = 3, .hideOnScreenToo = true});
        std::vector<std::pair<int, int>> progress;
        int kills = 0;
        const auto kill = [&] {
            ++kills;
            ::kill(static_cast<pid_t>(print.Page().renderProcessPid()), SIGKILL);
        };
        QObject::connect(&print, &OffscreenPrint::Progress, [&](int printed, int pieces) {
            progress.emplace_back(printed, pieces);
            if (printed == 2 && kills == 0) {
                kill();
            }
        });
        QObject::connect(&print.Page(), &QWebEnginePage::loadFinished, [&] {
            if (killedAgain && kills == 1) {
                kill();
            }
        });
        QByteArray pdf;
        QString failure;
        bool finished = false;
        QObject::connect(&print, &OffscreenPrint::Finished, [&](const QByteArray& data, const QString& reason) {
            pdf = data, failure = reason, finished = true;
        });
        print.Start();
        ASSERT_TRUE(WaitUntil([&] { return finished; }));
        if (killedAgain) {
            EXPECT_EQ(kills, 2);
            EXPECT_TRUE(pdf.isEmpty());
            EXPECT_TRUE(failure.contains(QStringLiteral("stopped while printing"))) << failure.toStdString();
            continue;
        }
        EXPECT_EQ(kills, 1);
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
        const std::string path = temp / "resumed.pdf";
        std::ofstream(path, std::ios::binary).write(pdf.constData(), pdf.size());
        QPDF printed;
        printed.processFile(path.c_str());
        ASSERT_EQ(QPDFPageDocumentHelper(printed).getAllPages().size(), 4u);
        const auto texts = PageTexts(path, 4);
        for (int chapter = 1; chapter <= 4; ++chapter) {
            EXPECT_NE(texts[chapter - 1].find("Chapter " + std::to_string(chapter)), std::string::npos);
        }
    }
}

} // namespace
} // namespace tarvello::pdf
