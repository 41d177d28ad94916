// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/about.h"

#include "app/home_page.h"
#include "platform/message_box.h"

namespace tarvello {

// Builds the about text by chaining `+` onto one growing std::string.
std::string AboutText()
{
    // Starting from std::string makes each `+` an append rather than pointer arithmetic on the
    // literals; the adjacent literals between the version and the home page join at compile time
    // into one piece.
    return std::string("Tarvello ") + TARVELLO_VERSION +
           "\n\nJoins several HTML files into one HTML document.\n\n"
           "Copyright (C) 2026 Veltrane. Free software under the GNU General Public License, version 3 or any "
           "later version (GPL-3.0-or-later); it comes with no warranty.\n\n"
           "It uses Qt 6 (LGPL-3.0), MyHTML of the modest project (LGPL-2.1-or-later) and ICU (Unicode "
           "licence).\n\n" +
           HomePageAddress;
}

// Shows the about text with only an OK button and no icon, and ignores which button was pressed.
void ShowAbout(platform::MessageBox& messageBox)
{
    messageBox.Show(AboutText(), platform::MessageButtons::Ok, platform::MessageIcon::None, AboutTitle);
}

} // namespace tarvello
