// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pdf/page_to_pdf.h"

#include "pdf/pdf_page_layout.h"
#include "pdf/pdf_pieces.h"

#include <QRect>
#include <QThread>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <memory>
#include <vector>

namespace tarvello::pdf {
namespace {

// Splits the body into units (its blocks and text, and inside a block larger than a piece, that block's own),
// groups them into pieces and keeps what it needs to show one piece at a time in `tarvelloPieces`, in the
// program's own world. Gives the number of pieces; with one piece, or when only counting, it changes nothing
// and keeps nothing.
// Hiding is an attribute on the units outside the piece and a style sheet of ours; text that stands as a unit
// gets a <span> around it while the pieces print, so it can be hidden too.
constexpr char PlanScript[] = R"JS((function (budget, media, countOnly, pageWidth) {
  'use strict';
  const body = document.body;
  if (!body) return 1;
  const units = [];
  const holders = []; // blocks larger than a piece, split into their own units: {node, first, last}
  // A block without text that takes no room prints nothing; it costs nothing, so that it never makes a piece
  // (and a page) of its own.
  const cost = (node) => {
    if (node.nodeType !== Node.ELEMENT_NODE) return node.data.length >> 6;
    const text = node.textContent;
    if (!/\S/.test(text) && node.getBoundingClientRect().height === 0) return 0;
    return node.getElementsByTagName('*').length + 1 + (text.length >> 6);
  };
  const collect = (parent) => {
    for (let node = parent.firstChild; node; node = node.nextSibling) {
      const element = node.nodeType === Node.ELEMENT_NODE;
      if (!element && (node.nodeType !== Node.TEXT_NODE || !/\S/.test(node.data))) continue;
      const size = cost(node);
      if (element && size > budget) {
        const first = units.length;
        collect(node);
        if (units.length > first) {
          holders.push({node: node, first: first, last: units.length - 1});
          continue;
        }
      }
      // An element fixed to the viewport repeats on every printed page: it is shown with every piece, and
      // costs none.
      const fixed = element && getComputedStyle(node).position === 'fixed';
      units.push({node: node, cost: fixed ? 0 : size, fixed: fixed});
    }
  };
  collect(body);

  // A unit starts a printed page of its own when it (or a block it opens) breaks before itself. The engine
  // breaks only before a box that is block-level and in the flow: an inline element or one taken out of the
  // flow asks for a break that never comes, and a piece cut there would start a page that the whole print
  // does not (after a page that holds only the bottom edge of a box, a page without text).
  const firstOf = new Map(holders.map((h) => [h.node, h.first]));
  const breaks = (element) => {
    const style = getComputedStyle(element);
    return ['page', 'left', 'right', 'recto', 'verso'].includes(style.breakBefore) &&
        !/^(inline|contents|none|table-|ruby)/.test(style.display) && style.float === 'none' &&
        !['absolute', 'fixed'].includes(style.position);
  };
  const startsPage = (index) => {
    for (let node = units[index].node; node && node !== body; node = node.parentNode) {
      if (node.nodeType === Node.ELEMENT_NODE && breaks(node)) return true;
      if (node.parentNode !== body && firstOf.get(node.parentNode) !== index) return false;
    }
    return false;
  };
  const starts = [0];
  let sum = 0;
  for (let i = 0; i < units.length; ++i) {
    const start = starts[starts.length - 1];
    if (i > start && sum + units[i].cost > budget) {
      // Cut where a page starts anyway, unless that leaves less than a quarter of a piece behind.
      let cut = i;
      for (let j = i, before = sum; j > start && before * 4 >= budget; --j, before -= units[j].cost) {
        if (startsPage(j)) {
          cut = j;
          break;
        }
      }
      starts.push(cut);
      sum = 0;
      for (let k = cut; k < i; ++k) sum += units[k].cost;
    }
    sum += units[i].cost;
  }
  if (starts.length < 2 || countOnly) return starts.length;

  const hidden = 'data-tarvello-piece-hidden';
  const sheet = document.createElement('style');
  sheet.textContent = '@media ' + media + '{[' + hidden + ']:not(#t#t#t){display:none!important}}';
  (document.head || document.documentElement).appendChild(sheet);
  const spans = [];
  for (const unit of units) {
    if (unit.node.nodeType === Node.TEXT_NODE) {
      const span = document.createElement('span');
      unit.node.replaceWith(span);
      span.appendChild(unit.node);
      unit.node = span;
      spans.push(span);
    }
  }
  const setHidden = (node, hide) => hide ? node.setAttribute(hidden, '') : node.removeAttribute(hidden);
  // An ordered list split between pieces goes on counting where it left off: the first item a piece shows
  // is given the number it has in the whole list (what its own start, its reversal and its items' values
  // make it; a reversed list counts down from the number of items it shows).
  const lists = [];
  for (const holder of holders) {
    const list = holder.node;
    if (list.localName !== 'ol') continue;
    const items = Array.from(list.children).filter((item) => item.localName === 'li');
    const start = parseInt(list.getAttribute('start'), 10);
    let number = !isNaN(start) ? start : list.reversed ? items.length : 1;
    lists.push(items.map((item) => {
      const value = parseInt(item.getAttribute('value'), 10);
      if (!isNaN(value)) number = value;
      const numbered = {item: item, number: number};
      number += list.reversed ? -1 : 1;
      return numbered;
    }));
  }
  let numberedItems = [];
  const numberFirstItems = () => {
    for (const item of numberedItems) item.removeAttribute('value');
    numberedItems = [];
    for (const items of lists) {
      const first = items.find((numbered) => !numbered.item.hasAttribute(hidden));
      if (first && !first.item.hasAttribute('value')) {
        first.item.setAttribute('value', first.number);
        numberedItems.push(first.item);
      }
    }
  };
  // Counters of the document's style sheets go on from piece to piece as in one print. They are counted once
  // over the whole document, in tree order, each name's innermost counter as the engine keeps them (a reset
  // opens one for the element's following siblings and their content), and the first element each piece
  // shows is given the values counted before it with counter-set, but for counters it sets or resets itself.
  // Lists' own numbering is left to the above. Only done when a style sheet or a style attribute names a
  // counter, as the counting asks the style of every element.
  const countList = (text, fallback) => {
    const tokens = text && text !== 'none' ? text.trim().split(/\s+/) : [];
    const list = [];
    for (let i = 0; i < tokens.length; ++i) {
      const name = tokens[i];
      let value = fallback;
      if (/^[-+]?\d+$/.test(tokens[i + 1] || '')) value = parseInt(tokens[++i], 10);
      if (!name.includes('(')) list.push([name, value]); // reversed(name) counts down, not followed here
    }
    return list;
  };
  const usesCounters = () => {
    if (document.querySelector('[style*="counter-"]')) return true;
    for (const styleSheet of document.styleSheets) {
      try {
        for (const rule of styleSheet.cssRules) if (rule.cssText.includes('counter-')) return true;
      } catch (e) {
        return true; // a sheet that cannot be read may name them
      }
    }
    return false;
  };
  const countersAtPieceStarts = () => {
    const pieceStartingAt = new Map();
    starts.forEach((unit, piece) => piece > 0 && pieceStartingAt.set(units[unit].node, piece));
    const counters = new Map(); // name -> its counters, innermost last: {value, scope}
    const innermost = (name, scope) => {
      if (!counters.has(name)) counters.set(name, []);
      const open = counters.get(name);
      if (!open.length) open.push({value: 0, scope: scope});
      return open[open.length - 1];
    };
    const count = (style, scope) => {
      for (const [name, value] of countList(style.counterReset, 0)) {
        if (!counters.has(name)) counters.set(name, []);
        counters.get(name).push({value: value, scope: scope});
      }
      for (const [name, value] of countList(style.counterSet, 0)) innermost(name, scope).value = value;
      for (const [name, value] of countList(style.counterIncrement, 1)) innermost(name, scope).value += value;
    };
    const generated = (pseudo) => pseudo.content !== 'none' && pseudo.content !== 'normal';
    const atStart = [];
    const visit = (element) => {
      const style = getComputedStyle(element);
      const counted = style.display !== 'none';
      if (counted) count(style, element.parentNode);
      // The values after the element's own reset and increment: counter-set applies after both.
      if (pieceStartingAt.has(element)) {
        const values = [];
        for (const [name, open] of counters) {
          if (open.length && name !== 'list-item') values.push([name, open[open.length - 1].value]);
        }
        atStart[pieceStartingAt.get(element)] = values;
      }
      if (!counted) return;
      const before = getComputedStyle(element, '::before');
      if (generated(before)) count(before, element);
      for (let child = element.firstElementChild; child; child = child.nextElementSibling) visit(child);
      const after = getComputedStyle(element, '::after');
      if (generated(after)) count(after, element);
      for (const open of counters.values()) {
        while (open.length && open[open.length - 1].scope === element) open.pop();
      }
    };
    visit(document.documentElement);
    return atStart;
  };
  const countedAtStarts = usesCounters() ? countersAtPieceStarts() : [];
  // The values go in a sheet of ours, on an attribute of the element: its style attribute, once changed, does
  // not come back as it was.
  const countersAttribute = 'data-tarvello-counters';
  const countersSheet = document.createElement('style');
  if (countedAtStarts.length) (document.head || document.documentElement).appendChild(countersSheet);
  let countersSetOn = null; // the element given the counters
  const setCounters = (piece) => {
    if (countersSetOn) {
      countersSetOn.removeAttribute(countersAttribute);
      countersSheet.textContent = '';
      countersSetOn = null;
    }
    const values = countedAtStarts[piece];
    if (!values || !values.length) return;
    const element = units[starts[piece]].node;
    const style = getComputedStyle(element);
    const own = new Set(countList(style.counterReset, 0).concat(countList(style.counterSet, 0)).map(([name]) => name));
    const given = values.filter(([name]) => !own.has(name)).map(([name, value]) => name + ' ' + value);
    if (!given.length) return;
    const kept = style.counterSet === 'none' ? '' : style.counterSet + ' ';
    countersSheet.textContent =
        '[' + countersAttribute + ']:not(#t#t#t){counter-set:' + kept + given.join(' ') + '!important}';
    element.setAttribute(countersAttribute, '');
    countersSetOn = element;
  };
  const pieceEnd = (piece) => piece + 1 < starts.length ? starts[piece + 1] : units.length;
  let reach = null; // the box that makes every piece as wide as the widest (below)
  let shown = -1;
  window.tarvelloPieces = {
    show: (piece) => {
      const from = starts[piece], to = pieceEnd(piece);
      if (shown < 0) {
        units.forEach((unit, i) => setHidden(unit.node, (i < from || i >= to) && !unit.fixed));
      } else {
        for (let i = starts[shown]; i < pieceEnd(shown); ++i) setHidden(units[i].node, !units[i].fixed);
        for (let i = from; i < to; ++i) setHidden(units[i].node, false);
      }
      for (const holder of holders) setHidden(holder.node, holder.last < from || holder.first >= to);
      numberFirstItems();
      setCounters(piece);
      shown = piece;
      return true;
    },
    restore: () => {
      setCounters(0);
      countersSheet.remove();
      for (const unit of units) unit.node.removeAttribute(hidden);
      for (const holder of holders) holder.node.removeAttribute(hidden);
      for (const item of numberedItems) item.removeAttribute('value');
      for (const span of spans) if (span.firstChild) span.replaceWith(span.firstChild);
      if (reach) reach.remove();
      sheet.remove();
      delete window.tarvelloPieces;
      return true;
    },
  };
  // The engine shrinks a print whose content reaches wider than the page (up to a limit), and would shrink
  // each piece by its own widest content. So the widest the document reaches, laid out at the page's width,
  // is measured, and an invisible box that reaches as far goes with every piece: every page is shrunk as one
  // print of the whole shrinks it. Content that scrolls within its box reaches no further. A document hidden
  // on screen too is measured a piece at a time: laid out again whole, the 44 MB book ran the engine's page
  // process out of its heap.
  // The page's width is a sheet's rule, not the root's style attribute, which then does not come back as it
  // was. Hidden on screen too, all but the first piece are hidden before it applies.
  const root = document.documentElement;
  if (media === 'all') window.tarvelloPieces.show(0);
  const measuring = document.createElement('style');
  measuring.textContent = ':root:not(#t#t#t){width:' + pageWidth + 'px!important;min-width:0!important;' +
      'max-width:none!important}';
  (document.head || root).appendChild(measuring);
  const origin = root.getBoundingClientRect().left;
  const bodyStyle = getComputedStyle(body);
  const bodyContent = body.getBoundingClientRect().left - origin + parseFloat(bodyStyle.borderLeftWidth) +
      parseFloat(bodyStyle.paddingLeft);
  const widestOf = (from, to) => {
    let widest = 0;
    for (let i = from; i < to; ++i) {
      const node = units[i].node;
      const box = node.getBoundingClientRect();
      const overflow = getComputedStyle(node).overflowX === 'visible' ? node.scrollWidth : 0;
      widest = Math.max(widest, box.right - origin, box.left - origin + overflow);
    }
    return widest;
  };
  let widest = 0;
  if (media === 'all') {
    for (let piece = 0; piece < starts.length; ++piece) {
      window.tarvelloPieces.show(piece);
      widest = Math.max(widest, widestOf(starts[piece], pieceEnd(piece)));
    }
  } else {
    widest = widestOf(0, units.length);
  }
  measuring.remove();
  // The engine goes by the width the content needs at least, so the box is a block in the flow, at the end
  // of the body (where it cannot start a page), reaching from the body's content to the widest edge.
  if (widest > pageWidth + 1) {
    reach = document.createElement('div');
    reach.setAttribute('style', 'display:block!important;position:static!important;float:none!important;' +
        'width:' + Math.ceil(widest - bodyContent) + 'px!important;height:1px!important;margin:0!important;' +
        'padding:0!important;border:0!important;visibility:hidden!important');
    body.appendChild(reach);
  }
  return starts.length;
}))JS";

// One print of the page, in pieces or whole; what it has printed is kept in `printed`.
struct PieceRun {
    // Used for the engine's script and print calls, and as the context that brings the joined PDF
    // back to the page's thread.
    QWebEnginePage& page;
    // Handed the PDF once when the run ends, or an empty array when pieces are missing or the
    // joining fails; not called at all once a newer print has taken over the record.
    std::function<void(const QByteArray&)> done;
    std::function<void(int, int)> progress;
    // Shared with the caller and with later prints of the same document: it holds the print
    // counter, the planned piece count and the pieces printed so far, which a print after a reload
    // goes on from.
    std::shared_ptr<PiecesPrinted> printed;
    // Every callback compares this with printed->print; a mismatch marks the run as stale and its
    // answer is dropped.
    int print = 0; // which of the prints on `printed` this one is
    // Read before planning and handed to JoinPdfPieces with the pieces.
    QString title;
};

// Runs a script in the program's own world and hands its value to then, unless a newer print has taken over
// what this one printed: then the answer is dropped, as the page may hold another document by now.
void Run(const std::shared_ptr<PieceRun>& run, const QString& script, const std::function<void(const QVariant&)>& then)
{
    // The callback holds the run, keeping it alive until the engine answers. ApplicationWorld
    // gives the script a global scope apart from the page's scripts, so the window.tarvelloPieces
    // that the plan keeps is seen only by these calls.
    run->page.runJavaScript(script, QWebEngineScript::ApplicationWorld, [run, then](const QVariant& value) {
        if (run->printed->print == run->print) {
            then(value);
        }
    });
}

// Prints the page as it shows and hands the PDF to then, under the same condition.
void PrintShown(const std::shared_ptr<PieceRun>& run, const std::function<void(const QByteArray&)>& then)
{
    // The whole page prints as it currently shows, with PdfPageLayout; when pieces are planned,
    // the hiding style sheet applies to print, so this yields one piece. The engine answers with
    // an empty array when it fails, which callers take as the end of the run.
    run->page.printToPdf(
        [run, then](const QByteArray& pdf) {
            if (run->printed->print == run->print) {
                then(pdf);
            }
        },
        PdfPageLayout());
}

void Finish(const std::shared_ptr<PieceRun>& run)
{
    // restore runs first whatever the outcome, giving the document back its attributes, spans,
    // list values and sheets; with a single piece the plan kept nothing, and the guard answers
    // false instead.
    Run(run, QStringLiteral("window.tarvelloPieces ? window.tarvelloPieces.restore() : false"), [run](const QVariant&) {
        PiecesPrinted& printed = *run->printed;
        // Fewer pieces than planned ends the run without a PDF but leaves the pieces in place:
        // with 8 planned and 5 printed, a later PrintPageToPdf that plans 8 again shows piece 5
        // next.
        if (static_cast<int>(printed.pdfs.size()) != printed.pieces) {
            run->done({}); // what was printed stays, for a print that goes on from there
            return;
        }
        // Joining the pieces of a large document takes seconds, which the page's thread (the window's, in
        // the preview) does not wait for: a thread of its own joins them (or finishes the one piece) and hands
        // the PDF back.
        QThread* joiner = QThread::create([run, pieces = std::move(printed.pdfs)] {
            QByteArray pdf;
            try {
                pdf = JoinPdfPieces(pieces, run->title);
            } catch (...) { // no PDF, and the thread must not end the program
                pdf.clear();
            }
            // The answer is queued to the page's thread, where the page's own callbacks run, and
            // the print number is checked again there, as a newer print may have begun while the
            // thread was joining.
            QMetaObject::invokeMethod(
                &run->page,
                [run, pdf] {
                    if (run->printed->print == run->print) {
                        run->done(pdf);
                    }
                },
                Qt::QueuedConnection);
        });
        // The vector was moved into the thread's lambda; clearing gives the moved-from vector a
        // known empty state, so the size reads 0 for any print that follows.
        printed.pdfs.clear();
        // The thread object deletes itself once its run ends, so nothing has to keep hold of it.
        QObject::connect(joiner, &QThread::finished, joiner, &QObject::deleteLater);
        joiner->start();
    });
}

// Shows one piece, prints it and stores it, then repeats for the next, until the planned count is
// reached or a step fails; each failure ends the run through Finish with whatever pieces were
// stored.
void PrintPiece(const std::shared_ptr<PieceRun>& run)
{
    // The next piece is the count already printed, so a print that goes on after a reload starts
    // where the kept pieces end: with 3 kept, piece 3 (the fourth, counting from 0) is shown.
    const int piece = static_cast<int>(run->printed->pdfs.size());
    Run(run, QStringLiteral("window.tarvelloPieces ? window.tarvelloPieces.show(%1) : false").arg(piece),
        [run](const QVariant& shown) {
            // False comes back when the plan's object is no longer on the page, so the run ends
            // through Finish with the pieces it has.
            if (!shown.toBool()) {
                Finish(run); // the document changed under the print
                return;
            }
            PrintShown(run, [run](const QByteArray& pdf) {
                // An empty answer is the engine's failure; Finish then finds the pieces short and
                // ends without a PDF.
                if (pdf.isEmpty()) {
                    Finish(run);
                    return;
                }
                // Pieces go on the shared record, not on the run, so they outlive a run whose page
                // process ended.
                PiecesPrinted& printed = *run->printed;
                printed.pdfs.push_back(pdf);
                // Reported after each piece, as (4, 8) after the fourth of eight.
                if (run->progress) {
                    run->progress(static_cast<int>(printed.pdfs.size()), printed.pieces);
                }
                if (static_cast<int>(printed.pdfs.size()) < printed.pieces) {
                    // This call only sends the next script and returns before the engine answers,
                    // so pieces do not pile up on the stack.
                    PrintPiece(run);
                } else {
                    Finish(run);
                }
            });
        });
}

// In the script a unit costs its element's descendants plus one plus its text length over 64, or a
// text node's length over 64; a piece ends once adding a unit would pass the budget. The cut moves
// back to an earlier unit that starts a page only while at least a quarter of the budget stays
// before it: with a budget of 1000 and 200 of cost before such a unit, 800 is under 1000 and the
// cut stays where the budget ran out.
QString Plan(const PieceOptions& options, bool countOnly)
{
    // The script is a function expression in parentheses, and the arguments are appended as a
    // call. The media is 'all' when the page is hidden on screen too, else 'print', and names the
    // @media of the hiding sheet; countOnly makes the script return its count before changing
    // anything. The width goes from points to CSS pixels in integer arithmetic: 451 points give
    // 451 * 96 / 72, which truncates to 601.
    return QString::fromLatin1(PlanScript) +
           QStringLiteral("(%1, '%2', %3, %4)")
               .arg(options.budget)
               .arg(options.hideOnScreenToo ? QStringLiteral("all") : QStringLiteral("print"))
               .arg(countOnly ? QStringLiteral("true") : QStringLiteral("false"))
               .arg(PdfPageLayout().paintRectPoints().width() * 96 / 72); // the page's width in CSS pixels
}

} // namespace

void CountPdfPieces(QWebEnginePage& page, std::function<void(int pieces)> counted, PieceOptions options)
{
    // Only counts: the script returns before it changes the page or keeps anything, and no print
    // number is checked here. A result under 1, or one that is not a number and reads as 0, counts
    // as one piece.
    page.runJavaScript(
        Plan(options, true), QWebEngineScript::ApplicationWorld,
        [counted = std::move(counted)](const QVariant& pieces) { counted(std::max(1, pieces.toInt())); });
}

// Returns at once; done and progress are called later from the engine's answers, on the page's
// thread.
void PrintPageToPdf(QWebEnginePage& page, std::function<void(const QByteArray&)> done,
                    std::function<void(int printed, int pieces)> progress, PieceOptions options,
                    std::shared_ptr<PiecesPrinted> printed)
{
    // Raising the counter makes every earlier run on the same record stale, so their answers,
    // should any come, are dropped; this run takes the new value.
    const int print = ++printed->print;
    auto run =
        std::make_shared<PieceRun>(PieceRun{page, std::move(done), std::move(progress), std::move(printed), print, {}});
    // The title is read in a world of the program's own, where the page's scripts cannot stand in for it.
    Run(run, QStringLiteral("document.title"), [run, options](const QVariant& title) {
        run->title = title.toString();
        // The full plan changes the document (a hiding sheet, spans around text units and, when
        // content reaches wider than the page, a box) and keeps window.tarvelloPieces for show and
        // restore when there is more than one piece.
        Run(run, Plan(options, false), [run](const QVariant& planned) {
            PiecesPrinted& sofar = *run->printed;
            const int pieces = std::max(1, planned.toInt());
            // The count alone decides whether kept pieces still fit: with the same count they stay
            // for PrintPiece to go on from, with another count they are dropped.
            if (pieces != sofar.pieces) {
                sofar.pdfs.clear(); // a document planned otherwise than the one printed so far
            }
            sofar.pieces = pieces;
            if (pieces > 1) {
                PrintPiece(run);
                return;
            }
            // One piece: the whole page prints as it is, as the plan changed nothing. Pieces kept
            // before are dropped and an empty PDF is not stored, so Finish then finds 0 of 1 and
            // ends without a PDF.
            PrintShown(run, [run](const QByteArray& pdf) {
                if (run->progress) {
                    run->progress(1, 1);
                }
                run->printed->pdfs.clear();
                if (!pdf.isEmpty()) {
                    run->printed->pdfs.push_back(pdf);
                }
                Finish(run); // titled, and without blank pages, as the pieces are
            });
        });
    });
}

} // namespace tarvello::pdf
