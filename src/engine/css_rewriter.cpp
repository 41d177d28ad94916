// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/css_rewriter.h"

#include "core/ascii.h"
#include "engine/css_tokenizer.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_set>

namespace tarvello::engine {
namespace {

using Type = CssTokenType;

// Written in place of ":root" when the part has a confinement. The attribute selector [id] weighs
// the same as the :root pseudo-class, and :where() adds nothing, so the rule keeps its place in
// the cascade among the part's other rules.
constexpr std::string_view RootReplacement = "[id]:where(tarvello-html)";

// Chains a seed with a text: each byte is XORed in, then the hash is multiplied by an odd
// constant. The seed lets OpenFrame and CloseFrame fold the enclosing rules' preludes into a
// definition's fingerprint, so equal rule texts under different contexts hash differently.
uint64_t Hash(uint64_t seed, std::string_view text)
{
    uint64_t hash = seed ^ 0xcbf29ce484222325ULL;
    for (const char c : text) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    }
    return hash;
}

// Comments count as space: selectors, preludes and look-aheads skip them exactly as they skip
// white space.
bool IsSpace(const CssToken& token)
{
    return token.type == Type::Whitespace || token.type == Type::Comment;
}

bool IsDelim(const CssToken& token, char c)
{
    return token.type == Type::Delim && token.delim == c;
}

// Functional pseudo-classes whose arguments are selectors.
bool TakesSelectors(std::string_view lowerName)
{
    static const std::set<std::string_view> names = {"is",          "where",    "not",     "has",          "matches",
                                                     "-webkit-any", "-moz-any", "host",    "host-context", "current",
                                                     "past",        "future",   "slotted", "cue"};
    return names.count(lowerName) != 0;
}

// Pseudo-elements that may be written with a single colon. The confinement is put before them, as
// it is before a "::" pseudo-element, so it stays on the element and not on the generated box.
bool IsLegacyPseudoElement(std::string_view lowerName)
{
    return lowerName == "before" || lowerName == "after" || lowerName == "first-line" || lowerName == "first-letter";
}

// The vendor-prefixed forms define keyframes names in the same way, so they share
// CssNameKind::Keyframes.
bool IsKeyframesRule(std::string_view lowerName)
{
    return lowerName == "keyframes" || lowerName == "-webkit-keyframes" || lowerName == "-moz-keyframes" ||
           lowerName == "-o-keyframes";
}

// At-rules whose block holds rules. AtRule opens a ScopedRules or Style frame for them, so their
// style rules are confined and renamed like rules at the top. The prelude of "layer" also has its
// layer names renamed.
bool IsGroupRule(std::string_view lowerName)
{
    return lowerName == "media" || lowerName == "supports" || lowerName == "container" || lowerName == "scope" ||
           lowerName == "starting-style" || lowerName == "layer";
}

// At-rules whose block holds descriptors. Their block is read as a Declarations frame, so url()
// addresses and names in the values are still rewritten, unlike an Opaque block.
bool IsDescriptorRule(std::string_view lowerName)
{
    return lowerName == "page" || lowerName == "font-feature-values" || lowerName == "font-palette-values" ||
           lowerName == "viewport" || lowerName == "-ms-viewport" || lowerName == "position-try" ||
           lowerName == "view-transition";
}

// The written form of a url token's address: bare when it can be, else a string.
void AppendUrlToken(std::string& out, std::string_view address)
{
    // An empty address is written as a string, so it comes out as url("") and not as url().
    bool bare = !address.empty();
    for (const char ch : address) {
        const auto c = static_cast<unsigned char>(ch);
        // Any of these would end or break an unquoted url token, so the address is written as a
        // quoted string instead. For example, "a b.png" becomes url("a b.png").
        if (c <= 0x20 || c == 0x7F || c == '"' || c == '\'' || c == '(' || c == ')' || c == '\\') {
            bare = false;
            break;
        }
    }
    out += "url(";
    if (bare) {
        out += address;
    } else {
        AppendCssString(out, address);
    }
    out += ')';
}

// A text safe inside <style>: "</style" cannot occur in it, whatever strings and comments held. Every
// "<" that starts "</style" is written so that the sheet means the same: escaped in strings, percent-
// encoded in addresses, changed to a space in comments, and set apart from "/" elsewhere.
std::string WithoutStyleEnd(std::string text)
{
    // Finds "</style" from position from, ignoring case, and returns the position of its "<".
    // substr clamps at the end of the text, so a "</sty" that ends the text does not match.
    auto findEnd = [](std::string_view t, size_t from) {
        for (size_t at = t.find("</", from); at != std::string_view::npos; at = t.find("</", at + 1)) {
            if (AsciiLowered(t.substr(at + 2, 5)) == "style") {
                return at;
            }
        }
        return std::string_view::npos;
    };
    // Most texts hold no "</style". They are returned unchanged without being tokenized.
    if (findEnd(text, 0) == std::string_view::npos) {
        return text;
    }
    std::string out;
    CssTokenizer tokenizer(text);
    for (CssToken token = tokenizer.Next(); token.type != Type::EndOfInput; token = tokenizer.Next()) {
        // The token's source text, unchanged. Only tokens that hold "</style", and bare "<"
        // delimiters, are written differently.
        std::string_view piece = std::string_view(text).substr(token.begin, token.end - token.begin);
        if (findEnd(piece, 0) == std::string_view::npos && !IsDelim(token, '<')) {
            out += piece;
            continue;
        }
        // A "<" delimiter could form "</style" with the tokens after it, such as a "/" delimiter
        // and "style". The space after it keeps them apart without changing what the tokens mean.
        if (IsDelim(token, '<')) {
            out += "< ";
            continue;
        }
        // Rewrites only each "<" that starts "</style" inside the token. For example, the string
        // "a</style>" becomes "a\3c /style>". The space ends the hex escape, so the "/" after it
        // is not read as part of the escape.
        for (size_t k = 0; k < piece.size(); ++k) {
            const bool starts = piece[k] == '<' && findEnd(piece, k) == k;
            if (!starts) {
                out += piece[k];
            } else if (token.type == Type::String || token.type == Type::BadString) {
                out += "\\3c ";
            } else if (token.type == Type::Url || token.type == Type::BadUrl) {
                out += "%3C";
            } else {
                out += ' ';
            }
        }
    }
    return out;
}

// Trims only space, tab and newline. A text of nothing but these gives an empty string.
std::string Trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const size_t last = text.find_last_not_of(" \t\n");
    return std::string(text.substr(first, last - first + 1));
}

// Keeps the text up to and including the last "/", or the whole base when it has no slash. For
// example, "css/main.css" gives "css/". RunSheet seeds the sheet's context with its hash, so the
// same rule text in sheets of different directories, whose relative addresses point elsewhere,
// does not count as the same definition.
std::string Directory(std::string_view base)
{
    const size_t slash = base.rfind('/');
    return std::string(slash == std::string_view::npos ? base : base.substr(0, slash + 1));
}

// The blocks a look ahead is inside: "(", "[" and "{" open one, and only the closer it expects ends it.
class Blocks {
public:
    void Take(const CssToken& token)
    {
        // A function token opens a block like "(", so its ")" closes it.
        switch (token.type) {
        case Type::Function:
        case Type::OpenParen:
            open_ += ')';
            break;
        case Type::OpenSquare:
            open_ += ']';
            break;
        case Type::OpenCurly:
            open_ += '}';
            break;
        case Type::CloseParen:
        case Type::CloseSquare:
        case Type::CloseCurly: {
            const char closer = token.type == Type::CloseParen ? ')' : token.type == Type::CloseSquare ? ']' : '}';
            // A closer that does not match the innermost open block is ignored. For example, with
            // "(" open, a "]" leaves the ")" still expected.
            if (!open_.empty() && open_.back() == closer) {
                open_.pop_back();
            }
            break;
        }
        default:
            break;
        }
    }
    bool Outside() const { return open_.empty(); }

private:
    std::string open_;
};

// A media query list (or supports condition) that cannot break out of the block it is put in; "not all"
// when it could.
std::string SafeMedia(std::string_view media)
{
    // The result is the prepared text, not the text passed in. Import compares the two, so a
    // supports condition that preparation would change is refused.
    const std::string prepared = PrepareCss(media);
    CssTokenizer tokenizer(prepared);
    Blocks blocks;
    for (CssToken token = tokenizer.Next(); token.type != Type::EndOfInput; token = tokenizer.Next()) {
        // Any brace, semicolon, bad or unterminated token could end the "@media ...{" or
        // "@supports ...{" wrapper early, or leave it open, so such a text is replaced whole.
        if (token.type == Type::OpenCurly || token.type == Type::CloseCurly || token.type == Type::Semicolon ||
            token.type == Type::BadString || token.type == Type::BadUrl || token.unterminated) {
            return "not all";
        }
        blocks.Take(token);
    }
    // A trailing backslash would escape the "{" written after the query. Unbalanced parentheses or
    // brackets would swallow the wrapper's block. Both give "not all". For example, "screen{}"
    // gives "not all".
    return blocks.Outside() && (prepared.empty() || prepared.back() != '\\') ? prepared : "not all";
}

} // namespace

// Shared by every pass over one part's sheets: its settings, its confinement, the definitions and
// layers gathered by Scan, the names settled for it, and the imports loaded for it.
struct CssRewriter::State {
    CssRewriteSettings settings;
    // Empty when the settings give no anchor id. Then selectors are not confined, and html, body
    // and :root are left as they are.
    std::string confinement;

    struct Definition {
        CssNameKind kind = CssNameKind::FontFamily;
        std::string name;
        uint64_t fingerprint = 0;
    };
    // A std::map, so Definitions lists the names in key order whatever order the sheets were
    // scanned in.
    std::map<std::string, Definition> definitions; // by registry key, in the order of the keys
    std::vector<std::string> layers;               // layer names the part uses, first use first
    CssPartNames names;

    struct Loaded {
        bool ok = false;
        std::string prepared;
        std::string base;
        std::string identity;
    };
    // Keyed by the importing sheet's base, a newline, and the address. A load that fails is kept
    // with ok false, so it is not tried again in either pass.
    std::unordered_map<std::string, Loaded> imports; // by base and address
    // Counts imports followed at any depth against maxImports. Read and RewriteSheet reset it
    // before each pass.
    size_t importsFollowed = 0;                      // in the current pass
    // Reset only by RewriteSheet. The limit is reported at most once per rewritten sheet, and
    // never during the first pass.
    bool importLimitReported = false;

    void Report(const std::string& text) const
    {
        if (settings.report) {
            settings.report(text);
        }
    }

    // Returns a pointer into names.renames. It stays valid until UseNames replaces the names. An
    // empty map returns at once, without building a key.
    const std::string* Renamed(CssNameKind kind, std::string_view name) const
    {
        if (names.renames.empty()) {
            return nullptr;
        }
        const auto found = names.renames.find(CssNameRegistry::Key(kind, name));
        return found == names.renames.end() ? nullptr : &found->second;
    }

    const std::string* RenamedId(const std::string& id) const
    {
        if (settings.idRenames.empty()) {
            return nullptr;
        }
        const auto found = settings.idRenames.find(id);
        return found == settings.idRenames.end() ? nullptr : &found->second;
    }

    CssSheetCache ownCache;
    // A cache given in the settings can be shared by several rewriters, so parts share first
    // passes and rewritten texts. Otherwise this rewriter keeps its own.
    CssSheetCache& Cache() { return settings.cache != nullptr ? *settings.cache : ownCache; }

    // The first pass over a sheet, or what an earlier part's first pass learnt of it.
    const CssSheetCache::Entry& Read(const CssSheet& sheet);
};

namespace {

using State = CssRewriter::State;

// One pass over one prepared sheet (or style attribute): the first pass notes definitions, the second
// writes the rewritten text. Blocks are followed with an explicit stack, so any depth is fine.
class SheetPass {
public:
    // record: where a first pass notes what it learns (null for the second pass).
    SheetPass(State& state, CssSheetCache::Entry* record, std::string_view text, std::string_view base,
              std::vector<std::string>& identities, std::vector<std::string>* outputs, std::string wrapOpen,
              std::string wrapClose)
        : state_(state)
        , record_(record)
        , scanning_(record != nullptr)
        , text_(text)
        , base_(base)
        , identities_(identities)
        , outputs_(outputs)
        , wrapOpen_(std::move(wrapOpen))
        , wrapClose_(std::move(wrapClose))
        , tokenizer_(text)
    {
        // Only the second pass writes. It reserves room for the text plus an eighth for renames
        // and confinement markers.
        out_.reserve(scanning_ ? 0 : text.size() + text.size() / 8 + 64);
        // Primes token_ with the first token, as every method expects a current token.
        Advance();
    }

    // A whole sheet; its text goes to outputs after those of the sheets it imports.
    void RunSheet()
    {
        // The sheet's frame has closer depth 0, so no "}" can close it.
        frames_.push_back(MakeFrame(FrameKind::Sheet, Owner::None, 0));
        frames_.back().context = Hash(0, Directory(base_));
        Run();
        Finish();
        // Imports found during Run have already pushed their outputs, so this sheet's own text
        // follows them. Wrapping comes before WithoutStyleEnd, so the wrapper's text is checked
        // too.
        if (!scanning_) {
            std::string sheet = wrapOpen_;
            sheet += out_;
            sheet += wrapClose_;
            outputs_->push_back(WithoutStyleEnd(std::move(sheet)));
        }
    }

    // A list of declarations, as a style attribute holds.
    std::string RunDeclarations()
    {
        // A style attribute is read as the declarations of a style rule. With closer depth 0, a
        // stray "}" never ends it; Consume takes it as an ordinary token.
        frames_.push_back(MakeFrame(FrameKind::Declarations, Owner::StyleRule, 0));
        Run();
        Finish();
        return std::move(out_);
    }

private:
    // Sheet is the top level. ScopedRules is a group rule's block at sheet level, whose style
    // rules are confined. Style is a style rule's block, holding declarations and nested rules
    // that are not confined again. Declarations holds descriptors. Keyframes holds keyframe rules.
    // Opaque is an unknown block, copied token by token.
    enum class FrameKind { Sheet, ScopedRules, Style, Declarations, Keyframes, Opaque };
    enum class Owner { None, StyleRule, FontFace, CounterStyle, Other };
    // Tells how tokens inside an open block are read. Selector holds selectors, Raw is copied,
    // Attribute is a [...] selector, Nth is :nth-child() before "of", and Url, ImageSet and
    // Counter mark functions whose contents name addresses or counter styles.
    enum class Nesting { Selector, Raw, Attribute, Nth, Url, ImageSet, Counter, Var, Plain };

    struct Frame {
        FrameKind kind = FrameKind::Sheet;
        Owner owner = Owner::None;
        // The size of closers_ once the frame's "{" is taken. The frame's "}" is the "}" seen when
        // closers_ is back at this size.
        size_t closerDepth = 0;
        uint64_t context = 0; // the enclosing rules' preludes, for fingerprints
        // The rule defines a document-wide name. CloseFrame records its fingerprint in the first
        // pass and may leave the rule out in the second. ruleStart is where the rule's text begins
        // in the source.
        bool defines = false;
        CssNameKind definedKind = CssNameKind::FontFamily;
        std::string definedName;
        size_t ruleStart = 0;
        size_t outputStart = 0; // where a definition's text begins in the output
    };

    static Frame MakeFrame(FrameKind kind, Owner owner, size_t closerDepth)
    {
        Frame frame;
        frame.kind = kind;
        frame.owner = owner;
        frame.closerDepth = closerDepth;
        return frame;
    }

    // ---- tokens and output

    void Advance()
    {
        token_ = tokenizer_.Next();
        if (token_.type != Type::EndOfInput) {
            // last_ keeps the last real token, so Finish can tell whether the text ended inside a
            // comment, string or url.
            last_ = token_;
        }
    }

    void MoveTo(size_t position)
    {
        // Restarts the tokenizer at a source position. It is used after a look ahead, so that
        // peeked tokens are not read again in the normal way.
        tokenizer_ = CssTokenizer(text_, position);
        Advance();
    }

    // The next token after position that is not white space or a comment.
    CssToken PeekFrom(size_t position, bool skipSpace = true) const
    {
        // Comments are always skipped; white space only when skipSpace. The pass's own tokenizer
        // does not move.
        CssTokenizer look(text_, position);
        CssToken token = look.Next();
        while (token.type == Type::Comment || (skipSpace && token.type == Type::Whitespace)) {
            token = look.Next();
        }
        return token;
    }

    void CopyTo(size_t position)
    {
        // copied_ marks how far the source has been written, or would have been in the first pass.
        // It never moves back, so copying to an earlier position writes nothing.
        if (!scanning_ && position > copied_) {
            out_.append(text_, copied_, position - copied_);
        }
        copied_ = std::max(copied_, position);
    }

    void Replace(size_t begin, size_t end, std::string_view replacement)
    {
        // Copies the text up to begin, writes the replacement in place of begin to end, and skips
        // the source to end. replacedEnd_ lets Finish see that the last token was written anew,
        // whole.
        CopyTo(begin);
        if (!scanning_) {
            out_ += replacement;
        }
        copied_ = end;
        replacedEnd_ = end;
    }

    void Insert(size_t at, std::string_view text) { Replace(at, at, text); }

    std::string Value(const CssToken& token) const { return CssTokenValue(text_, token); }

    // Takes the current token as a component value: opening tokens open a nesting, closing ones end it.
    void Consume(Nesting nesting = Nesting::Plain)
    {
        switch (token_.type) {
        case Type::Function:
        case Type::OpenParen:
            closers_.push_back(')');
            nestings_.push_back(nesting);
            break;
        case Type::OpenSquare:
            closers_.push_back(']');
            nestings_.push_back(nesting);
            break;
        case Type::OpenCurly:
            closers_.push_back('}');
            nestings_.push_back(nesting);
            break;
        case Type::CloseParen:
        case Type::CloseSquare:
        case Type::CloseCurly: {
            const char closer = token_.type == Type::CloseParen ? ')' : token_.type == Type::CloseSquare ? ']' : '}';
            // A closer pops only a matching block opened inside the current frame. So a ")" cannot
            // end the frame's "{", and the frame's own "}" is left for ClosesFrame and CloseFrame.
            if (!closers_.empty() && closers_.back() == closer && closers_.size() > frames_.back().closerDepth) {
                closers_.pop_back();
                nestings_.pop_back();
            }
            break;
        }
        case Type::BadString:
        case Type::BadUrl:
            // Bad strings and urls are counted, so Finish reports the sheet.
            ++syntaxErrors_;
            break;
        default:
            break;
        }
        Advance();
    }

    bool AtFrameDepth() const { return closers_.size() == frames_.back().closerDepth; }

    // The current token ends the innermost frame's block.
    bool ClosesFrame() const
    {
        // Frames at depth 0, the sheet and a style attribute, have no "}" of their own.
        return token_.type == Type::CloseCurly && frames_.back().closerDepth > 0 && AtFrameDepth();
    }

    Nesting Innermost() const { return nestings_.empty() ? Nesting::Plain : nestings_.back(); }

    // ---- blocks

    void Run()
    {
        while (token_.type != Type::EndOfInput) {
            // White space and comments between statements are only skipped. CopyTo writes them
            // later with whatever follows. "<!--" and "-->" are skipped only at the top of a
            // sheet.
            if (IsSpace(token_) ||
                ((token_.type == Type::Cdo || token_.type == Type::Cdc) && frames_.back().kind == FrameKind::Sheet)) {
                Advance();
                continue;
            }
            // A stray ";" inside a block is skipped. At sheet level it starts a qualified rule
            // whose prelude runs to the next "{", as CSS reads it. In an Opaque block it is
            // copied.
            if (token_.type == Type::Semicolon && frames_.back().kind != FrameKind::Sheet &&
                frames_.back().kind != FrameKind::Opaque) {
                Advance();
                continue;
            }
            if (ClosesFrame()) {
                CloseFrame();
                continue;
            }
            switch (frames_.back().kind) {
            case FrameKind::Sheet:
                if (token_.type == Type::AtKeyword) {
                    AtRule();
                } else {
                    // A style rule ends the run of @import rules at the start of the sheet. Later
                    // imports are left out.
                    importsAllowed_ = false;
                    QualifiedRule(true, false);
                }
                break;
            case FrameKind::ScopedRules:
            case FrameKind::Style:
                if (token_.type == Type::AtKeyword) {
                    AtRule();
                } else if (StartsDeclaration()) {
                    // Declarations in a group rule's block at sheet level belong to no style rule.
                    // Only in ScopedRules are the nested qualified rules confined; in a Style
                    // frame, the rule they are nested in is confined already.
                    Declaration(frames_.back().kind == FrameKind::Style ? Owner::StyleRule : Owner::None);
                } else {
                    QualifiedRule(frames_.back().kind == FrameKind::ScopedRules, true);
                }
                break;
            case FrameKind::Declarations:
                if (token_.type == Type::AtKeyword) {
                    AtRule();
                } else {
                    Declaration(frames_.back().owner);
                }
                break;
            case FrameKind::Keyframes:
                if (token_.type == Type::AtKeyword) {
                    AtRule();
                } else {
                    KeyframeRule();
                }
                break;
            case FrameKind::Opaque:
                Consume();
                break;
            }
        }
    }

    void OpenFrame(FrameKind kind, Owner owner, size_t ruleStart)
    {
        // The current token is the block's "{".
        const uint64_t context = Hash(frames_.back().context, text_.substr(ruleStart, token_.begin - ruleStart));
        // The "{" is taken first, so the frame's closer depth counts it.
        Consume();
        Frame frame = MakeFrame(kind, owner, closers_.size());
        frame.context = context;
        frame.ruleStart = ruleStart;
        frames_.push_back(std::move(frame));
    }

    void CloseFrame()
    {
        const Frame& frame = frames_.back();
        if (scanning_ && frame.defines && !frame.definedName.empty()) {
            // The fingerprint covers the whole rule through its "}", seeded with the enclosing
            // frame's context. frames_ holds at least the sheet's frame below this one, so index
            // size - 2 exists.
            const uint64_t rule =
                Hash(frames_[frames_.size() - 2].context, text_.substr(frame.ruleStart, token_.end - frame.ruleStart));
            const std::string key = CssNameRegistry::Key(frame.definedKind, frame.definedName);
            record_->definitions.push_back({key, frame.definedKind, frame.definedName, rule});
            record_->names.insert(key);
        }
        // A definition that an earlier part of the document has already made the same way is left out.
        const bool drop = !scanning_ && frame.defines && !frame.definedName.empty() &&
                          state_.names.dropped.count(CssNameRegistry::Key(frame.definedKind, frame.definedName)) != 0;
        // Copied before pop_back, which ends the frame that frame refers to.
        const size_t outputStart = frame.outputStart;
        frames_.pop_back();
        Consume(); // the "}"
        // The output up to the token after "}" is written, then cut back to where the rule began.
        // So the dropped rule leaves no text, while what follows it is kept.
        if (drop) {
            CopyTo(token_.begin);
            out_.resize(outputStart);
        }
    }

    // Closes what the text left open, so that the rewritten sheet can be put beside others.
    void Finish()
    {
        // Writes whatever is left of the source first, so the checks below see the whole output.
        CopyTo(text_.size());
        // A backslash at the very end escapes nothing; what is written after it must not become escaped.
        size_t backslashes = 0;
        while (backslashes < text_.size() && text_[text_.size() - 1 - backslashes] == '\\') {
            ++backslashes;
        }
        // An odd count means the last backslash is unpaired. The check is skipped when the end was
        // left out or lies inside a comment, where a backslash is plain text. The character
        // written gives the backslash something to escape, so the closers written next are not
        // escaped.
        if (!scanning_ && backslashes % 2 == 1 && copied_ == text_.size() && !leftOutToEnd_ &&
            last_.type != Type::Comment) {
            // In a string it continues the line; elsewhere it stands for U+FFFD.
            out_ += last_.type == Type::String ? "\n" : "\xEF\xBF\xBD";
        }
        // An unterminated token that was written anew is complete already.
        if (last_.unterminated && !leftOutToEnd_ && !(replacedEnd_ == last_.end && last_.end > last_.begin)) {
            ++syntaxErrors_;
            if (!scanning_) {
                if (last_.type == Type::Comment) {
                    out_ += "*/";
                } else if (last_.type == Type::String) {
                    out_ += text_[last_.begin];
                } else if (last_.type == Type::Url || last_.type == Type::BadUrl) {
                    out_ += ')';
                }
            }
        }
        if (!closers_.empty()) {
            ++syntaxErrors_;
        }
        if (!scanning_) {
            // Blocks left open are closed innermost first. The sheet can then be wrapped in
            // "@media ...{" and put beside other sheets.
            for (auto closer = closers_.rbegin(); closer != closers_.rend(); ++closer) {
                out_ += *closer;
            }
        }
        // Only the second pass reports, and only with an identity. A style attribute has none, so
        // its errors are not reported. An imported sheet reports under its own identity.
        if (!scanning_ && syntaxErrors_ > 0 && !identities_.empty()) {
            state_.Report("The style sheet " + identities_.back() +
                          " has syntax errors; its rules are kept as they are, for browsers to read as they did.");
        }
    }

    // ---- statements inside blocks

    // A statement that starts "name:" is a declaration, unless a {}-block follows other values (then it is
    // a nested rule such as "a:hover { ... }"). The look ahead stops at the first "{", ";" or "}".
    bool StartsDeclaration() const
    {
        // For example, "color: red;" is a declaration, "a:hover { ... }" is a rule because a value
        // comes before its "{", and a "--x" name is always a declaration. A text that ends before
        // any ";" or "}" also counts as a declaration.
        if (token_.type != Type::Ident) {
            return false;
        }
        CssTokenizer look(text_, token_.end);
        CssToken token = look.Next();
        while (IsSpace(token)) {
            token = look.Next();
        }
        if (token.type != Type::Colon) {
            return false;
        }
        if (text_.substr(token_.valueBegin, 2) == "--") {
            return true;
        }
        bool valueSeen = false;
        Blocks blocks;
        for (token = look.Next(); token.type != Type::EndOfInput; token = look.Next()) {
            if (blocks.Outside() && (token.type == Type::Semicolon || token.type == Type::CloseCurly)) {
                return true;
            }
            if (blocks.Outside() && token.type == Type::OpenCurly) {
                if (valueSeen) {
                    return false;
                }
                // "name: { ... }": a declaration when nothing but its end follows the block.
                blocks.Take(token);
                for (token = look.Next(); token.type != Type::EndOfInput && !blocks.Outside(); token = look.Next()) {
                    blocks.Take(token);
                }
                while (IsSpace(token)) {
                    token = look.Next();
                }
                return token.type == Type::Semicolon || token.type == Type::CloseCurly ||
                       token.type == Type::EndOfInput;
            }
            blocks.Take(token);
            valueSeen = valueSeen || !IsSpace(token);
        }
        return true;
    }

    void KeyframeRule()
    {
        const size_t start = token_.begin;
        while (token_.type != Type::EndOfInput && !ClosesFrame()) {
            if (AtFrameDepth() && token_.type == Type::OpenCurly) {
                OpenFrame(FrameKind::Declarations, Owner::Other, start);
                return;
            }
            if (AtFrameDepth() && token_.type == Type::Semicolon) {
                Consume();
                return;
            }
            Consume();
        }
    }

    // ---- selectors

    struct SelectorState {
        // confine tells whether this rule's selectors get the confinement. It is put once in each
        // complex selector, at the end of its first compound: before a space, combinator, comma,
        // pseudo-element or "{".
        bool confine = false;
        bool started = false;  // the current complex selector has begun
        bool leftmost = false; // inside its first compound
        bool confined = false; // the confinement is written, or not wanted
        // 0 at the start of a [...], 1 after "id", 2 after "=", and 9 once the selector can no
        // longer be [id=value].
        size_t attributeStage = 0;
    };

    void Confine(SelectorState& s, size_t at)
    {
        if (s.confine && s.started && !s.confined) {
            // The NUL byte only marks the place. RewriteSheet puts the confinement in after the
            // rewritten text is cached, so parts with different anchors can share a cached
            // rewriting. For example, "ul li, p::before {" becomes "ul\0 li, p\0::before {".
            Insert(at, std::string_view("\0", 1)); // the part's confinement, put in by CssRewriter
        }
        // Set even when nothing is inserted, so a complex selector is never confined twice.
        s.confined = true;
        s.leftmost = false;
    }

    void CompoundToken(SelectorState& s)
    {
        if (!s.started) {
            s.started = true;
            s.leftmost = true;
        }
    }

    // Reads a qualified rule's prelude as a selector list, writing it confined and renamed, then opens its
    // block. A nested prelude ends at ";" (an invalid rule, left as it is).
    void QualifiedRule(bool confine, bool nested)
    {
        const size_t start = token_.begin;
        // Depth of the prelude's own level. Tokens at this depth are at the top of the selector
        // list.
        const size_t base = closers_.size();
        SelectorState s;
        s.confine = confine && !state_.confinement.empty();
        // True where an identifier would be a type selector: after a space, a combinator, a comma,
        // a function's "(" or an "of". It is false after "." and after other simple selectors, so
        // ".html" and "#body" are never taken for tags.
        bool typePosition = true; // an identifier here would be a type selector
        while (token_.type != Type::EndOfInput) {
            const bool top = closers_.size() == base;
            if (top && token_.type == Type::OpenCurly) {
                Confine(s, token_.begin);
                OpenFrame(FrameKind::Style, Owner::StyleRule, start);
                return;
            }
            // In a nested block, a ";" or the block's "}" ends a prelude that found no "{". The
            // rule is invalid and its text is copied as it is.
            if (nested && top && (token_.type == Type::Semicolon || ClosesFrame())) {
                if (token_.type == Type::Semicolon) {
                    Consume();
                }
                return;
            }
            const Nesting nesting = top ? Nesting::Selector : Innermost();
            // Comments leave the selector's state alone. Their text is still copied by CopyTo.
            if (token_.type == Type::Comment) {
                Advance();
                continue;
            }
            // Arguments of functions that take no selectors, such as :lang(), are copied
            // unchanged.
            if (nesting == Nesting::Raw) {
                Consume(Nesting::Raw);
                continue;
            }
            if (nesting == Nesting::Attribute) {
                AttributeToken(s);
                continue;
            }
            if (nesting == Nesting::Nth) {
                // ":nth-child(2n of .a)": after "of", the rest of the argument is a selector list.
                if (CssNameIs(text_, token_, "of")) {
                    nestings_.back() = Nesting::Selector;
                    typePosition = true;
                }
                Consume(Nesting::Raw);
                continue;
            }
            // A selector, at the top or inside :is() and its kind.
            switch (token_.type) {
            case Type::Whitespace:
                // A space at the top ends the first compound, so the confinement goes before it.
                // For example, "ul li" becomes "ul\0 li".
                if (top && s.leftmost) {
                    Confine(s, token_.begin);
                }
                typePosition = true;
                Advance();
                break;
            case Type::Comma:
                if (top) {
                    if (s.leftmost) {
                        Confine(s, token_.begin);
                    }
                    // A new complex selector starts after each comma. Only confine is kept from
                    // the old state.
                    s = SelectorState{s.confine};
                }
                typePosition = true;
                Advance();
                break;
            case Type::Delim:
                // Combinators at the top. The column combinator "||" is two "|" delimiters with
                // nothing between them, so spaces are not skipped in that look ahead. A "|" alone
                // stays part of a namespace prefix.
                if (top && (token_.delim == '>' || token_.delim == '+' || token_.delim == '~' ||
                            (token_.delim == '|' && IsDelim(PeekFrom(token_.end, false), '|')))) {
                    // A relative selector such as "> a", which nested rules allow, is left
                    // unconfined.
                    if (!s.started) {
                        s.started = true; // a selector that starts with a combinator stays as it is
                        s.confined = true;
                    } else if (s.leftmost) {
                        Confine(s, token_.begin);
                    }
                    typePosition = true;
                } else {
                    if (top) {
                        CompoundToken(s);
                    }
                    typePosition = token_.delim != '.';
                }
                Advance();
                break;
            case Type::Colon:
                if (top) {
                    CompoundToken(s);
                }
                PseudoSelector(s, top);
                typePosition = false;
                break;
            case Type::Ident:
                if (top) {
                    CompoundToken(s);
                }
                // Type selectors html and body become the part's own tags when the part is
                // confined, anywhere a type selector can stand, including inside :is().
                if (typePosition && !state_.confinement.empty()) {
                    if (CssNameIs(text_, token_, "html")) {
                        Replace(token_.begin, token_.end, PartRootTag);
                    } else if (CssNameIs(text_, token_, "body")) {
                        Replace(token_.begin, token_.end, PartBodyTag);
                    }
                }
                typePosition = false;
                Advance();
                break;
            case Type::Hash:
                if (top) {
                    CompoundToken(s);
                }
                RenameHash();
                typePosition = false;
                Advance();
                break;
            case Type::Function: {
                if (top) {
                    CompoundToken(s);
                }
                // Selector-taking functions read their arguments as selectors. :nth-child() and
                // :nth-last-child() read theirs as Nth until "of". Any other function is copied
                // raw.
                const std::string name = AsciiLowered(Value(token_));
                Consume(TakesSelectors(name)                              ? Nesting::Selector
                        : name == "nth-child" || name == "nth-last-child" ? Nesting::Nth
                                                                          : Nesting::Raw);
                typePosition = true;
                break;
            }
            case Type::OpenSquare:
                if (top) {
                    CompoundToken(s);
                }
                // The attribute stage restarts for each "[...]".
                s.attributeStage = 0;
                Consume(Nesting::Attribute);
                typePosition = false;
                break;
            default:
                if (top) {
                    CompoundToken(s);
                }
                typePosition = false;
                Consume(Nesting::Raw);
                break;
            }
        }
        // The text ended inside the prelude: a rule without a block, which browsers drop.
    }

    // ":root", pseudo-elements (where the confinement goes, before them) and pseudo-classes.
    void PseudoSelector(SelectorState& s, bool top)
    {
        const CssToken colon = token_;
        // White space is not skipped: ": root" is not ":root".
        const CssToken next = PeekFrom(colon.end, false);
        if (next.type == Type::Colon) {
            // "::" starts a pseudo-element. The confinement goes before its first colon, then both
            // colons are taken, and the name after them is read with typePosition false.
            if (top && s.leftmost) {
                Confine(s, colon.begin);
            }
            Advance();
            Advance(); // the second colon; the name follows
            return;
        }
        if (next.type == Type::Ident) {
            // ":root" is replaced whole. The tokenizer then moves past the name, so "root" is not
            // read again as a type selector.
            if (CssNameIs(text_, next, "root") && !state_.confinement.empty()) {
                Replace(colon.begin, next.end, RootReplacement);
                MoveTo(next.end);
                return;
            }
            if (top && s.leftmost && IsLegacyPseudoElement(AsciiLowered(CssTokenValue(text_, next)))) {
                Confine(s, colon.begin);
            }
            MoveTo(next.end);
            return;
        }
        // For ":is(" and its kind, only the colon is taken. The function token comes next in the
        // loop and sets the nesting.
        Advance(); // a functional pseudo-class follows, or nothing valid
    }

    void RenameHash()
    {
        // The first pass notes every id a selector uses, so RewriteSheet knows which id renames
        // matter to this sheet.
        if (scanning_) {
            record_->ids.insert(Value(token_));
            return;
        }
        const std::string* renamed = state_.RenamedId(Value(token_));
        if (renamed != nullptr) {
            std::string written = "#";
            // The new id is escaped as an identifier, as a hash token needs.
            AppendCssIdentifier(written, *renamed);
            Replace(token_.begin, token_.end, written);
        }
    }

    // Inside [...]: "[id=x]" follows a renamed id.
    void AttributeToken(SelectorState& s)
    {
        // White space inside the brackets does not move the stage. Only the exact form [id=value]
        // is followed; "[id~=x]" and "[lang=x]" reach stage 9 and are copied.
        if (!IsSpace(token_)) {
            switch (s.attributeStage) {
            case 0:
                s.attributeStage = CssNameIs(text_, token_, "id") ? 1 : 9;
                break;
            case 1:
                s.attributeStage = IsDelim(token_, '=') ? 2 : 9;
                break;
            case 2:
                if (scanning_ && (token_.type == Type::Ident || token_.type == Type::String)) {
                    record_->ids.insert(Value(token_));
                } else if (token_.type == Type::Ident || token_.type == Type::String) {
                    const std::string* renamed = state_.RenamedId(Value(token_));
                    if (renamed != nullptr) {
                        std::string written;
                        // The new id is written as a string, which holds any name.
                        AppendCssString(written, *renamed);
                        Replace(token_.begin, token_.end, written);
                    }
                }
                s.attributeStage = 9;
                break;
            default:
                break;
            }
        }
        Consume(Nesting::Raw);
    }

    // ---- declarations

    enum class Names { None, FontFamilies, Keyframes, CounterStyles, CounterSystem };

    // A declaration (or, where none can stand, whatever stands up to the next ";"), its value rewritten.
    void Declaration(Owner owner)
    {
        if (token_.type != Type::Ident) {
            // A statement that does not start with an identifier is not a declaration. It is
            // copied up to its ";" at the frame's depth, or up to the frame's end.
            while (token_.type != Type::EndOfInput && !ClosesFrame() &&
                   !(AtFrameDepth() && token_.type == Type::Semicolon)) {
                Consume();
            }
            if (token_.type == Type::Semicolon) {
                Consume();
            }
            return;
        }
        const std::string name = AsciiLowered(Value(token_));
        // A custom property's own name is renamed like its uses in values, under
        // CssNameKind::CustomProperty.
        if (name.starts_with("--")) {
            RenameName(CssNameKind::CustomProperty);
        }
        Advance();
        Names names = Names::None;
        CssAddressUse use = CssAddressUse::Image;
        // In @font-face, font-family is the name the rule defines, handled apart from the other
        // values.
        if (owner == Owner::FontFace && name == "font-family") {
            FontFaceFamily();
            return;
        }
        // Addresses in @font-face's src are loaded as fonts; every other address as an image.
        if (owner == Owner::FontFace && name == "src") {
            use = CssAddressUse::Font;
        } else if (name == "font-family" || name == "font") {
            names = Names::FontFamilies;
        } else if (name == "animation" || name == "animation-name" || name == "-webkit-animation" ||
                   name == "-webkit-animation-name") {
            names = Names::Keyframes;
        } else if (name == "list-style" || name == "list-style-type" ||
                   (owner == Owner::CounterStyle && (name == "system" || name == "fallback" || name == "speak-as"))) {
            names = Names::CounterStyles;
        }
        Value(names, use);
    }

    // Runs of identifiers, for font family names written without quotes ("Open Sans").
    struct FamilyRun {
        // A run is a row of unquoted identifiers at the top of a font value. Runs of more than 16
        // are neither noted nor renamed.
        size_t begin = 0;
        size_t end = 0;
        size_t count = 0;
        std::string name;
    };

    void EndFamilyRun(FamilyRun& run)
    {
        // An empty run does nothing. In the second pass a renamed run is replaced whole by one
        // quoted string, so "Open Sans" becomes a single string token.
        if (scanning_ && run.count > 0 && run.count <= 16) {
            record_->names.insert(CssNameRegistry::Key(CssNameKind::FontFamily, run.name));
        } else if (run.count > 0 && run.count <= 16) {
            const std::string* renamed = state_.Renamed(CssNameKind::FontFamily, run.name);
            if (renamed != nullptr) {
                std::string written;
                AppendCssString(written, *renamed);
                Replace(run.begin, run.end, written);
            }
        }
        run = FamilyRun{};
    }

    void Value(Names names, CssAddressUse use)
    {
        // The depth of the declaration's own level. A value is at the top when no block is open in
        // it.
        const size_t depth = closers_.size();
        FamilyRun run;
        size_t counterCommas = 0;
        while (token_.type != Type::EndOfInput && !ClosesFrame()) {
            const bool top = closers_.size() == depth;
            if (top && token_.type == Type::Semicolon) {
                break;
            }
            if (names == Names::FontFamilies && top && token_.type == Type::Ident &&
                text_.substr(token_.valueBegin, 2) != "--") {
                if (run.count == 0) {
                    run.begin = token_.begin;
                } else if (run.count <= 16) {
                    // Words are joined by single spaces whatever stood between them. Only the
                    // first 16 are kept, while count goes on, so a longer run disables the rename.
                    run.name += ' ';
                }
                if (run.count < 16) {
                    run.name += Value(token_);
                }
                run.end = token_.end;
                ++run.count;
                Advance();
                continue;
            }
            // White space does not end a run; any other token does, including a comma. So "A B, C"
            // gives the runs "A B" and "C".
            if (!IsSpace(token_)) {
                EndFamilyRun(run);
            }
            switch (token_.type) {
            case Type::Url:
                RewriteAddress(token_, use, false);
                break;
            case Type::String:
                // A string directly inside url(), src() or image-set() is an address, and stays a
                // string when rewritten.
                if (Innermost() == Nesting::Url || Innermost() == Nesting::ImageSet) {
                    RewriteAddress(token_, use, true);
                } else if (top && names == Names::FontFamilies) {
                    RenameString(CssNameKind::FontFamily);
                } else if (top && names == Names::Keyframes) {
                    RenameString(CssNameKind::Keyframes);
                }
                break;
            case Type::Ident:
                // An identifier such as "--x" in var(--x) is renamed at any depth.
                if (text_.substr(token_.valueBegin, 2) == "--") {
                    RenameName(CssNameKind::CustomProperty);
                } else if (names == Names::Keyframes && top) {
                    RenameName(CssNameKind::Keyframes);
                } else if ((names == Names::CounterStyles && top) ||
                           (Innermost() == Nesting::Counter && counterCommas > 0)) {
                    RenameName(CssNameKind::CounterStyle);
                }
                break;
            case Type::Comma:
                if (Innermost() == Nesting::Counter) {
                    ++counterCommas;
                }
                break;
            case Type::Function: {
                const std::string function = AsciiLowered(Value(token_));
                Nesting nesting = Nesting::Plain;
                if (function == "url" || function == "src") {
                    nesting = Nesting::Url;
                } else if (function == "image-set" || function == "-webkit-image-set") {
                    nesting = Nesting::ImageSet;
                } else if (function == "counter" || function == "counters") {
                    nesting = Nesting::Counter;
                    // The comma count restarts with each counter() or counters().
                    counterCommas = 0;
                }
                Consume(nesting);
                // Consume has already moved past the function token, so the step at the end of the
                // loop is skipped.
                continue;
            }
            default:
                break;
            }
            Consume();
        }
        EndFamilyRun(run);
        // The declaration's own ";" is taken; one inside a block is not.
        if (token_.type == Type::Semicolon && closers_.size() == depth) {
            Consume();
        }
    }

    // "font-family" of @font-face: the family this rule defines, renamed when the part renames it.
    void FontFaceFamily()
    {
        // Zero means no token yet; a value never starts at offset 0, since "font-family" stands
        // before it.
        size_t first = 0;
        size_t end = 0;
        while (token_.type != Type::EndOfInput && !ClosesFrame() &&
               !(AtFrameDepth() && (token_.type == Type::Semicolon || IsDelim(token_, '!')))) {
            if (!IsSpace(token_) && token_.type != Type::Colon) {
                first = first == 0 ? token_.begin : first;
                end = token_.end;
            }
            Consume();
        }
        const std::string family = FamilyName(text_.substr(first, end - first));
        // Marking the @font-face frame lets CloseFrame record its fingerprint, or leave it out,
        // under the family's key. A family that FamilyName cannot read is empty, so CloseFrame
        // does neither.
        frames_.back().defines = true;
        frames_.back().definedKind = CssNameKind::FontFamily;
        frames_.back().definedName = family;
        const std::string* renamed = scanning_ ? nullptr : state_.Renamed(CssNameKind::FontFamily, family);
        // The text from the first to the last non-space token becomes one quoted string.
        if (renamed != nullptr && end > first) {
            std::string written;
            AppendCssString(written, *renamed);
            Replace(first, end, written);
        }
        // Whatever follows, such as "!important", is copied unchanged.
        while (token_.type != Type::EndOfInput && !ClosesFrame() &&
               !(AtFrameDepth() && token_.type == Type::Semicolon)) {
            Consume();
        }
        if (token_.type == Type::Semicolon) {
            Consume();
        }
    }

    // The family a value names: one string, or identifiers joined by single spaces.
    static std::string FamilyName(std::string_view value)
    {
        // The first string gives the name at once. Identifiers are joined by single spaces, so
        // "Open   Sans" gives "Open Sans". Any other token gives an empty name.
        const std::string prepared(value);
        CssTokenizer tokenizer(prepared);
        std::string name;
        for (CssToken token = tokenizer.Next(); token.type != Type::EndOfInput; token = tokenizer.Next()) {
            if (token.type == Type::String) {
                return CssTokenValue(prepared, token);
            }
            if (token.type == Type::Ident) {
                name += name.empty() ? "" : " ";
                name += CssTokenValue(prepared, token);
            } else if (!IsSpace(token)) {
                return {};
            }
        }
        return name;
    }

    void RenameName(CssNameKind kind)
    {
        // The first pass notes the name's key. RewriteSheet uses these keys to find the renames
        // that touch the sheet.
        if (scanning_) {
            record_->names.insert(CssNameRegistry::Key(kind, Value(token_)));
            return;
        }
        const std::string* renamed = state_.Renamed(kind, Value(token_));
        if (renamed != nullptr) {
            std::string written;
            AppendCssIdentifier(written, *renamed);
            Replace(token_.begin, token_.end, written);
        }
    }

    void RenameString(CssNameKind kind)
    {
        if (scanning_) {
            record_->names.insert(CssNameRegistry::Key(kind, Value(token_)));
            return;
        }
        const std::string* renamed = state_.Renamed(kind, Value(token_));
        if (renamed != nullptr) {
            std::string written;
            AppendCssString(written, *renamed);
            Replace(token_.begin, token_.end, written);
        }
    }

    void RewriteAddress(const CssToken& token, CssAddressUse use, bool asString)
    {
        const std::string address = Value(token);
        if (scanning_) {
            // An address of "#name" points at an element of the part's own document. Its id is
            // noted in the first pass and renamed in the second.
            if (address.starts_with("#")) {
                record_->ids.insert(address.substr(1));
            }
            return;
        }
        std::optional<std::string> replacement;
        if (address.starts_with("#")) {
            if (const std::string* renamed = state_.RenamedId(address.substr(1)); renamed != nullptr) {
                replacement = "#" + *renamed;
            }
        } else if (!address.empty() && state_.settings.rewriteAddress) {
            // Any other non-empty address goes to the rewriteAddress callback, with the sheet's
            // base and what the address is loaded as. No result leaves the token as it is.
            replacement = state_.settings.rewriteAddress({address, base_, use});
        }
        if (!replacement) {
            return;
        }
        std::string written;
        // Inside url() or image-set() the address stays a string; a url token is written as one
        // again.
        if (asString) {
            AppendCssString(written, *replacement);
        } else {
            AppendUrlToken(written, *replacement);
        }
        Replace(token.begin, token.end, written);
    }

    // ---- at-rules

    void AtRule()
    {
        const std::string name = AsciiLowered(Value(token_));
        const size_t start = token_.begin;
        const FrameKind parent = frames_.back().kind;
        const bool atTop = parent == FrameKind::Sheet;
        if (name == "import") {
            // @import counts only at the top of a sheet before other rules. Anywhere else the
            // whole rule is left out.
            if (atTop && importsAllowed_) {
                Import(start);
            } else {
                SkipRule(start); // browsers ignore it here; it must not load a sheet unconfined
            }
            return;
        }
        // @charset and @layer statements without a block may stand before @import. Any other
        // at-rule ends the run of imports.
        if (name != "charset" && !(name == "layer" && PreludeEnd().type != Type::OpenCurly)) {
            importsAllowed_ = false;
        }
        Advance();
        // Inside a declarations or keyframes block these are not group rules. They fall through
        // below: a Declarations frame in declarations, an Opaque one in keyframes.
        if (IsGroupRule(name) && parent != FrameKind::Declarations && parent != FrameKind::Keyframes) {
            const bool layer = name == "layer";
            Prelude(layer);
            if (token_.type == Type::OpenCurly) {
                // At sheet level, or inside another sheet-level group, the block holds rules to
                // confine. Inside a style rule, such as a nested @media, it continues that rule's
                // Style frame, so its rules are not confined again.
                OpenFrame(parent == FrameKind::Sheet || parent == FrameKind::ScopedRules ? FrameKind::ScopedRules
                                                                                         : FrameKind::Style,
                          Owner::StyleRule, start);
            }
            return;
        }
        if (name == "font-face" || IsKeyframesRule(name) || name == "counter-style" || name == "property") {
            Definition(name, start);
            return;
        }
        // Any at-rule inside a declarations block is read as descriptors too. Other unknown
        // at-rules get an Opaque block.
        const bool descriptors = IsDescriptorRule(name) || parent == FrameKind::Declarations;
        Prelude(false);
        if (token_.type == Type::OpenCurly) {
            OpenFrame(descriptors ? FrameKind::Declarations : FrameKind::Opaque, Owner::Other, start);
        }
    }

    // The token that ends the current at-rule's prelude: ";", "{", the "}" of the block it stands in, or
    // the end of the text.
    CssToken PreludeEnd() const
    {
        CssTokenizer look(text_, token_.end);
        Blocks blocks;
        // Only inside a block can a "}" end the prelude.
        const bool inBlock = frames_.back().closerDepth > 0;
        CssToken token = look.Next();
        for (; token.type != Type::EndOfInput; token = look.Next()) {
            if (blocks.Outside() && (token.type == Type::Semicolon || token.type == Type::OpenCurly ||
                                     (inBlock && token.type == Type::CloseCurly))) {
                break;
            }
            blocks.Take(token);
        }
        return token;
    }

    // An at-rule's prelude up to its block (left as the current token) or its end; layer names renamed.
    void Prelude(bool layerNames)
    {
        // Stops at the "{" at the prelude's own level and leaves it as the current token, or takes
        // a ";" that ends the rule.
        const size_t depth = closers_.size();
        bool nameStart = true;
        while (token_.type != Type::EndOfInput && !ClosesFrame()) {
            const bool top = closers_.size() == depth;
            if (top && token_.type == Type::OpenCurly) {
                return;
            }
            if (top && token_.type == Type::Semicolon) {
                Consume();
                return;
            }
            // Only an identifier that starts a name is renamed: the first, or one after a comma.
            // In "base.links", "base" is renamed and "links" is not, since the "." before it
            // clears nameStart.
            if (layerNames && top) {
                if (token_.type == Type::Ident && nameStart) {
                    LayerName();
                }
                if (!IsSpace(token_)) {
                    nameStart = token_.type == Type::Comma;
                }
            }
            Consume();
        }
    }

    // The first segment of a layer name ("base" of "base.links") is the part's own.
    void LayerName()
    {
        if (scanning_) {
            NoteLayer(Value(token_));
        } else {
            RenameName(CssNameKind::Layer);
        }
    }

    void NoteLayer(const std::string& name)
    {
        std::vector<std::string>& layers = record_->layers;
        // The part's layers are kept in the order of first use, each once.
        if (std::find(layers.begin(), layers.end(), name) == layers.end()) {
            layers.push_back(name);
        }
        record_->names.insert(CssNameRegistry::Key(CssNameKind::Layer, name));
    }

    // @font-face, @keyframes, @counter-style, @property: a definition of a document-wide name.
    void Definition(const std::string& rule, size_t start)
    {
        CssNameKind kind = CssNameKind::FontFamily;
        Owner owner = Owner::Other;
        std::string defined;
        if (rule == "font-face") {
            owner = Owner::FontFace; // its family is read with its descriptors
        } else {
            // @property defines a custom property name. Names of keyframes may be strings; the
            // others are identifiers.
            kind = IsKeyframesRule(rule)     ? CssNameKind::Keyframes
                   : rule == "counter-style" ? CssNameKind::CounterStyle
                                             : CssNameKind::CustomProperty;
            owner = kind == CssNameKind::CounterStyle ? Owner::CounterStyle : Owner::Other;
            // token_ is the first token after the at-keyword. The first token after the spaces is
            // the defined name.
            const CssToken name = PeekFrom(token_.begin);
            if (name.type == Type::Ident || (name.type == Type::String && kind == CssNameKind::Keyframes)) {
                defined = CssTokenValue(text_, name);
            }
        }
        // Everything before the at-keyword is written first, so outputStart is where this rule's
        // text begins. CloseFrame cuts the output back to it when the definition is dropped.
        CopyTo(start);
        const size_t outputStart = out_.size();
        // The prelude: the name, renamed where the part renames it.
        const size_t depth = closers_.size();
        while (token_.type != Type::EndOfInput && !ClosesFrame()) {
            if (closers_.size() == depth && token_.type == Type::OpenCurly) {
                OpenFrame(kind == CssNameKind::Keyframes ? FrameKind::Keyframes : FrameKind::Declarations, owner,
                          start);
                Frame& frame = frames_.back();
                // For @font-face, FontFaceFamily sets defines once it has read the family.
                frame.defines = owner != Owner::FontFace && !defined.empty();
                frame.definedKind = kind;
                frame.definedName = defined;
                frame.outputStart = outputStart;
                return;
            }
            // A rule ended by ";" has no block, so it defines nothing and no frame is opened.
            if (closers_.size() == depth && token_.type == Type::Semicolon) {
                Consume();
                return;
            }
            // Only prelude tokens equal to the defined name are renamed.
            if (owner != Owner::FontFace && !defined.empty() &&
                (token_.type == Type::Ident || token_.type == Type::String) && Value(token_) == defined) {
                if (token_.type == Type::Ident) {
                    RenameName(kind);
                } else {
                    RenameString(kind);
                }
            }
            Consume();
        }
    }

    // Leaves out a whole rule (from start, with its block or up to its ";").
    void SkipRule(size_t start)
    {
        if (token_.type == Type::AtKeyword) {
            Advance();
        }
        const size_t depth = closers_.size();
        // Takes the rule up to its ";", or through its whole block, at the depth where it started.
        while (token_.type != Type::EndOfInput && !ClosesFrame()) {
            if (closers_.size() == depth && token_.type == Type::Semicolon) {
                Consume();
                break;
            }
            if (closers_.size() == depth && token_.type == Type::OpenCurly) {
                Consume();
                while (token_.type != Type::EndOfInput && closers_.size() > depth) {
                    Consume();
                }
                break;
            }
            Consume();
        }
        LeaveOut(start, depth);
    }

    // Leaves out the text from start to the current token. When the text ended inside what is left out,
    // what it left open is not closed either: none of it is written.
    void LeaveOut(size_t start, size_t depth)
    {
        // The skipped text is never written, as copied_ moves past it.
        CopyTo(start);
        copied_ = std::max(copied_, token_.begin);
        // The text ended inside what is left out. Blocks it opened are forgotten, so Finish does
        // not close them, and leftOutToEnd_ keeps Finish from completing the last token or
        // answering a trailing backslash.
        if (token_.type == Type::EndOfInput) {
            closers_.resize(depth);
            nestings_.resize(depth);
            leftOutToEnd_ = true;
        }
    }

    // @import at the start of a sheet: the imported sheet, rewritten, takes its place before this sheet.
    void Import(size_t start)
    {
        const CssToken end = PreludeEnd();
        if (end.type == Type::OpenCurly) {
            SkipRule(start); // an @import with a block is not one; the block ends it
            return;
        }
        CssTokenizer look(text_, token_.end);
        // Reads tokens only within the prelude. Once it reaches the prelude's end it returns the
        // ending token every time.
        auto next = [&](bool skipSpace) {
            for (;;) {
                if (look.Position() >= end.begin) {
                    return end;
                }
                const CssToken token = look.Next();
                if (token.type != Type::Comment && !(skipSpace && token.type == Type::Whitespace)) {
                    return token;
                }
            }
        };
        // A range of text up to the ")" that ends the function just read.
        auto argument = [&](size_t from) {
            // Starts with the function's block open, and returns the text up to the ")" that
            // closes it. There is no text when the prelude ends first.
            Blocks blocks;
            blocks.Take(CssToken{Type::Function});
            CssToken token = next(false);
            size_t to = from;
            for (; token.begin < end.begin; token = next(false)) {
                blocks.Take(token);
                if (blocks.Outside()) {
                    return std::optional<std::string_view>(text_.substr(from, to - from));
                }
                to = token.end;
            }
            return std::optional<std::string_view>();
        };
        std::optional<std::string> address;
        CssToken token = next(true);
        // The address may be a string, url(x.css), or url("x.css") holding nothing but the string.
        if (token.type == Type::String || token.type == Type::Url) {
            address = Value(token);
        } else if (token.type == Type::Function && CssNameIs(text_, token, "url")) {
            const CssToken string = next(true);
            if (string.type == Type::String && next(true).type == Type::CloseParen) {
                address = Value(string);
            }
        }
        std::string layerOpen;
        std::string supports;
        bool valid = address.has_value();
        token = next(true);
        // The "layer" keyword puts the sheet in an anonymous layer. layer(name) puts it in the
        // named layer, with the part's renaming. An invalid name makes the whole @import invalid.
        if (valid && token.type == Type::Ident && CssNameIs(text_, token, "layer")) {
            layerOpen = "@layer{";
            token = next(true);
        } else if (valid && token.type == Type::Function && CssNameIs(text_, token, "layer")) {
            const auto name = argument(token.end);
            const std::string layer = name ? LayerNameIn(*name) : std::string();
            valid = !layer.empty();
            layerOpen = "@layer " + layer + "{";
            token = next(true);
        }
        if (valid && token.type == Type::Function && CssNameIs(text_, token, "supports")) {
            const auto condition = argument(token.end);
            const std::string text = condition ? Trimmed(*condition) : std::string();
            const CssToken first = PeekFrom(token.end);
            // A condition written as a bare declaration, such as supports(display:grid), is put in
            // parentheses. Either way it must come through SafeMedia unchanged.
            const bool declaration = first.type == Type::Ident && PeekFrom(first.end).type == Type::Colon;
            supports = declaration ? "(" + text + ")" : text;
            valid = !text.empty() && SafeMedia(supports) == supports;
            token = next(true);
        }
        // Whatever stands after the layer and supports parts is the media query list. An unsafe
        // one becomes "not all".
        const std::string media =
            token.begin < end.begin ? SafeMedia(Trimmed(text_.substr(token.begin, end.begin - token.begin))) : "";
        MoveTo(end.begin);
        if (token_.type == Type::Semicolon) {
            Advance();
        }
        // The @import itself is never written; its sheet takes its place.
        LeaveOut(start, closers_.size());
        // What stands before the first @import (@charset, @layer statements) keeps its place before the
        // imported sheets, so the order of layers stays.
        if (!scanning_ && out_.find_first_not_of(" \t\n") != std::string::npos) {
            outputs_->push_back(WithoutStyleEnd(wrapOpen_ + out_ + wrapClose_));
        }
        out_.clear();
        // Imports are followed in the first pass too, so the entry records the definitions, ids
        // and names of imported sheets.
        if (valid) {
            FollowImport(*address, layerOpen, supports, media);
        }
    }

    // The layer name that layer(...) of an @import holds ("a.b"), with the part's renaming; empty when
    // it holds no valid name.
    std::string LayerNameIn(std::string_view argument)
    {
        // Names and "." delimiters must alternate, and the text must end after a name. So "a." and
        // "a b" give an empty result, and "base.links" gives the renamed "base" followed by
        // ".links".
        const std::string text(argument);
        CssTokenizer look(text);
        std::string layer;
        bool expectName = true;
        CssToken token = look.Next();
        while (token.type == Type::Whitespace) {
            token = look.Next();
        }
        for (; token.type != Type::EndOfInput && token.type != Type::Whitespace; token = look.Next()) {
            if (expectName && token.type == Type::Ident) {
                const std::string name = CssTokenValue(text, token);
                if (layer.empty() && scanning_) {
                    NoteLayer(name);
                }
                const std::string* renamed = layer.empty() ? state_.Renamed(CssNameKind::Layer, name) : nullptr;
                AppendCssIdentifier(layer, renamed != nullptr ? *renamed : name);
            } else if (!expectName && IsDelim(token, '.')) {
                layer += '.';
            } else {
                return {};
            }
            expectName = !expectName;
        }
        while (token.type == Type::Whitespace) {
            token = look.Next();
        }
        return token.type == Type::EndOfInput && !expectName ? layer : std::string();
    }

    void FollowImport(const std::string& address, const std::string& layerOpen, const std::string& supports,
                      const std::string& media)
    {
        if (address.empty()) {
            return;
        }
        if (state_.importsFollowed >= state_.settings.maxImports) {
            if (!state_.importLimitReported && !scanning_) {
                state_.Report("More than " + std::to_string(state_.settings.maxImports) +
                              " style sheets are imported; the others are left out.");
                state_.importLimitReported = true;
            }
            return;
        }
        ++state_.importsFollowed;
        // A relative address means different sheets under different bases, so the base is part of
        // the key.
        const std::string key = std::string(base_) + '\n' + address;
        auto found = state_.imports.find(key);
        if (found == state_.imports.end()) {
            State::Loaded loaded;
            if (state_.settings.loadImport) {
                if (auto sheet = state_.settings.loadImport({address, base_, CssAddressUse::StyleSheet})) {
                    loaded.ok = true;
                    loaded.prepared = PrepareCss(sheet->text);
                    loaded.base = std::move(sheet->base);
                    loaded.identity = std::move(sheet->identity);
                }
            }
            found = state_.imports.emplace(key, std::move(loaded)).first;
        }
        const State::Loaded& sheet = found->second;
        if (!sheet.ok) {
            return;
        }
        // An identity already on the chain of importing sheets would be read again inside itself.
        // The import is cut there.
        if (std::find(identities_.begin(), identities_.end(), sheet.identity) != identities_.end()) {
            if (!scanning_) {
                state_.Report("The style sheet " + identities_.back() + " imports " + sheet.identity +
                              ", which imports it again; the loop is cut there.");
            }
            return;
        }
        if (identities_.size() >= state_.settings.maxImportDepth) {
            if (!scanning_) {
                state_.Report("The style sheet " + sheet.identity + " is imported more than " +
                              std::to_string(state_.settings.maxImportDepth) + " levels deep; it is left out.");
            }
            return;
        }
        std::string open = wrapOpen_;
        std::string close = wrapClose_;
        // Each wrapper is added inside those of the importing sheet, in the order layer, supports,
        // media, and each adds a "}" to close.
        for (const std::string* condition : {&layerOpen, &supports, &media}) {
            if (condition->empty()) {
                continue;
            }
            open += condition == &layerOpen  ? *condition
                    : condition == &supports ? "@supports " + *condition + "{"
                                             : "@media " + *condition + "{";
            close += '}';
        }
        identities_.push_back(sheet.identity);
        // The imported pass shares this pass's record, identity chain and outputs. Its texts
        // therefore come before the rest of this sheet.
        SheetPass imported(state_, record_, sheet.prepared, sheet.base, identities_, outputs_, open, close);
        imported.RunSheet();
        identities_.pop_back();
    }

    State& state_;
    // Null in the second pass. scanning_ is true only when a record is given.
    CssSheetCache::Entry* record_;
    const bool scanning_;
    // Views into the prepared text, held by the caller for the pass's whole life.
    std::string_view text_;
    std::string_view base_;
    std::vector<std::string>& identities_;
    std::vector<std::string>* outputs_;
    std::string wrapOpen_;
    std::string wrapClose_;

    CssTokenizer tokenizer_;
    CssToken token_;
    CssToken last_;
    std::string closers_;
    std::vector<Nesting> nestings_;
    std::vector<Frame> frames_;
    std::string out_;
    size_t copied_ = 0;
    size_t replacedEnd_ = 0;
    bool leftOutToEnd_ = false;
    // True until the first rule that is neither @charset, an @layer statement nor @import.
    bool importsAllowed_ = true;
    size_t syntaxErrors_ = 0;
};

} // namespace

CssRewriter::CssRewriter(CssRewriteSettings settings)
    : state_(std::make_unique<State>())
{
    state_->settings = std::move(settings);
    if (!state_->settings.anchorId.empty()) {
        std::string id;
        AppendCssIdentifier(id, state_->settings.anchorId);
        // Matches the anchor element and all its descendants. :where() adds no specificity, so the
        // part's rules keep their order among themselves.
        state_->confinement = ":where(#" + id + ",#" + id + " *)";
    }
}

CssRewriter::~CssRewriter() = default;

const std::string& CssRewriter::Confinement() const
{
    return state_->confinement;
}

namespace {

// A sheet's text as the tokenizer takes it, copied only when it needs preparing.
class PreparedText {
public:
    // Holds a view of the input when it is prepared already, else a prepared copy of its own. The
    // view is valid while this object, and in the first case the input, are alive.
    explicit PreparedText(std::string_view text)
    {
        if (IsPreparedCss(text)) {
            view_ = text;
        } else {
            storage_ = PrepareCss(text);
            view_ = storage_;
        }
    }
    std::string_view View() const { return view_; }

private:
    std::string storage_;
    std::string_view view_;
};

std::string CacheKey(const CssSheet& sheet)
{
    // The identity, base and media, joined with the text's hash and length. The same sheet met by
    // several parts shares one entry.
    std::string key = sheet.identity;
    key += '\n';
    key += sheet.base;
    key += '\n';
    key += sheet.media;
    key += '\n';
    key += std::to_string(Hash(0, sheet.text)) + ":" + std::to_string(sheet.text.size());
    return key;
}

} // namespace

const CssSheetCache::Entry& CssRewriter::State::Read(const CssSheet& sheet)
{
    const std::string key = CacheKey(sheet);
    // The entry belongs to the cache, and the returned reference refers into it.
    if (const CssSheetCache::Entry* entry = Cache().Find(key)) {
        return *entry;
    }
    auto entry = std::make_unique<CssSheetCache::Entry>();
    const PreparedText prepared(sheet.text);
    std::vector<std::string> identities{sheet.identity};
    // The import limit counts afresh for each first pass.
    importsFollowed = 0;
    SheetPass pass(*this, entry.get(), prepared.View(), sheet.base, identities, nullptr, {}, {});
    pass.RunSheet();
    return Cache().Add(key, std::move(entry));
}

void CssRewriter::Scan(const CssSheet& sheet)
{
    const CssSheetCache::Entry& entry = state_->Read(sheet);
    for (const auto& definition : entry.definitions) {
        // One name can be defined by several rules, such as several @font-face rules for one
        // family, or in several sheets. Each rule's hash is folded into the fingerprint in order,
        // so two parts match only with the same rules in the same order.
        auto [found, added] = state_->definitions.try_emplace(definition.key);
        if (added) {
            found->second.kind = definition.kind;
            found->second.name = definition.name;
        }
        found->second.fingerprint = found->second.fingerprint * 0x9E3779B97F4A7C15ULL + definition.ruleHash;
    }
    for (const std::string& layer : entry.layers) {
        if (std::find(state_->layers.begin(), state_->layers.end(), layer) == state_->layers.end()) {
            state_->layers.push_back(layer);
        }
    }
}

void CssRewriter::SettleNames(CssNameRegistry& registry, int partNumber)
{
    // Scan must have seen each of the part's sheets first, and RewriteSheet must come after, since
    // the rewriting follows the names settled here.
    UseNames(registry.Settle(Definitions(), partNumber));
}

CssPartDefinitions CssRewriter::Definitions() const
{
    CssPartDefinitions part;
    for (const auto& [key, definition] : state_->definitions) {
        part.definitions.push_back({key, definition.kind, definition.name, definition.fingerprint});
    }
    part.layers = state_->layers;
    return part;
}

void CssRewriter::UseNames(CssPartNames names)
{
    state_->names = std::move(names);
}

std::vector<std::string> CssRewriter::RewriteSheet(const CssSheet& sheet)
{
    const CssSheetCache::Entry& entry = state_->Read(sheet);
    // The part's renames that touch this sheet decide whether another part's rewriting serves.
    std::vector<std::string> touching;
    for (const auto& [id, renamed] : state_->settings.idRenames) {
        if (entry.ids.count(id) != 0) {
            std::string touched = "#";
            touched += id;
            touched += '\n';
            touched += renamed;
            touching.push_back(std::move(touched));
        }
    }
    for (const auto& [key, renamed] : state_->names.renames) {
        if (entry.names.count(key) != 0) {
            std::string touched = key;
            touched += '\n';
            touched += renamed;
            touching.push_back(std::move(touched));
        }
    }
    for (const std::string& key : state_->names.dropped) {
        if (entry.names.count(key) != 0) {
            touching.push_back("-" + key);
        }
    }
    std::sort(touching.begin(), touching.end());
    std::string renames;
    for (const std::string& rename : touching) {
        renames += rename + '\0';
    }
    std::vector<std::string> outputs;
    if (auto kept = state_->Cache().Rewritten(entry, renames)) {
        outputs = std::move(*kept);
    } else {
        const PreparedText prepared(sheet.text);
        std::vector<std::string> identities{sheet.identity};
        std::string open;
        std::string close;
        // The sheet's media wraps each of its outputs, those of its imports included.
        if (!sheet.media.empty()) {
            open = "@media " + SafeMedia(sheet.media) + "{";
            close = "}";
        }
        state_->importsFollowed = 0;
        state_->importLimitReported = false;
        SheetPass pass(*state_, nullptr, prepared.View(), sheet.base, identities, &outputs, open, close);
        pass.RunSheet();
        state_->Cache().Keep(entry, renames, outputs);
    }
    // Each NUL marker left by Confine becomes this part's confinement. This happens after the
    // cache keeps the text, so the cached text still holds the markers.
    for (std::string& text : outputs) {
        if (text.find('\0') == std::string::npos) {
            continue;
        }
        std::string confined;
        confined.reserve(text.size() + 64);
        size_t from = 0;
        for (size_t at = text.find('\0'); at != std::string::npos; at = text.find('\0', from)) {
            confined.append(text, from, at - from);
            confined += state_->confinement;
            from = at + 1;
        }
        confined.append(text, from);
        text = std::move(confined);
    }
    return outputs;
}

std::string CssRewriter::RewriteDeclarations(std::string_view declarations, std::string_view base)
{
    const PreparedText prepared(declarations);
    std::vector<std::string> identities;
    // A style attribute has no identity, so its errors are not reported, and no outputs, so an
    // @import in it is left out. No confinement applies.
    SheetPass pass(*state_, nullptr, prepared.View(), base, identities, nullptr, {}, {});
    return WithoutStyleEnd(pass.RunDeclarations());
}

std::string CssRewriter::RewriteFontFamilies(std::string_view families) const
{
    if (state_->names.renames.empty()) {
        return std::string(families);
    }
    // The list is split at commas, not tokenized. Each trimmed piece is looked up as a family. A
    // renamed one is written bare; any other keeps its text, spaces and all. For example, "A, B"
    // gives the pieces "A" and " B".
    std::string out;
    size_t from = 0;
    // The "<=" lets a piece after the last comma be handled, even an empty one. An empty list
    // gives one empty piece and an empty result.
    while (from <= families.size()) {
        size_t comma = families.find(',', from);
        if (comma == std::string_view::npos) {
            comma = families.size();
        }
        const std::string family = Trimmed(families.substr(from, comma - from));
        const std::string* renamed = state_->Renamed(CssNameKind::FontFamily, family);
        out += from == 0 ? "" : ",";
        out += renamed != nullptr ? *renamed : std::string(families.substr(from, comma - from));
        from = comma + 1;
    }
    return out;
}

} // namespace tarvello::engine
