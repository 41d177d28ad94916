#pragma once

namespace tarvello::platform {

class EventLoop {
public:
    virtual ~EventLoop() = default;
    // Lets the event loop handle pending input and painting, then returns.
    virtual void DoEvents() = 0;
    // Ends the whole program at once: nothing is asked and nothing is saved.
    virtual void EndProgram() = 0;
};

} // namespace tarvello::platform
