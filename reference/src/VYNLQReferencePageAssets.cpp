/*
 * Builds the two text assets that the reference's pages share: a script assembled at run time and
 * a fixed style sheet. The script joins tables generated from the C++ folding with two
 * hand-written JavaScript blocks, the first ranking names and the second driving the sidebar and
 * the search field. In the browser a keystroke loads `search-data.js` if needed, folds the query,
 * ranks every row and rebuilds the result list. The two blocks share one function scope, so the
 * second calls `search` and `foldQuery` directly. The style sheet relies on the ids, classes and
 * ARIA attributes that the second block sets.
 */
#include "VYNLQReferencePageAssets.h"

#include "VYNLQReferenceText.h"

namespace vynref {

namespace {

// The ranking of the index (VYNLQReferenceIndex::Search over names): the same steps in the same
// order, on the tables that ScriptTables() generates from the index's own folding and classes.
const char* const kRanking = R"JS(
  var WORD = 1, UPPER = 2, LOWER = 4, DIGIT = 8;
  var runStarts = [], runBits = [];
  (function () {
    var at = 0;
    for (var i = 0; i < TABLES.classes.length; i += 2) {
      runStarts.push(at);
      runBits.push(TABLES.classes[i + 1]);
      at += TABLES.classes[i];
    }
  })();
  var ascii = [];
  function lookupBits(code) {
    var low = 0, high = runStarts.length - 1;
    while (low < high) {
      var middle = (low + high + 1) >> 1;
      if (runStarts[middle] <= code) low = middle; else high = middle - 1;
    }
    return runBits[low];
  }
  for (var a = 0; a < 128; a++) ascii.push(lookupBits(a));
  function bits(code) { return code < 128 ? ascii[code] : lookupBits(code); }
  var folds = new Map();
  (function () {
    var f = TABLES.fold, d = TABLES.drop, m = TABLES.many, i, k;
    for (i = 0; i < f.length; i += 4)
      for (k = 0; k < f[i + 1]; k++) folds.set(f[i] + k * f[i + 2], [f[i] + k * f[i + 2] + f[i + 3]]);
    for (i = 0; i < d.length; i += 2)
      for (k = d[i]; k <= d[i + 1]; k++) folds.set(k, []);
    for (i = 0; i < m.length; i += 2 + m[i + 1]) folds.set(m[i], m.slice(i + 2, i + 2 + m[i + 1]));
  })();
  function foldOf(code) {
    var known = folds.get(code);
    if (known) return known;
    if (TABLES.hangul && code >= 0xAC00 && code < 0xAC00 + 11172) {
      var index = code - 0xAC00, parts = [0x1100 + Math.floor(index / 588), 0x1161 + Math.floor((index % 588) / 28)];
      if (index % 28) parts.push(0x11A7 + index % 28);
      return parts;
    }
    return [code];
  }
  function codePoints(text) {
    var codes = [];
    for (var ch of text) codes.push(ch.codePointAt(0));
    return codes;
  }
  function prepare(name) {
    var codes = codePoints(name), folded = [], compact = [], starts = [];
    for (var i = 0; i < codes.length; i++) {
      var code = codes[i], f = foldOf(code), own = bits(code);
      for (var j = 0; j < f.length; j++) folded.push(f[j]);
      if (!(own & WORD)) continue;
      var previous = i > 0 ? bits(codes[i - 1]) : 0;
      var afterWord = i > 0 && (previous & WORD);
      var next = i + 1 < codes.length ? bits(codes[i + 1]) : 0;
      var start = !afterWord || ((own & UPPER) && (previous & LOWER)) || (!!(own & DIGIT) !== !!(previous & DIGIT)) ||
                  ((own & UPPER) && (previous & UPPER) && i + 1 < codes.length && (next & LOWER));
      if (start && f.length) starts.push(compact.length);
      for (var c = 0; c < f.length; c++) if (bits(f[c]) & WORD) compact.push(f[c]);
    }
    return { folded: String.fromCodePoint.apply(null, folded), compact: compact, starts: starts };
  }
  function subsequence(query, text) {
    if (query.length > text.length) return false;
    var at = 0;
    for (var i = 0; i < text.length && at < query.length; i++) if (text[i] === query[at]) at++;
    return at === query.length;
  }
  function partPrefixes(name, query) {
    var parts = name.starts.length;
    if (!query.length || query.length > 64 || parts > 64) return false;
    var failed = new Uint8Array((query.length + 1) * (parts + 1));
    function from(at, part) {
      if (at === query.length) return true;
      for (var p = part; p < parts; p++) {
        var slot = at * (parts + 1) + p;
        if (failed[slot]) continue;
        var start = name.starts[p], length = 0;
        while (at + length < query.length && start + length < name.compact.length &&
               name.compact[start + length] === query[at + length]) length++;
        for (var taken = length; taken >= 1; taken--) {
          if (at + taken === query.length) return true;
          var next = p + 1;
          while (next < parts && name.starts[next] < start + taken) next++;
          if (from(at + taken, next)) return true;
        }
        failed[slot] = 1;
      }
      return false;
    }
    return from(0, 0);
  }
  function rank(name, query, compact) {
    if (!subsequence(compact, name.compact)) return -1;
    if (name.folded === query) return 0;
    if (name.folded.startsWith(query)) return 1;
    if (partPrefixes(name, compact)) return 2;
    if (name.folded.indexOf(query) >= 0) return 3;
    return 4;
  }
  function blank(code) { return code === 32 || code === 9 || code === 10 || code === 13; }
  function foldQuery(text) {
    var folded = [];
    codePoints(text).forEach(function (code) { folded.push.apply(folded, foldOf(code)); });
    var first = 0, last = folded.length;
    while (last > 0 && blank(folded[last - 1])) last--;
    while (first < last && blank(folded[first])) first++;
    folded = folded.slice(first, last);
    return { text: String.fromCodePoint.apply(null, folded),
             compact: folded.filter(function (code) { return bits(code) & WORD; }) };
  }
  var prepared = null;
  function search(text, limit) {
    var rows = (window.VYN_REFERENCE || {}).rows || [];
    var query = foldQuery(text);
    if (!query.compact.length) return [];
    if (!prepared) prepared = rows.map(function (row) { return prepare(row[0]); });
    var hits = [];
    for (var i = 0; i < rows.length; i++) {
      var r = rank(prepared[i], query.text, query.compact);
      if (r >= 0) hits.push([r, i]);
    }
    hits.sort(function (x, y) { return x[0] - y[0] || x[1] - y[1]; });
    return limit ? hits.slice(0, limit) : hits;
  }
  window.VYNReferenceSearch = search;
)JS";

// The sidebar and the search field: results as links, "No results", the arrow keys to move
// through them, Enter to open one, Escape to leave; "/" reaches the field from anywhere.
const char* const kPage = R"JS(
  var why = ["exact name", "name prefix", "word prefix", "substring of name", "letters of name"];
  var nav = document.getElementById("dictionaries"), here = document.body.getAttribute("data-page");
  if (nav && window.VYN_NAVIGATION) {
    window.VYN_NAVIGATION.forEach(function (entry) {
      var item = document.createElement("li"), link = document.createElement("a");
      link.href = entry[1];
      link.textContent = entry[0];
      if (entry[1] === here || (here && here.indexOf(entry[1].replace(/\.html$/, "--")) === 0))
        link.setAttribute("aria-current", "page");
      item.appendChild(link);
      nav.appendChild(item);
    });
  }
  var input = document.getElementById("search"), list = document.getElementById("results"),
      none = document.getElementById("no-results");
  if (!input || !list) return;
  var active = -1, pending = null, loading = false;
  function load(then) {
    if (window.VYN_REFERENCE) { then(); return; }
    pending = then;
    if (loading) return;
    loading = true;
    var script = document.createElement("script");
    script.src = "search-data.js";
    script.onload = function () { if (pending) pending(); pending = null; };
    document.body.appendChild(script);
  }
  function mark(index) {
    var items = list.children;
    if (active >= 0 && items[active]) items[active].removeAttribute("aria-selected");
    active = index;
    if (active >= 0 && items[active]) {
      items[active].setAttribute("aria-selected", "true");
      input.setAttribute("aria-activedescendant", items[active].id);
      items[active].scrollIntoView({ block: "nearest" });
    } else {
      input.removeAttribute("aria-activedescendant");
    }
  }
  function show(text) {
    while (list.firstChild) list.removeChild(list.firstChild);
    active = -1;
    input.removeAttribute("aria-activedescendant");
    var data = window.VYN_REFERENCE || { rows: [], pages: [], kinds: [], dictionaries: [] };
    var hits = search(text, 100);
    hits.forEach(function (hit, n) {
      var row = data.rows[hit[1]], item = document.createElement("li"), link = document.createElement("a");
      item.id = "result-" + n;
      item.setAttribute("role", "option");
      link.href = data.pages[row[4]] + (row[5] ? "#" + row[5] : "");
      link.textContent = row[0];
      item.appendChild(link);
      [data.kinds[row[1]], data.dictionaries[row[2]] + " › " + row[3], why[hit[0]]].forEach(function (text, k) {
        var span = document.createElement("span");
        span.className = ["kind", "where", "why"][k];
        span.textContent = " " + text;
        item.appendChild(span);
      });
      list.appendChild(item);
    });
    input.setAttribute("aria-expanded", hits.length ? "true" : "false");
    if (none) {
      none.hidden = hits.length > 0 || !foldQuery(text).compact.length;
      none.textContent = none.hidden ? "" : "No results for " + text.trim();
    }
  }
  function update() {
    var text = input.value;
    load(function () { if (input.value === text) show(text); });
    history.replaceState(null, "", text ? "#search=" + encodeURIComponent(text) : location.pathname);
  }
  input.addEventListener("input", update);
  input.addEventListener("focus", function () { load(function () {}); });
  input.addEventListener("keydown", function (event) {
    var count = list.children.length;
    if (event.key === "ArrowDown" && count) {
      mark((active + 1) % count);
      event.preventDefault();
    } else if (event.key === "ArrowUp" && count) {
      mark(active <= 0 ? count - 1 : active - 1);
      event.preventDefault();
    } else if (event.key === "Enter" && count) {
      var link = list.children[active >= 0 ? active : 0].querySelector("a");
      if (link) location.href = link.href;
      event.preventDefault();
    } else if (event.key === "Escape") {
      input.value = "";
      update();
    }
  });
  document.addEventListener("keydown", function (event) {
    if (event.key === "/" && document.activeElement !== input) {
      input.focus();
      event.preventDefault();
    }
  });
  var hash = location.hash;
  if (hash.indexOf("#search=") === 0) {
    try { input.value = decodeURIComponent(hash.slice(8)); } catch (error) { input.value = hash.slice(8); }
    var text = input.value;
    load(function () { show(text); });
  }
)JS";

}  // namespace

// The ranking is a second copy of the rules in FoldName, MatchesPartPrefixes and Query::MatchName:
// a change to the part starts, the limits of 64, the trimmed blanks or the order of the tests must
// be made on both sides. The numbers of `rank` also index the `why` labels. Against
// "FixConstraint", "constr" gives 2 (it begins the part at 3), "xcon" gives 3 (inside the name,
// but at no part's start) and "fit" gives 4 (letters in order). Names are prepared at the first
// query that holds a letter or digit and then kept, so the rows must be loaded by then and stay
// unchanged.
std::string SearchScript() {
  // The order of the pieces matters. `TABLES` comes first because kRanking reads it in functions
  // that run at once, and a `var` assigned later would still be undefined there. kRanking precedes
  // kPage so that `window.VYNReferenceSearch` is set even on a page without a search field, where
  // kPage returns early. That bare `return` is legal because the enclosing function wraps both
  // blocks; the wrapper also keeps their variables out of the page's globals. ScriptTables()
  // yields a bare object literal, hence the semicolon added after it. Each call builds a new
  // string, while the tables themselves are computed once.
  return std::string("// The reference's sidebar and its search over the names of every dictionary. Generated by the\n"
                     "// export: the tables are the reference index's folding and character classes.\n"
                     "(function () {\n  \"use strict\";\n  var TABLES = ") +
         ScriptTables() + ";\n" + kRanking + kPage + "})();\n";
}

// Returns a string literal, so the pointer stays valid for the whole run and the caller must not
// free it. Several selectors are a contract with kPage: `show` fills `#results` and gives its
// spans the classes `kind`, `where` and `why`, `mark` sets `aria-selected` to "true" on the active
// row, and the navigation loop sets `aria-current` to "page". Renaming one of these on one side
// silently loses its styling. `#results:empty` hides the list because `show` removes every child
// before adding the new hits; white space left inside the element would keep it from matching in
// current browsers.
const char* StyleSheet() {
  // Colours go through custom properties, so the dark scheme just redefines the variables; its
  // `:root` has the same specificity as the first one and wins by coming later. The `max-width:
  // 45em` block likewise has to follow the `#sidebar` rule it overrides. The sidebar sticks at 3em
  // to leave room for the sticky header, and its height is limited so that it scrolls by itself.
  // The classes `d1` to `d12` indent by 1.5em a level, so `d4` gives 6em and `d12` gives 18em; a
  // deeper level would need its own rule. The two adjacent literals are joined at compile time.
  return R"CSS(:root { color-scheme: light dark; --fg: #222; --bg: #fff; --muted: #666; --bar: #f4f4f8; --line: #dde;
  --link: #0645ad; --mark: #fff3b0; --active: #dbe6ff; }
@media (prefers-color-scheme: dark) {
  :root { --fg: #ddd; --bg: #17181c; --muted: #999; --bar: #22242b; --line: #3a3d47; --link: #8ab4f8;
    --mark: #4a4220; --active: #2d3b5c; }
}
body { font-family: sans-serif; margin: 0; color: var(--fg); background: var(--bg); line-height: 1.4; }
a { color: var(--link); }
header { position: sticky; top: 0; z-index: 1; background: var(--bar); padding: .5em 1em; border-bottom: 1px solid var(--line); }
header input { margin-left: 1em; width: min(24em, 60vw); }
#results { margin: .3em 0 0; max-height: 40vh; overflow: auto; }
#results:empty { display: none; }
#results [aria-selected="true"] { background: var(--active); }
#results .kind, #results .why, #results .where, .muted { color: var(--muted); font-size: 90%; }
#no-results { margin: .3em 0 0; color: var(--muted); }
.layout { display: flex; align-items: flex-start; }
#sidebar { flex: 0 0 15em; position: sticky; top: 3em; max-height: calc(100vh - 4em); overflow: auto;
  padding: .5em 1em; border-right: 1px solid var(--line); font-size: 95%; }
#sidebar ul { list-style: none; padding: 0; margin: .5em 0; }
#sidebar [aria-current="page"] { font-weight: bold; }
main { flex: 1; min-width: 0; padding: 0 1em 2em; }
table { border-collapse: collapse; margin: .5em 0 1em; }
td, th { border: 1px solid var(--line); padding: .2em .5em; text-align: left; vertical-align: top; }
code { overflow-wrap: anywhere; }
:target { background: var(--mark); }
ul.tree { list-style: none; padding-left: 0; }
)CSS"
         R"CSS(.d1 { padding-left: 1.5em; } .d2 { padding-left: 3em; } .d3 { padding-left: 4.5em; } .d4 { padding-left: 6em; }
.d5 { padding-left: 7.5em; } .d6 { padding-left: 9em; } .d7 { padding-left: 10.5em; } .d8 { padding-left: 12em; }
.d9 { padding-left: 13.5em; } .d10 { padding-left: 15em; } .d11 { padding-left: 16.5em; } .d12 { padding-left: 18em; }
@media (max-width: 45em) { .layout { display: block; } #sidebar { position: static; max-height: none; border: 0; } }
)CSS";
}

}  // namespace vynref
