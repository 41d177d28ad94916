/* Tarvello skin: a quiet, flat look in slate and teal. Loaded onto the main window when present. */

QWidget#Form1 {
    background-color: #eef1f4;
}

QPushButton {
    color: #1f2d3a;
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #e3e8ee);
    border: 1px solid #9aa8b6;
    border-radius: 4px;
    padding: 2px 6px;
}

QPushButton:hover {
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #d4efec);
    border-color: #2a9d8f;
}

QPushButton:pressed {
    background-color: #c6e6e2;
}

QPushButton:focus {
    border: 2px solid #2a9d8f;
}

QPushButton#PushButton2 {
    color: #ffffff;
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #37b3a4, stop:1 #23897c);
    border: 1px solid #1d6f65;
}

QPushButton#PushButton2:hover {
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #42c2b2, stop:1 #2a9d8f);
}

QTreeWidget#ListView1 {
    background-color: #ffffff;
    alternate-background-color: #f6f8fa;
    border: 1px solid #9aa8b6;
    selection-background-color: #2a9d8f;
    selection-color: #ffffff;
}

QHeaderView::section {
    background-color: #dfe5eb;
    color: #1f2d3a;
    border: none;
    border-right: 1px solid #b8c3ce;
    border-bottom: 1px solid #b8c3ce;
    padding: 3px 6px;
}

QProgressBar#ProgressBar1 {
    border: 1px solid #9aa8b6;
    border-radius: 4px;
    background-color: #ffffff;
}

QProgressBar#ProgressBar1::chunk {
    background-color: #2a9d8f;
    border-radius: 3px;
}
