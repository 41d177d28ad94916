// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "engine/html_engine.h"
#include "engine/parse_limits.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tarvello::engine {

// Parses HTML that arrives in pieces and hands over the serialization of its body's content as that
// content becomes final, so that a long page is never held as one tree: the serialization of a whole
// document's body (BodyContent of the parsed document) or of a fragment parsed in a body
// (SerializedBodyFragment), the same bytes in both cases, handed over in parts.
//
// How: once enough input has been taken in and the parser stands where nothing that follows can change
// what came before (it is between tags, in the body, and remembers nothing but elements that are still
// open and may not be moved), the tree so far is written without the end tags of the open elements, and
// a fresh parser, given the start tags of those elements, takes over from there. A fresh parser that does
// not stand exactly where the old one stood is not used. Documents that never come to such a point (an
// open table, for one) are held as one tree, as before.
class BodyContentStream {
public:
    using Write = std::function<void(std::string_view)>;
    // Told with each part whether it reparses alike in the target's body (ReparsesAlike and
    // TextReparsesAlike), so that a caller may keep the part as it is instead of parsing it again.
    using CheckedWrite = std::function<void(std::string_view part, bool reparsesAlike)>;

    // A whole document; Finish throws std::runtime_error when it has no body.
    static BodyContentStream ForDocument(Write write, const ParseLimits& limits);
    // A whole document whose parts are checked for a parse in the target's body.
    static BodyContentStream ForDocumentCheckedFor(const BodyContext& target, CheckedWrite write,
                                                   const ParseLimits& limits);
    // A fragment parsed in the context of a body, as insertAdjacentHTML("beforeEnd") parses it.
    static BodyContentStream ForBodyFragment(const BodyContext& context, Write write, const ParseLimits& limits);

    BodyContentStream(BodyContentStream&&) noexcept;
    BodyContentStream& operator=(BodyContentStream&&) noexcept;
    ~BodyContentStream();

    // More UTF-8 input. Throws ParseInterrupted when the limits end the parse.
    void Add(std::string html);
    // The end of the input: what remains is written.
    void Finish();

    // How many times a fresh parser took over (for tests and measurements).
    int Restarts() const;

private:
    class Impl;
    explicit BodyContentStream(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace tarvello::engine
