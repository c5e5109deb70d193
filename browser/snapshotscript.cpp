#include "browser/snapshotscript.h"

#include "browser/documentsnapshot.h"

#include <QStringList>

namespace lumora {

namespace {

// Walks the top document and, one level down, each frame whose document this world may read
// (another origin's frame throws and is skipped). The root's HTML and text have limits of their
// own; every other text is cut to its limit and counted against one budget shared by all
// documents. Once that is spent, texts are left empty and the snapshot says it was truncated. Outer texts are
// asked for only while budget remains, so a page of deeply nested text costs no more than the budget allows,
// and only of the elements whose text is read (TEXT_TAGS): the text of any other element is never
// used, and the engine has to lay out the element's whole content for each one it is asked for.
const char* const kWalk = R"JS(
  const budget = { text: LIMITS.text, elements: LIMITS.elements };
  let truncated = false;
  function take(value, limit) {
    let s = (value === null || value === undefined) ? '' : String(value);
    const room = Math.min(limit, budget.text);
    if (s.length > room) { s = s.substring(0, Math.max(room, 0)); truncated = true; }
    budget.text -= s.length;
    return s;
  }
  function bodySize(doc) {
    try {
      const nav = doc.defaultView.performance.getEntriesByType('navigation')[0];
      if (nav && nav.decodedBodySize > 0) return nav.decodedBodySize;
    } catch (e) {}
    return null;
  }
  const textTags = new Set(TEXT_TAGS);
  function readElement(el) {
    const entry = { tag: String(el.tagName) };
    if (textTags.has(entry.tag.toUpperCase()) && 'outerText' in el) {
      if (budget.text > 0) entry.text = take(el.outerText, LIMITS.elementText);
      else truncated = true;
    }
    if ((el.tagName === 'A' || el.tagName === 'AREA') && el.href) entry.href = take(el.href, LIMITS.value);
    if (el.tagName === 'META') {
      entry.name = take(el.getAttribute('name'), LIMITS.value);
      entry.content = take(el.getAttribute('content'), LIMITS.value);
    }
    return entry;
  }
  function describe(doc, withFrames) {
    const out = {
      address: take(doc.URL, LIMITS.value), title: take(doc.title, LIMITS.value),
      domain: take(doc.domain, LIMITS.value), charset: take(doc.characterSet, LIMITS.value),
      lastModified: take(doc.lastModified, LIMITS.value), fileSize: bodySize(doc),
      rootOuterHtml: '', rootOuterText: '', elements: [], frames: []
    };
    const root = doc.documentElement;
    if (root) {
      if (LIMITS.withRootHtml) {
        const html = root.outerHTML;
        out.rootOuterHtml = html.length > LIMITS.rootHtml ? html.substring(0, LIMITS.rootHtml) : html;
        if (html.length > LIMITS.rootHtml) truncated = true;
      }
      const text = 'outerText' in root ? root.outerText : root.textContent;
      out.rootOuterText = text.length > LIMITS.rootText ? text.substring(0, LIMITS.rootText) : text;
      if (text.length > LIMITS.rootText) truncated = true;
    }
    const all = doc.getElementsByTagName('*');
    for (let i = 0; i < all.length; ++i) {
      if (budget.elements <= 0) { truncated = true; break; }
      budget.elements -= 1;
      out.elements.push(readElement(all[i]));
    }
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
  const snapshot = describe(document, true);
  snapshot.truncated = truncated;
  return JSON.stringify(snapshot);
})();
)JS";

// The tags of kElementsWithText as a script's array of strings.
QString TextTagList() {
    QStringList quoted;
    for (const char* tag : kElementsWithText)
        quoted << u'\'' + QString::fromLatin1(tag) + u'\'';
    return u'[' + quoted.join(u", ") + u']';
}

} // namespace

QString DocumentSnapshotScript(bool withRootHtml) {
    using namespace snapshotlimits;
    return u"(function () {\n  const LIMITS = { withRootHtml: " %
           QLatin1StringView(withRootHtml ? "true" : "false") % u", elements: " %
           QString::number(kMaxElements) % u", frames: " % QString::number(kMaxFrames) % u", elementText: " %
           QString::number(kMaxElementText) % u", rootHtml: " % QString::number(kMaxRootHtml) %
           u", rootText: " % QString::number(kMaxRootText) % u", text: " %
           QString::number(kMaxTextCharacters) % u", value: " % QString::number(kMaxValueLength) %
           u" };\n  const TEXT_TAGS = " % TextTagList() % u";" % QString::fromUtf8(kWalk);
}

QString RootHtmlScript() {
    return u"(function () {\n  const root = document.documentElement;\n  if (!root) return '';\n"
           u"  const html = root.outerHTML;\n  return html.length > " %
           QString::number(snapshotlimits::kMaxRootHtml) % u" ? html.substring(0, " %
           QString::number(snapshotlimits::kMaxRootHtml) % u") : html;\n})();\n";
}

} // namespace lumora
