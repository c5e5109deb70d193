/*
 * Builds two scripts that return a page's links as JSON, and turns that JSON into PageLinks. Both
 * scripts begin with the same LIMITS line, made from the constants that the parser applies again,
 * so the two sides cut at the same sizes. ReadDocument takes one Budget through the top document
 * and then its frames, so what the top document uses is gone for the frames.
 */
#include "browser/linksnapshot.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringBuilder>

namespace lumora {

namespace {

using namespace linklimits;

// The property names must match the LIMITS reads in both walks. The line stands inside the
// function that the script's first line opens and the walk's last line closes, so LIMITS stays
// local to it.
QString Limits() {
    return u"const LIMITS = { markup: " % QString::number(kMaxMarkup) % u", anchors: " %
           QString::number(kMaxAnchors) % u", anchorLength: " % QString::number(kMaxAnchorLength) %
           u", frames: " % QString::number(kMaxFrames) % u" };\n";
}

// Markup beyond the budget is cut before the last "<" that fits, so that no half address is left
// at its end for the scanner to take.
const char* const kDocumentWalk = R"JS(
  const budget = { markup: LIMITS.markup, anchors: LIMITS.anchors };
  let truncated = false;
  function markupOf(doc) {
    const html = doc.getElementsByTagName('html')[0];
    if (!html) return '';
    let text = html.outerHTML;
    if (text.length > budget.markup) {
      truncated = true;
      const cut = text.lastIndexOf('<', budget.markup);
      text = cut > 0 ? text.substring(0, cut) : '';
    }
    budget.markup -= text.length;
    return text;
  }
  function anchorsOf(doc) {
    const out = [];
    const links = doc.links;
    for (let i = 0; i < links.length; ++i) {
      const link = links[i];
      if (link.localName !== 'a') continue;
      if (budget.anchors <= 0) { truncated = true; break; }
      const href = String(link.href);
      if (href.length > LIMITS.anchorLength) { truncated = true; continue; }
      budget.anchors -= 1;
      out.push(href);
    }
    return out;
  }
  function describe(doc, withFrames) {
    const out = { address: String(doc.URL), markup: markupOf(doc), anchors: anchorsOf(doc), frames: [] };
    if (withFrames) {
      const frames = doc.defaultView.frames;
      if (frames.length > LIMITS.frames) truncated = true;
      for (let i = 0; i < Math.min(frames.length, LIMITS.frames); ++i) {
        try {
          const frameDoc = frames[i].document;
          if (frameDoc) out.frames.push(describe(frameDoc, false));
        } catch (e) {}
      }
    }
    return out;
  }
  const links = describe(document, true);
  links.truncated = truncated;
  return JSON.stringify(links);
})();
)JS";

// Works on a detached copy of the selection, so the page itself is not changed. Addresses are
// resolved against the document's base before the markup is taken, because a relative one would
// have no base under "about:blank". The answer 'null' is not a JSON object, so ParsePageLinks
// gives an empty result for it.
const char* const kSelectionWalk = R"JS(
  function selectionOf(win) {
    try {
      const selection = win.getSelection();
      if (selection && selection.rangeCount > 0 && selection.toString().trim() !== '') return selection;
    } catch (e) {}
    return null;
  }
  let win = window;
  let selection = selectionOf(window);
  for (let i = 0; !selection && i < Math.min(window.frames.length, LIMITS.frames); ++i) {
    selection = selectionOf(window.frames[i]);
    if (selection) win = window.frames[i];
  }
  if (!selection) return 'null';
  const doc = win.document;
  const holder = doc.createElement('div');
  for (let i = 0; i < selection.rangeCount; ++i) holder.appendChild(selection.getRangeAt(i).cloneContents());
  for (const element of holder.querySelectorAll('[href], [src]')) {
    for (const name of ['href', 'src']) {
      const value = element.getAttribute(name);
      if (value === null) continue;
      try { element.setAttribute(name, new URL(value, doc.baseURI).href); } catch (e) {}
    }
  }
  let truncated = false;
  const anchors = [];
  for (const link of holder.querySelectorAll('a[href]')) {
    if (anchors.length >= LIMITS.anchors) { truncated = true; break; }
    const href = String(link.href);
    if (href.length > LIMITS.anchorLength) { truncated = true; continue; }
    anchors.push(href);
  }
  let markup = '<html><head></head><body>' + holder.innerHTML + '</body></html>';
  if (markup.length > LIMITS.markup) {
    truncated = true;
    const cut = markup.lastIndexOf('<', LIMITS.markup);
    markup = cut > 0 ? markup.substring(0, cut) : '';
  }
  return JSON.stringify({ address: 'about:blank', markup: markup, anchors: anchors, frames: [],
                          truncated: truncated });
})();
)JS";

// What is left for the top document and its frames together. Markup counts UTF-16 units, as a
// script's string length does.
struct Budget {
    qsizetype markup = kMaxMarkup;
    qsizetype anchors = kMaxAnchors;
};

std::optional<PageLinks> ReadDocument(const QJsonObject& object, bool withFrames, Budget& budget) {
    const QJsonValue address = object.value(QLatin1StringView("address"));
    if (!address.isString())
        return std::nullopt;
    PageLinks links;
    links.address = address.toString();
    links.markup = object.value(QLatin1StringView("markup")).toString();
    // With 10 characters left, "<p>one</p><p>two</p>" is cut at the "<" at index 10 and keeps
    // "<p>one</p>". When no "<" is found, lastIndexOf gives -1, which is raised to 0 and empties
    // the markup. Either way the rest fits, so the budget cannot fall below zero.
    if (links.markup.size() > budget.markup) {
        links.markup.truncate(std::max<qsizetype>(0, links.markup.lastIndexOf(u'<', budget.markup)));
        links.truncated = true;
    }
    budget.markup -= links.markup.size();
    for (const QJsonValue& value : object.value(QLatin1StringView("anchors")).toArray()) {
        // Tested before an entry is taken, so a list that just uses up the budget is not marked as
        // cut; one more entry is.
        if (budget.anchors <= 0) {
            links.truncated = true;
            break;
        }
        // Skipped entries use no budget; an address of exactly 65536 characters still passes.
        if (!value.isString() || value.toString().size() > kMaxAnchorLength)
            continue;
        links.anchors.append(value.toString());
        --budget.anchors;
    }
    const QJsonArray frames = object.value(QLatin1StringView("frames")).toArray();
    if (!withFrames) {
        if (!frames.isEmpty())
            links.truncated = true;
        return links;
    }
    for (const QJsonValue& value : frames) {
        // Counts the frames kept, not the entries seen, so entries without an address take no
        // place.
        if (static_cast<int>(links.frames.size()) == kMaxFrames) {
            links.truncated = true;
            break;
        }
        // An entry that is no object reads as an empty one, has no address and is dropped before
        // it touches the budget.
        if (std::optional<PageLinks> frame = ReadDocument(value.toObject(), false, budget))
            links.frames.push_back(std::move(*frame));
    }
    return links;
}

} // namespace

QString PageLinksScript() {
    return u"(function () {\n" % Limits() % QString::fromUtf8(kDocumentWalk);
}

QString SelectionLinksScript() {
    return u"(function () {\n" % Limits() % QString::fromUtf8(kSelectionWalk);
}

std::optional<PageLinks> ParsePageLinks(QByteArrayView json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    Budget budget;
    std::optional<PageLinks> links = ReadDocument(object, true, budget);
    // The script keeps one flag for its whole walk, frames included, so it is added to the top
    // document's own.
    if (links && object.value(QLatin1StringView("truncated")).toBool())
        links->truncated = true;
    return links;
}

} // namespace lumora
