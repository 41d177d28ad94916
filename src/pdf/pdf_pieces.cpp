// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pdf/pdf_pieces.h"

// No use of QPDF's old smart pointer here; this says so and silences the header's warning about it.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <list>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tarvello::pdf {
namespace {

// `object` of another PDF, made an object of `into`: indirect objects (pages above all) are copied once and
// then shared, so a destination that names a page of a piece names the page that piece's page became.
QPDFObjectHandle CopiedInto(QPDF& into, QPDFObjectHandle object)
{
    if (object.isIndirect()) {
        return into.copyForeignObject(object);
    }
    if (object.isArray()) {
        QPDFObjectHandle copy = QPDFObjectHandle::newArray();
        for (const QPDFObjectHandle& item : object.aitems()) {
            copy.appendItem(CopiedInto(into, item));
        }
        return copy;
    }
    if (object.isDictionary()) {
        QPDFObjectHandle copy = QPDFObjectHandle::newDictionary();
        for (const auto& [key, value] : object.ditems()) {
            copy.replaceKey(key, CopiedInto(into, value));
        }
        return copy;
    }
    return QPDFObjectHandle::parse(object.unparse());
}

// An axis-aligned rectangle on the page, in the page's own units.
struct Box {
    double left = 0, bottom = 0, right = 0, top = 0;

    Box Within(const Box& clip) const
    {
        return {std::max(left, clip.left), std::max(bottom, clip.bottom), std::min(right, clip.right),
                std::min(top, clip.top)};
    }
    bool IsEmpty() const { return right <= left || top <= bottom; }
};

// A PDF transformation matrix [a b c d e f]: a point (x, y) goes to (a x + c y + e, b x + d y + f).
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    // This matrix applied after `first`, as the operator cm applies its operands before the current matrix.
    Matrix After(const Matrix& first) const
    {
        return {first.a * a + first.b * c, first.a * b + first.b * d,     first.c * a + first.d * c,
                first.c * b + first.d * d, first.e * a + first.f * c + e, first.e * b + first.f * d + f};
    }
    bool KeepsAxes() const { return b == 0 && c == 0; }
    Box Map(double x, double y, double width, double height) const
    {
        const double x0 = a * x + e, x1 = a * (x + width) + e;
        const double y0 = d * y + f, y1 = d * (y + height) + f;
        return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    }
};

// Follows a page's content to tell whether it shows anything: text, a picture, a shading, a stroked line, or
// a fill in another colour than white (the engine fills every page's background white) that is more than an
// edge: a rectangle whose part inside the clip is thicker than an edge's, or a shape of another kind. A box
// whose bottom edge (a border, padding with a background) did not fit below its last line has that edge
// moved to the next page, which shows nothing else when a page break follows.
class PaintFinder final : public QPDFObjectHandle::ParserCallbacks {
public:
    explicit PaintFinder(const Box& page)
        : page_(page)
    {
        state_.clip = page;
    }

    bool Paints() const { return paints_; }

    // Parsing may only be ended from handleObject: a content too large is taken for drawing and left there.
    void contentSize(size_t size) override { paints_ = size > MostBlankContent; }

    void handleObject(QPDFObjectHandle object) override
    {
        if (paints_) {
            terminateParsing();
        }
        if (object.isInlineImage()) {
            Found();
        }
        if (!object.isOperator()) {
            operands_.push_back(object);
            return;
        }
        const std::string op = object.getOperatorValue();
        if (op == "q") {
            saved_.push_back(state_);
        } else if (op == "Q" && !saved_.empty()) {
            state_ = saved_.back();
            saved_.pop_back();
        } else if (op == "cm" && operands_.size() == 6) {
            state_.matrix = state_.matrix.After({Number(0), Number(1), Number(2), Number(3), Number(4), Number(5)});
        } else if (op == "rg" || op == "g") {
            state_.white = AllAre(1.0);
        } else if (op == "k") {
            state_.white = AllAre(0.0);
        } else if (op == "sc" || op == "scn" || op == "cs") {
            state_.white = false;
        } else if (op == "re" && operands_.size() == 4) {
            if (state_.matrix.KeepsAxes()) {
                path_.push_back(state_.matrix.Map(Number(0), Number(1), Number(2), Number(3)));
            } else {
                otherShape_ = true;
            }
        } else if (op == "m" || op == "l" || op == "c" || op == "v" || op == "y" || op == "h") {
            otherShape_ = true;
        } else if (op == "W" || op == "W*") {
            clipping_ = true;
        } else if (op == "n" || op == "f" || op == "F" || op == "f*") {
            if (op != "n" && !state_.white) {
                FillPath();
            }
            EndPath();
        } else if (op == "S" || op == "s" || op == "B" || op == "B*" || op == "b" || op == "b*" || op == "Tj" ||
                   op == "TJ" || op == "'" || op == "\"" || op == "Do" || op == "sh" || op == "BI") {
            Found();
        }
        operands_.clear();
    }

    void handleEOF() override {}

    // A page whose content is larger than this draws something; only smaller ones are followed.
    static constexpr size_t MostBlankContent = 4096;

private:
    struct State {
        Matrix matrix;
        Box clip;
        bool white = false; // a page starts filling in black
    };

    double Number(size_t k) { return operands_[k].isNumber() ? operands_[k].getNumericValue() : 0.0; }

    bool AllAre(double value)
    {
        for (QPDFObjectHandle& operand : operands_) {
            if (!operand.isNumber() || operand.getNumericValue() != value) {
                return false;
            }
        }
        return !operands_.empty();
    }

    // A fill shows more than an edge when it is a shape other than rectangles, or when a rectangle's part
    // inside the clip is thicker than a twenty-fourth of the page both ways (12 mm on A4 paper).
    void FillPath()
    {
        if (otherShape_) {
            Found();
            return;
        }
        const double most = std::min(page_.right - page_.left, page_.top - page_.bottom) / 24;
        for (const Box& box : path_) {
            const Box shown = box.Within(state_.clip);
            if (!shown.IsEmpty() && shown.right - shown.left > most && shown.top - shown.bottom > most) {
                Found();
                return;
            }
        }
    }

    // Ends the path; a clip asked for with it narrows the clip to the rectangle (a clip of another shape is
    // left out, so the clip only ever seems larger than it is).
    void EndPath()
    {
        if (clipping_ && !otherShape_ && path_.size() == 1) {
            state_.clip = path_.front().Within(state_.clip);
        }
        path_.clear();
        otherShape_ = false;
        clipping_ = false;
    }

    void Found()
    {
        paints_ = true;
        terminateParsing();
    }

    Box page_;
    bool paints_ = false;
    State state_;
    std::vector<State> saved_;
    std::vector<Box> path_; // the rectangles of the path under way
    bool otherShape_ = false;
    bool clipping_ = false;
    std::vector<QPDFObjectHandle> operands_;
};

// Whether the page shows nothing at all: no link on it, and content that paints nothing that shows.
bool IsBlank(QPDFPageObjectHelper& page)
{
    if (page.getObjectHandle().getKey("/Annots").isArray()) {
        return false;
    }
    // Cheap first: a long stream of content, even compressed, draws something.
    QPDFObjectHandle contents = page.getObjectHandle().getKey("/Contents");
    const auto tooLong = [](QPDFObjectHandle stream) {
        if (!stream.isStream()) {
            return true;
        }
        QPDFObjectHandle length = stream.getDict().getKey("/Length");
        return length.isInteger() && length.getIntValue() > static_cast<long long>(PaintFinder::MostBlankContent);
    };
    if (contents.isArray()) {
        for (const QPDFObjectHandle& part : contents.aitems()) {
            if (tooLong(part)) {
                return false;
            }
        }
    } else if (tooLong(contents)) {
        return false;
    }
    Box box{0, 0, 612, 792}; // Letter paper, should the page not say
    QPDFObjectHandle media = page.getObjectHandle().getKey("/MediaBox");
    if (media.isArray() && media.getArrayNItems() == 4) {
        double corners[4] = {};
        for (int k = 0; k < 4; ++k) {
            corners[k] = media.getArrayItem(k).isNumber() ? media.getArrayItem(k).getNumericValue() : 0.0;
        }
        box = {std::min(corners[0], corners[2]), std::min(corners[1], corners[3]), std::max(corners[0], corners[2]),
               std::max(corners[1], corners[3])};
    }
    PaintFinder finder(box);
    try {
        page.parseContents(&finder);
    } catch (...) {
        return false; // what cannot be read is kept as it is
    }
    return !finder.Paints();
}

// Takes out the pages that show nothing: the engine moves the bottom edge of a box that does not fit on a
// page (a table's spacing below its last row) to a page of its own, and when a page break follows, that
// page stays blank. A named destination on such a page is moved to the top of the next page that stays (or
// the last one). A PDF whose every page is blank keeps its first.
void DropBlankPages(QPDF& pdf, QPDFObjectHandle destinations)
{
    QPDFPageDocumentHelper document(pdf);
    std::vector<QPDFPageObjectHelper> pages = document.getAllPages();
    std::vector<bool> blank(pages.size());
    bool anyKept = false;
    bool anyBlank = false;
    for (size_t k = 0; k < pages.size(); ++k) {
        blank[k] = IsBlank(pages[k]);
        anyKept = anyKept || !blank[k];
        anyBlank = anyBlank || blank[k];
    }
    if (!anyKept || !anyBlank) {
        return;
    }
    // Where each blank page's destinations go: the next page kept, else the last one kept before it.
    std::map<QPDFObjGen, QPDFObjectHandle> movedTo;
    QPDFObjectHandle next;
    for (size_t k = pages.size(); k-- > 0;) {
        if (!blank[k]) {
            next = pages[k].getObjectHandle();
        } else if (next.isInitialized()) {
            movedTo[pages[k].getObjectHandle().getObjGen()] = next;
        }
    }
    QPDFObjectHandle last;
    for (size_t k = 0; k < pages.size(); ++k) {
        if (!blank[k]) {
            last = pages[k].getObjectHandle();
        } else if (!movedTo.count(pages[k].getObjectHandle().getObjGen())) {
            movedTo[pages[k].getObjectHandle().getObjGen()] = last;
        }
    }
    if (destinations.isDictionary()) {
        std::vector<std::pair<std::string, QPDFObjectHandle>> landings;
        for (auto [name, destination] : destinations.ditems()) {
            if (!destination.isArray() || destination.getArrayNItems() < 1) {
                continue;
            }
            const auto moved = movedTo.find(destination.getArrayItem(0).getObjGen());
            if (moved == movedTo.end()) {
                continue;
            }
            QPDFObjectHandle box = moved->second.getKey("/MediaBox");
            QPDFObjectHandle landing = QPDFObjectHandle::newArray();
            landing.appendItem(moved->second);
            landing.appendItem(QPDFObjectHandle::newName("/XYZ"));
            landing.appendItem(QPDFObjectHandle::newNull());
            landing.appendItem(box.isArray() && box.getArrayNItems() == 4 ? box.getArrayItem(3)
                                                                          : QPDFObjectHandle::newNull());
            landing.appendItem(QPDFObjectHandle::newNull());
            landings.emplace_back(name, landing);
        }
        for (const auto& [name, landing] : landings) {
            destinations.replaceKey(name, landing);
        }
    }
    for (size_t k = 0; k < pages.size(); ++k) {
        if (blank[k]) {
            document.removePage(pages[k]);
        }
    }
}

QPDFObjectHandle DictionaryOf(QPDF& pdf, QPDFObjectHandle holder, const std::string& key)
{
    QPDFObjectHandle dictionary = holder.getKey(key);
    if (!dictionary.isDictionary()) {
        dictionary = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        holder.replaceKey(key, dictionary);
    }
    return dictionary;
}

} // namespace

QByteArray JoinPdfPieces(const std::vector<QByteArray>& pieces, const QString& title)
{
    if (pieces.empty()) {
        throw std::runtime_error("There is no PDF to join.");
    }
    try {
        // Pages are copied from the pieces when the joined PDF is written, so every piece stays open till then.
        std::list<QPDF> read;
        size_t number = 0;
        for (const QByteArray& piece : pieces) {
            QPDF& pdf = read.emplace_back();
            pdf.setSuppressWarnings(true);
            const std::string name = "piece " + std::to_string(++number);
            pdf.processMemoryFile(name.c_str(), piece.constData(), static_cast<size_t>(piece.size()));
        }
        QPDF& joined = read.front();
        QPDFPageDocumentHelper pages(joined);
        QPDFObjectHandle destinations = DictionaryOf(joined, joined.getRoot(), "/Dests");
        for (auto piece = std::next(read.begin()); piece != read.end(); ++piece) {
            for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*piece).getAllPages()) {
                pages.addPage(page, false);
            }
            QPDFObjectHandle named = piece->getRoot().getKey("/Dests");
            if (!named.isDictionary()) {
                continue;
            }
            for (const auto& [name, destination] : named.ditems()) {
                if (!destinations.hasKey(name)) {
                    destinations.replaceKey(name, CopiedInto(joined, destination));
                }
            }
        }
        DropBlankPages(joined, destinations);
        if (!title.isEmpty()) {
            DictionaryOf(joined, joined.getTrailer(), "/Info")
                .replaceKey("/Title", QPDFObjectHandle::newUnicodeString(title.toStdString()));
        }
        QPDFWriter writer(joined);
        writer.setOutputMemory();
        writer.write();
        const auto buffer = writer.getBufferSharedPointer();
        return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()),
                          static_cast<qsizetype>(buffer->getSize()));
    } catch (const std::exception& failure) {
        throw std::runtime_error(std::string("The pieces of the PDF could not be joined: ") + failure.what());
    }
}

} // namespace tarvello::pdf
