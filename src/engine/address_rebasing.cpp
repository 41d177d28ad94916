// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/address_rebasing.h"

#include "core/ascii.h"
#include "engine/css_rewriter.h"
#include "engine/file_address.h"
#include "engine/html_serializer.h"
#include "engine/unicode_text.h"

#include <optional>

namespace tarvello::engine {
namespace {

// The five characters HTML treats as whitespace inside tags.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Only ASCII letters can start a tag name, so "<1" or "< " is plain text.
bool IsAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The text of an attribute value or an SVG <style> with its character references resolved; nothing when
// it holds one this rewriting does not know (then it is left alone).
std::optional<std::string> Decoded(std::string_view raw)
{
    std::string value;
    for (size_t k = 0; k < raw.size(); ++k) {
        if (raw[k] != '&') {
            value += raw[k];
            continue;
        }
        // A reference without a closing ';' is refused, and that leaves the whole value alone.
        const size_t end = raw.find(';', k);
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string_view name = raw.substr(k + 1, end - k - 1);
        if (name == "amp") {
            value += '&';
        } else if (name == "quot") {
            value += '"';
        } else if (name == "lt") {
            value += '<';
        } else if (name == "gt") {
            value += '>';
        } else if (name == "apos") {
            value += '\'';
        } else if (name == "nbsp") {
            value += "\xC2\xA0";
        } else if (name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string digits(name.substr(hex ? 2 : 1));
            if (digits.empty() || digits.size() > 6 ||
                digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos) {
                return std::nullopt;
            }
            AppendUtf8(value, static_cast<char32_t>(std::stoul(digits, nullptr, hex ? 16 : 10)));
        } else {
            return std::nullopt;
        }
        // The loop's ++k then moves past the ';'.
        k = end;
    }
    return value;
}

bool IsAddressAttribute(std::string_view name)
{
    return name == "href" || name == "src" || name == "poster" || name == "data" || name == "background" ||
           name == "action" || name == "formaction" || name == "cite" || name == "longdesc" || name == "xlink:href";
}

bool IsSvgPaintAttribute(std::string_view name)
{
    return name == "fill" || name == "stroke" || name == "clip-path" || name == "mask" || name == "filter" ||
           name == "marker-start" || name == "marker-mid" || name == "marker-end" || name == "cursor";
}

bool IsRawTextElement(std::string_view name)
{
    return name == "style" || name == "script" || name == "xmp" || name == "iframe" || name == "noembed" ||
           name == "noframes" || name == "noscript" || name == "textarea" || name == "title";
}

// Rewrites one text in a single forward scan: unchanged stretches of html_ are copied to out_
// lazily, and only the edited ranges are replaced.
class Rebaser {
public:
    // The CSS rewriter's callback captures this, so a Rebaser must stay where it was built.
    Rebaser(std::string_view html, std::string_view fromFolder, std::string_view toFolder)
        : html_(html)
        , fromUrl_(FolderUrl(fromFolder))
        , toFolder_(toFolder)
        , css_(CssSettings())
    {}

    std::string Run()
    {
        size_t k = 0;
        while ((k = html_.find('<', k)) != std::string_view::npos) {
            // A comment runs to its "-->", and an unterminated one hides the rest of the text.
            if (html_.substr(k, 4) == "<!--") {
                const size_t end = html_.find("-->", k + 4);
                k = end == std::string_view::npos ? html_.size() : end + 3;
            } else if (k + 1 < html_.size() && (html_[k + 1] == '!' || html_[k + 1] == '?')) {
                k = SkipTo(k, '>');
            } else if (k + 1 < html_.size() && html_[k + 1] == '/') {
                // Only the end of an SVG element matters, and the depth never drops below zero on
                // a stray end tag.
                if (EqualsIgnoringAsciiCase(html_.substr(k + 2, 3), "svg") && svgDepth_ > 0) {
                    --svgDepth_;
                }
                k = SkipTo(k, '>');
            } else if (k + 1 < html_.size() && IsAlpha(html_[k + 1])) {
                k = StartTag(k + 1);
            } else {
                ++k;
            }
        }
        // Copies whatever follows the last edit; with no edits, that is the whole input.
        out_.append(html_.substr(copied_));
        return std::move(out_);
    }

private:
    CssRewriteSettings CssSettings()
    {
        CssRewriteSettings settings;
        // Every url() the CSS rewriter meets goes through the same rules as attribute addresses.
        settings.rewriteAddress = [this](const CssAddress& address) { return Rebased(address.url); };
        return settings;
    }

    size_t SkipTo(size_t k, char c) const
    {
        const size_t end = html_.find(c, k);
        return end == std::string_view::npos ? html_.size() : end + 1;
    }

    std::optional<std::string> Rebased(std::string_view reference) const
    {
        // Empty or blank values, fragment-only references, addresses with a scheme and
        // protocol-relative "//" addresses are left alone.
        const size_t first = reference.find_first_not_of(" \t\n\r\f");
        if (first == std::string_view::npos || reference[first] == '#' || HasScheme(reference.substr(first)) ||
            reference.substr(first, 2) == "//") {
            return std::nullopt;
        }
        // Only addresses that resolve to a local file are rewritten; the query and fragment are
        // carried over unchanged.
        const auto resolved = ResolveAddress(fromUrl_, reference);
        if (!resolved || !resolved->isFile) {
            return std::nullopt;
        }
        return RelativeAddress(toFolder_, resolved->path) + resolved->query +
               (resolved->fragment ? "#" + *resolved->fragment : std::string());
    }

    std::string RebasedSrcset(const std::string& value) const
    {
        return RewrittenSrcset(value, [this](const std::string& address) { return Rebased(address); });
    }

    // Requires begin >= copied_, which the forward scan keeps: edits arrive in text order and
    // never overlap.
    void Replace(size_t begin, size_t end, std::string_view text)
    {
        out_.append(html_.substr(copied_, begin - copied_));
        out_ += text;
        copied_ = end;
    }

    void Attribute(const std::string& name, size_t begin, size_t end, char quote)
    {
        const bool address = IsAddressAttribute(name);
        const bool srcset = name == "srcset";
        const bool style = name == "style";
        // Paint attributes count only inside an SVG element.
        const bool paint = svgDepth_ > 0 && IsSvgPaintAttribute(name);
        if (!address && !srcset && !style && !paint) {
            return;
        }
        const std::string_view raw = html_.substr(begin, end - begin);
        const auto value = Decoded(raw);
        if (!value) {
            return;
        }
        std::string rewritten = *value;
        if (address) {
            if (const auto rebased = Rebased(*value)) {
                rewritten = *rebased;
            }
        } else if (srcset) {
            rewritten = RebasedSrcset(*value);
        } else if (value->find("url(") != std::string::npos || value->find("URL(") != std::string::npos) {
            // A paint value is wrapped as a declaration for the CSS rewriter, such as
            // fill="url(p.svg#g)" becoming "fill:url(p.svg#g)", and the "fill:" prefix is cut off
            // again below.
            const std::string declaration = style ? *value : name + ":" + *value;
            rewritten = css_.RewriteDeclarations(declaration, fromUrl_);
            if (!style) {
                rewritten.erase(0, std::min(rewritten.size(), name.size() + 1));
            }
        }
        // An unchanged value keeps its original bytes, including its character references and
        // quotes.
        if (rewritten == *value) {
            return;
        }
        std::string written;
        AppendEscaped(written, rewritten, true);
        if (quote == '"') {
            Replace(begin, end, written);
        } else {
            // The rewritten value is always written in double quotes: a single-quoted value has
            // its quotes replaced, and an unquoted one gains them.
            Replace(quote == '\'' ? begin - 1 : begin, quote == '\'' ? end + 1 : end, "\"" + written + "\"");
        }
    }

    // A start tag whose name begins at k; returns where scanning goes on.
    size_t StartTag(size_t k)
    {
        size_t at = k;
        while (at < html_.size() && !IsSpace(html_[at]) && html_[at] != '/' && html_[at] != '>') {
            ++at;
        }
        const std::string name = AsciiLowered(html_.substr(k, at - k));
        // Ends true only when a '/' was the last thing before '>', so "<svg/>" does not open an
        // SVG scope but "<svg / x>" does.
        bool selfClosing = false;
        for (;;) {
            while (at < html_.size() && (IsSpace(html_[at]) || html_[at] == '/')) {
                selfClosing = html_[at] == '/';
                ++at;
            }
            if (at >= html_.size() || html_[at] == '>') {
                break;
            }
            selfClosing = false;
            const size_t nameStart = at++;
            while (at < html_.size() && !IsSpace(html_[at]) && html_[at] != '/' && html_[at] != '>' &&
                   html_[at] != '=') {
                ++at;
            }
            const std::string attribute = AsciiLowered(html_.substr(nameStart, at - nameStart));
            size_t look = at;
            while (look < html_.size() && IsSpace(html_[look])) {
                ++look;
            }
            // An attribute without '=' has no value to rewrite, and scanning goes on from the end
            // of its name.
            if (look >= html_.size() || html_[look] != '=') {
                continue;
            }
            at = look + 1;
            while (at < html_.size() && IsSpace(html_[at])) {
                ++at;
            }
            if (at < html_.size() && (html_[at] == '"' || html_[at] == '\'')) {
                const char quote = html_[at];
                const size_t close = html_.find(quote, at + 1);
                if (close == std::string_view::npos) {
                    // Everything from this tag to the end is copied unchanged by Run.
                    return html_.size(); // the text ends inside the value
                }
                Attribute(attribute, at + 1, close, quote);
                at = close + 1;
            } else {
                // An unquoted value runs to whitespace or '>'.
                const size_t begin = at;
                while (at < html_.size() && !IsSpace(html_[at]) && html_[at] != '>') {
                    ++at;
                }
                Attribute(attribute, begin, at, 0);
            }
        }
        // Content starts after the '>', or at the end when the text stops inside the tag.
        const size_t contentStart = at < html_.size() ? at + 1 : at;
        if (name == "svg" && !selfClosing) {
            ++svgDepth_;
        }
        // Outside SVG, everything after <plaintext> is text, so scanning stops.
        if (name == "plaintext" && svgDepth_ == 0) {
            return html_.size();
        }
        // Raw-text content is not scanned for tags; inside SVG only <style> is treated this way.
        if ((svgDepth_ == 0 && IsRawTextElement(name)) || (svgDepth_ > 0 && name == "style")) {
            size_t end = contentStart;
            for (;;) {
                end = FindIgnoringAsciiCase(html_, "</" + name, end);
                if (end == std::string_view::npos) {
                    end = html_.size();
                    break;
                }
                const size_t after = end + 2 + name.size();
                // The closing tag must be followed by whitespace, '/', '>' or the end, so
                // "</stylesheet" does not close "style".
                if (after >= html_.size() || IsSpace(html_[after]) || html_[after] == '/' || html_[after] == '>') {
                    break;
                }
                end = after;
            }
            if (name == "style") {
                // Inside SVG, a style element's text is escaped like attribute text and has to be
                // decoded first.
                StyleText(contentStart, end, svgDepth_ > 0);
            }
            return end;
        }
        return contentStart;
    }

    void StyleText(size_t begin, size_t end, bool escaped)
    {
        const std::string_view raw = html_.substr(begin, end - begin);
        // Sheets with @import are left as they are.
        if (FindIgnoringAsciiCase(raw, "url(") == std::string_view::npos ||
            FindIgnoringAsciiCase(raw, "@import") != std::string_view::npos) {
            return; // nothing to rebase, or imports that rewriting would take in
        }
        const auto text = escaped ? Decoded(raw) : std::optional<std::string>(std::string(raw));
        if (!text) {
            return;
        }
        std::string rewritten;
        // The rewriter returns the sheet in pieces, which are joined back in order.
        for (const std::string& sheet : css_.RewriteSheet({*text, fromUrl_, "a <style> element", {}})) {
            rewritten += sheet;
        }
        if (rewritten == *text) {
            return;
        }
        // Decoded SVG style text is escaped again before it goes back into the output.
        if (escaped) {
            std::string written;
            AppendEscaped(written, rewritten, false);
            Replace(begin, end, written);
        } else {
            Replace(begin, end, rewritten);
        }
    }

    // A view into the caller's text, which must outlive the Rebaser; toFolder_ is held the same
    // way.
    std::string_view html_;
    std::string fromUrl_;
    std::string_view toFolder_;
    CssRewriter css_;
    std::string out_;
    // The end of the part of html_ already copied to out_.
    size_t copied_ = 0;
    // The number of open SVG elements; a value above zero selects SVG rules for paint attributes
    // and <style>.
    int svgDepth_ = 0;
};

} // namespace

std::string RebaseAddresses(std::string_view html, std::string_view fromFolder, std::string_view toFolder)
{
    // Run moves out_ away, so each call builds its own Rebaser.
    Rebaser rebaser(html, fromFolder, toFolder);
    return rebaser.Run();
}

} // namespace tarvello::engine
