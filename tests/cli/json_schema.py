#!/usr/bin/python3
"""export-json read without Tessora: the example library's export and a
generated library's are checked against the JSON Schema in docs/ by an
independent validator (Debian's python3-jsonschema), which must also refuse
broken documents; every category and link type Id of an export resolves in the
export's own catalogue; and the rows of `list --ids --csv` and
`search --ids --csv` join with the export by Id.

Usage: json_schema.py TESSORA_CLI TESSORA_EXAMPLE TESSORA_BENCH SCHEMA
Exit code 77 (skipped) when python3-jsonschema is missing, after the checks
that need no validator have passed."""

import copy
import csv
import io
import json
import os
import subprocess
import sys
import tempfile

SKIP = 77
FAILURES = []

# The list kinds of `tessora-cli list`, their table in the export and the
# column that names an element.
LIST_KINDS = [
    ("experiments", "Experiment", "Name"),
    ("manipulations", "Manipulation", "Name"),
    ("morphologies", "Morphology", "Name"),
    ("treatments", "Treatment", "Name"),
    ("species", "Species", "Name"),
    ("publications", "Publication", "Title"),
]


def check(condition, message):
    if not condition:
        FAILURES.append(message)
        print("FAIL: " + message, file=sys.stderr)


def run(command):
    result = subprocess.run(command, capture_output=True, text=True, encoding="utf-8")
    if result.returncode != 0:
        raise SystemExit("%s failed (%d): %s" % (" ".join(command), result.returncode, result.stderr))
    return result.stdout


def export(cli, library):
    return json.loads(run([cli, "export-json", library]))


def csv_rows(text):
    return list(csv.reader(io.StringIO(text, newline="")))


def actions(action):
    """Every action of a tree, the root first."""
    pending = [action]
    while pending:
        current = pending.pop()
        if current is None:
            continue
        yield current
        for key in ("FromAction", "FromAction1", "FromAction2"):
            pending.append(current.get(key))


def check_catalogue_resolves(document, name):
    categories = {entry["Id"]: entry for entry in document["Category"]}
    link_types = {entry["Id"]: entry for entry in document["LinkType"]}
    # The rows every library is created with.
    check(categories.get(1, {}).get("Name") == "Salamander", name + ": category 1 is not Salamander")
    check(len(link_types) == 43 and 25 not in link_types, name + ": not the 43 seeded link types")
    check(link_types.get(3) == {"Id": 3, "Category": 1, "Name": "Hand"}, name + ": link type 3")
    check(link_types.get(27, {}).get("Category") == 4, name + ": link type 27 is not an insect's")
    for link_type in document["LinkType"]:
        check(link_type["Category"] in categories, "%s: link type %d's category" % (name, link_type["Id"]))
    for kind in ("Morphology", "Manipulation", "Species"):
        for element in document[kind]:
            check(element["Category"] in categories,
                  "%s: %s %d's category %r" % (name, kind, element["Id"], element["Category"]))
    links = 0
    for morphology in document["Morphology"]:
        for link in morphology["Link"]:
            links += 1
            link_type = link_types.get(link["Type"])
            check(link_type is not None, "%s: link %d's type %r" % (name, link["Id"], link["Type"]))
            if link_type:
                # A limb is made of its own category's segments.
                check(link_type["Category"] == morphology["Category"],
                      "%s: link %d of morphology %d is of another category" % (name, link["Id"], morphology["Id"]))
    check(links > 0, name + ": no links to resolve")
    kinds = {action["Kind"] for manipulation in document["Manipulation"]
             for action in actions(manipulation["RootAction"])}
    check(len(kinds) > 1, name + ": manipulations of one action kind only")


def check_lists_join(cli, library, document, name):
    for kind, table, title in LIST_KINDS:
        rows = csv_rows(run([cli, "list", library, kind, "--ids", "--csv"]))
        header, body = rows[0], rows[1:]
        check(header[0] == "Id", "%s: list %s --ids starts with %r" % (name, kind, header[0]))
        elements = {element["Id"]: element for element in document[table]}
        ids = [int(row[0]) for row in body]
        check(sorted(ids) == sorted(elements), "%s: the Ids of list %s are not the export's" % (name, kind))
        column = header.index(title)
        for row in body:
            element = elements.get(int(row[0]))
            check(element is not None and element[title] == row[column],
                  "%s: list %s row %s does not join with the export" % (name, kind, row))
        # Without the option the list is as the tab shows it.
        plain = csv_rows(run([cli, "list", library, kind, "--csv"]))
        check(plain[0] == header[1:], "%s: list %s without --ids has another header" % (name, kind))
        check(plain[1:] == [row[1:] for row in body], "%s: --ids changed the rows of %s" % (name, kind))

    rows = csv_rows(run([cli, "search", library, "--type", "Morphologies", "--field", "Name",
                         "--op", "containing", "--text", "", "--ids", "--csv"]))
    names = {morphology["Id"]: morphology["Name"] for morphology in document["Morphology"]}
    column = rows[0].index("Morphology")
    check(sorted(int(row[0]) for row in rows[1:]) == sorted(names),
          name + ": the search's Ids are not the export's morphologies")
    for row in rows[1:]:
        check(names.get(int(row[0])) == row[column], "%s: search row %s does not join" % (name, row))


def broken_documents(document):
    """Documents the schema must refuse, each with what is wrong with it."""
    def changed(change):
        broken = copy.deepcopy(document)
        change(broken)
        return broken

    def first_link(doc):
        return next(link for morphology in doc["Morphology"] for link in morphology["Link"])

    def first_area_action(doc):
        return next(action for manipulation in doc["Manipulation"]
                    for action in actions(manipulation["RootAction"]) if "AreaPoint" in action)

    def first_result_set(doc):
        return next(result for experiment in doc["Experiment"] for result in experiment["ResultSet"])

    return [
        ("a link type Id as text", changed(lambda d: first_link(d).update(Type=str(first_link(d)["Type"])))),
        ("a morphology without its name", changed(lambda d: d["Morphology"][0].pop("Name"))),
        ("no format version", changed(lambda d: d.pop("formatVersion"))),
        ("another format", changed(lambda d: d.update(format="other"))),
        ("no catalogue", changed(lambda d: d.pop("LinkType"))),
        ("a category without its name", changed(lambda d: d["Category"][0].pop("Name"))),
        ("a boolean as a number", changed(lambda d: first_result_set(d).update(Ambiguous=0))),
        ("an area action with a morphology", changed(lambda d: first_area_action(d).update(Morphology=1))),
        ("an unknown action kind", changed(lambda d: first_area_action(d).update(Kind="CutAction"))),
        ("an area point without its x", changed(lambda d: first_area_action(d)["AreaPoint"][0].pop("PointX"))),
        ("a member the format does not have", changed(lambda d: d["Treatment"][0].update(Dose=2))),
    ]


def validate(schema, documents):
    try:
        import jsonschema
    except ImportError:
        print("python3-jsonschema is not installed: the schema checks are skipped")
        return False
    validator_class = jsonschema.validators.validator_for(schema)
    validator_class.check_schema(schema)
    validator = validator_class(schema)
    for name, document in documents:
        errors = list(validator.iter_errors(document))
        check(not errors, "%s does not match the schema: %s" % (
            name, "; ".join("%s at %s" % (e.message, "/".join(map(str, e.absolute_path))) for e in errors[:3])))
        for what, broken in broken_documents(document):
            check(not validator.is_valid(broken), "%s with %s passes the schema" % (name, what))
    return True


def main():
    cli, example, bench, schema_path = sys.argv[1:5]
    with open(schema_path, encoding="utf-8") as schema_file:
        schema = json.load(schema_file)
    with tempfile.TemporaryDirectory() as work:
        env_home = os.path.join(work, "home")
        os.makedirs(env_home)
        os.environ["HOME"] = env_home
        os.environ["XDG_CONFIG_HOME"] = os.path.join(env_home, "config")
        example_library = os.path.join(work, "example.ldb")
        run([example, example_library])
        generated_library = os.path.join(work, "generated.ldb")
        run([bench, "--generate", generated_library, "--scale", "0.005", "--cache", work])
        documents = []
        for name, library in (("the example library", example_library),
                              ("a generated library", generated_library)):
            document = export(cli, library)
            check(document.get("format") == "tessora-library" and document.get("formatVersion") == 1
                  and document.get("version") == 2, name + ": format, format version or structure version")
            check_catalogue_resolves(document, name)
            check_lists_join(cli, library, document, name)
            documents.append((name, document))
        validated = validate(schema, documents)
    if FAILURES:
        return 1
    return 0 if validated else SKIP


if __name__ == "__main__":
    sys.exit(main())
