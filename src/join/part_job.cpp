// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "join/part_job.h"

#include "core/ascii.h"
#include "engine/css_rewriter.h"
#include "engine/css_tokenizer.h"
#include "engine/file_address.h"
#include "engine/html_engine.h"
#include "engine/html_serializer.h"
#include "engine/read_whole_file.h"
#include "engine/text_decoding.h"
#include "join/file_outline.h"
#include "join/joined_document.h"
#include "join/page_style_sheets.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace tarvello::join {
namespace {

using Use = PartJob::Use;

// How long one wait for a page blocks before the job yields again.
constexpr auto WaitSlice = std::chrono::milliseconds(40);

// Trims the HTML white-space characters (space, tab, LF, FF, CR) from both ends; text that is all
// white space gives an empty string.
std::string Trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t\n\f\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(" \t\n\f\r") - first + 1));
}

// A fragment as an address writes it.
std::string EncodedFragment(std::string_view fragment)
{
    // Percent-encodes control characters, space, DEL and the characters that would end or break an
    // address; bytes from 0x80 up, such as UTF-8, stay. "a b#" becomes "a%20b%23".
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : fragment) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7F || c == '%' || c == '#' || c == '"' || c == '<' || c == '>' || c == '`') {
            out += '%';
            out += Hex[c >> 4];
            out += Hex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

// Applies f to every white-space separated token of a list, keeping the separators.
template <typename F>
std::string MapTokens(std::string_view list, F&& f)
{
    // Runs of white space before, between and after tokens are copied unchanged: " a  b", with f
    // appending "x", becomes " ax  bx".
    std::string out;
    size_t k = 0;
    while (k < list.size()) {
        const size_t start = list.find_first_not_of(" \t\n\f\r", k);
        out.append(list.substr(k, (start == std::string_view::npos ? list.size() : start) - k));
        if (start == std::string_view::npos) {
            break;
        }
        size_t end = list.find_first_of(" \t\n\f\r", start);
        if (end == std::string_view::npos) {
            end = list.size();
        }
        out += f(std::string(list.substr(start, end - start)));
        k = end;
    }
    return out;
}

// Attributes that hold a white-space-separated list of ids, each of which is renamed on its own.
bool IsIdListAttribute(std::string_view name)
{
    return name == "headers" || name == "itemref" || name == "aria-labelledby" || name == "aria-describedby" ||
           name == "aria-controls" || name == "aria-owns" || name == "aria-flowto" || name == "aria-details" ||
           name == "aria-errormessage";
}

// Attributes of HTML elements that name one element by its id (<output for> names several).
bool IsIdAttribute(std::string_view name)
{
    return name == "for" || name == "form" || name == "list" || name == "popovertarget" || name == "commandfor" ||
           name == "anchor" || name == "aria-activedescendant";
}

// A value from an attribute that may stand in a rule: colours, lengths, names; nothing else.
std::string SafeCssValue(const std::string& value)
{
    // Any character outside the allowed set empties the whole value, so a value holding ";", "}",
    // quotes or "<" is never put into a rule: "red" stays, while "red;}" becomes empty.
    const bool safe = std::all_of(value.begin(), value.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '#' || c == '(' ||
               c == ')' || c == ',' || c == '.' || c == '%' || c == ' ' || c == '-';
    });
    return safe ? value : std::string();
}

// The use of an HTML element's address attribute; nothing for attributes that hold no address.
std::optional<Use> HtmlAddressUse(std::string_view element, std::string_view name, std::string_view type)
{
    // Link marks hyperlinks that may become fragments into the joined document, and Picture marks
    // what embedding may inline. Other marks addresses that are only resolved, and nothing is
    // returned when the attribute holds no address on this element.
    if (name == "href") {
        if (element == "a" || element == "area") {
            return Use::Link;
        }
        return element == "link" ? std::optional<Use>(Use::Other) : std::nullopt;
    }
    if (name == "src") {
        if (element == "img" || (element == "input" && EqualsIgnoringAsciiCase(Trimmed(type), "image"))) {
            return Use::Picture;
        }
        if (element == "embed") {
            return Use::Picture; // an embedded SVG or picture; other media are rare and large, and stay apart
        }
        if (element == "script" || element == "iframe" || element == "frame" || element == "video" ||
            element == "audio" || element == "source" || element == "track" || element == "input") {
            return Use::Other;
        }
        return std::nullopt;
    }
    if (name == "poster" && element == "video") {
        return Use::Picture;
    }
    if (name == "data" && element == "object") {
        return Use::Picture;
    }
    // background is taken as a picture on any element.
    if (name == "background") {
        return Use::Picture;
    }
    // Form actions, formaction on any element, citations and long descriptions are resolved but
    // never embedded.
    if ((name == "action" && element == "form") || name == "formaction" ||
        (name == "cite" && (element == "blockquote" || element == "q" || element == "del" || element == "ins")) ||
        (name == "longdesc" && (element == "img" || element == "iframe" || element == "frame"))) {
        return Use::Other;
    }
    return std::nullopt;
}

bool IsSvgPictureElement(std::string_view element)
{
    return element == "image" || element == "feImage";
}

// SVG presentation attributes that may hold url(#id).
bool IsSvgPaintAttribute(std::string_view name)
{
    return name == "fill" || name == "stroke" || name == "clip-path" || name == "mask" || name == "filter" ||
           name == "marker-start" || name == "marker-mid" || name == "marker-end" || name == "cursor";
}

// Body attributes that browsers read as style of the page: a rule of no specificity, before the page's own.
std::string PresentationalRule(const std::string& anchor, std::vector<engine::HtmlAttribute>& attributes,
                               const std::function<std::optional<std::string>(const std::string&)>& picture)
{
    // body gathers declarations for the part's body wrapper; links gathers separate rules for the
    // link colours.
    std::string body;
    std::string links;
    // Only a plain run of digits becomes a pixel length: "10" gives "10px", while "10px" and "5%"
    // give nothing.
    auto length = [](const std::string& value) {
        const std::string trimmed = Trimmed(value);
        const bool digits = !trimmed.empty() &&
                            std::all_of(trimmed.begin(), trimmed.end(), [](char c) { return c >= '0' && c <= '9'; });
        return digits ? trimmed + "px" : std::string();
    };
    std::vector<engine::HtmlAttribute> kept;
    for (engine::HtmlAttribute& attribute : attributes) {
        const std::string& name = attribute.localName;
        const std::string value = SafeCssValue(Trimmed(attribute.value));
        // Attributes with a namespace prefix are never read as presentational and pass through
        // unchanged.
        if (!attribute.prefix.empty()) {
            kept.push_back(std::move(attribute));
            continue;
        }
        if (name == "bgcolor") {
            body += value.empty() ? "" : "background-color:" + value + ";";
        } else if (name == "text") {
            body += value.empty() ? "" : "color:" + value + ";";
        } else if (name == "link" || name == "vlink" || name == "alink") {
            // The colour of links as the user agent's own sheet gives it, which any rule of the page overrides.
            if (!value.empty()) {
                // The selector is wrapped in :where() so it has no specificity; for anchor A and
                // link=red it writes ":where(#A :link){color:red}".
                links += ":where(#";
                links += anchor;
                if (name == "link") {
                    links += " :link";
                } else if (name == "vlink") {
                    links += " :visited";
                } else {
                    links += " :link:active,#";
                    links += anchor;
                    links += " :visited:active";
                }
                links += "){color:";
                links += value;
                links += '}';
            }
        } else if (name == "background") {
            // The unfiltered value is used because it is rewritten as an address and then written
            // as a quoted CSS string; an address that needs no rewriting is quoted as written.
            const auto address = picture(attribute.value);
            std::string url;
            engine::AppendCssString(url, address ? *address : attribute.value);
            body += "background-image:url(" + url + ");";
        } else if (name == "topmargin" || name == "marginheight") {
            // marginheight sets both the top and bottom margins, as marginwidth sets left and
            // right below.
            body += length(value).empty() ? "" : "margin-top:" + length(value) + ";";
            if (name == "marginheight") {
                body += length(value).empty() ? "" : "margin-bottom:" + length(value) + ";";
            }
        } else if (name == "bottommargin") {
            body += length(value).empty() ? "" : "margin-bottom:" + length(value) + ";";
        } else if (name == "leftmargin" || name == "marginwidth") {
            body += length(value).empty() ? "" : "margin-left:" + length(value) + ";";
            if (name == "marginwidth") {
                body += length(value).empty() ? "" : "margin-right:" + length(value) + ";";
            }
        } else if (name == "rightmargin") {
            body += length(value).empty() ? "" : "margin-right:" + length(value) + ";";
        } else {
            kept.push_back(std::move(attribute));
            continue;
        }
    }
    // Attributes turned into declarations leave the list, so they are not also written on the body
    // wrapper.
    attributes = std::move(kept);
    std::string rule;
    if (!body.empty()) {
        // The declarations target only this part's tarvello-body inside its anchor, so no other
        // part takes them.
        rule += ":where(#" + anchor + ">tarvello-body){" + body + "}";
    }
    rule += links;
    // Only an address can hold "<" here, inside a string, where "\3c " means the same.
    std::string safe;
    for (const char c : rule) {
        safe += c == '<' ? std::string("\\3c ") : std::string(1, c);
    }
    return safe;
}

// Values are escaped for a double-quoted attribute.
void AppendStartTag(std::string& out, std::string_view name, const std::vector<engine::HtmlAttribute>& attributes)
{
    out += '<';
    out += name;
    for (const engine::HtmlAttribute& attribute : attributes) {
        out += ' ';
        out += attribute.QualifiedName();
        out += "=\"";
        engine::AppendEscaped(out, attribute.value, true);
        out += '"';
    }
    out += '>';
}

// Empty sheets are skipped, so no empty style elements are written.
void AppendStyleElements(std::string& out, const std::vector<std::string>& sheets)
{
    for (const std::string& sheet : sheets) {
        if (!sheet.empty()) {
            out += "<style>";
            out += sheet;
            out += "</style>";
        }
    }
}

} // namespace

// Writes one part: its page's style sheets and body content, rewritten on the way out of the serializer.
class PartJob::Writer final : public engine::SerializationFilter {
public:
    // The base is the survey's when the page was surveyed, and is otherwise found from the page
    // itself; the CSS rewriter then starts with the names the plan gave this part.
    Writer(PartJob& job, size_t index, const std::string& path, const engine::HtmlDocument& page)
        : job_(job)
        , index_(index)
        , path_(path)
        , page_(page)
        , part_(job.plan_.At(index))
        , anchor_(PartPlan::AnchorId(index))
        , base_(part_.surveyed ? part_.base : BaseAddressOf(page, engine::FileUrl(path)))
        , css_(CssSettings())
    {
        css_.UseNames(part_.css);
    }

    // Returns either the body's content alone (embedding only) or the part wrapped in the part's
    // root and body elements, which carry the page's root and body attributes.
    std::string Run(const engine::ParseLimits& limits)
    {
        std::string out;
        if (!job_.settings_.keepLook) {
            // Embedding alone: the body's content with its pictures inside, appended as a plain join does.
            const engine::HtmlNode body = page_.Body();
            if (!body) {
                throw std::runtime_error("The document has no body.");
            }
            // Only the body's inline <style> elements are tracked, so that their text is rewritten
            // in Text; head sheets are not written, and linked ones stay links.
            for (const PageStyleSheet& sheet : StyleSheetsOf(page_)) {
                if (!sheet.inHead && !sheet.linked) {
                    bodySheets_.push_back(sheet);
                }
            }
            engine::SerializeChildren(body, out, *this);
            return AsAppended(std::move(out), limits);
        }
        const engine::HtmlNode root = page_.DocumentElement();
        const engine::HtmlNode body = page_.Body();
        if (!root || !body) {
            throw std::runtime_error("The document has no body.");
        }
        std::vector<engine::HtmlAttribute> bodyAttributes = body.Attributes();
        // The body's presentational attributes become one zero-specificity rule, written ahead of
        // the page's sheets.
        const std::string hints = PresentationalRule(
            anchor_, bodyAttributes, [&](const std::string& address) { return Address(address, base_, Use::Picture); });
        if (!hints.empty()) {
            out += "<style>" + hints + "</style>";
        }
        // Head sheets are written first, in document order; body sheets are recorded so the
        // serializer can replace them where they stand.
        for (const PageStyleSheet& sheet : StyleSheetsOf(page_)) {
            if (sheet.inHead) {
                AppendStyleElements(out, Rewritten(sheet, sheet.media));
            } else {
                bodySheets_.push_back(sheet);
            }
        }
        std::vector<engine::HtmlAttribute> rootAttributes;
        for (engine::HtmlAttribute& attribute : root.Attributes()) {
            // The root's id is dropped because the anchor takes its place as the wrapper's id;
            // namespace declarations, manifest and version are not carried onto the wrapper.
            const bool dropped = attribute.prefix == "xmlns" || attribute.localName == "xmlns" ||
                                 attribute.localName == "id" || attribute.localName == "manifest" ||
                                 attribute.localName == "version";
            if (!dropped) {
                rootAttributes.push_back(std::move(attribute));
            }
        }
        RewriteAttributes(root, rootAttributes);
        // The anchor id is inserted after the rewriting, so it never passes through the renames.
        rootAttributes.insert(rootAttributes.begin(), engine::HtmlAttribute{"", "id", anchor_});
        RewriteAttributes(body, bodyAttributes);
        AppendStartTag(out, engine::PartRootTag, rootAttributes);
        AppendStartTag(out, engine::PartBodyTag, bodyAttributes);
        engine::SerializeChildren(body, out, *this);
        out += "</tarvello-body></tarvello-html>";
        return out;
    }

    // Returned text replaces the element in the output; returning nothing writes the element with
    // its attributes as changed here.
    std::optional<std::string> Element(engine::HtmlNode element,
                                       std::vector<engine::HtmlAttribute>& attributes) override
    {
        if (!job_.settings_.keepLook) {
            RewriteAddressesOnly(element, attributes);
            return std::nullopt;
        }
        if (element.IsHtml("base")) {
            return std::string(); // the page's base is already applied; in the document it would move every part
        }
        // A <link> stylesheet in the body becomes style elements that hold its rewritten rules,
        // each under the link's media.
        if (const PageStyleSheet* sheet = BodySheet(element); sheet != nullptr && sheet->linked) {
            std::string out;
            AppendStyleElements(out, Rewritten(*sheet, sheet->media));
            return out;
        }
        RewriteAttributes(element, attributes);
        return std::nullopt;
    }

    // The text of a tracked inline <style> is replaced by its rewritten rules; any other text
    // passes through.
    std::optional<std::string> Text(engine::HtmlNode text) override
    {
        const PageStyleSheet* sheet = BodySheet(text.Parent());
        if (sheet == nullptr) {
            return std::nullopt;
        }
        // The element keeps its media attribute, so the text needs no condition of its own.
        std::string joined;
        // RewriteSheet may give several pieces; here they are joined, because they all go into the
        // one element already being written.
        for (const std::string& part : Rewritten(*sheet, {})) {
            joined += part;
        }
        return joined;
    }

private:
    engine::CssRewriteSettings CssSettings()
    {
        engine::CssRewriteSettings settings;
        // Without the look, no anchor or id renames apply, and the sheets only have their
        // addresses changed for embedding.
        if (job_.settings_.keepLook) {
            settings.anchorId = anchor_;
            settings.idRenames = part_.idRenames;
        }
        // The sheet cache belongs to the job, so it is shared by every part's rewriter.
        settings.cache = &job_.sheets_;
        settings.rewriteAddress = [this](const engine::CssAddress& address) {
            return Address(address.url, std::string(address.base),
                           address.use == engine::CssAddressUse::Font ? Use::Font : Use::Picture);
        };
        // Imported sheets fall back to the page's encoding, and their failures become notes for
        // this file.
        settings.loadImport = [this](const engine::CssAddress& address) {
            return job_.LoadSheet(index_, address.url, std::string(address.base), part_.encoding);
        };
        settings.report = [this](const std::string& note) { job_.Note(index_, note); };
        return settings;
    }

    // Finds a tracked body sheet by its element; null when the node is not one.
    const PageStyleSheet* BodySheet(engine::HtmlNode element) const
    {
        for (const PageStyleSheet& sheet : bodySheets_) {
            if (sheet.element == element) {
                return &sheet;
            }
        }
        return nullptr;
    }

    std::vector<std::string> Rewritten(const PageStyleSheet& sheet, std::string_view media)
    {
        if (!sheet.linked) {
            std::string text;
            for (engine::HtmlNode child = sheet.element.FirstChild(); child; child = child.NextSibling()) {
                if (child.Kind() == engine::HtmlNodeKind::Text) {
                    text += child.Text();
                }
            }
            // The element's text children are joined and rewritten against the page's base, with a
            // name made from the path for notes.
            return css_.RewriteSheet({text, base_, path_ + " (a <style> element)", media});
        }
        // A linked sheet that cannot be loaded gives no rules; LoadSheet has already noted why.
        const auto loaded = job_.LoadSheet(index_, sheet.href, base_, part_.encoding);
        if (!loaded) {
            return {};
        }
        return css_.RewriteSheet({loaded->text, loaded->base, loaded->identity, media});
    }

    // The address to write for a reference of the page; nothing keeps it as it is.
    // Pages and sheets repeat their addresses (a theme's icons, thousands of times in a long sheet).
    std::optional<std::string> Address(std::string_view reference, const std::string& base, Use use)
    {
        // The key is the base, a newline, one digit for the use, then the reference. Results that
        // keep a reference as it is are cached too, and the cache stops growing at 100000 entries
        // while still answering.
        std::string key = base;
        key += '\n';
        key += static_cast<char>('0' + static_cast<int>(use));
        key += reference;
        const auto found = addresses_.find(key);
        if (found != addresses_.end()) {
            return found->second;
        }
        auto address = job_.Address(index_, reference, base, use);
        if (addresses_.size() < 100000) {
            addresses_.emplace(std::move(key), address);
        }
        return address;
    }

    std::string RenamedId(const std::string& id) const
    {
        // An id the plan does not rename keeps its value.
        const auto found = part_.idRenames.find(id);
        return found == part_.idRenames.end() ? id : found->second;
    }

    // "#x" of this page: the place in the document it leads to.
    std::string RenamedFragmentReference(std::string_view reference) const
    {
        // The fragment is percent-decoded before the plan looks it up, and encoded again only when
        // the target differs, so an unchanged fragment keeps its original writing.
        const std::string fragment = engine::PercentDecoded(reference.substr(1));
        const std::string target = job_.plan_.Target(index_, fragment); // "#" is the top of the page: the part's
        // A bare "#" leads to the top of the page, which the plan gives as the part's own target.
        if (fragment.empty()) {
            return "#" + target;
        }
        return target == fragment ? std::string(reference) : "#" + EncodedFragment(target);
    }

    std::string RewrittenSrcset(const std::string& value)
    {
        return engine::RewrittenSrcset(
            value, [this](const std::string& address) { return Address(address, base_, Use::Picture); });
    }

    // Without the look: only the pictures' addresses (and those in style attributes) for embedding.
    void RewriteAddressesOnly(engine::HtmlNode element, std::vector<engine::HtmlAttribute>& attributes)
    {
        // Only picture addresses and style attributes change, so that embedding can inline them;
        // everything else is left as written.
        const std::string name = element.LocalName();
        const bool html = element.Namespace() == engine::HtmlNamespace::Html;
        const std::string type = html && name == "input" ? AttributeOf(element, "type") : std::string();
        for (engine::HtmlAttribute& attribute : attributes) {
            const std::string& key = attribute.localName;
            std::optional<std::string> rewritten;
            // Only an unprefixed style attribute holds CSS declarations.
            if (attribute.prefix.empty() && key == "style") {
                attribute.value = css_.RewriteDeclarations(attribute.value, base_);
            } else if (html && key == "srcset" && (name == "img" || name == "source")) {
                attribute.value = RewrittenSrcset(attribute.value);
            } else if ((element.Namespace() == engine::HtmlNamespace::Svg && key == "href" &&
                        IsSvgPictureElement(name)) ||
                       (html && attribute.prefix.empty() && HtmlAddressUse(name, key, type) == Use::Picture)) {
                rewritten = Address(attribute.value, base_, Use::Picture);
            }
            if (rewritten) {
                attribute.value = *rewritten;
            }
        }
    }

    // Renames ids and references to ids, and rewrites addresses and CSS held in attributes.
    // Prefixed attributes other than xlink:href are left alone.
    void RewriteAttributes(engine::HtmlNode element, std::vector<engine::HtmlAttribute>& attributes)
    {
        const engine::HtmlNamespace space = element.Namespace();
        const std::string name = element.LocalName();
        const bool html = space == engine::HtmlNamespace::Html;
        const bool svg = space == engine::HtmlNamespace::Svg;
        std::string type;
        if (html && name == "input") {
            type = AttributeOf(element, "type");
        }
        for (engine::HtmlAttribute& attribute : attributes) {
            const std::string& key = attribute.localName;
            std::string& value = attribute.value;
            if (attribute.prefix.empty() && key == "style") {
                value = css_.RewriteDeclarations(value, base_);
                continue;
            }
            if (!attribute.prefix.empty() && !(attribute.prefix == "xlink" && key == "href")) {
                continue;
            }
            // <a name> and <map name> are renamed as ids are, just as the survey lists them with
            // the ids.
            if (key == "id" || (html && key == "name" && (name == "a" || name == "map"))) {
                value = RenamedId(value);
            } else if (IsIdListAttribute(key)) {
                value = MapTokens(value, [&](const std::string& id) { return RenamedId(id); });
            } else if (html && IsIdAttribute(key)) {
                // <output for> holds a list of ids; each other such attribute holds one.
                value = name == "output" && key == "for"
                            ? MapTokens(value, [&](const std::string& id) { return RenamedId(id); })
                            : RenamedId(value);
            } else if (html && key == "usemap") {
                // usemap changes only when it is a local "#name" reference.
                const std::string trimmed = Trimmed(value);
                if (trimmed.starts_with("#")) {
                    value = "#" + RenamedId(trimmed.substr(1));
                }
            } else if (html && key == "srcset" && (name == "img" || name == "source")) {
                value = RewrittenSrcset(value);
            } else if (html && name == "font" && key == "face") {
                value = css_.RewriteFontFamilies(value);
            } else if (svg && key == "href") {
                const std::string trimmed = Trimmed(value);
                if (trimmed.starts_with("#")) {
                    value = RenamedFragmentReference(trimmed);
                } else if (const auto rewritten = Address(trimmed, base_,
                                                          name == "a"                 ? Use::Link
                                                          : IsSvgPictureElement(name) ? Use::Picture
                                                                                      : Use::Other)) {
                    value = *rewritten;
                }
            } else if (svg && IsSvgPaintAttribute(key) && value.find("url(") != std::string::npos) {
                // The value is rewritten as the declaration "key:value", and "key:" is cut off
                // afterwards, so url() in it follows the same rules as in a style attribute. The
                // min keeps a declaration shorter than the key from going out of range.
                std::string property = key;
                property += ':';
                property += value;
                const std::string declaration = css_.RewriteDeclarations(property, base_);
                value = declaration.substr(std::min(declaration.size(), key.size() + 1));
            } else if (html) {
                // An attribute that holds no address on this element is left alone.
                const std::optional<Use> use = HtmlAddressUse(name, key, type);
                if (!use) {
                    continue;
                }
                const std::string trimmed = Trimmed(value);
                // A local fragment changes only on links; on any other use, such as a form action
                // of "#x", it stays.
                if (trimmed.starts_with("#")) {
                    if (*use == Use::Link) {
                        value = RenamedFragmentReference(trimmed);
                    }
                } else if (const auto rewritten = Address(trimmed, base_, *use)) {
                    value = *rewritten;
                }
            }
        }
    }

    // Held by reference: the writer lives only within one Write call, while the job, the path and
    // the page exist.
    PartJob& job_;
    size_t index_;
    const std::string& path_;
    const engine::HtmlDocument& page_;
    const PartPlan::Part& part_;
    std::string anchor_;
    std::string base_;
    engine::CssRewriter css_;
    std::vector<PageStyleSheet> bodySheets_;
    // The page's cache of Address results, keyed as Address builds the key.
    std::unordered_map<std::string, std::optional<std::string>> addresses_;
};

namespace {

// Each path is turned into the plan's key for it once, and the plan and every later lookup use
// those keys.
std::vector<std::string> AbsolutePaths(const std::vector<std::string>& paths)
{
    std::vector<std::string> absolute;
    absolute.reserve(paths.size());
    for (const std::string& path : paths) {
        absolute.push_back(PartPlan::PathKey(path));
    }
    return absolute;
}

} // namespace

// Without the look, the plan gets an empty entry for each file at once, because SurveyPages is not
// run for that join.
PartJob::PartJob(const std::vector<std::string>& paths, PartJobSettings settings)
    : paths_(AbsolutePaths(paths))
    , settings_(std::move(settings))
    , plan_(paths_)
    , resources_(settings_.embedSizeLimit)
{
    if (!settings_.keepLook) {
        for (size_t k = 0; k < paths_.size(); ++k) {
            plan_.Add(nullptr); // embedding alone needs no survey
        }
    }
}

// Returns nothing to keep a reference as written. Otherwise it returns the address to write: a
// fragment into a listed part, a data URL, or a file address written absolute or relative to the
// document's folder.
std::optional<std::string> PartJob::Address(size_t index, std::string_view reference, const std::string& base, Use use)
{
    // An empty link leads to the page itself, as its base says.
    const std::string trimmed = Trimmed(reference).empty() && use == Use::Link ? base : Trimmed(reference);
    // An empty link is first replaced by the base, so that it can lead to that page's part. Empty
    // references and local fragments are never changed here.
    if (trimmed.empty() || trimmed[0] == '#') {
        return std::nullopt;
    }
    const bool absolute = engine::HasScheme(trimmed);
    // file: addresses are the only absolute ones this goes on to handle.
    if (absolute && !StartsWithIgnoringAsciiCase(trimmed, "file:")) {
        return std::nullopt; // http:, data:, mailto: and the like stay
    }
    const auto resolved = engine::ResolveAddress(base, trimmed);
    if (!resolved) {
        return std::nullopt;
    }
    const std::string fragment = resolved->fragment ? "#" + *resolved->fragment : std::string();
    // When only embedding, nothing but local pictures and fonts changes.
    if (!settings_.keepLook && !(settings_.embed && resolved->isFile && (use == Use::Picture || use == Use::Font))) {
        return std::nullopt; // without the look, only what is embedded changes
    }
    if (!resolved->isFile) {
        // A relative address that resolves to something other than a file, such as through a web
        // base, is written resolved, so it keeps leading where it did from its page.
        return absolute ? std::nullopt : std::optional<std::string>(resolved->url + fragment);
    }
    // The address still leads where browsers take it; the note only tells the user.
    if (resolved->climbedOut) {
        Note(index, "The address \"" + trimmed +
                        "\" climbs above the root folder; it is kept leading where "
                        "browsers take it, to \"" +
                        resolved->path + "\".");
    }
    // A link with no query to a listed, surveyed page becomes a fragment inside the joined
    // document: "other.html#x" becomes "#" followed by the target the plan gives x in that page's
    // part.
    if (use == Use::Link && resolved->query.empty()) {
        if (const auto part = plan_.PartOf(resolved->path); part && plan_.At(*part).surveyed) {
            const std::string target = resolved->fragment ? engine::PercentDecoded(*resolved->fragment) : "";
            return "#" + EncodedFragment(plan_.Target(*part, target));
        }
    }
    // A picture or font that cannot become a data URL stays an address, with a note saying why.
    if (settings_.embed && (use == Use::Picture || use == Use::Font)) {
        std::string failure;
        if (auto data = resources_.DataUrl(resolved->path, failure)) {
            return *data + fragment;
        }
        Note(index, failure + " It is left as an address.");
    }
    // An absolute file: address that was not embedded is kept as written.
    if (absolute) {
        return std::nullopt;
    }
    if (settings_.documentFolder.empty()) {
        // Without a document folder, the result is an absolute file URL; with one, it is an
        // address relative to that folder, with the query and fragment kept.
        return engine::FileUrl(resolved->path) + resolved->query + fragment;
    }
    return engine::RelativeAddress(settings_.documentFolder, resolved->path) + resolved->query + fragment;
}

std::optional<engine::CssImportedSheet> PartJob::LoadSheet(size_t index, std::string_view reference,
                                                           const std::string& base, const std::string& fallback,
                                                           bool report)
{
    // Only references that resolve to files are read; report is false during the survey, so each
    // problem is noted once, when the part is written.
    const auto resolved = engine::ResolveAddress(base, reference);
    if (!resolved || !resolved->isFile) {
        if (report) {
            Note(index, "The style sheet \"" + std::string(reference) +
                            "\" is not a file on this computer; its rules are left out.");
        }
        return std::nullopt;
    }
    std::string failure;
    // Sheet text comes through sheetFiles_, with fallback as the encoding to use when the sheet
    // names none.
    auto text = sheetFiles_.Text(resolved->path, fallback, failure);
    if (!text) {
        if (report) {
            Note(index, failure + " Its rules are left out.");
        }
        return std::nullopt;
    }
    // The loaded sheet carries its own file URL as its base, so its relative addresses resolve
    // against its own file.
    return engine::CssImportedSheet{std::move(*text), engine::FileUrl(resolved->path), resolved->path};
}

// The base is resolved from the plan's key for the listed file, while path is the file actually
// read.
std::string PartJob::Survey(size_t index, const std::string& path, const engine::ParseLimits& limits)
{
    const engine::HtmlDocument page = engine::LoadHtmlFile(path, limits);
    PageSurvey survey;
    survey.mode = page.Mode();
    survey.base = BaseAddressOf(page, engine::FileUrl(paths_.at(index)));
    try {
        // The file's bytes are read again only to sniff its encoding.
        survey.encoding = engine::SniffEncoding(engine::ReadFileBytes(path));
    } catch (const std::exception&) {
        survey.encoding.clear(); // read a moment ago; the sheets then fall back to UTF-8
    }
    const engine::HtmlNode root = page.DocumentElement();
    if (root) {
        survey.rootId = AttributeOf(root, "id");
    }
    if (const engine::HtmlNode body = page.Body()) {
        // Collects ids and the names of <a> and <map> in tree order, keeping repeats, so that the
        // plan sees every name that could clash.
        ForEachNode(body, [&](engine::HtmlNode node) {
            if (node.Kind() != engine::HtmlNodeKind::Element) {
                return;
            }
            for (const engine::HtmlAttribute& attribute : node.Attributes()) {
                if (!attribute.prefix.empty()) {
                    continue;
                }
                if (attribute.localName == "id" ||
                    (attribute.localName == "name" && (node.IsHtml("a") || node.IsHtml("map")))) {
                    survey.names.push_back(attribute.value);
                }
            }
        });
    }
    engine::CssRewriteSettings settings;
    settings.cache = &sheets_;
    // Imports are followed without notes; the writing pass reports them.
    settings.loadImport = [&](const engine::CssAddress& address) {
        return LoadSheet(index, address.url, std::string(address.base), survey.encoding, false);
    };
    engine::CssRewriter css(std::move(settings));
    for (const PageStyleSheet& sheet : StyleSheetsOf(page)) {
        if (!sheet.linked) {
            std::string text;
            for (engine::HtmlNode child = sheet.element.FirstChild(); child; child = child.NextSibling()) {
                if (child.Kind() == engine::HtmlNodeKind::Text) {
                    text += child.Text();
                }
            }
            // Scan only gathers the definitions, and writes no text.
            css.Scan({text, survey.base, path + " (a <style> element)", sheet.media});
        } else if (const auto loaded = LoadSheet(index, sheet.href, survey.base, survey.encoding, false)) {
            css.Scan({loaded->text, loaded->base, loaded->identity, sheet.media});
        }
    }
    survey.css = css.Definitions();
    return survey.Encode();
}

// index is not used: the plan's entries follow the order of the calls, and a failed survey still
// adds an empty entry, so there is one entry per file.
void PartJob::Plan(size_t index, const std::optional<std::string>& survey)
{
    (void)index;
    if (survey) {
        const PageSurvey decoded = PageSurvey::Decode(*survey);
        plan_.Add(&decoded);
    } else {
        plan_.Add(nullptr);
    }
}

std::string PartJob::Write(size_t index, const std::string& path, const engine::ParseLimits& limits, PartFacts* facts)
{
    // The page is parsed again here, since the survey only passed its result on as text.
    const engine::HtmlDocument page = engine::LoadHtmlFile(path, limits);
    if (facts != nullptr) {
        facts->title = DocumentTitle(page);
        const engine::HtmlNode body = page.Body();
        facts->visible = body && HasVisibleContent(body);
    }
    // The anchors never take an id of a page (they avoid every id that begins with their stem), so the
    // renaming that follows leaves them as they are.
    if (settings_.headingAnchors) {
        // Headings get their anchors before the Writer runs, so that those ids pass through it
        // like the page's own.
        AnchorHeadings(page, *settings_.headingAnchors, static_cast<int>(index) + 1);
    }
    Writer writer(*this, index, paths_.at(index), page);
    return writer.Run(limits);
}

std::string PartJob::Opening() const
{
    std::string opening;
    // The doctype sets the mode the plan chose for the joined document; quirks mode comes from
    // writing none.
    switch (plan_.DocumentMode()) {
    case engine::QuirksMode::NoQuirks:
        opening = "<!DOCTYPE html>";
        break;
    case engine::QuirksMode::LimitedQuirks:
        opening = "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                  "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">";
        break;
    case engine::QuirksMode::Quirks:
        break;
    }
    // The wrapper sheet comes before every part's sheets.
    opening += "<html><head><meta charset=\"utf-8\"><style>";
    opening += WrapperStyleSheet();
    opening += "</style></head><body>";
    return opening;
}

// Every rule has no specificity, so that any rule of a page wins over it.
const char* PartJob::WrapperStyleSheet()
{
    // The part's body wrapper takes the 8px margin a body has by default, and the joined
    // document's own body has none, so each part is spaced as its page was.
    return ":where(tarvello-html,tarvello-body){display:block}:where(tarvello-body){margin:8px}:where(body){margin:0}";
}

void PartJob::SurveyPages(const engine::HtmlEngineSettings& settings, const std::function<void()>& doEvents)
{
    // Surveys run on the engine's workers, and results are taken in list order, so the plan is
    // built in that order.
    engine::HtmlEngine survey(paths_,
                              engine::HtmlEngine::PrepareListedPage(
                                  [this](size_t index, const std::string& path, const engine::ParseLimits& limits) {
                                      return Survey(index, path, limits);
                                  }),
                              settings);
    for (size_t index = 0; index < paths_.size(); ++index) {
        for (;;) {
            std::optional<std::string> page;
            try {
                page = survey.Take(index, WaitSlice);
            } catch (const std::exception&) {
                Plan(index, std::nullopt);
                break;
            }
            if (page) {
                Plan(index, page);
                break;
            }
            doEvents();
        }
    }
}

std::vector<std::string> PartJob::TakeNotes(size_t index)
{
    // Notes are kept per file and handed out once; Note is called from the writing workers, so
    // both sides take the lock.
    std::lock_guard lock(notesMutex_);
    const auto found = notes_.find(index);
    if (found == notes_.end()) {
        return {};
    }
    std::vector<std::string> notes = std::move(found->second);
    notes_.erase(found);
    return notes;
}

void PartJob::Note(size_t index, std::string note)
{
    std::lock_guard lock(notesMutex_);
    std::vector<std::string>& notes = notes_[index];
    // A note already held for a file is not added again.
    if (std::find(notes.begin(), notes.end(), note) == notes.end()) {
        notes.push_back(std::move(note));
    }
}

} // namespace tarvello::join
