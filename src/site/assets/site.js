// The lists and the search of an exported Tessora library. Everything comes
// from the JSON in the page's <script type="application/json"> element, read
// with JSON.parse (never evaluated) and put into the page as text nodes.
"use strict";

(function () {
  const dataElement = document.getElementById("site-data");
  if (!dataElement) return;
  const data = JSON.parse(dataElement.textContent);
  const RowsPerPage = 50;

  // Natural order, as the application's tables sort: numbers inside texts
  // compare by value, letters without regard to case.
  const digitPattern = /\p{Nd}/u;
  function isDigit(c) {
    return c !== undefined && digitPattern.test(c);
  }
  function digitValue(c) {
    const code = c.codePointAt(0);
    if (code >= 48 && code <= 57) return code - 48;
    // Decimal digits come in runs of ten, zero first.
    let start = code;
    while (isDigit(String.fromCodePoint(start - 1)) && code - start < 9) start--;
    return (code - start) % 10;
  }
  function tokens(text) {
    const chars = Array.from(text);
    const result = [];
    let i = 0;
    while (i < chars.length) {
      if (isDigit(chars[i])) {
        let digits = "";
        while (i < chars.length && isDigit(chars[i])) digits += digitValue(chars[i++]);
        if (chars[i] === ".") {
          digits += chars[i++];
          while (i < chars.length && isDigit(chars[i])) digits += digitValue(chars[i++]);
        }
        result.push({ number: true, value: parseFloat(digits) });
      } else {
        let word = "";
        while (i < chars.length && !isDigit(chars[i])) word += chars[i++].toLowerCase();
        result.push({ number: false, value: word });
      }
    }
    return result;
  }
  const tokenCache = new Map();
  function cachedTokens(text) {
    let found = tokenCache.get(text);
    if (!found) {
      found = tokens(text);
      tokenCache.set(text, found);
    }
    return found;
  }
  function naturalCompare(a, b) {
    const x = cachedTokens(a), y = cachedTokens(b);
    const n = Math.min(x.length, y.length);
    for (let i = 0; i < n; i++) {
      const p = x[i], q = y[i];
      if (p.number !== q.number) return p.number ? -1 : 1;
      if (p.value < q.value) return -1;
      if (p.value > q.value) return 1;
    }
    return x.length - y.length;
  }
  function cellText(value) {
    return value === null || value === undefined ? "" : String(value);
  }

  // The six kinds: their rows and the columns the window's list tabs show.
  const byId = {};
  function index(kind, rows) {
    const map = new Map();
    for (const row of rows) map.set(row[0], row);
    byId[kind] = map;
  }
  for (const kind of Object.keys(data)) if (Array.isArray(data[kind])) index(kind, data[kind]);
  function nameOf(kind, id, column) {
    const row = byId[kind].get(id);
    return row ? row[column] : null;
  }

  // The lists of a category and a name, grouped by category as the window
  // shows them.
  function grouped(folder) {
    return {
      columns: [
        { title: "Category", value: (r) => r[1] },
        { title: "Name", value: (r) => r[2], link: (r) => [folder, r[0]] },
      ],
      order: [1, 0],
    };
  }
  const kinds = {
    experiments: {
      columns: [
        { title: "Name", value: (r) => r[1], link: (r) => ["experiments", r[0]] },
        { title: "Species", value: (r) => nameOf("species", r[2], 2), link: (r) => ["species", r[2]] },
        { title: "Manipulation", value: (r) => nameOf("manipulations", r[3], 2), link: (r) => ["manipulations", r[3]] },
        { title: "Publication", value: (r) => nameOf("publications", r[4], 1), link: (r) => ["publications", r[4]] },
      ],
      order: [0],
    },
    manipulations: grouped("manipulations"),
    morphologies: grouped("morphologies"),
    treatments: {
      columns: [{ title: "Name", value: (r) => r[1], link: (r) => ["treatments", r[0]] }],
      order: [0],
    },
    species: grouped("species"),
    publications: {
      columns: [
        { title: "Title", value: (r) => r[1], link: (r) => ["publications", r[0]] },
        { title: "URL", value: (r) => r[2], web: true },
        { title: "Year", value: (r) => r[3] },
      ],
      order: [0],
    },
  };

  function pageLink(kind, id, text) {
    if (text === null || !byId[kind].has(id)) return document.createTextNode(cellText(text));
    const a = document.createElement("a");
    a.href = kind + "/" + id + ".html";
    a.textContent = text;
    return a;
  }
  // Only http and https addresses become links.
  function webLink(text) {
    const value = cellText(text).trim();
    let url = null;
    try {
      url = new URL(value);
    } catch (e) {
      url = null;
    }
    if (!url || (url.protocol !== "http:" && url.protocol !== "https:") || !url.hostname)
      return document.createTextNode(cellText(text));
    const a = document.createElement("a");
    a.href = url.href;
    a.rel = "external noopener noreferrer";
    a.className = "external";
    a.textContent = text;
    return a;
  }
  function cell(column, row) {
    const td = document.createElement("td");
    const value = column.value(row);
    if (column.link) {
      const [kind, id] = column.link(row);
      td.appendChild(pageLink(kind, id, value));
    } else if (column.web) {
      td.appendChild(webLink(value));
    } else {
      td.textContent = cellText(value);
    }
    return td;
  }

  // A paged, sortable, filterable table of rows.
  class Table {
    constructor(container, columns, rows, order) {
      this.container = container;
      this.columns = columns;
      this.all = this.sorted(rows.slice(), order);
      this.shown = this.all;
      this.firstOrder = this.all;
      this.sortColumn = order[0];
      this.ascending = true;
      this.page = 0;
      this.build();
    }
    sorted(rows, order) {
      // Stable sorts from the last key to the first: the first key decides.
      for (let k = order.length - 1; k >= 0; k--) {
        const column = this.columns[order[k]];
        rows.sort((a, b) => naturalCompare(cellText(column.value(a)), cellText(column.value(b))));
      }
      return rows;
    }
    build() {
      const controls = document.createElement("div");
      controls.className = "controls";
      const label = document.createElement("label");
      label.textContent = "Filter ";
      this.filterBox = document.createElement("input");
      this.filterBox.type = "search";
      this.filterBox.className = "filter";
      this.filterBox.addEventListener("input", () => this.filter(this.filterBox.value));
      label.appendChild(this.filterBox);
      controls.appendChild(label);
      this.container.appendChild(controls);

      this.table = document.createElement("table");
      const head = this.table.createTHead().insertRow();
      this.headers = this.columns.map((column, i) => {
        const th = document.createElement("th");
        const button = document.createElement("button");
        button.type = "button";
        button.textContent = column.title;
        button.addEventListener("click", () => this.sortBy(i));
        th.appendChild(button);
        head.appendChild(th);
        return th;
      });
      this.body = this.table.createTBody();
      this.container.appendChild(this.table);

      this.pager = document.createElement("div");
      this.pager.className = "pager";
      this.previous = document.createElement("button");
      this.previous.type = "button";
      this.previous.textContent = "Previous";
      this.previous.addEventListener("click", () => this.show(this.page - 1));
      this.next = document.createElement("button");
      this.next.type = "button";
      this.next.textContent = "Next";
      this.next.addEventListener("click", () => this.show(this.page + 1));
      this.status = document.createElement("span");
      this.status.className = "status";
      this.pager.append(this.previous, this.status, this.next);
      this.container.appendChild(this.pager);
      this.markSort();
      this.show(0);
    }
    // A click on a header sorts by that column from the list's first order,
    // as the window does; a second click reverses it.
    sortBy(i) {
      this.ascending = this.sortColumn === i ? !this.ascending : true;
      this.sortColumn = i;
      const column = this.columns[i];
      const direction = this.ascending ? 1 : -1;
      this.all = this.firstOrder.slice().sort(
        (a, b) => direction * naturalCompare(cellText(column.value(a)), cellText(column.value(b))));
      this.markSort();
      this.filter(this.filterBox.value);
    }
    markSort() {
      this.headers.forEach((th, i) => {
        th.setAttribute("aria-sort", i === this.sortColumn ? (this.ascending ? "ascending" : "descending") : "none");
      });
    }
    filter(text) {
      const needle = text.trim().toLowerCase();
      this.shown = needle === "" ? this.all : this.all.filter((row) =>
        this.columns.some((column) => cellText(column.value(row)).toLowerCase().includes(needle)));
      this.show(0);
    }
    show(page) {
      const pages = Math.max(1, Math.ceil(this.shown.length / RowsPerPage));
      this.page = Math.min(Math.max(page, 0), pages - 1);
      const first = this.page * RowsPerPage;
      const rows = this.shown.slice(first, first + RowsPerPage);
      const body = document.createElement("tbody");
      for (const row of rows) {
        const tr = body.insertRow();
        for (const column of this.columns) tr.appendChild(cell(column, row));
      }
      this.table.replaceChild(body, this.body);
      this.body = body;
      this.status.textContent = this.shown.length === 0 ? "No rows"
        : "Rows " + (first + 1) + " to " + (first + rows.length) + " of " + this.shown.length;
      this.previous.disabled = this.page === 0;
      this.next.disabled = this.page >= pages - 1;
    }
  }

  for (const kind of Object.keys(kinds)) {
    const container = document.getElementById("list-" + kind);
    if (container) new Table(container, kinds[kind].columns, data[kind], kinds[kind].order);
  }

  // The search tab's search, over the same relations: every relation runs
  // through the experiments.
  const experimentsOf = { experiments: new Map(), manipulations: new Map(), morphologies: new Map(),
    treatments: new Map(), species: new Map(), publications: new Map() };
  function relate(kind, id, experiment) {
    const map = experimentsOf[kind];
    if (!map.has(id)) map.set(id, []);
    map.get(id).push(experiment);
  }
  for (const e of data.experiments) {
    relate("experiments", e[0], e);
    relate("manipulations", e[3], e);
    relate("species", e[2], e);
    relate("publications", e[4], e);
    for (const t of new Set(e[5])) relate("treatments", t, e);
    for (const m of new Set(e[6])) relate("morphologies", m, e);
  }
  const usedIn = new Map();
  for (const m of data.manipulations)
    for (const morphology of m[3]) {
      if (!usedIn.has(morphology)) usedIn.set(morphology, []);
      if (!usedIn.get(morphology).includes(m[0])) usedIn.get(morphology).push(m[0]);
    }

  // Values an experiment relates to, by field.
  const related = {
    experiment: (e) => [e[1]],
    manipulation: (e) => [nameOf("manipulations", e[3], 2)],
    morphology: (e) => e[6].map((id) => nameOf("morphologies", id, 2)),
    treatment: (e) => e[5].map((id) => nameOf("treatments", id, 1)),
    species: (e) => [nameOf("species", e[2], 2)],
    category: (e) => [nameOf("species", e[2], 1)],
    title: (e) => [nameOf("publications", e[4], 1)],
    year: (e) => [nameOf("publications", e[4], 3)],
  };
  const numeric = new Set(["year", "segments", "joints", "digits", "nerves"]);
  function own(column) {
    return (row) => [row[column]];
  }
  function through(value) {
    return (row, kind) => (experimentsOf[kind].get(row[0]) || []).flatMap(related[value]);
  }
  // A count of parts lists only elements that have such parts.
  const T = (label, values, kind) => ({ label, values, numeric: numeric.has(kind),
    counted: kind !== undefined && kind !== "year" });
  const searchFields = {
    experiments: [T("Name", own(1)), T("Manipulation name", through("manipulation")),
      T("Resulting morphology name", through("morphology")), T("Treatment name", through("treatment")),
      T("Species name", through("species")), T("Category name", through("category")),
      T("Publication title", through("title")), T("Publication year", through("year"), "year")],
    manipulations: [T("Name", own(2)), T("Experiment name", through("experiment")),
      T("Resulting morphology name", through("morphology")),
      T("Using morphology name", (r) => r[3].map((id) => nameOf("morphologies", id, 2))),
      T("Treatment name", through("treatment")), T("Species name", through("species")),
      T("Category name", through("category")), T("Publication title", through("title")),
      T("Publication year", through("year"), "year")],
    morphologies: [T("Name", own(2)), T("Num. segments", own(3), "segments"),
      T("Num. joints", own(4), "joints"), T("Num. digits", own(5), "digits"),
      T("Num. nerves", own(6), "nerves"), T("Experiment name", through("experiment")),
      T("Result from manipul. name", through("manipulation")),
      T("Used in manipulation name", (r) => (usedIn.get(r[0]) || []).map((id) => nameOf("manipulations", id, 2))),
      T("Treatment name", through("treatment")), T("Species name", through("species")),
      T("Category name", through("category")), T("Publication title", through("title")),
      T("Publication year", through("year"), "year")],
    treatments: [T("Name", own(1)), T("Experiment name", through("experiment")),
      T("Manipulation name", through("manipulation")), T("Morphology name", through("morphology")),
      T("Species name", through("species")), T("Category name", through("category")),
      T("Publication title", through("title")), T("Publication year", through("year"), "year")],
    species: [T("Name", own(2)), T("Experiment name", through("experiment")),
      T("Manipulation name", through("manipulation")), T("Morphology name", through("morphology")),
      T("Treatment name", through("treatment")), T("Category name", own(1)),
      T("Publication title", through("title")), T("Publication year", through("year"), "year")],
    publications: [T("Title", own(1)), T("Year", own(3), "year"),
      T("Experiment name", through("experiment")), T("Manipulation name", through("manipulation")),
      T("Morphology name", through("morphology")), T("Treatment name", through("treatment")),
      T("Species name", through("species")), T("Category name", through("category"))],
  };

  // SQL's LIKE: "%" any run of characters, "_" one character, ASCII letters
  // without regard to case.
  function asciiLower(text) {
    return text.replace(/[A-Z]/g, (c) => c.toLowerCase());
  }
  function likePattern(text) {
    let source = "^";
    for (const c of asciiLower(text)) {
      if (c === "%") source += "[\\s\\S]*";
      else if (c === "_") source += "[\\s\\S]";
      else source += /[\^$\\.*+?()[\]{}|\/]/.test(c) ? "\\" + c : c;
    }
    return new RegExp(source + "$", "u");
  }
  const numberPattern = /^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$/;
  // The test of one operator: containing, equal to, less than, greater than.
  function matcher(op, text, isNumericField) {
    if (op === 0 || op === 1) {
      const pattern = likePattern(op === 0 ? "%" + text + "%" : text);
      return (value) => pattern.test(asciiLower(String(value)));
    }
    const sign = op === 2 ? -1 : 1;
    const number = numberPattern.test(text) && isFinite(Number(text)) ? Number(text) : null;
    function compare(value) {
      if (isNumericField) {
        // A number sorts before any text.
        if (number === null) return -1;
        return value < number ? -1 : value > number ? 1 : 0;
      }
      const other = number === null ? text : String(number);
      const own = String(value);
      return own < other ? -1 : own > other ? 1 : 0;
    }
    return (value) => compare(value) === sign;
  }

  const searchForm = document.getElementById("search-form");
  if (!searchForm) return;
  const typeBox = document.getElementById("search-type");
  const fieldBox = document.getElementById("search-field");
  const opBox = document.getElementById("search-op");
  const textBox = document.getElementById("search-text");
  const results = document.getElementById("search-results");
  const typeKinds = ["experiments", "manipulations", "morphologies", "treatments", "species", "publications"];
  function fillFields() {
    fieldBox.replaceChildren(...searchFields[typeKinds[typeBox.selectedIndex]].map((field, i) => {
      const option = document.createElement("option");
      option.value = String(i);
      option.textContent = field.label;
      return option;
    }));
  }
  typeBox.addEventListener("change", () => {
    fillFields();
    results.replaceChildren();
  });
  fillFields();
  searchForm.addEventListener("submit", (event) => {
    event.preventDefault();
    search();
  });

  function search() {
    const kind = typeKinds[typeBox.selectedIndex];
    const field = searchFields[kind][fieldBox.selectedIndex];
    const test = matcher(opBox.selectedIndex, textBox.value, field.numeric);
    const byName = fieldBox.selectedIndex === 0;
    const found = [];
    for (const row of data[kind]) {
      const values = [];
      for (const value of field.values(row, kind)) {
        if (value === null || value === undefined || (field.counted && value === 0)) continue;
        if (test(value) && !values.includes(value)) values.push(value);
      }
      if (values.length > 0) found.push([row, values]);
    }
    const base = kinds[kind].columns.filter((column) => column.title !== "URL" && column.title !== "Year");
    const matches = new Map(found);
    const columns = base.concat(byName ? [] : [{
      title: field.label,
      value: (r) => matches.get(r).slice().sort((a, b) => naturalCompare(cellText(a), cellText(b))).join("; "),
    }]);
    const rows = found.map(([row]) => row);
    results.replaceChildren();
    const summary = document.createElement("p");
    summary.className = "found";
    summary.textContent = rows.length === 0 ? "Nothing found." : rows.length === 1 ? "1 found." : rows.length + " found.";
    results.appendChild(summary);
    if (rows.length > 0) {
      const container = document.createElement("div");
      results.appendChild(container);
      new Table(container, columns, rows, columns.map((c, i) => i));
    }
  }
})();
