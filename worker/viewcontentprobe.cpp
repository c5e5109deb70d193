/*
 * Supplies the script that decides whether the current view shows anything. It looks for visible
 * text first, then media, then the background images of the document and body, and last those of
 * other elements, and returns true at the first hit. Each candidate must pass the shown test, and
 * all but the document and body must also overlap the viewport.
 */
#include "worker/viewcontentprobe.h"

namespace lumora {

namespace {

// The page colour is taken from the body, then the document element, then white, so white text on
// a page that sets no background colour does not count. Text must also not be fully transparent.
// chainShown stores its result for each element it walked, so siblings under one ancestor do not
// repeat the climb. The limits are 20000 text nodes, 5000 media elements and 5000 boxes; content
// beyond them goes unseen and the answer can then be false.
const char kViewHasContent[] = R"JS((function () {
  var w = window.innerWidth, h = window.innerHeight;
  var root = document.body || document.documentElement;
  if (!root) return false;
  function inView(r) {
    return r.width > 0 && r.height > 0 && r.right > 0 && r.bottom > 0 && r.left < w && r.top < h;
  }
  function background(el) {
    return el ? getComputedStyle(el).backgroundColor : 'rgba(0, 0, 0, 0)';
  }
  var page = background(document.body);
  if (page === 'rgba(0, 0, 0, 0)' || page === 'transparent') page = background(document.documentElement);
  if (page === 'rgba(0, 0, 0, 0)' || page === 'transparent') page = 'rgb(255, 255, 255)';
  // Whether nothing on the way up to the document hides the element: opacity multiplies down,
  // so one transparent ancestor hides all of it. Answers are kept per element.
  var clear = new Map();
  function chainShown(el) {
    var walked = [];
    var result = true;
    for (var e = el; e; e = e.parentElement) {
      if (clear.has(e)) { result = clear.get(e); break; }
      walked.push(e);
      var s = getComputedStyle(e);
      if (s.opacity === '0' || s.display === 'none') { result = false; break; }
    }
    for (var i = 0; i < walked.length; ++i) clear.set(walked[i], result);
    return result;
  }
  // Visibility is inherited and a child may show itself again, so the element's own value counts.
  function shown(el, text) {
    var s = getComputedStyle(el);
    if (s.visibility !== 'visible' || !chainShown(el)) return false;
    return !text || (s.color !== page && !/^rgba\(.*, 0\)$/.test(s.color));
  }
  var range = document.createRange();
  var walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  for (var n = walker.nextNode(), seen = 0; n && seen < 20000; n = walker.nextNode(), ++seen) {
    if (!/\S/.test(n.data) || !n.parentElement) continue;
    range.selectNodeContents(n);
    var rects = range.getClientRects();
    for (var i = 0; i < rects.length; ++i) {
      if (inView(rects[i]) && shown(n.parentElement, true)) return true;
    }
  }
  var media = root.querySelectorAll('img, svg, canvas, video');
  for (var j = 0; j < media.length && j < 5000; ++j) {
    var m = media[j];
    if (m.tagName === 'IMG' && !(m.complete && m.naturalWidth > 0)) continue;
    if (inView(m.getBoundingClientRect()) && shown(m, false)) return true;
  }
  function painted(el) {
    return /(url|gradient)\(/.test(getComputedStyle(el).backgroundImage);
  }
  // The background of the body or the document covers the whole view, whatever their boxes.
  var canvas = [document.documentElement, document.body];
  for (var c = 0; c < canvas.length; ++c) {
    if (canvas[c] && painted(canvas[c]) && shown(canvas[c], false)) return true;
  }
  var boxes = root.getElementsByTagName('*');
  for (var k = 0; k < boxes.length && k < 5000; ++k) {
    var b = boxes[k];
    if (painted(b) && inView(b.getBoundingClientRect()) && shown(b, false)) return true;
  }
  return false;
})())JS";

} // namespace

// Latin-1 is enough because the script holds only ASCII characters.
QString ViewHasContentScript() {
    return QString::fromLatin1(kViewHasContent);
}

} // namespace lumora
