// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pdf/pdf_pieces.h"

// No use of QPDF's old smart pointer here; this says so and silences the header's warning about it.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <list>
#include <stdexcept>
#include <string>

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
