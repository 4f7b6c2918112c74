#!/usr/bin/python3
"""The exported website of the example library, checked from outside:
every page parsed by an independent HTML parser (html5lib) without errors,
every link and image resolving to a file of the site, and the site opened
from file:// in headless Chromium, where the lists, sorting by a header
click, the filter, the search and the escaping of a hostile library text are
driven through a harness page (the site itself is never changed for the test).

Usage: site_in_browser.py TESSORA_CLI TESSORA_EXAMPLE
Exit code 77 (skipped) when Chromium or html5lib is missing."""

import json
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import urllib.parse

SKIP = 77

HOSTILE_TITLE = "<script>top.pwned = 1</script><img src=x onerror=\"top.pwned = 2\"> & 'Limb\" %1"
HOSTILE_EXPERIMENT = "</script><b>bold</b> experiment"
HOSTILE_URL = "javascript:top.pwned = 3"
# Names whose natural order (1, 2, 10) differs from their plain order.
NATURAL_TREATMENTS = ["Day 10 dose", "day 2 dose", "Day 1 dose"]

HARNESS_JS = r"""
"use strict";
const result = {};
const frame = document.getElementById("frame");
function load(url) {
  return new Promise((resolve) => {
    frame.onload = () => resolve(frame.contentDocument);
    frame.src = url;
  });
}
function rowsOf(table) {
  return Array.from(table.tBodies[0].rows).map((tr) => Array.from(tr.cells).map((td) => td.textContent));
}
function type(input, text) {
  input.value = text;
  input.dispatchEvent(new Event("input", { bubbles: true }));
}
async function run() {
  const site = document.body.dataset.site;
  let doc = await load(site + "/index.html");
  const experiments = doc.querySelector("#list-experiments table");
  result.experimentRows = rowsOf(experiments);
  const treatments = doc.querySelector("#list-treatments table");
  result.treatmentsFirst = rowsOf(treatments).map((r) => r[0]);
  treatments.tHead.querySelector("button").click();
  result.treatmentsClicked = rowsOf(treatments).map((r) => r[0]);
  result.treatmentsSort = treatments.tHead.rows[0].cells[0].getAttribute("aria-sort");
  treatments.tHead.querySelector("button").click();
  result.treatmentsClickedTwice = rowsOf(treatments).map((r) => r[0]);

  const filter = doc.querySelector("#list-experiments .filter");
  type(filter, document.body.dataset.species);
  result.filteredBySpecies = rowsOf(experiments).map((r) => r[0]);
  type(filter, document.body.dataset.hostile);
  const hostileCell = experiments.tBodies[0].rows[0].cells[0];
  result.hostileCellText = hostileCell.textContent;
  result.hostileCellElements = hostileCell.querySelectorAll("b, script, img").length;
  type(filter, "");

  const search = (typeIndex, fieldIndex, op, text) => {
    const typeBox = doc.getElementById("search-type");
    typeBox.selectedIndex = typeIndex;
    typeBox.dispatchEvent(new Event("change"));
    doc.getElementById("search-field").selectedIndex = fieldIndex;
    doc.getElementById("search-op").selectedIndex = op;
    doc.getElementById("search-text").value = text;
    doc.querySelector("#search-form button[type=submit]").click();
    const table = doc.querySelector("#search-results table");
    return table ? rowsOf(table) : [];
  };
  result.searchBySpecies = search(0, 4, 0, document.body.dataset.speciesPart);
  result.searchByManipulation = search(0, 1, 1, document.body.dataset.manipulation);
  result.searchYearBefore = search(5, 1, 2, "2000");

  const links = Array.from(doc.querySelectorAll("main a[href]")).map((a) => a.href);
  result.indexLinks = links.length;
  result.javascriptLinks = Array.from(doc.querySelectorAll("a[href]"))
    .filter((a) => !/^(file|https?):/.test(a.href)).map((a) => a.href);

  doc = await load(site + "/" + document.body.dataset.hostilePage);
  const h1 = doc.querySelector("h1");
  result.hostileHeading = h1.textContent;
  result.hostileHeadingElements = h1.children.length;
  result.hostileLinks = Array.from(doc.querySelectorAll("a[href]"))
    .filter((a) => !/^(file|https?):/.test(a.href)).map((a) => a.href);

  doc = await load(site + "/" + document.body.dataset.experimentPage);
  result.experimentImages = Array.from(doc.images).map((img) => ({
    alt: img.alt, complete: img.complete, width: img.naturalWidth, shownWidth: img.width }));
  result.pwned = window.pwned === undefined ? null : window.pwned;
  document.getElementById("result").textContent = JSON.stringify(result);
}
run().catch((e) => { document.getElementById("result").textContent = "ERROR " + e; });
"""


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)


def make_library(example, folder):
    library = os.path.join(folder, "example.ldb")
    subprocess.run([example, library], check=True)
    db = sqlite3.connect(library)
    cur = db.cursor()
    cur.execute("INSERT INTO Publication (Title, URL, Year) VALUES (?, ?, 1999)",
                (HOSTILE_TITLE, HOSTILE_URL))
    publication = cur.lastrowid
    species, manipulation = cur.execute(
        "SELECT Species, Manipulation FROM Experiment ORDER BY Id LIMIT 1").fetchone()
    cur.execute("INSERT INTO Experiment (Name, Manipulation, Publication, Species) "
                "VALUES (?, ?, ?, ?)", (HOSTILE_EXPERIMENT, manipulation, publication, species))
    for name in NATURAL_TREATMENTS:
        cur.execute("INSERT INTO Treatment (Name) VALUES (?)", (name,))
    db.commit()
    return library, publication


def parse_pages(site):
    """Every HTML file through html5lib's strict parser; returns the trees."""
    import html5lib
    parser = html5lib.HTMLParser(strict=True, namespaceHTMLElements=False)
    trees = {}
    for folder, _, files in os.walk(site):
        for name in files:
            if name.endswith(".html"):
                path = os.path.join(folder, name)
                with open(path, "rb") as f:
                    try:
                        trees[path] = parser.parse(f.read())
                    except Exception as error:  # html5lib reports the first parse error
                        fail("%s: %s" % (os.path.relpath(path, site), error))
    return trees


def check_links(site, trees):
    count = 0
    for path, tree in trees.items():
        for element in tree.iter():
            attribute = {"a": "href", "link": "href", "img": "src", "script": "src"}.get(element.tag)
            target = element.get(attribute) if attribute else None
            if target is None:
                continue
            scheme = urllib.parse.urlparse(target).scheme
            if scheme:
                # Only links to the web may leave the site, and only as links.
                check(element.tag == "a" and scheme in ("http", "https"),
                      "%s: %s %s leaves the site" % (path, element.tag, target))
                continue
            resolved = os.path.normpath(os.path.join(os.path.dirname(path),
                                                     urllib.parse.unquote(target.split("#")[0])))
            check(resolved.startswith(site + os.sep) and os.path.exists(resolved),
                  "%s: %s does not resolve" % (os.path.relpath(path, site), target))
            count += 1
    return count


def site_data(site):
    with open(os.path.join(site, "index.html"), encoding="utf-8") as f:
        page = f.read()
    found = re.search(r'<script type="application/json" id="site-data">(.*?)</script>', page, re.S)
    check(found, "index.html carries no data")
    return json.loads(found.group(1))


def chromium_dom(chromium, url, profile):
    run = subprocess.run(
        [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
         "--allow-file-access-from-files", "--user-data-dir=" + profile,
         "--virtual-time-budget=20000", "--dump-dom", url],
        capture_output=True, text=True, timeout=240)
    return run.stdout


def main():
    cli, example = sys.argv[1], sys.argv[2]
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    if not chromium:
        print("SKIP: chromium is not installed (scripts/setup.sh installs it)")
        return SKIP
    try:
        import html5lib  # noqa: F401
    except ImportError:
        print("SKIP: python3-html5lib is not installed (scripts/setup.sh installs it)")
        return SKIP

    work = tempfile.mkdtemp(prefix="site-test-")
    try:
        library, hostile_publication = make_library(example, work)
        site = os.path.join(work, "site")
        run = subprocess.run([cli, "export-site", library, site, "--title", "Limb <atlas> & co"],
                             capture_output=True, text=True)
        check(run.returncode == 0, "export-site failed: " + run.stderr)

        trees = parse_pages(site)
        check(len(trees) > 10, "too few pages: %d" % len(trees))
        check(check_links(site, trees) > 0, "no links checked")

        db = sqlite3.connect(library)
        data = site_data(site)
        for kind, table in (("experiments", "Experiment"), ("manipulations", "Manipulation"),
                            ("morphologies", "Morphology"), ("treatments", "Treatment"),
                            ("species", "Species"), ("publications", "Publication")):
            ids = [row[0] for row in db.execute("SELECT Id FROM %s ORDER BY Id" % table)]
            check([row[0] for row in data[kind]] == ids, "%s: the data lacks rows" % kind)
            for id in ids:
                check(os.path.exists(os.path.join(site, kind, "%d.html" % id)),
                      "no page for %s %d" % (kind, id))

        # The species and the manipulation of the most experiments.
        species = db.execute("SELECT Species.Name FROM Experiment JOIN Species ON "
                             "Experiment.Species = Species.Id GROUP BY Species.Id "
                             "ORDER BY COUNT(*) DESC, Species.Id LIMIT 1").fetchone()[0]
        # The filter keeps the rows with the text in any column the list shows.
        by_species = sorted(row[0] for row in db.execute(
            "SELECT Experiment.Name, Species.Name, Manipulation.Name, Publication.Title "
            "FROM Experiment JOIN Species ON Experiment.Species = Species.Id "
            "JOIN Manipulation ON Experiment.Manipulation = Manipulation.Id "
            "JOIN Publication ON Experiment.Publication = Publication.Id")
            if any(species.lower() in cell.lower() for cell in row))
        species_part = species.split()[-1][1:].upper()
        by_species_part = sorted(row[0] for row in db.execute(
            "SELECT Experiment.Name FROM Experiment JOIN Species ON Experiment.Species = Species.Id "
            "WHERE Species.Name LIKE '%' || ? || '%'", (species_part,)))
        manipulation = db.execute("SELECT Manipulation.Name FROM Experiment JOIN Manipulation ON "
                                  "Experiment.Manipulation = Manipulation.Id GROUP BY "
                                  "Manipulation.Id ORDER BY COUNT(*) DESC, Manipulation.Id "
                                  "LIMIT 1").fetchone()[0]
        by_manipulation = sorted(row[0] for row in db.execute(
            "SELECT Experiment.Name FROM Experiment JOIN Manipulation ON "
            "Experiment.Manipulation = Manipulation.Id WHERE Manipulation.Name LIKE ?",
            (manipulation.lower(),)))
        before_2000 = sorted(row[0] for row in db.execute(
            "SELECT Title FROM Publication WHERE Year < 2000"))
        experiment = db.execute("SELECT Id FROM Experiment ORDER BY Id LIMIT 1").fetchone()[0]
        experiment_count = db.execute("SELECT COUNT(*) FROM Experiment").fetchone()[0]

        harness = os.path.join(work, "harness")
        os.mkdir(harness)
        with open(os.path.join(harness, "harness.js"), "w") as f:
            f.write(HARNESS_JS)
        attributes = {"site": "../site", "species": species, "species-part": species_part,
                      "manipulation": manipulation.lower(), "hostile": "<b>bold</b>",
                      "hostile-page": "publications/%d.html" % hostile_publication,
                      "experiment-page": "experiments/%d.html" % experiment}
        import html as html_module
        body = " ".join('data-%s="%s"' % (k, html_module.escape(v)) for k, v in attributes.items())
        with open(os.path.join(harness, "harness.html"), "w") as f:
            f.write('<!DOCTYPE html><html><head><meta charset="utf-8"><title>harness</title></head>'
                    '<body %s><pre id="result"></pre><iframe id="frame" width="1200" height="900">'
                    '</iframe><script src="harness.js"></script></body></html>' % body)
        dom = chromium_dom(chromium, "file://" + os.path.join(harness, "harness.html"),
                           os.path.join(work, "profile"))
        found = re.search(r'<pre id="result">(.*?)</pre>', dom, re.S)
        check(found and found.group(1).startswith("{"),
              "the harness gave no result: " + (found.group(1) if found else dom[:500]))
        result = json.loads(html_module.unescape(found.group(1)))

        names = [row[0] for row in result["experimentRows"]]
        check(len(names) == experiment_count, "index lists %d experiments" % len(names))
        check(set(names) == {row[0] for row in db.execute("SELECT Name FROM Experiment")},
              "index rows differ from the library's experiments")
        natural = [name for name in result["treatmentsFirst"] if name in NATURAL_TREATMENTS]
        check(natural == ["Day 1 dose", "day 2 dose", "Day 10 dose"], "first order: %s" % natural)
        clicked = [name for name in result["treatmentsClicked"] if name in NATURAL_TREATMENTS]
        check(clicked == ["Day 10 dose", "day 2 dose", "Day 1 dose"],
              "a click on Name gives %s" % clicked)
        check(result["treatmentsSort"] == "descending", "sort indicator: " + result["treatmentsSort"])
        again = [name for name in result["treatmentsClickedTwice"] if name in NATURAL_TREATMENTS]
        check(again == ["Day 1 dose", "day 2 dose", "Day 10 dose"], "a second click gives %s" % again)
        check(sorted(result["filteredBySpecies"]) == by_species,
              "filter by %s: %s, expected %s" % (species, result["filteredBySpecies"], by_species))
        check(len(by_species_part) > 1 and len(by_manipulation) > 1, "the searches find too little")
        check(sorted(row[0] for row in result["searchBySpecies"]) == by_species_part,
              "search by species: %s" % result["searchBySpecies"])
        check(sorted(row[0] for row in result["searchByManipulation"]) == by_manipulation,
              "search by manipulation: %s" % result["searchByManipulation"])
        check(sorted(row[0] for row in result["searchYearBefore"]) == before_2000,
              "publications before 2000: %s" % result["searchYearBefore"])
        check(result["hostileCellText"] == HOSTILE_EXPERIMENT and result["hostileCellElements"] == 0,
              "hostile experiment name in the list: %r" % result["hostileCellText"])
        check(result["hostileHeading"] == HOSTILE_TITLE and result["hostileHeadingElements"] == 0,
              "hostile title: %r" % result["hostileHeading"])
        check(result["hostileLinks"] == [] and result["javascriptLinks"] == [],
              "links that are not web addresses: %s" % (result["hostileLinks"] + result["javascriptLinks"]))
        check(result["pwned"] is None, "a library text ran as script")
        images = result["experimentImages"]
        check(images and all(image["complete"] and image["width"] > 0 and image["alt"]
                             for image in images), "experiment figures: %s" % images)
        print("PASS: %d pages, %d experiments, figures %d" % (len(trees), experiment_count, len(images)))
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
