// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "preview/text_box_filler.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

namespace tarvello {
namespace {

constexpr size_t SliceBytes = 64 * 1024;
constexpr qint64 SliceBudgetMs = 15;

// Where a slice that starts at `at` ends: after a line feed near SliceBytes when there is one, else at a
// character boundary, never between a CR and the LF after it (the box reads CR LF as one line break).
size_t SliceEnd(const std::string& text, size_t at)
{
    if (text.size() - at <= SliceBytes) {
        return text.size();
    }
    size_t end = at + SliceBytes;
    const size_t lineFeed = text.rfind('\n', end - 1);
    if (lineFeed != std::string::npos && lineFeed >= at + SliceBytes / 2) {
        return lineFeed + 1;
    }
    while (end > at + 1 && ((static_cast<unsigned char>(text[end]) & 0xC0) == 0x80 || text[end - 1] == '\r')) {
        --end;
    }
    return end;
}

} // namespace

TextBoxFiller::TextBoxFiller(QPlainTextEdit& box)
    : QObject(&box)
    , box_(box)
{
    next_.setSingleShot(true);
    next_.setInterval(0);
    connect(&next_, &QTimer::timeout, this, [this] { FillSlice(false); });
}

void TextBoxFiller::Fill(const std::string& text)
{
    text_ = &text;
    at_ = 0;
    inserting_ = true;
    box_.document()->setUndoRedoEnabled(false);
    box_.clear();
    box_.setReadOnly(true);
    inserting_ = false;
    FillSlice(false);
}

void TextBoxFiller::Finish()
{
    if (Filling()) {
        FillSlice(true);
    }
}

void TextBoxFiller::FillSlice(bool whole)
{
    if (text_ == nullptr) {
        return;
    }
    QElapsedTimer budget;
    budget.start();
    QTextCursor cursor(box_.document());
    cursor.movePosition(QTextCursor::End);
    inserting_ = true;
    while (at_ < text_->size() && (whole || budget.elapsed() < SliceBudgetMs)) {
        const size_t end = SliceEnd(*text_, at_);
        cursor.insertText(QString::fromUtf8(text_->data() + at_, static_cast<qsizetype>(end - at_)));
        at_ = end;
    }
    inserting_ = false;
    if (at_ < text_->size()) {
        next_.start();
        return;
    }
    text_ = nullptr;
    next_.stop();
    box_.setReadOnly(false);
    box_.document()->setUndoRedoEnabled(true);
    box_.moveCursor(QTextCursor::Start);
}

} // namespace tarvello
