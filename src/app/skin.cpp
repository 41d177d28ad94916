// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/skin.h"

#include "platform/qt/qt_strings.h"
#include "platform/qt/window_procedures.h"

#include <QFile>
#include <QWidget>

#include <sys/stat.h>

namespace tarvello {

// The stat test turns away a missing path and anything that is not an ordinary file, such as a
// folder named o.cjs.
bool ApplySkin(QWidget& window, const std::string& programFolder)
{
    const std::string path = programFolder + "/x/o.cjs";
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    QFile file(qt::PathToQString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    // The face colours are set only once the file has opened, so a skin that cannot be read leaves
    // the window untouched.
    SetFaceColors(window);
    window.setStyleSheet(QString::fromUtf8(file.readAll()));
    return true;
}

} // namespace tarvello
