#pragma once

#include <string>

namespace tarvello::platform {

// The operations of a hidden browser control that a join uses. Texts are UTF-8.
class BrowserControl {
public:
    static constexpr int ReadyStateComplete = 4;

    virtual ~BrowserControl() = default;
    // Begins loading "about:blank" or a file path; loading may still be under way when this returns.
    virtual void Navigate(const std::string& address) = 0;
    // 4 once the last navigation has finished loading. Throws when that load failed.
    virtual int ReadyState() = 0;
    // The serialized content of the loaded document's body.
    virtual std::string BodyInnerHtml() = 0;
    // Parses html in the body's context and appends it as the body's last content ("beforeEnd").
    virtual void InsertAdjacentHtml(const std::string& where, const std::string& html) = 0;
    // The serialization of the whole document from its root element.
    virtual std::string DocumentOuterHtml() = 0;
};

} // namespace tarvello::platform
