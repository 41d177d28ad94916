// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QObject;

namespace tarvello {

// Starts the browser engine behind the preview once the event loop runs. Its first start takes a few hundred
// milliseconds of the GUI thread; begun while the list is being built, it no longer holds up the window at the
// end of the first join. The page that starts it goes once it has loaded, and its page process with it.
void StartBrowserEngineSoon(QObject& owner);

} // namespace tarvello
