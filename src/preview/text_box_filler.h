// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QTimer>

#include <string>

class QPlainTextEdit;

namespace tarvello {

// Puts a long text into a text box a slice at a time on the event loop, so that a joined document of tens
// of megabytes never freezes its window: each slice takes about 15 ms, and the window handles its events in
// between. While it fills, the box is read-only and records no undo history. A new Fill replaces one still
// under way. The text is the caller's and must stay unchanged until the next Fill or until Filling() is
// false.
class TextBoxFiller final : public QObject {
    Q_OBJECT

public:
    explicit TextBoxFiller(QPlainTextEdit& box);

    void Fill(const std::string& text);
    // True while the box does not hold the whole text yet.
    bool Filling() const { return text_ != nullptr; }
    // True while the filler itself is changing the box (the box's changes are then not the user's).
    bool Inserting() const { return inserting_; }
    // Fills the rest at once (for callers that need the whole text in the box now).
    void Finish();

private:
    void FillSlice(bool whole);

    QPlainTextEdit& box_;
    QTimer next_;
    const std::string* text_ = nullptr;
    size_t at_ = 0;
    bool inserting_ = false;
};

} // namespace tarvello
