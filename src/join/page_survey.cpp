// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "join/page_survey.h"

#include <stdexcept>

namespace tarvello::join {
namespace {

// Writes text as its length in decimal, a colon, then the bytes themselves, so a value may hold
// colons or any other byte: "ab:c" becomes "4:ab:c".
void Put(std::string& out, std::string_view text)
{
    out += std::to_string(text.size());
    out += ':';
    out += text;
}

// A number is written as the text of its decimal digits, so 12 becomes "2:12".
void Put(std::string& out, uint64_t number)
{
    Put(out, std::to_string(number));
}

// Reads back what Put wrote, one field after another from the start; at_ is where the next field's
// length begins.
class Reader {
public:
    explicit Reader(std::string_view text)
        : text_(text)
    {}

    std::string Text()
    {
        const size_t colon = text_.find(':', at_);
        if (colon == std::string_view::npos) {
            throw std::runtime_error("A page survey is damaged.");
        }
        // std::stoull throws its own exception on a length with no digits, so that damage fails
        // too, only with a different message.
        const size_t size = std::stoull(std::string(text_.substr(at_, colon - at_)));
        // A length that runs past the end of the text throws here rather than being read.
        if (colon + 1 + size > text_.size()) {
            throw std::runtime_error("A page survey is damaged.");
        }
        std::string value(text_.substr(colon + 1, size));
        at_ = colon + 1 + size;
        return value;
    }

    uint64_t Number() { return std::stoull(Text()); }

private:
    std::string_view text_;
    size_t at_ = 0;
};

} // namespace

// The field order here must match Decode's exactly; each list is written as its count followed by
// its items.
std::string PageSurvey::Encode() const
{
    std::string out;
    Put(out, static_cast<uint64_t>(mode));
    Put(out, base);
    Put(out, encoding);
    Put(out, rootId);
    Put(out, names.size());
    for (const std::string& name : names) {
        Put(out, name);
    }
    Put(out, css.definitions.size());
    for (const auto& definition : css.definitions) {
        Put(out, definition.key);
        Put(out, static_cast<uint64_t>(definition.kind));
        Put(out, definition.name);
        Put(out, definition.fingerprint);
    }
    Put(out, css.layers.size());
    for (const std::string& layer : css.layers) {
        Put(out, layer);
    }
    return out;
}

PageSurvey PageSurvey::Decode(std::string_view text)
{
    Reader in(text);
    PageSurvey survey;
    // Fields are read in the order Encode writes them; text that does not follow that shape throws
    // from Reader or std::stoull.
    survey.mode = static_cast<engine::QuirksMode>(in.Number());
    survey.base = in.Text();
    survey.encoding = in.Text();
    survey.rootId = in.Text();
    for (uint64_t k = in.Number(); k > 0; --k) {
        survey.names.push_back(in.Text());
    }
    for (uint64_t k = in.Number(); k > 0; --k) {
        engine::CssPartDefinitions::Definition definition;
        definition.key = in.Text();
        definition.kind = static_cast<engine::CssNameKind>(in.Number());
        definition.name = in.Text();
        definition.fingerprint = in.Number();
        survey.css.definitions.push_back(std::move(definition));
    }
    for (uint64_t k = in.Number(); k > 0; --k) {
        survey.css.layers.push_back(in.Text());
    }
    return survey;
}

} // namespace tarvello::join
