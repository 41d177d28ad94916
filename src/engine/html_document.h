// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "engine/html_node.h"

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello::engine {

enum class QuirksMode { NoQuirks, LimitedQuirks, Quirks };

// When a parse must give up: a point in time and a stop request, both checked between pieces of input.
struct ParseLimits {
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    std::stop_token stop;
    // Largest piece of input fed at once; 0 lets the parser choose and adapt. Tests use small pieces.
    size_t pieceSize = 0;
};

// Thrown when a parse gave up because of its limits.
class ParseInterrupted : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct HtmlDoctype {
    std::string name;
    std::string publicId;
    std::string systemId;
};

// One parsed HTML document or fragment, with its own parser state. Input is UTF-8 (decode first). A
// document is built by the HTML Standard's tree construction with scripting enabled, so <noscript> holds
// raw text and no script ever runs. The input is fed to the parser in pieces, and the limits are checked
// between pieces, so a pathological input can be abandoned promptly.
class HtmlDocument {
public:
    // Parses a whole document.
    static HtmlDocument Parse(std::string utf8, const ParseLimits& limits = {});
    // Parses a fragment in the context of an element (the HTML "fragment parsing algorithm"), in a
    // document of the given mode; the result's nodes are the children of FragmentRoot().
    static HtmlDocument ParseFragment(std::string utf8, std::string_view contextLocalName,
                                      HtmlNamespace contextNamespace, QuirksMode mode, const ParseLimits& limits = {});

    HtmlDocument(HtmlDocument&&) noexcept;
    HtmlDocument& operator=(HtmlDocument&&) noexcept;
    ~HtmlDocument();

    HtmlNode DocumentNode() const;
    HtmlNode DocumentElement() const;
    HtmlNode Head() const;
    // The body element, or the frameset element of a frameset document (as document.body gives it).
    HtmlNode Body() const;
    // For a fragment: the element whose children are the parsed nodes.
    HtmlNode FragmentRoot() const;

    QuirksMode Mode() const;
    std::optional<HtmlDoctype> Doctype() const;

    // The text of every <style> element in the head, in document order.
    std::vector<std::string> HeadStyleTexts() const;

private:
    struct Impl;
    explicit HtmlDocument(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace tarvello::engine
